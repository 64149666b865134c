// A board change accepted in the board editor: the commands of each change kind in DELTA.ZDV (golden journals
// in both command languages), what is stored, what is refused with nothing written, the handset data a moved
// board's subscribers are read with first, and the delta generation after such changes taken line by line by
// the PBX simulator.
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/boardchanges/BoardChangeCommands.h"
#include "core/boardchanges/BoardSetCommands.h"
#include "core/generate/BaseStationSettings.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "core/upload/HandsetContainers.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GenerationRequests.h"
#include "support/GoldenText.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QFileInfo>
#include <QtTest>
#include <functional>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QString Golden(const QString& name) {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/boardchanges/golden/") + name;
}

// Node 1 on the shipped templates: generated board 5 (KLX BRQ at LTU 2, slot 31, base stations on ports 0 and
// 1, block 30, extension links 309, MAC) with a generated subscriber on port 88, and generated board 9 of the
// same shelf node (BRQ24 at LTU 3, slot 5, block 40, links 409); board 11 never generated.
struct ChangeNode {
    StubNodeFixture node;
    BoardEditorMode mode;
    explicit ChangeNode(int language = 0) {
        node.Exec(
            "UPDATE GLOBAL SET AMO_LANG = ?, Status = 1, BRQ_MAX_CARD_NUM = 11, VLV_COS = 10, VLV_LCOSS = "
            "11, VLV_LCOSD = 12, VLV_WABE = 1, VLV_VBZ = 2, TAPRO = '1'",
            {language});
        node.AddBoard(5, "30", {1, 1}, 1);
        node.Exec("UPDATE KRMB SET LTU = 2, SLOT = 31, BRQ_TYPE = 6, Comm_Anz = 151, VV_Anz = 64, "
                  "BRQ_OWN_NODE_ID = '1', MAC = '00-1A-2B-3C-4D-5E', DECT_SYS = '1234' WHERE KRMB = 5");
        node.AddBoard(9, "40", {1}, 1);
        node.Exec("UPDATE KRMB SET LTU = 3, SLOT = 5, BRQ_TYPE = 4, Comm_Anz = 216, VV_Anz = 64, "
                  "BRQ_OWN_NODE_ID = '1' WHERE KRMB = 9");
        node.AddBoard(11, "50", {}, 0);
        node.Exec("UPDATE KRMB SET BRQ_OWN_NODE_ID = '1' WHERE KRMB = 11");
        node.AddSubscriber("3001", 5, 88, 1, 1);
        node.Exec("UPDATE USER SET QMX_PIN = 12345678, Name = 'Meier' WHERE Rufnummer = '3001'");
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        mode.portsAbove151 = true;
    }
    // A moved board reads the handset data from the answers of an earlier run, of which there are none: no
    // link. The tests of that reading choose their own.
    bool offline = true;
    BoardSnapshot Snapshot() {
        BoardSnapshot s = LoadBoardSnapshot(node.NodeDir());
        ApplyShowDefaults(s, mode);
        return s;
    }
    // The edits of board krmb as shown, changed by edit, applied; told and asked as the editor does, unless
    // a feedback of the test's is given.
    BoardApplyOutcome Apply(int krmb, const std::function<void(BoardEdits&)>& edit,
                            BoardApplyOptions options = {}, Feedback* feedback = nullptr) {
        const BoardSnapshot s = Snapshot();
        BoardEdits e = EditsOfBoard(s, *s.Find(krmb), mode);
        edit(e);
        options.dualModeOffline = offline;
        Feedback window = UserFeedback();
        return ApplyBoardChangeCommands(s, krmb, e, mode, options, feedback ? *feedback : window);
    }
    QString Journal() const { return node.NodeFile("DELTA.ZDV"); }
    QByteArray JournalBytes() const { return TestEnvironment::ReadFile(Journal()); }
    QVariant Value(const QString& sql) { return node.Value(sql); }
};

using Edit = std::function<void(BoardEdits&)>;

// The node with data subscribers on and board 9 (BRQ24, 216 ports) holding the deregistration number 3999.
void WithDataSubscribers(ChangeNode& n) {
    n.node.Exec("UPDATE GLOBAL SET MDC_Global_Switch = 1, COS1_DATA = '7', COS2_DATA = '8'");
    n.node.Exec("UPDATE KRMB SET DEREG_NR = '3999' WHERE KRMB = 9");
}

// Board 9 with its diagnostic subscriber 3998 on port 88, in step with the PBX.
void WithDiagnosticSubscriber(ChangeNode& n) {
    n.node.Exec("UPDATE KRMB SET BS_DATA_RUFNR = '3998', BS_DATA_PORT = 88 WHERE KRMB = 9");
    n.node.AddSubscriber("3998", 9, 88, 1, 1);
    n.node.Exec(
        "UPDATE USER SET QMX_PIN = 22345678, Name = 'BS MAINTENANCE', User_MDC_Config = 2, PP_TYPE = 3 "
        "WHERE Rufnummer = '3998'");
}

