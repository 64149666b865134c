// Selecting the current node database: the opening with its lock and session values, the housekeeping of
// the store (vanished folders, orphans, quarantine, unreadable databases) and the board port cap.
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/db/DbSelect.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/TableLock.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowFeedback.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Records what the opening asks of the main window.
struct WindowLog {
    // The window calls in the order they arrived. Tests clear it or skip its head to look at one
    // opening alone.
    QStringList calls;
    // The callbacks capture this log by pointer, so it must outlive their installation; the
    // destructor takes care of that by installing an empty window.
    NodeDbWindow Install() {
        NodeDbWindow w;
        w.SetDatabaseState = [this](bool s) {
            // The read-only state is read while the callback runs, so the entry also proves that
            // the opening settled it before telling the window.
            calls << QString("SetDatabaseState %1 ro=%2").arg(int(s)).arg(int(OpenNodeReadOnly()));
        };
        w.SetNoDatabaseState = [this] { calls << "SetNoDatabaseState"; };
        w.UpdateMdcMenu = [this](int v, int m, int b) {
            calls << QString("UpdateMdcMenu %1 %2 %3").arg(v).arg(m).arg(b);
        };
        w.CloseLinkSession = [this] { calls << "CloseLinkSession"; };
        InstallNodeDbWindow(w);
        return w;
    }
    ~WindowLog() { InstallNodeDbWindow({}); }
};

// A second running copy of the program.
class OtherCopy {
public:
    // Waits until the child process runs or 10 seconds have passed. A failed start is only
    // remembered, so a test has to check Started() before it asks anything.
    OtherCopy(const QString& workDir, const QString& programDir) {
        process_.setProgram(QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_nodeopen"));
        process_.setArguments({workDir, programDir});
        process_.start();
        started_ = process_.waitForStarted(10000);
    }
    // The child is first asked to leave by itself and is killed only if it has not ended after 10
    // seconds.
    ~OtherCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.write("exit\n");
            if (!process_.waitForFinished(10000)) process_.kill();
        }
    }
    bool Started() const { return started_; }
    // One command line gets one answer line. Output may arrive in pieces, so the loop waits until
    // a full line is there. The 10 seconds apply to each wait, and a timeout returns a text that
    // fails the caller's comparison.
    QString Ask(const QString& command) {
        process_.write((command + "\n").toUtf8());
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000)) return QStringLiteral("no answer");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
    bool started_ = false;
};

bool hasSortIndex(const QString& folder) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    // The name alone is not enough: the fields must match too, in this order, because the order of
    // its fields decides how an index sorts.
    for (const IndexDef& index : db.ReadTableDef("USER").indexes)
        if (index.name == "SORTBRQPORTMASTER") return index.fields == QStringList{"KRMB", "Port", "Master"};
    return false;
}

// The database object ends with this function, so the connection is closed before the test opens
// the node itself.
void dropSortIndex(const QString& folder) {
    FolderDatabase db(folder);
    db.DropIndex("USER", "SORTBRQPORTMASTER");
}

// A node counts as locked when its GLOBAL table has at least one holder. The folder is put through
// ResolvePath before the lookup.
bool holdsLock(const QString& folder) {
    return TableLock::HoldersInProcess(ResolvePath(folder), "GLOBAL") > 0;
}

} // namespace

// Most tests here lay out a store with the fixture, open a node by its name and then check the
// current node, the messages shown, the window calls and the folders on disk. Expected messages
// are compared word for word, so a changed text in the program has to be changed here too.
class TestDbSelect : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void openMakesTheNodeCurrentAndLocksIt();
    void nunpActiveSetsTheSessionNumbering_data();
    void nunpActiveSetsTheSessionNumbering();
    void commAnzCappedInEveryDatabase_data();
    void commAnzCappedInEveryDatabase();
    void listShowsTheRunningGenerationOnly();
    void vanishedFolderRowIsKeptAndListedAsMissing();
    void openingAVanishedFolderOffersRemoval_data();
    void openingAVanishedFolderOffersRemoval();
    void folderWithoutRowGoesToQuarantine();
    void folderWithoutGlobalGoesToQuarantine();
    void unreadableDatabaseDoesNotBlockTheOthers();
    void failedOpenKeepsThePreviousNode();
    void sortIndexAndHint();
    void removeEmptyDbDirs();
    void secondProcessGetsReadOnly();
};

// Qt Test runs this after each test and each data row, also after a failed one. The current node
// is global and outlives the test's own objects, so without this it would leak into the next test.
void TestDbSelect::cleanup() {
    SetCurrentNode(nullptr);
}

