// A board change accepted in the board editor: the commands of each change kind in DELTA.ZDV (golden journals
// in both command languages), what is stored, what is refused with nothing written, and the delta
// generation after such changes taken line by line by the PBX simulator.
#include "core/base/ProgramContext.h"
#include "core/boardchanges/BoardChangeCommands.h"
#include "core/boardchanges/BoardSetCommands.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/FolderDatabase.h"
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
    BoardSnapshot Snapshot() {
        BoardSnapshot s = LoadBoardSnapshot(node.NodeDir());
        ApplyShowDefaults(s, mode);
        return s;
    }
    // The edits of board krmb as shown, changed by edit, applied.
    BoardApplyOutcome Apply(int krmb, const std::function<void(BoardEdits&)>& edit,
                            const BoardApplyOptions& options = {}) {
        const BoardSnapshot s = Snapshot();
        BoardEdits e = EditsOfBoard(s, *s.Find(krmb), mode);
        edit(e);
        return ApplyBoardChangeCommands(s, krmb, e, mode, options);
    }
    QString Journal() const { return node.NodeFile("DELTA.ZDV"); }
    QByteArray JournalBytes() const { return TestEnvironment::ReadFile(Journal()); }
    QVariant Value(const QString& sql) { return node.Value(sql); }
};

using Edit = std::function<void(BoardEdits&)>;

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
    void storedValuesNotOfTheirKindAreRefused_data();
    void storedValuesNotOfTheirKindAreRefused();
    void nextFreeNumber_data();
    void nextFreeNumber();
    void clockOutputCardValue();
    void deltaAfterTheChangesReachesThePbx_data();
    void deltaAfterTheChangesReachesThePbx();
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
    TGenerationDriver driver(n.node.Session());
    driver.Sections = NodeGenerationSections();
    driver.OutputToPbx = true;
    QStringList sent;
    driver.ExecuteTempBatch = [&sent](const QString& file) {
        sent = StubNodeFixture::Lines(file);
        return true;
    };
    SimulatedPbx pbx(n.node.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    ui.AnswerButton(BtnOk);
    QVERIFY(driver.StartFirstGeneration());
    {
        const QStringList r = pbx.Send(sent);
        QVERIFY2(r.isEmpty(), qPrintable(r.join("\n")));
    }
    QCOMPARE(n.Value("SELECT count(*) FROM KRMB WHERE Status <> 1").toInt(), 0);

    ui.AnswerButton(BtnYes); // moved
    for (const KindCase& c : KindCases())
        QVERIFY2(n.Apply(c.name == QString("moved") ? 9 : 5, c.edit).result, c.name);
    ui.AnswerButton(BtnYes);
    QCOMPARE(DeleteBoard(n.node.NodeDir(), 11, n.mode), BoardDeletion::Deleted);
    QVERIFY(RenumberBoard(n.node.NodeDir(), 9, "10", n.mode));
    QVERIFY(QFileInfo::exists(n.Journal()));
    const QStringList journal = StubNode::Lines(n.Journal());

    sent.clear();
    ui.AnswerButton(BtnOk);
    QVERIFY(driver.StartDeltaGeneration());
    QVERIFY(sent.size() >= journal.size());
    QCOMPARE(sent.mid(0, journal.size()), journal);
    const QStringList r = pbx.Send(sent);
    QVERIFY2(r.isEmpty(), qPrintable(r.join("\n")));
}

QTEST_GUILESS_MAIN(TestBoardChangeCommands)
#include "tst_boardchangecommands.moc"