// The node's generations sent to the PBX simulator.
struct PbxRoad {
    TGenerationDriver driver;
    SimulatedPbx pbx;
    QStringList sent; // the last generation's lines
    PbxRoad(ChangeNode& n, int language) : driver(n.node.Session()), pbx(n.node.Env().Root()) {
        driver.Sections = NodeGenerationSections();
        driver.OutputToPbx = true;
        driver.ExecuteTempBatch = [this](const QString& file) {
            sent = StubNodeFixture::Lines(file);
            return true;
        };
        pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    }
    // The first or the delta generation; what the simulator refused (empty: it took every line).
    QStringList Run(ScriptedUserInterface& ui, bool first) {
        sent.clear();
        ui.AnswerButton(BtnOk);
        GenerationRequest request = AskingRequest();
        if (!(first ? driver.StartFirstGeneration(request) : driver.StartDeltaGeneration(request)))
            return {QStringLiteral("the generation did not run")};
        return pbx.Send(sent);
    }
};

// The handset containers of subscriber 3001 (board 5 at LTU 2, slot 31, port 88) as the PBX holds them: a PIN
// other than the row's, and a registration counter.
void LoadHandsetData(PbxSimulator& sim) {
    sim.SetContainerBytes("PPAC", 2, 31, 0, QByteArray::fromHex("0807060504030201"), 88);
    sim.SetContainerBytes("PPSC", 2, 31, 1, QByteArray::fromHex("07"), 88);
}

// The journal of the moved board 5 with 3001 set up again with the PIN and the registration counter the PBX
// holds.
QStringList MovedWithThePbxData(int language) {
    QStringList lines = StubNode::Lines(Golden(QString("kind2_moved_%1.zdv").arg(language ? "en" : "de")));
    const QString at = language ? "TRANSFER=%1,LTU=4,SLOT=31,PORT=88,POS=%2,FORMAT=HEX,CMDARY="
                                : "TRANSFER=%1,LTU=4,EBT=31,PORT=88,POS=%2,FORMAT=HEX,KMDARY=";
    const struct {
        QString from, to;
    } changes[] = {
        {at.arg(language ? "NO" : "NEIN", "0") + "01-02-03-04-05-06-07-08",
         at.arg(language ? "NO" : "NEIN", "0") + "08-07-06-05-04-03-02-01"},
        {at.arg(language ? "YES" : "JA", "1") + "00-01-", at.arg(language ? "YES" : "JA", "1") + "07-01-"}};
    int replaced = 0;
    for (QString& line : lines)
        for (const auto& c : changes)
            if (line.contains(c.from)) {
                line.replace(c.from, c.to);
                ++replaced;
            }
    return replaced == 2 ? lines : QStringList{"the golden journal lacks the handset lines"};
}

BaseStationSettings ReducedFirstPort() {
    BaseStationSettings settings;
    settings.transmitPower.fill(-1);
    settings.transmitPower[0] = kPowerReduced;
    return settings;
}

struct KindCase {
    const char* name;
    const char* golden;
    Edit edit;
    QString stored; // SQL whose value shows the change stored
    QString want;
};

QList<KindCase> KindCases() {
    return {
        {"block", "kind1_block", [](BoardEdits& e) { e.prefix = "31"; },
         "SELECT PREFIX || SD1 || SD2 FROM KRMB WHERE KRMB = 5", "3133"},
        {"moved", "kind2_moved", [](BoardEdits& e) { e.ltu = "4"; },
         "SELECT LTU || '/' || Status FROM KRMB WHERE KRMB = 5", "4/36"},
        {"type", "kind3_type",
         [](BoardEdits& e) {
             e.typeIndex = 4; // KLX BRQ-M
             e.mac = "00-1A-2B-3C-4D-5F";
         },
         "SELECT BRQ_TYPE || MAC FROM KRMB WHERE KRMB = 5", "800-1A-2B-3C-4D-5F"},
        {"extension block", "kind4_links", [](BoardEdits& e) { e.sprefix = "31"; },
         "SELECT SPREFIX FROM KRMB WHERE KRMB = 5", "31"},
        {"hunting code", "kind5_code", [](BoardEdits& e) { e.sakennz = "4711"; },
         "SELECT SAKENNZ FROM KRMB WHERE KRMB = 5", "4711"},
        {"service values", "kind7_service", [](BoardEdits& e) { e.cos = "14"; }, "SELECT VLV_COS FROM GLOBAL",
         "14"},
        {"overload output", "kind9_overload",
         [](BoardEdits& e) {
             e.overloadOn = true;
             e.overloadMax = "9";
             e.overloadMin = "1";
             e.overloadInterval = "30";
         },
         "SELECT BS_Overload_OutputMode || BS_Overload_Max_Threshold FROM KRMB WHERE KRMB = 5", "19"},
    };
}

} // namespace

class TestBoardChangeCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goldenJournalPerKind_data();
    void goldenJournalPerKind();
    void storedWithoutCommands_data();
    void storedWithoutCommands();
    void dataLinkCountFollowsOnEveryBoard();
    void dataLinksOfABoardWithABadPrefixAreRefused();
    void movedBoardAnsweredNoStaysAsItWas();
    void movedBoardReadsTheHandsetDataFirst_data();
    void movedBoardReadsTheHandsetDataFirst();
    void movedBoardWithTheLinkDown();
    void storedValuesNotOfTheirKindAreRefused_data();
    void storedValuesNotOfTheirKindAreRefused();
    void nextFreeNumber_data();
    void nextFreeNumber();
    void clockOutputCardValue();
    void deltaAfterTheChangesReachesThePbx_data();
    void deltaAfterTheChangesReachesThePbx();
    void diagnosticPortJournal_data();
    void diagnosticPortJournal();
    void diagnosticPortNotSetUp_data();
    void diagnosticPortNotSetUp();
    void diagnosticPortReachesThePbx_data();
    void diagnosticPortReachesThePbx();
    void transmitPowersGoWithTheChange_data();
    void transmitPowersGoWithTheChange();
    void overloadOutputGoesWithTheKindThatWins_data();
    void overloadOutputGoesWithTheKindThatWins();
    void blockBesideAKindThatWinsIsRefused_data();
    void blockBesideAKindThatWinsIsRefused();
    void withoutAWindowItReportsThroughItsFeedback_data();
    void withoutAWindowItReportsThroughItsFeedback();
};

void TestBoardChangeCommands::goldenJournalPerKind_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("index");
    const QList<KindCase> cases = KindCases();
    for (int i = 0; i < cases.size(); ++i) {
        QTest::addRow("%s, German", cases[i].name) << 0 << i;
        QTest::addRow("%s, English", cases[i].name) << 1 << i;
    }
}

void TestBoardChangeCommands::goldenJournalPerKind() {
    QFETCH(int, language);
    QFETCH(int, index);
    const KindCase c = KindCases()[index];
    ChangeNode n(language);
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnYes); // the moved board's question
    const BoardApplyOutcome outcome = n.Apply(5, c.edit);
    QVERIFY2(outcome.result, qPrintable(ui.Texts().join('\n')));
    CompareWithGoldenFile(n.JournalBytes(),
                          Golden(QString("%1_%2.zdv").arg(c.golden, language ? "en" : "de")));
    QCOMPARE(n.Value(c.stored).toString(), c.want);
    QCOMPARE(n.Value("SELECT Status FROM GLOBAL").toInt(), 2);
    for (const QString& line : StubNode::Lines(n.Journal()))
        QVERIFY2(CommandLineFault(line).isEmpty() && !line.contains('$'), qPrintable(line));
}

void TestBoardChangeCommands::storedWithoutCommands_data() {
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("field");
    QTest::newRow("deregistration number of a generated board") << 9 << "dereg";
    QTest::newRow("block of a board never generated") << 11 << "prefix";
    QTest::newRow("position of a board never generated") << 11 << "ltu";
}

// A board the PBX does not have yet, and a changed deregistration number, are stored without any command.
void TestBoardChangeCommands::storedWithoutCommands() {
    QFETCH(int, board);
    QFETCH(QString, field);
    ChangeNode n;
    ScriptedUserInterface ui;
    const BoardApplyOutcome outcome = n.Apply(board, [&field](BoardEdits& e) {
        if (field == "dereg") e.deregNr = "4999";
        if (field == "prefix") e.prefix = "51";
        if (field == "ltu") e.ltu = "7";
    });
    QVERIFY(outcome.result);
    QCOMPARE(outcome.moveAnswer, -1);
    QVERIFY(!QFileInfo::exists(n.Journal()));
    const QString stored =
        n.Value(
             QString("SELECT ifnull(DEREG_NR, '') || '/' || PREFIX || '/' || LTU FROM KRMB WHERE KRMB = %1")
                 .arg(board))
            .toString();
    QVERIFY2(stored.contains(field == "dereg"    ? "4999/"
                             : field == "prefix" ? "/51/"
                                                 : "/7"),
             qPrintable(stored));
}

void TestBoardChangeCommands::dataLinkCountFollowsOnEveryBoard() {
    ChangeNode n;
    ScriptedUserInterface ui;
    n.node.Exec("UPDATE GLOBAL SET MDC_Global_Switch = 1");
    n.node.Exec("UPDATE KRMB SET Daten_VLV_Anz = 202 WHERE KRMB IN (5, 9)");
    BoardApplyOptions options;
    options.everyBoardDataLinks = true;
    QVERIFY(n.Apply(
                 5, [](BoardEdits& e) { e.dataLinks = "1"; }, options)
                .result);
    CompareWithGoldenFile(n.JournalBytes(), Golden("kind6_datalinks_de.zdv"));
    // Both boards now have one link generated and configured; the hundreds of the other stayed its own.
    QCOMPARE(
        n.Value(
             "SELECT group_concat(Daten_VLV_Anz, ',') FROM (SELECT * FROM KRMB WHERE KRMB IN (5, 9) ORDER BY "
             "KRMB)")
            .toString(),
        QString("101,101"));
}

