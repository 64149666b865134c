// The node store: numbering and creation of node databases, copies, the live-row rule, quarantine.
#include "core/base/MainSession.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowFeedback.h"

#include <QDir>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// Each test starts with a fresh fixture, so numbers begin at 1 unless the test itself adds nodes.
// Several checks rely on that when they look for the folder a failed creation would have used.
class TestNodeStore : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseNumber_data();
    void newDatabaseNumber();
    void createFromTemplates();
    void copyOfNetworkMemberIsNoMember();
    void existingNameRefusedAndNothingChanged();
    void unknownSourceFailsBeforeWriting();
    void incompleteCopyRolledBack();
    void makeDirAndCopyFilesRefusesExistingFolder();
    void ensureBrqNodeAndBsTables();
    void liveRowRule_data();
    void liveRowRule();
    void quarantineKeepsTheData();
    void tablePresenceTellsUnreadableFromMissing();
};

// A number is free only if neither a catalogue row nor a folder uses it, and the lowest such
// number is wanted.
void TestNodeStore::newDatabaseNumber_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("strayFolders");
    QTest::addColumn<int>("expected");
    QTest::newRow("gap") << QList<int>{1, 2, 4} << QStringList{} << 3;
    // The folder takes 3 and the row takes 4, which leaves 5.
    QTest::newRow("stray folder") << QList<int>{1, 2, 4} << QStringList{"User3.DB"} << 5;
    // The same result is needed where the file system tells upper and lower case apart, so the
    // folder names have to be compared without regard to case.
    QTest::newRow("stray folder other case") << QList<int>{1, 2, 4} << QStringList{"user3.db"} << 5;
    QTest::newRow("empty store") << QList<int>{} << QStringList{} << 1;
    // The row alone is enough to hold number 1.
    QTest::newRow("row without folder") << QList<int>{1} << QStringList{} << 2;
}

// Asks for the number directly and then creates a node, which has to arrive at the same number.
void TestNodeStore::newDatabaseNumber() {
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, strayFolders);
    QFETCH(int, expected);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    for (int n : rows)
        fx.AddCatalogueRow(n, QString("Node %1").arg(n));
    for (const QString& f : strayFolders)
        QDir().mkpath(fx.DataDir() + f);

    FolderDatabase catalogue(fx.DataDir());
    QCOMPARE(NextFreeDbNumber(catalogue), expected);

    QString number;
    // With true the node is made from the empty templates and the source name stays blank. The
    // number is an output and can be read only after the call.
    QVERIFY(CreateDatabase(true, number, QString(), "Neu", Shown()));
    QCOMPARE(number, QString::number(expected));
    const QString folder = NodeFolderPath(number.toInt());
    QVERIFY(!CurrentNode()); // the caller opens the new node
    QCOMPARE(QDir(folder).dirName(), QString("User%1.DB").arg(expected));
    QVERIFY(fx.CatalogueRows().contains(QString("Neu=%1").arg(expected)));
    QVERIFY(ui.Messages().isEmpty());
}

// Checks what a new node consists of: the text file describing it, the same tables as the
// templates and their structure version.
void TestNodeStore::createFromTemplates() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    QString number;
    QVERIFY(CreateDatabase(true, number, QString(), "Zentrale", Shown()));
    const QString folder = NodeFolderPath(number.toInt());
    // The catalogue backup is refreshed.
    QVERIFY(FileExists(fx.DataDir() + "SavZdvDB/tables.sqlite"));
    QCOMPARE(number, QString("1"));
    // The lines are the name, a blank, the origin, the date and the time. Only the labels of the
    // last two can be compared, since their values change with each run.
    const QStringList lines = QString::fromUtf8(TestEnvironment::ReadFile(folder + "/user.dat")).split('\n');
    QCOMPARE(lines.value(0), QString("Zentrale"));
    QCOMPARE(lines.value(1), QString(" "));
    QCOMPARE(lines.value(2), QString("Datenbank wurde neu angelegt"));
    QVERIFY(lines.value(3).startsWith("Datum : "));
    QVERIFY(lines.value(4).startsWith("Zeit  : "));
    FolderDatabase node(folder, FolderDatabase::Mode::ReadOnly);
    FolderDatabase empty(Program().ProgramFolder() + "Data/Empty", FolderDatabase::Mode::ReadOnly);
    // Compared with the template folder itself, so a table added there needs no change here.
    QCOMPARE(node.ListTables(), empty.ListTables());
    QCOMPARE(node.QueryValue("SELECT dbVers FROM GLOBAL").toInt(), 56);
}

