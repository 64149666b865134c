// Loading node databases from a backup folder and merging a complete store: names and numbers free in the
// store, rename commands for a node that got a new name, conversion on the way in, names from outside checked
// before they are used, and all or nothing where a whole store or network comes in.
#include "core/base/MainSession.h"
#include "core/db/DbSelect.h"
#include "core/db/DbUpdate.h"
#include "core/db/LoadDatabases.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"
#include "support/FolderSnapshot.h"
#include "support/ForbiddenUserInterface.h"
#include "support/NodeStoreFixture.h"
#include "support/OlderStructure.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowRun.h"

#include <QDir>
#include <QDirIterator>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

const Schema& schema() {
    return SourceSchema(QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema"));
}

// Writes the description file of a node or network: the name in the first line, then a blank line,
// a note and a date. Lines end in "\n" here, while a load that renames writes them back with
// "\r\n".
void writeDat(const QString& folder, const QString& file, const QString& name) {
    TestEnvironment::WriteFile(folder + "/" + file, (name + "\n \nNotiz\nDatum : 01.02.03\n").toUtf8());
}

// A node of the current structure in folder, with one generated board of prefix 71.
void currentNode(const QString& folder, const QString& name) {
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", folder);
    FolderDatabase db(folder);
    // NETZ names a network that the receiving store does not have, so a test can see that loading
    // clears it.
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, NETZ = '4'");
    // The prefix reappears in the command written for a renamed node, as RUFNU=7100.
    db.Exec("INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (1, '71', 1)");
    writeDat(folder, "user.dat", name);
}

// Builds a node of structure 55, which has to be converted on its way into the store.
void olderNode(const QString& folder, const QString& name) {
    BuildOlderFolder(schema(), {"node", "network"}, NodeStructure(55), folder);
    writeDat(folder, "user.dat", name);
}

QString text(const QString& path) {
    return QString::fromUtf8(TestEnvironment::ReadFile(path));
}

// Opens read-only, so that looking at a folder cannot change what a later snapshot compares.
QVariant valueIn(const QString& folder, const QString& sql) {
    FolderDatabase db(ResolvePath(folder), FolderDatabase::Mode::ReadOnly);
    return db.QueryValue(sql);
}

// Gives one string per row with the fields joined by "|", for example "N1_0|2"; the order is that
// of the query.
QStringList rowsIn(const QString& folder, const QString& sql) {
    FolderDatabase db(ResolvePath(folder), FolderDatabase::Mode::ReadOnly);
    Query q(db, sql);
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i)
            values << q.Fields(i).AsString();
        rows << values.join("|");
    }
    return rows;
}

// Search, load and register single nodes of a backup folder as the load dialog's first page does, watched
// by run (a window's by default).
LoadResult loadBackup(const QString& folder, RunWatch& run) {
    TdtmDBUpdate dtm(Program().Profile());
    TSuchKnotenList found;
    QStringList names, dirs;
    // The results of the search and of LoadMarked are dropped: the tests judge a load by the
    // result of its last step, which registers the nodes.
    found.Search(folder, false, names, dirs, TSuchKnotenList::Nodes, run.fb);
    found.MarkAll();
    found.LoadMarked(dtm, run);
    return LoadStagedDatabases(dtm, false, run);
}

LoadResult loadBackup(const QString& folder) {
    WindowRun run;
    return loadBackup(folder, run.watch);
}

// A backup folder of fx with an older node "Alt" whose conversion fails and a current node "Neu".
QString backupWhoseOlderNodeFails(NodeStoreFixture& fx) {
    const QString backup = fx.Env().Root() + "/bk/";
    olderNode(backup + "User2.DB", "Alt");
    currentNode(backup + "User3.DB", "Neu");
    // Fails a conversion at its "types" step. A node of the current structure needs no conversion
    // and so gets past the hook. The hook stays installed after this function returns, until
    // cleanup() removes it.
    SetConversionStepHook([](const QString&, const QString& step) {
        if (step == "types") throw StoreError("injected failure");
    });
    return backup;
}

// The renaming prompt a window installs while it loads.
void promptForNewNames() {
    // Passes the question on to the installed user interface, so a scripted answer decides the new
    // name or cancels.
    SetNewNameAsker([](const QString& message, QString& name, const QStringList&) {
        return Ui().PromptText("Neuer Knotenname", message, name);
    });
}

