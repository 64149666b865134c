// Creating, copying, renaming, deleting and backing up node databases of the store.
#include "core/base/MainSession.h"
#include "core/base/Switches.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbSelect.h"
#include "core/db/DbUpdate.h"
#include "core/db/LoadDatabases.h"
#include "core/db/NodeSession.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/UiSaveState.h"
#include "support/WindowFeedback.h"
#include "support/WindowRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Leaves no session behind for the next test.
struct Session {
    ~Session() {
        // Each test that uses this declares it after the fixture and the user interface, and
        // locals are destroyed in reverse order. The current node is therefore dropped while both
        // still exist, even when a failed check returns early.
        SetCurrentNode(nullptr);
        // The switches outlive a test. Some tests here add /V30, so the plain list is parsed again
        // and the next test starts from the newer generation.
        ParseSwitches({"/NOWTS"});
    }
};

// Each member is given as "name=number", the number being that of a node already added. With n = 1
// and "Mitglied=1", Net1.DB gets the NETNODE row (Mitglied, 1, 1), and GLOBAL.NETZ of node 1
// becomes "1". Both sides are needed, since the network lists its nodes and each node names its
// network.
void addNetwork(NodeStoreFixture& fx, int n, const QString& name, const QStringList& members) {
    const QString dir = fx.DataDir() + QString("Net%1.DB").arg(n);
    // The copied template brings the folder and the NETNODE table, so it has to come before
    // net.dat is written and before the inserts.
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", dir);
    TestEnvironment::WriteFile(dir + "/net.dat", (name + "\n").toUtf8());
    FolderDatabase net(dir);
    for (const QString& member : members) {
        // An entry without '=' would leave parts[1] out of range, and a name that itself contains
        // '=' would be cut short.
        const QStringList parts = member.split('=');
        net.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES (?, ?, 1)",
                 {parts[0], parts[1].toInt()});
        fx.ExecIn(parts[1].toInt(), "UPDATE GLOBAL SET NETZ = ?", {QString::number(n)});
    }
}

