// The change from one board to several: the journal it writes for the generated board (golden files on the
// shipped templates, German and English), the block dialog's checks, and that a refused or failed change
// leaves rows and journal as they were. Set CORDAVO_WRITE_GOLDEN=1 to write the expected files again after a
// wanted change.
#include "core/generate/ExtensionLinkRange.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/MultiBoardConfig.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/RecordSet.h"
#include "simulator/PbxSimulator.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GoldenText.h"
#include "support/StubNodeFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestMultiBoardConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void journalOfGeneratedBoard_data();
    void journalOfGeneratedBoard();
    void journalIsTakenByThePbx_data();
    void journalIsTakenByThePbx();
    void huntGroupLines_data();
    void huntGroupLines();
    void linkLinesFollowTheTemplate();
    void dialogValuesAreStored();
    void cancelledDialogStoresNothing();
    void boardNeverGeneratedGetsRowsOnly();
    void refusedChangeLeavesNodeAsItWas_data();
    void refusedChangeLeavesNodeAsItWas();
    void otherConfigurationsDoNothing();
    void blockChecks_data();
    void blockChecks();
    void serviceValueChecks_data();
    void serviceValueChecks();
};

namespace {

QString GoldenFile(const QString& name) {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/generate/golden/") + name;
}

// A single-board node of QMX_VERS 7 whose one board (1, block 20, extension links 12) is generated.
void SingleBoardNode(StubNode& node, int links, const QString& code, int language = 0) {
    node.Exec("UPDATE GLOBAL SET BRQ_CONFIG = 0, AMO_LANG = ?, VLV_COS = 10, VLV_LCOSS = 11, VLV_LCOSD = 12, "
              "VLV_WABE = 1, VLV_VBZ = 2",
              {language});
    node.AddBoard(1, "20", {1, 1}, 1);
    node.Exec("UPDATE KRMB SET SPREFIX = '12', VV_Anz = ?, SAKENNZ = ? WHERE KRMB = 1", {links, code});
}

void UseShippedTemplates() {
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
}

// The hunt-group generators on their own, onto a file; the board is the node's board 1.
QStringList HuntGroupOf(StubNode& node, int first, int last, bool mayExtend, bool withCode) {
    TGenerateParam gen;
    if (!gen.OpenResources(node.NodeDir(), ContextBoardEditor)) return {QStringLiteral("no resources")};
    RecordSet& global = *gen.Res.TableGlobal;
    RecordSet& board = *gen.Res.TableKRMB;
    global.First();
    board.FindKey({1});
    gen.Templates = NodeTemplateSet(global);
    const QString out = node.NodeFile("group.txt");
    gen.SetOutputFile(out);
    if (!gen.OpenFile(1)) return {QStringLiteral("no output")};
    if (withCode)
        GenerateExtensionHuntGroupWithCode(gen, node.NodeDir(), first, last, mayExtend, global, board);
    else
        GenerateExtensionHuntGroup(gen, node.NodeDir(), first, last, mayExtend, global, board);
    gen.CloseFile(1);
    return StubNode::Lines(out);
}

const AskExtensionBlock kNoDialog = [](ExtensionBlockEntry&) {
    QTest::qFail("the block dialog was shown", __FILE__, __LINE__);
    return false;
};

} // namespace

void TestMultiBoardConfig::journalOfGeneratedBoard_data() {
    QTest::addColumn<int>("links");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("golden");
    for (int language : {0, 1}) {
        const QString suffix = language ? "_en.zdv" : "_de.zdv";
        QTest::addRow("40 links, no code, %d", language) << 40 << "" << language << "extblock_40" + suffix;
        QTest::addRow("all links, no code, %d", language) << 0 << "" << language << "extblock_64" + suffix;
        QTest::addRow("all links, code 777, %d", language)
            << 0 << "777" << language << "extblock_777" + suffix;
    }
}

void TestMultiBoardConfig::journalOfGeneratedBoard() {
    QFETCH(int, links);
    QFETCH(QString, code);
    QFETCH(int, language);
    QFETCH(QString, golden);
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    SingleBoardNode(node, links, code, language);
    UseShippedTemplates();
    TestEnvironment::WriteFile(node.NodeFile("MonoFlag.zdv"), "");

    int item = 1;
    QVERIFY(ChangeToMultiBoardConfig(node.Session(), item, kNoDialog, fb));
    QCOMPARE(item, 1);
    QVERIFY2(fb.Notices().isEmpty(), qPrintable(fb.Texts().join('\n')));
    CompareWithGoldenFile(TestEnvironment::ReadFile(node.NodeFile("DELTA.ZDV")), GoldenFile(golden));
    QCOMPARE(node.Value("SELECT VV_Anz FROM KRMB WHERE KRMB = 1").toInt(), 64);
    QCOMPARE(node.Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt(), 2);
    QVERIFY(!QFile::exists(node.NodeFile("MonoFlag.zdv")));
    // BRQ_CONFIG is the global settings' to store.
    QCOMPARE(node.Value("SELECT BRQ_CONFIG FROM GLOBAL").toInt(), 0);
}