// A complete store: catalogues, nodes Alpha (1) and Beta (2), networks N1 (1: both) and N2 (2: Beta).
QString completeStore(const QString& root) {
    const QString s = root + "/store/";
    QDir().mkpath(s);
    {
        // The scope closes both databases before the folders are filled; the tables themselves
        // come from the program's own data folder.
        FolderDatabase program(Program().ProgramFolder() + "Data", FolderDatabase::Mode::ReadOnly);
        FolderDatabase catalogue(s, FolderDatabase::Mode::Create);
        CopyTable(program, "ZDV", catalogue);
        CopyTable(program, "NET", catalogue);
        catalogue.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES ('Alpha', 1), ('Beta', 2)");
        catalogue.Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('N1', 1), ('N2', 2)");
    }
    currentNode(s + "User1.DB", "Alpha");
    // Replaces the 4 written by currentNode, so that Alpha belongs to N1 of this store. The
    // temporary database closes at the end of the statement.
    FolderDatabase(s + "User1.DB").Exec("UPDATE GLOBAL SET NETZ = '1'");
    olderNode(s + "User2.DB", "Beta");
    for (int n : {1, 2}) {
        const QString net = s + QString("Net%1.DB").arg(n);
        CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", net);
        writeDat(net, "net.dat", QString("N%1").arg(n));
        FolderDatabase db(net);
        if (n == 1) {
            db.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Alpha', 1, 1), ('Beta', "
                    "2, 1)");
            // The two rows run in opposite directions, so swapped or half-mapped numbers would
            // show after a merge. NUMBER stays unchanged there and gives the checks a fixed order.
            db.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER) VALUES (1, 2, '5'), (2, 1, '6')");
            db.Exec("INSERT INTO NODETAB (BRQ, NodeCount) VALUES (1, 1), (2, 2)");
        } else {
            db.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Beta', 2, 1)");
            db.Exec("INSERT INTO NODETAB (BRQ, NodeCount) VALUES (1, 2)");
        }
    }
    return s;
}

// Brings in a complete store in two steps: MergeCompleteDb prepares everything in dtm's staging
// area, then LoadStagedDatabases takes it over into the live store. If the first step fails, its
// result is returned and the second is not started.
LoadResult mergeStore(const QString& source) {
    TdtmDBUpdate dtm(Program().Profile());
    WindowRun run;
    const LoadResult merged = MergeCompleteDb(dtm, source, run.watch);
    if (!merged) return merged;
    return LoadStagedDatabases(dtm, true, run.watch);
}

// The live store of fx: Alpha (1) and the network N1 (1).
void liveStore(NodeStoreFixture& fx) {
    // Both the node name and the network name, with their number 1, also occur in completeStore,
    // so a merge has to rename and renumber on both levels.
    fx.AddNode(1, "Alpha");
    const QString net = fx.DataDir() + "Net1.DB";
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", net);
    writeDat(net, "net.dat", "N1");
    FolderDatabase catalogue(fx.DataDir());
    catalogue.Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('N1', 1)");
}

} // namespace

// Loads node backups and complete stores into a fixture's live store and checks what arrives:
// names, numbers, references between tables, and the state left after a failure. Most tests go
// through loadBackup or mergeStore, which stage the data first and register it afterwards.
// Failures are injected through step hooks that throw. The later tests check threads and
// reporting, where a load may speak through the watch it was given.
class TestLoadDatabases : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void clashingNodeLoadsRenamedAndOlderOneConverts();
    void craftedNameNeverReachesACommand_data();
    void craftedNameNeverReachesACommand();
    void numbersAreMadeUniqueInOrderOfAddition();
    void catalogueFolderIsSearchedOnlyThroughItsCatalogue();
    void failedConversionIsNotRegistered();
    void mergeRenumbersNetworks();
    void failureHalfWayLeavesTheLiveStore_data();
    void failureHalfWayLeavesTheLiveStore();
    void unmappedCrossDialNumberStopsTheMerge();
    void windowsThreadKeepsRunningDuringALoad();
    void windowHooksRunOnTheWindowsThread();
    void loadReportsThroughItsWatch();
    void unreadableSourcesAreReported();
};

// The hooks are installed for the whole process, so they are removed after each test, also after
// one that failed; otherwise an injected error would strike the next load.
void TestLoadDatabases::cleanup() {
    SetCurrentNode(nullptr);
    SetLoadStepHook({});
    SetConversionStepHook({});
    SetNewNameAsker({});
}

