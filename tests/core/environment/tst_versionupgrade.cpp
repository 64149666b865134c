// The version upgrade: the rule that enables OK, the erase and new-configuration batches on a stub template
// set whose templates write their own number, and the conversion to the overlapping numbering plan.
#include "core/base/Switches.h"
#include "core/environment/VersionUpgrade.h"
#include "core/generate/Versions.h"
#include "platform/store/FolderDatabase.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Oldest to newest: the rows of okRule_data cut their expected lists out of this one by index, so
// a version inserted or moved here shifts every mid(n). Index 3 is V4.0, 6 is V7 and 9 is V11.
const QStringList kTargets{"Talvex V1.0", "Talvex V2.0", "Talvex V3.0", "Talvex V4.0", "Talvex V5.0",
                           "Talvex V6.0", "Norvane V7",  "Norvane V8",  "Norvane V10", "Norvane V11"};

// DEFAULT is an SQL keyword and needs its quotes. The row is flagged as the default virtual node,
// whose VNAC goes in front of numbers that have no board to take one from. VNID is a fixed primary
// key, so a node can take this row only once.
void addVirtualNode(StubNode& node, const QString& vnac) {
    node.Exec("CREATE TABLE IF NOT EXISTS VirtualNodes (VNID TEXT PRIMARY KEY, VNAC TEXT, WABE TEXT, "
              "\"DEFAULT\" INTEGER)");
    node.Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', ?, '1', 1)", {vnac});
}

} // namespace

// Checks the upgrade from its decisions to its effects: pure functions are fed from tables, while
// the batch and conversion tests each build a fresh stub node, run one upgrade function and then
// read back the database, the batch files and the journal DELTA.ZDV. Stub templates write their
// own number, so a line such as T46 shows which template was used and in what order. The failure
// cases compare the node with its state before the call, because an upgrade that stops must leave
// no half-converted numbers behind.
class TestVersionUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function and again before every data row, so each one
    // starts from the same switches.
    void init() { ParseSwitches({"/NOWTS"}); }
    void okRule_data();
    void okRule();
    void infoPanel_data();
    void infoPanel();
    void versionChangeBatches_data();
    void versionChangeBatches();
    void fullEraseBatch();
    void v23CheckListsTakenNextCode();
    void overlappingNumbering();
    void overlappingNumberingClashChangesNothing();
    void vnrActivationIsOneUnit_data();
    void vnrActivationIsOneUnit();
};

// Without VNR the V4.0 row expects only later versions, V5.0 onward; with VNR the current version
// itself joins them, because moving to the new numbering is then a change of its own. A node
// already marked NUNP gets nothing without VNR and only later versions with it. V10 differs from
// V4.0: its own version is expected even without VNR.
void TestVersionUpgrade::okRule_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("vnr");
    QTest::addColumn<QStringList>("allowed");
    QTest::newRow("V4.0 without VNR") << "Talvex V4.0" << false << kTargets.mid(4);
    QTest::newRow("V4.0 with VNR") << "Talvex V4.0" << true << kTargets.mid(3);
    QTest::newRow("V4.0 NUNP without VNR") << "Talvex V4.0  NUNP" << false << QStringList();
    QTest::newRow("V4.0 NUNP with VNR") << "Talvex V4.0  NUNP" << true << kTargets.mid(4);
    QTest::newRow("V8 with VNR") << "Norvane V8" << true << kTargets.mid(7);
    QTest::newRow("V10 without VNR") << "Norvane V10" << false << kTargets.mid(8);
    QTest::newRow("V11 without VNR") << "Norvane V11" << false << QStringList();
    QTest::newRow("V11 with VNR") << "Norvane V11" << true << kTargets.mid(9);
    QTest::newRow("V2.0: the later ones") << "Talvex V2.0" << false << kTargets.mid(2);
}

