/*
 * Checks how program settings travel between ZDV.INI in the working folder and the MainSettings
 * structure, including defaults, odd stored values and files from older installations. ReadMain
 * fills the structure, WriteMain stores it, and single keys go through typed calls that take their
 * defaults from a key table. PlaceMainWindow and FitWindowSize then turn stored numbers into
 * positions and sizes that fit the screen. The tests share the state behind Program(), so init
 * sets the working folder anew before each of them; many write the file directly and read it back.
 */
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>
#include <QThread>

using namespace cordavo;
using namespace cordavo::test;

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void freshWorkingDirectory();
    void firstShowDefaults();
    void writeStoresEveryKey();
    void roundTrip();
    void storedValuesRead_data();
    void storedValuesRead();
    void placement_data();
    void placement();
    void fitWindowSize();
    void languageSetting_data();
    void languageSetting();
    void keyTable();
    void otherSpellingOfTheFile();
    void writeFailureIsReported();
    void reloadWorkingDir();
    void writesFromSeveralThreadsAreAllKept();
    void olderLatin1FileKeepsItsBytes();
    void unattendedRunKeepsSavedFolders();

private:
    // Built from the current working folder at each call, so it follows a change of WorkDirCache.
    QString iniPath() const { return Program().WorkDirCache + "ZDV.INI"; }
    TestEnvironment* env = nullptr;
};

void TestSettings::init() {
    env = new TestEnvironment;
    Program().WorkDirCache = env->Root() + "/work/";
    QDir().mkpath(Program().WorkDirCache);
    // The cache has to be filled before this call; with an empty one the registry would name the
    // folder, as reloadWorkingDir shows.
    GetWorkingDir();
}

void TestSettings::cleanup() {
    delete env;
    env = nullptr;
}

void TestSettings::freshWorkingDirectory() {
    // No file exists yet, so what is checked below are pure defaults.
    const MainSettings s = Program().Settings().ReadMain();
    QVERIFY(!s.OutputToPbx); // to a file
    QVERIFY(!s.SendDirect);  // as a link macro
    QVERIFY(!s.PrinterPortrait);
    QVERIFY(s.ShowInfo);
    QCOMPARE(Program().Settings().LanguageSetting(), 0);
    QCOMPARE(QSize(s.BatchRunnerWidth, s.BatchRunnerHeight), QSize(400, 330));
    QCOMPARE(QSize(s.TerminalWidth, s.TerminalHeight), QSize(409, 330));
    QCOMPARE(s.TerminalSplit, 100);
    QCOMPARE(QSize(s.EditorWidth, s.EditorHeight), QSize(400, 330));
    // Nothing is stored for the main window, so it takes the full screen width and, as height, the
    // 42 passed in.
    const MainWindowPlacement p = PlaceMainWindow(s, QRect(0, 0, 1920, 1080), 42, 30);
    QCOMPARE(p.width, 1920);
    QCOMPARE(p.clientHeight, 42);
    QCOMPARE(p.left, 0);
    QCOMPARE(p.top, 0);
    QVERIFY(!QFile::exists(iniPath())); // reading creates nothing
}

void TestSettings::firstShowDefaults() {
    Program().Settings().AddDefaults();
    // Opened after AddDefaults, so the values come from the file and not from the settings object.
    IniFile ini(iniPath());
    QVERIFY(ini.ReadBool("PinRandom", "CPIN"));
    QVERIFY(ini.ReadBool("PinRandom", "XPIN"));
    QCOMPARE(ini.ReadInteger("User", "MaxAnz"), 127);

    // Existing sections are left alone, even when they lack a key.
    TestEnvironment::WriteFile(iniPath(), "[PinRandom]\nCPIN=0\n[User]\nOther=1\n");
    Program().Settings().AddDefaults();
    const IniFile again(iniPath());
    // The fallback is true, so a false can come only from the stored CPIN=0.
    QVERIFY(!again.ReadBool("PinRandom", "CPIN", true));
    // The section was there, so the missing key was not added: AddDefaults decides by section, not
    // by key.
    QVERIFY(!again.ValueExists("PinRandom", "XPIN"));
    QVERIFY(!again.ValueExists("User", "MaxAnz"));
}

