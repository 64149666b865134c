// The base-station port distribution: the state transitions of a cell, reading the boards' states and
// writing them back with the status flag.
#include "core/boards/PortDistribution.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Moves port cells between their states, first on a distribution built in memory and then on one
// loaded from a stub node. Edits go through Apply() and touch memory only; one of two store
// functions then writes them to the SD columns. StorePortDistribution() also updates the board's
// status, while StorePendingPortStates() leaves it alone and reports whether anything was pending.
// Settle() finally turns pending states into lasting ones in memory.
class TestPortDistribution : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transitions_data();
    void transitions();
    void boardWithoutBlock_data();
    void boardWithoutBlock();
    void loadReadsPortsOfEachBoard();
    void okWritesStatesAndFlag();
    void pendingStatesOnly();
    void readOnlyNodeKeepsItsStates();
};

namespace {

using Action = PortDistribution::Action;
using Outcome = PortDistribution::Outcome;

// Builds one board whose port 0 has the given state and whose other ports are 0. BoardRows and
// PortStates run in parallel, so each board needs an entry in both.
PortDistribution OneCell(int state, const QString& block, int type = 5) {
    PortDistribution d;
    d.BoardRows << TBRQType{1, type, block};
    std::array<int, kBaseStationPorts> states{};
    states[0] = state;
    d.PortStates << states;
    return d;
}

} // namespace

void TestPortDistribution::transitions_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("after");
    const int assign = int(Action::Assign), release = int(Action::Release), toggle = int(Action::Toggle);
    // State 0 is free, 1 present, 2 present but to be removed, 3 newly assigned, and 99 no port at
    // all. Going back cancels a pending step instead of adding one: assigning a 2 gives 1, and
    // releasing a 3 gives 0. A 99 never changes.
    const struct {
        int state, assign, release, toggle;
    } table[] = {{0, 3, 0, 3}, {1, 1, 2, 2}, {2, 1, 2, 1}, {3, 3, 0, 0}, {99, 99, 99, 99}};
    for (const auto& row : table) {
        QTest::addRow("%d assign", row.state) << row.state << assign << row.assign;
        QTest::addRow("%d release", row.state) << row.state << release << row.release;
        QTest::addRow("%d toggle", row.state) << row.state << toggle << row.toggle;
    }
}

void TestPortDistribution::transitions() {
    QFETCH(int, state);
    QFETCH(int, action);
    QFETCH(int, after);
    PortDistribution d = OneCell(state, "20");
    const int usedBefore = d.UsedPortCount();
    const Outcome outcome = d.Apply(Action(action), 0, 0);
    QCOMPARE(d.State(0, 0), after);
    QCOMPARE(outcome, after == state ? Outcome::Unchanged : Outcome::Changed);
    const bool used = after == 1 || after == 3;
    // Only states 1 and 3 count as used. Toggling 0 gives 3 and raises the count by one; releasing
    // 1 gives 2 and lowers it by one.
    QCOMPARE(d.UsedPortCount() - usedBefore, int(used) - int(state == 1 || state == 3));
    QCOMPARE(d.CellText(0, 0), used ? QStringLiteral("bel.") : QString());
}

// Without a block, a step that would leave the port in use is refused, even assigning a port that
// is already present. Steps that free a port still work, so such a board can be emptied.
void TestPortDistribution::boardWithoutBlock_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("after");
    QTest::newRow("assign a present port") << 1 << int(Action::Assign) << int(Outcome::NoBlock) << 1;
    QTest::newRow("toggle a free port") << 0 << int(Action::Toggle) << int(Outcome::NoBlock) << 0;
    QTest::newRow("toggle back a removal") << 2 << int(Action::Toggle) << int(Outcome::NoBlock) << 2;
    QTest::newRow("toggle a present port") << 1 << int(Action::Toggle) << int(Outcome::Changed) << 2;
    QTest::newRow("release a new port") << 3 << int(Action::Release) << int(Outcome::Changed) << 0;
}

void TestPortDistribution::boardWithoutBlock() {
    QFETCH(int, state);
    QFETCH(int, action);
    QFETCH(int, outcome);
    QFETCH(int, after);
    PortDistribution d = OneCell(state, QString());
    QCOMPARE(int(d.Apply(Action(action), 0, 0)), outcome);
    QCOMPARE(d.State(0, 0), after);
}