// A copy takes over the tables and the other files but not the membership: two nodes with the same
// NETZ would both claim to belong to network 3, although only the source was added to it.
void TestNodeStore::copyOfNetworkMemberIsNoMember() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Quelle", {{"QMX_VERS", 7}, {"NETZ", "3"}});
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, KRMB, Port) VALUES ('4711', 1, 88)");
    // A file beside the tables, to show that the whole folder is copied and not just the database.
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/DELTA.ZDV", "ADD-X;\r\n");

    QString number;
    QVERIFY(CreateDatabase(false, number, "Quelle", "Kopie", Shown()));
    const QString folder = NodeFolderPath(number.toInt());
    QCOMPARE(number, QString("2"));
    QCOMPARE(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString(), QString());
    // The membership is cleared in the copy only. The source must keep its own.
    QCOMPARE(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString(), QString("3"));
    QCOMPARE(fx.ValueIn(2, "SELECT count(*) FROM USER").toInt(), 1);
    QCOMPARE(TestEnvironment::ReadFile(folder + "/DELTA.ZDV"), QByteArray("ADD-X;\r\n"));
    const QStringList lines = QString::fromUtf8(TestEnvironment::ReadFile(folder + "/user.dat")).split('\n');
    QCOMPARE(lines.value(0), QString("Kopie"));
    // The origin line names the source, where a node made from templates says that it was newly
    // created.
    QCOMPARE(lines.value(2), QString("Datenbank ist eine Kopie der Datenbank Quelle"));
}

void TestNodeStore::existingNameRefusedAndNothingChanged() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Zentrale");
    // A database of the other generation is refused as well: the catalogue holds its name.
    fx.AddNode(2, "Alt", {{"QMX_VERS", 5}});
    const QStringList before = fx.CatalogueRows();
    for (const QString& name : {QString("Zentrale"), QString("Alt")}) {
        // The messages add up, so without clearing them the second pass would find two texts
        // instead of one.
        ui.Clear();
        QString number;
        QVERIFY(!CreateDatabase(true, number, QString(), name, Shown()));
        QCOMPARE(ui.Texts(), QStringList{"Eine Datenbank mit dem Namen \"" + name + "\" existiert bereits."});
        QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    }
    QCOMPARE(fx.CatalogueRows(), before);
    // Number 3 would have been the next one, so its folder must not exist either.
    QVERIFY(!DirExists(fx.NodeDir(3)));
}

// The source is looked up before anything is created. The call just returns false, without a
// message, and neither a row nor folder 1 appears.
void TestNodeStore::unknownSourceFailsBeforeWriting() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    QString number;
    QVERIFY(!CreateDatabase(false, number, "Gibt es nicht", "Kopie", Shown()));
    QVERIFY(fx.CatalogueRows().isEmpty());
    QVERIFY(!DirExists(fx.NodeDir(1)));
    QVERIFY(ui.Messages().isEmpty());
}

// Both failures have to leave the catalogue as it was and no folder behind, whether the source is
// a damaged node or the templates.
void TestNodeStore::incompleteCopyRolledBack() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Quelle");
    fx.AddNode(2, "Kaputt");
    fx.ExecIn(2, "DROP TABLE KRMB"); // a damaged source: the copy would lack a core table
    QString number;
    QVERIFY(!CreateDatabase(false, number, "Kaputt", "Kopie", Shown()));
    QCOMPARE(fx.CatalogueRows(), (QStringList{"Kaputt=2", "Quelle=1"}));
    // A half-filled folder would also block number 3 for the next creation.
    QVERIFY(!DirExists(fx.NodeDir(3)));

    // Templates that cannot be read: the same, nothing stays.
    Program().SetProgramFolder(fx.Env().ProgramDir());
    QVERIFY(!CreateDatabase(true, number, QString(), "Neu", Shown()));
    QCOMPARE(fx.CatalogueRows(), (QStringList{"Kaputt=2", "Quelle=1"}));
    QVERIFY(!DirExists(fx.NodeDir(3)));
}

// Covers the three outcomes: an exception if the target exists, an empty list if everything was
// copied, and otherwise the names of the files that were not.
void TestNodeStore::makeDirAndCopyFilesRefusesExistingFolder() {
    NodeStoreFixture fx;
    // Differs from the requested name only in case and still counts as existing.
    QDir().mkpath(fx.DataDir() + "USER1.db");
    QVERIFY_THROWS_EXCEPTION(StoreError, MakeDirAndCopyFiles(fx.DataDir() + "User1.DB", EmptyTemplatesDir()));

    fx.AddNodeFolder(2, "Zwei");
    TestEnvironment::WriteFile(fx.NodeDir(2) + "/GLOBAL.lock", "");
    QCOMPARE(MakeDirAndCopyFiles(fx.DataDir() + "User3.DB", fx.NodeDir(2)), QStringList());
    QVERIFY(FileExists(fx.NodeDir(3) + "/user.dat"));
    QVERIFY(FolderDatabase::Exists(fx.NodeDir(3)));
    QVERIFY(!FileExists(fx.NodeDir(3) + "/GLOBAL.lock")); // a lock belongs to the running copy, not the data

    // A file that cannot be copied is named, not passed over.
    QVERIFY(QFile::link(fx.Env().Root() + "/nowhere", fx.NodeDir(2) + "/Notiz.txt"));
    QCOMPARE(MakeDirAndCopyFiles(fx.DataDir() + "User4.DB", fx.NodeDir(2)), QStringList{"Notiz.txt"});
    // The files that can be copied still arrive. The caller decides from the list whether the
    // result is usable.
    QVERIFY(FileExists(fx.NodeDir(4) + "/user.dat"));
}