void TestSettings::writeStoresEveryKey() {
    ScriptedUserInterface ui;
    QVERIFY(Program().Settings().WriteMain(MainSettings{}));
    const IniFile ini(iniPath());
    // Section and key of each entry that one WriteMain must leave behind, even for a structure
    // holding nothing but defaults.
    const char* const keys[][2] = {
        {"Properties", "LANGUAGE"}, {"Properties", "OUTPUT"}, {"Properties", "AMOSTAPEL"},
        {"Desktop", "MW_W"},        {"Desktop", "MW_H"},      {"Desktop", "MW_L"},
        {"Desktop", "MW_T"},        {"Terminal", "TERM_W"},   {"Terminal", "TERM_H"},
        {"Terminal", "SPLIT_H"},    {"Pexon", "PEXON_W"},     {"Pexon", "PEXON_H"},
        {"Pexon", "Polling"},       {"Editor", "EDIT_W"},     {"Editor", "EDIT_H"},
        {"Desktop", "Info"},        {"Sync", "Resetstat"}};
    for (const auto& k : keys)
        QVERIFY2(ini.ValueExists(k[0], k[1]), k[1]);
    // OUTPUT is stored the other way round: OutputToPbx is false here and gives 1. AMOSTAPEL is
    // stored straight, so SendDirect as false gives 0.
    QCOMPARE(ini.ReadString("Properties", "OUTPUT"), QString("1"));
    QCOMPARE(ini.ReadString("Properties", "AMOSTAPEL"), QString("0"));
    QCOMPARE(ini.ReadString("Sync", "Resetstat"), QString("1"));

    // Without the runner's polling check box the key is not touched.
    TestEnvironment::WriteFile(iniPath(), "[Pexon]\nPolling=0\n[Sync]\nResetstat=0\n");
    MainSettings s;
    s.HasPolling = false;
    // Set to the opposite of the stored 0, so a write in spite of HasPolling would show.
    s.Polling = true;
    QVERIFY(Program().Settings().WriteMain(s));
    const IniFile again(iniPath());
    QCOMPARE(again.ReadString("Pexon", "Polling"), QString("0"));
    // Unlike Polling, this key is written without a condition: the 0 in the file becomes 1.
    QCOMPARE(again.ReadString("Sync", "Resetstat"), QString("1"));
    QVERIFY(ui.Messages().isEmpty());
}

void TestSettings::roundTrip() {
    // The values differ from the defaults in freshWorkingDirectory, so a key that is not stored or
    // not read back falls to its default and fails. Different numbers for width and height also
    // expose two keys that are mixed up.
    MainSettings s;
    s.OutputToPbx = true;
    s.SendDirect = true;
    s.Language = 1;
    s.MainWidth = 800;
    s.MainHeight = 70;
    s.MainLeft = 12;
    s.MainTop = 34;
    s.ShowInfo = false;
    s.BatchRunnerWidth = 500;
    s.BatchRunnerHeight = 444;
    s.Polling = false;
    s.TerminalWidth = 600;
    s.TerminalHeight = 500;
    s.TerminalSplit = 150;
    s.EditorWidth = 700;
    s.EditorHeight = 555;
    QVERIFY(Program().Settings().WriteMain(s));
    const MainSettings r = Program().Settings().ReadMain();
    QCOMPARE(r.OutputToPbx, true);
    QCOMPARE(r.SendDirect, true);
    // The language is read by its own call, not taken from the structure that ReadMain returns.
    QCOMPARE(Program().Settings().LanguageSetting(), 1);
    QCOMPARE(QRect(r.MainLeft, r.MainTop, r.MainWidth, r.MainHeight), QRect(12, 34, 800, 70));
    QCOMPARE(r.ShowInfo, false);
    QCOMPARE(QSize(r.BatchRunnerWidth, r.BatchRunnerHeight), QSize(500, 444));
    QCOMPARE(r.Polling, false);
    QCOMPARE(QSize(r.TerminalWidth, r.TerminalHeight), QSize(600, 500));
    QCOMPARE(r.TerminalSplit, 150);
    QCOMPARE(QSize(r.EditorWidth, r.EditorHeight), QSize(700, 555));
}

void TestSettings::storedValuesRead_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("value");
    QTest::newRow("OUTPUT 0 is the PBX") << QByteArray("[Properties]\nOUTPUT=0\n") << "pbx" << 1;
    // Just 0 stands for the PBX; another number, such as 5, means a file.
    QTest::newRow("OUTPUT 5 is a file") << QByteArray("[Properties]\nOUTPUT=5\n") << "pbx" << 0;
    QTest::newRow("AMOSTAPEL 1 direct") << QByteArray("[Properties]\nAMOSTAPEL=1\n") << "direct" << 1;
    QTest::newRow("AMOSTAPEL 0 macro") << QByteArray("[Properties]\nAMOSTAPEL=0\n") << "direct" << 0;
    QTest::newRow("portrait") << QByteArray("[Properties]\nPrinterOrientation=1\n") << "portrait" << 1;
    QTest::newRow("orientation 2 landscape")
        << QByteArray("[Properties]\nPrinterOrientation=2\n") << "portrait" << 0;
    // A split that is too small, such as 10, is replaced by 100, while 23 is taken as stored.
    QTest::newRow("SPLIT_H 10 reads 100") << QByteArray("[Terminal]\nSPLIT_H=10\n") << "split" << 100;
    QTest::newRow("SPLIT_H 23 kept") << QByteArray("[Terminal]\nSPLIT_H=23\n") << "split" << 23;
    QTest::newRow("Info 0") << QByteArray("[Desktop]\nInfo=0\n") << "info" << 0;
    // Section and key are found in lower case too, and a number other than 0 counts as true.
    QTest::newRow("Info any number") << QByteArray("[desktop]\ninfo=7\n") << "info" << 1;
}