void TestLoadDatabases::clashingNodeLoadsRenamedAndOlderOneConverts() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Hansa");
    // Number 3 is taken to leave a gap at 2. Hansa_0 fills the gap, and Alt gets 4, the next
    // number free after that.
    fx.AddNode(3, "Other");
    const QString backup = fx.Env().Root() + "/bk/";
    currentNode(backup + "User7.DB", "Hansa");
    olderNode(backup + "User9.DB", "Alt");

    const LoadResult result = loadBackup(backup);
    QVERIFY2(result.ok, qPrintable(result.failures.join("\n")));
    QCOMPARE(fx.CatalogueRows(), QStringList({"Alt=4", "Hansa=1", "Hansa_0=2", "Other=3"}));
    // The rename command quotes the old and the new name, and its number 7100 is built from the
    // loaded board's prefix 71.
    QCOMPARE(text(fx.NodeDir(2) + "/DELTA.ZDV"),
             QString("AENDERN-PERSI:TYP=NAME,RUFNU=7100,ALTNAME=\"Hansa\",NEUNAME=\"Hansa_0\";\r\n"));
    QVERIFY(text(fx.NodeDir(2) + "/user.dat").startsWith("Hansa_0\r\n \r\nNotiz"));
    // A loaded node belongs to no network of this store.
    QCOMPARE(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString(), QString());
    QCOMPARE(fx.ValueIn(4, "SELECT dbVers FROM GLOBAL").toInt(), Program().Profile().DbStructureVersion);
    // The node that was there first keeps its name and must not receive a rename command.
    QVERIFY(!QFileInfo::exists(fx.NodeDir(1) + "/DELTA.ZDV"));
    // The staging folder has to be gone once the load is done.
    QVERIFY(!QFileInfo::exists(fx.WorkDirectory() + "DBUpd/Tmp"));
}

// The same unusable name is once replaced by the user and once refused.
void TestLoadDatabases::craftedNameNeverReachesACommand_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("renamed") << true;
    QTest::newRow("cancelled") << false;
}

void TestLoadDatabases::craftedNameNeverReachesACommand() {
    QFETCH(bool, answer);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString backup = fx.Env().Root() + "/bk/";
    // The quote inside this name would end the quoted value of a rename command early, and the
    // rest would be read as further command text.
    currentNode(backup + "User1.DB", "Evil\";X,Y");
    promptForNewNames();
    ui.AnswerText("Good", answer);

    const LoadResult result = loadBackup(backup);
    // Cancelling the question is no failure: the node is left out, the catalogue stays empty and
    // the result is still ok.
    QVERIFY(result.ok);
    // The scripted answer was used up, so the question really came up.
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(fx.CatalogueRows(), answer ? QStringList{"Good=1"} : QStringList{});
    if (!answer) return;
    // The old name cannot go between quotes: no command, a warning, and user.dat names the node.
    QVERIFY(!QFileInfo::exists(fx.NodeDir(1) + "/DELTA.ZDV"));
    QVERIFY(ui.Texts().join("\n").contains("DELTA.ZDV"));
    QVERIFY(text(fx.NodeDir(1) + "/user.dat").startsWith("Good\r\n"));
}

// A number already in the list moves up to the next free one. The second 3 becomes 4, which in
// turn pushes the 4 that follows to 5, so the order of adding decides the result.
void TestLoadDatabases::numbersAreMadeUniqueInOrderOfAddition() {
    TSuchKnotenList list;
    QStringList numbers;
    for (const char* n : {"3", "3", "4"}) {
        auto e = std::make_unique<TSuchKnoten>();
        // The names N0, N1 and N2 differ, so numbers are the only thing that clashes.
        e->Name = QString("N") + QString::number(list.Count());
        e->Number = n;
        // Add takes over ownership, and e must not be used after this line.
        QVERIFY(list.Add(std::move(e)));
    }
    for (int i = 0; i < list.Count(); ++i)
        numbers << list.At(i)->Number;
    QCOMPARE(numbers, QStringList({"3", "4", "5"}));
}

