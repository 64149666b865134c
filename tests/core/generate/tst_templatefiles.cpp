// Which template file a generation reads, by PBX version, cordless variant, command language and bit 23.
#include "core/base/BuildProfile.h"
#include "core/base/ProgramContext.h"
#include "core/generate/TemplateFiles.h"
#include "support/TestEnvironment.h"

#include <QSet>
#include <QTest>

using namespace cordavo;

// Checks which path a TemplateSet returns for a template number. The PBX code picks a row, the
// cordless version a variant and the language a folder; bit 23 switches some rows to a NUN
// variant, and a combination without an entry ends at the language's default file. Single look-ups
// come first, then counts over whole sets, then the same questions to the older and the newer
// BuildProfile, whose rows, numbering and inheritance differ. Paths depend on the program folder
// that init sets up for each run.
class TestTemplateFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rows_data();
    void rows();
    void resolves_data();
    void resolves();
    void explicitPathsPerLanguage();
    void setsByPair();
    void setsAreIndependent();
    void fileNamesKeepTheirCase();
    void outOfRangeValuesGiveTheDefault();
    void bothCatalogues_data();
    void bothCatalogues();
    void olderNumbering();
    void olderCellsNameTheirTemplates();
    void olderSetsByPair();

private:
    // Needs the environment from init. Qt Test calls the _data functions before init, when env is
    // still null, so their rows hold paths relative to this folder and the test functions put it
    // in front.
    QString stapel() const { return env->ProgramDir() + "STAPEL/"; }
    QString path(const char* rel) const { return stapel() + rel; }
    std::unique_ptr<test::TestEnvironment> env;
};

void TestTemplateFiles::init() {
    env = std::make_unique<test::TestEnvironment>();
}

// Frees the environment before the next init creates another, so two never exist side by side.
void TestTemplateFiles::cleanup() {
    env.reset();
}

void TestTemplateFiles::rows_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("row");
    // Indexed by code. Codes 1 and 2 share row 1 and codes 4 and 5 share row 3, so from code 5 on
    // the row is the code minus 2: code 12 gives row 10.
    const int rows[16] = {0, 1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int code = 0; code < 16; ++code)
        QTest::addRow("code %d", code) << code << rows[code];
    // Codes outside 0 to 15 fall back to row 0 instead of reaching past the table.
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("16") << 16 << 0;
    QTest::newRow("large") << 1000 << 0;
}

void TestTemplateFiles::rows() {
    QFETCH(int, code);
    QFETCH(int, row);
    QCOMPARE(TemplateRow(code), row);
}

