/*
 * Runs the generators for base stations, station locations, data links and subscribers, plus the
 * MDC check, against a stub node and compares what they produce. A test fills the node's tables
 * through the fixture, builds a Gen over them, calls a generator and then reads the output file
 * through Lines. Lines also commits the open transaction, so checks on stored values follow it.
 * Expected lines beginning with T come from the fixture's stub templates and show which templates
 * were used and in what order. Generators work on the tables held by the driver, which is why the
 * tests set up rows before building Gen.
 */
#include "core/generate/DataSubscribers.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>
#include <optional>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The main window's tables and generator on the fixture node, the output open on out.amo.
struct Gen {
    StubNodeFixture& node;
    Feedback fb; // what the generators told
    // Must be declared before g, which is a reference into it and is bound during member
    // initialisation.
    TGenerationDriver d;
    TGenerateParam& g = d.GenerateParam;
    // The order matters: tables are bound before they are opened, the output name is set before
    // the file is opened, and the transaction starts last, on the driver's database. OpenFile(1)
    // here is paired with CloseFile(1) in Lines.
    explicit Gen(StubNodeFixture& n, bool delta) : node(n), d(n.Session()) {
        g.SetFeedback(&fb);
        d.BindTables();
        d.OpenTables();
        d.SetNodeTemplateContext();
        g.Delta = delta;
        g.SetOutputFile(node.NodeFile("out.amo"));
        g.OpenFile(1);
        d.TableKRMB.First();
        d.TableUser.First();
        tx.emplace(d.Db); // one commit instead of one per posted row, as in a generation
    }
    // Declared last so that it is destroyed first, while the driver and the database it refers to
    // still exist. It is optional because it can begin only at the end of the constructor body.
    std::optional<Transaction> tx;
    // Commits and closes before reading, so the file is complete when its lines are returned. Call
    // it after the last generator call whose output matters, because the output is closed
    // afterwards.
    QStringList Lines() {
        if (tx && tx->IsOpen()) tx->Commit();
        g.CloseFile(1);
        return StubNodeFixture::Lines(node.NodeFile("out.amo"));
    }
    void Board(int krmb) { QVERIFY(d.TableKRMB.FindKey({krmb})); }
    // Moves the shared subscriber table to the row that the next generator call works on.
    void Subscriber(const QString& number) { QVERIFY(d.TableUser.FindKey({number})); }
};

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first, to supply rows
// for the slot of the same name. Each test builds its own node, so no test relies on rows left by
// another.
class TestGenerators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseStations_data();
    void baseStations();
    void baseStationsEnglishActivation();
    void stationLocations();
    void stationLocationsOfManyStations_data();
    void stationLocationsOfManyStations();
    void gacAndLoadware();
    void nodeAndStatisticsTablesReadWhenFirstUsed();
    void subscriberCreate();
    void subscriberDelete();
    void subscriberDeleteReportsDatabaseError();
    void dataLinks_data();
    void dataLinks();
    void dataLinkTemplateComments();
    void dataSubscriber();
    void dataSubscriberChange_data();
    void dataSubscriberChange();
    void mdcNodeCheck();
};

// Each row starts from the same board with Status 1. A delta run is expected to move that to 8,
// while a first generation leaves it at 1.
void TestGenerators::baseStations_data() {
    QTest::addColumn<bool>("delta");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("status");
    QTest::newRow("delta") << true << "30"
                           << QStringList({"T28", "T18", "EXEC-BRQB:CTYP=BSAC,LTU=2,EBT=31,PORT=2;"}) << 8;
    QTest::newRow("first") << false << "30" << QStringList({"T158", "T18", "T18"}) << 1;
    // Without a prefix no template line is written, yet the test still expects the same stored SD
    // values as in the other rows.
    QTest::newRow("first, empty prefix") << false << "" << QStringList() << 1;
    // The EXEC-BRQB line does not depend on the prefix, so it is all that remains of the delta
    // output.
    QTest::newRow("delta, empty prefix")
        << true << "" << QStringList({"EXEC-BRQB:CTYP=BSAC,LTU=2,EBT=31,PORT=2;"}) << 8;
}

