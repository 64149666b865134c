// The hand administration of dummy subscribers: its refusals, blocks, deletion, and the journal lines that go
// with every dummy row, both or neither.
#include "core/app/DummyAdmin.h"
#include "core/boards/DummyList.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QDir>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Each test, and each data row, gets its own node and its own scripted user interface from init(),
// so pools, journals and messages do not carry over. Refusals are judged by the German text shown
// as well as by the return value.
class TestDummyAdmin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numbersInUseAreRefused_data();
    void numbersInUseAreRefused();
    void aBlockAddsTheFreeNumbers();
    void aBlockEndingBelowItsStartDoesNothing();
    void deletingFreeAndUsedDummies();
    void aJournalThatCannotBeWrittenStoresNoDummy_data();
    void aJournalThatCannotBeWrittenStoresNoDummy();
    void aReadOnlyNodeIsNotWritten();

private:
    // Reads the pool afresh from the node folder and gives "number/status", such as "500/1" for a
    // dummy in use. A node without a pool gives an empty list, so this alone cannot tell a missing
    // table from an empty one.
    QStringList Dummies();
    QStringList Journal() { return StubNode::Lines(node_->NodeFile("DELTA.ZDV")); }
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestDummyAdmin::init() {
    // The user interface is made before the node, and cleanup() drops them the other way round, so
    // it is in place for as long as the fixture lives.
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<StubNodeFixture>();
    // The two dial-plan templates as the shipped set words them.
    const QString create = node_->Templates().File(Tpltlnwabe, false);
    const QString remove = node_->Templates().File(Tpltlnlwabe, false);
    // If both templates led to one path, the second write would replace the first and additions
    // would be journalled with the deletion's text.
    QVERIFY(create != remove);
    TestEnvironment::WriteFile(create, "/* dial plan entry\r\nEINR-WABE:$RUFNU$,,,TLN,NEIN;\r\n");
    TestEnvironment::WriteFile(remove, "LOESCH-WABE:$RUFNU$;\r\n");
    node_->AddBoard(1, "20");
    // Of these two, 3001 is live and -3002 marks a deleted one. The minus belongs to the number,
    // so plain 3002 is still free, as the block test relies on.
    node_->AddSubscriber("3001", 1, 88);
    node_->AddSubscriber("-3002", 1, 89, 1, 16385); // deleted, not yet generated away
    // Messages raised while the node was set up are dropped, so that the tests can compare exact
    // counts.
    ui_->Clear();
}

void TestDummyAdmin::cleanup() {
    node_.reset();
    ui_.reset();
}

QStringList TestDummyAdmin::Dummies() {
    QStringList rows;
    for (const DummyRow& r : LoadDummyRows(node_->NodeDir()))
        rows << r.number + "/" + r.status;
    return rows;
}

void TestDummyAdmin::numbersInUseAreRefused_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("withDummies");
    // This row runs before any dummy exists, so the refusal must come from the subscribers alone
    // and must work without a pool table.
    QTest::newRow("subscriber, no pool yet") << "3001" << false;
    QTest::newRow("deleted subscriber") << "-3002" << true;
    QTest::newRow("dummy") << "4000" << true;
}

