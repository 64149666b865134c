/*
 * Checks the services behind the main window against real files: version limits of a node, backup,
 * restore and seeding of the catalogue, the first-run marker, file copies, version lines, removal
 * of the help index and SQL queries. Tests that touch files create a TestEnvironment first and
 * take their paths from it or from Program(). Where the mode or working directory matters,
 * ParseSwitches comes next, and a test that wants another working directory sets it only after
 * that. Node tests build a small database with makeNode and compare what the session reads with
 * the values written there.
 */
#include "core/app/HelpGidCleanup.h"
#include "core/app/MainTables.h"
#include "core/app/ModuleVersion.h"
#include "core/base/MainSession.h"
#include "core/base/Switches.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "platform/store/StoreError.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestMainSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionLimits_data();
    void versionLimits();
    void boardTypeName_data();
    void boardTypeName();
    void catalogueBackupAndRestore();
    void restorePrefersWorkingDirectoryBackup();
    void wtsSeedsOnceAndBacksUp();
    void wtsSeedFailsWithoutShippedCatalogue();
    void firstRunMarker_data();
    void firstRunMarker();
    void copyDatabaseFile();
    void moduleVersionLine_data();
    void moduleVersionLine();
    void helpIndexIsDeletedUntilStopped();
    void versionLimitsOfTheCurrentDatabase_data();
    void versionLimitsOfTheCurrentDatabase();
    void runSql();
};

namespace {
// A node database made from the shipped empty tables, with one GLOBAL record.
QString makeNode(const QString& root, int qmx, int pexon, int flags) {
    const QString folder = root + "/Data/User1.DB";
    QDir().mkpath(folder);
    // QFile::copy never overwrites, so an existing tables.sqlite would stay as it is. Each caller
    // passes the root of a new TestEnvironment.
    QFile::copy(QString(CORDAVO_PROGRAM_DIR) + "/Data/Empty/tables.sqlite", folder + "/tables.sqlite");
    FolderDatabase db(folder);
    // The UPDATE below changes nothing in an empty table, so a record has to exist first. The
    // count keeps a second record from being added if the shipped table already has one.
    if (db.QueryValue("SELECT count(*) FROM GLOBAL").toInt() == 0)
        db.Exec("INSERT INTO GLOBAL DEFAULT VALUES");
    // The values are bound to the question marks in order: qmx, pexon, flags. There is no WHERE,
    // so every record of GLOBAL gets them.
    db.Exec("UPDATE GLOBAL SET QMX_VERS = ?, PEXON_VERS = ?, CONFIG_FLAGS = ?", {qmx, pexon, flags});
    return folder;
}
} // namespace

void TestMainSession::versionLimits_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("maxBoard");
    QTest::addColumn<bool>("v23");
    QTest::newRow("0") << 0 << 127 << false;
    QTest::newRow("1") << 1 << 127 << false;
    QTest::newRow("2") << 2 << 127 << true;
    QTest::newRow("3") << 3 << 511 << true;
    // The board limit does not simply grow with the version: 3 gives 511, 4 falls back to 127 and
    // 5 gives 511 again. A plain "3 or higher" test would be wrong for this row, while the v23
    // column does follow a single threshold, at 2.
    QTest::newRow("4") << 4 << 127 << true;
    QTest::newRow("5") << 5 << 511 << true;
    QTest::newRow("9") << 9 << 511 << true;
}

void TestMainSession::versionLimits() {
    QFETCH(int, qmx);
    QFETCH(int, maxBoard);
    QFETCH(bool, v23);
    TestEnvironment env;
    NodeSession node(Program(), 1, "N", env.Root());
    node.ApplyVersionLimits(qmx, 1);
    QCOMPARE(node.MinBoardNumber, 1);
    QCOMPARE(node.MaxBoardNumber, maxBoard);
    QCOMPARE(node.QmxV23OrHigher, v23);
    QCOMPARE(node.QmxVersion, qmx);
    QVERIFY(node.JT6100Enabled); // bit 9 is on by default
    // The same object is used again to show that each call works the flag out anew: 1 as the
    // second argument turned JT6100Enabled on, 2 must turn it off.
    node.ApplyVersionLimits(qmx, 2);
    QVERIFY(!node.JT6100Enabled);
    // With the switch gone, even the argument 1 that worked before leaves the flag off, so both
    // conditions are needed.
    Program().RemoveSwitch(Switch::ShelfNodes);
    node.ApplyVersionLimits(qmx, 1);
    QVERIFY(!node.JT6100Enabled);
}