void TestGenerators::baseStations() {
    QFETCH(bool, delta);
    QFETCH(QString, prefix);
    QFETCH(QStringList, lines);
    QFETCH(int, status);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    // The list supplies the SD values of the board. The EXEC-BRQB line belongs to the value 3 and
    // its PORT is the position counted from zero: third in 1, 2, 3, 7 gives PORT=2.
    node.AddBoard(1, prefix, {1, 2, 3, 7}, 1);
    Gen gen(node, delta);
    QVERIFY(GenerateBaseStations(gen.g, delta));
    QCOMPARE(gen.Lines(), lines);
    // Of the starting values 1, 2, 3 and 7, the first and third end as 1 and the others as 0. In
    // SQL a NULL in any of the five columns makes the whole concatenation NULL, so an unset column
    // fails the comparison too.
    QCOMPARE(node.Value("SELECT SD1 || SD2 || SD3 || SD4 || SD5 FROM KRMB").toString(), QString("10100"));
    QCOMPARE(node.Value("SELECT Status FROM KRMB").toInt(), status);
}

void TestGenerators::baseStationsEnglishActivation() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    // The language is set and the stub templates are written again before Gen opens the tables.
    // The English command spells its parameters CTYPE and SLOT where the other language uses CTYP
    // and EBT.
    node.Exec("UPDATE GLOBAL SET AMO_LANG = 1");
    node.WriteStubTemplates();
    node.AddBoard(4, "", {3}, 0);
    Gen gen(node, true);
    QVERIFY(GenerateBaseStations(gen.g, true));
    QCOMPARE(gen.Lines(), QStringList({"EXEC-BRQB:CTYPE=BSAC,LTU=5,SLOT=31,PORT=0;"}));
    // A board never generated gets no change flag.
    QCOMPARE(node.Value("SELECT Status FROM KRMB").toInt(), 0);
}

void TestGenerators::stationLocations() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30");
    // The rows cover a complete station, one without a number, one without a name, and two on
    // board 9, which does not exist. Y is unchanged but is still reported, because a first
    // generation does not select by CHANGED.
    node.Exec(
        "INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, 0, 'A', '3000', 1), "
        "(1, 1, 'B', NULL, 1), (1, 2, NULL, '3002', 1), (9, 0, 'X', '9000', 1), (9, 1, 'Y', '9001', 0)");
    Gen gen(node, false);
    QVERIFY(GenerateBSStandort(gen.g, false));
    // First generation: every named station; a missing board is reported once per row and skipped.
    QCOMPARE(gen.Lines(), QStringList({"T23"}));
    QCOMPARE(gen.fb.Texts(), QStringList({"Error in GenerateBSStandort", "Error in GenerateBSStandort"}));
    // The errors go to the feedback object and must not reach the user interface as messages.
    QVERIFY(ui.Messages().isEmpty());
    // A and B are cleared, although B has no number and yields no line. The unnamed station and X
    // keep their flag, and Y was 0 from the start.
    QCOMPARE(node.Value("SELECT group_concat(CHANGED) FROM BS").toString(), QString("0,0,1,1,0"));
}

void TestGenerators::stationLocationsOfManyStations_data() {
    QTest::addColumn<bool>("delta");
    QTest::newRow("first") << false;
    QTest::newRow("delta") << true;
}

void TestGenerators::stationLocationsOfManyStations() {
    // More stations than one statement marks: every station written is marked unchanged, none else.
    QFETCH(bool, delta);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30");
    // Ports 7, 57, 107, 157 and 207 have no name, and every port divisible by 3 starts unchanged.
    // The two patterns overlap at 57 and 207.
    for (int port = 0; port < 250; ++port)
        node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, ?, ?, ?, ?)",
                  {port, port % 50 == 7 ? QVariant() : QVariant("S"), QString::number(4000 + port),
                   port % 3 == 0 ? 0 : 1});
    Gen gen(node, delta);
    QVERIFY(GenerateBSStandort(gen.g, delta));
    // First: the named stations; delta: the changed ones.
    const int written = delta ? 166 : 245;
    // A first run writes 250 - 5 = 245 named stations whatever their flag. A delta run writes 250
    // - 84 = 166 changed ones, and that count includes the unnamed ports 7, 107 and 157, so a
    // missing name does not exclude a station there.
    QCOMPARE(gen.Lines().size(), written);
    // Left changed: the unnamed ones of a first generation (ports 7, 107 and 157).
    QCOMPARE(node.Value("SELECT group_concat(Port) FROM BS WHERE CHANGED <> 0").toString(),
             delta ? QString() : QString("7,107,157"));
    QVERIFY(gen.fb.Notices().isEmpty());
}