// Makes the rows of GLOBAL of a node unreadable while the table itself is still listed: its first page is
// overwritten, the rest of the file is left as it is.
void damageGlobalRows(NodeStoreFixture& fx, int n) {
    // Page size and root page are read through SQLite first, because the table can no longer be
    // queried once its page is overwritten.
    const qint64 page = fx.ValueIn(n, "PRAGMA page_size").toLongLong();
    const qint64 root =
        fx.ValueIn(n, "SELECT rootpage FROM sqlite_master WHERE name = 'GLOBAL'").toLongLong();
    QFile file(FolderDatabase::FileIn(fx.NodeDir(n)));
    // SQLite keeps its file header and the schema table on page 1, so a root of 1 would wreck the
    // whole database instead of one table. QVERIFY returns only from this helper: the test is
    // marked as failed, but the caller runs on.
    QVERIFY(page > 0 && root > 1 && file.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1. With a page size of 4096 and root page 3, the bytes to overwrite
    // start at 2 * 4096 = 8192.
    QVERIFY(file.seek((root - 1) * page));
    // No valid b-tree page begins with 0x55, so SQLite reports corruption as soon as it reads rows
    // from this page. The bytes are sure to be on disk only when the file closes at the end of the
    // helper.
    QVERIFY(file.write(QByteArray(int(page), '\x55')) == page);
}

// A missing journal and an empty one both give an empty list, so isEmpty() shows that no command
// was written, not that the file is absent. Only CR LF separates entries; a bare LF stays inside
// its line.
QStringList journal(const QString& nodeDir) {
    QFile f(nodeDir + "/DELTA.ZDV");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// Another running copy holding a node's lock.
class OtherCopy {
public:
    // The constructor returns only after the child has answered or the wait has failed, so the
    // lock is already settled when the test goes on. The folder may contain spaces, since the
    // child takes everything after the first space as the argument.
    explicit OtherCopy(const QString& folder) {
        process_.setProgram(QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_globallock"));
        process_.start();
        process_.waitForStarted(10000);
        process_.write("open " + folder.toUtf8() + "\n");
        // One wait may deliver only part of the answer, so it repeats until a whole line is there.
        // A timeout or the end of the child breaks the loop; Answer() then lacks the expected text
        // and the test's comparison fails instead of hanging.
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        answer_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~OtherCopy() {
        // The child is killed, not sent "exit", so its lock ends with the process. Waiting for the
        // end keeps the process from outliving the fixture, which was declared earlier and goes
        // later.
        process_.kill();
        process_.waitForFinished(10000);
    }
    QString Answer() const { return answer_; }

private:
    QProcess process_;
    QString answer_;
};

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row. Each run builds its own NodeStoreFixture, so node numbers and catalogue rows can be written
// as fixed values.
class TestDbAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDatabaseIsCurrentOfTheRunningGeneration_data();
    void newDatabaseIsCurrentOfTheRunningGeneration();
    void listsSplitByGenerationAndDropVanishedRows();
    void copyIsCurrentAndOlderStructureIsConvertedFirst();
    void copyRunsWithoutAUserInterface_data();
    void copyRunsWithoutAUserInterface();
    void renameWritesNameLinesForGeneratedLiveBoards_data();
    void renameWritesNameLinesForGeneratedLiveBoards();
    void renameOfCurrentNetworkMember();
    void renamedNodeComesBackFromItsBackupUnderItsNewName();
    void renameNeverWritesAnUnsafeNameIntoACommand_data();
    void renameNeverWritesAnUnsafeNameIntoACommand();
    void deleteRefusesNetworkMembersAndAsks();
    void deleteOfTheCurrentDatabaseLeavesNone();
    void deleteOfANodeHeldByAnotherCopyStops();
    void deleteRefusesANodeWhoseMembershipCannotBeRead_data();
    void deleteRefusesANodeWhoseMembershipCannotBeRead();
    void failedCatalogueStepKeepsTheNodeWhole();
    void backupTwiceGivesTwoFolders();
    void backupReportsFilesThatCouldNotBeCopied();
    void backupStoppedByTheUser();
    void journalAndRowsChangeTogether_data();
    void journalAndRowsChangeTogether();
};

void TestDbAdmin::newDatabaseIsCurrentOfTheRunningGeneration_data() {
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("generation");
    // The same call must create QMX_VERS 7 without /V30 and 5 with it. The generation comes from
    // the running switches and is no argument of NewDatabase.
    QTest::newRow("newer build") << QStringList{"/NOWTS"} << 7;
    QTest::newRow("older build") << QStringList{"/NOWTS", "/V30"} << 5;
}

void TestDbAdmin::newDatabaseIsCurrentOfTheRunningGeneration() {
    QFETCH(QStringList, switches);
    QFETCH(int, generation);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    // This must come before NewDatabase, which takes the generation from the switches in force at
    // that moment.
    ParseSwitches(switches);
    QVERIFY(NewDatabase(AdminDialog().ctx(), "Neu"));
    QCOMPARE(OpenNodeName(), QString("Neu"));
    // The first database of an empty store gets number 1. Creating it also opens it, so its name,
    // path and lock are checked without a separate open.
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
    QCOMPARE(fx.ValueIn(1, "SELECT QMX_VERS FROM GLOBAL").toInt(), generation);
    QVERIFY(OpenNodeLock() && OpenNodeLock()->Locked());
    // The new database counts as "own" in both rows, because it was created in the generation that
    // is running.
    QCOMPARE(FillDatabaseLists(AdminDialog().ctx()).own, QStringList{"Neu"});
    // A taken name (any case) changes nothing.
    QVERIFY(!NewDatabase(AdminDialog().ctx(), "NEU"));
    QCOMPARE(fx.CatalogueRows(), QStringList{"Neu=1"});
}

void TestDbAdmin::listsSplitByGenerationAndDropVanishedRows() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Sieben");
    // No /V30 is in force here, so a node with QMX_VERS 5 belongs to the other generation and must
    // appear in the second list.
    fx.AddNode(2, "Drei", {{"QMX_VERS", 5}});
    fx.AddCatalogueRow(3, "Weg");
    fx.AddNode(4, "Kaputt");
    TestEnvironment::WriteFile(fx.NodeDir(4) + "/tables.sqlite", "not a database");
    const DatabaseLists lists = FillDatabaseLists(AdminDialog().ctx());
    // The generation of the damaged node 4 cannot be read. It is still listed, among the own
    // databases and marked with " *", so it does not vanish from the user's view.
    QCOMPARE(lists.own, (QStringList{"Kaputt *", "Sieben"}));
    QCOMPARE(lists.other, QStringList{"Drei"});
    QVERIFY(ui.Texts().join('\n').contains("Weg"));
    QVERIFY(!fx.CatalogueRows().contains("Weg=3"));
}

void TestDbAdmin::copyIsCurrentAndOlderStructureIsConvertedFirst() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Quelle");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (1, '71', 1)");
    // This node has the running generation but an older structure: QMX_VERS and dbVers are
    // independent, and only dbVers calls for the conversion.
    fx.AddNode(2, "Alt", {{"QMX_VERS", 7}, {"dbVers", 40}});
    QVERIFY(CopyNodeDatabase(AdminDialog().ctx(), "Quelle", "Kopie"));
    QCOMPARE(OpenNodeName(), QString("Kopie"));
    // Numbers 1 and 2 are taken, so the first copy becomes node 3 and the second one below node 4.
    QCOMPARE(fx.ValueIn(3, "SELECT PREFIX FROM KRMB").toString(), QString("71"));

    // An older source is brought to the current structure before it is copied.
    QVERIFY(CopyNodeDatabase(AdminDialog().ctx(), "Alt", "Neu"));
    QCOMPARE(OpenNodeName(), QString("Neu"));
    // The conversion is done on the source itself, so node 2 has the current structure afterwards
    // as well as its copy, node 4.
    QCOMPARE(fx.ValueIn(2, "SELECT dbVers FROM GLOBAL").toInt(), Program().Profile().DbStructureVersion);
    QCOMPARE(fx.ValueIn(4, "SELECT dbVers FROM GLOBAL").toInt(), Program().Profile().DbStructureVersion);
}