void TestMultiBoardConfig::journalIsTakenByThePbx_data() {
    QTest::addColumn<QString>("golden");
    QTest::addColumn<int>("language");
    for (const char* name : {"extblock_40", "extblock_64", "extblock_777"}) {
        QTest::addRow("%s German", name) << QString(name) + "_de.zdv" << 0;
        QTest::addRow("%s English", name) << QString(name) + "_en.zdv" << 1;
    }
}

// The next delta generation sends the journal first: every line of it is one command the PBX carries out.
void TestMultiBoardConfig::journalIsTakenByThePbx() {
    QFETCH(QString, golden);
    QFETCH(int, language);
    TestEnvironment env;
    PbxSimulator pbx;
    pbx.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    PbxSimulator::SessionState session;
    session.language = language == 0 ? "Deutsch" : "English";
    const QStringList lines = StubNode::Lines(GoldenFile(golden));
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines) {
        const QString answer = pbx.Process(line, session).text.trimmed();
        QVERIFY2(answer.endsWith(language == 0 ? " DURCHGEFUEHRT;" : " COMPLETED;") &&
                     !answer.contains("NICHT") && !answer.contains("NOT"),
                 qPrintable(line + " -> " + answer));
    }
}

void TestMultiBoardConfig::huntGroupLines_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("mayExtend");
    QTest::addColumn<QStringList>("lines");
    const QString h = "EINR-SA:TLN,1224,,,SPR,";
    QTest::newRow("QMX 1, complete: offset 10, no message waiting")
        << 1 << "" << 24 << false
        << QStringList{h + "1234&1235&1236&1237&1238&1239&1240&1241&1242;",
                       h + "1243&1244&1245&1246&1247&1248&1249&1250&1251&1252;",
                       h + "1253&1254&1255&1256&1257&1258&1259&1260&1261&1262;",
                       h + "1263&1264&1265&1266&1267&1268&1269&1270&1271&1272;",
                       h + "1273&1274&1275&1276&1277&1278&1279&1280&1281&1282;",
                       h + "1283&1284&1285&1286&1287;"};
    QTest::newRow("QMX 7, extending 80..87")
        << 7 << "" << 80 << true << QStringList{h + "1280&1281&1282;", h + "1283&1284&1285&1286&1287;"};
    QTest::newRow("QMX 0: no group without code") << 0 << "" << 24 << false << QStringList{};
    QTest::newRow("code with a star: empty head")
        << 7 << "7*7" << 80 << true
        << QStringList{"EINR-SA:TLN,,,,SPR,1280&1281&1282;", "EINR-SA:TLN,,,,SPR,1283&1284&1285&1286&1287;"};
    QTest::newRow("QMX 0, code: lines without message waiting")
        << 0 << "777" << 76 << false << QStringList{"EINR-SA:TLN,777,,,SPR,1285&1286&1287;"};
    QTest::newRow("QMX 7, code, complete")
        << 7 << "777" << 76 << false << QStringList{"T8", "EINR-SA:TLN,777,,,SPR,1285&1286&1287;", "T142"};
}

void TestMultiBoardConfig::huntGroupLines() {
    QFETCH(int, qmx);
    QFETCH(QString, code);
    QFETCH(int, first);
    QFETCH(bool, mayExtend);
    QFETCH(QStringList, lines);
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    node.Exec("UPDATE GLOBAL SET QMX_VERS = ?", {qmx});
    node.WriteStubTemplates();
    node.AddBoard(1, "20", {}, 1);
    node.Exec("UPDATE KRMB SET SPREFIX = '12', SAKENNZ = ? WHERE KRMB = 1", {code});
    QStringList got = HuntGroupOf(node, first, 87, mayExtend, !code.isEmpty());
    // The older versions' stub templates share one file: only the literal lines tell them apart.
    if (qmx < 2) got.removeIf([](const QString& line) { return line.startsWith(u'T'); });
    QCOMPARE(got, lines);
}

void TestMultiBoardConfig::linkLinesFollowTheTemplate() {
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    SingleBoardNode(node, 60, QString());
    // The link template's first line is a comment: the links come from elsewhere, none is written here.
    TestEnvironment::WriteFile(node.Templates().File(TplVv1, false),
                               "/* no links\r\nEINR-QVV:PORT=VVPORT;\r\n");
    int item = 1;
    QVERIFY(ChangeToMultiBoardConfig(node.Session(), item, kNoDialog, fb));
    const QStringList lines = StubNode::Lines(node.NodeFile("DELTA.ZDV"));
    QCOMPARE(lines.first(), QStringLiteral("T116"));
    QCOMPARE(lines.value(1), QStringLiteral("EINR-SA:TLN,1224,,,SPR,1284&1285&1286&1287;"));
    QCOMPARE(lines.size(), 2);
}

