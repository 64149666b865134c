/*
 * Drives TLinkora from activation through log-on to single commands and whole batches, with
 * FakeLinkoraRegistration as the server behind it. The fake takes its reactions from script and
 * records what reaches it in calls, so most checks compare that list with the link's State: 1 not
 * active, 2 active without a host, 3 connected, 4 logged on. Pauses are added up by TestClock and
 * read with Slept(). The usual order is fake, clock, link, then SetActive(true), the connection
 * name and the action, as an inactive link sends nothing. Batch tests go through Run or RunFrom,
 * which differ in what they hand back.
 */
#include "core/link/FakeLinkoraServer.h"
#include "core/link/LineScan.h"
#include "core/link/Linkora.h"
#include "core/link/LinkoraDataModule.h"
#include "core/link/ProgramLink.h"
#include "support/TestClock.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace cordavo;
using cordavo::test::FakeLinkoraRegistration;

namespace {

// Result and sync start at 99, a value no test expects, so a run that fails to set them shows up
// in the comparison.
struct BatchRun {
    quint8 result = 99;
    int sync = 99;
    QString log;
    QStringList commands;
    QStringList answers;
};

// Runs a whole batch from text and gathers all outputs in one value. The stream only points to its
// string, so the batch is copied into a local that lives as long as the stream.
BatchRun Run(TLinkora& link, const QString& batch, const TAnswerClassifier& classifier, bool polling = false,
             const QString& code = "130") {
    BatchRun run;
    QString in = batch;
    QTextStream input(&in, QIODevice::ReadOnly);
    QTextStream log(&run.log);
    link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, classifier, run.result, input, log, &run.commands,
                      &run.answers, polling, false, code, run.sync);
    return run;
}

// A batch read from text in memory or from a file (a buffer, whose position counts bytes).
struct BatchInput {
    BatchInput(const QString& batch, bool fromFile) : text(batch) {
        file.setData(batch.toUtf8());
        file.open(QIODevice::ReadOnly);
        // The stream starts on the text in memory, and setDevice moves it to the buffer. Both
        // sources thus offer the same batch through the same member.
        if (fromFile) stream.setDevice(&file);
    }
    QString text;
    QBuffer file;
    // The stream keeps a pointer to text, so text has to be declared before it and the object has
    // to stay in place while the stream is used.
    QTextStream stream{&text, QIODevice::ReadOnly};
};

// Runs the batch from the stream as it stands; the sent lines go to commands.
quint8 RunFrom(TLinkora& link, QTextStream& input, const TAnswerClassifier& classifier,
               QStringList& commands) {
    QString logText;
    QTextStream log(&logText);
    quint8 result = 99;
    int sync = 0;
    link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, classifier, result, input, log, &commands,
                      nullptr, false, false, "130", sync);
    return result;
}

} // namespace

class TestLinkora : public QObject {
    Q_OBJECT
private slots:
    void construction() {
        TLinkora link;
        QCOMPARE(int(link.State), 1);
        QVERIFY(link.IsNotAvailable());
        QString text = "x";
        // IsNotInstalled also empties the text it is given when it has nothing to report, so an
        // old message cannot stay behind.
        QVERIFY(!link.IsNotInstalled(text));
        QVERIFY(text.isEmpty());
        QVERIFY(!link.Active);
    }

    void activationWithoutServer() {
        // Taking the registration away makes activation fail. SetActive(true) then leaves the link
        // inactive in state 1 and raises no error, so callers must look at Active.
        UnregisterAutomationServer(kLinkoraControlProgId);
        TLinkora link;
        link.SetActive(true);
        QVERIFY(!link.Active);
        QCOMPARE(int(link.State), 1);
        QString answer = "old";
        // The answer is cleared even though nothing can be sent, which keeps a caller from reading
        // its old text as a reply.
        link.SendCommand("DISP-X;", answer);
        QVERIFY(answer.isEmpty());
        QVERIFY(link.GetHosts().isEmpty());
    }