void TestDbSelect::openMakesTheNodeCurrentAndLocksIt() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    WindowLog log;
    log.Install();
    fx.AddNode(1, "Eins", {{"QMX_VERS", 4}, {"MDC_Global_Switch", 1}, {"BRQ_CONFIG", 2}});
    fx.AddNode(2, "Zwei");
    // Another node is opened first so that the change to "Eins" has a lock to give up and not just
    // one to take.
    QVERIFY(OpenNodeDatabase("Zwei"));
    QVERIFY(holdsLock(fx.NodeDir(2)));
    QVERIFY(OpenNodeDatabase("Eins *")); // a list entry marked " *" finds its row
    QCOMPARE(OpenNodeName(), QString("Eins"));
    QCOMPARE(OpenNodeNumber(), 1);
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
    QVERIFY(!OpenNodeReadOnly());
    QVERIFY(holdsLock(fx.NodeDir(1)));
    QVERIFY(!holdsLock(fx.NodeDir(2))); // the previous lock is given up
    // QMX_VERS 4 is stored as 2 and the menu sees the stored value.
    QCOMPARE(fx.ValueIn(1, "SELECT QMX_VERS FROM GLOBAL").toInt(), 2);
    // The opening of "Zwei" logged the first three calls, so these are the ones for "Eins". The
    // menu gets version 2, the value stored in place of 4, then the MDC switch 1 and the
    // BRQ_CONFIG 2.
    QCOMPARE(log.calls.mid(3),
             (QStringList{"SetDatabaseState 1 ro=0", "UpdateMdcMenu 2 1 2", "CloseLinkSession"}));
    QCOMPARE(CurrentNode()->QmxVersion, 2);
    QVERIFY(ui.Messages().isEmpty());
}

// Only a stored 1 turns the virtual numbering on; blank, 0 and even 2 leave it off.
void TestDbSelect::nunpActiveSetsTheSessionNumbering_data() {
    QTest::addColumn<QVariant>("nunp");
    QTest::addColumn<bool>("bit");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("blank") << QVariant() << false;
    QTest::newRow("2") << QVariant(2) << false;
}

void TestDbSelect::nunpActiveSetsTheSessionNumbering() {
    QFETCH(QVariant, nunp);
    QFETCH(bool, bit);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Mit", {{"QMX_VERS", 7}, {"NUNP_ACTIVE", 1}});
    fx.AddNode(2, "Test", {{"QMX_VERS", 7}, {"NUNP_ACTIVE", nunp}});
    // This node turns the numbering on first, so an expected false can only come from the second
    // opening setting the value anew.
    QVERIFY(OpenNodeDatabase("Mit"));
    QVERIFY(CurrentNode()->VirtualNumbering);
    QVERIFY(OpenNodeDatabase("Test"));
    QCOMPARE(CurrentNode()->VirtualNumbering, bit);
}

// Comm_Anz is cut to 216 for versions 5 and 7, where 217 is the smallest value that changes.
// Version 3 keeps its 300 and 217. The last value of each list is the blank one, which toInt()
// reads as 0.
void TestDbSelect::commAnzCappedInEveryDatabase_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QList<int>>("capped");
    QTest::newRow("QMX 7") << 7 << QList<int>{216, 216, 100, 0};
    QTest::newRow("QMX 5") << 5 << QList<int>{216, 216, 100, 0};
    QTest::newRow("QMX 3") << 3 << QList<int>{300, 217, 100, 0};
}

void TestDbSelect::commAnzCappedInEveryDatabase() {
    QFETCH(int, qmx);
    QFETCH(QList<int>, capped);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Offen");
    fx.AddNode(2, "Andere", {{"QMX_VERS", qmx}});
    // The boards are in node 2 while node 1 is the one opened, so a cap applied just to the opened
    // database would fail here.
    fx.ExecIn(2, "INSERT INTO KRMB (KRMB, Comm_Anz) VALUES (1, 300), (2, 217), (3, 100), (4, NULL)");
    QVERIFY(OpenNodeDatabase("Offen")); // any opening caps every database
    QList<int> values;
    for (int b = 1; b <= 4; ++b)
        values << fx.ValueIn(2, "SELECT Comm_Anz FROM KRMB WHERE KRMB = ?", {b}).toInt();
    QCOMPARE(values, capped);
}

