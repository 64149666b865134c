/*
 * Checks which working folder the program chooses and what depends on it: the stored registry
 * value, the batch folder and the INI file, and besides these the expansion of environment
 * variables and the trace log. There is no init; tests make their own TestEnvironment and set the
 * switches first, since terminal-server mode decides which default GetWorkingDir picks. The folder
 * tests then prepare the registry value and folders, call GetWorkingDir, and compare the returned
 * path with what is left in Program().WorkDir, the registry and the messages.
 */
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/WorkingDir.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "platform/os/Environment.h"
#include "platform/os/Registry.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestWorkingDir : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStart_data();
    void firstStart();
    void storedValueKeepsReference();
    void storedFolderMissing_data();
    void storedFolderMissing();
    void batchDir();
    void cachedProgramFolderInTerminalServerMode();
    void expandEnvVars_data();
    void expandEnvVars();
    void iniLanguageCopiesShippedFile();
    void traceLine();
};

namespace {
const QString kAdvice = "It's advisable to change the working directory";
// Overwrites the whole switch word before adding anything, because Program() is shared by the
// tests and a TerminalServer switch left by an earlier one would change the default folder.
void setSwitches(bool wts) {
    Program().SetSwitchWord(ProgramContext::kStartSwitches);
    if (wts) Program().AddSwitch(Switch::TerminalServer);
}
} // namespace

void TestWorkingDir::firstStart_data() {
    QTest::addColumn<bool>("wts");
    QTest::addColumn<bool>("programInHome");
    QTest::newRow("terminal server") << true << false;
    QTest::newRow("program folder outside profile") << false << false;
    QTest::newRow("program folder inside profile") << false << true;
}

// With no settings key yet, GetWorkingDir chooses a default, stores it and says so once. The
// default is "Cordavo" in the home folder on a terminal server, otherwise the program folder.
void TestWorkingDir::firstStart() {
    QFETCH(bool, wts);
    QFETCH(bool, programInHome);
    TestEnvironment env;
    ScriptedUserInterface ui;
    setSwitches(wts);
    QString programDir = env.ProgramDir();
    if (programInHome) {
        programDir = env.Home() + "/apps/cordavo/";
        QDir().mkpath(programDir);
        Program().SetProgramFolder(programDir);
    }
    QVERIFY(!Registry::KeyExists(kSettingsKey));

    const QString dir = GetWorkingDir();
    const QString expected = wts ? env.Home() + "/Cordavo/" : programDir;
    QCOMPARE(dir, expected);
    QCOMPARE(Program().WorkDir, expected);
    QVERIFY(Registry::KeyExists(kSettingsKey));
    // The terminal-server default is stored with its placeholder although the returned path is
    // expanded, so the stored text does not name one user's home.
    QCOMPARE(Registry::ReadString(kSettingsKey, kWorkDirValue),
             wts ? QString("%USERPROFILE%/Cordavo/") : programDir);

    QCOMPARE(ui.Messages().size(), 1);
    const auto& m = ui.Messages().first();
    QCOMPARE(m.caption, QString("Cordavo 7.0.50"));
    QVERIFY(m.text.startsWith("First Install (default): Cordavo sets working directory to " + expected));
    // The advice appears when the chosen folder lies inside the home folder, as in two of the
    // three rows.
    QCOMPARE(m.text.contains(kAdvice), wts || programInHome);

    // A second call uses the cache: no message, same folder.
    QCOMPARE(GetWorkingDir(), expected);
    QCOMPARE(ui.Messages().size(), 1);
}

void TestWorkingDir::storedValueKeepsReference() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    setSwitches(true);
    QDir().mkpath(env.Root() + "/shared/work");
    qputenv("CORDAVO_TEST_ROOT", env.Root().toUtf8());
    Registry::WriteExpandString(kSettingsKey, kWorkDirValue, "%CORDAVO_TEST_ROOT%/shared/work");
    // The path is returned expanded but without a final slash, as stored. WorkDir gets the slash,
    // so that a file name can be joined to it directly, as in WorkDir + "ZDV.INI".
    QCOMPARE(GetWorkingDir(), env.Root() + "/shared/work");
    QCOMPARE(Program().WorkDir, env.Root() + "/shared/work/");
    QCOMPARE(Registry::ReadString(kSettingsKey, kWorkDirValue), QString("%CORDAVO_TEST_ROOT%/shared/work"));
    QVERIFY(ui.Messages().isEmpty());
    qunsetenv("CORDAVO_TEST_ROOT");
}

void TestWorkingDir::storedFolderMissing_data() {
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("plain folder") << false;
    QTest::newRow("folder under %USERPROFILE%") << true; // shown expanded
}

// The stored folder is never created, so GetWorkingDir falls back to the terminal-server default
// and replaces the stored value. Both rows expect the same message, with %USERPROFILE% expanded in
// the lost folder's name.
void TestWorkingDir::storedFolderMissing() {
    QFETCH(bool, placeholder);
    TestEnvironment env;
    ScriptedUserInterface ui;
    setSwitches(true);
    const QString gone = env.Home() + "/deleted";
    Registry::WriteExpandString(kSettingsKey, kWorkDirValue, placeholder ? "%USERPROFILE%/deleted" : gone);
    QCOMPARE(GetWorkingDir(), env.Home() + "/Cordavo/");
    QCOMPARE(Registry::ReadString(kSettingsKey, kWorkDirValue), QString("%USERPROFILE%/Cordavo/"));
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.startsWith(
        gone + " does not exist!\nCordavo sets working directory to " + env.Home() + "/Cordavo/"));
}