// The data links of another board carry that board's stored prefix: a prefix that is not digits stops the
// change with nothing written.
void TestBoardChangeCommands::dataLinksOfABoardWithABadPrefixAreRefused() {
    ChangeNode n;
    ScriptedUserInterface ui;
    n.node.Exec("UPDATE GLOBAL SET MDC_Global_Switch = 1");
    n.node.Exec("UPDATE KRMB SET Daten_VLV_Anz = 202 WHERE KRMB IN (5, 9)");
    n.node.Exec("UPDATE KRMB SET SPREFIX = ? WHERE KRMB = 9", {QString("3,1")});
    const QByteArray before = TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir()));
    BoardApplyOptions options;
    options.everyBoardDataLinks = true;
    QVERIFY(!n.Apply(
                  5, [](BoardEdits& e) { e.dataLinks = "1"; }, options)
                 .result);
    QVERIFY2(ui.Texts().join('\n').contains("SPREFIX"), qPrintable(ui.Texts().join('\n')));
    QCOMPARE(TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir())), before);
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

void TestBoardChangeCommands::movedBoardAnsweredNoStaysAsItWas() {
    ChangeNode n;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnNo);
    const QByteArray before = TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir()));
    const BoardApplyOutcome outcome = n.Apply(5, [](BoardEdits& e) { e.ltu = "4"; });
    QCOMPARE(outcome.moveAnswer, int(BtnNo));
    QCOMPARE(n.Value("SELECT LTU FROM KRMB WHERE KRMB = 5").toString(), QString("2"));
    QVERIFY(!QFileInfo::exists(n.Journal()));
    // The other boards of a range follow the top row's answer without a question.
    BoardApplyOptions following;
    following.moveAnswer = BtnNo;
    QCOMPARE(n.Apply(
                  9, [](BoardEdits& e) { e.ltu = "6"; }, following)
                 .moveAnswer,
             -1);
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(n.Value("SELECT LTU FROM KRMB WHERE KRMB = 9").toString(), QString("3"));
    Q_UNUSED(before);
}

void TestBoardChangeCommands::movedBoardReadsTheHandsetDataFirst_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("offline");
    QTest::newRow("through the link, German") << 0 << false;
    QTest::newRow("through the link, English") << 1 << false;
    QTest::newRow("offline: the answers of an earlier run") << 0 << true;
}

// Before the moved board's subscribers are set up again, both handset containers are displayed through the
// link and parsed into their rows, so 3001 comes back with the PIN and registration counter the PBX holds.
// Offline nothing is sent and the protocol files an earlier run left are read.
void TestBoardChangeCommands::movedBoardReadsTheHandsetDataFirst() {
    QFETCH(int, language);
    QFETCH(bool, offline);
    ChangeNode n(language);
    ScriptedUserInterface ui;
    SimulatedPbx pbx(n.node.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    LoadHandsetData(pbx.sim);
    n.offline = false;
    if (offline) {
        QVERIFY(!RefreshHandsetData(n.node.NodeDir(), false, &pbx.link).Failed);
        n.node.Exec("UPDATE USER SET QMX_PIN = 12345678, REGCNT = 0 WHERE Rufnummer = '3001'");
        n.offline = true;
    }
    const int sentBefore = int(pbx.sim.ReceivedLines().size());
    BoardApplyOptions options;
    options.link = &pbx.link;
    ui.AnswerButton(BtnYes);
    const Edit moved = [](BoardEdits& e) { e.ltu = "4"; };
    const BoardApplyOutcome outcome = n.Apply(5, moved, options);
    QVERIFY2(outcome.result, qPrintable(ui.Texts().join('\n')));
    QCOMPARE(ui.Texts().size(), 1); // the question only

    const QStringList sent = pbx.sim.ReceivedLines().mid(sentBefore);
    if (offline)
        QCOMPARE(sent, QStringList());
    else
        QCOMPARE(sent, (QStringList{PpacDisplayCommand(language), PpscDisplayCommand(language)}));
    QCOMPARE(n.Value("SELECT QMX_PIN || '/' || REGCNT FROM USER WHERE Rufnummer = '3001'").toString(),
             QString("87654321/7"));
    QCOMPARE(StubNode::Lines(n.Journal()), MovedWithThePbxData(language));
    QCOMPARE(n.Value("SELECT LTU || '/' || Status FROM KRMB WHERE KRMB = 5").toString(), QString("4/36"));
}

// A link that is down does not stop the move: the board and its subscribers are set up again from the rows as
// stored, and the user is told the handset data could not be read.
void TestBoardChangeCommands::movedBoardWithTheLinkDown() {
    ChangeNode n;
    ScriptedUserInterface ui;
    SimulatedPbx pbx(n.node.Env().Root());
    pbx.sim.Stop();
    n.offline = false;
    BoardApplyOptions options;
    options.link = &pbx.link;
    ui.AnswerButton(BtnYes);
    const Edit moved = [](BoardEdits& e) { e.ltu = "4"; };
    QVERIFY(n.Apply(5, moved, options).result);
    CompareWithGoldenFile(n.JournalBytes(), Golden("kind2_moved_de.zdv"));
    QCOMPARE(n.Value("SELECT LTU || '/' || Status FROM KRMB WHERE KRMB = 5").toString(), QString("4/36"));
    QCOMPARE(n.Value("SELECT QMX_PIN FROM USER WHERE Rufnummer = '3001'").toString(), QString("12345678"));
    const QStringList told = ui.Texts().filter("Teilnehmerdaten konnten nicht aus der Anlage neu gelesen");
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains("PPAC: Es wurde nichts an die Anlage gesendet.") &&
                 told.first().contains("PPSC: Es wurde nichts an die Anlage gesendet."),
             qPrintable(told.first()));
}