// Without the switch the list shows the node with version 7, with it the node with version 5.
// Version 3 appears in neither, and being left out is not reported to the user.
void TestDbSelect::listShowsTheRunningGenerationOnly() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Neu", {{"QMX_VERS", 7}});
    fx.AddNode(2, "Alt", {{"QMX_VERS", 5}});
    fx.AddNode(3, "Anders", {{"QMX_VERS", 3}});
    // The list is filled anew at each call, so every comparison sees the switch as it is at that
    // moment.
    auto names = [] {
        QStringList n;
        for (const DbListEntry& e : FillDatabaseList(Program(), Shown()))
            n << QString("%1=%2").arg(e.name).arg(e.number);
        return n;
    };
    QCOMPARE(names(), QStringList{"Neu=1"});
    Program().AddSwitch(Switch::OlderGeneration);
    QCOMPARE(names(), QStringList{"Alt=2"});
    // The switch is set in the shared program state and not in the fixture, so it is taken off
    // again.
    Program().RemoveSwitch(Switch::OlderGeneration);
    QVERIFY(ui.Messages().isEmpty());
}

void TestDbSelect::vanishedFolderRowIsKeptAndListedAsMissing() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Da");
    // A catalogue row without a folder stands for a node whose folder cannot be reached at the
    // moment.
    fx.AddCatalogueRow(2, "Weg");
    QStringList listed;
    for (const DbListEntry& e : FillDatabaseList(Program(), Shown()))
        listed << QString("%1=%2%3").arg(e.name).arg(e.number).arg(e.missing ? " missing" : "");
    QCOMPARE(listed, (QStringList{"Da=1", "Weg=2 missing"}));
    // Neither the list nor the housekeeping of an opening takes the row away.
    QVERIFY(OpenNodeDatabase("Da"));
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(fx.CatalogueRows(), (QStringList{"Da=1", "Weg=2"}));
    // The share is back: the node opens as before.
    fx.AddNodeFolder(2, "Weg");
    QVERIFY(OpenNodeDatabase("Weg"));
    QCOMPARE(OpenNodePath(), fx.NodeDir(2));
}

// The row goes only if someone is there to ask and answers yes. In the unattended case yes is
// prepared as well, to show that the answer is not used.
void TestDbSelect::openingAVanishedFolderOffersRemoval_data() {
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("kept") << true << int(BtnNo) << QStringList{"Da=1", "Weg=2"};
    QTest::newRow("removed") << true << int(BtnYes) << QStringList{"Da=1"};
    QTest::newRow("unattended keeps it") << false << int(BtnYes) << QStringList{"Da=1", "Weg=2"};
}

void TestDbSelect::openingAVanishedFolderOffersRemoval() {
    QFETCH(bool, interactive);
    QFETCH(int, answer);
    QFETCH(QStringList, rows);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    ui.SetInteractive(interactive);
    WindowLog log;
    log.Install();
    fx.AddNode(1, "Da");
    fx.AddCatalogueRow(2, "Weg");
    QVERIFY(OpenNodeDatabase("Da"));
    // Drops the calls made by opening "Da", so that an empty log afterwards means the failed
    // opening did not touch the window.
    log.calls.clear();
    ui.AnswerButton(answer);
    QVERIFY(!OpenNodeDatabase("Weg"));
    QCOMPARE(ui.Messages().size(), 1);
    // An attended run asks, with No as the default button so that a hasty confirmation keeps the
    // row. An unattended run gets the same opening words as a plain error.
    QCOMPARE(ui.Messages().first().kind, interactive ? MessageKind::Confirmation : MessageKind::Error);
    if (interactive) QCOMPARE(ui.Messages().first().defaultButton, int(BtnNo));
    QVERIFY2(ui.Texts().first().startsWith("Der Ordner dieser Datenbank fehlt: " + fx.NodeDir(2) + " (Weg)"),
             qPrintable(ui.Texts().first()));
    QCOMPARE(fx.CatalogueRows(), rows);
    // The node open before stays open.
    QVERIFY(log.calls.isEmpty());
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
    QVERIFY(holdsLock(fx.NodeDir(1)));
}