void TestVersionUpgrade::okRule() {
    QFETCH(QString, current);
    QFETCH(bool, vnr);
    QFETCH(QStringList, allowed);
    const TVer versions;
    QStringList got;
    // Asking in the order of kTargets makes the result directly comparable with a mid(n) slice.
    // The last two arguments are equal, so no row depends on a difference between them.
    for (const QString& target : kTargets)
        if (UpgradeOkEnabled(versions, current, target, vnr, "V7.0", "V7.0")) got << target;
    QCOMPARE(got, allowed);
}

// The first row meets all three conditions and each later row breaks exactly one, so a failing row
// names the condition at fault. The test passes V2.3 as the version to compare with, and a target
// equal to it counts as not older.
void TestVersionUpgrade::infoPanel_data() {
    QTest::addColumn<int>("mdc");
    QTest::addColumn<int>("cordless");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("shown");
    QTest::newRow("all three") << 1 << 2 << "V2.2" << true;
    QTest::newRow("no data subscribers") << 0 << 2 << "V2.2" << false;
    QTest::newRow("cordless code 1") << 1 << 1 << "V2.2" << false;
    QTest::newRow("not older") << 1 << 2 << "V2.3" << false;
}

void TestVersionUpgrade::infoPanel() {
    QFETCH(int, mdc);
    QFETCH(int, cordless);
    QFETCH(QString, target);
    QFETCH(bool, shown);
    QCOMPARE(UpgradeInfoShown(mdc, cordless, target, "V2.3"), shown);
}

// The language number goes into AMO_LANG and selects the keywords of the command. The expected
// text is only the start of the line; what follows the last equals sign is not compared.
void TestVersionUpgrade::versionChangeBatches_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cdac");
    QTest::newRow("german")
        << 0 << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=69,FORMAT=HEX,KMDARY=";
    QTest::newRow("english")
        << 1 << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=31,POS=69,FORMAT=HEX,CMDARY=";
}

// Without a journal the erase batch holds only the macro prompt; the new batch has the CDAC line of every
// generated board with extension links; the versions are stored with the batches; the journal goes last.
void TestVersionUpgrade::versionChangeBatches() {
    QFETCH(int, language);
    QFETCH(QString, cdac);
    StubNodeFixture fx;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    fx.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    fx.WriteStubTemplates();
    fx.AddBoard(1, "71", {}, 1);
    fx.AddBoard(2, "72", {}, 0); // not generated: no line
    fx.AddSubscriber("7101", 1, 5, 1, 1);
    const QString dir = fx.NodeDir() + "/";
    const QString erase = fx.Env().Root() + "/ERASE.AMO";
    const QString fresh = fx.Env().Root() + "/NEW.AMO";
    // The versions are read from the node rather than fixed, so the first run can keep them and
    // the second can step down by one from whatever the fixture holds.
    const int pbx = fx.Value("SELECT PEXON_VERS FROM GLOBAL").toInt();
    const int qmx = fx.Value("SELECT QMX_VERS FROM GLOBAL").toInt();

    request.Switches.LinkMacroPrompt = false;
    QVERIFY(RunUpgradeVersionChange(dir, erase, fresh, pbx, qmx, request).done);
    QCOMPARE(StubNodeFixture::Lines(erase), QStringList()); // macro mode off: nothing at all
    QStringList lines = StubNodeFixture::Lines(fresh);
    // Board 1 alone accounts for this line: board 2 has Status 0, and with the macro prompt off
    // nothing else is written.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(cdac), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith(";"));
    QVERIFY(!lines[0].contains("$"));

    request.Switches.LinkMacroPrompt = true;
    // The new batch is written on the target's templates.
    fx.Exec("UPDATE GLOBAL SET PEXON_VERS = ?", {pbx - 1});
    fx.WriteStubTemplates();
    // Going back to the old version gives the later check its meaning: only the run itself can
    // then have stored pbx - 1.
    fx.Exec("UPDATE GLOBAL SET PEXON_VERS = ?", {pbx});
    fx.WriteStubTemplates();
    TestEnvironment::WriteFile(dir + "DELTA.ZDV", "LOE-A;\r\nEIN-B;\r\n");
    QVERIFY(RunUpgradeVersionChange(dir, erase, fresh, pbx - 1, qmx, request).done);
    lines = StubNodeFixture::Lines(erase);
    // The journal's commands must come before anything the upgrade adds, in the order in which
    // they were journalled.
    QCOMPARE(lines.mid(0, 2), QStringList({"LOE-A;", "EIN-B;"}));
    QCOMPARE(lines.size(), 3); // then the macro prompt, no deletion
    QVERIFY(!QFile::exists(dir + "DELTA.ZDV"));
    QVERIFY(!QFile::exists(erase + ".part") && !QFile::exists(fresh + ".part"));
    QCOMPARE(fx.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), pbx - 1);
    QCOMPARE(StubNodeFixture::Lines(fresh).size(), 2); // the macro prompt and the CDAC line
}