void TestGenerators::gacAndLoadware() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {}, 1);
    {
        // Board 1 is already generated and nothing has changed, so a delta run writes nothing. The
        // inner scope ends this Gen before the node is altered, and the second one opens its
        // tables on the new data.
        Gen gen(node, true);
        QVERIFY(GenerateGAC(gen.g, true));
        GenerateLoadwareChange(gen.g, true);
        QCOMPARE(gen.Lines(), QStringList());
    }
    node.AddBoard(2, "31", {}, 0);
    node.Exec("UPDATE KRMB SET BRQ_TYPE = 7 WHERE KRMB = 1");
    Gen gen(node, true);
    GenerateLoadwareChange(gen.g, true);
    QVERIFY(GenerateGAC(gen.g, false));
    QCOMPARE(gen.Lines(), QStringList({"T31", "T32", "T157"}));
}

// A generation reads the node and statistics tables only when a template or section first asks for them,
// and then as they are.
void TestGenerators::nodeAndStatisticsTablesReadWhenFirstUsed() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.Exec("INSERT INTO BRQNode (NodeNr, NodeName) VALUES (3, 'Nord')");
    node.Exec("INSERT INTO STAT (BRQ_NR, PORT, FP_HW_Vers) VALUES (1, 0, 'A1'), (1, 1, 'B2')");
    Gen gen(node, true);
    // OpenTables in the Gen constructor leaves these two closed; the accessors below open them on
    // demand.
    QVERIFY(!gen.d.TableBRQNode.IsOpen() && !gen.d.TableStat.IsOpen());
    RecordSet* nodes = gen.g.Res.NodeTable();
    QVERIFY(nodes && nodes->IsOpen());
    QVERIFY(nodes->Locate("NodeNr", 3));
    QCOMPARE(nodes->FieldByName("NodeName").AsString(), QString("Nord"));
    RecordSet* stat = gen.g.Res.StatTable();
    QVERIFY(stat && stat->IsOpen());
    QCOMPARE(stat->RecordCount(), 2);
    QCOMPARE(gen.g.Res.StatTable(), stat); // read once
}

void TestGenerators::subscriberCreate() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30");
    node.AddSubscriber("3001", 1, 88, 1);
    node.AddSubscriber("3101", 1, 88, 0);
    node.AddSubscriber("12-3", 1, 89, 1);
    Gen gen(node, false);
    gen.Subscriber("12-3");
    GenerateSubscriberCreate(gen.g, true);
    gen.Subscriber("3101");
    GenerateSubscriberCreate(gen.g, true);
    // Generating the slave 3101 leaves the number of the master on the same board and port in
    // MasterNumber, even though that master has not been generated yet.
    QCOMPARE(gen.g.Res.MasterNumber, QString("3001"));
    gen.Subscriber("3001");
    GenerateSubscriberCreate(gen.g, true);
    QCOMPARE(gen.Lines(), QStringList({"T65", "T78", "T65", "T52"}));
    // Both members of the pair on port 88 are now marked generated, while 12-3, whose number is
    // not purely digits, keeps Status 0. The fixture itself brings 7999.
    QCOMPARE(node.Value("SELECT group_concat(Rufnummer || ':' || Status) FROM USER").toString(),
             QString("7999:1,3001:1,3101:1,12-3:0"));
}

void TestGenerators::subscriberDelete() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30");
    node.AddSubscriber("3001", 1, 88, 1, 1);
    node.AddSubscriber("3101", 1, 88, 0, 0); // slave never generated
    node.AddSubscriber("3002", 1, 89, 1, 1);
    node.AddSubscriber("3102", 1, 89, 0, 1);
    Gen gen(node, true);
    gen.Subscriber("3001");
    QVERIFY(GenerateSubscriberDelete(gen.g, false)); // only Tlnlm
    gen.Subscriber("3002");
    QVERIFY(
        GenerateSubscriberDelete(gen.g, true)); // Tlnls with the slave, then Tlnlm, each with its WABE step
    gen.Subscriber("3101");
    QVERIFY(GenerateSubscriberDelete(gen.g, true)); // a slave never generated: nothing
    // The call for 3001 gives the first T46, the call for 3002 gives T50, T68, T46, T68, and the
    // call for 3101 gives nothing.
    QCOMPARE(gen.Lines(), QStringList({"T46", "T50", "T68", "T46", "T68"}));
    // Deleting writes commands but leaves Status alone: 3001, 3002, 3102 and the fixture's 7999
    // still have 1.
    QCOMPARE(node.Value("SELECT count(*) FROM USER WHERE Status = 1").toInt(), 4);
}

