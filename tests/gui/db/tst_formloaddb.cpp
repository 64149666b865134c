// The load dialog: a backup folder lists its nodes and loads the chosen ones; a complete store lists its
// networks and nodes on the second page; the store's own folder offers nothing.
#include "core/base/Switches.h"
#include "core/db/DbUpdate.h"
#include "gui/db/FormLoaddb.h"
#include "gui/db/ShownRun.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Builds backup folders and stores on disk, shows the load dialog on them and checks what it lists
// and what arrives in the store. A node folder is a copy of the program's empty database plus a
// user.dat whose first line is the name. Loading takes two steps: btnLoad accepts the dialog, then
// LoadStagedDatabases() does the work. The TdtmDBUpdate object given to both carries the choice
// from one to the other, so it has to be the same one. FolderPath is set before show().
void node(const QString& folder, const QString& name) {
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", folder);
    TestEnvironment::WriteFile(folder + "/user.dat", (name + "\n \nNotiz\nDatum : 01.02.03\n").toUtf8());
}

// Keeps the order shown, so a comparison with the result checks the sorting as well.
QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestFormLoaddb : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also after one that a failed check has left
    // early.
    void cleanup() { SetCurrentNode(nullptr); }
    void singleNodesFromABackupFolder();
    void completeStorePageListsNetworksFirst();
    void programStoreCataloguesComeBackFromTheirBackup();
};

void TestFormLoaddb::singleNodesFromABackupFolder() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Hansa");
    const QString backup = fx.Env().Root() + "/bk";
    node(backup + "/User7.DB", "Hansa");
    node(backup + "/User8.DB", "Kiel");
    TdtmDBUpdate dtm(Program().Profile());
    TfrmLoaddb dialog(dtm);
    dialog.FolderPath = backup;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QListWidget*>("lstNode");
    QCOMPARE(items(list), QStringList({"Hansa", "Kiel"}));
    auto* load = dialog.findChild<QPushButton*>("btnLoad");
    QVERIFY(load->isEnabled());
    // Just the first entry is chosen; "Kiel" must not turn up in the store.
    list->setCurrentItem(list->item(0));
    QVERIFY(dialog.findChild<QPlainTextEdit*>("mmoNode")->toPlainText().contains("Name        : Hansa"));
    load->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    ShownRun run;
    LoadStagedDatabases(dtm, false, run.watch);
    // The name "Hansa" and number 1 are taken, so the loaded node becomes "Hansa_0" with number 2.
    // Its number 7 from the backup folder is not kept.
    QCOMPARE(fx.CatalogueRows(), QStringList({"Hansa=1", "Hansa_0=2"}));

    // The store's own folder offers nothing.
    dialog.SelectFolder(WithoutTrailingSlash(fx.DataDir()));
    QCOMPARE(list->count(), 0);
    QVERIFY(!load->isEnabled());
}

void TestFormLoaddb::completeStorePageListsNetworksFirst() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString store = fx.Env().Root() + "/other/Data";
    QDir().mkpath(store);
    {
        // The inner block closes both databases before the dialog opens the store.
        FolderDatabase program(Program().ProgramFolder() + "Data", FolderDatabase::Mode::ReadOnly);
        FolderDatabase catalogue(store, FolderDatabase::Mode::Create);
        // The table layouts come from the program's own store, which gives the inserts below their
        // tables.
        CopyTable(program, "ZDV", catalogue);
        CopyTable(program, "NET", catalogue);
        catalogue.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES ('Alpha', 1)");
        catalogue.Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('Ring', 1)");
    }
    // The folder number has to match the catalogue row: DB_COUNT 1 belongs to User1.DB, and
    // NET_COUNT 1 to Net1.DB below.
    node(store + "/User1.DB", "Alpha");
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", store + "/Net1.DB");
    TestEnvironment::WriteFile(store + "/Net1.DB/net.dat", "Ring\n \nDatum : x\nZeit  : y\n");
    TdtmDBUpdate dtm(Program().Profile());
    TfrmLoaddb dialog(dtm);
    dialog.FolderPath = store;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The load button follows the page shown. Nothing is selected on this one, yet the button is
    // enabled, because a complete store is loaded as a whole.
    dialog.findChild<QTabWidget*>("pgeLoad")->setCurrentIndex(1);
    QCOMPARE(items(dialog.findChild<QListWidget*>("lstdbNodes")), QStringList({"_Netz: Ring", "Alpha"}));
    auto* load = dialog.findChild<QPushButton*>("btnLoad");
    QVERIFY(load->isEnabled());
    load->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.MergedStore());
    ShownRun run;
    // The true passed here goes with MergedStore(); the test of single nodes passes false.
    QVERIFY(LoadStagedDatabases(dtm, true, run.watch).ok);
    QCOMPARE(fx.CatalogueRows(), QStringList({"Alpha=1"}));
    QCOMPARE(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString(), QString());
}

void TestFormLoaddb::programStoreCataloguesComeBackFromTheirBackup() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    ParseSwitches({"/NOWTS"});
    const QString shipped = Program().ProgramFolder();
    const QString program = fx.Env().Root() + "/program/";
    const QString data = program + "Data";
    // The program's store lost its catalogues; its other tables and the backup are there.
    FolderDatabase(data, FolderDatabase::Mode::Create).Exec("CREATE TABLE KEEP (A TEXT)");
    {
        FolderDatabase from(shipped + "Data", FolderDatabase::Mode::ReadOnly);
        FolderDatabase backup(data + "/SavZdvDB", FolderDatabase::Mode::Create);
        CopyTable(from, "ZDV", backup);
        CopyTable(from, "NET", backup);
        backup.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES ('Alpha', 1)");
        backup.Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('Ring', 1)");
    }
    node(data + "/User1.DB", "Alpha");
    CopyFolderDatabase(shipped + "Data/Empty", data + "/Net1.DB");
    TestEnvironment::WriteFile(data + "/Net1.DB/net.dat", "Ring\n \nDatum : x\nZeit  : y\n");
    TdtmDBUpdate dtm(Program().Profile());
    // From here the dialog takes the test's folder for the program's own store. The copies above
    // need the shipped folder and therefore come first.
    Program().SetProgramFolder(program);
    TfrmLoaddb dialog(dtm);
    dialog.FolderPath = data;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QTabWidget*>("pgeLoad")->setCurrentIndex(1);
    // Set back before the comparisons, which leave the function when they fail. The catalogues
    // have to be restored by this point.
    Program().SetProgramFolder(shipped);
    QCOMPARE(items(dialog.findChild<QListWidget*>("lstdbNodes")), QStringList({"_Netz: Ring", "Alpha"}));
    QVERIFY(dialog.findChild<QPushButton*>("btnLoad")->isEnabled());
    FolderDatabase restored(data, FolderDatabase::Mode::ReadOnly);
    // The table is still there, so the catalogues were added to the store and did not replace it.
    QVERIFY(restored.TableExists("KEEP"));
    QCOMPARE(restored.QueryValue("SELECT DB_NAME FROM ZDV").toString(), QString("Alpha"));
}

QTEST_MAIN(TestFormLoaddb)
#include "tst_formloaddb.moc"