void TestMultiBoardConfig::dialogValuesAreStored() {
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    SingleBoardNode(node, 60, QString());
    node.Exec("UPDATE KRMB SET SPREFIX = NULL, SAKENNZ = '5#' WHERE KRMB = 1");
    ExtensionBlockEntry shown;
    int item = 1;
    QVERIFY(ChangeToMultiBoardConfig(
        node.Session(), item,
        [&shown](ExtensionBlockEntry& entry) {
            shown = entry;
            entry.block = "15";
            entry.huntingCode = "4711";
            entry.cos = "100";
            return true;
        },
        fb));
    QCOMPARE(shown.board, 1);
    QCOMPARE(shown.prefix, QStringLiteral("20"));
    QCOMPARE(shown.qmxVersion, 7);
    QCOMPARE(shown.block, QString());
    QCOMPARE(shown.huntingCode, QString()); // a code with "#" is offered empty
    QCOMPARE(shown.cos, QStringLiteral("10"));
    QCOMPARE(node.Value("SELECT SPREFIX FROM KRMB").toString(), QStringLiteral("15"));
    QCOMPARE(node.Value("SELECT SAKENNZ FROM KRMB").toString(), QStringLiteral("4711"));
    QCOMPARE(node.Value("SELECT VLV_COS FROM GLOBAL").toInt(), 100);
    const QStringList lines = StubNode::Lines(node.NodeFile("DELTA.ZDV"));
    QVERIFY2(lines.contains("EINR-SA:TLN,4711,,,SPR,1584&1585&1586&1587;"), qPrintable(lines.join('\n')));
}

void TestMultiBoardConfig::cancelledDialogStoresNothing() {
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    SingleBoardNode(node, 40, QString());
    node.Exec("UPDATE GLOBAL SET VLV_VBZ = NULL");
    const QByteArray before = TestEnvironment::ReadFile(node.NodeFile("tables.sqlite"));
    int item = 1;
    QVERIFY(!ChangeToMultiBoardConfig(
        node.Session(), item,
        [](ExtensionBlockEntry& entry) {
            entry.block = "15";
            return false;
        },
        fb));
    QCOMPARE(TestEnvironment::ReadFile(node.NodeFile("tables.sqlite")), before);
    QVERIFY(!QFile::exists(node.NodeFile("DELTA.ZDV")));
}

void TestMultiBoardConfig::boardNeverGeneratedGetsRowsOnly() {
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    SingleBoardNode(node, 40, QString());
    node.Exec("UPDATE KRMB SET Status = 0");
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 0");
    TestEnvironment::WriteFile(node.NodeFile("MonoFlag.zdv"), "");
    int item = 1;
    QVERIFY(ChangeToMultiBoardConfig(node.Session(), item, kNoDialog, fb));
    QVERIFY(!QFile::exists(node.NodeFile("DELTA.ZDV")));
    QCOMPARE(node.Value("SELECT VV_Anz FROM KRMB").toInt(), 40); // 24..63 on QMX_VERS 0
    QCOMPARE(node.Value("SELECT Status FROM KRMB").toInt(), 0);
    QVERIFY(QFile::exists(node.NodeFile("MonoFlag.zdv")));
}

void TestMultiBoardConfig::refusedChangeLeavesNodeAsItWas_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("stored block is no number") << "block";
    QTest::newRow("journal cannot be written") << "journal";
    QTest::newRow("node held by another copy") << "readonly";
}

void TestMultiBoardConfig::refusedChangeLeavesNodeAsItWas() {
    QFETCH(QString, fault);
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    SingleBoardNode(node, 40, QString());
    if (fault == "block") node.Exec("UPDATE KRMB SET SPREFIX = '1;2'");
    if (fault == "journal") QVERIFY(QDir().mkpath(node.NodeFile("DELTA.ZDV")));
    if (fault == "readonly") node.Session().SetReadOnly(true);
    const QByteArray before = TestEnvironment::ReadFile(node.NodeFile("tables.sqlite"));
    int item = 1;
    QVERIFY(!ChangeToMultiBoardConfig(node.Session(), item, kNoDialog, fb));
    QCOMPARE(fb.Notices().size(), 1); // the reason is told
    QVERIFY(ui.Calls().isEmpty());
    QCOMPARE(TestEnvironment::ReadFile(node.NodeFile("tables.sqlite")), before);
    QVERIFY(!QFileInfo(node.NodeFile("DELTA.ZDV")).isFile());
}

