// The dummy pool's table: its definition, made only when missing, and which numbers count as taken.
#include "core/boards/DummyList.h"
#include "core/db/DummyTable.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Runs the dummy-pool functions against a stub node directory that is built anew for each test and
// holds the database they read. The definition in code is compared with the shipped schema, the
// table is created and read back, and a number is looked up among subscribers and pool rows. Cases
// with and without the pool table matter alike, because a node may not have it.
class TestDummyList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void definitionMatchesTheSchema();
    void tableIsMadeOnlyWhenMissing();
    void numberInUse_data();
    void numberInUse();

private:
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestDummyList::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<StubNodeFixture>();
}

// Takes down in reverse order of init(), so the scripted interface outlives the node fixture.
void TestDummyList::cleanup() {
    node_.reset();
    ui_.reset();
}

// The same table is defined twice, in code and in the schema folder of the source tree, so a field
// or key changed in one place must be changed in the other.
void TestDummyList::definitionMatchesTheSchema() {
    const Schema schema = Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema"));
    const SchemaTable* shipped = schema.Find("Dummy");
    QVERIFY(shipped);
    QCOMPARE(DummyTableDef().fields, shipped->def.fields);
    QCOMPARE(DummyTableDef().primaryKey, shipped->def.primaryKey);
}

void TestDummyList::tableIsMadeOnlyWhenMissing() {
    QVERIFY(LoadDummyRows(node_->NodeDir()).isEmpty());
    FolderDatabase db(node_->NodeDir());
    QVERIFY(EnsureDummyTable(db));
    node_->Exec("INSERT INTO Dummy (last_RUFNU, RUFNU, Status, KRMB) VALUES ('3001', '900', 1, 4)");
    // The second call finds the table and returns false; the row inserted before it must survive.
    QVERIFY(!EnsureDummyTable(db));
    const QList<DummyRow> rows = LoadDummyRows(node_->NodeDir());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(QStringList({rows[0].lastNumber, rows[0].number, rows[0].board, rows[0].status}),
             (QStringList{"3001", "900", "4", "1"}));
}

void TestDummyList::numberInUse_data() {
    QTest::addColumn<bool>("withPool");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("used");
    QTest::newRow("subscriber, no pool") << false << "3001" << true;
    QTest::newRow("deleted subscriber") << true << "-3002" << true;
    QTest::newRow("dummy") << true << "900" << true;
    // "300" only begins "3001", so the whole number has to match.
    QTest::newRow("prefix of a number is free") << true << "300" << false;
    QTest::newRow("free, no pool") << false << "900" << false;
}

void TestDummyList::numberInUse() {
    QFETCH(bool, withPool);
    QFETCH(QString, number);
    QFETCH(bool, used);
    node_->AddBoard(1, "20");
    node_->AddSubscriber("3001", 1, 88);
    node_->AddSubscriber("-3002", 1, 89, 1, 16385);
    if (withPool) {
        FolderDatabase db(node_->NodeDir());
        EnsureDummyTable(db);
        // The row has no KRMB value and status 0, yet its number counts as taken.
        node_->Exec("INSERT INTO Dummy (RUFNU, Status) VALUES ('900', 0)");
    }
    QCOMPARE(IsNumberInUse(node_->NodeDir(), number), used);
}

QTEST_GUILESS_MAIN(TestDummyList)
#include "tst_dummylist.moc"
