// Which template file a generation reads, by PBX version, cordless variant, command language and bit 23.
#include "core/base/ProgramContext.h"
#include "core/generate/TemplateFiles.h"
#include "support/TestEnvironment.h"

#include <QSet>
#include <QTest>

using namespace cordavo;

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

private:
    QString stapel() const { return env->ProgramDir() + "STAPEL/"; }
    QString path(const char* rel) const { return stapel() + rel; }
    std::unique_ptr<test::TestEnvironment> env;
};

void TestTemplateFiles::init() {
    env = std::make_unique<test::TestEnvironment>();
}

void TestTemplateFiles::cleanup() {
    env.reset();
}

void TestTemplateFiles::rows_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("row");
    const int rows[16] = {0, 1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int code = 0; code < 16; ++code)
        QTest::addRow("code %d", code) << code << rows[code];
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
    QTest::newRow("UV40 V70 late 40 absent") << 9 << 7 << 0 << false << 40 << de;
    QTest::newRow("UV40 bit23 Base in V70_NUN")
        << 9 << 7 << 0 << true << 0 << "UV40/V70_NUN/Deutsch/Base.zdv";
    QTest::newRow("UV40 bit23 late 40 absent") << 9 << 7 << 0 << true << 40 << de;
    QTest::newRow("UV40 bit23 numbering plan")
        << 9 << 7 << 0 << true << 7 << "UV40/V70_NUN/Deutsch/Sa1NUN.zdv";
    QTest::newRow("UV80 V30 English numbering plan") << 13 << 5 << 1 << false << 88 << en;
    QTest::newRow("UV80 V30 English base") << 13 << 5 << 1 << false << 11 << "UV80/V30/Englisch/Krmb.zdv";
    QTest::newRow("code 15 takes UV80") << 15 << 7 << 0 << false << 0 << "UV80/V70/Deutsch/Base.zdv";
    QTest::newRow("code 14 takes UV80")
        << 14 << 8 << 1 << false << 32 << "UV80/V70_NUN/Englisch/BRQULWChange.zdv";
    QTest::newRow("code 15 numbering plan in V70") << 15 << 7 << 0 << false << 7 << de;
    QTest::newRow("32 with code 10 absent") << 10 << 7 << 0 << false << 32 << de;
    QTest::newRow("32 with code 11 V70_NUN absent") << 11 << 8 << 0 << false << 32 << de;
    QTest::newRow("32 with code 12") << 12 << 7 << 0 << false << 32 << "UV70/V70/Deutsch/BRQULWChange.zdv";
    QTest::newRow("late 98 with code 10") << 10 << 7 << 0 << false << 98 << "UV50/V70/Deutsch/Vvl2.zdv";
    QTest::newRow("late 98 in V30 absent") << 10 << 5 << 0 << false << 98 << de;
    QTest::newRow("V30_NUN only by code 6") << 9 << 6 << 0 << false << 7 << "UV40/V30_NUN/Deutsch/Sa1NUN.zdv";
    QTest::newRow("bit23 beats V30") << 9 << 5 << 0 << true << 7 << "UV40/V70_NUN/Deutsch/Sa1NUN.zdv";
    QTest::newRow("UV20 V30") << 7 << 5 << 0 << false << 174 << "UV20/V30/Deutsch/BRQTracerPort.zdv";
    QTest::newRow("UV20 V70 absent") << 7 << 7 << 0 << false << 0 << de;
    QTest::newRow("UV30 V30") << 8 << 5 << 1 << false << 1 << "UV30/V30/Englisch/BaseStat.zdv";
    QTest::newRow("bit23 ignored below row 7") << 8 << 5 << 0 << true << 0 << "UV30/V30/Deutsch/Base.zdv";
    QTest::newRow("bit23 row 6 stays V30") << 8 << 2 << 0 << true << 0 << de;
    for (int code = 0; code <= 6; ++code)
        QTest::addRow("old PBX %d default", code) << code << 7 << 0 << false << 0 << de;
    QTest::newRow("old PBX English default") << 3 << 5 << 1 << false << 5 << en;
    for (int cordless = 0; cordless <= 4; ++cordless)
        QTest::addRow("cordless %d default", cordless) << 12 << cordless << 0 << false << 0 << de;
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
    QCOMPARE(TemplateSet(code, cordless, language).File(k, bit23), stapel() + expected);
}