void TestDbSelect::folderWithoutRowGoesToQuarantine() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    // The folder has no catalogue row, and its spelling differs from the usual "User7.DB". The
    // quarantine must keep that spelling.
    fx.AddNodeFolder(7, "Waise", {}, "USER7.db");
    fx.ExecIn(7, "INSERT INTO USER (Rufnummer) VALUES ('4711')");
    QVERIFY(OpenNodeDatabase("Eins"));
    QVERIFY(!DirExists(fx.NodeDir(7)));
    const QString target = fx.DataDir() + "Quarantine/USER7.db";
    QVERIFY(FolderDatabase::Exists(target));
    FolderDatabase kept(target, FolderDatabase::Mode::ReadOnly);
    // Reading the subscriber back shows that the folder was moved with its data and not recreated
    // or emptied.
    QCOMPARE(kept.QueryValue("SELECT Rufnummer FROM USER").toString(), QString("4711"));
    QCOMPARE(ui.Texts(), QStringList{"Ordner ohne Katalogeintrag: " + fx.DataDir() + "USER7.db (Waise)\n" +
                                     "Der Ordner wurde verschoben nach: " + target});
    QCOMPARE(ui.Messages().first().kind, MessageKind::Information);
    // A folder of another spelling of a known number is no orphan.
    fx.AddNodeFolder(1, "Eins", {}, "user1.DB.bak");
    ui.Clear();
    QVERIFY(OpenNodeDatabase("Eins"));
    QVERIFY(DirExists(fx.DataDir() + "user1.DB.bak"));
}

// Here the folder exists but its database has no GLOBAL table. In contrast to a missing folder,
// the catalogue row is deleted, while the files are kept in the quarantine.
void TestDbSelect::folderWithoutGlobalGoesToQuarantine() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    fx.AddNode(2, "Ohne Global");
    fx.ExecIn(2, "DROP TABLE GLOBAL");
    // Filling the list is enough to trigger the move; no node is opened in this test.
    QCOMPARE(FillDatabaseList(Program(), Shown()).size(), 1);
    const QString target = fx.DataDir() + "Quarantine/User2.DB";
    QCOMPARE(ui.Texts(),
             QStringList{"Datenbank existiert nicht. Der Eintrag wird gelöscht.: " + fx.NodeDir(2) +
                         " (Ohne Global)\nDer Ordner wurde verschoben nach: " + target});
    QVERIFY(FileExists(target + "/user.dat"));
    QCOMPARE(fx.CatalogueRows(), QStringList{"Eins=1"});
}

void TestDbSelect::unreadableDatabaseDoesNotBlockTheOthers() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    WindowLog log;
    log.Install();
    fx.AddNode(1, "Eins");
    fx.AddCatalogueRow(2, "Kaputt");
    QDir().mkpath(fx.NodeDir(2));
    // A file of the right name that does not begin with the SQLite header, so it is there but
    // cannot be read as a database.
    const QByteArray garbage(4096, 'x');
    TestEnvironment::WriteFile(fx.NodeDir(2) + "/tables.sqlite", garbage);

    QStringList names;
    for (const DbListEntry& e : FillDatabaseList(Program(), Shown()))
        names << e.name;
    // The unreadable node stays in the list with the mark " *". Listing it shows no message; that
    // is left to the opening.
    QCOMPARE(names, (QStringList{"Eins", "Kaputt *"}));
    QVERIFY(ui.Messages().isEmpty());

    QVERIFY(OpenNodeDatabase("Eins"));
    // The opening of "Eins" succeeds and still reports the other node, because the housekeeping
    // looks at the whole store.
    QCOMPARE(ui.Texts(), QStringList{"Fehler beim Öffnen der Datenbank:\nKaputt"});
    QCOMPARE(TestEnvironment::ReadFile(fx.NodeDir(2) + "/tables.sqlite"), garbage); // untouched
    // Told once, not at every later opening.
    ui.Clear();
    QVERIFY(OpenNodeDatabase("Eins"));
    QVERIFY(ui.Messages().isEmpty());

    // Choosing it says why each time and leaves the node open before it open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ui.Clear();
        log.calls.clear();
        QVERIFY(!OpenNodeDatabase("Kaputt *"));
        QCOMPARE(ui.Texts(), QStringList{"Fehler beim Öffnen der Datenbank:\nKaputt"});
        QCOMPARE(OpenNodePath(), fx.NodeDir(1));
        QCOMPARE(OpenNodeName(), QString("Eins"));
        QVERIFY(log.calls.isEmpty());
        QVERIFY(holdsLock(fx.NodeDir(1)));
    }
    QCOMPARE(fx.CatalogueRows(), (QStringList{"Eins=1", "Kaputt=2"}));

    // Mended, it opens; broken again later, it is told again.
    QVERIFY(QDir(fx.NodeDir(2)).removeRecursively());
    fx.AddNodeFolder(2, "Kaputt");
    QVERIFY(OpenNodeDatabase("Kaputt"));
    // Makes "Eins" current again, so that "Kaputt" is no longer the open node when its database
    // file is overwritten.
    QVERIFY(OpenNodeDatabase("Eins"));
    TestEnvironment::WriteFile(fx.NodeDir(2) + "/tables.sqlite", garbage);
    ui.Clear();
    QVERIFY(OpenNodeDatabase("Eins"));
    // The message returns although it was given before: the successful opening in between ended
    // the state of having been told.
    QCOMPARE(ui.Texts(), QStringList{"Fehler beim Öffnen der Datenbank:\nKaputt"});
}

