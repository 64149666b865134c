// The table accessor by kind: binding, reads and writes by field name, key lookups, the GLOBAL lock, and the
// kinds without a table.
#include "core/network/NetTables.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/store/TableLock.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// The tests follow the order the accessor needs: SetTable binds a kind to a folder, OpenTable
// opens it, and then fields are read or written by name. Results are mostly checked through the
// fixture, so that they show what is in the database and not what the accessor remembers.
class TestNetTables : public QObject {
    Q_OBJECT
private slots:
    void kindsWithoutTableDoNothing_data();
    void kindsWithoutTableDoNothing();
    void integerReadsOfBlankAndTextFields();
    void writesPostAtOnceAndAppendToAnEmptyTable();
    void keyLookupFindsTheRowOrKeepsThePosition();
    void theGlobalLockIsHeldUntilClosed();
    void aReadOnlyTableRefusesWrites();
    void walkingTheBoards();
    void theDialPlanWorkTableIsMadeOnce();
    void scratchQueryBindsItsValues();
};

void TestNetTables::kindsWithoutTableDoNothing_data() {
    QTest::addColumn<int>("kind");
    // WabeNet is a named kind, yet it has no table on this path; OpenWabeNetTable further down
    // handles it.
    QTest::newRow("wabenet") << int(TdtmNet::WabeNet);
    QTest::newRow("above 7") << 8;
    QTest::newRow("negative") << -1;
}

void TestNetTables::kindsWithoutTableDoNothing() {
    QFETCH(int, kind);
    StubNodeFixture node;
    TdtmNet net;
    // For such a kind the calls neither throw nor open anything. Eof is true at once, so a loop
    // over the records ends before its first pass; reads give blank or 0 and writes are dropped.
    net.SetTable(kind, node.NodeDir());
    net.OpenTable(kind, true);
    QVERIFY(!net.IsOpen(kind));
    QVERIFY(net.Eof(kind));
    QCOMPARE(net.GetFieldAsString(kind, "NETZ"), QString());
    QCOMPARE(net.GetFieldAsInteger(kind, "NETZ"), 0);
    net.SetFieldAsString(kind, "NETZ", "1");
    net.SetKeyField(kind, "Rufnummer", "100");
    QVERIFY(!net.GotoKey(kind));
    QVERIFY(net.Table(kind) == nullptr);
}

void TestNetTables::integerReadsOfBlankAndTextFields() {
    StubNodeFixture node;
    // The three values cover NULL, digits kept as text, and text with leading zeros.
    node.Exec("UPDATE GLOBAL SET EXT_TMR = NULL, ACL_APPL = '12', DECT_SYS = '0000000042'");
    TdtmNet net;
    net.SetTable(TdtmNet::Global, node.NodeDir());
    net.OpenTable(TdtmNet::Global, false);
    QCOMPARE(net.GetFieldAsInteger(TdtmNet::Global, "EXT_TMR"), 0);
    QCOMPARE(net.GetFieldAsString(TdtmNet::Global, "EXT_TMR"), QString());
    QCOMPARE(net.GetFieldAsInteger(TdtmNet::Global, "ACL_APPL"), 12);
    // The zeros in front survive a read as text, which a detour through a number would lose.
    QCOMPARE(net.GetFieldAsString(TdtmNet::Global, "DECT_SYS"), QString("0000000042"));
    // A wrong field name throws, so it cannot be mistaken for a NULL field, which reads as blank.
    QVERIFY_THROWS_EXCEPTION(StoreError, net.GetFieldAsString(TdtmNet::Global, "NO_SUCH_FIELD"));
}