void TestGenerators::subscriberDeleteReportsDatabaseError() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30");
    Gen gen(node, true);
    // A subscriber table without the subscriber fields stands for a database that fails.
    gen.g.Res.TableUser = &gen.d.TableKRMB;
    gen.g.Res.QueryUser = nullptr;
    // A failure shows as a false result and a single error notice, with nothing written to the
    // output.
    QVERIFY(!GenerateSubscriberDelete(gen.g, true));
    QCOMPARE(gen.fb.Texts(), QStringList({"Datenbankfehler"}));
    QCOMPARE(gen.fb.Notices().first().kind, MessageKind::Error);
    QCOMPARE(gen.Lines(), QStringList());
}

// Daten_VLV_Anz holds two numbers: the hundreds count the links already generated and the
// remainder the links wanted. So 305 means 3 present and 5 wanted, and after a run both parts
// agree, giving 505.
void TestGenerators::dataLinks_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("delta");
    QTest::addColumn<bool>("keepGroup");
    QTest::addColumn<QString>("huntCode");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("stored");
    const QString t134 = "T134";
    // The five links take the numbers 3024 to 3028. Three exist, so two T134 blocks are written
    // and only 3027 and 3028 join the existing group.
    QTest::newRow("305 keeps the group")
        << 305 << true << true << "" << 0
        << QStringList({t134, t134, "EINR-SA:TLN,3024,,,DEE,3027&3028;", "T37"}) << 505;
    // With no link generated before, the group is set up with T137 even though keepGroup is true.
    // 3024 heads the group, so the members start at 3025.
    QTest::newRow("5 new") << 5 << true << true << "" << 0
                           << QStringList({t134, t134, t134, t134, t134, "T137",
                                           "EINR-SA:TLN,3024,,,DEE,3025&3026&3027&3028;", "T37"})
                           << 505;
    // Five links exist and none is wanted: no link or group lines appear and the stored value
    // drops to 0.
    QTest::newRow("500 none configured") << 500 << true << true << "" << 0 << QStringList({"T37"}) << 0;
    QStringList eleven(11, t134);
    eleven << "T137"
           << "ADD-SA:STN,3024,,,DTE,3025&3026&3027&3028&3029&3030&3031&3032&3033&3034;";
    QTest::newRow("11 first, English") << 11 << false << false << "" << 1 << eleven << 1111;
    QStringList twelve(12, t134);
    twelve << "T138"
           << "EINR-SA:TLN,4711,,,DEE,3025&3026&3027&3028&3029&3030&3031&3032&3033&3034;"
           << "EINR-SA:TLN,4711,,,DEE,3035;";
    // A hunting code selects T138 and replaces 3024 as the group's number. One command takes at
    // most ten members, so the eleven numbers 3025 to 3035 are split into ten and one.
    QTest::newRow("12 first with hunting code") << 12 << false << false << "4711" << 0 << twelve << 1212;
    // No link is new, so there is no T134, but with keepGroup false the group and all its members
    // are written again.
    QTest::newRow("505 delta, group set up again")
        << 505 << true << false << "" << 0
        << QStringList({"T137", "EINR-SA:TLN,3024,,,DEE,3025&3026&3027&3028;"}) << 505;
}

void TestGenerators::dataLinks() {
    QFETCH(int, count);
    QFETCH(bool, delta);
    QFETCH(bool, keepGroup);
    QFETCH(QString, huntCode);
    QFETCH(int, language);
    QFETCH(QStringList, lines);
    QFETCH(int, stored);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    node.WriteStubTemplates();
    node.AddBoard(1, "20", {}, 1);
    // The two prefixes differ on purpose: the expected numbers start with 30, so they are built
    // from SPREFIX and not from the board's 20. An absent hunting code is stored as NULL.
    node.Exec("UPDATE KRMB SET SPREFIX = '30', SAKENNZ = ?, Daten_VLV_Anz = ?",
              {huntCode.isEmpty() ? QVariant() : QVariant(huntCode), count});
    Gen gen(node, delta);
    // The expected result is false in every row, including those that write lines.
    QVERIFY(!GenerateDataLinks(gen.d.TableKRMB, gen.g, delta, keepGroup));
    QCOMPARE(gen.Lines(), lines);
    QCOMPARE(node.Value("SELECT Daten_VLV_Anz FROM KRMB").toInt(), stored);
}