// A master without slave: one master deletion; a subscriber without board: template 47 only; a board with
// Status 0: nothing.
void TestVersionUpgrade::fullEraseBatch() {
    StubNodeFixture fx;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    request.Switches.LinkMacroPrompt = false;
    fx.WriteStubTemplates();
    // The list of lines is compared exactly, so no other subscribers may remain in the table.
    fx.Exec("DELETE FROM USER");
    fx.AddBoard(1, "", {}, 1);
    fx.AddBoard(2, "72", {}, 0);
    fx.AddSubscriber("7101", 1, 5, 1, 1); // master without slave
    fx.AddSubscriber("7201", 1, 6, 1, 1); // master
    fx.AddSubscriber("7202", 1, 6, 0, 1); // its slave
    fx.AddSubscriber("7999", 0, 0, 1, 1); // without board
    const QString dir = fx.NodeDir() + "/";
    TestEnvironment::WriteFile(dir + "DELTA.ZDV", "LOE-A;\r\n");
    const int pbx = fx.Value("SELECT PEXON_VERS FROM GLOBAL").toInt();
    const QString erase = fx.Env().Root() + "/ERASE.AMO";
    QVERIFY(WriteFullEraseBatch(dir, erase, request).done);
    const QStringList lines = StubNodeFixture::Lines(erase);
    // LOE-A comes from the journal. The three subscribers with a board give three pairs that each
    // end in T68: T46 for the two masters 7101 and 7201, T50 for the slave 7202. The T47 at the
    // end belongs to 7999, which has no board.
    const QStringList head{"LOE-A;", "T46", "T68", "T50", "T68", "T46", "T68", "T47"};
    QCOMPARE(lines.mid(0, head.size()), head);
    // Board 1 has no extension links: only its extension part follows; board 2 is not generated.
    QVERIFY(!lines.contains("T97") && !lines.contains("T103"));
    QVERIFY(!QFile::exists(dir + "DELTA.ZDV"));
    QCOMPARE(fx.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), pbx); // the erase batch changes no version
}

// A code is listed when the code one higher belongs to another board. Here 17 meets the 18 of
// board 2, while 19 and 31, the codes after 18 and 30, are free.
void TestVersionUpgrade::v23CheckListsTakenNextCode() {
    StubNodeFixture fx;
    fx.AddBoard(1, "71", {}, 1);
    fx.AddBoard(2, "72", {}, 1);
    fx.AddBoard(3, "73", {}, 1);
    fx.Exec("UPDATE KRMB SET SAKENNZ = '17' WHERE KRMB = 1");
    fx.Exec("UPDATE KRMB SET SAKENNZ = '18' WHERE KRMB = 2");
    fx.Exec("UPDATE KRMB SET SAKENNZ = '30' WHERE KRMB = 3");
    QCOMPARE(UpgradeV23Conflicts(fx.NodeDir() + "/"), QStringList{"17"});
}