void TestBoardChangeCommands::storedValuesNotOfTheirKindAreRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index"); // of KindCases
    QTest::newRow("LTU, overload output") << "LTU"
                                          << "2,EBT=9" << 6;
    QTest::newRow("SLOT, type") << "SLOT"
                                << "31;EXEC-BRQB:CTYP=GAC" << 2;
    QTest::newRow("PREFIX, moved") << "PREFIX"
                                   << "30\";X" << 1;
    QTest::newRow("SPREFIX, extension block") << "SPREFIX"
                                              << "30,9" << 3;
    QTest::newRow("SAKENNZ, hunting code") << "SAKENNZ"
                                           << "47;11" << 4;
    QTest::newRow("WABE_VV, block") << "WABE_VV"
                                    << "1,2" << 0;
}

// A stored value that is not what its command expects is reported and nothing is written: no row, no line.
void TestBoardChangeCommands::storedValuesNotOfTheirKindAreRefused() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, index);
    ChangeNode n;
    ScriptedUserInterface ui;
    n.node.Exec(QString("UPDATE KRMB SET \"%1\" = ? WHERE KRMB = 5").arg(field), {value});
    if (index == 1) ui.AnswerButton(BtnYes); // moving the board
    const QByteArray before = TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir()));
    const BoardApplyOutcome outcome = n.Apply(5, KindCases()[index].edit);
    QVERIFY(!outcome.result);
    QVERIFY2(ui.Texts().join('\n').contains(field), qPrintable(ui.Texts().join('\n')));
    QCOMPARE(TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir())), before);
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

void TestBoardChangeCommands::nextFreeNumber_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("downward");
    QTest::addColumn<QString>("want");
    QTest::newRow("below is free") << "3005" << true << "3004";
    QTest::newRow("skips subscribers and dummies") << "3004" << true << "3000";
    QTest::newRow("upward from the number below") << "3004" << false << "3004";
    QTest::newRow("upward") << "3003" << false << "3004";
    QTest::newRow("nothing free below: above the start") << "3" << true << "4";
    QTest::newRow("no number") << "30a" << true << "";
}

void TestBoardChangeCommands::nextFreeNumber() {
    QFETCH(QString, start);
    QFETCH(bool, downward);
    QFETCH(QString, want);
    ChangeNode n;
    for (const char* number : {"3003", "3002", "1", "2"})
        n.node.AddSubscriber(number, 9, 90);
    n.node.Exec("CREATE TABLE IF NOT EXISTS Dummy (RufNu TEXT)");
    n.node.Exec("INSERT INTO Dummy (RufNu) VALUES ('3001')");
    QCOMPARE(NextFreeNumber(n.node.NodeDir(), start, downward), want);
}

void TestBoardChangeCommands::clockOutputCardValue() {
    QCOMPARE(ClockOutputCardValue(7, 1), QString("00-12"));
    QCOMPARE(ClockOutputCardValue(4, 2), QString("00-20"));
    QCOMPARE(ClockOutputCardValue(12, 0), QString("00-07"));
}

void TestBoardChangeCommands::deltaAfterTheChangesReachesThePbx_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << 0;
    QTest::newRow("English") << 1;
}

// First generation to the simulator, then changes of every kind, a deleted and a renumbered board: the delta
// generation (journal first) is taken line by line.
void TestBoardChangeCommands::deltaAfterTheChangesReachesThePbx() {
    QFETCH(int, language);
    ChangeNode n(language);
    ScriptedUserInterface ui;
    n.node.Exec("UPDATE KRMB SET Status = 0");
    n.node.Exec("UPDATE USER SET Status = 0 WHERE Rufnummer = '3001'");
    PbxRoad road(n, language);
    {
        const QStringList r = road.Run(ui, true);
        QVERIFY2(r.isEmpty(), qPrintable(r.join("\n")));
    }
    QCOMPARE(n.Value("SELECT count(*) FROM KRMB WHERE Status <> 1").toInt(), 0);

    ui.AnswerButton(BtnYes); // moved
    for (const KindCase& c : KindCases())
        QVERIFY2(n.Apply(c.name == QString("moved") ? 9 : 5, c.edit).result, c.name);
    ui.AnswerButton(BtnYes);
    Feedback fb = UserFeedback();
    QCOMPARE(DeleteBoard(n.node.NodeDir(), 11, n.mode, fb), BoardDeletion::Deleted);
    QVERIFY(RenumberBoard(n.node.NodeDir(), 9, "10", n.mode, fb));
    QVERIFY(QFileInfo::exists(n.Journal()));
    const QStringList journal = StubNode::Lines(n.Journal());

    const QStringList r = road.Run(ui, false);
    QVERIFY2(r.isEmpty(), qPrintable(r.join("\n")));
    QVERIFY(road.sent.size() >= journal.size());
    QCOMPARE(road.sent.mid(0, journal.size()), journal);
}

