// Store file and table tools: unique names, completeness checks, folder lists and copies.
#include "core/db/StoreTools.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// Runs the store helpers against real folders and tables on disk and compares what they return and
// what they leave behind. The slots that touch a store build their own NodeStoreFixture, so none
// depends on rows or folders another one made, and they can run singly or in a different order.
// The makeUniqueName rows come from the slot ending in _data, which QtTest calls first.
class TestStoreTools : public QObject {
    Q_OBJECT
private slots:
    void makeUniqueName_data();
    void makeUniqueName();
    void firstFreeNumberFrom();
    void textRoutines();
    void checkNodeDatabase();
    void checkNetDatabase();
    void listNodeAndNetDirs();
    void copyDirectory();
};

void TestStoreTools::makeUniqueName_data() {
    const QString name30 = QString(30, 'N');
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{"B"} << "A"
                          << "A";
    // The first suffix tried is a bare "_0"; later ones append the counter to it, so the sequence
    // runs A, A_0, A_01, A_02, A_03.
    QTest::newRow("taken") << QStringList{"A"} << "A"
                           << "A_0";
    QTest::newRow("A and A_0 taken") << QStringList{"A", "A_0"} << "A"
                                     << "A_01";
    QTest::newRow("counter goes on") << QStringList{"A", "A_0", "A_01", "A_02"} << "A"
                                     << "A_03";
    // A full-length name has no room for a suffix, so the stem is cut first: 27 characters plus
    // "_01" give 30 again. The bare "_0" step of the short names does not appear here.
    QTest::newRow("30 characters") << QStringList{name30} << name30 << QString(27, 'N') + "_01";
    // Ten names are taken: the full one and the counters 1 to 9. Counter 10 makes the suffix four
    // characters long, so the stem drops to 26 and 26 + 4 is still 30.
    QStringList many{name30};
    for (int i = 1; i <= 9; ++i)
        many << QString(27, 'N') + "_0" + QString::number(i);
    // Two-digit counters still fit the field and do not run forever.
    QTest::newRow("two-digit counter") << many << name30 << QString(26, 'N') + "_010";
}

void TestStoreTools::makeUniqueName() {
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    NodeStoreFixture fx;
    FolderDatabase catalogue(fx.DataDir());
    // Gives the taken names distinct numbers from 1 up, so the rows differ in their count as well
    // as in their name.
    int n = 1;
    for (const QString& t : taken)
        fx.AddCatalogueRow(n++, t);
    QCOMPARE(MakeUniqueName(name, catalogue, "ZDV.DB", "DB_NAME"), expected);
}

void TestStoreTools::firstFreeNumberFrom() {
    NodeStoreFixture fx;
    for (int n : {3, 4, 6})
        fx.AddCatalogueRow(n, QString::number(n));
    FolderDatabase catalogue(fx.DataDir());
    // The search walks upward from the start and takes the first gap: 3 and 4 are taken, so 5 is
    // returned although 6 is in use. A free start is returned as it is, and past the highest
    // number the next one follows.
    QCOMPARE(FirstFreeNumberFrom(3, catalogue, "ZDV", "DB_COUNT"), 5);
    QCOMPARE(FirstFreeNumberFrom(1, catalogue, "ZDV", "DB_COUNT"), 1);
    QCOMPARE(FirstFreeNumberFrom(6, catalogue, "ZDV", "DB_COUNT"), 7);
}

void TestStoreTools::textRoutines() {
    QCOMPARE(DigitsOf("user12.db"), QString("12"));
    // A null and an empty QString compare equal, so this asks for no digits and leaves open which
    // of the two comes back.
    QCOMPARE(DigitsOf("USER.DB"), QString());
    QVERIFY(EqualsIgnoreCase("User12.DB", "USER12.db"));
}

void TestStoreTools::checkNodeDatabase() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    // The stale entry shows that the check discards what the list held before: after a clean node
    // the report has to be empty.
    QStringList report{"alt"};
    // The folder is passed with a trailing slash here and without one below; the check has to
    // accept both spellings.
    QVERIFY(CheckNodeDatabase(fx.NodeDir(1) + "/", "1", report));
    QVERIFY(report.isEmpty());

    // A USER table without its key and a missing GLOBAL.
    fx.ExecIn(1, "DROP TABLE GLOBAL");
    fx.ExecIn(1, "DROP TABLE USER");
    // The table exists again but has no primary key. That is reported as a fault of User.px alone,
    // while the dropped GLOBAL is reported as Global.db.
    fx.ExecIn(1, "CREATE TABLE USER (Rufnummer VARCHAR(24))");
    QVERIFY(!CheckNodeDatabase(fx.NodeDir(1), "1", report));
    QCOMPARE(report, (QStringList{"Tabelle User.px in USER1.db ist fehlerhaft oder fehlt",
                                  "Tabelle Global.db in USER1.db ist fehlerhaft oder fehlt"}));
    // Node 2 was never added, so its folder does not exist. The check answers false and lists
    // findings instead of throwing.
    QVERIFY(!CheckNodeDatabase(fx.NodeDir(2), "2", report));
    QCOMPARE(report.size(), 5);
}