void TestTemplateFiles::resolves_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cordless");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("bit23");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("expected"); // relative to STAPEL/

    const QString de = "V34/Deutsch/Default.zdv";
    const QString en = "V34/Englisch/Default.zdv";
    QTest::newRow("UV40 V70 Base") << 9 << 7 << 0 << false << 0 << "UV40/V70/Deutsch/Base.zdv";
    // Number 40 exists in the numbering but has no file in this set, so the answer is the default,
    // not a neighbour's file.
    QTest::newRow("UV40 V70 late 40 absent") << 9 << 7 << 0 << false << 40 << de;
    // Bit 23 moves the whole set to V70_NUN, so even Base, which V70 has as well, comes from the
    // other folder.
    QTest::newRow("UV40 bit23 Base in V70_NUN")
        << 9 << 7 << 0 << true << 0 << "UV40/V70_NUN/Deutsch/Base.zdv";
    QTest::newRow("UV40 bit23 late 40 absent") << 9 << 7 << 0 << true << 40 << de;
    QTest::newRow("UV40 bit23 numbering plan")
        << 9 << 7 << 0 << true << 7 << "UV40/V70_NUN/Deutsch/Sa1NUN.zdv";
    // The numbering plan templates are missing from the plain V30 and V70 variants. The next row
    // shows that the same set does have its ordinary templates.
    QTest::newRow("UV80 V30 English numbering plan") << 13 << 5 << 1 << false << 88 << en;
    QTest::newRow("UV80 V30 English base") << 13 << 5 << 1 << false << 11 << "UV80/V30/Englisch/Krmb.zdv";
    // Codes 14 and 15 have rows of their own, 12 and 13, but these name the UV80 files.
    QTest::newRow("code 15 takes UV80") << 15 << 7 << 0 << false << 0 << "UV80/V70/Deutsch/Base.zdv";
    QTest::newRow("code 14 takes UV80")
        << 14 << 8 << 1 << false << 32 << "UV80/V70_NUN/Englisch/BRQULWChange.zdv";
    QTest::newRow("code 15 numbering plan in V70") << 15 << 7 << 0 << false << 7 << de;
    // Template 32 depends on the row: codes 10 and 11 lack it even in a variant that has the
    // numbering plan, while code 12 has it.
    QTest::newRow("32 with code 10 absent") << 10 << 7 << 0 << false << 32 << de;
    QTest::newRow("32 with code 11 V70_NUN absent") << 11 << 8 << 0 << false << 32 << de;
    QTest::newRow("32 with code 12") << 12 << 7 << 0 << false << 32 << "UV70/V70/Deutsch/BRQULWChange.zdv";
    QTest::newRow("late 98 with code 10") << 10 << 7 << 0 << false << 98 << "UV50/V70/Deutsch/Vvl2.zdv";
    QTest::newRow("late 98 in V30 absent") << 10 << 5 << 0 << false << 98 << de;
    // Without bit 23, V30_NUN is reached by cordless version 6 alone; compare the next row, where
    // bit 23 leads from V30 to V70_NUN and not to V30_NUN.
    QTest::newRow("V30_NUN only by code 6") << 9 << 6 << 0 << false << 7 << "UV40/V30_NUN/Deutsch/Sa1NUN.zdv";
    QTest::newRow("bit23 beats V30") << 9 << 5 << 0 << true << 7 << "UV40/V70_NUN/Deutsch/Sa1NUN.zdv";
    QTest::newRow("UV20 V30") << 7 << 5 << 0 << false << 174 << "UV20/V30/Deutsch/BRQTracerPort.zdv";
    QTest::newRow("UV20 V70 absent") << 7 << 7 << 0 << false << 0 << de;
    QTest::newRow("UV30 V30") << 8 << 5 << 1 << false << 1 << "UV30/V30/Englisch/BaseStat.zdv";
    // Code 8 is row 6, one below the first row that heeds bit 23, so the cordless version keeps
    // its say and V30 answers.
    QTest::newRow("bit23 ignored below row 7") << 8 << 5 << 0 << true << 0 << "UV30/V30/Deutsch/Base.zdv";
    QTest::newRow("bit23 row 6 stays V30") << 8 << 2 << 0 << true << 0 << de;
    // Rows 0 to 4 hold no files of their own in this catalogue, so the old codes end at the
    // default.
    for (int code = 0; code <= 6; ++code)
        QTest::addRow("old PBX %d default", code) << code << 7 << 0 << false << 0 << de;
    QTest::newRow("old PBX English default") << 3 << 5 << 1 << false << 5 << en;
    for (int cordless = 0; cordless <= 4; ++cordless)
        QTest::addRow("cordless %d default", cordless) << 12 << cordless << 0 << false << 0 << de;
    // Cordless versions 4 and 2 give the default for this code without bit 23. With it they get
    // real files, because the variant is replaced before the look-up.
    QTest::newRow("cordless 4 bit23 forces 8")
        << 12 << 4 << 0 << true << 0 << "UV70/V70_NUN/Deutsch/Base.zdv";
    QTest::newRow("cordless 2 bit23 forces 8")
        << 12 << 2 << 0 << true << 0 << "UV70/V70_NUN/Deutsch/Base.zdv";
    QTest::newRow("unknown code default") << 99 << 7 << 0 << false << 0 << de;
}