enum class CopyCase { Copied, NameTaken, SourceFileUnreadable };

void TestDbAdmin::copyRunsWithoutAUserInterface_data() {
    QTest::addColumn<int>("what");
    QTest::addRow("copied") << int(CopyCase::Copied);
    QTest::addRow("name taken in another case") << int(CopyCase::NameTaken);
    QTest::addRow("a file of the source cannot be read") << int(CopyCase::SourceFileUnreadable);
}

// The administration's copy decides and reports through its outcome and its Feedback: nothing reaches the
// user interface, and a copy that cannot be made whole leaves nothing behind.
void TestDbAdmin::copyRunsWithoutAUserInterface() {
    QFETCH(int, what);
    const auto kind = CopyCase(what);
    NodeStoreFixture fx;
    ForbiddenUserInterface ui;
    Session session;
    fx.AddNode(1, "Quelle");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (1, '71', 1)");
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/DELTA.ZDV", "AENDERN-BRQ:BRQ=1;\r\n");
    // A link to a target that does not exist is listed in the folder but cannot be opened,
    // whatever rights the test runs with. Removing read permission would not stop a privileged
    // user.
    if (kind == CopyCase::SourceFileUnreadable)
        QVERIFY(QFile::link(fx.Env().Root() + "/nowhere", fx.NodeDir(1) + "/Notiz.txt"));
    Feedback fb;
    const bool made = CopyNodeDatabase({Program(), fb, CurrentNode()}, "Quelle",
                                       kind == CopyCase::NameTaken ? "QUELLE" : "Kopie");
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
    QVERIFY(fb.Answers().isEmpty());
    switch (kind) {
    case CopyCase::Copied:
        QVERIFY(made);
        QVERIFY2(fb.Notices().isEmpty(), qPrintable(fb.Texts().join('\n')));
        QCOMPARE(OpenNodeName(), QString("Kopie"));
        QVERIFY(OpenNodeLock() && OpenNodeLock()->Locked());
        QCOMPARE(fx.CatalogueRows(), (QStringList{"Kopie=2", "Quelle=1"}));
        // The journal belongs to the node and travels with it byte for byte, so commands not yet
        // sent are present in the copy too.
        QCOMPARE(TestEnvironment::ReadFile(fx.NodeDir(2) + "/DELTA.ZDV"),
                 QByteArray("AENDERN-BRQ:BRQ=1;\r\n"));
        QCOMPARE(fx.ValueIn(2, "SELECT PREFIX FROM KRMB").toString(), QString("71"));
        // The checks after the switch describe a copy that was refused, so the successful case has
        // to leave here.
        return;
    case CopyCase::NameTaken:
        QVERIFY(!made);
        // Names are compared without regard to case, and the message quotes the name as the user
        // typed it, not the stored "Quelle".
        QCOMPARE(fb.Texts(), QStringList{"Eine Datenbank mit dem Namen \"QUELLE\" existiert bereits."});
        QCOMPARE(fb.Notices().first().kind, MessageKind::Error);
        break;
    case CopyCase::SourceFileUnreadable:
        QVERIFY(!made);
        QCOMPARE(fb.Texts(), QStringList{"Die Datenbank konnte nicht kopiert werden.\nQuelle"});
        QCOMPARE(fb.Notices().first().kind, MessageKind::Warning);
        break;
    }
    // Both refusals must end in the same state: no catalogue row, no folder for number 2 and no
    // current node. For the unreadable file this includes removing what had already been copied.
    QCOMPARE(fx.CatalogueRows(), QStringList{"Quelle=1"});
    QVERIFY(!QFileInfo::exists(fx.NodeDir(2)));
    QVERIFY(!CurrentNode());
}