void TestNetTables::writesPostAtOnceAndAppendToAnEmptyTable() {
    StubNodeFixture node;
    TdtmNet net;
    net.SetTable(TdtmNet::Global, node.NodeDir());
    net.OpenTable(TdtmNet::Global, false);
    net.SetFieldAsString(TdtmNet::Global, "EMC1", "17");
    net.SetFieldAsInteger(TdtmNet::Global, "FP_FREQ", 992);
    // The table is still open and no post was called, but the value is already in the database.
    QCOMPARE(node.Value("SELECT EMC1 FROM GLOBAL").toString(), QString("17"));
    QCOMPARE(node.Value("SELECT FP_FREQ FROM GLOBAL").toInt(), 992);

    // With no row to stand on, the first write has to add one. A write to an existing row changes
    // that row instead.
    node.Exec("DELETE FROM BRQNode");
    net.SetTable(TdtmNet::BrqNode, node.NodeDir());
    net.OpenTable(TdtmNet::BrqNode, false);
    QCOMPARE(net.RecordCount(TdtmNet::BrqNode), 0);
    net.SetFieldAsInteger(TdtmNet::BrqNode, "NodeNr", 5);
    QCOMPARE(node.Value("SELECT COUNT(*) FROM BRQNode").toInt(), 1);
    QCOMPARE(node.Value("SELECT NodeNr FROM BRQNode").toInt(), 5);
}

void TestNetTables::keyLookupFindsTheRowOrKeepsThePosition() {
    StubNodeFixture node;
    node.AddSubscriber("3001", 1, 1);
    node.AddSubscriber("3002", 1, 2);
    TdtmNet net;
    net.SetTable(TdtmNet::User, node.NodeDir());
    net.OpenTable(TdtmNet::User, false);
    // SetKeyField only prepares the search; GotoKey carries it out and moves.
    net.SetKeyField(TdtmNet::User, "Rufnummer", "3002");
    QVERIFY(net.GotoKey(TdtmNet::User));
    QCOMPARE(net.GetFieldAsInteger(TdtmNet::User, "Port"), 2);
    net.SetKeyField(TdtmNet::User, "Rufnummer", "9999");
    QVERIFY(!net.GotoKey(TdtmNet::User));
    // After the failed search the table still stands on 3002. A caller that ignores the result
    // would go on to read or write that subscriber.
    QCOMPARE(net.GetFieldAsString(TdtmNet::User, "Rufnummer"), QString("3002"));
}

void TestNetTables::theGlobalLockIsHeldUntilClosed() {
    StubNodeFixture node;
    // Counts are compared with this starting value, because the process may already hold the lock
    // elsewhere.
    const int before = TableLock::HoldersInProcess(node.NodeDir(), "GLOBAL");
    {
        // The block ends the life of net before the last count, which shows that its destruction
        // releases the lock taken by the second open.
        TdtmNet net;
        net.SetTable(TdtmNet::Global, node.NodeDir());
        net.OpenTable(TdtmNet::Global, true);
        QCOMPARE(TableLock::HoldersInProcess(node.NodeDir(), "GLOBAL"), before + 1);
        net.CloseTable(TdtmNet::Global);
        QCOMPARE(TableLock::HoldersInProcess(node.NodeDir(), "GLOBAL"), before);
        // Other kinds take no lock; the instance's end closes what is open.
        net.SetTable(TdtmNet::Krmb, node.NodeDir());
        net.OpenTable(TdtmNet::Krmb, true);
        QCOMPARE(TableLock::HoldersInProcess(node.NodeDir(), "GLOBAL"), before);
        net.OpenTable(TdtmNet::Global, true);
    }
    QCOMPARE(TableLock::HoldersInProcess(node.NodeDir(), "GLOBAL"), before);
}

void TestNetTables::aReadOnlyTableRefusesWrites() {
    StubNodeFixture node;
    TdtmNet net;
    net.SetTable(TdtmNet::Global, node.NodeDir());
    // The second argument asks for the lock, the third for read-only access.
    net.OpenTable(TdtmNet::Global, false, true);
    QVERIFY_THROWS_EXCEPTION(StoreError, net.SetFieldAsString(TdtmNet::Global, "EMC1", "17"));
    // The exception alone would not prove that nothing was stored, so the value is read back.
    QVERIFY(node.Value("SELECT EMC1 FROM GLOBAL").toString() != QString("17"));
}

