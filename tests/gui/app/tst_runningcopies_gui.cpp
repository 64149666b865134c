/*
 * Checks how running copies of the program show, hide and close one another, and how one build
 * starts the other. The first test starts two real processes, sends bytes to their sockets and
 * follows the effect in their trace files. The others drive a TFormMain in this process, calling
 * its broadcast and sibling methods directly. The Desktop value MW_W in ZDV.INI serves throughout
 * as the sign that the settings were saved: it is missing until a copy closes.
 */
#include "core/app/SiblingProgram.h"
#include "core/base/MainSession.h"
#include "core/base/Switches.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormMain.h"
#include "platform/files/IniFile.h"
#include "platform/ipc/RunningCopies.h"
#include "platform/os/Registry.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// A running cordavo7 with a home and working directory of its own, tracing into its working directory.
class RunningProgram {
public:
    // Returns with the process merely launched. A test has to wait for the trace and the socket
    // before it sends anything.
    RunningProgram(const TestEnvironment& env, const QString& name) {
        home_ = env.Root() + "/" + name;
        work_ = home_ + "/work/";
        QDir().mkpath(work_);
        // Its registry names the working directory, so the start asks nothing.
        const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
        // The registry is written by this process but meant for the child, so the settings folder
        // points to the child's home just for these writes. The test's own folder is put back
        // afterwards, or later registry calls here would land in the child's settings.
        qputenv("XDG_CONFIG_HOME", (home_ + "/.config").toUtf8());
        Registry::CreateKey(kSettingsKey);
        Registry::WriteString(kSettingsKey, kWorkDirValue, work_);
        qputenv("XDG_CONFIG_HOME", ownConfig);

        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert("QT_QPA_PLATFORM", "offscreen");
        pe.insert("HOME", home_);
        pe.insert("XDG_CONFIG_HOME", home_ + "/.config");
        // Home and settings are separate for each copy, but the runtime folder is shared: the
        // copies find each other's sockets there, and so does the test.
        pe.insert("XDG_RUNTIME_DIR", env.RuntimeDir());
        process_.setProcessEnvironment(pe);
        process_.start(QString(CORDAVO_PROGRAM_DIR) + "/cordavo7", {"/NOWTS", "/NOINFO", "/TRACE"});
    }
    // Ends a child that a failed check left running. The wait keeps the process from outliving the
    // test environment, which is declared before it and so destroyed after it.
    ~RunningProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    QProcess& Process() { return process_; }
    // Reads the file anew at each call, which is what lets the QTRY macros poll it.
    QString Trace() const { return QString::fromUtf8(TestEnvironment::ReadFile(work_ + "zdvlog23.txt")); }
    // The lines of its trace that the running copies wrote.
    QStringList CopyLines() const {
        // Cuts off everything up to and including the window caption, so the varying start of a
        // line does not matter: "…/Cordavo-QMXV7.0  ZDVMSG_HIDE_APPL" becomes "
        // ZDVMSG_HIDE_APPL", with its two leading spaces. Dropped messages are tested for first
        // and shortened to one word.
        QStringList lines;
        const QString caption = "/Cordavo-QMXV7.0";
        for (const QString& line : Trace().split("\r\n")) {
            if (line.contains("message dropped"))
                lines << "dropped";
            else if (line.contains("ZDVMSG"))
                lines << line.mid(line.indexOf(caption) + caption.size());
        }
        return lines;
    }
    // The socket is named after the process id, which Qt reports as 0 once the process has ended,
    // so ask for it only while the copy runs.
    QString Socket() const { return RunningCopies::Folder() + "/" + QString::number(process_.processId()); }
    QString WorkDirectory() const { return work_; }

private:
    QString home_;
    QString work_;
    QProcess process_;
};

// A main window of this process in a world of its own, shown, started with the given switches.
struct ShownWindow {
    // The order of these members matters, as they are initialized in the order declared. The flag
    // exists only to run ParseSwitches() after the environment is set up and before the window is
    // constructed.
    TestEnvironment env;
    ScriptedUserInterface ui;
    bool switched;
    TFormMain w;
    explicit ShownWindow(const QStringList& switches) : switched((ParseSwitches(switches), true)) {
        w.show();
    }
};

