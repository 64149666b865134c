// Macro mode of our link server: "MACRO <path>" runs the file against the PBX simulator by itself, with the
// directives the batch runner appends; file operations only on the end marker of the working directory.
#include "core/base/WorkingDir.h"
#include "core/link/BatchWorkFiles.h"
#include "linkserver/LinkServer.h"
#include "simulator/PbxSimulator.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::linkserver;
using cordavo::test::PbxSimulator;
using cordavo::test::TestEnvironment;

// The server sits in a World built afresh for each test. A started macro outlives the Send that
// launched it, so those tests wait with QTRY_VERIFY until MacroRunning is false and look at
// MacroError and the simulator's lines after that.
class TestLinkMacro : public QObject {
    Q_OBJECT

    struct World {
        // Destruction runs in reverse: the server goes first, then the simulator it talks to, then
        // the environment.
        TestEnvironment env;
        PbxSimulator sim;
        std::unique_ptr<LinkControlServer> server;
        World() {
            sim.AddAccount("admin", "pw-4711");
            sim.Start();
            // Written after Start, so that the entry holds the port of the running simulator.
            const QString hostFile = env.Root() + "/LinkHosts.ini";
            SaveLinkHost(hostFile, LinkHost{"PBX", "127.0.0.1", sim.Port(), "admin", {}}, "pw-4711");
            server = std::make_unique<LinkControlServer>(
                LinkServerOptions{hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
            GetWorkingDir();
        }
        // Brings the session to status 8, the state a macro needs; with Open alone the server
        // refuses to start one.
        void LogOn() {
            QCOMPARE(server->Open("PBX"), 1);
            server->Logon();
            QCOMPARE(server->ConnStatus(), 8);
        }
        // Writes the text below the working directory and returns the full path. A second call
        // with the same name replaces the file; a folder inside the name is made by the caller
        // beforehand.
        QString Macro(const QByteArray& text, const QString& name = "m.amo") {
            const QString path = Program().WorkDir + name;
            TestEnvironment::WriteFile(path, text);
            return path;
        }
    };

private slots:
    void runsTheRunnersCopyAndWritesTheMarker() {
        World w;
        w.LogOn();
        // Ten lines of a slow PBX: the macro runs by itself on the link thread and still runs while the
        // test asks.
        QByteArray text = "// comment\r\n";
        // Collects what the PBX should receive: i = 0 gives EINR-WABE:710, i = 9 gives
        // EINR-WABE:719. The comment line is left out on purpose.
        QStringList lines;
        for (int i = 0; i < 10; ++i) {
            lines << QString("EINR-WABE:71%1,,,TLN;").arg(i);
            text += lines.last().toLatin1() + "\r\n";
        }
        const QString src = w.Macro(text, "b.amo");
        const QString marker = Program().WorkDir + kMacroEndMarkerFile;
        const QString copy = Program().WorkDir + kMacroCopyFile;
        QVERIFY(WriteMacroBatch(src, copy, marker, "Ende des AMO-Stapels", true));
        // Set after the log-on, which stays fast. At 100 ms an answer, ten lines take about a
        // second, which leaves time for the checks made while the macro runs.
        cordavo::test::SimulatorFaults slow;
        slow.answerDelayMs = 100;
        w.sim.SetFaults(slow);
        const QString answer = w.server->Send("MACRO " + MacroPathArgument(copy));
        QCOMPARE(answer, "MACRO " + copy + "\r\nMACRO STARTED");
        QVERIFY(w.server->MacroRunning());
        // Other commands wait for the macro; a log-off comes after it.
        QVERIFY(w.server->Send("ABFR-BCSU:TAB;").endsWith("MACRO RUNNING: COMMAND NOT SENT"));
        QCOMPARE(w.server->Logoff(), QString("LOGOFF AFTER THE MACRO"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.server->MacroRunning(), 20000);
        QCOMPARE(w.server->MacroError(), QString());
        QVERIFY(QFile::exists(marker));
        // Equality also shows what must not reach the PBX: the comment, the appended directives
        // and the ABFR-BCSU held back above.
        QCOMPARE(w.sim.ReceivedLines(), lines);
        QCOMPARE(w.server->ConnStatus(), 4); // logged off once the macro ended
    }

    // %W% and %R% stand for folders that do not exist yet when the rows are built; the test fills
    // them in from its own World. The last three rows keep one file name and vary the folder part.
    void fileOperationsOnlyOnTheMarker_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("other name") << "%W%evil.txt";
        QTest::newRow("other folder") << "%R%/macro_fi.txt";
        QTest::newRow("up and back") << "%W%sub/../../macro_fi.txt";
        QTest::newRow("relative") << "macro_fi.txt";
    }
    void fileOperationsOnlyOnTheMarker() {
        QFETCH(QString, target);
        World w;
        w.LogOn();
        // The "up and back" path leads through this folder. Where the system walks a path step by
        // step, a missing folder would make the open fail for a reason other than the refusal.
        QDir().mkpath(Program().WorkDir + "sub");
        target.replace("%W%", Program().WorkDir).replace("%R%", w.env.Root());
        // The target reaches FOPEN through the variable fname, so the refusal has to judge the
        // path after substitution.
        const QString macro =
            w.Macro(("@define fp fname = \"" + target + "\"\r\nFOPEN fp \"%fname\"\r\nEINR-WABE:1,,,TLN;\r\n")
                        .toUtf8());
        // The start succeeds even with a forbidden target: the refusal comes when the FOPEN line
        // runs, and shows up in MacroError.
        QVERIFY(w.server->Send("MACRO " + macro).endsWith("MACRO STARTED"));
        QTRY_VERIFY(!w.server->MacroRunning());
        QVERIFY(w.server->MacroError().startsWith("FOPEN refused"));
        QVERIFY(!QFile::exists(w.env.Root() + "/macro_fi.txt"));
        QVERIFY(!QFile::exists(Program().WorkDir + "evil.txt"));
        QVERIFY(w.sim.ReceivedLines().isEmpty()); // the run ended at the refused line
    }

    void quotedPathsAndBrokenDirectives() {
        World w;
        w.LogOn();
        // A folder name with a quote and a backslash in it goes through quoted.
        QVERIFY(QDir().mkpath(Program().WorkDir + "a\"b\\c"));
        const QString macro = w.Macro("EINR-WABE:7,,,TLN;\r\n", "a\"b\\c/m.amo");
        QVERIFY(w.server->Send("MACRO " + MacroPathArgument(macro)).endsWith("MACRO STARTED"));
        QTRY_VERIFY(!w.server->MacroRunning());
        QCOMPARE(w.sim.ReceivedLines(), QStringList({"EINR-WABE:7,,,TLN;"}));

        // An argument that cannot be read as a path fails before anything starts, so there is no
        // macro to wait for.
        QVERIFY(w.server->Send("MACRO \"unterminated").endsWith("MACRO NOT STARTED: FILE NOT READABLE"));
        const QString broken = w.Macro("@define fp fname = unquoted\r\nEINR-WABE:8,,,TLN;\r\n", "x.amo");
        QVERIFY(w.server->Send("MACRO " + broken).endsWith("MACRO STARTED"));
        QTRY_VERIFY(!w.server->MacroRunning());
        QVERIFY(w.server->MacroError().startsWith("invalid @define"));
        // The one line is from the first macro; EINR-WABE:8 behind the broken directive was never
        // sent.
        QCOMPARE(w.sim.ReceivedLines().size(), 1);
    }

    void notLoggedOnStartsNothing() {
        World w;
        QCOMPARE(w.server->Open("PBX"), 1);
        const QString macro = w.Macro("EINR-WABE:7,,,TLN;\r\n");
        QVERIFY(w.server->Send("MACRO " + macro).endsWith("MACRO NOT STARTED: NOT LOGGED ON"));
        QVERIFY(!w.server->MacroRunning());
    }

    void droppedConnectionEndsTheMacro() {
        World w;
        test::SimulatorFaults faults;
        faults.dropAtCommand = 2;
        w.sim.SetFaults(faults);
        w.LogOn();
        // Three lines leave work to do after the drop, so the macro has to end through the lost
        // connection and not by reaching its last line.
        const QString macro = w.Macro("EINR-WABE:1,,,TLN;\r\nEINR-WABE:2,,,TLN;\r\nEINR-WABE:3,,,TLN;\r\n");
        QVERIFY(w.server->Send("MACRO " + macro).endsWith("MACRO STARTED"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.server->MacroRunning(), 20000);
        QVERIFY(w.server->MacroError().contains("went away"));
    }
};

QTEST_MAIN(TestLinkMacro)
#include "tst_linkmacro.moc"