void TestLoadDatabases::catalogueFolderIsSearchedOnlyThroughItsCatalogue() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString store = completeStore(fx.Env().Root());
    currentNode(store + "User5.DB", "Extra"); // not in the catalogue
    TSuchKnotenList found;
    QStringList names, dirs;
    Feedback fb;
    QVERIFY(found.Search(store, false, names, dirs, TSuchKnotenList::Nodes, fb));
    QCOMPARE(found.DialogNames(), QStringList({"Alpha", "Beta"}));
    QCOMPARE(found.At(1)->DbVersion, 55);
    QVERIFY(found.At(0)->NetInfo.contains("N1"));
    // The complete search fills dirs with the nodes first and then the networks, in lower case.
    // User5.DB is missing there too, because the catalogue does not list it.
    QVERIFY(found.Search(store, true, names, dirs, TSuchKnotenList::Networks, fb));
    QCOMPARE(dirs, QStringList({"user1.db", "user2.db", "net1.db", "net2.db"}));
    // A folder that does not exist makes the search return false without a notice, unlike an
    // unreadable one, which is reported.
    QVERIFY(!found.Search(store + QString(80, 'x'), false, names, dirs, TSuchKnotenList::Nodes, fb));
    QVERIFY(fb.Notices().isEmpty());
}

void TestLoadDatabases::failedConversionIsNotRegistered() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString backup = backupWhoseOlderNodeFails(fx);
    const LoadResult result = loadBackup(backup);
    QVERIFY(!result.ok);
    // The failed node uses up no number: Neu gets 1 although its folder follows that of Alt, and
    // no folder for a second node is left.
    QCOMPARE(fx.CatalogueRows(), QStringList{"Neu=1"});
    QVERIFY(!QFileInfo::exists(fx.NodeDir(2)));
    QVERIFY(ui.Texts().join("\n").contains("injected failure"));
}