// Takes raw bytes, so a test can also send what RunningCopies::Message() would not build.
bool send(const RunningProgram& to, const QByteArray& bytes) {
    return RunningCopies::Send(to.Socket(), bytes);
}
} // namespace

class TestRunningCopiesGui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showHidesTheOtherCopyAndCloseEndsIt();
    void broadcastCommandsOnTheWindow();
    void ownBroadcastIsIgnored();
    void siblingStartsWithTheParameters_data();
    void siblingStartsWithTheParameters();
    void missingSiblingIsReportedAndTheCopyCloses();
};

// Two real copies: an outside show to the second hides the first; another form of message changes nothing; a
// close saves the settings and ends the copy.
void TestRunningCopiesGui::showHidesTheOtherCopyAndCloseEndsIt() {
    TestEnvironment env;
    RunningProgram first(env, "first");
    RunningProgram second(env, "second");
    QVERIFY(first.Process().waitForStarted(20000));
    QVERIFY(second.Process().waitForStarted(20000));
    QTRY_VERIFY_WITH_TIMEOUT(first.Trace().contains("TFormMain.FormShow done"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(second.Trace().contains("TFormMain.FormShow done"), 60000);
    // FormShow being done is not taken as proof that the copy listens; its socket has to exist as
    // well.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first.Socket()) && QFile::exists(second.Socket()), 60000);

    QVERIFY(send(second, RunningCopies::Message("outside", CopyShow)));
    // The hide that the second copy sends out carries its own process id as the sender, by which a
    // copy can tell its own broadcast from another's.
    const QString hide =
        "  SendMessage(,," + QString::number(second.Process().processId()) + ",ZDVMSG_HIDE_APPL)";
    QTRY_COMPARE_WITH_TIMEOUT(second.CopyLines(), (QStringList{"  ZDVMSG_SHOW_APPL", hide}), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(first.CopyLines(), QStringList{"  ZDVMSG_HIDE_APPL"}, 30000);

    // Another form of message, and a command the copies do not know.
    QVERIFY(send(first, "WM_CLOSE\n"));
    QVERIFY(send(first, "CORDAVO-COPY outside 7\n"));
    // Waiting for both "dropped" entries shows that the messages have been handled, so the checks
    // below cannot pass merely by being early.
    QTRY_COMPARE_WITH_TIMEOUT(first.CopyLines(), (QStringList{"  ZDVMSG_HIDE_APPL", "dropped", "dropped"}),
                              30000);
    QCOMPARE(first.Process().state(), QProcess::Running);
    // Nothing has been saved yet, which makes the same value after the close proof of the shutdown
    // save.
    QVERIFY(!IniFile(first.WorkDirectory() + "ZDV.INI").ValueExists("Desktop", "MW_W"));

    QVERIFY(send(first, RunningCopies::Message("outside", CopyClose)));
    QVERIFY(first.Process().waitForFinished(30000));
    QCOMPARE(first.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.Process().exitCode(), 0);
    QCOMPARE(first.CopyLines().last(), QString("  ZDVMSG_CLOSE_APPL"));
    QVERIFY(first.Trace().contains("FormClose"));
    // The shutdown save wrote the settings.
    QVERIFY(IniFile(first.WorkDirectory() + "ZDV.INI").ValueExists("Desktop", "MW_W"));
    QCOMPARE(second.Process().state(), QProcess::Running);
}

// Hide and show leave the settings alone; only the close saves them, and it reports Closed once.
// The unknown command 4 is sent while the window is hidden and must not bring it back.
void TestRunningCopiesGui::broadcastCommandsOnTheWindow() {
    ShownWindow shown({"/NOWTS", "/NOINFO"});
    TFormMain& w = shown.w;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy closed(&w, &TFormMain::Closed);
    w.HandleBroadcast(CopyHide);
    QVERIFY(!w.isVisible());
    w.HandleBroadcast(4);
    QVERIFY(!w.isVisible());
    w.HandleBroadcast(CopyShow);
    QVERIFY(w.isVisible());
    QVERIFY(!IniFile(Program().WorkDir + "ZDV.INI").ValueExists("Desktop", "MW_W"));
    w.HandleBroadcast(CopyClose);
    QVERIFY(!w.isVisible());
    QCOMPARE(closed.count(), 1);
    QVERIFY(w.StateSaved);
    QVERIFY(IniFile(Program().WorkDir + "ZDV.INI").ValueExists("Desktop", "MW_W"));
}

void TestRunningCopiesGui::ownBroadcastIsIgnored() {
    ShownWindow shown({"/NOWTS", "/NOINFO"});
    TFormMain& w = shown.w;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Copies().IsListening());
    w.BroadcastReceived(w.Copies().Id(), CopyHide);
    QVERIFY(w.isVisible());
    // The same command under another id does hide the window, so the first call was ignored
    // because of its sender.
    w.BroadcastReceived("other", CopyHide);
    QVERIFY(!w.isVisible());
    w.close();
}

void TestRunningCopiesGui::siblingStartsWithTheParameters_data() {
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("arguments");
    // The switches are passed on in their order and spelling, followed by /NOINFO. Language 1 adds
    // /ENG, language 0 adds nothing.
    QTest::newRow("German") << QStringList{"/trace", "/NoWts", "/V30"} << 0
                            << "/trace\n/NoWts\n/V30\n/NOINFO";
    QTest::newRow("English") << QStringList{"/NoWts"} << 1 << "/NoWts\n/NOINFO\n/ENG";
}

// The other build is started by path with this copy's parameters; this copy saves and closes.
void TestRunningCopiesGui::siblingStartsWithTheParameters() {
    QFETCH(QStringList, switches);
    QFETCH(int, language);
    ShownWindow shown(switches);
    TFormMain& w = shown.w;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString record = shown.env.Root() + "/arguments.txt";
    // The started program inherits this variable and learns from it where to write the arguments
    // it received.
    qputenv("CORDAVO_SIBLING_RECORD", record.toUtf8());
    // The sibling is looked up in the program folder by its file name, so the test program is
    // copied there under the older build's name.
    QVERIFY(QFile::copy(CORDAVO_TEST_BIN_DIR "/child_siblingstandin",
                        shown.env.ProgramDir() + kOlderBuildProgram));
    w.SetLanguage(language);
    QSignalSpy closed(&w, &TFormMain::Closed);
    QVERIFY(w.StartSiblingProgram(kOlderBuildProgram));
    QCOMPARE(closed.count(), 1);
    QVERIFY(IniFile(Program().WorkDir + "ZDV.INI").ValueExists("Desktop", "MW_W"));
    // The sibling runs on its own after StartSiblingProgram() has returned, so its record may
    // appear later.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
    QTEST(QString::fromUtf8(TestEnvironment::ReadFile(record)), "arguments");
    // No message may name the sibling, as the report of a missing file would.
    for (const QString& text : shown.ui.Texts())
        QVERIFY2(!text.contains(kOlderBuildProgram), qPrintable(text));
    // Environment variables belong to the whole process, so this one is removed before the next
    // row or test.
    qunsetenv("CORDAVO_SIBLING_RECORD");
    Program().TraceLogFile.clear();
}

// A failed start returns false and names the full path, yet this copy still saves its settings and
// closes, just as after a successful one.
void TestRunningCopiesGui::missingSiblingIsReportedAndTheCopyCloses() {
    ShownWindow shown({"/NOWTS", "/NOINFO"});
    TFormMain& w = shown.w;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy closed(&w, &TFormMain::Closed);
    QVERIFY(!w.StartSiblingProgram(kOlderBuildProgram));
    QCOMPARE(closed.count(), 1);
    QVERIFY(shown.ui.Texts().contains("The specified file was not found.\n" + shown.env.ProgramDir() +
                                      kOlderBuildProgram));
    QVERIFY(IniFile(Program().WorkDir + "ZDV.INI").ValueExists("Desktop", "MW_W"));
}

QTEST_MAIN(TestRunningCopiesGui)
#include "tst_runningcopies_gui.moc"