void TestDbAdmin::renameWritesNameLinesForGeneratedLiveBoards_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("lines");
    // The station number is the PREFIX followed by "00": 71 gives 7100 and 73 gives 7300. Boards 2
    // and 4 of the test must produce no line.
    const QStringList german{"AENDERN-PERSI:TYP=NAME,RUFNU=7100,ALTNAME=\"Alt Name\",NEUNAME=\"Neu_Name\";",
                             "AENDERN-PERSI:TYP=NAME,RUFNU=7300,ALTNAME=\"Alt Name\",NEUNAME=\"Neu_Name\";"};
    const QStringList english{"CHANGE-PERSI:TYPE=NAME,STNO=7100,OLDNAME=\"Alt Name\",NEWNAME=\"Neu_Name\";",
                              "CHANGE-PERSI:TYPE=NAME,STNO=7300,OLDNAME=\"Alt Name\",NEWNAME=\"Neu_Name\";"};
    QTest::newRow("german, yes") << 0 << 7 << int(BtnYes) << german;
    QTest::newRow("english, yes") << 1 << 7 << int(BtnYes) << english;
    QTest::newRow("no") << 0 << 7 << int(BtnNo) << QStringList();
    // An answer of 0 means that none is queued.
    QTest::newRow("version 5 asks nothing") << 0 << 5 << 0 << QStringList();
}

void TestDbAdmin::renameWritesNameLinesForGeneratedLiveBoards() {
    QFETCH(int, language);
    QFETCH(int, qmx);
    QFETCH(int, answer);
    QFETCH(QStringList, lines);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Alt Name", {{"QMX_VERS", qmx}, {"AMO_LANG", language}});
    // Generated, never generated, generated with a change, deleted pending.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (1, '71', 1), (2, '72', 0), (3, '73', 5), "
                 "(4, '74', 16385)");
    if (answer) ui.AnswerButton(answer);
    QVERIFY(RenameNodeDatabase(AdminDialog().ctx(), "Alt Name", "Neu_Name").renamed);
    // A queued answer that was never fetched would still be counted, so zero proves that the
    // question was really put in the rows that expect one.
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(fx.CatalogueRows(), QStringList{"Neu_Name=1"});
    // Answering No stops only the commands. The database itself is renamed in every row, as the
    // catalogue check before this shows.
    QCOMPARE(journal(fx.NodeDir(1)), lines);
}

void TestDbAdmin::renameOfCurrentNetworkMember() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Mitglied", {{"QMX_VERS", 5}});
    fx.AddNode(2, "Andere", {{"QMX_VERS", 5}});
    addNetwork(fx, 1, "Netz", {"Mitglied=1", "Andere=2"});
    // Both nodes have QMX_VERS 5, so /V30 has to be in force before one of them is opened.
    ParseSwitches({"/NOWTS", "/V30"});
    QVERIFY(OpenNodeDatabase("Mitglied"));
    QVERIFY(RenameNodeDatabase(AdminDialog().ctx(), "Mitglied", "Umbenannt").renamed);
    FolderDatabase net(fx.DataDir() + "Net1.DB", FolderDatabase::Mode::ReadOnly);
    // The inner query sorts the names first, so the expected text does not depend on the order in
    // which the rows are stored.
    QCOMPARE(
        net.QueryValue("SELECT group_concat(NodeName, ',') FROM (SELECT NodeName FROM NETNODE ORDER BY 1)")
            .toString(),
        QString("Andere,Umbenannt"));
    QCOMPARE(OpenNodeName(), QString("Umbenannt"));
    // The current database keeps its lock through the probe.
    QVERIFY(OpenNodeLock() && OpenNodeLock()->Locked());
}

void TestDbAdmin::renamedNodeComesBackFromItsBackupUnderItsNewName() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Kopie");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (1, '71', 1)");
    // The text is written with bare LF and expected back with CR LF. The rename writes all lines
    // anew but changes only the first, which holds the name.
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/user.dat",
                               "Kopie\n \nDatenbank wurde neu angelegt\nDatum : 1.2.26\nZeit  : 10:00\n");
    ui.AnswerButton(BtnNo); // the PBX keeps its name
    QVERIFY(RenameNodeDatabase(AdminDialog().ctx(), "Kopie", "Umbenannt").renamed);
    // The info file follows, its other lines kept.
    QCOMPARE(
        TestEnvironment::ReadFile(fx.NodeDir(1) + "/user.dat"),
        QByteArray("Umbenannt\r\n \r\nDatenbank wurde neu angelegt\r\nDatum : 1.2.26\r\nZeit  : 10:00\r\n"));
    const QString target = fx.Env().Root() + "/sicherung";
    QDir().mkpath(target);
    QCOMPARE(BackupDatabases(AdminDialog().ctx(), {"Umbenannt"}, target).copied, QStringList{"Umbenannt"});
    ui.AnswerButton(BtnYes);
    // The catalogue is empty after this, so whatever the load brings back can come only from the
    // backup.
    QCOMPARE(DeleteNodeDatabase(AdminDialog().ctx(), "Umbenannt"), DeleteOutcome::Deleted);
    QVERIFY(fx.CatalogueRows().isEmpty());

    TSuchKnotenList found;
    QStringList names, dirs;
    WindowRun run;
    QVERIFY(found.Search(target, false, names, dirs, TSuchKnotenList::Nodes, run.fb));
    QCOMPARE(found.Count(), 1);
    // The backup folder has a numbered name, so the new name can only have been found inside it.
    QCOMPARE(found.At(0)->Name, QString("Umbenannt"));
    found.MarkAll();
    TdtmDBUpdate dtm(Program().Profile());
    // Loading takes two steps: the marked entries are first collected in dtm, then
    // LoadStagedDatabases brings them into the store. Number 1 became free with the deletion and
    // is used again.
    QVERIFY(found.LoadMarked(dtm, run.watch));
    LoadStagedDatabases(dtm, false, run.watch);
    QCOMPARE(fx.CatalogueRows(), QStringList{"Umbenannt=1"});
    // The user's No stands: the load writes no name change for the PBX.
    QVERIFY(journal(fx.NodeDir(1)).isEmpty());
}