void TestMainSession::boardTypeName_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("older"); // the older program's answer
    // "unchanged" is the text the test puts into the result beforehand. Finding it afterwards
    // means that BoardTypeName has no name for this pair and left the caller's string alone.
    QTest::newRow("no version") << 2 << 0 << "unchanged"
                                << "unchanged";
    QTest::newRow("v1 type 2") << 2 << 1 << "X200"
                               << "X200";
    QTest::newRow("v1 type 3") << 3 << 1 << "X300"
                               << "X300";
    QTest::newRow("v1 type 4") << 4 << 1 << "unchanged"
                               << "unchanged";
    // The same type number has another name from version 2 on: type 2 is X200 in version 1 and
    // BRQ16-X200 here, and type 4 gets a name only now.
    QTest::newRow("v2 type 2") << 2 << 2 << "BRQ16-X200"
                               << "BRQ16-X200";
    QTest::newRow("v2 type 3") << 3 << 2 << "BRQ16-X300"
                               << "BRQ16-X300";
    QTest::newRow("v2 type 4") << 4 << 2 << "BRQ24"
                               << "BRQ24";
    QTest::newRow("v5 type 5") << 5 << 5 << "VBRQ"
                               << "VBRQ";
    QTest::newRow("v5 type 6") << 6 << 5 << "TVQBRQ"
                               << "TVQBRQ";
    // Types 7 and 8 are where the two builds differ: the newer one names them, the older one
    // leaves the string as it was.
    QTest::newRow("v5 type 7") << 7 << 5 << "KRMB"
                               << "unchanged";
    QTest::newRow("v5 type 8") << 8 << 5 << "KLXKRMB"
                               << "unchanged";
    QTest::newRow("v5 type 9") << 9 << 5 << "unchanged"
                               << "unchanged";
    QTest::newRow("v5 type 1") << 1 << 5 << "unchanged"
                               << "unchanged";
}

void TestMainSession::boardTypeName() {
    QFETCH(int, type);
    QFETCH(int, qmx);
    QString result = "unchanged";
    BoardTypeName(type, qmx, result, BuildProfile::NewerBuild());
    QTEST(result, "name");
    // The text must be put back before the second call. For type 7 the first call leaves KRMB,
    // which the older build would not touch, and the comparison with "unchanged" would fail.
    result = "unchanged";
    BoardTypeName(type, qmx, result, BuildProfile::OlderBuild());
    QTEST(result, "older");
}

void TestMainSession::catalogueBackupAndRestore() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({"/NOWTS"});
    // Short texts serve as catalogue content, so backup and restore are held to copying the file
    // as it is, without opening it as a database.
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "v1");
    QVERIFY(SaveDBZdvNet());
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite"), QByteArray("v1"));
    // The live file must differ from the backup before restoring; otherwise a restore that did
    // nothing would pass.
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "v2");
    QVERIFY(RestoreDBZdvNet());
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("v1"));
    // Backup over an existing one replaces it; no work file is left behind.
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "v3");
    QVERIFY(SaveDBZdvNet());
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite"), QByteArray("v3"));
    QCOMPARE(QDir(Program().WorkDir + "Data/SavZdvDB").entryList(QDir::Files), QStringList{"tables.sqlite"});
}

void TestMainSession::restorePrefersWorkingDirectoryBackup() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    QDir().mkpath(env.Root() + "/work/Data");
    ParseSwitches({"/NOWTS"});
    // This has to follow ParseSwitches, which sets a working directory of its own. WorkDirCache
    // has no trailing slash but WorkDir needs one, because paths are formed by simply appending
    // "Data/...".
    Program().WorkDirCache = env.Root() + "/work";
    Program().WorkDir = Program().WorkDirCache + "/";
    // Only the program folder has a backup: it is used.
    TestEnvironment::WriteFile(env.ProgramDir() + "Data/SavZdvDB/tables.sqlite", "program");
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "live");
    QVERIFY(RestoreDBZdvNet());
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("program"));
    // The program folder still holds its backup, so both places now offer one. Reading "work"
    // afterwards proves that the working directory wins.
    TestEnvironment::WriteFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite", "work");
    QVERIFY(RestoreDBZdvNet());
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("work"));
}

