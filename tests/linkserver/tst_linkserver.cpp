/*
 * Drives the link server against a simulated PBX on the local machine and checks the texts and
 * status numbers it gives back. A host file entry leads to the simulator's port, and a dialect
 * file supplies prompts, patterns and time limits. A session goes through Open, Logon and Send,
 * with the status rising from 0 to 4 to 8; a log-off takes it back to 4, a close or a broken
 * exchange to 0. Delivery faults are switched on after the log-on, so that they hit the commands
 * under test. Separate tests cover escape decoding, sealed passwords and the host and dialect
 * files without a session.
 */
#include "linkserver/LinkDialect.h"
#include "linkserver/LinkServer.h"
#include "platform/files/IniFile.h"
#include "platform/os/Secrets.h"
#include "simulator/PbxSimulator.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::linkserver;
using cordavo::test::PbxSimulator;
using cordavo::test::SimulatorFaults;

namespace {

// Also the text searched for in answers and files. The wrong passwords used below contain it
// whole, so a leaked failed attempt is found by the same search.
const QString kPassword = "S3cr3t!pw";

QString ShippedDialect() {
    return QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini";
}

// A copy of the shipped dialect with short time-outs.
QString FastDialect(const QString& folder, int idleMs, int totalMs) {
    const QString path = folder + "/FastDialect.ini";
    // QFile::copy does not overwrite, so a copy from an earlier call has to go first.
    QFile::remove(path);
    QFile::copy(ShippedDialect(), path);
    // The copy takes over the permissions of its source; from a read-only installation the changes
    // below could not be written.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    IniFile ini(path);
    ini.WriteInteger("Timeouts", "Idle", idleMs);
    ini.WriteInteger("Timeouts", "Total", totalMs);
    // The log-on gets the total limit, not the idle one: with 150 and 2000, a log-on may take 2000
    // ms.
    ini.WriteInteger("Timeouts", "Logon", totalMs);
    ini.UpdateFile();
    return path;
}

} // namespace

// Failures of the link come back as answer texts and status numbers, so the tests compare those
// and expect no exceptions.
class TestLinkServer : public QObject {
    Q_OBJECT

