// The template set the build lays out under STAPEL/: exactly the catalogue's files, and every command line
// they can produce is one the PBX (our simulator) accepts in the file's language.
#include "core/base/BuildProfile.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/generate/TemplateLayout.h"
#include "core/link/AnswerClassifiers.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "simulator/PbxSimulator.h"
#include "support/GeneratorTables.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Compares the template folder on disk with the catalogue in code and plays the templates' lines
// against the PBX simulator. Two routes lead to a command: a small expander defined here fills
// placeholders with fixed sample values, folder by folder, and the generator itself fills them
// from a prepared node database, template by template. Both hand the result to the simulator and
// require ClassifyReply to give 0. The lookup tests ask TemplateSet for files across versions and
// languages, and the last test checks the rules for reading template sources on small files
// written for it.
class TestShippedTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutIsTheCatalogues();
    void everyLookupFindsAFile_data();
    void everyLookupFindsAFile();
    void defaultTemplateWritesNothing();
    void everyLineIsAccepted_data();
    void everyLineIsAccepted();
    void everyLineExpandsOnANode_data();
    void everyLineExpandsOnANode();
    void sourceRules();
};

namespace {

// The trailing slash matters: shippedFiles cuts this many characters off a path to get an entry
// such as V34/Deutsch/Default.zdv.
const QString kStapel = QStringLiteral(CORDAVO_PROGRAM_DIR "/STAPEL/");

// Joins n copies with hyphens: bytes(3) gives 01-01-01, and 0 gives an empty string.
QString bytes(int n, const char* byte = "01") {
    QStringList b;
    for (int i = 0; i < n; ++i)
        b << byte;
    return b.join('-');
}

// Values of the length the generation gives them, so positions and lengths meet the containers' limits.
QString sampleValue(const QString& name) {
    static const QHash<QString, QString> values = {
        {"DECTID", bytes(10)},
        {"EXT1", bytes(22)},
        {"FREQ", bytes(10)},
        {"KN_NAME", bytes(30)},
        {"IPUI_N", bytes(13)},
        {"QMXPIN", bytes(8)},
        {"PP_ANMELDE_PIN", bytes(8)},
        {"REG_PIN", bytes(8)},
        {"TR_DEST_NUMBER", bytes(20)},
        {"FW_VERSION", bytes(10)},
        {"TR_BS_RUFNUM", bytes(10)},
        {"PROP", bytes(2)},
        {"NODENO", bytes(2)},
        {"KRMBNR", bytes(2)},
        {"UNITYVER", bytes(2)},
        {"PT_CAP", bytes(2)},
        {"BRQ_CAP", bytes(2)},
        {"MAX_CARD", bytes(2)},
        {"PP_LOC", bytes(2)},
        {"FBASE", bytes(2)},
        {"TR_POS", "101"},
        {"POS", "21"},
        {"LTU", "2"},
        {"SLOT", "31"},
        {"LTG", "1"},
        {"PORT", "5"},
        {"RUFNU", "3001"},
        {"NAME", "Muster, Anna"},
        {"PNAME", "Flur 2"},
        {"TR_FOLLOW_UP_COUNT", bytes(2)},
        {"TR_TF_LOCATION", bytes(2)},
        {"TR_SF_LOCATION", bytes(2)},
        {"TR_PERIOD", bytes(2)},
    };
    // The name is put in capitals first, so the keys above must be in capitals too. A name missing
    // from the table gets 01, which means this expander does not reveal an unknown placeholder;
    // the run on a node does.
    return values.value(name.toUpper(), "01");
}

// The line as the expander would give it: inline comments removed, placeholders filled.
QString expand(const QString& line) {
    QString out;
    for (qsizetype p = 0; p < line.size();) {
        if (line.mid(p, 2) == "/*") {
            const qsizetype end = line.indexOf("*/", p + 1);
            // A comment that is not closed takes the rest of the line with it.
            if (end < 0) break;
            p = end + 2;
        } else if (line[p] == '$') {
            const qsizetype end = line.indexOf('$', p + 1);
            // Without a closing $ the length is -1 and the name runs to the end of the line;
            // everyLineIsAccepted refuses an odd number of $ before it calls this.
            const QString name = line.mid(p + 1, end < 0 ? -1 : end - p - 1);
            out += sampleValue(name);
            p = end < 0 ? line.size() : end + 1;
        } else {
            out += line[p++];
        }
    }
    // The token carries no $ signs, so the loop passes it through and it has to be replaced
    // afterwards.
    return out.replace("VVPORT", "24"); // the extension-link port token of Vv1
}

QSet<QString> shippedFiles() {
    QSet<QString> files;
    // Name filters ignore capitals unless QDir::CaseSensitive is given, so files ending in .Zdv
    // are found too and keep their spelling in the set.
    QDirIterator it(kStapel, {"*.zdv"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(kStapel.size());
    return files;
}

// A node with one board, one base station, a master subscriber and one row of each trace table.
const char* const kNode[] = {
    "UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 13, VERQMXDB = '5.00', NODE_NR = '12', BRQ_MAX_CARD_NUM = "
    "127, "
    "PIN_LAE = 4, BRQ_CONFIG = 1, VLV_COS = 5, VLV_LCOSD = 6, VLV_LCOSS = 7, VLV_VBZ = 8, VLV_WABE = 9, "
    "TAPRO = '3', PIN_ART = 1, DECT_SYS = '1234567890', EMC1 = '1234', EXT_NR = '12', BRQ_REGNR = '4711', "
    "FP_FREQ = 5, BS_FREQ_BAND = 3, HS_LANG = 2, EXT_TMR = '30', ACL_APPL = '240', QADPCM = '101'",
    "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, DEREG_NR, VV_Anz, "
    "Daten_VLV_Anz, WABE_VV, BRQ_OWN_NODE_ID, LTG1, ISS_Triggers, BS_DATA_PORT) VALUES (300, 1, 2, 25, 5, "
    "216, "
    "'40', '4711', '1234', 8, 105, '3', '7', 123, '0012345', 100)",
    "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, MSN, QMX_PIN, Pexon_PIN, PP_ANMELDE_PIN, COS1, "
    "WABE, "
    "PP_LOC, PP_TYPE, Handset, SECR_PHONE, RNGI, PP_UAK, OK_FLAG, REGCNT) VALUES ('4001', 300, 5, 1, "
    "'Meier', "
    "'4002', 12345678, '123456', '1234', 12, '4', '32', 2, 1, 2, '0', '00112233445566778899AABBCCDDEEFF', 1, "
    "3)",
    "INSERT INTO BS (KRMB, Port, PNAME) VALUES (300, 5, 'Flur 1')",
    "INSERT INTO BRQNode (NodeNr, NodeName, ClockOutput) VALUES (7, 'AB', 2)",
    "INSERT INTO STAT (BRQ_NR, PORT, FP_FW_Vers, FP_HW_Vers) VALUES (300, 5, 'V1', 'A1B2')",
    "INSERT INTO TR_GLB (BRQ, Bch_Dest_Number) VALUES (300, '089')",
    "INSERT INTO TR_TF (BRQ, Filter_Index, FeatureID) VALUES (300, 1, '01 02')",
    "INSERT INTO TR_SF (BRQ, Filter_Index, PosValAry_0_Type, PosValAry_0_Offset) VALUES (300, 1, '1', '00 "
    "10')",
    "INSERT INTO TR_STAT (BRQ, Filter_Index, Component, Type, Period) VALUES (300, 1, 3, '4', '10')",
    "INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '47', '1&2', 0)",
};

} // namespace

// The expected set comes from the catalogue plus the two default files, and is compared with the
// disk in both directions: a leftover file fails as surely as a missing one.
void TestShippedTemplates::layoutIsTheCatalogues() {
    QSet<QString> expected{"V34/Deutsch/Default.zdv", "V34/Englisch/Default.zdv"};
    for (const ShippedTemplate& file : ShippedTemplateFiles())
        expected << file.entry << EnglishTemplateEntry(file.entry);
    // Every own file of cordavo7's rows UV20..UV80 is among them.
    for (int row = 0; row < kTemplateRows; ++row)
        for (int variant = 5; variant < kTemplateVariants; ++variant)
            for (int k = 0; k < kTemplateCount; ++k)
                if (HasTemplateFile(row, variant, k))
                    QVERIFY(expected.contains(TemplateRowFolder(row) + "/" + TemplateVariantFolder(variant) +
                                              "/Deutsch/" + TemplateFileName(k) + ".zdv"));
    // First the files on disk that the catalogue does not name, then the catalogue's files that
    // are not on disk.
    const QSet<QString> shipped = shippedFiles();
    QCOMPARE(shipped - expected, QSet<QString>());
    QCOMPARE(expected - shipped, QSet<QString>());
    // cordavo3's row V34 with the capitals of its catalogue, and BSName from V35/V22; no other file of the
    // cordless versions before V3.0.
    for (const char* file : {"V34/Deutsch/Pin.Zdv", "V34/Englisch/Krmbwabe.zdv", "V34/Deutsch/Tlnreg.zdv",
                             "V35/V22/Englisch/BSName.zdv", "UV20/V30/Deutsch/QMXInitDBVer5.zdv"})
        QVERIFY2(shipped.contains(file), file);
    // Below folders V21 to V24 the one file allowed is BSName.zdv in V35/V22. && binds tighter
    // than ||, so both conditions on the path belong to that exception.
    for (const QString& file : shipped)
        QVERIFY2(!QRegularExpression("/V2[1-4]/").match(file).hasMatch() ||
                     file.startsWith("V35/V22/") && file.endsWith("/BSName.zdv"),
                 qPrintable(file));

    // The catalogue finds them: a V70_NUN node of PBX version code 12 gets its own files.
    TestEnvironment env;
    Program().SetProgramFolder(CORDAVO_PROGRAM_DIR);
    // The arguments are PBX version code, cordless version and command language, 1 being English.
    // Cordless version 8 leads to the _NUN folder although the flag passed to File is false.
    const TemplateSet english(12, 8, 1);
    QCOMPARE(english.File(TplVvSakzNUN, false), kStapel + "UV70/V70_NUN/Englisch/VvSakzNUN.zdv");
    QVERIFY(QFile::exists(english.File(TplBRQULWChange, false)));
    // The same template at code 9 and cordless version 7 has no file of its own, so the answer is
    // the default file of language 0, German.
    QCOMPARE(TemplateSet(9, 7, 0).File(TplBRQULWChange, false), DefaultTemplatePath(0));
    // The catalogue decides, not the disk: cordavo3 has no QMXInitDBVer5 at UV20 although cordavo7's lies
    // there.
    QCOMPARE(TemplateSet(BuildProfile::OlderBuild(), 7, 5, 0).File(TplQMXInitDBVer5, false),
             DefaultTemplatePath(0));
}

void TestShippedTemplates::everyLookupFindsAFile_data() {
    QTest::addColumn<bool>("older");
    QTest::newRow("cordavo3") << true;
    QTest::newRow("cordavo7") << false;
}

// Whatever a node of a generation the program writes asks for, the file is shipped (in any capitals) or the
// lookup answers the default.
void TestShippedTemplates::everyLookupFindsAFile() {
    QFETCH(bool, older);
    const BuildProfile& profile = older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild();
    TestEnvironment env(profile);
    Program().SetProgramFolder(CORDAVO_PROGRAM_DIR);
    int found = 0;
    // The codes start below zero and end above the 13 used for UV80, so lookups outside the rows
    // are covered too: 18 codes, two cordless versions and two languages make 72 sets for each
    // program.
    for (int code = -1; code <= 16; ++code)
        for (int cordless : {5, 7})
            for (int language : {0, 1}) {
                const TemplateSet set(code, cordless, language);
                // Compares addresses, not contents: a set built without a profile must refer to
                // the very object the environment was created with.
                QCOMPARE(&set.Profile(), &profile);
                for (int k = 0; k < kTemplateCount; ++k) {
                    if (!InTemplateCatalogue(profile, k)) continue;
                    for (bool bit23 : {false, true}) {
                        const QString file = set.File(k, bit23);
                        if (file == set.DefaultFile()) continue;
                        QVERIFY2(FileExists(file), qPrintable(file));
                        ++found;
                    }
                }
            }
    // Default answers are skipped above, so a lookup that answered the default for everything
    // would pass without this check.
    QVERIFY(found > 0);
}

void TestShippedTemplates::defaultTemplateWritesNothing() {
    for (const char* language : {"Deutsch", "Englisch"}) {
        QFile f(kStapel + "V34/" + language + "/Default.zdv");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // An empty file splits into a single empty piece; two pieces show that at least one line
        // end is there.
        QVERIFY(lines.size() >= 2);
        // Splitting at \n leaves the \r on a line, so a blank line ended by \r\n is not empty here
        // and fails. The empty piece after the last line end passes.
        for (const QByteArray& line : lines)
            QVERIFY2(line.isEmpty() || line.startsWith("/*"), line.constData());
    }
}

void TestShippedTemplates::everyLineIsAccepted_data() {
    QTest::addColumn<QString>("folder");
    QSet<QString> folders;
    // Cuts off the file name: V35/V22/Englisch/BSName.zdv gives V35/V22/Englisch. The set turns
    // the many files of a folder into one test row.
    for (const QString& file : shippedFiles())
        folders << file.section('/', 0, -2);
    // A QSet has no fixed order; sorting keeps the test rows in the same order from run to run.
    QStringList sorted(folders.begin(), folders.end());
    sorted.sort();
    for (const QString& folder : sorted)
        QTest::newRow(qPrintable(folder)) << folder;
}

void TestShippedTemplates::everyLineIsAccepted() {
    QFETCH(QString, folder);
    PbxSimulator sim;
    // A PBX of one language answers a command of the other with "wrong language".
    sim.SetLanguage(folder.endsWith("Deutsch") ? PbxLanguage::German : PbxLanguage::English);
    static const QRegularExpression placeholderName("^[A-Za-z][A-Za-z0-9_]*$");
    // One simulator and one session serve the whole folder, so the lines of a later file meet
    // whatever the earlier ones left in them.
    PbxSimulator::SessionState session;
    session.language = folder.endsWith("Deutsch") ? "Deutsch" : "English";
    int commands = 0;
    QDirIterator it(kStapel + folder, {"*.zdv"}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Equal counts mean that no \n stands without its \r, and the last line must be ended as
        // well.
        QVERIFY2(text.endsWith("\r\n") && text.count("\r\n") == text.count('\n'), qPrintable(path));
        // The split gives one empty piece after the final line end; taking as many pieces as there
        // are line ends drops it. Two lines split into three pieces, and two are kept. Otherwise
        // the check for empty lines would fail on each file.
        const QStringList lines = QString::fromUtf8(text).split("\r\n").mid(0, text.count('\n'));
        bool explained = false;
        for (const QString& line : lines) {
            if (line.startsWith("/*")) {
                explained = true;
                continue;
            }
            QVERIFY2(!line.trimmed().isEmpty(), qPrintable(path + ": empty line"));
            QVERIFY2(line.count('$') % 2 == 0, qPrintable(path + ": " + line));
            // With an even number of $ the odd pieces are the placeholder names: A=$LTU$; splits
            // into A=, LTU and ;. An empty name, as in $$, does not match the pattern and fails.
            const QStringList pieces = line.split('$');
            for (qsizetype i = 1; i < pieces.size(); i += 2)
                QVERIFY2(placeholderName.match(pieces[i]).hasMatch(), qPrintable(path + ": " + line));
            const QString command = expand(line);
            const QString answer = sim.Process(command, session).text;
            QVERIFY2(ClassifyReply(answer) == 0, qPrintable(path + "\n" + command + "\n" + answer));
            ++commands;
        }
        QVERIFY2(explained, qPrintable(path + ": no comment line"));
    }
    // A folder whose files hold nothing but comments would otherwise pass without a single command
    // tried.
    QVERIFY(commands > 0);
}

void TestShippedTemplates::everyLineExpandsOnANode_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cordless");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<int>("language");
    // Cordless version 8 selects the V70_NUN folder by itself, while version 5 needs the virtual
    // numbering flag to get from V30 to V30_NUN; that is why the flag is true in one set. With
    // both languages the nine sets give 18 rows.
    const struct {
        const char* tag;
        bool older;
        int code, cordless;
        bool virtualNumbering;
    } sets[] = {
        {"cordavo7 UV80 V70", false, 13, 7, false},   {"cordavo7 UV80 V70_NUN", false, 13, 8, false},
        {"cordavo7 UV80 V30", false, 13, 5, false},   {"cordavo3 UV70 V30", true, 12, 5, false},
        {"cordavo3 UV70 V30_NUN", true, 12, 5, true}, {"cordavo3 UV20 V30", true, 7, 5, false},
        {"cordavo3 UV70 V70", true, 12, 7, false},    {"cordavo3 UV70 V70_NUN", true, 12, 8, false},
        {"cordavo3 V34 for V7.0", true, 9, 7, false},
    };
    for (const auto& set : sets)
        for (int language : {0, 1})
            QTest::addRow("%s %d", set.tag, language)
                << set.older << set.code << set.cordless << set.virtualNumbering << language;
}

// Every line of every template a program's node of these versions reads, expanded by that program's generator
// on a node in the file's command language without asking for any placeholder, gives a command the PBX
// accepts; cordavo3's files write no card data its upload does not read back (CDAC above position 963).
void TestShippedTemplates::everyLineExpandsOnANode() {
    QFETCH(bool, older);
    QFETCH(int, code);
    QFETCH(int, cordless);
    QFETCH(bool, virtualNumbering);
    QFETCH(int, language);
    const BuildProfile& profile = older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild();
    TestEnvironment env(profile);
    Program().SetProgramFolder(CORDAVO_PROGRAM_DIR);
    ScriptedUserInterface ui; // an unknown placeholder would ask, which fails the test
    const QString node = env.Root() + "/User1.DB";
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
    FolderDatabase db(node);
    // Both tables must be there before the statements of kNode run, since the last of them inserts
    // into VirtualNodes.
    EnsureVirtualNumberingTable(db, "VirtualNodes");
    EnsureVirtualNumberingTable(db, "WabeNUN");
    for (const char* sql : kNode)
        db.Exec(QString::fromUtf8(sql));
    // Has to follow kNode, whose first statement sets the versions to 7 and 13; run earlier, the
    // values of the test row would be overwritten.
    db.Exec("UPDATE GLOBAL SET AMO_LANG = ?, QMX_VERS = ?, PEXON_VERS = ?", {language, cordless, code});

    // Owns the record sets. Declared after db and before gen, it is destroyed after gen and before
    // the database.
    std::vector<std::unique_ptr<RecordSet>> tables;
    TGenerateParam gen;
    QCOMPARE(&gen.Profile(), &profile);
    TGenResourcen& res = gen.Res;
    test::BindGenerationTables(db, res, tables);
    // Puts the tables on the board and the base station that kNode inserts. The port 5 and number
    // 4001 set below belong to the subscriber on the same board, while the old number 4003 has no
    // row.
    res.TableKRMB->FindKey({300});
    res.TableBS->FindKey({300, 5});
    res.QmxVersion = quint8(cordless);
    res.AmoLanguage = quint8(language);
    res.VirtualNumbering = virtualNumbering;
    res.Port = 5;
    res.Number = "4001";
    res.MasterNumber = "4001";
    res.OldNumber = "4003";
    res.PortFrom = 0;
    res.PortTo = 23;
    res.TracerPort = "5";
    res.TracerNumberLength = "4";
    res.TracerNumber = "4711";
    res.TracerRows.fill(QString(22, '0'));
    res.TracePosition = 101;

    PbxSimulator sim;
    sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    PbxSimulator::SessionState session;
    session.language = language == 0 ? "Deutsch" : "English";
    // Matches both CTYP= and CTYPE=. The greedy .* makes it capture the last POS= followed by
    // digits; a position given as a placeholder has no digits in the raw line and is not captured.
    static const QRegularExpression cdacPosition("CTYPE?=CDAC,.*POS=(\\d+)");
    const TemplateSet set(code, cordless, language);
    QSet<QString> done;
    int commands = 0;
    for (int k = 0; k < kTemplateCount; ++k) {
        const QString file = set.File(k, virtualNumbering);
        // RegisterSubscriber is filled by its own writer, not by the generator.
        if (file == set.DefaultFile() || k == TplRegisterSubscriber || done.contains(file)) continue;
        // Template numbers that resolve to the same file are expanded once; the count of files
        // also serves the check at the end.
        done << file;
        QFile f(ResolvePath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        for (const QString& line : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch cdac = cdacPosition.match(line);
            // Looks at the line before expansion and applies to cordavo3 alone: a literal position
            // 963 passes, 964 fails.
            QVERIFY2(!older || !cdac.hasMatch() || cdac.captured(1).toInt() <= 963,
                     qPrintable(file + ": " + line));
            // Set again for each line, so that no result depends on a position left over from the
            // line before.
            res.TracePosition = 101;
            QString command;
            // An uncaught exception would end the test without saying which template and line it
            // came from.
            try {
                command = gen.ExpandLine(line).replace("VVPORT", "24");
            } catch (const std::exception& e) {
                QFAIL(qPrintable(file + ": " + line + ": " + e.what()));
            }
            if (command.isEmpty()) continue; // a comment line
            const QString answer = sim.Process(command, session).text;
            ++commands;
            QVERIFY2(ClassifyReply(answer) == 0, qPrintable(file + "\n" + command + "\n" + answer));
        }
    }
    // Files answered by the default are skipped, so this floor keeps a set that resolves to little
    // else from passing.
    QVERIFY(done.size() > 30);
    QVERIFY(commands > 0);
    // No text shown means that no placeholder had to be asked for in the whole run.
    QVERIFY(ui.Texts().isEmpty());
    // The node's values reach the commands.
    QVERIFY(sim.ReceivedLines().join('\n').contains("LTU=2"));
}

// Writes small source files and rewrites them as it goes, so the steps depend on their order: each
// one reads the files as the writes before it left them.
void TestShippedTemplates::sourceRules() {
    TestEnvironment env;
    const QString dir = env.Root() + "/src";
    // A line starting with @@ opens a template and names it, and the ## line belongs to none. Base
    // is followed by empty lines that must not show up in the lines read back.
    TestEnvironment::WriteFile(dir + "/V70.Deutsch.tpl", "## note\n@@ Base\n/* Base\nEINR-QTLN:RUFNU=1;\n\n\n"
                                                         "@@ Pin\nAB-BRQB:CTYP=GAC;\n");
    TestEnvironment::WriteFile(dir + "/V70_NUN.Deutsch.tpl", "@inherit V70\n@@ Pin\n/* own\n");
    QStringList lines;
    QString error;
    // Trailing empty lines of a template are dropped; a variant takes what it lacks from the one it inherits.
    QVERIFY(TemplateLines(dir, "V70_NUN", "Deutsch", "Base", lines, error));
    QCOMPARE(lines, QStringList({"/* Base", "EINR-QTLN:RUFNU=1;"}));
    QVERIFY(TemplateLines(dir, "V70_NUN", "Deutsch", "Pin", lines, error));
    QCOMPARE(lines, QStringList({"/* own"}));
    // Neither V70_NUN nor the V70 it inherits from has Sync, so the lookup fails and the error
    // names the template.
    QVERIFY(!TemplateLines(dir, "V70_NUN", "Deutsch", "Sync", lines, error));
    QVERIFY(error.contains("Sync"));

    // A set that lacks a template of the catalogue is not laid out.
    QStringList written;
    // Base does exist in V70, so the error has to name some other template as the one without a
    // source.
    QVERIFY(!LayOutTemplateSet(dir, env.Root() + "/STAPEL", written, error));
    QVERIFY2(error.startsWith("no source for ") && !error.startsWith("no source for Base "),
             qPrintable(error));

    // A variant may inherit from several, the first that has a template giving it; V30 files are written
    // only when a V30 source exists.
    TestEnvironment::WriteFile(dir + "/V30.Deutsch.tpl", "@inherit V70\n@@ Sync\n/* old\n");
    // This variant has no template of its own, so whatever is read from it below is inherited.
    TestEnvironment::WriteFile(dir + "/V30_NUN.Deutsch.tpl", "@inherit V30 V70_NUN\n");
    TestEnvironment::WriteFile(dir + "/V70_NUN.Deutsch.tpl",
                               "@inherit V70\n@@ Pin\n/* own\n@@ Sa1NUN\n/* nun\n");
    // Pin comes from V70, reached through V30, and not from V70_NUN, which has its own: the first
    // parent is followed through its own inheritance before the second is asked.
    QVERIFY(TemplateLines(dir, "V30_NUN", "Deutsch", "Pin", lines, error));
    QCOMPARE(lines, QStringList({"AB-BRQB:CTYP=GAC;"}));
    // The V30 branch has no Sa1NUN, so the second parent is asked and gives it.
    QVERIFY(TemplateLines(dir, "V30_NUN", "Deutsch", "Sa1NUN", lines, error));
    QCOMPARE(lines, QStringList({"/* nun"}));
    QVERIFY(TemplateLines(dir, "V30_NUN", "Deutsch", "Sync", lines, error));
    QCOMPARE(lines, QStringList({"/* old"}));
    QVERIFY(TemplateLines(dir, "V30_NUN", "Deutsch", "Base", lines, error));
    QCOMPARE(lines, QStringList({"/* Base", "EINR-QTLN:RUFNU=1;"}));

    TestEnvironment::WriteFile(dir + "/V70.Deutsch.tpl", "@@ Base\nA;\n@@ Base\nB;\n");
    TemplateSource source;
    // Two templates of the same name in one source are refused rather than merged or overwritten.
    QVERIFY(!ReadTemplateSource(dir + "/V70.Deutsch.tpl", source, error));
    // A command ahead of the first @@ line belongs to no template, and the source is refused.
    TestEnvironment::WriteFile(dir + "/V70.Deutsch.tpl", "A;\n@@ Base\n");
    QVERIFY(!ReadTemplateSource(dir + "/V70.Deutsch.tpl", source, error));
}

QTEST_GUILESS_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"