void TestNetTables::walkingTheBoards() {
    StubNodeFixture node;
    // The boards are added as 3, then 1, and are expected as 1, 3: the walk follows the board
    // number, not the order of adding.
    node.AddBoard(3, "30");
    node.AddBoard(1, "10");
    TdtmNet net;
    net.SetTable(TdtmNet::Krmb, node.NodeDir());
    net.OpenTable(TdtmNet::Krmb, false);
    QStringList seen;
    for (net.First(TdtmNet::Krmb); !net.Eof(TdtmNet::Krmb); net.Next(TdtmNet::Krmb))
        seen << net.GetFieldAsString(TdtmNet::Krmb, "KRMB");
    QCOMPARE(seen, QStringList({"1", "3"}));
    QCOMPARE(net.Table(TdtmNet::Krmb)->TableName().toUpper(), QString("KRMB"));
}

void TestNetTables::theDialPlanWorkTableIsMadeOnce() {
    StubNodeFixture node;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/")); // its Data/Empty
    // The table is dropped first, so the open below has to make it from the empty template.
    FolderDatabase(node.NodeDir()).DeleteTable("WABENet");
    TdtmNet net;
    QVERIFY(net.OpenWabeNetTable(node.NodeDir()));
    QVERIFY(net.StoreWabeNet("4711", "3", "1"));
    QVERIFY(net.StoreWabeNet("4711", "5", "0")); // the same call number: updated, not added
    QVERIFY(net.StoreWabeNet("4712", "3", "1"));
    // The second open must find the table and keep its rows; making it again would lose what was
    // stored above.
    QVERIFY(net.OpenWabeNetTable(node.NodeDir()));
    FolderDatabase db(node.NodeDir(), FolderDatabase::Mode::ReadOnly);
    // The inner SELECT sorts the rows before they are put together, so the text can be compared.
    // 4711 appears once, with the values of its second write.
    QCOMPARE(db.QueryValue("SELECT group_concat(CallNum || '=' || DBNum || '/' || Status) FROM "
                           "(SELECT * FROM WABENet ORDER BY CallNum)")
                 .toString(),
             QString("4711=5/0,4712=3/1"));
    // A folder that does not exist is reported by false, not by an exception.
    QVERIFY(!net.OpenWabeNetTable(node.NodeDir() + "/fehlt"));
}

void TestNetTables::scratchQueryBindsItsValues() {
    StubNodeFixture node;
    // The doubled quote stands for one quote in the stored value. The query below must match this
    // text as a bound value; pasted into the statement, its quote would end the literal early.
    FolderDatabase(node.NodeDir())
        .Exec("INSERT INTO KRMB (KRMB, PREFIX) VALUES (1, 'x''; DROP TABLE KRMB; --')");
    TdtmNet net;
    QVERIFY(net.OpenTmpQuery(node.NodeDir(), "SELECT KRMB FROM KRMB WHERE PREFIX = ?",
                             {"x'; DROP TABLE KRMB; --"}));
    QCOMPARE(net.TmpQuery().RecordCount(), 1);
    QCOMPARE(net.TmpQuery().FieldByName("KRMB").AsInteger(), 1);
    // Values are bound in the order of the question marks: 32 is the status, 1 the board.
    QVERIFY(net.ExecTmpQuery(node.NodeDir(), "UPDATE KRMB SET Status = ? WHERE KRMB = ?", {32, 1}));
    QVERIFY(net.OpenTmpTable(node.NodeDir(), "KRMB"));
    QCOMPARE(net.TmpTable().FieldByName("Status").AsInteger(), 32);
    // An unknown column or table gives false here, while an unknown field name on an open table
    // throws.
    QVERIFY(!net.OpenTmpQuery(node.NodeDir(), "SELECT Unbekannt FROM KRMB"));
    QVERIFY(!net.OpenTmpTable(node.NodeDir(), "Unbekannt"));
}

QTEST_GUILESS_MAIN(TestNetTables)
#include "tst_nettables.moc"