void TestGenerators::dataLinkTemplateComments() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "20", {}, 0);
    node.Exec("UPDATE KRMB SET SPREFIX = '30', Daten_VLV_Anz = 1");
    // A template line containing a comment opening is dropped whole, and the lines after it are
    // kept even though the comment is never closed. So A and C vanish while B and D stay. With a
    // single link there are no further members, hence no EINR-SA line after T137.
    TestEnvironment::WriteFile(node.Templates().File(TplVlvDee, false), "A /* note\r\nB\r\nC /* x\r\nD\r\n");
    Gen gen(node, false);
    GenerateDataLinks(gen.d.TableKRMB, gen.g, false, false);
    QCOMPARE(gen.Lines(), QStringList({"B", "D", "T137"}));
}

void TestGenerators::dataSubscriber() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddSubscriber("3001", 1, 88, 1, 0);
    node.Exec("UPDATE USER SET WABE = '1' WHERE Rufnummer = '3001'");
    Gen gen(node, false);
    gen.Subscriber("3001");
    QVERIFY(GenerateDataSubscriber(gen.d.TableUser, gen.g, false, 0, 2, "", 1, 2));   // MDC off
    QVERIFY(GenerateDataSubscriber(gen.d.TableUser, gen.g, false, 1, 0, "55", 1, 2)); // voice only
    QVERIFY(GenerateDataSubscriber(gen.d.TableUser, gen.g, false, 1, 2, "", 1, 2));
    QVERIFY(GenerateDataSubscriber(gen.d.TableUser, gen.g, false, 1, 2, "55", 1, 2));
    // The first two calls succeed without output. The third, without an MSN, gives T132 and the
    // fourth, with MSN 55, gives T129.
    QCOMPARE(gen.Lines(), QStringList({"T132", "T129"}));

    // This record set is never opened, so the call must return false and report the database error
    // through the feedback.
    RecordSet closed(node.NodeDir(), "USER");
    QVERIFY(!GenerateDataSubscriber(closed, gen.g, false, 1, 2, "", 1, 2));
    QCOMPARE(gen.fb.Texts(), QStringList({"Datenbankfehler !\r\nBeim Datenteilnehmer generieren."}));
}

// The old values are stored in the USER row and the new ones are passed to the generator, which
// derives the commands from the difference. COS1 starts at 5, so a newCos1 of 5 means no change of
// class.
void TestGenerators::dataSubscriberChange_data() {
    QTest::addColumn<int>("oldConfig");
    QTest::addColumn<QString>("oldMsn");
    QTest::addColumn<int>("newConfig");
    QTest::addColumn<QString>("newMsn");
    QTest::addColumn<int>("newCos1");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("0 to 1") << 0 << "" << 1 << "" << 5 << QStringList({"T132"});
    // Configuration 3 gives the same T132 as configuration 1, but the value stored afterwards is
    // still 3.
    QTest::newRow("2 to 3 as a change to 1") << 2 << "" << 3 << "" << 5 << QStringList({"T133", "T132"});
    QTest::newRow("3 to 2 with MSN") << 3 << "55" << 2 << "55" << 5 << QStringList({"T145", "T133", "T129"});
    // T127 appears here although the classes are unchanged, unlike in the MSN change below.
    QTest::newRow("0 to 2 adding an MSN")
        << 0 << "" << 2 << "55" << 5 << QStringList({"T129", "T145", "T149", "T127"});
    QTest::newRow("1 to 0") << 1 << "" << 0 << "" << 5 << QStringList({"T133"});
    QTest::newRow("classes only") << 2 << "55" << 2 << "55" << 7 << QStringList({"T127"});
    QTest::newRow("MSN changed") << 2 << "55" << 2 << "66" << 5 << QStringList({"T145", "T149"});
}