void TestStoreTools::checkNetDatabase() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fx.AddNode(2, "Zwei");
    const QString net = fx.DataDir() + "Net1.DB/";
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", net);
    {
        // The inner scope closes this connection before the check opens the same folder.
        FolderDatabase db(net);
        db.Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Eins', 1), ('Zwei', 2)");
    }
    QStringList report;
    QVERIFY(CheckNetDatabase(net, "1", report));
    // A good network still leaves the heading line in the report, so success has to be read from
    // the return value and not from an empty list.
    QCOMPARE(report, QStringList{"Gefundene Fehler Ausgabe =>>"});

    {
        FolderDatabase db(net);
        db.Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Weg', 7)");
        db.Exec("DROP TABLE QUER");
    }
    fx.ExecIn(2, "DROP TABLE KRMB");
    report.clear();
    QVERIFY(!CheckNetDatabase(net, "1", report));
    // Four entries: the heading, the dropped QUER of the network itself, the member without a
    // folder, and node 2.
    QCOMPARE(report.size(), 4);
    QCOMPARE(report[1], QString("Tabelle Quer.db in NET1.db ist fehlerhaft oder fehlt"));
    // Members in the order of NETNODE (by name): Eins, Weg, Zwei.
    QCOMPARE(report[2], QString("Der Knoten  USER7.db  fehlt"));
    // The findings of one member node are joined with line breaks into a single entry, so the
    // entry count does not grow with the number of faulty tables in a node.
    QCOMPARE(report[3], QString("Tabelle Krmb.db in USER2.db ist fehlerhaft oder fehlt\r\n"
                                "Tabelle Krmb.px in USER2.db ist fehlerhaft oder fehlt"));
}

void TestStoreTools::listNodeAndNetDirs() {
    NodeStoreFixture fx;
    fx.AddNode(2, "Zwei");
    fx.AddNodeFolder(10, "Zehn", {}, "USER10.db");
    QDir().mkpath(fx.DataDir() + "User11.DB"); // no user.dat: not a node folder
    QDir().mkpath(fx.DataDir() + "Net1.DB");
    TestEnvironment::WriteFile(fx.DataDir() + "Net1.DB/net.dat", "Netz Süd\r\n\r\nDatum : x\r\n");
    QStringList dirs, names;
    QVERIFY(ListNodeDirs(fx.DataDir(), dirs, names));
    // Folder names are matched whatever their case, and node 10 comes before node 2, so the order
    // is not numeric. Both lists run in step: the name at an index belongs to the folder at that
    // index.
    QCOMPARE(dirs, (QStringList{"USER10.db", "User2.DB"}));
    QCOMPARE(names, (QStringList{"Zehn", "Zwei"}));
    dirs.clear();
    names.clear();
    QVERIFY(ListNetDirs(fx.DataDir(), dirs, names));
    QCOMPARE(dirs, QStringList{"Net1.DB"});
    QCOMPARE(names, QStringList{"Netz Süd"});
    QVERIFY(!ListNetDirs(fx.NodeDir(2), dirs, names));
}

// A directory copy is whole or reported: a file that cannot be copied is named, and a target the copy made
// does not stay half-made.
void TestStoreTools::copyDirectory() {
    NodeStoreFixture fx;
    ForbiddenUserInterface ui;
    fx.AddNode(1, "Eins");
    const QString copy = fx.Env().Root() + "/copy";
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/GLOBAL.lock", "");
    const CommandResult whole = CopyDirectory(fx.DataDir(), copy);
    QVERIFY2(whole.Ok(), qPrintable(whole.Error()));
    QVERIFY(FileExists(copy + "/User1.DB/user.dat"));
    QVERIFY(FolderDatabase::Exists(copy + "/User1.DB"));
    // Lock files are left out of the copy, and leaving one out does not count as a failure.
    QVERIFY(!FileExists(copy + "/User1.DB/GLOBAL.lock"));

    const CommandResult missing = CopyDirectory(fx.DataDir() + "nope", fx.Env().Root() + "/other");
    QVERIFY(!missing.Ok());
    QVERIFY(missing.Error().startsWith("Das Quellverzeichnis existiert nicht\r\n"));
    QVERIFY(!QFileInfo::exists(fx.Env().Root() + "/other"));

    // A file of the source that cannot be read.
    QVERIFY(QFile::link(fx.Env().Root() + "/nowhere", fx.NodeDir(1) + "/Notiz.txt"));
    const CommandResult fresh = CopyDirectory(fx.DataDir(), fx.Env().Root() + "/fresh");
    QVERIFY(!fresh.Ok());
    QVERIFY2(fresh.Error().startsWith("Diese Dateien konnten nicht kopiert werden:\r\n") &&
                 fresh.Error().contains("User1.DB/Notiz.txt"),
             qPrintable(fresh.Error()));
    // The pattern also covers hidden entries and names that merely begin with "fresh", so a
    // leftover working folder beside the target would be noticed too.
    QCOMPARE(QDir(fx.Env().Root()).entryList({"fresh*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    // Into a folder that was there: what could be copied stays, the failure is reported all the same.
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/DELTA.ZDV", "neu");
    const CommandResult into = CopyDirectory(fx.DataDir(), copy);
    QVERIFY(!into.Ok());
    QVERIFY(into.Error().contains("Notiz.txt"));
    QCOMPARE(TestEnvironment::ReadFile(copy + "/User1.DB/DELTA.ZDV"), QByteArray("neu"));
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));

    QVERIFY(RemoveDirectoryTree(copy));
    QVERIFY(!RemoveDirectoryTree(copy));
    // The tree was just removed, so this has to create the missing parents as well. Below, a plain
    // file stands where a parent folder is needed, which raises IoError.
    EnsureDirectory(copy + "/a/b");
    QVERIFY(DirExists(copy + "/a/b"));
    TestEnvironment::WriteFile(copy + "/file", "x");
    QVERIFY_THROWS_EXCEPTION(IoError, EnsureDirectory(copy + "/file/sub"));
}

QTEST_GUILESS_MAIN(TestStoreTools)
#include "tst_storetools.moc"