void TestMainSession::wtsSeedsOnceAndBacksUp() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    TestEnvironment::WriteFile(env.ProgramDir() + "Data/tables.sqlite", "shipped");
    // Without /NOWTS terminal-server mode is on, and the working directory lies below the user's
    // home. Seeding then copies from the program folder to there.
    ParseSwitches({});
    QVERIFY(Program().IsSwitchSet(Switch::TerminalServer));
    QVERIFY(Program().WorkDir.startsWith(env.Home()));
    QString error;
    // Seeding does two things in one call: it copies the shipped catalogue and also makes the
    // first backup of it, as the next two comparisons show.
    QCOMPARE(SeedUserDataFolder(true, error), DataFolderSeed::Seeded);
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("shipped"));
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite"),
             QByteArray("shipped"));
    // A second start leaves the user's data alone.
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "user's own");
    QCOMPARE(SeedUserDataFolder(true, error), DataFolderSeed::NotNeeded);
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("user's own"));
    // Not in terminal-server mode nothing is seeded.
    QDir(Program().WorkDir + "Data").removeRecursively();
    // The folder was removed because an existing one gives NotNeeded as well. Now only the false
    // argument can be the reason, and the folder must not come back.
    QCOMPARE(SeedUserDataFolder(false, error), DataFolderSeed::NotNeeded);
    QVERIFY(!QDir(Program().WorkDir + "Data").exists());
}

void TestMainSession::wtsSeedFailsWithoutShippedCatalogue() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({});
    QString error;
    // No catalogue was written to the program folder, so the copy has no source. The caller gets
    // the reason in the error argument, and no backup may be made after a failed copy.
    QCOMPARE(SeedUserDataFolder(true, error), DataFolderSeed::CopyFailed);
    QCOMPARE(error, "Could not copy " + env.ProgramDir() + "data");
    QVERIFY(!QFile::exists(Program().WorkDir + "Data/SavZdvDB"));
}

void TestMainSession::firstRunMarker_data() {
    QTest::addColumn<QString>("backupIn");
    QTest::addColumn<QByteArray>("catalogueAfter");
    QTest::addColumn<QByteArray>("backupAfter");
    // The empty last value means that a restore from the program folder puts no backup into the
    // working directory. In the next row the backup was there already and simply stays.
    QTest::newRow("backup in the program folder") << "program" << QByteArray("saved") << QByteArray();
    QTest::newRow("backup in the working directory") << "work" << QByteArray("saved") << QByteArray("saved");
    // With no backup in either place the live catalogue is kept and becomes the backup, so both
    // columns read "live".
    QTest::newRow("no backup: one is made") << "" << QByteArray("live") << QByteArray("live");
}

void TestMainSession::firstRunMarker() {
    QFETCH(QString, backupIn);
    QFETCH(QByteArray, catalogueAfter);
    QFETCH(QByteArray, backupAfter);
    TestEnvironment env;
    ScriptedUserInterface ui;
    QDir().mkpath(env.Root() + "/work");
    ParseSwitches({"/NOWTS"});
    // The working directory is a folder of its own so the two backup places differ.
    Program().WorkDirCache = env.Root() + "/work";
    Program().WorkDir = Program().WorkDirCache + "/";
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "live");
    if (backupIn == "program")
        TestEnvironment::WriteFile(env.ProgramDir() + "Data/SavZdvDB/tables.sqlite", "saved");
    if (backupIn == "work")
        TestEnvironment::WriteFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite", "saved");
    // Without the marker the call returns false and must leave the catalogue alone, even in the
    // rows where a backup is ready to be restored.
    QVERIFY(!HandleFirstRunMarker());
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("live"));
    // The marker counts by existing; its content is empty. It is deleted once handled, so that the
    // next start does not restore over the user's data again.
    TestEnvironment::WriteFile(env.ProgramDir() + "FirstRun", "");
    QVERIFY(HandleFirstRunMarker());
    QVERIFY(!QFile::exists(env.ProgramDir() + "FirstRun"));
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), catalogueAfter);
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite"), backupAfter);
}