void TestMultiBoardConfig::otherConfigurationsDoNothing() {
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    Feedback fb;
    SingleBoardNode(node, 40, QString());
    int single = 0;
    QVERIFY(ChangeToMultiBoardConfig(node.Session(), single, kNoDialog, fb));
    QCOMPARE(single, 0);
    node.Exec("UPDATE GLOBAL SET BRQ_CONFIG = 1");
    int item = 1;
    QVERIFY(ChangeToMultiBoardConfig(node.Session(), item, kNoDialog, fb));
    QVERIFY(!QFile::exists(node.NodeFile("DELTA.ZDV")));
    QCOMPARE(node.Value("SELECT VV_Anz FROM KRMB").toInt(), 40);
}

void TestMultiBoardConfig::blockChecks_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("empty") << 7 << ""
                           << ""
                           << ": Die Rufnummer für BRQ VLV fehlt!";
    QTest::newRow("five digits") << 7 << "12345"
                                 << ""
                                 << "12345: Die Nummer darf nicht langer als 4 Ziffern sein!";
    QTest::newRow("sign") << 7 << "-12"
                          << ""
                          << "-12: Die eingegebene Rufnummer für BRQ VLV ist ungültig!";
    QTest::newRow("letters") << 7 << "1a"
                             << ""
                             << "1a: Die eingegebene Rufnummer für BRQ VLV ist ungültig!";
    QTest::newRow("QMX 0, equal to the board's")
        << 0 << "20"
        << ""
        << "20: Der Rufnummernblock für die "
           "Verlängerungsverbindungen muss sich von dem BRQ-Rufnummernblock unterscheiden!";
    QTest::newRow("QMX 0, begins with it")
        << 0 << "201"
        << ""
        << "201: Der Rufnummernblock für die "
           "Verlängerungsverbindungen muss sich von dem BRQ-Rufnummernblock unterscheiden!";
    QTest::newRow("QMX 0, its beginning")
        << 0 << "2"
        << ""
        << "2: Der Rufnummernblock für die "
           "Verlängerungsverbindungen muss sich von dem BRQ-Rufnummernblock unterscheiden!";
    QTest::newRow("QMX 7, equal to the board's") << 7 << "20"
                                                 << ""
                                                 << "";
    QTest::newRow("code of seven digits")
        << 7 << "15"
        << "1234567"
        << "1234567: Der Sammelanschluss Kennzahl darf nicht langer als 6 Ziffern sein!";
    QTest::newRow("code with a star") << 7 << "15"
                                      << "12*"
                                      << "12*: Die eingegebene Sammelanschlusskennzahl ist ungültig!";
    QTest::newRow("code of six digits") << 7 << "15"
                                        << "123456"
                                        << "";
}

void TestMultiBoardConfig::blockChecks() {
    QFETCH(int, qmx);
    QFETCH(QString, block);
    QFETCH(QString, code);
    QFETCH(QString, message);
    StubNodeFixture node;
    ExtensionBlockEntry entry;
    entry.prefix = "20";
    entry.qmxVersion = qmx;
    entry.block = block;
    ExtensionBlockFault fault = ValidateExtensionBlock(node.NodeDir(), entry, false);
    if (fault.Ok()) fault = ValidateHuntingCode(node.NodeDir(), code, false);
    QCOMPARE(fault.message, message);
    QCOMPARE(fault.Ok(), message.isEmpty());
}

void TestMultiBoardConfig::serviceValueChecks_data() {
    QTest::addColumn<QString>("cos");
    QTest::addColumn<QString>("wabe");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("in range") << "1000"
                              << "15" << int(ExtensionBlockField::None) << "";
    QTest::newRow("COS 0") << "0"
                           << "1" << int(ExtensionBlockField::Cos) << "Erlaubte Werte: 1 ... 1000";
    QTest::newRow("COS empty") << ""
                               << "1" << int(ExtensionBlockField::Cos) << "Erlaubte Werte: 1 ... 1000";
    QTest::newRow("WABE 16") << "5"
                             << "16" << int(ExtensionBlockField::Wabe) << "Erlaubte Werte: 0 ... 15";
    QTest::newRow("WABE text") << "5"
                               << "x" << int(ExtensionBlockField::Wabe) << "Erlaubte Werte: 0 ... 15";
}

void TestMultiBoardConfig::serviceValueChecks() {
    QFETCH(QString, cos);
    QFETCH(QString, wabe);
    QFETCH(int, field);
    QFETCH(QString, message);
    ExtensionBlockEntry entry;
    entry.cos = cos;
    entry.lcoss = entry.lcosd = "1";
    entry.wabe = wabe;
    entry.vbz = "0";
    const ExtensionBlockFault fault = ValidateServiceValues(entry);
    QCOMPARE(int(fault.field), field);
    QCOMPARE(fault.message, message);
}

QTEST_GUILESS_MAIN(TestMultiBoardConfig)
#include "tst_multiboardconfig.moc"