void TestTemplateFiles::resolves() {
    QFETCH(int, code);
    QFETCH(int, cordless);
    QFETCH(int, language);
    QFETCH(bool, bit23);
    QFETCH(int, k);
    QFETCH(QString, expected);
    // File receives bit 23 on each call, so one set can answer for both states without being built
    // again.
    QCOMPARE(TemplateSet(code, cordless, language).File(k, bit23), stapel() + expected);
}

// Every explicit path, counted through the public look-up: rows 5..11 are codes 7..13, variants 5..8 are the
// cordless versions 5..8; in those rows nothing is inherited that the row does not hold itself.
void TestTemplateFiles::explicitPathsPerLanguage() {
    for (int language = 0; language < 2; ++language) {
        // Set and counter start anew for each language, so each has to reach the full total by
        // itself.
        QSet<QString> seen;
        int count = 0;
        for (int code = 7; code <= 13; ++code)
            for (int cordless = 5; cordless <= 8; ++cordless) {
                const TemplateSet set(code, cordless, language);
                for (int k = 0; k < kTemplateCount; ++k) {
                    const QString p = set.File(k, false);
                    // The default path means that there is no entry. It has to be the default of
                    // the same language, or missing entries would be counted as explicit.
                    if (p == DefaultTemplatePath(language)) continue;
                    ++count;
                    seen.insert(p);
                    QVERIFY(p.startsWith(env->ProgramDir() + "STAPEL/UV"));
                    QVERIFY(p.contains(language == 0 ? "/Deutsch/" : "/Englisch/"));
                    // The slash in front makes the whole file name count: without it a name ending
                    // in "Base" would pass for Base.
                    QVERIFY(p.endsWith("/" + TemplateFileName(k) + ".zdv"));
                }
            }
        QCOMPARE(count, 3188);
        // As many different paths as hits means that no two combinations share a file. An entry
        // inherited from another row or variant would raise the count but not the size of the set.
        QCOMPARE(seen.size(), 3188);
    }
}

void TestTemplateFiles::setsByPair() {
    struct Pair {
        int code, cordless, count;
    };
    // The NUN variants have 49 templates more than their plain partners: 121 and 170 for code 9,
    // 125 and 174 for code 10, 126 and 175 for code 12. Within V70, code 10 has four more than
    // code 9, and code 12 one more again.
    const Pair pairs[] = {{7, 5, 121},  {8, 5, 121},  {9, 5, 121},  {9, 6, 170},  {9, 7, 121},
                          {9, 8, 170},  {10, 7, 125}, {11, 7, 125}, {10, 8, 174}, {11, 8, 174},
                          {12, 7, 126}, {13, 7, 126}, {12, 8, 175}, {13, 8, 175}, {13, 6, 170}};
    for (const Pair& p : pairs) {
        const TemplateSet set(p.code, p.cordless, 0);
        QCOMPARE(set.DefaultFile(), DefaultTemplatePath(0));
        int count = 0;
        for (int k = 0; k < kTemplateCount; ++k)
            if (set.File(k, false) != set.DefaultFile()) ++count;
        // The message carries the pair and the count found, because a loop gives no data row name
        // to tell which entry failed.
        QVERIFY2(count == p.count,
                 qPrintable(QString("code %1 cordless %2: %3").arg(p.code).arg(p.cordless).arg(count)));
    }
}

// Each generator holds its own set: a set made, used or replaced for one node changes nothing of another's.
void TestTemplateFiles::setsAreIndependent() {
    const TemplateSet standard(9, 7, 0);
    TemplateSet network(12, 5, 1);
    QCOMPARE(standard.File(0, false), path("UV40/V70/Deutsch/Base.zdv"));
    QCOMPARE(network.File(0, false), path("UV70/V30/Englisch/Base.zdv"));
    QCOMPARE(standard.File(11, false), path("UV40/V70/Deutsch/Krmb.zdv"));
    // Copied before network is replaced. The copy must go on answering with the UV70 paths, which
    // would fail if copies shared their state with the original.
    const TemplateSet copy = network;
    network = TemplateSet(10, 8, 0);
    QCOMPARE(network.File(0, false), path("UV50/V70_NUN/Deutsch/Base.zdv"));
    QCOMPARE(copy.File(0, false), path("UV70/V30/Englisch/Base.zdv"));
    QCOMPARE(standard.File(0, false), path("UV40/V70/Deutsch/Base.zdv"));
    // The set of no node: every template is the default.
    QCOMPARE(TemplateSet().File(TplKrmb, true), DefaultTemplatePath(0));

    // A set keeps the program folder it was made in.
    const QString before = standard.File(0, false);
    Program().SetProgramFolder(env->Root() + "/elsewhere");
    QCOMPARE(standard.File(0, false), before);
    // A set built after the change uses the new folder, so the folder is read at construction and
    // not on each look-up.
    QCOMPARE(TemplateSet(9, 7, 0).File(0, false),
             env->Root() + "/elsewhere/STAPEL/UV40/V70/Deutsch/Base.zdv");
}