void TestWorkingDir::batchDir() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    setSwitches(false);
    QCOMPARE(GetBatchDir(), env.ProgramDir());
    QCOMPARE(GetBatchDir(), env.ProgramDir());
    // Writes through an IniFile of its own that is gone before the next GetBatchDir call. The
    // lambda returns nothing because QVERIFY contains a plain return.
    auto store = [](const QString& folder) {
        IniFile ini(Program().WorkDir + "ZDV.INI");
        ini.WriteString("SavePath", "Stapel", folder);
        QVERIFY(ini.UpdateFile());
    };
    store("/srv/batches");
    QCOMPARE(GetBatchDir(), QString("/srv/batches")); // re-read on every call
    store(QString());
    QCOMPARE(GetBatchDir(), env.ProgramDir()); // an empty key names no folder
}

// The first call leaves the program folder in the cache, and only then is the switch added: the
// cached answer must no longer count.
void TestWorkingDir::cachedProgramFolderInTerminalServerMode() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    setSwitches(false);
    QCOMPARE(GetWorkingDir(), env.ProgramDir());
    // Terminal-server mode never keeps the program folder: the key now names it, so the default is written.
    Program().AddSwitch(Switch::TerminalServer);
    QDir().mkpath(env.Home() + "/Cordavo");
    Registry::WriteExpandString(kSettingsKey, kWorkDirValue, "");
    QCOMPARE(GetWorkingDir(), env.Home() + "/Cordavo/");
}

void TestWorkingDir::expandEnvVars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Qt Test runs the data function before the rows, so both changes are in force for them. With
    // USERPROFILE unset, its row has to be answered from QDir::homePath().
    qputenv("CORDAVO_X", "ex");
    qunsetenv("USERPROFILE");
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("variable") << "%CORDAVO_X%/y"
                              << "ex/y";
    QTest::newRow("userprofile is home") << "%USERPROFILE%/C" << QDir::homePath() + "/C";
    QTest::newRow("unknown stays") << "%NO_SUCH_VAR_42%/a"
                                   << "%NO_SUCH_VAR_42%/a";
    // "NOPE" is unknown, so "%NOPE" stays as text, and the second percent sign is taken as the
    // start of %CORDAVO_X%, which gives "ex".
    QTest::newRow("unknown then known") << "%NOPE%CORDAVO_X%"
                                        << "%NOPEex";
    QTest::newRow("lonely percent") << "100%"
                                    << "100%";
    QTest::newRow("trimmed") << "  a b  "
                             << "a b";
    QTest::newRow("too long stays") << QString(1100, 'x') << QString(1100, 'x');
}

void TestWorkingDir::expandEnvVars() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString result;
    ExpandEnvVars(text, result);
    QCOMPARE(result, expected);
}

// The folder /w starts without an INI file while the program folder has one. Finding Info=1 beside
// LANGUAGE=1 shows that the shipped file was copied before the language was written; a new file
// would hold the language alone.
void TestWorkingDir::iniLanguageCopiesShippedFile() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    setSwitches(false);
    QVERIFY(TestEnvironment::WriteFile(env.ProgramDir() + "ZDV.INI", "[Desktop]\r\nInfo=1\r\n"));
    Registry::WriteExpandString(kSettingsKey, kWorkDirValue, env.Root() + "/w");
    QDir().mkpath(env.Root() + "/w");
    GetWorkingDir();
    SetIniLanguage(1);
    IniFile ini(Program().WorkDir + "ZDV.INI");
    QCOMPARE(ini.ReadString("Desktop", "Info"), QString("1"));
    QCOMPARE(ini.ReadInteger("Properties", "LANGUAGE"), 1);
}

void TestWorkingDir::traceLine() {
    TestEnvironment env;
    Program().TraceLogFile = env.Root() + "/zdvlog23.txt";
    QVERIFY(TraceLine("one"));
    QVERIFY(TraceLine("two"));
    QCOMPARE(TestEnvironment::ReadFile(Program().TraceLogFile), QByteArray("one\r\ntwo\r\n"));
    // Read and write bits of group and others. Masking with them drops the owner's bits, so an
    // empty result means the log is open to its owner only.
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(Program().TraceLogFile) & others, QFileDevice::Permissions());
    // A new start empties it, and a log an older start left readable to others is the owner's only again.
    QVERIFY(QFile::setPermissions(Program().TraceLogFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadGroup |
                                                              QFileDevice::ReadOther));
    QVERIFY(StartTraceLog(Program().TraceLogFile, "Start"));
    QCOMPARE(TestEnvironment::ReadFile(Program().TraceLogFile), QByteArray("Start\r\n"));
    QCOMPARE(QFile::permissions(Program().TraceLogFile) & others, QFileDevice::Permissions());
    // The log's folder does not exist here: TraceLine answers false and does not create it.
    Program().TraceLogFile = env.Root() + "/missing/dir/log.txt";
    QVERIFY(!TraceLine("lost"));
}

QTEST_GUILESS_MAIN(TestWorkingDir)
#include "tst_workingdir.moc"