void TestNodeStore::ensureBrqNodeAndBsTables() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fx.ExecIn(1, "DROP TABLE BS");
    fx.ExecIn(1, "DROP TABLE BRQNode");
    // Both tables were dropped before, so they are created again here and not merely found.
    EnsureBrqNodeAndBsTables(fx.NodeDir(1));
    FolderDatabase node(fx.NodeDir(1), FolderDatabase::Mode::ReadOnly);
    QVERIFY(node.TableExists("BS"));
    // The table is also found under its name with the ending ".DB".
    QVERIFY(node.TableExists("BRQNode.DB"));
    // The rebuilt table has to bring its two-part key along, not just its columns.
    QCOMPARE(node.ReadTableDef("BS").primaryKey, (QStringList{"KRMB", "Port"}));
}

// The limit lies between 16383 and 16384. The value 40000 shows that the size counts and not a
// single bit: it is 32768 + 7232, so the bit worth 16384 is not set, yet the row is not live.
void TestNodeStore::liveRowRule_data() {
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<bool>("live");
    QTest::newRow("blank") << QVariant() << true;
    QTest::newRow("0") << QVariant(0) << true;
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("72") << QVariant(72) << true;
    QTest::newRow("16383") << QVariant(16383) << true;
    QTest::newRow("16384") << QVariant(16384) << false;
    QTest::newRow("16385") << QVariant(16385) << false;
    QTest::newRow("40000") << QVariant(40000) << false;
}

void TestNodeStore::liveRowRule() {
    QFETCH(QVariant, status);
    QFETCH(bool, live);
    // Blank counts as 0; deleted from 16384 on.
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    // Binding the value lets the empty QVariant of the first data row be stored as NULL.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (1, ?)", {status});
    // The condition is plain SQL text that is appended after WHERE.
    QCOMPARE(fx.ValueIn(1, QString("SELECT count(*) FROM KRMB WHERE ") + kLiveRowCondition).toInt(),
             live ? 1 : 0);
}

// Quarantine moves a folder and deletes nothing. The new place is returned through the second
// argument.
void TestNodeStore::quarantineKeepsTheData() {
    NodeStoreFixture fx;
    fx.AddNodeFolder(4, "Waise");
    fx.AddNodeFolder(5, "Zweite", {}, "user4.db.x");
    QString target;
    QVERIFY(QuarantineFolder(fx.NodeDir(4), target));
    QVERIFY(!DirExists(fx.NodeDir(4)));
    // Only the beginning of the path is fixed, because the name may need an addition to be unique.
    QVERIFY(target.startsWith(fx.DataDir() + "Quarantine/User4.DB"));
    QVERIFY(FileExists(target + "/user.dat"));
    QVERIFY(FolderDatabase::Exists(target));
    // A second folder of the same name gets a name of its own.
    fx.AddNodeFolder(4, "Noch eine");
    QString second;
    QVERIFY(QuarantineFolder(fx.NodeDir(4), second));
    QVERIFY(second != target);
    // The first folder must still be complete after the second one has been moved.
    QVERIFY(FileExists(target + "/user.dat") && FileExists(second + "/user.dat"));
    // A folder that does not exist gives false.
    QVERIFY(!QuarantineFolder(fx.DataDir() + "User99.DB", target));
}

// Keeps "not there" apart from "there but not readable", so that a damaged store is not mistaken
// for one that merely lacks a table.
void TestNodeStore::tablePresenceTellsUnreadableFromMissing() {
    NodeStoreFixture fx;
    fx.AddNodeFolder(1, "Eins");
    QCOMPARE(TableInFolder(fx.NodeDir(1), "GLOBAL.DB"), TablePresence::Present);
    // Neither the case of the folder and table names nor the ending ".DB" makes a difference.
    QCOMPARE(TableInFolder(fx.DataDir() + "USER1.db", "global"), TablePresence::Present);
    QCOMPARE(TableInFolder(fx.NodeDir(1), "NOPE"), TablePresence::Missing);
    // Folder 2 was never created, and a missing folder gives the same answer as a missing table.
    QCOMPARE(TableInFolder(fx.NodeDir(2), "GLOBAL"), TablePresence::Missing);
    QDir().mkpath(fx.NodeDir(3));
    // The file has the database's name but plain text inside, so it exists and still cannot be
    // opened as a database.
    TestEnvironment::WriteFile(fx.NodeDir(3) + "/tables.sqlite", "this is no database at all, just text....");
    QCOMPARE(TableInFolder(fx.NodeDir(3), "GLOBAL"), TablePresence::Unreadable);
}

QTEST_GUILESS_MAIN(TestNodeStore)
#include "tst_nodestore.moc"
