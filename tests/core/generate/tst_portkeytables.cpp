// Port key tables: the attendant numbering of the two tables, the row of a port, and the accessors the
// port-key placeholders use.
#include "core/generate/PortKeyTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace cordavo;

// Qt Test runs each private slot as a test, except that a slot ending in _data first fills the
// table for the slot it is named after, which then runs once per row.
class TestPortKeyTables : public QObject {
    Q_OBJECT
private slots:
    void tableContentFollowsNumbering();
    void portKeyRow_data();
    void portKeyRow();
    void accessors_data();
    void accessors();
    void writtenNumbering();
};

void TestPortKeyTables::tableContentFollowsNumbering() {
    // Both table indexes are zero-based, row first and then key, so [128][1] below is the second
    // key of the last row.
    const TPortKey first = TwoKeyTable()[0][0];
    QCOMPARE((QList<int>{first.Aport, first.BG, first.DSS, first.Shift}), (QList<int>{2, 1, 1, 1}));
    const TPortKey lastTwo = TwoKeyTable()[128][1];
    QCOMPARE((QList<int>{lastTwo.Aport, lastTwo.BG, lastTwo.DSS, lastTwo.Shift}), (QList<int>{4, 1, 3, 2}));
    // Record 128 * 3 + 2 = 386, counting from 0. The expected values here and in the accessor rows
    // fit 15 DSS per Shift, 2 Shift per BG and 4 BG per Aport, starting at Aport 2: 386 = 25 * 15
    // + 11 gives DSS 12, and 25 = 3 * 8 + 1 gives Aport 5, BG 1, Shift 2.
    const TPortKey lastThree = ThreeKeyTable()[128][2];
    QCOMPARE((QList<int>{lastThree.Aport, lastThree.BG, lastThree.DSS, lastThree.Shift}),
             (QList<int>{5, 1, 12, 2}));
    QVERIFY(ThreeKeyTable()[64][1].Entry.isEmpty());
    QCOMPARE(KeysPerRow(0), 2);
    QCOMPARE(KeysPerRow(7), 3);
}

void TestPortKeyTables::portKeyRow_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("row");
    // From port 88 each port takes two rows, kind 1 before kind 0: port 100 kind 0 is (100 - 88) *
    // 2 + 1 = 25.
    QTest::newRow("88 kind 1") << 88 << 1 << false << 0;
    QTest::newRow("88 kind 0") << 88 << 0 << false << 1;
    QTest::newRow("100 kind 0") << 100 << 0 << false << 25;
    // A kind other than 0 or 1 gives row 0, which is also the real row of port 88 kind 1, so the
    // result alone does not show that the input was rejected.
    QTest::newRow("other kind") << 100 << 2 << false << 0;
    // In the extended case port 160 counts from 152 and both kinds share the even row: (160 - 152)
    // * 2 = 16. Port 151 below still counts from 88, giving 63 * 2 + 1 = 127.
    QTest::newRow("extended 160 kind 0") << 160 << 0 << true << 16;
    QTest::newRow("extended 160 kind 1") << 160 << 1 << true << 16;
    QTest::newRow("extended 216") << 216 << 0 << true << 128;
    QTest::newRow("extended 151 kind 0") << 151 << 0 << true << 127;
    QTest::newRow("152 kind 1") << 152 << 1 << false << 128;
    // Kind 0 at port 152 would be row 129, past the table.
    QTest::newRow("152 kind 0 past the table") << 152 << 0 << false << -1;
    // Ports outside the range fall back to row 0, unlike the -1 for a row past the table.
    QTest::newRow("below 88") << 87 << 0 << false << 0;
    QTest::newRow("above 152") << 153 << 0 << false << 0;
}

void TestPortKeyTables::portKeyRow() {
    QFETCH(int, port);
    QFETCH(int, kind);
    QFETCH(bool, extended);
    QFETCH(int, row);
    QCOMPARE(PortKeyRow(port, kind, extended), row);
}