    void sendWhileInactiveSendsNothing() {
        FakeLinkoraRegistration fake;
        TLinkora link;
        QString answer;
        link.SendCommand("DISP-X;", answer);
        QVERIFY(answer.isEmpty());
        QVERIFY(fake.calls->isEmpty());
    }

    void logonThroughDialogWithPauses() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        QCOMPARE(int(link.State), 2);
        // A host comes as its name and its address in one text, with a bar between them.
        QCOMPARE(link.GetHosts(), QStringList({"PBX1|10.0.0.1", "PBX2|10.0.0.2"}));
        link.SetPexonUser("admin");
        link.SetPexonPW("secret");
        link.Logon();
        QCOMPARE(int(link.State), 4);
        // Without a connection name the link closes what is open and lets the user choose in the
        // dialog. A set user makes it LogonAs, whereas the next test, with a host name and no
        // user, gets Open and Logon.
        QCOMPARE(*fake.calls, QStringList({"CloseAll", "OpenDialog", "LogonAs admin"}));
        QCOMPARE(clock.Slept(), 3000);
        QCOMPARE(link.Response, QStringList{"LOGON ACCEPTED"});
        QVERIFY(!link.Stop);
        // Already logged on: nothing more.
        link.Logon();
        QCOMPARE(fake.calls->size(), 3);
    }

    void logonToNamedHostWithoutUser() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX2");
        link.Logon();
        QCOMPARE(int(link.State), 4);
        QCOMPARE(*fake.calls, QStringList({"CloseAll", "Open PBX2", "Logon"}));
    }

    void refusedLogonStopsAndStaysConnected() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->logonAccepted = false;
        fake.script->logonText = "LOGON REFUSED";
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        link.Logon();
        // A refusal ends the log-on but not the connection, so the state is 3 and not 2. Stop
        // tells a running sequence to end, and Failure keeps the reason.
        QCOMPARE(int(link.State), 3);
        QVERIFY(link.Stop);
        QCOMPARE(link.Response, QStringList{"LOGON REFUSED"});
        QCOMPARE(int(link.Failure), int(TLinkora::FailureRefused));
        // The refused credentials are not offered again unseen.
        fake.script->logonAccepted = true;
        link.Stop = false;
        // The server would accept by now, so only the link's memory of the refusal can hold this
        // attempt back. Clearing Stop is not enough, and the call sets it again without contacting
        // the server.
        link.Logon();
        QCOMPARE(int(link.State), 3);
        QVERIFY(link.Stop);
        QCOMPARE(fake.calls->filter("Logon").size(), 1);
        // Other credentials log on again instead of trusting a remembered session.
        link.Stop = false;
        link.SetPexonUser("service");
        link.SetPexonPW("other");
        link.Logon();
        QCOMPARE(int(link.State), 4);
        QCOMPARE(int(link.Failure), int(TLinkora::FailureNone));
        // The filter matches parts of names, so it counts the first Logon and the later LogonAs
        // together. Changed credentials lift the block and lead to a real second log-on.
        QCOMPARE(fake.calls->filter("Logon").size(), 2);
    }

    void failedReconnectSetsStop() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        // With this result the dialog brings no connection. The link stays in state 2, sets Stop
        // and must not spend time on the pauses of a successful log-on.
        fake.script->dialogResult = 0;
        TLinkora link;
        link.SetActive(true);
        link.Logon();
        QCOMPARE(int(link.State), 2);
        QVERIFY(link.Stop);
        QCOMPARE(clock.Slept(), 0);
    }

    void sessionAlreadyOpenOnServer() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        link.ConnectToHost("PBX1");
        QCOMPARE(int(link.State), 3);
        // The session is opened on the server's side, unknown to the link. Logon has to notice it
        // and move to state 4 without a log-on call of its own.
        fake.Server()->loggedOn = true;
        link.Logon();
        QCOMPARE(int(link.State), 4);
        QCOMPARE(fake.calls->filter("Logon").size(), 0);
        QCOMPARE(clock.Slept(), 2000);
    }

    void logoffOnlyFromLoggedOn() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        // Still in state 2, so there is no session to end and the state must not change.
        link.Logoff();
        QCOMPARE(int(link.State), 2);
        link.ConnectToHost("PBX1");
        link.Logon();
        link.Logoff();
        QCOMPARE(int(link.State), 3);
        QCOMPARE(link.Response, QStringList{"LOGGED OFF"});
    }

    void holdAndRelease() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        // Holding logs on by itself when needed. A second hold returns false: holds do not add up,
        // and one release ends the session.
        QVERIFY(link.HoldSession());
        QVERIFY(!link.HoldSession());
        // While the session is held, Logoff does nothing. Only ReleaseSession below logs off and
        // brings the state down to 3.
        link.Logoff();
        QCOMPARE(int(link.State), 4);
        QVERIFY(!fake.calls->contains("Logoff"));
        QVERIFY(link.ReleaseSession());
        QCOMPARE(int(link.State), 3);
        QVERIFY(!link.ReleaseSession());
    }

    void closeConnection() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        QVERIFY(link.CloseConnection()); // nothing to close
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        link.HoldSession();
        // Closing also ends a hold. Otherwise SessionHeld would stay set for a session that no
        // longer exists.
        QVERIFY(link.CloseConnection());
        QCOMPARE(int(link.State), 2);
        QVERIFY(!link.SessionHeld);
        // Logging on again works although the control object had a session before.
        link.Logon();
        QCOMPARE(int(link.State), 4);
    }

    void deactivateKeepsState() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        link.Logon();
        link.SetActive(false);
        // State keeps its last value although the control is already unbound, so State 4 alone
        // does not prove a usable link. The next activation sets it back to 2.
        QCOMPARE(int(link.State), 4);
        QVERIFY(!link.Control->IsBound());
        QCOMPARE(AutomationInitCount(), 0);
        link.SetActive(true);
        QCOMPARE(int(link.State), 2);
    }

    void executeCommandClearsOldAnswer() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->dialogResult = 0;
        TLinkora link;
        link.SetActive(true);
        // The old text ends like a successful reply. As the dialog fails and nothing is sent, the
        // response list must stay empty, or the caller would take the earlier success for this
        // command's result. The echo still lists the command.
        link.SetResponseText("OLD ANSWER\r\nDURCHGEFUEHRT;");
        QStringList responses, echo;
        link.ExecuteCommand(false, "DISP-X;", &responses, &echo);
        QCOMPARE(echo, QStringList{"DISP-X;"});
        QVERIFY(responses.isEmpty());
    }

    void executeCommandShowsRefusal() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->logonAccepted = false;
        fake.script->logonText = "LOGON REFUSED";
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        link.SetResponseText("OLD ANSWER");
        QStringList responses;
        link.ExecuteCommand(true, "DISP-X;", &responses, nullptr);
        // The caller gets the server's refusal as the response, in place of the old answer, and
        // the command itself is not sent.
        QCOMPARE(responses, QStringList{"LOGON REFUSED"});
        QVERIFY(fake.calls->filter("Send").isEmpty());
    }

    void executeCommandStripsControlChars() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        QStringList responses;
        link.ExecuteCommand(true, "DISP-X;", &responses, nullptr);
        QCOMPARE(responses, QStringList({"DISP-X;", "DURCHGEFUEHRT;"}));
        // The link logged on for this one command and logs off afterwards, but the connection
        // stays open.
        QCOMPARE(int(link.State), 3);
        // Tab and the other control characters go, while CR and LF stay, because the answer is
        // later split into lines at them.
        QCOMPARE(TLinkora::StripControlChars(QString("a\x01\tb\r\nc\x1f")), QString("ab\r\nc"));
    }

    void waits_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("zero means a second") << 0 << false << 1000 << 1020;
        QTest::newRow("short") << 100 << false << 100 << 120;
        // A wait is cut to 300000 ms, so 500000 ends early. The 20 ms above each lower bound leave
        // room for a wait made of several steps.
        QTest::newRow("capped") << 500000 << false << 300000 << 300020;
        QTest::newRow("stopped") << 5000 << true << 0 << 0;
    }
    void waits() {
        QFETCH(int, requested);
        QFETCH(bool, stop);
        QFETCH(int, min);
        QFETCH(int, max);
        test::TestClock clock;
        TLinkora link;
        link.Stop = stop;
        link.WaitMs(requested);
        QVERIFY2(clock.Slept() >= min && clock.Slept() <= max, qPrintable(QString::number(clock.Slept())));
    }

    // The program's link is the one of the data module the application holds: made on first use, then found
    // again, also when the program start made the module.
    void dataModuleHoldsOneLink() {
        TLinkora* made = ProgramLink();
        QVERIFY(made);
        QCOMPARE(made->objectName(), QString("lkInterface"));
        QCOMPARE(made->parent()->parent(), QCoreApplication::instance());
        QCOMPARE(ProgramLink(), made);
        // Deleting the module takes the link with it. The next call must then find the newly made
        // module instead of returning the deleted link.
        delete made->parent();
        TdtmLinkora started(QCoreApplication::instance());
        QCOMPARE(ProgramLink(), started.lkInterface);
    }

    // --- batch runs against the scripted server ---

    void batchAcceptAllRunsToEnd() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        // The reply carries an error line on purpose: with AcceptAllReplies the run still goes to
        // its end with result 0.
        fake.script->answer = [](const QString& cmd) { return cmd + "\r\nF23: BAD\r\n"; };
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        const BatchRun run = Run(link, "A;\r\n\r\n/* note\r\nB;\r\n", AcceptAllReplies);
        QCOMPARE(int(run.result), 0);
        // Empty lines and comment lines are sent like commands, so the server sees four sends for
        // four input lines.
        QCOMPARE(fake.calls->filter("Send"), QStringList({"Send A;", "Send ", "Send /* note", "Send B;"}));
        QCOMPARE(run.commands, QStringList({"A;", "", "/* note", "B;"}));
        QVERIFY(run.log.startsWith("***** Protokoll Start: "));
        QVERIFY(run.log.contains("A;\r\nF23: BAD\r\n"));
        QVERIFY(run.log.trimmed().endsWith("*****"));
        QVERIFY(run.log.contains("***** Protokoll Ende: "));
        QCOMPARE(int(link.State), 3); // logged off after the run
    }

    void batchEmptyInput() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        const BatchRun run = Run(link, "", ClassifyReply);
        QCOMPARE(int(run.result), 0);
        QVERIFY(fake.calls->filter("Send").isEmpty());
        QVERIFY(fake.calls->contains("Logoff"));
        // The start and the end line each open and close with a row of stars, which makes four. An
        // empty batch still writes both.
        QCOMPARE(run.log.count("*****"), 4);
    }

    void batchWithoutLogonIsAnError() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->logonAccepted = false;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        const BatchRun run = Run(link, "A;\r\nB;\r\n", AcceptAllReplies);
        // Nothing could be sent, so the result is 1. The log gets the end line without a start
        // line, which is how a run without log-on looks.
        QCOMPARE(int(run.result), 1);
        QVERIFY(fake.calls->filter("Send").isEmpty());
        QVERIFY(!run.log.contains("Protokoll Start"));
        QVERIFY(run.log.contains("Protokoll Ende"));
    }

    // Lines end where the stream ends them, whether it holds text or reads a file.
    void batchLines_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << "A;\nB;\n" << QStringList{"A;", "B;"};
        QTest::newRow("CR LF") << "A;\r\nB;\r\n" << QStringList{"A;", "B;"};
        QTest::newRow("last line without an end") << "A;\r\nB;" << QStringList{"A;", "B;"};
        QTest::newRow("empty lines") << "A;\n\n\r\nB;\n" << QStringList{"A;", "", "", "B;"};
        QTest::newRow("CR inside a line stays") << "A;\rB;\n" << QStringList{"A;\rB;"};
        // A lone CR as the very last character is dropped, whereas the row above keeps one inside
        // a line.
        QTest::newRow("CR at the very end") << "A;\nB;\r" << QStringList{"A;", "B;"};
        QTest::newRow("only a line end") << "\n" << QStringList{""};
        QTest::newRow("non-ASCII") << "EINR-X:\u00c4\u00d6;\n" << QStringList{"EINR-X:\u00c4\u00d6;"};
    }
    void batchLines() {
        QFETCH(QString, batch);
        QFETCH(QStringList, lines);
        // The expected lines are first checked against a plain QTextStream. The batch reader must
        // agree with it for text and for a file, since it hands the same stream back to its
        // caller.
        QStringList streamLines; // what the stream itself reads
        {
            QString text = batch;
            QTextStream stream(&text, QIODevice::ReadOnly);
            while (!stream.atEnd())
                streamLines << stream.readLine();
        }
        QCOMPARE(streamLines, lines);
        for (const bool fromFile : {false, true}) {
            FakeLinkoraRegistration fake;
            test::TestClock clock;
            TLinkora link;
            link.SetActive(true);
            link.SetConnectionName("PBX1");
            BatchInput input(batch, fromFile);
            QStringList commands;
            QCOMPARE(int(RunFrom(link, input.stream, AcceptAllReplies, commands)), 0);
            QCOMPARE(commands, lines);
            QVERIFY(input.stream.atEnd());
            QVERIFY(!link.LastRun.Stopped);
        }
    }

    // A run that ends early leaves the rest of the batch unread in the stream, where the caller finds it.
    void batchStopLeavesRestUnread_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<int>("readBefore"); // lines the caller read before the run
        QTest::newRow("text") << false << 0;
        QTest::newRow("text, read into") << false << 1;
        QTest::newRow("file") << true << 0;
        QTest::newRow("file, read into") << true << 1;
    }
    void batchStopLeavesRestUnread() {
        QFETCH(bool, fromFile);
        QFETCH(int, readBefore);
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->answer = [](const QString& cmd) {
            return cmd + (cmd.startsWith("FAIL") ? "\r\nF99: UNBEKANNT" : "\r\nDURCHGEFUEHRT;");
        };
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        // A byte-order mark and umlauts before the stop: a file's position counts bytes, not characters.
        BatchInput batch("\ufeffHEAD-\u00c4;\r\nEINR-\u00d6\u00dc;\r\nFAIL;\r\nREST-\u00c4;\r\nLAST;\r\n",
                         fromFile);
        QTextStream& input = batch.stream;
        for (int i = 0; i < readBefore; ++i)
            QVERIFY(input.readLine().endsWith("HEAD-\u00c4;"));
        QStringList commands;
        QCOMPARE(int(RunFrom(link, input, ClassifyReply, commands)), 1);
        QCOMPARE(commands.last(), QString("FAIL;"));
        // HEAD, EINR and FAIL are sent, three lines, or two when the caller has already read HEAD.
        // The failing command counts as sent.
        QCOMPARE(commands.size(), 3 - readBefore);
        QVERIFY(link.LastRun.Stopped);
        QVERIFY(!input.atEnd());
        // The run may have read ahead, but the stream has to stand right after FAIL, so the
        // caller's next line is REST and nothing is lost or repeated.
        QCOMPARE(input.readLine(), QString("REST-\u00c4;"));
        QCOMPARE(input.readLine(), QString("LAST;"));
        QVERIFY(input.atEnd());
    }

    // Answers are searched four characters at a time: a line end or control character is found at each place,
    // and characters above the limit (also those with the high bit set) are never taken for one.
    void lineScan() {
        // The fillers probe the edges of the search: plain ASCII, a character above it, two with
        // the high bit set, and u000e, which is a control character but no line end.
        for (const char16_t filler : {u'A', u'\u00e4', u'\u8000', u'\uffff', u'\u000e'}) {
            // Nine characters make two groups of four and one left over, so each place within a
            // group and the remainder are hit. At 9 no character is placed, and the search must
            // return the end.
            for (qsizetype at = 0; at <= 9; ++at) {
                QString text(9, QChar(filler));
                if (at < 9) text[at] = u'\n';
                const auto* begin = reinterpret_cast<const char16_t*>(text.constData());
                const auto* end = begin + text.size();
                QCOMPARE(FirstLineEnd(begin, end) - begin, at);
                if (at < 9) text[at] = u'\x1f';
                // A u000e filler is itself below 32, so the first hit is at 0 wherever the other
                // character stands.
                QCOMPARE(FirstBelow(begin, end, 32) - begin, filler == u'\u000e' ? 0 : at);
                // The line feed was overwritten above, so the text has no CR or LF left and the
                // pattern may remove all characters below 32. The CR LF in front must survive the
                // call.
                QCOMPARE(TLinkora::StripControlChars("\r\n" + text),
                         "\r\n" + QString(text).remove(QRegularExpression("[\\x00-\\x1f]")));
            }
        }
    }

    // The response holds the answer's lines, whichever line end the PBX used.
    void responseLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << "A\r\nB" << QStringList{"A", "B"};
        QTest::newRow("CR") << "A\rB\r" << QStringList{"A", "B"};
        QTest::newRow("LF") << "A\nB\n" << QStringList{"A", "B"};
        // CR LF is one break, but in the opposite order each character is a break of its own, with
        // an empty line between them.
        QTest::newRow("LF CR is two breaks") << "A\n\rB" << QStringList{"A", "", "B"};
        QTest::newRow("empty lines") << "\r\nA\r\n\r\nB\r\n" << QStringList{"", "A", "", "B"};
        // A break ends a line and does not open a new one, so two breaks give two empty lines and
        // not three.
        QTest::newRow("only breaks") << "\r\n\r\n" << QStringList{"", ""};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void responseLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        TLinkora link;
        link.Response = QStringList{"OLD"};
        QCOMPARE(link.ResponseText(), QString("OLD\r\n"));
        link.SetResponseText(text);
        QCOMPARE(link.Response, lines);
        // ResponseText ends each line with CR LF, whichever break came in: a text of A, CR, B, CR
        // comes back with two CR LF pairs.
        QCOMPARE(link.ResponseText(), lines.isEmpty() ? QString() : lines.join("\r\n") + "\r\n");
    }

    void batchReactions_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("sent");
        // A reply of class 1 ends the batch, so OK2 is not sent. In the next row class 3 is
        // remembered as the result and the batch goes on.
        QTest::newRow("class 1 stops") << "OK;\nFAIL;\nOK2;\n" << 1 << QStringList{"OK;", "FAIL;"};
        QTest::newRow("class 3 goes on") << "NOTALLOWED;\nOK2;\n" << 3 << QStringList{"NOTALLOWED;", "OK2;"};
        // A later success does not lower the result: after a 3 and a 0 it is still 3.
        QTest::newRow("class 0 keeps class 3") << "NOTALLOWED;\nOK;\n"
                                               << 3 << QStringList{"NOTALLOWED;", "OK;"};
        QTest::newRow("restart stops") << "RESTART;\nOK;\n" << 2 << QStringList{"RESTART;"};
        // An M5 reply makes the link send the same command once more in the other language. If
        // that succeeds, the batch continues and the result is 4.
        QTest::newRow("M5 retry in english")
            << "ABFR-CODEW:ANZAHL;\nOK;\n"
            << 4 << QStringList{"ABFR-CODEW:ANZAHL;", "DISP-CODEW:COUNTS;", "OK;"};
        QTest::newRow("M5 retry in german") << "DISP-BCSU:TBL;\n"
                                            << 4 << QStringList{"DISP-BCSU:TBL;", "ABFR-BCSU:TAB;"};
        // The second form gets M5 as well. There is no third attempt: the result is 1 and OK is
        // not sent.
        QTest::newRow("M5 retry fails too") << "DISP-ZAND:LOADWARE;\nOK;\n"
                                            << 1 << QStringList{"DISP-ZAND:LOADWARE;", "ABFR-ZAND:LOADWARE;"};
        // This parameter has no counterpart in the other language, so nothing can be retried and
        // the M5 reply stops the batch at once.
        QTest::newRow("M5 without pair member") << "ABFR-BCSU:TX;\nOK;\n"
                                                << 1 << QStringList{"ABFR-BCSU:TX;"};
        // When V365 is refused, only the value V362 is sent as a follow-up, not the whole command.
        // Its success leaves the result at 0.
        QTest::newRow("V365 answered with V362")
            << "Exec-Uplo2:QMXBOARD,,,,V365;\nOK;\n"
            << 0 << QStringList{"Exec-Uplo2:QMXBOARD,,,,V365;", "V362", "OK;"};
    }
    void batchReactions() {
        QFETCH(QString, batch);
        QFETCH(int, result);
        QFETCH(QStringList, sent);
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->answer = [](const QString& cmd) {
            // The commands that succeed have to be tested first. DISP-CODEW:COUNTS and
            // ABFR-BCSU:TAB also contain the words matched further down and would otherwise get
            // the M5 reply.
            if (cmd.startsWith("OK") || cmd == "V362" || cmd == "DISP-CODEW:COUNTS;" ||
                cmd == "ABFR-BCSU:TAB;")
                return cmd + "\r\nDURCHGEFUEHRT;";
            if (cmd == "NOTALLOWED;") return cmd + "\r\nNICHT ZULAESSIG\r\nNICHT DURCHGEFUEHRT;";
            if (cmd == "RESTART;") return cmd + "\r\nS Y S L O A D   S T A R T E D";
            if (cmd.contains("V365")) return cmd + "\r\nM34: DMSVER NICHT ZULAESSIG\r\nNICHT DURCHGEFUEHRT;";
            if (cmd.contains("CODEW") || cmd.contains("BCSU") || cmd.contains("ZAND"))
                return cmd + "\r\nM5: FALSCHE SPRACHE";
            return cmd + "\r\nF99: UNBEKANNT";
        };
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        const BatchRun run = Run(link, batch, ClassifyReply);
        QCOMPARE(int(run.result), result);
        QStringList sends;
        // The filter text and the cut both use the five characters of "Send " with its blank,
        // which leaves the bare command.
        for (const QString& c : fake.calls->filter("Send "))
            sends << c.mid(5);
        QCOMPARE(sends, sent);
        if (batch.contains("V365")) {
            // The note is added only to the recorded command. The line that went to the server,
            // checked above, is unchanged.
            QVERIFY(run.commands[0].endsWith(
                " *** Unknown DMSVER parameter value V365 ! Please, update UPLO2-AMO!"));
            QVERIFY(run.log.contains("V362\r\nDURCHGEFUEHRT;"));
        }
    }

    void failedSyncCommandIsNotPolled() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->answer = [](const QString& cmd) { return cmd + "\r\nNICHT DURCHGEFUEHRT;"; };
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        link.SetPollingCount(3);
        link.SetPollingWait(1000);
        const BatchRun run = Run(link, "EINR-ZIEL:NA,41700,1,130,BG1,1;\n", AcceptAllReplies, true);
        // Polling is on with three tries, but the command itself failed, so waiting for its effect
        // would be pointless. It is sent once and the sync state is 1.
        QCOMPARE(fake.calls->filter("Send "), QStringList{"Send EINR-ZIEL:NA,41700,1,130,BG1,1;"});
        QVERIFY(run.log.contains("EINR-ZIEL:NA,41700,1,130,BG1,1;\r\nNICHT DURCHGEFUEHRT;"));
        QCOMPARE(run.sync, 1);
    }

    void failedSendEndsRun() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        // The first reply also drops the connection. AcceptAllReplies objects to nothing, so it is
        // the lost session that has to end the run, with B and C unsent and result 1.
        fake.script->answer = [&fake](const QString& cmd) {
            fake.Server()->connected = fake.Server()->loggedOn = false; // the line drops
            return cmd + "\r\nCONNECTION LOST";
        };
        const BatchRun run = Run(link, "A;\nB;\nC;\n", AcceptAllReplies);
        QCOMPARE(int(run.result), 1);
        QCOMPARE(fake.calls->filter("Send ").size(), 1);
        QVERIFY(run.log.contains("Protokoll Ende"));
    }

    void withSync_data() {
        QTest::addColumn<int>("maxTries");
        QTest::addColumn<int>("positiveAfter"); // number of answers before the positive one; -1 never
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("lastEcho");
        // Even with no tries allowed the command goes out once. Only the waiting and repeating are
        // left out.
        QTest::newRow("zero tries time out at once")
            << 0 << -1 << 1 << 1 << "TIME OUT: no positive synchronize result";
        // Two negative replies use up two of the ten tries, which leaves the 8 in the message. The
        // third reply is positive, so no further message of that kind follows.
        QTest::newRow("positive at third answer")
            << 10 << 2 << 3 << 2 << "waiting for pos. synch. result, max. 8 remaining trials";
        QTest::newRow("gives up") << 3 << -1 << 3 << 1 << "TIME OUT: no positive synchronize result";
    }
    void withSync() {
        QFETCH(int, maxTries);
        QFETCH(int, positiveAfter);
        QFETCH(int, sends);
        QFETCH(int, state);
        QFETCH(QString, lastEcho);
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        int answers = 0;
        fake.script->answer = [&](const QString& cmd) {
            // The counter goes up after the comparison. For positiveAfter 2 it compares 0, 1 and
            // 2, so the third reply is the first positive one. With -1 the comparison is skipped
            // and each reply is negative.
            const bool positive = positiveAfter >= 0 && answers++ >= positiveAfter;
            // The fourth parameter carries the outcome, 2 for positive and 1 for negative. The
            // closing text is the same in both cases, so it cannot be used to tell them apart.
            return cmd + "\r\nEINR-ZIEL:NA,41700,1," + (positive ? "2" : "1") +
                   ",BG1,1;\r\nREGENERIEREN DURCHGEFUEHRT;\r\n";
        };
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        QString in = "REG-ZIEL:NA,417,07,0;\n";
        QTextStream input(&in, QIODevice::ReadOnly);
        QString logText;
        QTextStream log(&logText);
        // The list starts with an old entry to show that the run empties it and does not append to
        // it.
        QStringList commands, results{"stale"};
        int sync = 99;
        link.ExecuteBatchWithSync(WriteProtocolStart, WriteProtocolEnd, 15000, maxTries, input, log,
                                  &commands, &results, false, "130", sync);
        QCOMPARE(fake.calls->filter("Send ").size(), sends);
        QCOMPARE(sync, state);
        QVERIFY(!results.contains("stale"));
        if (state == 2) QCOMPARE(results.last(), QString("synchronize result is positive"));
        QVERIFY(commands.contains(lastEcho));
        // Waits lie only between sends, so three sends make two waits of 15000 ms. The
        // whole-number division drops the few seconds of log-on pauses that Slept() includes.
        QCOMPARE(clock.Slept() / 15000, qMax(0, sends - 1));
    }

    void withSyncWithoutLogon() {
        FakeLinkoraRegistration fake;
        test::TestClock clock;
        fake.script->logonAccepted = false;
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("PBX1");
        QString in = "REG-ZIEL:NA,417,07,0;\n";
        QTextStream input(&in, QIODevice::ReadOnly);
        QString logText;
        QTextStream log(&logText);
        int sync = 99;
        link.ExecuteBatchWithSync(WriteProtocolStart, WriteProtocolEnd, 100, 3, input, log, nullptr, nullptr,
                                  false, "", sync);
        // Without a log-on the state is -1, distinct from the 1 of a time-out. The two null lists
        // show that a caller may leave out commands and results.
        QCOMPARE(sync, -1);
        QVERIFY(fake.calls->filter("Send ").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinkora)
#include "tst_linkora.moc"