    struct World {
        // Declared first and so destroyed last: the folder with the host file outlives the
        // simulator.
        test::TestEnvironment env;
        PbxSimulator sim;
        QString hostFile;
        World() {
            sim.AddAccount("admin", kPassword);
            sim.Start();
            hostFile = env.Root() + "/LinkHosts.ini";
            LinkHost h;
            h.name = "PBX";
            h.address = "127.0.0.1";
            h.port = sim.Port();
            h.user = "admin";
            SaveLinkHost(hostFile, h, kPassword);
        }
        // The caller keeps the server in a local declared after its World, so it is destroyed
        // before the simulator and the host file.
        std::unique_ptr<LinkControlServer> Server(const QString& dialect = ShippedDialect()) {
            return std::make_unique<LinkControlServer>(LinkServerOptions{hostFile, dialect});
        }
    };

private slots:
    void dialectEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("known escapes") << "a\\r\\n\\t\\s\\\\"
                                       << "a\r\n\t \\";
        QTest::newRow("hex byte") << "\\x1b["
                                  << "\x1b[";
        // Qt's number parsing would take "-1" as a valid hex number, and a leading blank as well,
        // so both characters have to be checked as digits; otherwise the text stays as it is.
        QTest::newRow("sign is no hex digit") << "\\x-1z"
                                              << "\\x-1z";
        QTest::newRow("blank is no hex digit") << "\\x 1z"
                                               << "\\x 1z";
        QTest::newRow("one digit at the end") << "\\x1"
                                              << "\\x1";
        // An unknown escape keeps its backslash, since dialect values can be regular expressions
        // in which \? means a literal question mark.
        QTest::newRow("pattern escape kept") << "\\?"
                                             << "\\?";
    }
    void dialectEscapes() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(DecodeEscapes(text), decoded);
    }
    void secretsRoundTrip() {
        test::TestEnvironment env;
        const QString sealed = ProtectSecret(kPassword);
        QVERIFY(IsProtectedSecret(sealed));
        QVERIFY(!sealed.contains(kPassword));
        QVERIFY(ProtectSecret(kPassword) != sealed); // a fresh nonce every time
        QString plain;
        QVERIFY(UnprotectSecret(sealed, plain));
        QCOMPARE(plain, kPassword);
        // The mask 0x0077 picks the group and other bits of Qt's permissions, so the key file must
        // be closed to everyone but its owner.
        QCOMPARE(QFileInfo(SecretKeyFile()).permissions() & 0x0077, QFileDevice::Permissions());
        // Legacy clear values come back as they stand; damaged sealed ones are refused.
        QVERIFY(UnprotectSecret("plain", plain));
        QCOMPARE(plain, QString("plain"));
        QString damaged = sealed;
        // Swaps one character in the middle for one that is sure to differ: an A becomes B,
        // anything else becomes A.
        const int mid = int(damaged.size()) / 2;
        damaged[mid] = damaged[mid] == 'A' ? 'B' : 'A';
        QVERIFY(!UnprotectSecret(damaged, plain));
        // The variable still held "plain" from the call before, so this shows that a refusal
        // clears the output.
        QVERIFY(plain.isEmpty());
    }

    void hostFileKeepsNoClearPassword() {
        test::TestEnvironment env;
        const QString file = env.Root() + "/LinkHosts.ini";
        test::TestEnvironment::WriteFile(
            file,
            "[Old]\r\nAddress=10.1.1.1\r\nPort=4711\r\nUser=svc\r\nPassword=" + kPassword.toUtf8() + "\r\n");
        // Loading is enough to seal the password: the file is read again below with no save in
        // between.
        const QList<LinkHost> hosts = LoadLinkHosts(file);
        QCOMPARE(hosts.size(), 1);
        QCOMPARE(hosts[0].Entry(), QString("Old|10.1.1.1:4711|svc"));
        QVERIFY(!test::TestEnvironment::ReadFile(file).contains(kPassword.toUtf8()));
        QString plain;
        QVERIFY(UnprotectSecret(hosts[0].sealedPassword, plain));
        QCOMPARE(plain, kPassword);
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());

        LinkHost h;
        // The bar separates the fields of an entry, as in Old|address:port|user, so a name
        // containing one could not be split off again.
        h.name = "bad|name";
        QVERIFY(!SaveLinkHost(file, h, "x"));
        // The section is written "Old"; removal ignores case.
        QVERIFY(RemoveLinkHost(file, "old"));
        QVERIFY(LoadLinkHosts(file).isEmpty());
    }

    void dialectFromDataFile() {
        LinkDialect d;
        QVERIFY(LinkDialect::Load(ShippedDialect(), d));
        // Compared in decoded form: a real CR LF followed by the prompt character.
        QCOMPARE(d.prompt, QString("\r\n<"));
        QCOMPARE(d.pagingReply, QString(" "));
        QVERIFY(d.parameterPrompt.match("xx\r\nDMSVER ?").hasMatch());
        test::TestEnvironment env;
        const QString bad = env.Root() + "/bad.ini";
        // The pattern opens a group and a character class and closes neither, so it cannot
        // compile. The error has to name the key, so that the faulty entry can be found.
        test::TestEnvironment::WriteFile(bad, "[Answer]\nParameterPrompt=([\n");
        QString error;
        QVERIFY(!LinkDialect::Load(bad, d, &error));
        QVERIFY(error.contains("ParameterPrompt"));
        QVERIFY(!LinkDialect::Load(env.Root() + "/missing.ini", d));
    }

    void sessionWithStoredCredentials() {
        World w;
        auto server = w.Server();
        QCOMPARE(server->Hosts(), QVariantList{"PBX|127.0.0.1:" + QString::number(w.sim.Port()) + "|admin"});
        QCOMPARE(server->ConnStatus(), 0);
        QCOMPARE(server->Send("X;"), QString("NOT CONNECTED"));
        // An unknown host gives -1 and leaves the server usable; the next call finds the entry
        // without regard to case, and HostName reports the stored spelling.
        QCOMPARE(server->Open("nosuch"), -1);
        QCOMPARE(server->Open("pbx"), 1);
        QCOMPARE(server->HostName(), QString("PBX"));
        QCOMPARE(server->ConnStatus(), 4);
        QCOMPARE(server->Logon(), QString("LOGON ACCEPTED"));
        QCOMPARE(server->ConnStatus(), 8);
        const QString answer = server->Send("REG-UCSU;");
        // An answer is the echoed command, CR LF and the result; the prompt that ended it is cut
        // off.
        QCOMPARE(answer, QString("REG-UCSU;\r\nREGENERIEREN DURCHGEFUEHRT;"));
        QCOMPARE(server->Send("ADD-WABE:7124,,,STN;"),
                 QString("ADD-WABE:7124,,,STN;\r\nAMO-WABE COMPLETED;"));
        QCOMPARE(server->Logoff(), QString("LOGGED OFF"));
        QCOMPARE(server->ConnStatus(), 4);
        // The same connection takes a new log-on.
        QCOMPARE(server->LogonAs("admin", kPassword), QString("LOGON ACCEPTED"));
        QCOMPARE(server->Close(), 0);
        QCOMPARE(server->ConnStatus(), 0);
        // One password came from the sealed host entry through Logon, the other from LogonAs; both
        // must reach the PBX in clear form and unchanged.
        QCOMPARE(w.sim.ReceivedPasswords(), QStringList({kPassword, kPassword}));
    }

    // The control object's typed calls answer as the named operations do; a new binding is looked at anew.
    void controlObjectTypedAndNamedCallsAgree() {
        World w;
        // The control is given no server directly; Bind obtains one from this registration.
        RegisterLinkServer({w.hostFile, ShippedDialect()});
        TLinkoraControl control;
        QCOMPARE(control.Bind(), 0);
        QCOMPARE(control.ConnStatus(), 0);
        QCOMPARE(control.Send("X;"), QString("NOT CONNECTED"));
        QCOMPARE(control.Open("PBX"), 1);
        QCOMPARE(control.Logon(), QString("LOGON ACCEPTED"));
        QVariant status;
        // By slot, the return value tells whether the call worked and the result comes in the
        // variant; the typed call returns the result itself.
        QCOMPARE(control.GetProperty(TLinkoraControl::SlotConnStatus, status), 0);
        QCOMPARE(control.ConnStatus(), status.toInt());
        QCOMPARE(control.ConnStatus(), 8);
        QVariant named;
        QCOMPARE(control.InvokeMethodStrIntInt(TLinkoraControl::SlotSend, "REG-UCSU;", 0, 67108864, named),
                 0);
        QCOMPARE(control.Send("REG-UCSU;"), named.toString());
        QCOMPARE(named.toString(), QString("REG-UCSU;\r\nREGENERIEREN DURCHGEFUEHRT;"));
        control.CloseAndUnbind();
        // Unbound and unconnected stay distinguishable: without a server the control answers
        // kNoDispatchText and -1, with an unconnected one NOT CONNECTED and 0.
        QCOMPARE(control.Send("X;"), QString(kNoDispatchText));
        QCOMPARE(control.ConnStatus(), -1);
        // Bound again: another server object, with no connection yet.
        QCOMPARE(control.Bind(), 0);
        QCOMPARE(control.ConnStatus(), 0);
        QCOMPARE(control.Send("X;"), QString("NOT CONNECTED"));
        control.CloseAndUnbind();
    }

    void refusedLogonKeepsConnection() {
        World w;
        auto server = w.Server();
        QCOMPARE(server->Open("PBX"), 1);
        const QString text = server->LogonAs("admin", "wrong-" + kPassword);
        QVERIFY2(text.contains("LOGON REFUSED"), qPrintable(text));
        QVERIFY(!text.contains(kPassword));
        QCOMPARE(server->ConnStatus(), 4);
        // The stored credentials still work, so a failed LogonAs neither replaces them nor uses up
        // the connection.
        QCOMPARE(server->Logon(), QString("LOGON ACCEPTED"));
        QCOMPARE(server->ConnStatus(), 8);
    }

    void parameterQuestionEndsAnswer_data() {
        QTest::addColumn<int>("chunk");
        QTest::newRow("whole") << 0;
        // The closing "\r\nDMSVER ?" has ten characters, so in pieces of three it is spread over
        // at least four and has to be recognised across reads.
        QTest::newRow("in pieces") << 3;
    }
    void parameterQuestionEndsAnswer() {
        QFETCH(int, chunk);
        World w;
        auto server = w.Server();
        server->Open("PBX");
        server->Logon();
        SimulatorFaults f;
        f.chunkSize = chunk;
        w.sim.SetFaults(f);
        // The PBX asks for a value instead of giving its prompt. Send must return at the question,
        // or it would wait for a prompt that cannot come before the reply.
        const QString asked = server->Send("Exec-Uplo2:QMXBOARD,,,,V365;");
        QVERIFY2(asked.startsWith("Exec-Uplo2:QMXBOARD,,,,V365;\r\nM34: DMSVER = V365 NICHT ZULAESSIG"),
                 qPrintable(asked));
        QVERIFY(asked.endsWith("\r\nDMSVER ?"));
        // The reply goes out as an ordinary Send, and its answer holds just the rest of the
        // dialogue, not the question again.
        QCOMPARE(server->Send("V362"), QString("V362\r\nAMO-UPLO2 DURCHGEFUEHRT;"));
        QCOMPARE(server->ConnStatus(), 8);
    }

    void faultyDeliveryGivesTheSameAnswer_data() {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("pageLines");
        QTest::addColumn<QString>("lineBreak");
        // A zero or an empty string leaves that fault switched off, so a row shows which faults it
        // combines.
        QTest::newRow("partial pieces") << 3 << 1 << 0 << QString();
        QTest::newRow("slow pieces") << 40 << 20 << 0 << QString();
        QTest::newRow("paged") << 0 << 0 << 3 << QString();
        QTest::newRow("paged in pieces") << 7 << 0 << 2 << QString();
        // Lines broken otherwise come out with CR LF.
        QTest::newRow("LF only") << 0 << 0 << 0 << "\n";
        QTest::newRow("CR only") << 0 << 0 << 0 << "\r";
        QTest::newRow("LF only, in pieces") << 5 << 0 << 0 << "\n";
    }
    void faultyDeliveryGivesTheSameAnswer() {
        QFETCH(int, chunk);
        QFETCH(int, delay);
        QFETCH(int, pageLines);
        QFETCH(QString, lineBreak);
        World w;
        auto server = w.Server();
        server->Open("PBX");
        server->Logon();
        const QString write =
            "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=1,EBT=25,POS=0,FORMAT=HEX,KMDARY=30-31;";
        const QString read = "AB-BRQB:CTYP=CDAC,TYP=DATEN,LTU=1,EBT=25,POS=0,LAENGE=40;";
        server->Send(write);
        const QString expected = server->Send(read);
        // Makes sure the reference is a real reading with the two bytes just written; two equal
        // error texts would pass the comparison below as well.
        QVERIFY(expected.contains("| 0000   | 30 31 FF"));
        SimulatorFaults f;
        f.chunkSize = chunk;
        f.answerDelayMs = delay;
        f.pageLines = pageLines;
        f.lineBreak = lineBreak;
        w.sim.SetFaults(f);
        QCOMPARE(server->Send(read), expected);
        QCOMPARE(server->ConnStatus(), 8);
    }

    void controlCharactersArePassedOn() {
        World w;
        auto server = w.Server();
        server->Open("PBX");
        server->Logon();
        SimulatorFaults f;
        f.controlChars = true;
        w.sim.SetFaults(f);
        const QString answer = server->Send("REG-DBC;");
        // The bell character comes through unfiltered, and control characters must not hide the
        // prompt that ends the answer.
        QVERIFY(answer.contains(QChar(0x07)));
        QVERIFY(answer.endsWith("AMO-DBC DURCHGEFUEHRT;"));
    }

    void idleTimeOutSaysWhatWasExpected() {
        World w;
        auto server = w.Server(FastDialect(w.env.Root(), 150, 2000));
        server->Open("PBX");
        server->Logon();
        SimulatorFaults f;
        f.answerDelayMs = 1000;
        w.sim.SetFaults(f);
        QElapsedTimer t;
        t.start();
        const QString answer = server->Send("REG-DBC;");
        // The PBX answers after 1000 ms, so returning before 900 shows that the idle limit of 150
        // ms ended the wait, not the answer or the total limit of 2000.
        QVERIFY(t.elapsed() < 900);
        QVERIFY2(answer.startsWith("TIME OUT: expected \"\\r\\n<\" after \"REG-DBC;\""), qPrintable(answer));
        QVERIFY(answer.contains("idle limit 150 ms"));
        QVERIFY(answer.contains("last received: \""));
        // A time-out gives up the connection; on a kept one, the late answer could be taken for
        // that of the next command.
        QCOMPARE(server->ConnStatus(), 0);
    }

    void totalTimeOutOnATricklingAnswer() {
        World w;
        // The idle limit is set above the total one, so a steady trickle can break only the total.
        // At 2 characters every 30 ms, the 41 characters of the echo alone need over 600 ms, twice
        // the 300 allowed.
        auto server = w.Server(FastDialect(w.env.Root(), 500, 300));
        server->Open("PBX");
        server->Logon();
        SimulatorFaults f;
        f.chunkSize = 2;
        f.answerDelayMs = 30; // every piece in time, the whole too slow
        w.sim.SetFaults(f);
        const QString answer = server->Send("AB-BRQB:CTYP=CDAC,TYP=DATEN,LTU=1,EBT=25;");
        QVERIFY2(answer.startsWith("TIME OUT"), qPrintable(answer));
        QVERIFY(answer.contains("total limit 300 ms"));
        QVERIFY(answer.contains("last received: \"AB-BRQB"));
    }

    void droppedConnectionEndsTheSession() {
        World w;
        auto server = w.Server();
        server->Open("PBX");
        server->Logon();
        SimulatorFaults f;
        // Counted from here, the first command is still answered and the second loses the
        // connection.
        f.dropAtCommand = 2;
        w.sim.SetFaults(f);
        QVERIFY(server->Send("REG-DBC;").contains("DURCHGEFUEHRT"));
        QElapsedTimer t;
        t.start();
        const QString answer = server->Send("REG-UCSU;");
        QVERIFY(t.elapsed() < 2000);
        QVERIFY2(answer.startsWith("CONNECTION LOST: expected"), qPrintable(answer));
        QCOMPARE(server->ConnStatus(), 0);
        // The server does not reconnect by itself; a new Open is needed.
        QCOMPARE(server->Send("REG-UCSU;"), QString("NOT CONNECTED"));
    }

    void passwordsGoNowhere() {
        World w;
        auto server = w.Server(FastDialect(w.env.Root(), 150, 1000));
        QStringList texts;
        server->Open("PBX");
        // C++17 evaluates the operands of << from left to right, so the refused LogonAs runs
        // before the Logon.
        texts << server->LogonAs("admin", kPassword + "x") << server->Logon();
        // The simulated PBX echoes every command, also one that carries the password.
        texts << server->Send("REG-ZIEL:NA," + kPassword + ";") << server->Logoff();
        SimulatorFaults f;
        f.answerDelayMs = 1000;
        w.sim.SetFaults(f);
        // The log-off left the connection open. A log-on to a PBX this slow adds one more kind of
        // text to the check.
        texts << server->LogonAs("admin", kPassword);
        for (const QString& text : texts)
            QVERIFY2(!text.contains(kPassword), qPrintable(text));
        QVERIFY(!test::TestEnvironment::ReadFile(w.hostFile).contains(kPassword.toUtf8()));
    }

    void openDialogThroughHook() {
        World w;
        auto server = w.Server();
        // The hook is shared by the whole process, so it is cleared at the start and again at the
        // end. Without one, OpenDialog returns 0.
        SetConnectionDialogHook({});
        QCOMPARE(server->OpenDialog(), 0);
        QStringList shown;
        // Holds a reference to the local list, so the hook must be replaced before this test
        // returns. It picks the first entry and hands back the part before the first bar, here
        // PBX; an empty list would give an empty name.
        SetConnectionDialogHook([&shown](const QString&, const QStringList& entries) {
            shown = entries;
            return entries.value(0).section('|', 0, 0);
        });
        QCOMPARE(server->OpenDialog(), 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(server->ConnStatus(), 4);
        // An empty name means that nothing was chosen, and OpenDialog returns 0 as it does without
        // a hook.
        SetConnectionDialogHook([](const QString&, const QStringList&) { return QString(); });
        QCOMPARE(server->OpenDialog(), 0);
        SetConnectionDialogHook({});
    }
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestLinkServer)
#include "tst_linkserver.moc"