void TestGenerators::dataSubscriberChange() {
    QFETCH(int, oldConfig);
    QFETCH(QString, oldMsn);
    QFETCH(int, newConfig);
    QFETCH(QString, newMsn);
    QFETCH(int, newCos1);
    QFETCH(QStringList, lines);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddSubscriber("3001", 1, 88, 1, 1);
    node.Exec("UPDATE USER SET User_MDC_Config = ?, MSN = ?, COS1 = 5, COS2 = 6 WHERE Rufnummer = '3001'",
              {oldConfig, oldMsn.isEmpty() ? QVariant() : QVariant(oldMsn)});
    Gen gen(node, true);
    gen.Subscriber("3001");
    // A generated subscriber in a delta run gets the change commands.
    QVERIFY(GenerateDataSubscriber(gen.d.TableUser, gen.g, true, 1, newConfig, newMsn, newCos1, 6));
    QCOMPARE(gen.Lines(), lines);
    // COALESCE turns a NULL MSN into an empty string; otherwise the concatenation would be NULL
    // for the rows without one. The comparison shows that the generator stores the new values as
    // well as writing commands.
    QCOMPARE(node.Value("SELECT User_MDC_Config || ':' || COALESCE(MSN, '') || ':' || COS1 FROM USER WHERE "
                        "Rufnummer = '3001'")
                 .toString(),
             QString("%1:%2:%3").arg(newConfig).arg(newMsn).arg(newCos1));
}

void TestGenerators::mdcNodeCheck() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30");
    node.AddBoard(2, "31");
    node.AddBoard(3, "32");
    // Board 2 is the only one with data links (2 generated, 2 wanted), and board 3 gets a
    // base-station data port. Board 1 has neither.
    node.Exec("UPDATE KRMB SET Daten_VLV_Anz = 202 WHERE KRMB = 2");
    node.Exec("UPDATE KRMB SET BS_DATA_PORT = 120 WHERE KRMB = 3");
    node.AddSubscriber("3001", 1, 88, 1, 0);
    Gen gen(node, false);
    QStringList lines;
    // MDC off and no data subscriber: nothing.
    QVERIFY(MdcNodeCheck(gen.d.TableKRMB, gen.d.TableUser, gen.d.TableGlobal, lines));
    QVERIFY(lines.isEmpty());

    node.Exec("UPDATE USER SET User_MDC_Config = 2 WHERE Rufnummer = '3001'");
    QVERIFY(!MdcNodeCheck(gen.d.TableKRMB, gen.d.TableUser, gen.d.TableGlobal, lines));
    QCOMPARE(lines, QStringList({"Es existieren Datenteilnehmer, aber MDC ist nicht eingeschaltet!",
                                 "Check NA: 3000,14,<Digits 13..15>,BG1,1",
                                 "MDC einschalten und AMO-Stapel generieren!"}));

    // MDC on with several boards: every board without configured data links is named on one line.
    node.Exec("UPDATE GLOBAL SET MDC_Global_Switch = 1, BRQ_CONFIG = 1");
    // The row was changed by a direct UPDATE while the table was open, so it is read again before
    // the check uses it.
    gen.d.TableGlobal.Refresh();
    lines.clear();
    QVERIFY(!MdcNodeCheck(gen.d.TableKRMB, gen.d.TableUser, gen.d.TableGlobal, lines));
    QCOMPARE(lines,
             QStringList({"Daten-VLV fehlt in BRQ 1 3 ", "Daten-VLV im Baugruppen-Dialog konfigurieren."}));
    // The data subscriber on a base-station data port needs no data link.
    node.Exec("UPDATE USER SET Port = 120 WHERE Rufnummer = '3001'");
    lines.clear();
    QVERIFY(MdcNodeCheck(gen.d.TableKRMB, gen.d.TableUser, gen.d.TableGlobal, lines));
    // A cordless version of 1 or below is not checked.
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 1");
    // Goes back to the port that failed with MDC on, so the version alone explains why the check
    // passes now.
    node.Exec("UPDATE USER SET Port = 88");
    gen.d.TableGlobal.Refresh();
    QVERIFY(MdcNodeCheck(gen.d.TableKRMB, gen.d.TableUser, gen.d.TableGlobal, lines));
    QVERIFY(lines.isEmpty());
}

// Needs no GUI application. The moc file is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGenerators)
#include "tst_generators.moc"