void TestDbAdmin::renameNeverWritesAnUnsafeNameIntoACommand_data() {
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("prefix");
    // The old name stands between quotes in ALTNAME, so a quote in it would end the value early.
    // In the same commands a semicolon ends the command and a comma separates parameters, hence
    // the next rows.
    QTest::newRow("quote in the old name") << "A\"B"
                                           << "71";
    QTest::newRow("semicolon in the old name") << "A;B"
                                               << "71";
    QTest::newRow("comma in the old name") << "A,B"
                                           << "71";
    QTest::newRow("control character") << QString("A\x01") << "71";
    // The name is harmless here, but the prefix goes unquoted into the station number, where "7;1"
    // would end the command in the middle.
    QTest::newRow("prefix no number") << "Gut"
                                      << "7;1";
}

void TestDbAdmin::renameNeverWritesAnUnsafeNameIntoACommand() {
    QFETCH(QString, oldName);
    QFETCH(QString, prefix);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, oldName);
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (1, ?, 1)", {prefix});
    // With Yes as the answer, an empty journal can only mean that the command was held back, not
    // that the user declined it.
    ui.AnswerButton(BtnYes);
    // Only the command is dropped. The rename still succeeds, and the user is told why no line was
    // written.
    QVERIFY(RenameNodeDatabase(AdminDialog().ctx(), oldName, "Neu").renamed);
    QVERIFY(journal(fx.NodeDir(1)).isEmpty());
    QVERIFY(ui.Texts().join('\n').contains("AMO-Kommando") || ui.Texts().join('\n').contains("Vorwahl"));
    QCOMPARE(fx.CatalogueRows(), QStringList{"Neu=1"});
}

void TestDbAdmin::deleteRefusesNetworkMembersAndAsks() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Mitglied");
    fx.AddNode(2, "Allein");
    fx.AddNode(3, "Bleibt");
    // The network has number 4, so GLOBAL.NETZ of node 1 becomes "4" and differs from the node's
    // own number.
    addNetwork(fx, 4, "Das Netz", {"Mitglied=1"});
    // No answer is queued at this point, because membership must be refused before the user is
    // asked. The message ends with the node and the network name from net.dat.
    QCOMPARE(DeleteNodeDatabase(AdminDialog().ctx(), "Mitglied"), DeleteOutcome::Kept);
    QVERIFY(ui.Texts().last().endsWith("Mitglied / Das Netz"));
    ui.AnswerButton(BtnNo);
    QCOMPARE(DeleteNodeDatabase(AdminDialog().ctx(), "Bleibt"), DeleteOutcome::Kept);
    int closed = 0;
    ui.AnswerButton(BtnYes);
    QCOMPARE(DeleteNodeDatabase(AdminDialog().ctx(), "Allein", [&closed] { ++closed; }),
             DeleteOutcome::Deleted);
    // The callback was handed only to the confirmed deletion, and it has to run exactly once
    // there.
    QCOMPARE(closed, 1);
    QCOMPARE(fx.CatalogueRows(), (QStringList{"Bleibt=3", "Mitglied=1"}));
    QVERIFY(!QDir(fx.NodeDir(2)).exists());
    QVERIFY(QDir(fx.NodeDir(3)).exists());
    // Nothing of the deleted node stays in the store's folder.
    QCOMPARE(QDir(fx.DataDir()).entryList({"*Deleting*"}, QDir::Dirs), QStringList());
}

