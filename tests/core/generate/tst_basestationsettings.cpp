// Storing a board's signal delays and transmit powers: which ports are written, the status flag, and the
// base-station change commands journalled for the ports present in the PBX.
#include "core/generate/BaseStationSettings.h"
#include "core/generate/JournalledChange.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Stores settings for one four-port board and checks the three places they reach: the board's row,
// its Status and the journal DELTA.ZDV. Every test sets up the same board, stores through the unit
// that couples rows and journal, and reads the node back. The port state decides the outcome: a
// free port is left alone, a port still to be set up is stored without commands, and a present
// port also gets a T25 line.
class TestBaseStationSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void powersOfUsedPorts_data();
    void powersOfUsedPorts();
    void delaysWithTheirGroup();
    void refusedDelayStoresNothing();
};

namespace {

// Board 1, generated: port 0 present (1), port 1 to be set up (3), port 2 free, port 3 present.
void Board(StubNode& node) {
    node.AddBoard(1, "20", {1, 3, 0, 1}, 1);
    // These powers are the baseline 0001 that the tests start from; a test that passes the same
    // four values changes no power.
    node.Exec("UPDATE KRMB SET TRANS_POW1 = 0, TRANS_POW2 = 0, TRANS_POW3 = 0, TRANS_POW4 = 1");
}

// Ports beyond the given list keep -1, which is neither of the powers 0 and 1 used here. The index
// is not checked, so the list must not be longer than the array of powers.
BaseStationSettings Powers(const QList<int>& first) {
    BaseStationSettings s;
    s.transmitPower.fill(-1);
    for (int i = 0; i < first.size(); ++i)
        s.transmitPower[i] = first[i];
    return s;
}

// The settings stored as the board editor's change stores them: rows and journal lines as one unit.
CommandResult StoreBaseStationSettings(const QString& nodeDir, int krmb, const BaseStationSettings& settings,
                                       bool journal) {
    // The callback returns nothing, so a refused value reaches the caller only through the
    // CommandResult.
    return ApplyGeneratedChange(nodeDir, [&](FolderDatabase&, TGenerateParam& gen) {
        WriteBaseStationSettings(gen, krmb, settings, journal);
    });
}

// The query has no WHERE and reads one row, so it suits nodes with a single board.
QString PowerRow(StubNode& node) {
    return node.Value("SELECT TRANS_POW1 || TRANS_POW2 || TRANS_POW3 || TRANS_POW4 FROM KRMB").toString();
}

} // namespace

void TestBaseStationSettings::powersOfUsedPorts_data() {
    QTest::addColumn<QList<int>>("powers");
    QTest::addColumn<bool>("journal");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("unchanged") << QList<int>{0, 0, 0, 1} << true << "0001" << 1 << QStringList{};
    // Port 0 goes from 0 to 1: the row becomes 1001, Status moves from 1 to 8, and the present
    // port gives one T25.
    QTest::newRow("present port reduced, journalled")
        << QList<int>{1, 0, 0, 1} << true << "1001" << 8 << QStringList{"T25"};
    QTest::newRow("new port reduced: stored, no commands")
        << QList<int>{0, 1, 0, 1} << true << "0101" << 8 << QStringList{};
    QTest::newRow("free port is left alone")
        << QList<int>{0, 0, 1, 1} << true << "0001" << 1 << QStringList{};
    // Ports 0 and 3 are present and changed, hence two lines. Port 1 is stored silently, and the 1
    // for free port 2 is dropped, which leaves 1100.
    QTest::newRow("two present ports")
        << QList<int>{1, 1, 1, 0} << true << "1100" << 8 << QStringList{"T25", "T25"};
    QTest::newRow("without journal") << QList<int>{1, 0, 0, 0} << false << "1000" << 8 << QStringList{};
}

void TestBaseStationSettings::powersOfUsedPorts() {
    QFETCH(QList<int>, powers);
    QFETCH(bool, journal);
    QFETCH(QString, stored);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    Board(node);
    QVERIFY(StoreBaseStationSettings(node.NodeDir(), 1, Powers(powers), journal));
    QCOMPARE(PowerRow(node), stored);
    QCOMPARE(node.Value("SELECT Status FROM KRMB").toInt(), status);
    // A store without commands may leave no journal at all, so a missing file counts as an empty
    // list.
    QCOMPARE(QFile::exists(node.NodeFile("DELTA.ZDV")) ? StubNode::Lines(node.NodeFile("DELTA.ZDV"))
                                                       : QStringList(),
             lines);
}

void TestBaseStationSettings::delaysWithTheirGroup() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    Board(node);
    // The powers equal the stored ones, so any journal line must come from a delay.
    BaseStationSettings s = Powers({0, 0, 0, 1});
    s.lineDelay[0] = "120";
    s.lineDelay[2] = "99"; // a free port keeps its delay
    QVERIFY(StoreBaseStationSettings(node.NodeDir(), 1, s, true));
    QCOMPARE(node.Value("SELECT LTG1 FROM KRMB").toString(), QString()); // the group is not shown
    s.delaysShown = true;
    QVERIFY(StoreBaseStationSettings(node.NodeDir(), 1, s, true));
    QCOMPARE(node.Value("SELECT LTG1 FROM KRMB").toInt(), 120);
    QVERIFY(node.Value("SELECT LTG3 FROM KRMB").isNull());
    // One line covers both stores: the first, with the group hidden, added nothing.
    QCOMPARE(StubNode::Lines(node.NodeFile("DELTA.ZDV")), QStringList{"T25"});
}

void TestBaseStationSettings::refusedDelayStoresNothing() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    Board(node);
    // Both new powers could be stored on their own, which is what makes the untouched row below a
    // proof that the refusal covers the whole change.
    BaseStationSettings s = Powers({1, 1, 0, 1});
    s.delaysShown = true;
    s.lineDelay[0] = "10";
    s.lineDelay[1] = "100000";
    const CommandResult result = StoreBaseStationSettings(node.NodeDir(), 1, s, true);
    QVERIFY(!result);
    // lineDelay counts from 0 and the columns from 1, so the refused entry 1 is reported as LTG2.
    QVERIFY2(result.Error().contains("LTG2"), qPrintable(result.Error()));
    QCOMPARE(PowerRow(node), QStringLiteral("0001"));
    QVERIFY(node.Value("SELECT LTG1 FROM KRMB").isNull());
    QVERIFY(!QFile::exists(node.NodeFile("DELTA.ZDV")));
}

QTEST_GUILESS_MAIN(TestBaseStationSettings)
#include "tst_basestationsettings.moc"
