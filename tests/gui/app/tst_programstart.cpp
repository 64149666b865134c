/*
 * Starts the program and checks what its first show leaves behind: the window title, the data
 * folders, the messages and the trace log. One test runs the real executables as child processes;
 * the others build TFormMain inside this process. Those set up a TestEnvironment and scripted
 * answers, parse the switches and only then show the window, since the first show works from what
 * is already in place. With /NOWTS the data comes from the program folder, without it from a
 * working directory under the user's home.
 */
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormMain.h"
#include "platform/files/IniFile.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestProgramStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleByBuild_data();
    void titleByBuild();
    void programsStartAndStayUp_data();
    void programsStartAndStayUp();
    void terminalServerStartSeedsDataOnce();
    void firstRunMarkerRestoresAtStart();
    void terminalServerSeedFailureEndsTheFirstShow();
    void traceLogOfTheStart();
};

void TestProgramStart::titleByBuild_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("title");
    // The newer build is titled 7.0 and drops to 3.0 with /V30. The older build is 3.0 already,
    // and /V70 does not raise it.
    QTest::newRow("cordavo7") << false << QStringList{"/NOWTS"} << "Cordavo-QMXV7.0";
    QTest::newRow("cordavo7 /V30") << false << QStringList{"/NOWTS", "/V30"} << "Cordavo-QMXV3.0";
    QTest::newRow("cordavo3") << true << QStringList{"/NOWTS"} << "Cordavo-QMXV3.0";
    QTest::newRow("cordavo3 /V70 stays older") << true << QStringList{"/NOWTS", "/V70"} << "Cordavo-QMXV3.0";
}

void TestProgramStart::titleByBuild() {
    QFETCH(bool, older);
    QFETCH(QStringList, switches);
    QFETCH(QString, title);
    TestEnvironment env(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches(switches);
    TFormMain w;
    // The title by build is set during the first show, so it is compared only after the window is
    // up.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(w.close());
}

void TestProgramStart::programsStartAndStayUp_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("cordavo7") << "cordavo7";
    QTest::newRow("cordavo3") << "cordavo3";
}

// The real executables start under the offscreen platform, keep running with their window, and end on
// request.
void TestProgramStart::programsStartAndStayUp() {
    QFETCH(QString, program);
    TestEnvironment env;
    QDir().mkpath(env.Root() + "/work");
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    pe.insert("HOME", env.Home());
    pe.insert("XDG_CONFIG_HOME", env.Home() + "/.config");
    // The child gets the test's home and settings folder through its environment, which has to be
    // set before start().
    p.setProcessEnvironment(pe);
    p.start(QString(CORDAVO_PROGRAM_DIR) + "/" + program, {"/NOINFO"});
    QVERIFY(p.waitForStarted(10000));
    // waitForFinished() returns false when the 1500 ms pass with the program still running, so
    // here the timeout is the good outcome.
    QVERIFY2(!p.waitForFinished(1500), "the program ended on its own");
    // terminate() requests the end where kill() would force it. The exit code is not looked at,
    // just that the process is gone within 10 seconds.
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
}

namespace {
// The window is local, so each call is a complete start and end. A failing QVERIFY leaves only
// this helper: the failure is recorded, but the calling test goes on.
void startAndClose(const QStringList& switches) {
    ParseSwitches(switches);
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.close());
}
} // namespace

// A terminal-server user without a Data folder gets one seeded from the program folder, with a backup; the
// next start leaves it alone.
void TestProgramStart::terminalServerStartSeedsDataOnce() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    TestEnvironment::WriteFile(env.ProgramDir() + "Data/tables.sqlite", "shipped");
    startAndClose({"/NOINFO"});
    QVERIFY(Program().WorkDir.startsWith(env.Home()));
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("shipped"));
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite"),
             QByteArray("shipped"));
    QVERIFY(QDir(Program().WorkDir + "PRTKL").exists());
    // Different content makes a second seeding visible: it would turn this file back to "shipped".
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "user's own");
    // Both starts share one process, so the remembered working directory is dropped to let the
    // second start find it afresh.
    ResetWorkingDirCache();
    startAndClose({"/NOINFO"});
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/tables.sqlite"), QByteArray("user's own"));
    // The backup still holds the first seed, so the second start did not back up the user's file
    // over it either.
    QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + "Data/SavZdvDB/tables.sqlite"),
             QByteArray("shipped"));
}

// With the FirstRun marker in the program folder, a start replaces the data with its backup. The
// two files differ in content, so "saved" in the data file can only have come from the backup.
void TestProgramStart::firstRunMarkerRestoresAtStart() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    TestEnvironment::WriteFile(env.ProgramDir() + "FirstRun", "");
    TestEnvironment::WriteFile(env.ProgramDir() + "Data/tables.sqlite", "empty");
    TestEnvironment::WriteFile(env.ProgramDir() + "Data/SavZdvDB/tables.sqlite", "saved");
    ParseSwitches({"/NOWTS", "/NOINFO"});
    {
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Checked while the window is still open, which ties the restore to the start and not to
        // the close.
        QCOMPARE(TestEnvironment::ReadFile(env.ProgramDir() + "Data/tables.sqlite"), QByteArray("saved"));
        // The marker is used up by the restore; if it stayed, the next start would overwrite the
        // user's data again.
        QVERIFY(!QFile::exists(env.ProgramDir() + "FirstRun"));
        w.close();
    }
}

// No Data folder is written to the program folder here, so the seeding has nothing to copy. The
// failure is reported and the window stays up, but the first show stops at that point.
void TestProgramStart::terminalServerSeedFailureEndsTheFirstShow() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({"/NOINFO"});
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(ui.Texts().contains("Could not copy " + env.ProgramDir() + "data"));
    // The rest of the first show did not run: no title by build, no batch mode recorded.
    QCOMPARE(w.windowTitle(), QString("ZDV"));
    QVERIFY(!IniFile(Program().WorkDir + "ZDV.INI").ValueExists("Properties", "AMOSTAPEL"));
    w.close();
}

// The expected entries are matched as whole lines, so a step name with anything added to it would
// not count. Their order is not checked.
void TestProgramStart::traceLogOfTheStart() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    startAndClose({"/NOWTS", "/NOINFO", "/TRACE"});
    const QStringList lines =
        QString::fromUtf8(TestEnvironment::ReadFile(Program().WorkDir + "zdvlog23.txt")).split("\r\n");
    QVERIFY(lines.first().startsWith("Start "));
    for (const char* expected :
         {"TFormMain.FormCreate", "TFormMain.ZDVInit done", "TFormMain.ReadIni done", "MakePrtklDir done",
          "TFormMain.ChangeSendAMO done", "TFormMain.FormShow done", "FormClose"})
        QVERIFY2(lines.contains(expected), expected);
    // A new start rewrites the log.
    startAndClose({"/NOWTS", "/NOINFO", "/TRACE"});
    const QString again = QString::fromUtf8(TestEnvironment::ReadFile(Program().WorkDir + "zdvlog23.txt"));
    // A log that was appended to would hold two "Start " entries, one for each start.
    QCOMPARE(again.count("Start "), 1);
    // Program() outlives this test, so the log file is cleared from it.
    Program().TraceLogFile.clear();
}

QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