void TestDbAdmin::deleteOfTheCurrentDatabaseLeavesNone() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Aktuell");
    // Opening makes this process hold the lock itself. The deletion must cope with its own lock
    // and, in the end, leave neither a current node nor a lock.
    QVERIFY(OpenNodeDatabase("Aktuell"));
    ui.AnswerButton(BtnYes);
    QCOMPARE(DeleteNodeDatabase(AdminDialog().ctx(), "Aktuell"), DeleteOutcome::Deleted);
    QVERIFY(ui.Texts().last().startsWith("Die Datenbank ist zurzeit geöffnet.\n"));
    QVERIFY(!CurrentNode());
    QVERIFY(!OpenNodeLock());
    QVERIFY(fx.CatalogueRows().isEmpty());
}

void TestDbAdmin::deleteOfANodeHeldByAnotherCopyStops() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Gehalten");
    fx.AddNode(2, "Aktuell");
    QVERIFY(OpenNodeDatabase("Aktuell"));
    OtherCopy other(fx.NodeDir(1));
    // The child must have the lock and must not be read-only. Without this check the deletion
    // could stop for another reason and the test would prove nothing.
    QCOMPARE(other.Answer(), QString("open 1 0"));
    QCOMPARE(DeleteNodeDatabase(AdminDialog().ctx(), "Gehalten"), DeleteOutcome::Held);
    QVERIFY(ui.Texts().join('\n').contains("Die Datenbank ist zurzeit geöffnet."));
    QVERIFY(QDir(fx.NodeDir(1)).exists());
    QCOMPARE(fx.CatalogueRows().size(), 2);
    // The current database has its lock again.
    QVERIFY(OpenNodeLock() && OpenNodeLock()->Locked());
    // A held lock alone would not be enough: after the attempt on node 1 it must be the lock of
    // node 2, recognised by its folder.
    QCOMPARE(OpenNodeLock()->DatabaseName(), fx.NodeDir(2));
}

void TestDbAdmin::deleteRefusesANodeWhoseMembershipCannotBeRead_data() {
    QTest::addColumn<bool>("wholeFile");
    // The two rows fail at different depths. A replaced file is no database at all, while damaged
    // rows still leave GLOBAL listed, so a check that only looks for the table would pass.
    QTest::addRow("database file damaged") << true;
    QTest::addRow("rows of GLOBAL unreadable") << false;
}

// A node whose GLOBAL.NETZ cannot be read may belong to a network: it is not deleted, and the user hears why
// before being asked anything.
void TestDbAdmin::deleteRefusesANodeWhoseMembershipCannotBeRead() {
    QFETCH(bool, wholeFile);
    NodeStoreFixture fx;
    ForbiddenUserInterface ui;
    Session session;
    fx.AddNode(1, "Mitglied");
    // This must come before the damage, since it writes NETZ into the GLOBAL table of the node.
    addNetwork(fx, 2, "Das Netz", {"Mitglied=1"});
    if (wholeFile)
        TestEnvironment::WriteFile(FolderDatabase::FileIn(fx.NodeDir(1)), "not a database");
    else
        damageGlobalRows(fx, 1);
    Feedback fb;
    QCOMPARE(DeleteNodeDatabase({Program(), fb, CurrentNode()}, "Mitglied"), DeleteOutcome::Kept);
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
    QVERIFY(fb.Answers().isEmpty());
    QCOMPARE(fb.Notices().size(), 1);
    QCOMPARE(fb.Notices().first().kind, MessageKind::Warning);
    QVERIFY2(
        fb.Texts().first().startsWith("Die Datenbank kann nicht gelöscht werden, da nicht gelesen werden "
                                      "kann, ob sie Bestandteil eines Netzes ist.\nMitglied"),
        qPrintable(fb.Texts().first()));
    QCOMPARE(fx.CatalogueRows(), QStringList{"Mitglied=1"});
    QVERIFY(QFile::exists(fx.NodeDir(1) + "/user.dat"));
}