void TestBoardChangeCommands::diagnosticPortJournal_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("on");
    QTest::newRow("set up, German") << 0 << true;
    QTest::newRow("set up, English") << 1 << true;
    QTest::newRow("removed, German") << 0 << false;
    QTest::newRow("removed, English") << 1 << false;
}

// Ticking the box sets the diagnostic subscriber up on the first free master port under the free number
// below the deregistration number (the deregistration subscriber made first); clearing it deletes the
// subscriber with its commands. Either way the board's card data names the port anew.
void TestBoardChangeCommands::diagnosticPortJournal() {
    QFETCH(int, language);
    QFETCH(bool, on);
    ChangeNode n(language);
    ScriptedUserInterface ui;
    WithDataSubscribers(n);
    if (!on) WithDiagnosticSubscriber(n);
    const BoardApplyOutcome outcome = n.Apply(9, [on](BoardEdits& e) {
        e.diagPort = on;
        if (on) e.bsDataNumber.clear();
    });
    QVERIFY2(outcome.result && !outcome.diagPortFailed, qPrintable(ui.Texts().join('\n')));
    CompareWithGoldenFile(
        n.JournalBytes(),
        Golden(QString("diagport_%1_%2.zdv").arg(on ? "on" : "off", language ? "en" : "de")));
    for (const QString& line : StubNode::Lines(n.Journal()))
        QVERIFY2(CommandLineFault(line).isEmpty() && !line.contains('$'), qPrintable(line));
    const QString board =
        n.Value(
             "SELECT ifnull(BS_DATA_RUFNR, '') || '/' || ifnull(BS_DATA_PORT, '') || '/' || Status FROM KRMB "
             "WHERE KRMB = 9")
            .toString();
    if (on) {
        QCOMPARE(board, QString("3998/88/2"));
        QCOMPARE(n.Value("SELECT Port || '/' || Master || '/' || KRMB || '/' || Status FROM USER WHERE "
                         "Rufnummer = '3999'")
                     .toString(),
                 QString("152/1/9/0"));
        QCOMPARE(
            n.Value("SELECT Port || '/' || KRMB || '/' || User_MDC_Config || '/' || Status FROM USER WHERE "
                    "Rufnummer = '3998'")
                .toString(),
            QString("88/9/2/0"));
    } else {
        // Deleted while in step: 1 -> 8, then the marks of the changed card data.
        QCOMPARE(board, QString("//266"));
        QCOMPARE(n.Value("SELECT Status FROM USER WHERE Rufnummer = '-3998'").toInt(), 16385);
    }
}

void TestBoardChangeCommands::diagnosticPortNotSetUp_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("subscribers"); // the board's live subscribers afterwards
    QTest::newRow("every master port taken") << "full"
                                             << "" << true << "Es sind alle Masterports belegt"
                                             << "88,89";
    QTest::newRow("number of another board's subscriber")
        << ""
        << "3001" << false << "Der BS-Daten-Teilnehmer konnte nicht eingerichtet werden: 3001"
        << "3999";
    QTest::newRow("no number to propose")
        << "no dereg"
        << "" << false << "Der BS-Daten-Teilnehmer konnte nicht eingerichtet werden: "
        << "";
    QTest::newRow("data subscribers off") << "mdc off"
                                          << "" << true << ""
                                          << "";
}

// A diagnostic port that cannot be set up leaves the board without one and writes no command.
void TestBoardChangeCommands::diagnosticPortNotSetUp() {
    QFETCH(QString, setup);
    QFETCH(QString, number);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(QString, subscribers);
    ChangeNode n;
    ScriptedUserInterface ui;
    WithDataSubscribers(n);
    if (setup == "full") {
        n.node.Exec("UPDATE KRMB SET Comm_Anz = 90 WHERE KRMB = 9");
        n.node.AddSubscriber("88", 9, 88, 1, 1);
        n.node.AddSubscriber("89", 9, 89, 1, 1);
    }
    if (setup == "no dereg") n.node.Exec("UPDATE KRMB SET DEREG_NR = NULL WHERE KRMB = 9");
    if (setup == "mdc off") n.node.Exec("UPDATE GLOBAL SET MDC_Global_Switch = 0");
    const BoardApplyOutcome outcome = n.Apply(9, [&number](BoardEdits& e) {
        e.diagPort = true;
        e.bsDataNumber = number;
    });
    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.diagPortFailed, !message.isEmpty());
    if (message.isEmpty())
        QVERIFY2(ui.Texts().isEmpty(), qPrintable(ui.Texts().join('\n')));
    else
        QVERIFY2(ui.Texts().last().contains(message), qPrintable(ui.Texts().join('\n')));
    QVERIFY(!QFileInfo::exists(n.Journal()));
    QCOMPARE(n.Value("SELECT ifnull(BS_DATA_RUFNR, '') || ifnull(BS_DATA_PORT, '') FROM KRMB WHERE KRMB = 9")
                 .toString(),
             QString());
    QCOMPARE(n.Value("SELECT ifnull(group_concat(Rufnummer, ','), '') FROM (SELECT Rufnummer FROM USER WHERE "
                     "KRMB = 9 ORDER BY Rufnummer)")
                 .toString(),
             subscribers);
    QCOMPARE(n.Value("SELECT count(*) FROM USER WHERE Rufnummer = '3001'").toInt(), 1);
}