// The capitals follow no pattern (Base, tlnmErw, TLNSCHANGE), so names have to be compared as they
// stand and cannot be rebuilt from a rule.
void TestTemplateFiles::fileNamesKeepTheirCase() {
    QCOMPARE(TemplateFileName(TplBase), QString("Base"));
    QCOMPARE(TemplateFileName(53), QString("tlnmErw"));
    QCOMPARE(TemplateFileName(83), QString("TLNSCHANGE"));
    QCOMPARE(TemplateFileName(TplVlVlDee), QString("VlVlDee"));
    QCOMPARE(TemplateFileName(TplBRQTracerPort), QString("BRQTracerPort"));
    // The numbers behind the names are fixed too, since a template is looked up by its number;
    // inserting one in the middle would shift those after it.
    QCOMPARE(int(TplBRQTracerPort), 174);
    QCOMPARE(int(TplLinkoraPrompt), 156);
    // One past the last number, 174, gives an empty name.
    QCOMPARE(TemplateFileName(175), QString());
    QCOMPARE(TemplateSet(12, 8, 0).File(TplMSNLDEENUNFIRST, false),
             path("UV70/V70_NUN/Deutsch/MSNLDEENUNFIRST.zdv"));
}

void TestTemplateFiles::outOfRangeValuesGiveTheDefault() {
    QCOMPARE(TemplateSet(12, 200, 0).File(0, false), DefaultTemplatePath(0));
    // The invalid cordless version does no harm here because bit 23 replaces it with the V70_NUN
    // variant.
    QCOMPARE(TemplateSet(12, 200, 0).File(0, true), path("UV70/V70_NUN/Deutsch/Base.zdv"));
    // An unknown language is treated as German and still finds the real file, whereas an unknown
    // cordless version loses it.
    QCOMPARE(TemplateSet(12, 7, 7).File(0, false), path("UV70/V70/Deutsch/Base.zdv"));
    const TemplateSet english(12, 7, 1);
    // Numbers outside the catalogue, above or below, give the default in the language of the set.
    QCOMPARE(english.File(175, false), DefaultTemplatePath(1));
    QCOMPARE(english.File(-1, false), DefaultTemplatePath(1));
}