// Every explicit path, counted through the public look-up: rows 5..11 are codes 7..13, variants 5..8 are the
// cordless versions 5..8; in those rows nothing is inherited that the row does not hold itself.
void TestTemplateFiles::explicitPathsPerLanguage() {
    for (int language = 0; language < 2; ++language) {
        QSet<QString> seen;
        int count = 0;
        for (int code = 7; code <= 13; ++code)
            for (int cordless = 5; cordless <= 8; ++cordless) {
                const TemplateSet set(code, cordless, language);
                for (int k = 0; k < kTemplateCount; ++k) {
                    const QString p = set.File(k, false);
                    if (p == DefaultTemplatePath(language)) continue;
                    ++count;
                    seen.insert(p);
                    QVERIFY(p.startsWith(env->ProgramDir() + "STAPEL/UV"));
                    QVERIFY(p.contains(language == 0 ? "/Deutsch/" : "/Englisch/"));
                    QVERIFY(p.endsWith("/" + TemplateFileName(k) + ".zdv"));
                }
            }
        QCOMPARE(count, 3188);
        QCOMPARE(seen.size(), 3188);
    }
}

void TestTemplateFiles::setsByPair() {
    struct Pair {
        int code, cordless, count;
    };
    const Pair pairs[] = {{7, 5, 121},  {8, 5, 121},  {9, 5, 121},  {9, 6, 170},  {9, 7, 121},
                          {9, 8, 170},  {10, 7, 125}, {11, 7, 125}, {10, 8, 174}, {11, 8, 174},
                          {12, 7, 126}, {13, 7, 126}, {12, 8, 175}, {13, 8, 175}, {13, 6, 170}};
    for (const Pair& p : pairs) {
        const TemplateSet set(p.code, p.cordless, 0);
        QCOMPARE(set.DefaultFile(), DefaultTemplatePath(0));
        int count = 0;
        for (int k = 0; k < kTemplateCount; ++k)
            if (set.File(k, false) != set.DefaultFile()) ++count;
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
    QCOMPARE(TemplateSet(9, 7, 0).File(0, false),
             env->Root() + "/elsewhere/STAPEL/UV40/V70/Deutsch/Base.zdv");
}

void TestTemplateFiles::fileNamesKeepTheirCase() {
    QCOMPARE(TemplateFileName(TplBase), QString("Base"));
    QCOMPARE(TemplateFileName(53), QString("tlnmErw"));
    QCOMPARE(TemplateFileName(83), QString("TLNSCHANGE"));
    QCOMPARE(TemplateFileName(TplVlVlDee), QString("VlVlDee"));
    QCOMPARE(TemplateFileName(TplBRQTracerPort), QString("BRQTracerPort"));
    QCOMPARE(int(TplBRQTracerPort), 174);
    QCOMPARE(int(TplLinkoraPrompt), 156);
    QCOMPARE(TemplateFileName(175), QString());
    QCOMPARE(TemplateSet(12, 8, 0).File(TplMSNLDEENUNFIRST, false),
             path("UV70/V70_NUN/Deutsch/MSNLDEENUNFIRST.zdv"));
}

void TestTemplateFiles::outOfRangeValuesGiveTheDefault() {
    QCOMPARE(TemplateSet(12, 200, 0).File(0, false), DefaultTemplatePath(0));
    QCOMPARE(TemplateSet(12, 200, 0).File(0, true), path("UV70/V70_NUN/Deutsch/Base.zdv"));
    QCOMPARE(TemplateSet(12, 7, 7).File(0, false), path("UV70/V70/Deutsch/Base.zdv"));
    const TemplateSet english(12, 7, 1);
    QCOMPARE(english.File(175, false), DefaultTemplatePath(1));
    QCOMPARE(english.File(-1, false), DefaultTemplatePath(1));
}

QTEST_GUILESS_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