void TestVersionUpgrade::overlappingNumbering() {
    StubNodeFixture fx;
    addVirtualNode(fx, "9");
    fx.Exec("DELETE FROM USER");
    fx.AddBoard(1, "71", {}, 1);
    const QString dir = fx.NodeDir() + "/";
    // The new board has no VNAC yet, and one such board is enough to make the assignment
    // incomplete.
    QVERIFY(!IsVnacAssignmentComplete(dir));
    fx.Exec("UPDATE KRMB SET VNAC = '80', DEREG_NR = NULL");
    QVERIFY(IsVnacAssignmentComplete(dir));
    fx.Exec("UPDATE GLOBAL SET BRQ_REGNR = '7999'");
    fx.AddSubscriber("7101", 1, 5, 1, 1);
    fx.AddSubscriber("7105", 5, 5, 1, 1); // its board is missing: the default VNAC
    QVERIFY(ActivateOverlappingNumbering(dir, 15, 7).done);
    // The registration number belongs to no board, so it takes the default VNAC: 9 before 7999
    // gives 97999. The 15 is the target version passed in, stored together with the NUNP flag.
    QCOMPARE(fx.Value("SELECT BRQ_REGNR || '/' || NUNP_ACTIVE || '/' || PEXON_VERS FROM GLOBAL").toString(),
             "97999/1/15");
    // The board's own VNAC 80 leads its numbers: prefix 71 becomes 8071. The empty DEREG_NR does
    // not stay empty but becomes the bare VNAC.
    QCOMPARE(fx.Value("SELECT PREFIX || '/' || SPREFIX || '/' || DEREG_NR FROM KRMB").toString(),
             "8071/80719/80");
    // 7101 takes 80 from board 1, and 7105 takes the default 9. The numbers sort as text, which is
    // why 807101 stands before 97105.
    QCOMPARE(fx.Value("SELECT group_concat(Rufnummer, ',') FROM (SELECT Rufnummer FROM USER ORDER BY 1)")
                 .toString(),
             "807101,97105");
}

// A new number that meets an existing one stops the conversion before anything is changed.
void TestVersionUpgrade::overlappingNumberingClashChangesNothing() {
    StubNodeFixture fx;
    addVirtualNode(fx, "9");
    fx.Exec("DELETE FROM USER");
    fx.AddBoard(1, "71", {}, 1);
    fx.Exec("UPDATE KRMB SET VNAC = '80'");
    fx.AddSubscriber("7101", 1, 5, 1, 1);
    // This is the number 7101 would get from VNAC 80. It sits on the same board and would be
    // renumbered too, yet it still counts as taken.
    fx.AddSubscriber("807101", 1, 6, 1, 1);
    const UpgradeOutcome outcome = ActivateOverlappingNumbering(fx.NodeDir() + "/", 15, 7);
    QVERIFY(!outcome.done);
    QVERIFY2(outcome.error.contains("807101"), qPrintable(outcome.error));
    QCOMPARE(fx.Value("SELECT PREFIX FROM KRMB").toString(), "71");
    // Comparing with 1 lets both 0 and NULL pass as not activated.
    QCOMPARE(fx.Value("SELECT NUNP_ACTIVE FROM GLOBAL").toInt() == 1, false);
}

void TestVersionUpgrade::vnrActivationIsOneUnit_data() {
    QTest::addColumn<QString>("generation"); // "stands", "fails", "throws"; "clash": a new number is taken
    QTest::addColumn<bool>("converted");
    QTest::newRow("generation stands") << "stands" << true;
    QTest::newRow("generation fails") << "fails" << false;
    QTest::newRow("generation throws") << "throws" << false;
    QTest::newRow("taken number") << "clash" << false;
}