void TestDbSelect::failedOpenKeepsThePreviousNode() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    WindowLog log;
    log.Install();
    fx.AddNode(1, "Eins");
    QVERIFY(!OpenNodeDatabase("Unbekannt"));
    // The window is told that there is no database only if no node was open before. The second
    // attempt below finds "Eins" open and must leave window, session values and lock alone.
    QCOMPARE(log.calls, QStringList{"SetNoDatabaseState"}); // nothing was open
    QVERIFY(OpenNodeDatabase("Eins"));
    log.calls.clear();
    QVERIFY(!OpenNodeDatabase("Unbekannt"));
    QVERIFY(ui.Messages().isEmpty()); // an unknown name fails without a message
    QVERIFY(log.calls.isEmpty());
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
    QCOMPARE(OpenNodeName(), QString("Eins"));
    QVERIFY(holdsLock(fx.NodeDir(1)));
}

void TestDbSelect::sortIndexAndHint() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins", {{"QMX_VERS", 7}, {"COS1", "5"}, {"BRQ_CONFIG", 1}});
    // The index is removed so that its presence after the opening proves that the opening creates
    // it again.
    dropSortIndex(fx.NodeDir(1));
    QVERIFY(OpenNodeDatabase("Eins"));
    QVERIFY(hasSortIndex(fx.NodeDir(1)));
    QCOMPARE(ui.Texts(), QStringList{"Bitte alle VLV-COS,...,VBZ Daten im Baugruppendialog konfigurieren.\n"
                                     "Die COS der Teilnehmer und VLVs sollten unterschiedlich sein."});
    // With VLV_WABE filled in the hint must stay away. The same node is opened a second time,
    // which shows that the checks also run for a node that is already current.
    fx.ExecIn(1, "UPDATE GLOBAL SET VLV_WABE = 3");
    ui.Clear();
    QVERIFY(OpenNodeDatabase("Eins"));
    QVERIFY(ui.Messages().isEmpty());
}

void TestDbSelect::removeEmptyDbDirs() {
    NodeStoreFixture fx;
    QDir().mkpath(fx.DataDir() + "User9.DB");
    QDir().mkpath(fx.DataDir() + "net3.db");
    QDir().mkpath(fx.DataDir() + "Leer");
    fx.AddNodeFolder(4, "Vier");
    // A folder goes only if it is empty and also named like a node or net folder, in upper or
    // lower case. "Leer" is empty but has another name, and node 4 has the name but holds files.
    RemoveEmptyDbDirs();
    QVERIFY(!DirExists(fx.DataDir() + "User9.DB"));
    QVERIFY(!DirExists(fx.DataDir() + "net3.db"));
    QVERIFY(DirExists(fx.DataDir() + "Leer"));
    QVERIFY(FileExists(fx.NodeDir(4) + "/user.dat"));
}

void TestDbSelect::secondProcessGetsReadOnly() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    WindowLog log;
    log.Install();
    fx.AddNode(1, "Eins");
    // Declared after the fixture and therefore destroyed before it, so the child process is told
    // to leave while the store still exists.
    OtherCopy other(fx.WorkDirectory(), Program().ProgramFolder());
    QVERIFY(other.Started());
    // Waiting for the answer fixes the order: the other process has the node open before this one
    // tries.
    QCOMPARE(other.Ask("open Eins"), QString("open 1 0"));

    // A node held by another process still opens, with a message and without the right to change
    // it, so callers must check OpenNodeReadOnly() and not rely on the return value.
    QVERIFY(OpenNodeDatabase("Eins"));
    QVERIFY(OpenNodeReadOnly());
    QCOMPARE(ui.Texts(), QStringList{"Die Datenbank dieser Anlage ist bereits geöffnet.\n"
                                     "Änderungen können nicht gespeichert werden."});
    QVERIFY(log.calls.contains("SetDatabaseState 1 ro=1"));
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
}

QTEST_GUILESS_MAIN(TestDbSelect)
#include "tst_dbselect.moc"