// The same lookups in both programs' catalogues; "-" where the program gives the default.
void TestTemplateFiles::bothCatalogues_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cordless");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("bit23");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("newer");
    const QString de = "V34/Deutsch/Default.zdv";
    const QString en = "V34/Englisch/Default.zdv";
    QTest::newRow("UV70 V30 Base") << 12 << 5 << 0 << false << int(TplBase) << "UV70/V30/Deutsch/Base.zdv"
                                   << "UV70/V30/Deutsch/Base.zdv";
    QTest::newRow("UV70 V70 VvNUN") << 12 << 7 << 0 << false << int(TplVvNUN) << de << de;
    // The older catalogue has no UV40 files for V70 and passes the question down to row V34, while
    // the newer one does not inherit and needs its own file.
    QTest::newRow("UV40 V70 Base from V34") << 9 << 7 << 0 << false << int(TplBase) << "V34/Deutsch/Base.zdv"
                                            << "UV40/V70/Deutsch/Base.zdv";
    QTest::newRow("UV20 QMXInitDBVer5")
        << 7 << 5 << 0 << false << int(TplQMXInitDBVer5) << de << "UV20/V30/Deutsch/QMXInitDBVer5.zdv";
    QTest::newRow("UV40 QMXInitDBVer5")
        << 9 << 5 << 0 << false << int(TplQMXInitDBVer5) << "UV40/V30/Deutsch/QMXInitDBVer5.zdv"
        << "UV40/V30/Deutsch/QMXInitDBVer5.zdv";
    QTest::newRow("UV10 V21 Base") << 6 << 0 << 0 << false << int(TplBase) << "V34/Deutsch/Base.zdv" << de;
    // Inheritance depends on the cordless version: the same code takes Base from V34 with version
    // 0 but from V35/V23 with version 2.
    QTest::newRow("UV10 V23 Base from V35")
        << 6 << 2 << 0 << false << int(TplBase) << "V35/V23/Deutsch/Base.zdv" << de;
    // The extension is written ".Zdv" for this one. Paths are compared exactly, so such odd
    // spellings are part of the expected result, as are Krmbwabe, Tlnreg and the folder V36wp3
    // further down.
    QTest::newRow("V34 English Pin") << 0 << 0 << 1 << false << int(TplPin) << "V34/Englisch/Pin.Zdv" << en;
    QTest::newRow("V34 capitals Krmbwabe")
        << 0 << 5 << 0 << false << int(TplKrmbWabe) << "V34/Deutsch/Krmbwabe.zdv" << de;
    QTest::newRow("V34 capitals Tlnreg")
        << 0 << 7 << 1 << false << int(Tpltlnreg) << "V34/Englisch/Tlnreg.zdv" << en;
    QTest::newRow("V34 BSName from V35")
        << 3 << 5 << 0 << false << int(TplBSName) << "V35/V22/Deutsch/BSName.zdv" << de;
    QTest::newRow("UV10 V23 own tlnreg")
        << 6 << 2 << 0 << false << int(Tpltlnreg) << "UV10/V23/Deutsch/tlnreg.zdv" << de;
    QTest::newRow("V36WP3 V24 lower-case folder")
        << 3 << 3 << 0 << false << int(TplBSTracerData) << "V36wp3/V24/Deutsch/BSTracerData.zdv" << de;
    QTest::newRow("V37 V24 Base in V36WP3")
        << 5 << 3 << 0 << false << int(TplBase) << "V36WP3/V24/Deutsch/Base.zdv" << de;
    QTest::newRow("UV20 V23 Vv1 own")
        << 7 << 2 << 0 << false << int(TplVv1) << "UV20/V23/Deutsch/Vv1.zdv" << de;
    QTest::newRow("UV20 V24 Vv1 in V23")
        << 7 << 3 << 1 << false << int(TplVv1) << "UV20/V23/Englisch/Vv1.zdv" << en;
    // Both profiles obey bit 23 for code 9 but choose differently: the older one goes from V30 to
    // V30_NUN, the newer one to V70_NUN.
    QTest::newRow("bit23 UV40 VvNUN forced")
        << 9 << 5 << 0 << true << int(TplVvNUN) << "UV40/V30_NUN/Deutsch/VvNUN.zdv"
        << "UV40/V70_NUN/Deutsch/VvNUN.zdv";
    QTest::newRow("bit23 UV30 not forced") << 8 << 5 << 0 << true << int(TplVvNUN) << de << de;
    QTest::newRow("UV30 cordless 6 VvNUN") << 8 << 6 << 0 << false << int(TplVvNUN) << de << de;
    // In the older catalogue, cordless version 4 gives the same V35/V23 file as version 2 above.
    QTest::newRow("cordless 4 is variant 2")
        << 6 << 4 << 0 << false << int(TplBase) << "V35/V23/Deutsch/Base.zdv" << de;
    QTest::newRow("cordless 4 own UV20 V23")
        << 7 << 4 << 0 << false << int(TplKrmb) << "UV20/V23/Deutsch/Krmb.zdv" << de;
    // The older catalogue ends at code 12, so these codes fall back to row 0 and find Base in V34.
    for (int code : {13, 14, 15})
        QTest::addRow("code %d is row 0 in cordavo3", code)
            << code << 7 << 0 << false << int(TplBase) << "V34/Deutsch/Base.zdv"
            << (code == 13 ? "UV80/V70/Deutsch/Base.zdv" : "UV80/V70/Deutsch/Base.zdv");
    // Row 0 ignores bit 23, so the older profile looks for VvNUN in a plain variant and ends at
    // the default.
    QTest::newRow("code 13 bit23 row 0 not forced")
        << 13 << 5 << 0 << true << int(TplVvNUN) << de << "UV80/V70_NUN/Deutsch/VvNUN.zdv";
    // This template has no number in the older catalogue, so the older profile can just give the
    // default, whatever the row or variant.
    QTest::newRow("template cordavo3 lacks")
        << 12 << 7 << 0 << false << int(TplBRQULWChange) << de << "UV70/V70/Deutsch/BRQULWChange.zdv";
    QTest::newRow("template cordavo3 lacks, V70_NUN")
        << 12 << 8 << 1 << false << int(TplVvl2) << en << "UV70/V70_NUN/Englisch/Vvl2.zdv";
    QTest::newRow("UV70 V70_NUN VvNUN")
        << 12 << 8 << 0 << false << int(TplVvNUN) << "UV70/V70_NUN/Deutsch/VvNUN.zdv"
        << "UV70/V70_NUN/Deutsch/VvNUN.zdv";
    QTest::newRow("UV50 V70 from V34") << 10 << 7 << 0 << false << int(TplVv) << "V34/Deutsch/Vv.zdv"
                                       << "UV50/V70/Deutsch/Vv.zdv";
}

