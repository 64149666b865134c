// Store file and table tools: unique names, completeness checks, table copies, folder lists.
#include "core/db/StoreTools.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

class TestStoreTools : public QObject {
    Q_OBJECT
private slots:
    void makeUniqueName_data();
    void makeUniqueName();
    void firstFreeNumberFrom();
    void textRoutines();
    void checkNodeDatabase();
    void checkNetDatabase();
    void copyAndDeleteTable();
    void listNodeAndNetDirs();
    void listDbFilesAndCopyDirectory();
    void copyFileInBlocks();
    void fieldTypeNames();
};

void TestStoreTools::makeUniqueName_data() {
    const QString name30 = QString(30, 'N');
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{"B"} << "A"
                          << "A";
    QTest::newRow("taken") << QStringList{"A"} << "A"
                           << "A_0";
    QTest::newRow("A and A_0 taken") << QStringList{"A", "A_0"} << "A"
                                     << "A_01";
    QTest::newRow("counter goes on") << QStringList{"A", "A_0", "A_01", "A_02"} << "A"
                                     << "A_03";
    QTest::newRow("30 characters") << QStringList{name30} << name30 << QString(27, 'N') + "_01";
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
    QCOMPARE(FirstFreeNumberFrom(3, catalogue, "ZDV", "DB_COUNT"), 5);
    QCOMPARE(FirstFreeNumberFrom(1, catalogue, "ZDV", "DB_COUNT"), 1);
    QCOMPARE(FirstFreeNumberFrom(6, catalogue, "ZDV", "DB_COUNT"), 7);
}

void TestStoreTools::textRoutines() {
    QString folder, name, ext;
    SplitFileSpec("c:/data/user.db", folder, name, ext);
    QCOMPARE(folder, QString("c:/data/"));
    QCOMPARE(name, QString("user"));
    QCOMPARE(ext, QString("db"));
    SplitFileSpec("README", folder, name, ext);
    QCOMPARE(folder, QString());
    QCOMPARE(name, QString());
    QCOMPARE(ext, QString("README"));
    QCOMPARE(DigitsOf("user12.db"), QString("12"));
    QCOMPARE(DigitsOf("USER.DB"), QString());
    QCOMPARE(CharRange(1, 3, "abcdef"), QString("bcd"));
    QCOMPARE(CharRange(3, 1, "abcdef"), QString());
    QCOMPARE(CharRange(0, 2, ""), QString());
    QVERIFY(EqualsIgnoreCase("User12.DB", "USER12.db"));
    QVERIFY(IsDotOrDotDot("."));
    QCOMPARE(CutTrailingBackslash("a/b/"), QString("a/b"));
}

void TestStoreTools::checkNodeDatabase() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    QStringList report{"alt"};
    QVERIFY(CheckNodeDatabase(fx.NodeDir(1) + "/", "1", report));
    QVERIFY(report.isEmpty());

    // A USER table without its key and a missing GLOBAL.
    fx.ExecIn(1, "DROP TABLE GLOBAL");
    fx.ExecIn(1, "DROP TABLE USER");
    fx.ExecIn(1, "CREATE TABLE USER (Rufnummer VARCHAR(24))");
    QVERIFY(!CheckNodeDatabase(fx.NodeDir(1), "1", report));
    QCOMPARE(report, (QStringList{"Tabelle User.px in USER1.db ist fehlerhaft oder fehlt",
                                  "Tabelle Global.db in USER1.db ist fehlerhaft oder fehlt"}));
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
        FolderDatabase db(net);
        db.Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Eins', 1), ('Zwei', 2)");
    }
    QStringList report;
    QVERIFY(CheckNetDatabase(net, "1", report));
    QCOMPARE(report, QStringList{"Gefundene Fehler Ausgabe =>>"});

    {
        FolderDatabase db(net);
        db.Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Weg', 7)");
        db.Exec("DROP TABLE QUER");
    }
    fx.ExecIn(2, "DROP TABLE KRMB");
    report.clear();
    QVERIFY(!CheckNetDatabase(net, "1", report));
    QCOMPARE(report.size(), 4);
    QCOMPARE(report[1], QString("Tabelle Quer.db in NET1.db ist fehlerhaft oder fehlt"));
    // Members in the order of NETNODE (by name): Eins, Weg, Zwei.
    QCOMPARE(report[2], QString("Der Knoten  USER7.db  fehlt"));
    QCOMPARE(report[3], QString("Tabelle Krmb.db in USER2.db ist fehlerhaft oder fehlt\r\n"
                                "Tabelle Krmb.px in USER2.db ist fehlerhaft oder fehlt"));
}