void TestDbAdmin::failedCatalogueStepKeepsTheNodeWhole() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Fest");
    {
        // The trigger is stored in the catalogue and makes every DELETE on ZDV fail, also through
        // other connections. The block closes this handle before the deletion begins.
        FolderDatabase catalogue(fx.DataDir());
        catalogue.Exec("CREATE TRIGGER keep BEFORE DELETE ON ZDV BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }
    ui.AnswerButton(BtnYes);
    QCOMPARE(DeleteNodeDatabase(AdminDialog().ctx(), "Fest"), DeleteOutcome::Kept);
    QVERIFY(ui.Texts().last().startsWith("Die Datenbank konnte nicht gelöscht werden."));
    QCOMPARE(fx.CatalogueRows(), QStringList{"Fest=1"});
    QVERIFY(QFile::exists(fx.NodeDir(1) + "/user.dat"));
    // The name appears without " *", so the node is not only still in the catalogue but also
    // readable in its folder.
    QCOMPARE(FillDatabaseLists(AdminDialog().ctx()).own, QStringList{"Fest"});
}

void TestDbAdmin::backupTwiceGivesTwoFolders() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    fx.AddNode(2, "Zwei");
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/DELTA.ZDV", "journal\r\n");
    const QString target = fx.Env().Root() + "/sicherung";
    QDir().mkpath(target);
    BackupResult first = BackupDatabases(AdminDialog().ctx(), {"Eins"}, target);
    // The backup number is the next free one in the target, not the number of the node: USER1.DB
    // exists, so Eins goes to USER2.DB and Zwei to USER3.DB. The trailing slash must not change
    // the resulting paths.
    BackupResult second = BackupDatabases(AdminDialog().ctx(), {"Eins", "Zwei"}, target + "/");
    QVERIFY(!first.failed && !second.failed && !second.cancelled);
    QCOMPARE(first.destinations, QStringList{target + "/USER1.DB"});
    QCOMPARE(second.destinations, (QStringList{target + "/USER2.DB", target + "/USER3.DB"}));
    QCOMPARE(TestEnvironment::ReadFile(target + "/USER2.DB/DELTA.ZDV"), QByteArray("journal\r\n"));
    FolderDatabase copy(target + "/USER2.DB", FolderDatabase::Mode::ReadOnly);
    QCOMPARE(copy.QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt(), 7);
    QCOMPARE(ui.Texts().last(), QString("Datenbanksicherung beendet."));
}

void TestDbAdmin::backupReportsFilesThatCouldNotBeCopied() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    fx.AddNode(2, "Zwei");
    // A file of the node that cannot be read.
    QVERIFY(QFile::link(fx.Env().Root() + "/nowhere", fx.NodeDir(2) + "/Notiz.txt"));
    const QString target = fx.Env().Root() + "/sicherung";
    QDir().mkpath(target);
    const BackupResult result = BackupDatabases(AdminDialog().ctx(), {"Eins", "Zwei"}, target);
    QVERIFY(result.failed);
    // A failure in one node does not undo another: Eins stays as a whole backup, although the run
    // as a whole counts as failed.
    QCOMPARE(result.copied, QStringList{"Eins"});
    const QString text = ui.Texts().last();
    QVERIFY2(text.contains("Zwei: Notiz.txt") && text.contains("abgebrochen"), qPrintable(text));
    QVERIFY(!text.contains("beendet"));
    // Only whole backups stay.
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"USER1.DB"});
}

void TestDbAdmin::backupStoppedByTheUser() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    fx.AddNode(2, "Zwei");
    const QString target = fx.Env().Root() + "/sicherung";
    QDir().mkpath(target);
    UiSaveStateScope display;
    ui.StopProgressAt(3);
    const BackupResult result = BackupDatabases(AdminDialog().ctx(), {"Eins", "Zwei"}, target);
    QVERIFY(result.cancelled);
    QCOMPARE(ui.Texts().last(), QString("Datenbanksicherung abgebrochen."));
    // How many nodes were finished before the stop is left open. What counts is that each folder
    // in the target is also reported as a destination, so no half-made copy stays unnoticed.
    for (const QString& dir : QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY2(result.destinations.contains(target + "/" + dir), qPrintable(dir));
}

enum class JournalCase {
    Fine,
    JournalUnwritable,
    RowsFail,
    CommitFails,
    ReadOnlyHandle,
    LockedSession,
    NotOneCommand
};

void TestDbAdmin::journalAndRowsChangeTogether_data() {
    QTest::addColumn<int>("what");
    QTest::addColumn<bool>("journalExisted");
    QTest::addColumn<bool>("linesFromChange");
    QTest::addColumn<bool>("ok");
    const QList<std::tuple<const char*, JournalCase, bool>> cases{
        {"both written", JournalCase::Fine, true},
        {"journal cannot be written", JournalCase::JournalUnwritable, false},
        {"rows fail", JournalCase::RowsFail, false},
        {"commit fails", JournalCase::CommitFails, false},
        {"read-only handle", JournalCase::ReadOnlyHandle, false},
        {"another copy holds the node", JournalCase::LockedSession, false},
        {"line is two commands", JournalCase::NotOneCommand, false},
    };
    // Seven cases, each with lines given or returned and with or without an older journal, would
    // make 28 rows. The unwritable case has no older journal, which leaves 26.
    for (const auto& [name, what, ok] : cases)
        for (const bool fromChange : {false, true}) {
            const char* how = fromChange ? "lines from the change" : "lines given";
            QTest::addRow("%s, new journal, %s", name, how) << int(what) << false << fromChange << ok;
            if (what != JournalCase::JournalUnwritable)
                QTest::addRow("%s, older journal, %s", name, how) << int(what) << true << fromChange << ok;
        }
}