void TestDummyAdmin::numbersInUseAreRefused() {
    QFETCH(QString, number);
    QFETCH(bool, withDummies);
    if (withDummies) {
        QVERIFY(AddDummy(node_->NodeDir(), "4000"));
        // Leaves -3002 as the only one of init()'s subscribers, next to the dummy 4000.
        node_->Exec("DELETE FROM USER WHERE Rufnummer = '3001'");
        // Adding 4000 made a journal. It is removed so that the last check, that none exists,
        // shows the refused addition wrote nothing.
        QFile::remove(node_->NodeFile("DELTA.ZDV"));
    }
    const QStringList before = Dummies();
    QVERIFY(!AddDummy(node_->NodeDir(), number));
    QCOMPARE(ui_->Texts(),
             QStringList{"Der Dummy " + number +
                         " kann nicht hinzugefügt werden, da die Rufnummer schon vergeben ist."});
    QCOMPARE(ui_->Messages().first().caption, QString("Dummy hinzufügen"));
    QCOMPARE(Dummies(), before);
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

void TestDummyAdmin::aBlockAddsTheFreeNumbers() {
    node_->AddSubscriber("3003", 1, 90);
    node_->AddSubscriber("3007", 1, 91);
    // The journal is made by the first addition.
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
    // Both ends belong to the block: 3000 to 3009 are ten numbers, 3001, 3003 and 3007 are taken,
    // so seven are added. A number in use is reported and passed over and does not end the block.
    QCOMPARE(AddDummyBlock(node_->NodeDir(), 3000, 3009), 7);
    QCOMPARE(ui_->Texts().size(), 3);
    // The messages come in rising order of the numbers: 3001, then 3003, then 3007.
    QVERIFY(ui_->Texts()[1].startsWith("Der Dummy 3003 "));
    QCOMPARE(Dummies(), (QStringList{"3000/0", "3002/0", "3004/0", "3005/0", "3006/0", "3008/0", "3009/0"}));
    QCOMPARE(Journal(), (QStringList{"EINR-WABE:3000,,,TLN,NEIN;", "EINR-WABE:3002,,,TLN,NEIN;",
                                     "EINR-WABE:3004,,,TLN,NEIN;", "EINR-WABE:3005,,,TLN,NEIN;",
                                     "EINR-WABE:3006,,,TLN,NEIN;", "EINR-WABE:3008,,,TLN,NEIN;",
                                     "EINR-WABE:3009,,,TLN,NEIN;"}));
}

void TestDummyAdmin::aBlockEndingBelowItsStartDoesNothing() {
    QCOMPARE(AddDummyBlock(node_->NodeDir(), 3010, 3005), 0);
    QVERIFY(ui_->Messages().isEmpty());
    QVERIFY(Dummies().isEmpty());
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

void TestDummyAdmin::deletingFreeAndUsedDummies() {
    // The second argument is a position in the list of dummies, counted from 0, not a number; an
    // empty pool is refused with a message of its own.
    QVERIFY(!DeleteDummy(node_->NodeDir(), 0));
    QCOMPARE(ui_->Texts(), QStringList{"Kein Dummy vorhanden"});
    QCOMPARE(ui_->Messages().first().caption, QString("Dummy löschen"));
    ui_->Clear();
    QVERIFY(AddDummy(node_->NodeDir(), "500"));
    QVERIFY(AddDummy(node_->NodeDir(), "501"));
    // A dummy that holds a port stays.
    node_->Exec("UPDATE Dummy SET Status = 1, KRMB = 1 WHERE RUFNU = '500'");
    QVERIFY(!DeleteDummy(node_->NodeDir(), 0));
    QCOMPARE(ui_->Texts(), QStringList{"Der Dummy kann nicht gelöscht werden, da er verwendet wird"});
    // Position 1 is 501, because the refused deletion left 500 at position 0.
    QVERIFY(DeleteDummy(node_->NodeDir(), 1));
    QCOMPARE(Dummies(), QStringList{"500/1"});
    // The refused deletion leaves no line: two additions and one deletion make three.
    QCOMPARE(Journal(),
             (QStringList{"EINR-WABE:500,,,TLN,NEIN;", "EINR-WABE:501,,,TLN,NEIN;", "LOESCH-WABE:501;"}));
}

void TestDummyAdmin::aJournalThatCannotBeWrittenStoresNoDummy_data() {
    QTest::addColumn<bool>("earlierDummies");
    QTest::newRow("pool made now") << false;
    QTest::newRow("pool with earlier dummies") << true;
}

void TestDummyAdmin::aJournalThatCannotBeWrittenStoresNoDummy() {
    QFETCH(bool, earlierDummies);
    if (earlierDummies) QVERIFY(AddDummy(node_->NodeDir(), "600"));
    // The earlier addition may have left a journal file, and mkdir fails while a file holds the
    // name.
    QFile::remove(node_->NodeFile("DELTA.ZDV"));
    // A folder in the journal's place: it cannot be appended to.
    QVERIFY(QDir(node_->NodeDir()).mkdir("DELTA.ZDV"));
    QVERIFY(!AddDummy(node_->NodeDir(), "601"));
    QCOMPARE(ui_->Messages().size(), 1);
    QVERIFY(ui_->Texts().first().startsWith(
        "Der Dummy wurde nicht hinzugefügt, da ein Fehler bei der generierung von WABE aufgetreten ist."));
    // The pool this call would have made is gone again; one that held dummies keeps them.
    FolderDatabase db(node_->NodeDir(), FolderDatabase::Mode::ReadOnly);
    // Asked of the database itself, since Dummies() is empty both for a missing table and for an
    // empty one. A pool made by the failed call must be gone entirely.
    QCOMPARE(db.TableExists("Dummy"), earlierDummies);
    QCOMPARE(Dummies(), earlierDummies ? QStringList{"600/0"} : QStringList{});
}

void TestDummyAdmin::aReadOnlyNodeIsNotWritten() {
    // Set on the session, while the folder itself stays writable, so the refusal has to come from
    // the program's own check.
    node_->Session().SetReadOnly(true);
    QVERIFY(!AddDummy(node_->NodeDir(), "700"));
    QCOMPARE(ui_->Messages().size(), 1);
    FolderDatabase db(node_->NodeDir(), FolderDatabase::Mode::ReadOnly);
    QVERIFY(!db.TableExists("Dummy"));
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

QTEST_GUILESS_MAIN(TestDummyAdmin)
#include "tst_dummyadmin.moc"