void TestPortDistribution::loadReadsPortsOfEachBoard() {
    StubNodeFixture node;
    node.Exec("UPDATE GLOBAL SET BS_PORTS = 40");
    node.AddBoard(1, "20", {1, 99, 3}, 1);
    // SD columns count from 1 and ports from 0, so SD20 is port 19, beyond the 16 ports of this
    // board type.
    node.Exec("UPDATE KRMB SET BRQ_TYPE = 2, SD20 = 1 WHERE KRMB = 1");
    PortDistribution d = LoadPortDistribution(node.NodeDir());
    QCOMPARE(d.PortColumnCount, 16);
    QCOMPARE(d.BsPortLimit, 40);

    // The second board raises the column count from 16 to 24 for the whole grid, which is why the
    // first board now has cells without a port.
    node.AddBoard(7, "", {0, 0, 0, 0, 99});
    d = LoadPortDistribution(node.NodeDir());
    QCOMPARE(d.PortColumnCount, 24);
    QCOMPARE(d.BoardCount(), 2);
    QCOMPARE(d.BoardRows[0].BoardNumber, 1);
    QCOMPARE(d.State(0, 0), 1);
    QCOMPARE(d.State(0, 1), 0);   // a stored 99 on a port the board has is free
    QCOMPARE(d.State(0, 19), 99); // a 16-port board has no port 19, whatever is stored
    QCOMPARE(d.CellText(0, 19), QStringLiteral("-"));
    QCOMPARE(d.State(1, 4), 0);
    QCOMPARE(d.BoardRows[1].BsBlock, QString());
    // Ports 0 and 2 of the first board, with states 1 and 3. The 1 stored in SD20 is not counted.
    QCOMPARE(d.UsedPortCount(), 2);
    QCOMPARE(d.Apply(Action::Toggle, 0, 19), Outcome::Unchanged);
}

void TestPortDistribution::okWritesStatesAndFlag() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "20", {1, 1}, 1); // generated
    node.AddBoard(2, "21", {}, 0);     // never generated
    // This board is never edited. Its 99 is tidied to 0 on storing, but that is no change to the
    // ports, so its status stays 1.
    node.AddBoard(3, "22", {1, 99}, 1);
    PortDistribution d = LoadPortDistribution(node.NodeDir());
    QCOMPARE(d.Apply(Action::Release, 0, 1), Outcome::Changed);
    QCOMPARE(d.Apply(Action::Assign, 1, 5), Outcome::Changed);
    QVERIFY(StorePortDistribution(node.NodeDir(), d));
    QCOMPARE(node.Value("SELECT SD2 FROM KRMB WHERE KRMB = 1").toInt(), 2);
    // The removal replaces the 1 of a generated board with 8.
    QCOMPARE(node.Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt(), 8);
    QCOMPARE(node.Value("SELECT SD6 FROM KRMB WHERE KRMB = 2").toInt(), 3);
    QCOMPARE(node.Value("SELECT Status FROM KRMB WHERE KRMB = 2").toInt(), 0); // never generated: no flag
    QCOMPARE(node.Value("SELECT SD2 FROM KRMB WHERE KRMB = 3").toInt(), 0);    // the stored 99 becomes 0
    QCOMPARE(node.Value("SELECT Status FROM KRMB WHERE KRMB = 3").toInt(), 1);
}

void TestPortDistribution::pendingStatesOnly() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "20", {1, 1, 0}, 1);
    PortDistribution d = LoadPortDistribution(node.NodeDir());
    // Starts as true so that the false below must come from the call. The return value tells only
    // whether storing worked, not whether there was anything to store.
    bool changed = true;
    QVERIFY(StorePendingPortStates(node.NodeDir(), d, changed));
    QVERIFY(!changed);

    d.Apply(Action::Release, 0, 0); // 1 -> 2
    d.Apply(Action::Toggle, 0, 2);  // 0 -> 3
    d.Apply(Action::Release, 0, 1); // 1 -> 2
    d.Apply(Action::Toggle, 0, 1);  // 2 -> 1: nothing pending there
    QVERIFY(StorePendingPortStates(node.NodeDir(), d, changed));
    QVERIFY(changed);
    // Port 1 was released and toggled back, so it keeps its 1 between the pending 2 and 3.
    QCOMPARE(node.Value("SELECT SD1 || SD2 || SD3 FROM KRMB").toString(), QStringLiteral("213"));
    QCOMPARE(node.Value("SELECT Status FROM KRMB").toInt(), 1);
    // Settling turns 2 into 0 and 3 into 1 and keeps 1, so 2, 1, 3 become 0, 1, 1.
    d.Settle();
    QCOMPARE((QList<int>{d.State(0, 0), d.State(0, 1), d.State(0, 2)}), (QList<int>{0, 1, 1}));
}

void TestPortDistribution::readOnlyNodeKeepsItsStates() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "20", {1}, 1);
    node.Session().SetReadOnly(true);
    PortDistribution d = LoadPortDistribution(node.NodeDir());
    // Loading and editing still work on a read-only node; only the two store calls refuse, and the
    // database keeps its 1.
    d.Apply(Action::Release, 0, 0);
    QVERIFY(!StorePortDistribution(node.NodeDir(), d));
    bool changed = false;
    QVERIFY(!StorePendingPortStates(node.NodeDir(), d, changed));
    QCOMPARE(node.Value("SELECT SD1 FROM KRMB").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestPortDistribution)
#include "tst_portdistribution.moc"