void TestSettings::storedValuesRead() {
    QFETCH(QByteArray, file);
    QFETCH(QString, what);
    QFETCH(int, value);
    TestEnvironment::WriteFile(iniPath(), file);
    const MainSettings s = Program().Settings().ReadMain();
    // Maps the names in the what column to the values read, with bools as 0 or 1. An unknown name
    // would yield 0, so a row with a new name needs an entry here.
    const QHash<QString, int> got = {{"pbx", s.OutputToPbx},
                                     {"direct", s.SendDirect},
                                     {"portrait", s.PrinterPortrait},
                                     {"split", s.TerminalSplit},
                                     {"info", s.ShowInfo}};
    QCOMPARE(got.value(what), value);
}

void TestSettings::placement_data() {
    // The rectangles merely carry four numbers; the height is that of the client area, without the
    // frame.
    QTest::addColumn<QRect>("stored"); // MW_L, MW_T, MW_W, MW_H
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("placed"); // left, top, width, client height
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("inside stays") << QRect(100, 200, 800, 60) << screen << QRect(100, 200, 800, 60);
    // The left edge moves until the window fits: 1920 - 800 = 1120. The width stays.
    QTest::newRow("off right moved back") << QRect(1500, 10, 800, 60) << screen << QRect(1120, 10, 800, 60);
    // The top moves to 1080 - 60 - 30 = 990: besides the height of 60, the 30 passed to
    // PlaceMainWindow must fit on the screen.
    QTest::newRow("off bottom moved back") << QRect(10, 1070, 800, 60) << screen << QRect(10, 990, 800, 60);
    QTest::newRow("negative left and top") << QRect(-50, -20, 800, 60) << screen << QRect(0, 0, 800, 60);
    // A width beyond the screen is cut to 1920, which leaves 0 as the left edge.
    QTest::newRow("wider than screen") << QRect(300, 0, 3000, 60) << screen << QRect(0, 0, 1920, 60);
    // Too great a height is not cut to the screen but replaced by the 42 passed to
    // PlaceMainWindow.
    QTest::newRow("higher than screen takes bevel")
        << QRect(0, 0, 800, 2000) << screen << QRect(0, 0, 800, 42);
    // Limits are taken from the screen's own origin: 100 lies left of 1920, so the window moves to
    // 1920.
    QTest::newRow("second screen") << QRect(100, 50, 800, 60) << QRect(1920, 0, 1280, 1024)
                                   << QRect(1920, 50, 800, 60);
    // The right edge of this screen is 1920 + 1280 = 3200, so the left edge becomes 3200 - 800 =
    // 2400.
    QTest::newRow("second screen off right")
        << QRect(3000, 50, 800, 60) << QRect(1920, 0, 1280, 1024) << QRect(2400, 50, 800, 60);
}

void TestSettings::placement() {
    QFETCH(QRect, stored);
    QFETCH(QRect, screen);
    QFETCH(QRect, placed);
    MainSettings s;
    s.MainLeft = stored.x();
    s.MainTop = stored.y();
    s.MainWidth = stored.width();
    s.MainHeight = stored.height();
    const MainWindowPlacement p = PlaceMainWindow(s, screen, 42, 30);
    QCOMPARE(QRect(p.left, p.top, p.width, p.clientHeight), placed);
}

void TestSettings::fitWindowSize() {
    const QRect screen(0, 0, 1024, 768);
    QCOMPARE(FitWindowSize(500, 400, QSize(400, 330), screen), QSize(500, 400));
    // Width and height are judged separately: 2000 exceeds 1024 and falls back to 400, while the
    // height of 400 is kept.
    QCOMPARE(FitWindowSize(2000, 400, QSize(400, 330), screen), QSize(400, 400));
    QCOMPARE(FitWindowSize(500, 900, QSize(400, 330), screen), QSize(500, 330));
    // Negative numbers are replaced by the default size as well.
    QCOMPARE(FitWindowSize(-1, -1, QSize(400, 330), screen), QSize(400, 330));
}