// The erase batch, the conversion and the first generation stand or go together: a generation that does not
// stand leaves the node as it was, its journal kept and no erase batch of an upgrade that did not happen.
void TestVersionUpgrade::vnrActivationIsOneUnit() {
    QFETCH(QString, generation);
    QFETCH(bool, converted);
    StubNodeFixture fx;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    request.Switches.LinkMacroPrompt = false;
    fx.WriteStubTemplates();
    addVirtualNode(fx, "9");
    fx.Exec("DELETE FROM USER");
    fx.AddBoard(1, "71", {}, 1);
    fx.AddBoard(2, "72", {}, 1);
    // The boards get the VNACs 81 and 82. One DEREG_NR is NULL and the other filled, so a rollback
    // has to restore both kinds of value.
    fx.Exec("UPDATE KRMB SET VNAC = '8' || KRMB, DEREG_NR = NULL WHERE KRMB = 1");
    fx.Exec("UPDATE KRMB SET VNAC = '8' || KRMB, DEREG_NR = '7299' WHERE KRMB = 2");
    fx.Exec("UPDATE GLOBAL SET BRQ_REGNR = NULL");
    fx.AddSubscriber("7101", 1, 5, 1, 1);
    fx.AddSubscriber("7201", 2, 5, 1, 1);
    fx.AddSubscriber("7202", 2, 6, 1, 1);
    fx.AddSubscriber("7999", 0, 0, 1, 1);
    // Board 1 turns 7101 into 817101, so this subscriber already holds the converted number.
    if (generation == "clash") fx.AddSubscriber("817101", 1, 7, 1, 1);
    const QString dir = fx.NodeDir() + "/";
    TestEnvironment::WriteFile(dir + "DELTA.ZDV", "LOE-A;\r\n");
    // One string stands for everything the conversion may touch. In SQLite a NULL operand makes a
    // whole concatenation NULL, so quote() turns it into text and also keeps the number 1 apart
    // from the text '1'. The fixed ordering makes two snapshots comparable.
    const auto node = [&fx] {
        return fx
            .Value(
                "SELECT (SELECT group_concat(quote(PEXON_VERS) || quote(QMX_VERS) || quote(BRQ_REGNR) || "
                "quote(NUNP_ACTIVE)) FROM GLOBAL) || '|' || (SELECT group_concat(r, ',') FROM (SELECT "
                "KRMB || quote(DEREG_NR) || quote(PREFIX) || quote(SPREFIX) AS r FROM KRMB ORDER BY KRMB))"
                " || '|' || (SELECT group_concat(Rufnummer, ',') FROM (SELECT Rufnummer FROM USER ORDER BY "
                "KRMB, Port))")
            .toString();
    };
    const QString before = node();
    const QString erase = fx.Env().Root() + "/ERASE.AMO";
    int generations = 0;
    QString seen; // the node as the generation found it
    // The snapshot is taken before the outcome is decided, so even the failing and throwing rows
    // prove that the conversion had already happened when the generation ran.
    const auto generate = [&]() -> bool {
        ++generations;
        seen = node();
        if (generation == "throws") throw std::runtime_error("disk full");
        return generation == "stands";
    };
    // When the generation throws, nothing is assigned here, and the check of done then reads the
    // default value.
    UpgradeOutcome outcome;
    bool thrown = false;
    try {
        outcome = RunUpgradeVnrActivation(dir, erase, 15, 7, request, generate);
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QCOMPARE(thrown, generation == "throws");
    QCOMPARE(outcome.done, converted);
    // The taken number is found before the generation is called; in the other rows it runs exactly
    // once, with no second attempt after a failure.
    QCOMPARE(generations, generation == "clash" ? 0 : 1);
    // Ordered by board and port, the boardless 7999 comes first with the default 9, then 7101 with
    // 81, then 7201 and 7202 with 82.
    if (generations) QVERIFY2(seen.endsWith("|97999,817101,827201,827202"), qPrintable(seen));
    QCOMPARE(node() == before, !converted);
    QCOMPARE(QFile::exists(erase), converted);
    QVERIFY(!QFile::exists(erase + ".part"));
    // The generation takes the journal with its commit; here nothing did.
    QVERIFY(QFile::exists(dir + "DELTA.ZDV"));
    if (converted) QCOMPARE(StubNodeFixture::Lines(erase).value(0), QString("LOE-A;"));
    if (generation == "clash") QVERIFY2(outcome.error.contains("817101"), qPrintable(outcome.error));
}

// The class is declared in a .cpp file, so the moc output included below has to be compiled with
// it.
QTEST_GUILESS_MAIN(TestVersionUpgrade)
#include "tst_versionupgrade.moc"