void TestPortKeyTables::accessors_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("aport");
    QTest::addColumn<QString>("bg");
    QTest::addColumn<QString>("dss");
    QTest::addColumn<QString>("shift");
    QTest::newRow("first record") << 88 << 1 << 1 << false << 0 << "02"
                                  << "1"
                                  << "1"
                                  << "1";
    // Keys count from 1 here, so row 1 key 2 is record 1 * 2 + 1 = 3 from 0, hence DSS 4. Aport is
    // padded to two digits, DSS is not.
    QTest::newRow("row 1 key 2") << 88 << 0 << 2 << false << 0 << "02"
                                 << "1"
                                 << "4"
                                 << "1";
    QTest::newRow("three keys row 25") << 100 << 0 << 3 << false << 2 << "02"
                                       << "3"
                                       << "3"
                                       << "2";
    QTest::newRow("extended 160") << 160 << 0 << 1 << true << 2 << "02"
                                  << "2"
                                  << "4"
                                  << "2";
    QTest::newRow("last two-key record") << 152 << 1 << 2 << false << 1 << "04"
                                         << "1"
                                         << "3"
                                         << "2";
    QTest::newRow("last three-key record") << 216 << 0 << 3 << true << 3 << "05"
                                           << "1"
                                           << "12"
                                           << "2";
    QTest::newRow("port 87") << 87 << 0 << 1 << false << 0 << "??"
                             << "??"
                             << "??"
                             << "??";
    QTest::newRow("217 extended") << 217 << 0 << 1 << true << 2 << "??"
                                  << "??"
                                  << "??"
                                  << "??";
    QTest::newRow("153 not extended") << 153 << 1 << 1 << false << 2 << "??"
                                      << "??"
                                      << "??"
                                      << "??";
    QTest::newRow("152 kind 0 past the table") << 152 << 0 << 1 << false << 0 << "??"
                                               << "??"
                                               << "??"
                                               << "??";
    // Versions 0 and 1 read the two-key table, so key 3 has no record; version 2 above finds one.
    QTest::newRow("key 3 version 0") << 100 << 0 << 3 << false << 0 << "??"
                                     << "??"
                                     << "??"
                                     << "??";
    QTest::newRow("key 3 version 1") << 100 << 0 << 3 << false << 1 << "??"
                                     << "??"
                                     << "??"
                                     << "??";
    QTest::newRow("key 0") << 100 << 0 << 0 << false << 2 << "??"
                           << "??"
                           << "??"
                           << "??";
    // Versions 5 and 7 expect the values of the first record although port, kind and key point
    // elsewhere.
    QTest::newRow("version 5") << 140 << 0 << 3 << false << 5 << "02"
                               << "1"
                               << "1"
                               << "1";
    QTest::newRow("version 7") << 200 << 1 << 2 << true << 7 << "02"
                               << "1"
                               << "1"
                               << "1";
    QTest::newRow("version 6") << 100 << 0 << 1 << false << 6 << "??"
                               << "??"
                               << "??"
                               << "??";
    QTest::newRow("unknown version") << 100 << 0 << 1 << false << 9 << "??"
                                     << "??"
                                     << "??"
                                     << "??";
}

void TestPortKeyTables::accessors() {
    QFETCH(int, port);
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(bool, extended);
    QFETCH(int, version);
    QString text;
    // One string serves all four calls, so each accessor has to replace its content; appending
    // would break the next comparison.
    PortKeyAport(port, kind, key, extended, version, text);
    QTEST(text, "aport");
    PortKeyBG(port, kind, key, extended, version, text);
    QTEST(text, "bg");
    PortKeyDSS(port, kind, key, extended, version, text);
    QTEST(text, "dss");
    PortKeyShift(port, kind, key, extended, version, text);
    QTEST(text, "shift");
}

void TestPortKeyTables::writtenNumbering() {
    QTemporaryDir dir;
    // The file object is declared after the directory, so it is destroyed and closed before the
    // directory is removed.
    const QString name = dir.filePath("keys.txt");
    QVERIFY(WritePortKeyFile(0, name));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The last line also ends in a newline, so the split yields one empty element more than the
    // 258 records. Checking the size first keeps the index 257 below in range.
    QCOMPARE(lines.size(), 129 * 2 + 1);
    // The file is opened without text mode, so the carriage return stays visible. A double bracket
    // opens a row at its first key and closes it at its last.
    QCOMPARE(lines[0], QByteArray("    {AKey:1,PP:0}((Aport:2;BG:1;DSS: 1;Shift:1;Entry:''),\r"));
    QCOMPARE(lines[1], QByteArray("    {AKey:2,PP:0} (Aport:2;BG:1;DSS: 2;Shift:1;Entry:'')),\r"));
    QCOMPARE(lines[257], QByteArray("    {AKey:2,PP:128} (Aport:4;BG:1;DSS: 3;Shift:2;Entry:'')),\r"));
    file.close();
    // Writing to the same name must replace the old content: 387 lines are expected, not 258 more.
    QVERIFY(WritePortKeyFile(2, name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), 129 * 3);
}

// No GUI application is created, so the test runs without a display. The moc include is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPortKeyTables)
#include "tst_portkeytables.moc"