void TestTemplateFiles::bothCatalogues() {
    QFETCH(int, code);
    QFETCH(int, cordless);
    QFETCH(int, language);
    QFETCH(bool, bit23);
    QFETCH(int, k);
    QFETCH(QString, older);
    QFETCH(QString, newer);
    // The profile is passed explicitly, so both catalogues can be asked in one run without
    // switching a global setting.
    QCOMPARE(TemplateSet(BuildProfile::OlderBuild(), code, cordless, language).File(k, bit23),
             stapel() + older);
    QCOMPARE(TemplateSet(BuildProfile::NewerBuild(), code, cordless, language).File(k, bit23),
             stapel() + newer);
}

void TestTemplateFiles::olderNumbering() {
    // The older numbering lacks 32, 40, 42, 98 and 104, and each gap moves the following numbers
    // down by one more. So 33 becomes 32, 41 becomes 39, 43 becomes 40, 99 becomes 95 and 105
    // becomes 100; the last, 174, becomes 169.
    const struct {
        int newer, older;
    } pairs[] = {{0, 0},     {31, 31},   {32, -1},   {33, 32},  {39, 38}, {40, -1},  {41, 39},
                 {42, -1},   {43, 40},   {97, 94},   {98, -1},  {99, 95}, {103, 99}, {104, -1},
                 {105, 100}, {164, 159}, {174, 169}, {175, -1}, {-1, -1}};
    for (const auto& p : pairs) {
        QCOMPARE(OlderTemplateNumber(p.newer), p.older);
        // The way back is checked just where an older number exists, since -1 stands for several
        // templates and has no single counterpart.
        if (p.older >= 0) QCOMPARE(TemplateOfOlderNumber(p.older), p.newer);
    }
    // Older numbers end at 169, so 170 is already outside.
    QCOMPARE(TemplateOfOlderNumber(170), -1);
    int inOlder = 0;
    for (int k = 0; k < kTemplateCount; ++k)
        inOlder += InTemplateCatalogue(BuildProfile::OlderBuild(), k) ? 1 : 0;
    QCOMPARE(inOlder, BuildProfile::OlderBuild().TemplateCount);
    QCOMPARE(TemplateRowCount(BuildProfile::OlderBuild()), 11);
    QCOMPARE(TemplateRowCount(BuildProfile::NewerBuild()), 14);
    // Runs past both ends of the older range. Codes 1 to 12 share their rows with the newer
    // catalogue; 0 and those from 13 up give row 0, although the newer one has further rows for 13
    // to 15.
    for (int code = 0; code < 20; ++code)
        QCOMPARE(TemplateRow(code, BuildProfile::OlderBuild()),
                 code >= 1 && code <= 12 ? TemplateRow(code) : 0);
}

