// Rows changed by their rowid: exactly the rows named (and meeting the condition) change, each once, however
// they lie: side by side, apart, or both.
#include "core/generate/RowidUpdate.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QTemporaryDir>
#include <QTest>

using namespace cordavo;

// Drives RowidUpdate against a real table: rowids are collected with Add, and Flush applies the
// change to them inside an open transaction. The data slot supplies rowid lists of differing
// shape, the first test reads back a counter from each row, and the second makes the change fail
// on purpose. The counter is incremented rather than set to a fixed value, which is what makes a
// double change visible.
class TestRowidUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namedRowsChangeOnce_data();
    void namedRowsChangeOnce();
    void failedGroupIsReported();
};

void TestRowidUpdate::namedRowsChangeOnce_data() {
    QTest::addColumn<QList<qint64>>("rows");
    QList<qint64> run, apart, mixed, many;
    for (qint64 r = 10; r <= 60; ++r)
        run << r;
    for (qint64 r = 1; r <= 300; r += 3)
        apart << r;
    mixed << 2 << 5 << run << 70 << 71 << 72 << 250 << 251 << 252 << 253 << 254 << 255 << 256 << 257 << 300;
    for (qint64 r = 1; r <= 300; ++r)
        if (r % 50 != 0) many << r; // runs broken every fifty rows
    QTest::newRow("none") << QList<qint64>();
    QTest::newRow("one") << QList<qint64>{7};
    QTest::newRow("a run") << run;
    QTest::newRow("apart, more than a group") << apart;
    // The run 10 to 60 stands in both lists, so this case mixes duplicates with the missing order.
    QTest::newRow("runs and single rows, unsorted") << QList<qint64>{300, 72, 5, 2, 71, 70} + run + mixed;
    QTest::newRow("named twice") << QList<qint64>{4, 4, 9, 9, 9} + run + run + apart + apart + apart;
    QTest::newRow("long runs") << many;
    // The table holds rowids 1 to 300, so no counter may move here.
    QTest::newRow("rows that do not exist")
        << QList<qint64>{0, -1, 301, 302, 303, 304, 305, 306, 307, 308, 309};
}

void TestRowidUpdate::namedRowsChangeOnce() {
    QFETCH(QList<qint64>, rows);
    QTemporaryDir dir;
    FolderDatabase db(dir.path(), FolderDatabase::Mode::Create);
    db.Exec("CREATE TABLE T (N INTEGER, Hits INTEGER, Locked INTEGER)");
    db.Exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
            "INSERT INTO T (rowid, N, Hits, Locked) SELECT n, n, 0, n % 7 = 0 FROM r");
    Transaction tx(db); // as in a generation: one transaction
    RowidUpdate update(db, "T", "Hits = Hits + 1", "Locked = 0");
    for (const qint64 r : rows)
        update.Add(r);
    update.Flush();
    update.Flush(); // nothing is left to change twice
    for (int r = 1; r <= 300; ++r) {
        // Row 14 stays at 0 even when named, since 14 % 7 is 0 and the row is locked; row 15 goes
        // to 1 if named.
        const int expected = rows.contains(r) && r % 7 != 0 ? 1 : 0;
        QCOMPARE(db.QueryValue("SELECT Hits FROM T WHERE rowid = ?", {r}).toInt(), expected);
    }
}

void TestRowidUpdate::failedGroupIsReported() {
    QTemporaryDir dir;
    FolderDatabase db(dir.path(), FolderDatabase::Mode::Create);
    db.Exec("CREATE TABLE T (N INTEGER NOT NULL)");
    db.Exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 40) "
            "INSERT INTO T (rowid, N) SELECT n, n FROM r");
    Transaction tx(db);
    // Every row fails the change; the flush reports it and forgets the rows.
    RowidUpdate update(db, "T", "N = NULL");
    // Runs of three and eleven rows and one single row, 15 in all, so the failure meets both
    // shapes.
    for (qint64 r : {1, 2, 3, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 35})
        update.Add(r);
    QVERIFY_THROWS_EXCEPTION(StoreError, update.Flush());
    // Had the failed flush kept its rows, this call would throw again and end the test.
    update.Flush();
    QCOMPARE(db.QueryValue("SELECT count(*) FROM T WHERE N IS NULL").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestRowidUpdate)
#include "tst_rowidupdate.moc"