void TestStoreTools::copyAndDeleteTable() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    fx.AddNode(2, "Zwei");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB) VALUES (9)");
    // Without overwrite an existing table stays as it is.
    QVERIFY(CopyTable(fx.NodeDir(1), "KRMB.DB", fx.NodeDir(2), false));
    QCOMPARE(fx.ValueIn(2, "SELECT count(*) FROM KRMB").toInt(), 0);
    QVERIFY(CopyTable(fx.NodeDir(1), "KRMB.DB", fx.NodeDir(2), true));
    QCOMPARE(fx.ValueIn(2, "SELECT count(*) FROM KRMB").toInt(), 1);
    QVERIFY(CopyTable(fx.NodeDir(1), "KRMB.DB", fx.NodeDir(2), false, "KRMB_SAVE.DB"));
    QCOMPARE(fx.ValueIn(2, "SELECT count(*) FROM KRMB_SAVE").toInt(), 1);
    QVERIFY(ui.Messages().isEmpty());

    QVERIFY(!CopyTable(fx.NodeDir(1), "NIX.DB", fx.NodeDir(2), true));
    QVERIFY(!CopyTable(fx.NodeDir(1), "KRMB.DB", fx.DataDir() + "User9.DB", true));
    QCOMPARE(ui.Messages().size(), 2);
    QCOMPARE(ui.Messages()[0].caption, QString("Tabellen Kopieren"));
    QCOMPARE(ui.Messages()[0].text,
             "Die zu Kopierende Tabelle " + fx.NodeDir(1) + "/NIX.DB existiert nicht!");
    QCOMPARE(ui.Messages()[1].text, "Die Ziel DatenBasis " + fx.DataDir() + "User9.DB existiert nicht!");

    QVERIFY(DeleteTable(fx.NodeDir(2) + "/krmb_save.db"));
    QCOMPARE(fx.ValueIn(2, "SELECT count(*) FROM sqlite_master WHERE name = 'KRMB_SAVE'").toInt(), 0);
    QVERIFY(!DeleteTable(fx.NodeDir(2) + "/KRMB_SAVE.DB"));
    QCOMPARE(ui.Messages().last().caption, QString("Tabellen löschen"));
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
    QCOMPARE(dirs, (QStringList{"USER10.db", "User2.DB"}));
    QCOMPARE(names, (QStringList{"Zehn", "Zwei"}));
    dirs.clear();
    names.clear();
    QVERIFY(ListNetDirs(fx.DataDir(), dirs, names));
    QCOMPARE(dirs, QStringList{"Net1.DB"});
    QCOMPARE(names, QStringList{"Netz Süd"});
    QVERIFY(!ListNetDirs(fx.NodeDir(2), dirs, names));
}

void TestStoreTools::listDbFilesAndCopyDirectory() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    QStringList list;
    ListDbFiles(fx.DataDir(), list);
    QVERIFY(list.contains(fx.DataDir() + "ZDV.DB"));
    QVERIFY(list.contains(fx.NodeDir(1) + "/KRMB.DB"));

    const QString copy = fx.Env().Root() + "/copy";
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/GLOBAL.lock", "");
    QVERIFY(CopyDirectory(fx.DataDir(), copy));
    QVERIFY(FileExists(copy + "/User1.DB/user.dat"));
    QVERIFY(FolderDatabase::Exists(copy + "/User1.DB"));
    QVERIFY(!FileExists(copy + "/User1.DB/GLOBAL.lock"));
    QVERIFY(ui.Messages().isEmpty());
    QVERIFY(!CopyDirectory(fx.DataDir() + "nope", copy));
    QCOMPARE(ui.Messages().last().caption, QString("Verzeichnis kopieren"));
    QVERIFY(ui.Messages().last().text.startsWith("Das Quellverzeichnis existiert nicht\r\n"));

    QVERIFY(RemoveDirectoryTree(copy));
    QVERIFY(!RemoveDirectoryTree(copy));
    EnsureDirectory(copy + "/a/b");
    QVERIFY(DirExists(copy + "/a/b"));
    TestEnvironment::WriteFile(copy + "/file", "x");
    QVERIFY_THROWS_EXCEPTION(IoError, EnsureDirectory(copy + "/file/sub"));
}

void TestStoreTools::copyFileInBlocks() {
    TestEnvironment env;
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data += char('a' + i % 26);
    TestEnvironment::WriteFile(env.Root() + "/src", data);
    TestEnvironment::WriteFile(env.Root() + "/dst", "old content that is longer than nothing");
    QVERIFY(CopyFileInBlocks(env.Root() + "/dst", env.Root() + "/src"));
    QCOMPARE(TestEnvironment::ReadFile(env.Root() + "/dst"), data);
    TestEnvironment::WriteFile(env.Root() + "/exact", QByteArray(4096, 'x'));
    QVERIFY(CopyFileInBlocks(env.Root() + "/dst", env.Root() + "/exact"));
    QCOMPARE(TestEnvironment::ReadFile(env.Root() + "/dst").size(), 4096);
}

void TestStoreTools::fieldTypeNames() {
    QCOMPARE(FieldTypeFromName("ftString"), 1);
    QCOMPARE(FieldTypeFromName("FTSMALLINT"), 2);
    QCOMPARE(FieldTypeFromName("ftCursor"), 22);
    QCOMPARE(FieldTypeFromName("ftMemo"), 16);
    QCOMPARE(FieldTypeFromName("ftUnknown"), 0);
}

QTEST_GUILESS_MAIN(TestStoreTools)
#include "tst_storetools.moc"