// Each own entry of cordavo3's older rows holds the template its number names (capitals and the ".Zdv" of
// Pin aside).
void TestTemplateFiles::olderCellsNameTheirTemplates() {
    const BuildProfile& older = BuildProfile::OlderBuild();
    int entries = 0;
    for (int row = 0; row < TemplateRowCount(older); ++row)
        for (int variant = 0; variant < kTemplateVariants; ++variant)
            for (int k = 0; k < kTemplateCount; ++k) {
                const QString entry = TemplateCatalogueEntry(older, row, variant, k);
                // Empty means that the cell has no own entry, so inheritance and the default do
                // not come into it here.
                if (entry.isEmpty()) continue;
                ++entries;
                QString file = entry.section('/', -1);
                // Cuts off the extension by length, which fits ".zdv" and ".Zdv" alike: "Pin.Zdv"
                // becomes "Pin".
                file.chop(4);
                // Ignores case because some entries are capitalised differently from the template
                // name, such as Krmbwabe. A file standing in the wrong cell would still be caught.
                QVERIFY2(file.compare(TemplateFileName(k), Qt::CaseInsensitive) == 0, qPrintable(entry));
                QVERIFY2(entry.contains("/Deutsch/"), qPrintable(entry));
            }
    // Guards against a loop that finds no entry and so checks nothing.
    QVERIFY(entries > 0);
    // Row V34's own entries answer in all its variants.
    int v34 = 0;
    // Row 0 is the same for each variant: an entry in variant 0 must be repeated in the others, or
    // a look-up there would miss it.
    for (int k = 0; k < kTemplateCount; ++k)
        if (!TemplateCatalogueEntry(older, 0, 0, k).isEmpty()) {
            ++v34;
            for (int variant = 1; variant < kTemplateVariants; ++variant)
                QCOMPARE(TemplateCatalogueEntry(older, 0, variant, k),
                         TemplateCatalogueEntry(older, 0, 0, k));
        }
    QCOMPARE(v34, 40);
}

// How many templates of a pair have a file of their own row (not inherited from below, not the default).
void TestTemplateFiles::olderSetsByPair() {
    const BuildProfile& older = BuildProfile::OlderBuild();
    const struct {
        // Code 9 with version 7 has no file of its own, because its templates come from lower
        // rows. Code 7 with version 5 has 120 where the newer catalogue has 121; QMXInitDBVer5 is
        // one it lacks. The NUN pairs reach 170, as many as the older numbers 0 to 169.
        int code, cordless, own;
    } pairs[] = {{7, 5, 120},  {8, 5, 120},  {9, 5, 121},  {9, 6, 170},  {11, 6, 170},
                 {12, 5, 121}, {12, 6, 170}, {12, 7, 121}, {12, 8, 170}, {9, 7, 0}};
    for (const auto& p : pairs) {
        const TemplateSet set(older, p.code, p.cordless, 0);
        // Derives the folder from the code: 7 gives UV20, 9 gives UV40 and 12 gives UV70. The
        // formula suits the codes listed here, not the old ones below 6.
        const QString rowFolder = QString("UV%1/").arg((p.code - 5) * 10);
        int own = 0;
        for (int k = 0; k < kTemplateCount; ++k)
            if (set.File(k, false).startsWith(stapel() + rowFolder)) ++own;
        QVERIFY2(own == p.own,
                 qPrintable(QString("code %1 cordless %2: %3").arg(p.code).arg(p.cordless).arg(own)));
    }
}

// Uses a QCoreApplication without a graphical interface; resolving paths needs no more.
QTEST_GUILESS_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