// Number 1 is taken for nodes and for networks. Alpha therefore comes in as Alpha_0 with 2 and
// Beta with 3, while N1 comes in as N1_0 with 2 and N2 with 3.
void TestLoadDatabases::mergeRenumbersNetworks() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    liveStore(fx);
    const LoadResult result = mergeStore(completeStore(fx.Env().Root()));
    QVERIFY2(result.ok, qPrintable(result.failures.join("\n")));
    QCOMPARE(fx.CatalogueRows(), QStringList({"Alpha=1", "Alpha_0=2", "Beta=3"}));
    QCOMPARE(rowsIn(fx.DataDir(), "SELECT NET_NAME, NET_COUNT FROM NET ORDER BY NET_COUNT"),
             QStringList({"N1|1", "N1_0|2", "N2|3"}));
    const QString n2 = fx.DataDir() + "Net2.DB";
    QCOMPARE(rowsIn(n2, "SELECT NodeName, NodeCount FROM NETNODE ORDER BY NodeName"),
             QStringList({"Alpha_0|2", "Beta|3"}));
    // The source rows 1 to 2 and 2 to 1 become 2 to 3 and 3 to 2. NETNODE, QUER and NODETAB all
    // need the same mapping, or the network would point at the live Alpha.
    QCOMPARE(rowsIn(n2, "SELECT \"FROM\", \"TO\" FROM QUER ORDER BY NUMBER"), QStringList({"2|3", "3|2"}));
    QCOMPARE(rowsIn(n2, "SELECT NodeCount FROM NODETAB ORDER BY BRQ"), QStringList({"2", "3"}));
    QCOMPARE(rowsIn(fx.DataDir() + "Net3.DB", "SELECT NodeName, NodeCount FROM NETNODE"),
             QStringList{"Beta|3"});
    // The network's own description file has to carry the new name as well as the catalogue.
    QCOMPARE(text(n2 + "/net.dat").section("\r\n", 0, 0), QString("N1_0"));
    // Members point at their new network; the older node was converted on the way in.
    QCOMPARE(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString(), QString("2"));
    QCOMPARE(fx.ValueIn(3, "SELECT dbVers FROM GLOBAL").toInt(), Program().Profile().DbStructureVersion);
    QVERIFY(text(fx.NodeDir(2) + "/DELTA.ZDV").contains("NEUNAME=\"Alpha_0\""));
    // No staging folder may remain. Its name begins with a dot, so without QDir::Hidden the
    // listing could miss it and the check would pass for nothing.
    QVERIFY(QDir(fx.DataDir()).entryList({".load-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// One stop in each phase of a merge, from preparing the data to moving the folders into place.
// USER3 and NET3 are the new numbers of Beta and N2; the source store goes up to 2.
void TestLoadDatabases::failureHalfWayLeavesTheLiveStore_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("merge") << "merge:NET2";
    QTest::newRow("renumber") << "renumber:NET3";
    QTest::newRow("copy") << "copy:USER3";
    QTest::newRow("catalogue") << "register:NET2";
    QTest::newRow("move") << "move:NET3";
}

void TestLoadDatabases::failureHalfWayLeavesTheLiveStore() {
    QFETCH(QString, step);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    liveStore(fx);
    const QString source = completeStore(fx.Env().Root());
    // Taken after the live store is complete and before the merge, so any later difference comes
    // from the failed run.
    const auto before = FolderSnapshot(fx.DataDir());
    // The step is captured by value because the hook stays installed until cleanup(), after this
    // function's variables are gone.
    SetLoadStepHook([step](const QString& s) {
        if (s == step) throw StoreError("injected failure");
    });
    QVERIFY(!mergeStore(source).ok);
    // All or nothing: files and contents must match the earlier snapshot, wherever the merge
    // stopped.
    QCOMPARE(FolderSnapshot(fx.DataDir()), before);
    QVERIFY(QDir(fx.DataDir()).entryList({".load-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

void TestLoadDatabases::unmappedCrossDialNumberStopsTheMerge() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString source = completeStore(fx.Env().Root());
    {
        FolderDatabase net(source + "Net2.DB");
        // Member 9 does not exist in N2, which holds only node 2. There is no new number for it,
        // and keeping 9 could make the row point at an unrelated node of the live store, so the
        // merge stops and names the table.
        net.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER) VALUES (2, 9, '7')");
    }
    const auto before = FolderSnapshot(fx.DataDir());
    TdtmDBUpdate dtm(Program().Profile());
    Feedback fb;
    RunWatch watch(fb);
    const LoadResult result = MergeCompleteDb(dtm, source, watch);
    QVERIFY(!result.ok);
    QVERIFY(result.failures.join("\n").contains("QUER"));
    // The staged catalogue is empty as well, so a later registration would find no node to bring
    // in.
    QCOMPARE(valueIn(dtm.DbUpdateStageDir, "SELECT count(*) FROM ZDV").toInt(), 0);
    QCOMPARE(FolderSnapshot(fx.DataDir()), before);
}

// The load runs beside the application's thread: a timer of that thread keeps firing while a conversion is
// under way, and what comes in is what a load on one thread brought.
void TestLoadDatabases::windowsThreadKeepsRunningDuringALoad() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString backup = fx.Env().Root() + "/bk/";
    olderNode(backup + "User9.DB", "Alt");
    // Counts the timer's ticks across threads: this thread releases, the converting thread
    // acquires.
    QSemaphore ticks;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ticks.release(); });
    timer.start(1);
    QThread* converting = nullptr;
    SetConversionStepHook([&](const QString&, const QString& step) {
        if (step != "types") return;
        // Remembered here and compared after the load, to show that the conversion did not run on
        // the calling thread.
        converting = QThread::currentThread();
        // On the timer's own thread these ticks could never come: the load would fail here.
        if (!ticks.tryAcquire(3, 60000)) throw StoreError("the application's thread stood still");
    });

    const LoadResult result = loadBackup(backup);
    // The timer is stopped before the checks, as a failed one leaves the function at once.
    timer.stop();
    QVERIFY2(result.ok, qPrintable(result.failures.join("\n")));
    QVERIFY(converting && converting != QThread::currentThread());
    QCOMPARE(fx.CatalogueRows(), QStringList{"Alt=1"});
    QCOMPARE(fx.ValueIn(1, "SELECT dbVers FROM GLOBAL").toInt(), Program().Profile().DbStructureVersion);
    QVERIFY(ui.Messages().isEmpty());
    QVERIFY(!QFileInfo::exists(fx.WorkDirectory() + "DBUpd/Tmp"));
}

// The hooks the windows install are called from a conversion's thread; they run on the windows' thread.
void TestLoadDatabases::windowHooksRunOnTheWindowsThread() {
    QThread* const windows = QThread::currentThread();
    // Needs no lock although a worker triggers the calls, because the entries are added on this
    // thread.
    QList<QThread*> ran;
    NodeDbWindow w;
    w.SetDatabaseState = [&ran](bool) { ran << QThread::currentThread(); };
    w.LoadVersionLimits = [&ran] {
        ran << QThread::currentThread();
        return true;
    };
    InstallNodeDbWindow(w);
    SetNewNameAsker([&ran](const QString&, QString& name, const QStringList&) {
        ran << QThread::currentThread();
        name = "Neu";
        return true;
    });
    QString name = "Alt";
    bool limits = false, renamed = false;
    WorkerRun run;
    // Run returns when the worker's function has ended, so the locals captured by reference stay
    // valid and their values can be read right after it. Meanwhile this thread has to serve the
    // hooks, or the worker would wait for them without end.
    run.Run([&] {
        InstalledNodeDbWindow().SetDatabaseState(true);
        limits = InstalledNodeDbWindow().LoadVersionLimits();
        renamed = AskNewName("taken", name, {"Alt"});
    });
    // The installed functions refer to ran, which ends with this test, and cleanup() does not
    // remove them; so they are replaced before the first check that could leave the function.
    InstallNodeDbWindow({});
    // One entry for each of the three calls, all on the thread that installed the hooks.
    QCOMPARE(ran, QList<QThread*>({windows, windows, windows}));
    QVERIFY(limits);
    QVERIFY(renamed);
    QCOMPARE(name, QString("Neu"));
}

// Without a window the load talks to nobody: a name that would need renaming is not loaded (nobody there to
// rename it), and the progress and the failure box reach only the watch.
void TestLoadDatabases::loadReportsThroughItsWatch() {
    NodeStoreFixture fx;
    // Records calls to the user interface, so the empty list checked below proves that the load
    // asked and showed nothing there.
    ForbiddenUserInterface forbidden;
    const QString backup = backupWhoseOlderNodeFails(fx);
    // This name cannot be used as it is, and with no asker installed nobody can supply another, so
    // the node is left out.
    currentNode(backup + "User4.DB", "Evil\";X,Y");
    Feedback fb;
    RunWatch watch(fb);
    QStringList captions;
    // Captures the caption of each progress display the load starts; a single one is expected for
    // the whole run.
    watch.OnBeginProgress = [&captions](const QString& caption, const QString&, int) { captions << caption; };

    const LoadResult result = loadBackup(backup, watch);
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join("\n")));
    QVERIFY(!result.ok);
    // Of the three nodes one fails to convert and one cannot be named; the remaining one still
    // loads.
    QCOMPARE(fx.CatalogueRows(), QStringList{"Neu=1"});
    QCOMPARE(captions, QStringList{"Aktualisiere Zdv Datenbank"});
    // The failure is kept in the watch as a box for the caller to show, and not as a notice in the
    // feedback, which stays empty.
    QCOMPARE(watch.Boxes().size(), 1);
    QCOMPARE(watch.Boxes()[0].kind, MessageKind::Error);
    QCOMPARE(watch.Boxes()[0].caption, QString("Datenbank Konvertierung"));
    QVERIFY(watch.Boxes()[0].text.contains("injected failure"));
    QVERIFY2(fb.Notices().isEmpty(), qPrintable(fb.Texts().join("\n")));
}