// The rows of one accepted change and its journal lines are written both or neither.
void TestDbAdmin::journalAndRowsChangeTogether() {
    QFETCH(int, what);
    QFETCH(bool, journalExisted);
    QFETCH(bool, linesFromChange);
    QFETCH(bool, ok);
    const auto kind = JournalCase(what);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    Session session;
    fx.AddNode(1, "Knoten");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (1, '71', 1)");
    const QString path = fx.NodeDir(1) + "/DELTA.ZDV";
    const QByteArray before = "AENDERN-BRQ:BRQ=1;"; // an older line without its line break, kept as it is
    if (journalExisted) QVERIFY(TestEnvironment::WriteFile(path, before));
    // A folder in the place of the journal makes opening it for writing fail, whatever rights the
    // test runs with.
    if (kind == JournalCase::JournalUnwritable) QVERIFY(QDir().mkpath(path));
    if (kind == JournalCase::LockedSession) {
        // No second process is needed here: the current session on the same folder is marked
        // read-only, as it would be when another copy holds the node. The handle db itself stays
        // writable, so the refusal has to come from the session.
        SetCurrentNode(std::make_unique<NodeSession>(Program(), 1, "Knoten", fx.NodeDir(1)));
        CurrentNode()->SetReadOnly(true);
    }

    FolderDatabase db(fx.NodeDir(1), kind == JournalCase::ReadOnlyHandle ? FolderDatabase::Mode::ReadOnly
                                                                         : FolderDatabase::Mode::ReadWrite);
    QStringList lines{"EINRICHTEN-BRQ:BRQ=2;", "AENDERN-BRQ:BRQ=1,PREFIX=72;"};
    // The first two lines are valid, yet one bad entry must refuse the whole change, rows
    // included.
    if (kind == JournalCase::NotOneCommand) lines << "LOESCHEN-BRQ:BRQ=1;LOESCHEN-BRQ:BRQ=2;";
    // The two good statements run first and the failing one last, so there are already changes to
    // roll back when the error comes.
    const auto writeRows = [&] {
        db.Exec("INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (2, '73', 0)");
        db.Exec("UPDATE KRMB SET PREFIX = '72' WHERE KRMB = 1");
        if (kind == JournalCase::RowsFail) db.Exec("INSERT INTO KRMB (KRMB) VALUES (1)"); // key taken
        // A deferred key is checked only by the commit.
        if (kind == JournalCase::CommitFails) {
            db.Exec("CREATE TABLE Owner (Id INTEGER PRIMARY KEY)");
            db.Exec(
                "CREATE TABLE Owned (OwnerId INTEGER REFERENCES Owner (Id) DEFERRABLE INITIALLY DEFERRED)");
            // Owner has no row 5, but the insert itself succeeds because the key is deferred. Only
            // the commit finds the violation, after all statements have gone through.
            db.Exec("INSERT INTO Owned VALUES (5)");
        }
    };
    if (kind == JournalCase::CommitFails) db.Exec("PRAGMA foreign_keys = ON");
    // In one form the lines are known beforehand; in the other the change returns them, so they
    // exist only after the rows have been written. Both forms must give the same result in every
    // case.
    const CommandResult result = linesFromChange ? ApplyWithJournal(db,
                                                                    [&] {
                                                                        writeRows();
                                                                        return lines;
                                                                    })
                                                 : ApplyWithJournal(db, lines, writeRows);
    QCOMPARE(result.Ok(), ok);
    QCOMPARE(result.Error().isEmpty(), ok);
    const QString rows =
        fx.ValueIn(1,
                   "SELECT group_concat(KRMB || '=' || PREFIX, ',') FROM (SELECT * FROM KRMB ORDER BY KRMB)")
            .toString();
    // Success shows both statements: row 1 changed from 71 to 72 and row 2 was added. After a
    // failure only the original row may remain.
    QCOMPARE(rows, ok ? QString("1=72,2=73") : QString("1=71"));
    // The journal path is a folder in this case, so there is no content to compare.
    if (kind == JournalCase::JournalUnwritable) return;
    // New lines must not run into an older line that lacks its break, so CR LF goes between them
    // first. After a failure an older journal is unchanged byte for byte, and one that did not
    // exist has not been created.
    if (ok)
        QCOMPARE(TestEnvironment::ReadFile(path),
                 QByteArray(journalExisted ? before + "\r\n" : "") +
                     "EINRICHTEN-BRQ:BRQ=2;\r\nAENDERN-BRQ:BRQ=1,PREFIX=72;\r\n");
    else if (journalExisted)
        QCOMPARE(TestEnvironment::ReadFile(path), before);
    else
        QVERIFY(!QFileInfo::exists(path));
}

// This main creates a QCoreApplication, so the tests run without a display while QProcess still
// works.
QTEST_GUILESS_MAIN(TestDbAdmin)
#include "tst_dbadmin.moc"