void TestMainSession::copyDatabaseFile() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    QByteArray data;
    // The pattern repeats every 251 bytes, which does not divide the 2048-byte block. A block that
    // was repeated or left out would shift the bytes by 40 and be noticed. 5000 bytes make two
    // full blocks and a rest of 904.
    for (int i = 0; i < 5000; ++i)
        data.append(char(i % 251));
    const QString src = env.Root() + "/src.db";
    TestEnvironment::WriteFile(src, data);
    QVERIFY(CopyDatabaseFile(env.Root() + "/dest.db", src).Ok());
    QCOMPARE(TestEnvironment::ReadFile(env.Root() + "/dest.db"), data);
    // Exactly one block, and an empty file.
    TestEnvironment::WriteFile(src, data.left(2048));
    // The destination still holds the 5000 bytes of the first copy, so the shorter copy must also
    // cut the file down to 2048.
    QVERIFY(CopyDatabaseFile(env.Root() + "/dest.db", src).Ok());
    QCOMPARE(TestEnvironment::ReadFile(env.Root() + "/dest.db"), data.left(2048));
    TestEnvironment::WriteFile(src, "");
    QVERIFY(CopyDatabaseFile(env.Root() + "/dest.db", src).Ok());
    QCOMPARE(QFileInfo(env.Root() + "/dest.db").size(), 0);
    // Open errors fail with nothing to tell.
    for (const CommandResult& failed : {CopyDatabaseFile(env.Root() + "/dest.db", env.Root() + "/missing.db"),
                                        CopyDatabaseFile(env.Root() + "/no/such/folder/dest.db", src)}) {
        // A failed copy carries no text, so callers have to ask Ok() and cannot tell failure from
        // the error string. No message may reach the user either, as the check after the loop
        // shows.
        QVERIFY(!failed.Ok());
        QVERIFY(failed.Error().isEmpty());
    }
    QVERIFY(ui.Messages().isEmpty());
}

void TestMainSession::moduleVersionLine_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    QTest::newRow("missing") << QByteArray() << "cordavo3   FEHLT";
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // ELF is one.
    QTest::newRow("no version in the file") << QByteArray("\x7f"
                                                          "ELF...")
                                            << "cordavo3   FEHLT";
    QTest::newRow("1.0.39.0") << QByteArray("xx\0CordavoFileVersion=1.0.39.0\0yy", 33) << "cordavo3   V39.0";
    QTest::newRow("7.0.50.0") << QByteArray("CordavoFileVersion=7.0.50.0") << "cordavo3   V50.0";
    QTest::newRow("2.3.1.4") << QByteArray("CordavoFileVersion=2.3.1.4\0", 27) << "cordavo3   V2.3.1.4";
}

void TestMainSession::moduleVersionLine() {
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    TestEnvironment env;
    // An empty content writes no file at all, which is how the "missing" row gets its missing
    // module.
    if (!content.isEmpty()) TestEnvironment::WriteFile(env.ProgramDir() + "cordavo3", content);
    QCOMPARE(ModuleVersionLine(Program().ProgramFolder(), "cordavo3", "FEHLT"), line);
}