void TestBoardChangeCommands::diagnosticPortReachesThePbx_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << 0;
    QTest::newRow("English") << 1;
}

// The diagnostic subscriber set up and removed again after a first generation: each delta generation is
// taken line by line.
void TestBoardChangeCommands::diagnosticPortReachesThePbx() {
    QFETCH(int, language);
    ChangeNode n(language);
    ScriptedUserInterface ui;
    WithDataSubscribers(n);
    n.node.Exec("UPDATE KRMB SET Status = 0");
    n.node.Exec("UPDATE USER SET Status = 0");
    PbxRoad road(n, language);
    auto send = [&](bool first) {
        const QStringList r = road.Run(ui, first);
        QVERIFY2(r.isEmpty(), qPrintable(r.join("\n")));
    };
    send(true);
    QVERIFY(n.Apply(9, [](BoardEdits& e) { e.diagPort = true; }).result);
    QVERIFY(StubNode::Lines(n.Journal()).size() == 2);
    send(false);
    QCOMPARE(n.Value("SELECT Status FROM USER WHERE Rufnummer = '3998'").toInt(), 1);
    QVERIFY(n.Apply(9, [](BoardEdits& e) { e.diagPort = false; }).result);
    send(false);
    QVERIFY2(ui.Texts().filter("Fehler").isEmpty(), qPrintable(ui.Texts().join('\n')));
}

void TestBoardChangeCommands::transmitPowersGoWithTheChange_data() {
    QTest::addColumn<int>("index"); // of KindCases, -1: nothing else changed
    QTest::addColumn<int>("changeLines");
    QTest::newRow("only the power") << -1 << 2;
    QTest::newRow("with the overload output") << 6 << 2;
    QTest::newRow("moved: set up again with it") << 1 << 0;
}

// The base stations' transmit powers are stored with the board's change, as one unit: a port the PBX has
// gets its change lines after those of the kind, except on a moved board, whose base stations are set up
// again with the stored power.
void TestBoardChangeCommands::transmitPowersGoWithTheChange() {
    QFETCH(int, index);
    QFETCH(int, changeLines);
    ChangeNode n;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnYes);
    BoardApplyOptions options;
    options.baseStations = ReducedFirstPort();
    const Edit edit = index < 0 ? Edit([](BoardEdits&) {}) : KindCases()[index].edit;
    QVERIFY2(n.Apply(5, edit, options).result, qPrintable(ui.Texts().join('\n')));
    QCOMPARE(n.Value("SELECT TRANS_POW1 FROM KRMB WHERE KRMB = 5").toInt(), kPowerReduced);
    QStringList want;
    if (index >= 0) want = StubNode::Lines(Golden(QString("%1_de.zdv").arg(KindCases()[index].golden)));
    const QStringList journal = StubNode::Lines(n.Journal());
    QCOMPARE(journal.size(), want.size() + changeLines);
    if (index != 1) QCOMPARE(journal.mid(0, want.size()), want);
    for (const QString& line : journal.mid(want.size()))
        QVERIFY2(line.contains("CTYP=BSAC") && line.contains("PORT=00"), qPrintable(line));
    // The moved board's base stations carry the reduced power in their set-up.
    if (index == 1) QVERIFY(journal != want);
}

void TestBoardChangeCommands::overloadOutputGoesWithTheKindThatWins_data() {
    QTest::addColumn<int>("index"); // of KindCases
    const QList<KindCase> cases = KindCases();
    for (int i : {0, 2, 3, 4, 5})
        QTest::newRow(cases[i].name) << i;
}

// The overload output changed in the same apply as a change of a kind that wins over it: stored with that
// kind's step, and its own lines follow the kind's, so that the PBX gets it too.
void TestBoardChangeCommands::overloadOutputGoesWithTheKindThatWins() {
    QFETCH(int, index);
    const QList<KindCase> cases = KindCases();
    const KindCase& overload = cases[6];
    ChangeNode n;
    ScriptedUserInterface ui;
    QVERIFY2(n.Apply(5,
                     [&](BoardEdits& e) {
                         cases[index].edit(e);
                         overload.edit(e);
                     })
                 .result,
             qPrintable(ui.Texts().join('\n')));
    QCOMPARE(n.Value(cases[index].stored).toString(), cases[index].want);
    QCOMPARE(n.Value(overload.stored).toString(), overload.want);
    const QStringList want = StubNode::Lines(Golden(QString("%1_de.zdv").arg(cases[index].golden))) +
                             StubNode::Lines(Golden(QString("%1_de.zdv").arg(overload.golden)));
    QCOMPARE(StubNode::Lines(n.Journal()), want);
}