void TestSettings::languageSetting_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("language");
    QTest::newRow("missing") << QByteArray() << QStringList() << 0;
    QTest::newRow("0") << QByteArray("[Properties]\nLANGUAGE=0\n") << QStringList() << 0;
    QTest::newRow("1") << QByteArray("[Properties]\nLANGUAGE=1\n") << QStringList() << 1;
    // A number other than 0 and 1 is read as German.
    QTest::newRow("other") << QByteArray("[Properties]\nLANGUAGE=7\n") << QStringList() << 0;
    // The switch outranks the stored language; the next row shows that it works without a file and
    // in lower case.
    QTest::newRow("/ENG rewrites 0") << QByteArray("[Properties]\nLANGUAGE=0\n") << QStringList{"/ENG"} << 1;
    QTest::newRow("/ENG missing") << QByteArray() << QStringList{"/eng"} << 1;
}

void TestSettings::languageSetting() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(int, language);
    // Empty content means that no file is written at all, which tests the missing file and not an
    // empty one.
    if (!file.isEmpty()) TestEnvironment::WriteFile(iniPath(), file);
    // Must come before the language is asked for, because LanguageSetting takes the switch into
    // account.
    ParseSwitches(arguments);
    QCOMPARE(Program().Settings().LanguageSetting(), language);
}

void TestSettings::keyTable() {
    QVERIFY(FindIniKey("pexon", "pexon_w"));
    QVERIFY(!FindIniKey("Pexon", "Unknown"));
    // The caller passes no default: with no file present, 400 comes from the key table.
    QCOMPARE(Program().Settings().ReadInteger("Pexon", "PEXON_W"), 400);
    QCOMPARE(Program().Settings().ReadInteger("User", "MaxAnz"), 127);
    QCOMPARE(Program().Settings().ReadInteger("Upload", "Upload_L"), -1);
    QVERIFY(Program().Settings().ReadBool("TRACER", "Offline"));
    QCOMPARE(Program().Settings().ReadString("SavePath", "ZdvDBFiles"), QString());
    // A key that the table does not know reads as 0 and raises no error.
    QCOMPARE(Program().Settings().ReadInteger("Nowhere", "Nothing"), 0);
    // Every key is defined once.
    QSet<QString> seen;
    for (int i = 0; i < IniKeyCount; ++i) {
        // Put into upper case because the lookup ignores case: two entries that differ just in
        // spelling would be the same key.
        const QString id = QString(IniKeys[i].section).toUpper() + "/" + QString(IniKeys[i].key).toUpper();
        QVERIFY2(!seen.contains(id), qPrintable(id));
        seen.insert(id);
    }
    // Reading again after the write shows that a stored value takes precedence over the table's
    // default.
    QVERIFY(Program().Settings().WriteString("SavePath", "ZdvDBFiles", "/tmp/x"));
    QCOMPARE(Program().Settings().ReadString("SavePath", "ZdvDBFiles"), QString("/tmp/x"));
}

void TestSettings::otherSpellingOfTheFile() {
    TestEnvironment::WriteFile(Program().WorkDirCache + "zdv.ini", "[Pexon]\nPEXON_W=512\n");
    QCOMPARE(Program().Settings().ReadMain().BatchRunnerWidth, 512);
    // Writing must go to the file in its existing spelling; a second ZDV.INI beside it would split
    // the settings.
    QVERIFY(Program().Settings().WriteInteger("Pexon", "PEXON_H", 300));
    QVERIFY(!QFile::exists(Program().WorkDirCache + "ZDV.INI"));
    QCOMPARE(IniFile(Program().WorkDirCache + "zdv.ini").ReadInteger("Pexon", "PEXON_H"), 300);
}

void TestSettings::writeFailureIsReported() {
    ScriptedUserInterface ui;
    // A folder cannot be opened for writing as a file, so the failure does not depend on the
    // rights of the user running the test.
    QDir().mkpath(iniPath()); // a folder where the file should be
    QVERIFY(!Program().Settings().WriteMain(MainSettings{}));
    // One box for the whole write, although WriteMain stores many keys.
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    // Just the start is compared; the reason after the colon is left open.
    QVERIFY(ui.Messages().first().text.startsWith("Die Einstellungen konnten nicht gespeichert werden: "));
}