void TestMainSession::helpIndexIsDeletedUntilStopped() {
    TestEnvironment env;
    const QString help = env.Root() + "/help/Deutsch/ZDV.CHM";
    const QString gid = env.Root() + "/help/Deutsch/ZDV.GID";
    TestEnvironment::WriteFile(gid, "index");
    SetHelpFile(help);
    StartHelpGidCleanup();
    // The index is deleted by a worker in the background, so the test polls for up to two seconds
    // instead of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(gid), 2000);
    // The worker follows a new help file name.
    const QString gidEn = env.Root() + "/help/Englisch/ZDV.GID";
    TestEnvironment::WriteFile(gidEn, "index");
    // The help file is now ZDVE.CHM, yet the index expected to vanish is ZDV.GID. The index is
    // looked for in the help file's folder under that name and does not follow the name of the
    // help file.
    SetHelpFile(env.Root() + "/help/Englisch/ZDVE.CHM");
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(gidEn), 2000);
    QElapsedTimer t;
    t.start();
    StopHelpGidCleanup();
    // Stopping must not hold up the program's end: the call has to return in under 400 ms and
    // leave no worker running.
    QVERIFY(t.elapsed() < 400);
    QVERIFY(!HelpGidCleanupRunning());
    TestEnvironment::WriteFile(gidEn, "index");
    // A worker that was still alive would get time to delete the new file here, so the file's
    // survival shows that the stop took effect.
    QTest::qWait(600);
    QVERIFY(QFile::exists(gidEn));
    // The help file name outlives this test and points into its temporary folder, so it is cleared
    // for whatever runs next.
    SetHelpFile(QString());
}

void TestMainSession::versionLimitsOfTheCurrentDatabase_data() {
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("table closed") << false;
    QTest::newRow("table open") << true;
}

void TestMainSession::versionLimitsOfTheCurrentDatabase() {
    QFETCH(bool, openBefore);
    TestEnvironment env;
    NodeSession node(Program(), 1, "N", makeNode(env.Root(), 4, 9, 1));
    // Unlike ApplyVersionLimits with its arguments, this reads the values from GLOBAL. Version 4
    // with flags 1 gives the limit 127 and JT6100Enabled, the same as row "4" of versionLimits.
    node.LoadVersionLimits();
    QCOMPARE(node.QmxVersion, 4);
    QCOMPARE(node.PexonVersion, 9);
    QCOMPARE(node.MaxBoardNumber, 127);
    QVERIFY(node.QmxV23OrHigher);
    QVERIFY(node.JT6100Enabled);
    RecordSet global;
    global.Bind(node.Path(), "GLOBAL.DB");
    if (openBefore) global.Open();
    QVERIFY(QmxVersion2point3OrHigher(global, node.Path()));
    // The check borrows the caller's record set and must hand it back as it found it: open stays
    // open, closed is closed again.
    QCOMPARE(global.IsOpen(), openBefore);
    FolderDatabase(node.Path()).Exec("UPDATE GLOBAL SET QMX_VERS = 1");
    // The update went through another database object. Closing makes the next check read the table
    // anew instead of relying on records loaded before the change.
    global.Close();
    QVERIFY(!QmxVersion2point3OrHigher(global, node.Path()));
    // No database there: the store's error reaches the caller.
    NodeSession missing(Program(), 9, "Neun", env.Root() + "/Data/User9.DB");
    QVERIFY_THROWS_EXCEPTION(StoreError, missing.LoadVersionLimits());
    QVERIFY_THROWS_EXCEPTION(StoreError, QmxVersion2point3OrHigher(global, missing.Path()));
    // Also when the check throws, the record set must not be left open.
    QVERIFY(!global.IsOpen());
}

void TestMainSession::runSql() {
    TestEnvironment env;
    const QString node = makeNode(env.Root(), 5, 1, 0);
    TdtmTools tools;
    // RunSql itself only reports success; the records are read through qryTmp() afterwards. The
    // bound 1 matches the PEXON_VERS given to makeNode, so the record with version 5 is found.
    QVERIFY(tools.RunSql(node, "SELECT QMX_VERS FROM GLOBAL WHERE PEXON_VERS = ?", {1}));
    QVERIFY(!tools.qryTmp()->Eof());
    QCOMPARE(tools.qryTmp()->FieldByName("QMX_VERS").AsInteger(), 5);
    // Here errors come back as false and are not thrown, unlike the StoreError of
    // LoadVersionLimits. That holds for a bad statement and for a folder without a database.
    QVERIFY(!tools.RunSql(node, "SELECT nothing FROM NOSUCHTABLE"));
    QVERIFY(!tools.RunSql(env.Root() + "/none", "SELECT 1"));
}

// Creates a QCoreApplication without a GUI, which the waiting in the help index test needs to
// process events.
QTEST_GUILESS_MAIN(TestMainSession)
#include "tst_mainsession.moc"