void TestBoardChangeCommands::blockBesideAKindThatWinsIsRefused_data() {
    QTest::addColumn<int>("index"); // of KindCases
    const QList<KindCase> cases = KindCases();
    for (int i : {2, 3, 4})
        QTest::newRow(cases[i].name) << i;
}

// The step of a kind that wins over a block change would store the new block without its lines: the accept is
// refused with a hint, and neither the block nor the other change is stored or journalled.
void TestBoardChangeCommands::blockBesideAKindThatWinsIsRefused() {
    QFETCH(int, index);
    const QList<KindCase> cases = KindCases();
    const KindCase& block = cases[0];
    ChangeNode n;
    ScriptedUserInterface ui;
    const QString prefixBefore = n.Value("SELECT PREFIX FROM KRMB WHERE KRMB = 5").toString();
    QVERIFY(!n.Apply(5,
                     [&](BoardEdits& e) {
                         block.edit(e);
                         cases[index].edit(e);
                     })
                 .result);
    QVERIFY2(ui.Texts().join('\n').contains("Basisstationsblocks für sich allein"),
             qPrintable(ui.Texts().join('\n')));
    QCOMPARE(n.Value("SELECT PREFIX FROM KRMB WHERE KRMB = 5").toString(), prefixBefore);
    QVERIFY(n.Value(cases[index].stored).toString() != cases[index].want);
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

void TestBoardChangeCommands::withoutAWindowItReportsThroughItsFeedback_data() {
    QTest::addColumn<int>("index");       // of KindCases
    QTest::addColumn<int>("answer");      // to the moved board's question; NoButton: nobody answers
    QTest::addColumn<QString>("badSlot"); // a stored SLOT no command takes; "" none
    QTest::addColumn<QString>("golden");  // the journal written; "" none
    QTest::newRow("type") << 2 << int(NoButton) << ""
                          << "kind3_type";
    QTest::newRow("moved, nobody answers: the board stays") << 1 << int(NoButton) << ""
                                                            << "";
    QTest::newRow("moved, answered Yes") << 1 << int(BtnYes) << ""
                                         << "kind2_moved";
    QTest::newRow("type, the stored slot refused") << 2 << int(NoButton) << "31;EXEC-BRQB:CTYP=GAC"
                                                   << "";
}

// A board change run without a window (a worker, an unattended run): nothing reaches the user interface; what
// it asked and what it has to say are in its feedback, what happened in its outcome, the journal as ever.
void TestBoardChangeCommands::withoutAWindowItReportsThroughItsFeedback() {
    QFETCH(int, index);
    QFETCH(int, answer);
    QFETCH(QString, badSlot);
    QFETCH(QString, golden);
    ChangeNode n;
    ForbiddenUserInterface forbidden;
    if (!badSlot.isEmpty()) n.node.Exec("UPDATE KRMB SET SLOT = ? WHERE KRMB = 5", {badSlot});
    const QByteArray before = TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir()));
    Feedback fb;
    if (answer != NoButton) fb.OnQuestion = [answer](const Question&) { return answer; };
    const BoardApplyOutcome outcome = n.Apply(5, KindCases()[index].edit, {}, &fb);
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join('\n')));

    const bool moved = index == 1;
    QCOMPARE(fb.Answers().size(), moved ? 1 : 0);
    if (moved) {
        QCOMPARE(fb.Answers()[0].question.key, QString("MoveBoard"));
        QCOMPARE(fb.Answers()[0].answer, answer == NoButton ? int(BtnNo) : answer);
        QCOMPARE(outcome.moveAnswer, fb.Answers()[0].answer);
    }
    QCOMPARE(outcome.result, badSlot.isEmpty());
    if (!badSlot.isEmpty()) {
        QVERIFY2(fb.LastError().contains("SLOT"), qPrintable(fb.Texts().join('\n')));
        QCOMPARE(TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir())), before);
    } else {
        QVERIFY2(!fb.HasErrors(), qPrintable(fb.Texts().join('\n')));
    }
    if (golden.isEmpty()) {
        QVERIFY(!QFileInfo::exists(n.Journal()));
        QCOMPARE(n.Value("SELECT LTU || '/' || BRQ_TYPE FROM KRMB WHERE KRMB = 5").toString(),
                 QString("2/6"));
    } else {
        CompareWithGoldenFile(n.JournalBytes(), Golden(golden + "_de.zdv"));
    }
}

QTEST_GUILESS_MAIN(TestBoardChangeCommands)
#include "tst_boardchangecommands.moc"