void TestSettings::reloadWorkingDir() {
    const QString set = Program().WorkDirCache; // by init, not by the registry
    ReloadWorkingDir();                         // the cache is gone: the registry names the folder
    QVERIFY(!Program().WorkDirCache.isEmpty());
    QVERIFY(Program().WorkDirCache != set);
    // WorkDir is kept in step with the cache and ends in a slash, which the cache itself need not
    // do.
    QCOMPARE(Program().WorkDir, WithTrailingSlash(Program().WorkDirCache));
}

// A file of an older installation (Latin-1, umlauts in values and comments) reads right and is never
// rewritten for unchanged values; a changed value changes only its own line.
void TestSettings::olderLatin1FileKeepsItsBytes() {
    const QByteArray old =
        QString("; Einstellungen für Büro Süd\r\n[SavePath]\r\nStapel=/home/jürgen/Stäpel/\r\n"
                "[Desktop]\r\nMW_W=800\r\nInfo=1\r\n[Properties]\r\nLANGUAGE=0\r\nOUTPUT=1\r\n"
                "AMOSTAPEL=0\r\n")
            .toLatin1();
    QVERIFY(TestEnvironment::WriteFile(iniPath(), old));
    ProgramSettings& settings = Program().Settings();
    QCOMPARE(settings.ReadString("SavePath", "Stapel"), QString("/home/jürgen/Stäpel/"));
    // The first shutdown adds the keys the file lacks; the lines it had stay as they were, in Latin-1.
    MainSettings s = settings.ReadMain();
    QVERIFY(settings.WriteMain(s));
    const QByteArray completed = TestEnvironment::ReadFile(iniPath());
    // The part before [Desktop] holds the comment and the SavePath section, both with umlauts; its
    // bytes must come back unchanged.
    QVERIFY(completed.startsWith(old.left(old.indexOf("[Desktop]"))));
    // The two lines still follow each other, so keys new to this section were not put between
    // them.
    QVERIFY(completed.contains("MW_W=800\r\nInfo=1\r\n"));
    // From then on nothing changes the file unless a value does.
    QVERIFY(settings.WriteMain(settings.ReadMain()));
    // The value equals the stored one once the Latin-1 bytes are decoded, so this write must not
    // touch the file either.
    QVERIFY(settings.WriteString("SavePath", "Stapel", "/home/jürgen/Stäpel/"));
    QCOMPARE(TestEnvironment::ReadFile(iniPath()), completed);
    QVERIFY(settings.WriteInteger("Desktop", "MW_W", 1024));
    // The expected file is the earlier one with a single line changed, compared byte by byte:
    // order, line ends and encoding must hold.
    QByteArray expected = completed;
    expected.replace("MW_W=800", "MW_W=1024");
    QCOMPARE(TestEnvironment::ReadFile(iniPath()), expected);
}

void TestSettings::unattendedRunKeepsSavedFolders() {
    ProgramSettings& settings = Program().Settings();
    QVERIFY(settings.WriteString("SavePath", "Stapel", "/mine/"));
    settings.KeepSavedFolders(true);
    // The call reports success although the folder is not stored, so the caller cannot tell from
    // the result that it was held back.
    QVERIFY(settings.WriteString("SavePath", "Stapel", "/launch/target/"));
    QVERIFY(settings.WriteInteger("Desktop", "MW_W", 640)); // other sections are written as always
    // Switched off before reading, which shows that the held-back folder was dropped and not
    // stored afterwards.
    settings.KeepSavedFolders(false);
    QCOMPARE(settings.ReadString("SavePath", "Stapel"), QString("/mine/"));
    QCOMPARE(settings.ReadInteger("Desktop", "MW_W"), 640);
}

// Each write reads the file, changes one key and writes it whole: writers on several threads (a generation
// beside the windows) take turns, so none overwrites what another just wrote.
void TestSettings::writesFromSeveralThreadsAreAllKept() {
    ProgramSettings& settings = Program().Settings();
    std::vector<std::unique_ptr<QThread>> threads;
    // Each thread writes 20 keys to a section of its own, 80 in total, so an overwritten change
    // shows up as a missing key.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(QThread::create([&settings, t] {
            for (int k = 0; k < 20; ++k)
                settings.WriteInteger(QString("Thread%1").arg(t), QString("Key%1").arg(k), k);
        }));
    for (auto& thread : threads)
        thread->start();
    // All writers must have finished before the file is read below; the limit of 60 seconds keeps
    // a deadlock from hanging the test.
    for (auto& thread : threads)
        QVERIFY(thread->wait(60000));
    const IniFile ini(iniPath());
    // The fallback of -1 is needed because Key0 holds 0: a lost Key0 would otherwise look like a
    // stored one.
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 20; ++k)
            QCOMPARE(ini.ReadInteger(QString("Thread%1").arg(t), QString("Key%1").arg(k), -1), k);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