// A folder whose database cannot be read says why where it was silent: the search of a load folder, and the
// info of a spread network's first medium.
void TestLoadDatabases::unreadableSourcesAreReported() {
    NodeStoreFixture fx;
    ForbiddenUserInterface forbidden;
    const QString folder = fx.Env().Root() + "/kaputt/";
    // The file has the name of a store database but not the header SQLite requires, so opening it
    // fails.
    TestEnvironment::WriteFile(folder + "tables.sqlite", QByteArray(4096, 'x'));
    TSuchKnotenList found;
    QStringList names, dirs;
    Feedback fb;
    QVERIFY(!found.Search(folder, false, names, dirs, TSuchKnotenList::Nodes, fb));
    QCOMPARE(found.Count(), 0);
    QCOMPARE(fb.Notices().size(), 1);
    QCOMPARE(fb.Notices()[0].kind, MessageKind::Error);
    QVERIFY2(fb.Notices()[0].text.startsWith("Der Ordner konnte nicht durchsucht werden: " + folder + "\n"),
             qPrintable(fb.Notices()[0].text));
    // The fixed text takes 43 characters and the line break one more, so a length above the
    // folder's plus 45 means that a reason of at least two characters follows.
    QVERIFY(fb.Notices()[0].text.size() > folder.size() + 45);

    // Here the failure is not thrown or announced: it becomes the entry's Info, with a fixed
    // sentence first and the reason as the second line.
    const TNetNode medium = TNetNodeList::FromMedia(folder, "net1.DB");
    QCOMPARE(medium.Info.size(), 2);
    QCOMPARE(medium.Info[0], QString("Die Info konnte nicht abgerufen werden"));
    QVERIFY(!medium.Info[1].isEmpty());
    QVERIFY(forbidden.Calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestLoadDatabases)
#include "tst_loaddatabases.moc"
