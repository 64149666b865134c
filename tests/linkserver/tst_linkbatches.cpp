// Batch runs end to end: the link component, our link server and the PBX simulator over loopback.
#include "core/base/ProtocolFiles.h"
#include "core/link/BatchRunReport.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/Linkora.h"
#include "linkserver/LinkServer.h"
#include "simulator/PbxSimulator.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::linkserver;
using cordavo::test::PbxSimulator;
using cordavo::test::SimulatorFaults;

namespace {

// The 99s are values no test here expects, so a run that leaves result or sync unset shows up in
// the comparison.
struct Run {
    quint8 result = 99;
    int sync = 99;
    QString log;
    QStringList commands;
    QStringList answers;
};

} // namespace

// Each test builds its own World, so received lines, simulator faults and the report of the last
// run do not carry over from one test to the next.
class TestLinkBatches : public QObject {
    Q_OBJECT

    struct World {
        // Members are destroyed in reverse order: the link goes first, then the simulator it talks
        // to, and the environment with its folder last.
        test::TestEnvironment env;
        test::TestClock clock; // the log-on pauses and polling waits take no real time
        PbxSimulator sim;
        TLinkora link;
        // The order counts: the simulator must be started before its port is asked for, the host
        // file must be written before the link server is given its name, and the link is activated
        // once the server is registered.
        World() {
            sim.AddAccount("admin", "pw-4711");
            sim.Start();
            const QString hostFile = env.Root() + "/LinkHosts.ini";
            LinkHost h{"PBX", "127.0.0.1", sim.Port(), "admin", {}};
            SaveLinkHost(hostFile, h, "pw-4711");
            RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
            link.SetActive(true);
            link.SetConnectionName("PBX");
        }
        // Runs one batch through the link and gathers everything it yields. The batch is copied
        // because QTextStream wants a string it may modify. The return value is the only way to
        // the log, the echoed commands and the answers, while the simulator's view is read through
        // Sent.
        Run Execute(const QString& batch, const TAnswerClassifier& classifier, bool polling = false) {
            Run run;
            QString in = batch;
            QTextStream input(&in, QIODevice::ReadOnly);
            QTextStream log(&run.log);
            link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, classifier, run.result, input, log,
                              &run.commands, &run.answers, polling, false, "130", run.sync);
            return run;
        }
        // The lines the PBX received, log-off excluded.
        QStringList Sent() const { return sim.ReceivedLines(); }
    };

private slots:
    void threeLineBatchCompletes() {
        World w;
        const Run run = w.Execute("EINR-WABE:7124,,,TLN;\r\n"
                                  "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=2,EBT=31,POS=2,FORMAT=HEX,"
                                  "KMDARY=00-07;\r\n"
                                  "EXEC-BRQB:CTYP=CDAC,LTU=2,EBT=31,POS=2,LAENGE=2;\r\n",
                                  ClassifyReply);
        QCOMPARE(int(run.result), 0);
        const QStringList lines = run.log.split("\r\n");
        QVERIFY(lines.first().startsWith("***** Protokoll Start: "));
        QVERIFY(run.log.contains("EINR-WABE:7124,,,TLN;\r\nAMO-WABE DURCHGEFUEHRT;\r\n"));
        QVERIFY(run.log.contains("KMDARY=00-07;\r\nAMO-BRQB DURCHGEFUEHRT;\r\n"));
        QVERIFY(run.log.contains("LAENGE=2;\r\nAMO-BRQB DURCHGEFUEHRT;\r\n"));
        // The log ends in a line break, so split leaves an empty last element and the closing line
        // is the one before it.
        QVERIFY(lines[lines.size() - 2].startsWith("***** Protokoll Ende: "));
        QCOMPARE(run.commands.size(), 3);
        // POS=2 puts 00 and 07 at positions 2 and 3, and the FF on either side shows that nothing
        // else was written. The length of 5 is given because the data contains a zero byte.
        QCOMPARE(w.sim.Container("CDAC", 2, 31).mid(0, 5), QByteArray("\xFF\xFF\x00\x07\xFF", 5));
        QVERIFY(w.link.IsConnected()); // logged off after the run
        QVERIFY(!run.log.contains("pw-4711"));
    }

    // The same classifier gives two outcomes: a value out of range yields 3 and the next line is
    // still sent, an unknown command yields 1 and ends the run.
    void classOneStopsClassThreeGoesOn() {
        World w;
        Run run = w.Execute("AEND-BRQB:CTYP=CDAC,TYP=DATEN,LTU=1,EBT=1,POS=2000,FORMAT=HEX,KMDARY=01;\n"
                            "EINR-WABE:7124,,,TLN;\n",
                            ClassifyReply);
        QCOMPARE(int(run.result), 3); // value out of range: the run goes on
        QCOMPARE(w.Sent().size(), 2);
        run = w.Execute("FOO-BAR:1;\nEINR-WABE:7125,,,TLN;\n", ClassifyReply);
        QCOMPARE(int(run.result), 1);
        // The simulator's list goes on growing over both runs. With FOO-BAR as its last entry, the
        // line for 7125 was never sent.
        QCOMPARE(w.Sent().last(), QString("FOO-BAR:1;"));
        QVERIFY(run.log.contains("NOUN SYNT"));
    }

    // AcceptAllReplies turns even an unknown command into result 0. The blank line and the comment
    // go to the PBX as they stand, in their place between the commands.
    void acceptAllRunsThroughErrors() {
        World w;
        const Run run = w.Execute("FOO-BAR:1;\n\n/* comment\nEINR-WABE:7125,,,TLN;\n", AcceptAllReplies);
        QCOMPARE(int(run.result), 0);
        QCOMPARE(w.Sent(), QStringList({"FOO-BAR:1;", "", "/* comment", "EINR-WABE:7125,,,TLN;"}));
    }

    // The classifier of generated and hand-run batches: a refusal the PBX states is counted and the run goes on;
    // an answer that is none, a command in the other language and a restart stop it at that line.
    void batchFilterStopsWhereNothingMoreCanBeDone_data() {
        QTest::addColumn<QString>("pbx"); // "garbage", "english", "restart" or "" (answers as it should)
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("wrongLanguage");
        const QString batch = "/* first generation\n\nEINR-WABE:7124,,,TLN;\nEINR-WABE:7125,,,TLN;\n";
        // The first three entries are the comment, the blank line and the first command.
        // all.mid(0, 3) is thus a run that stopped at its first command, with 7125 left unsent.
        const QStringList all{"/* first generation", "", "EINR-WABE:7124,,,TLN;", "EINR-WABE:7125,,,TLN;"};
        QTest::newRow("all carried out") << "" << batch << all << 0 << 0 << false;
        // FOO-BAR:1 and EINR-ZIEL:1 are refused, which makes the count 2. The result stays 0
        // because a counted refusal is no failure of the run.
        QTest::newRow("refusals are counted, the run goes on")
            << ""
            << "FOO-BAR:1;\nEINR-WABE:7124,,,TLN;\nEINR-ZIEL:1;\nEINR-WABE:7125,,,TLN;\n"
            << QStringList{"FOO-BAR:1;", "EINR-WABE:7124,,,TLN;", "EINR-ZIEL:1;", "EINR-WABE:7125,,,TLN;"}
            << 0 << 2 << false;
        QTest::newRow("garbage stops at the first command")
            << "garbage" << batch << all.mid(0, 3) << 1 << 1 << false;
        QTest::newRow("the other language stops at the first command")
            << "english" << batch << all.mid(0, 3) << 1 << 1 << true;
        // Two batch lines become three sent ones: the German display is refused and sent again in
        // its English form, then the next line follows. The successful retry gives result 4 with
        // no refusal counted and no language error reported.
        QTest::newRow("a display in the other language is retried")
            << "english"
            << "ABFR-CODEW:ANZAHL;\nDISP-BCSU:TBL;\n"
            << QStringList{"ABFR-CODEW:ANZAHL;", "DISP-CODEW:COUNTS;", "DISP-BCSU:TBL;"} << 4 << 0 << false;
        // A restart has its own result, 2, and the command that met it counts as refused.
        QTest::newRow("a restart stops") << "restart" << batch << all.mid(0, 3) << 2 << 1 << false;
    }

    void batchFilterStopsWhereNothingMoreCanBeDone() {
        QFETCH(QString, pbx);
        QFETCH(QString, batch);
        QFETCH(QStringList, sent);
        QFETCH(int, result);
        QFETCH(int, refused);
        QFETCH(bool, wrongLanguage);
        World w;
        // One case sets up one disturbance at most, always before the run. The rows with an empty
        // pbx use the simulator as World built it.
        if (pbx == "garbage") {
            SimulatorFaults faults;
            faults.garbage = true;
            w.sim.SetFaults(faults);
        }
        if (pbx == "english") w.sim.SetLanguage(test::PbxLanguage::English);
        if (pbx == "restart") w.sim.OverrideAnswer("EINR-WABE", "Restart");
        const Run run = w.Execute(batch, ClassifyBatchReply);
        QCOMPARE(w.Sent(), sent);
        QCOMPARE(int(run.result), result);
        const TBatchRunReport& report = w.link.LastRun;
        QCOMPARE(report.RefusedCount(), refused);
        QCOMPARE(report.WrongLanguage, wrongLanguage);
        // Only results 1 and 2 mean that the run was cut short. With 4, the retried display, it
        // went through to the end.
        QCOMPARE(report.Stopped, result == 1 || result == 2);
        const QString summary = BatchRunSummary(report);
        QCOMPARE(summary.contains("AMO Sprache"), wrongLanguage);
        if (report.Stopped) {
            // The stopping line is itself among the sent ones, so it has to be the last line the
            // PBX received.
            QCOMPARE(report.StoppedBy.Line, sent.last());
            QVERIFY2(BatchRunEndedEarlyText(report).contains(sent.last()),
                     qPrintable(BatchRunEndedEarlyText(report)));
        }
    }

    // A PBX answering a megabyte to every line: the run log keeps a bounded part of each answer and says so,
    // moves aside when it passes its size, and the answer list holds no more than the log.
    void hugeAnswersAreKeptInBounds() {
        // The numbers are chosen to overflow the log once: 80 answers cut to 64 KiB are 5 MiB, and
        // the log moves aside at about 4 MiB, which 64 such answers already fill.
        World w;
        SimulatorFaults faults;
        faults.hugeAnswerBytes = 1 << 20;
        w.sim.SetFaults(faults);
        QString batch;
        for (int i = 0; i < 80; ++i)
            batch += QString("EINR-WABE:%1,,,TLN;\n").arg(7000 + i);
        const QString logName = w.env.Root() + "/zdv.log";
        QFile logFile;
        QVERIFY(OpenRunLog(logName, logFile));
        QTextStream input(&batch, QIODevice::ReadOnly);
        QTextStream log(&logFile);
        quint8 result = 99;
        int sync = 0;
        QStringList commands, answers;
        w.link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, ClassifyBatchReply, result, input, log,
                            &commands, &answers, false, false, "130", sync);
        // Closing writes out what is still buffered, so the sizes checked below are final.
        logFile.close();
        QCOMPARE(int(result), 0);
        QCOMPARE(w.link.LastRun.Accepted, 80);
        const qint64 kept = 64 * 1024;
        QVERIFY(QFileInfo(logName + ".1").exists());
        // The file may pass its 4 MiB by the answer being written when the limit is reached, hence
        // the allowance of two kept answers, 128 KiB.
        QVERIFY2(QFileInfo(logName).size() < 4 * 1024 * 1024 + 2 * kept,
                 qPrintable(QString::number(QFileInfo(logName).size())));
        QVERIFY(QFileInfo(logName + ".1").size() < 4 * 1024 * 1024 + 2 * kept);
        const QByteArray text = test::TestEnvironment::ReadFile(logName);
        QVERIFY(text.contains("weitere Zeichen der Antwort nicht protokolliert"));
        QVERIFY(text.contains("AMO-WABE DURCHGEFUEHRT;"));
        // Checking the length of each entry is not enough, since one answer may add several. The
        // sum over all 80 answers must stay below 80 times 64 KiB plus 1000 characters each.
        qint64 echoed = 0;
        for (const QString& a : answers) {
            QVERIFY(a.size() <= kept);
            echoed += a.size();
        }
        QVERIFY(echoed < 80 * (kept + 1000));
    }

    // The retry is the same under ClassifyReply as under ClassifyBatchReply: result 4, and the log
    // shows the English form with its own completed answer.
    void wrongLanguageIsRetried() {
        World w;
        w.sim.SetLanguage(test::PbxLanguage::English);
        const Run run = w.Execute("ABFR-CODEW:ANZAHL;\nDISP-BCSU:TBL;\n", ClassifyReply);
        QCOMPARE(int(run.result), 4);
        QCOMPARE(w.Sent(), QStringList({"ABFR-CODEW:ANZAHL;", "DISP-CODEW:COUNTS;", "DISP-BCSU:TBL;"}));
        QVERIFY(run.log.contains("M5: "));
        QVERIFY(run.log.contains("DISP-CODEW:COUNTS;\r\nAMO-CODEW COMPLETED;"));
    }

    // One batch line leads to two sent lines: the unknown version makes the link answer with V362,
    // after which the command completes with result 0. The echoed command carries a note about it,
    // while the PBX received the line unchanged.
    void v365IsAnsweredWithV362() {
        World w;
        const Run run = w.Execute("Exec-Uplo2:QMXBOARD,1,2,25,V365;\n", ClassifyReply);
        QCOMPARE(w.Sent(), QStringList({"Exec-Uplo2:QMXBOARD,1,2,25,V365;", "V362"}));
        QCOMPARE(int(run.result), 0);
        QCOMPARE(run.commands.first(),
                 QString("Exec-Uplo2:QMXBOARD,1,2,25,V365; *** Unknown DMSVER parameter value "
                         "V365 ! Please, update UPLO2-AMO!"));
        QVERIFY(run.log.contains("M34: DMSVER = V365"));
        QVERIFY(run.log.contains("V362\r\nAMO-UPLO2 DURCHGEFUEHRT;"));
    }

    // The column after says how many queries the simulator answers as not final yet, so the
    // outcome comes with the next one: after 2 needs 3 queries. The row that gives up never gets a
    // final answer and uses all 4 queries the test allows.
    void polling_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("queries");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("echo");
        QTest::newRow("positive at once") << "EINR-ZIEL:NA,41700,1,130,BG1,1;"
                                          << "2" << 0 << 1 << 2 << "SYNC IS POSITIVE";
        QTest::newRow("positive at third") << "EINR-ZIEL:NA,41700,1,130,BG1,1;"
                                           << "2" << 2 << 3 << 2 << "SYNC IS POSITIVE";
        QTest::newRow("negative") << "EINR-ZIEL:NA,41700,1,130,BG1,1;"
                                  << "3" << 1 << 2 << 3 << "SYNC IS NEGATIVE";
        QTest::newRow("gives up") << "EINR-ZIEL:NA,41700,1,130,BG1,1;"
                                  << "1" << 0 << 4 << 1 << "";
        // Started with ADD and NAME, the connection must also be queried with NAME, not with NA.
        QTest::newRow("english start") << "ADD-ZIEL:NAME,41700,1,130,AD1,1;"
                                       << "2" << 1 << 2 << 2 << "SYNC IS POSITIVE";
    }
    void polling() {
        QFETCH(QString, line);
        QFETCH(QString, outcome);
        QFETCH(int, after);
        QFETCH(int, queries);
        QFETCH(int, state);
        QFETCH(QString, echo);
        World w;
        w.sim.ScriptSync("41700", outcome, after);
        // Four tries with a wait of 30000 between them. The row that gives up sends 4 queries and
        // waits 3 times, 90000 in all, which passes on the test clock and not in real time.
        w.link.SetPollingCount(4);
        w.link.SetPollingWait(30000);
        const Run run = w.Execute(line + "\nEINR-WABE:7124,,,TLN;\n", ClassifyReply, true);
        const QString query = line.startsWith("ADD") ? "REG-ZIEL:NAME,41700,;" : "REG-ZIEL:NA,41700,;";
        QStringList expected{line};
        for (int i = 0; i < queries; ++i)
            expected << query;
        // The command after the synchronising line is sent only once polling is over, whether the
        // outcome was positive, negative or none.
        expected << "EINR-WABE:7124,,,TLN;";
        QCOMPARE(w.Sent(), expected);
        QCOMPARE(run.sync, state);
        QCOMPARE(int(run.result), 0);
        // The one extra message comes with the answer to the starting command. With three queries
        // it therefore appears four times.
        QCOMPARE(run.answers.count("CHECKING / WAITING FOR  POSITIVE SYNC"), queries + 1);
        if (!echo.isEmpty()) QVERIFY(run.answers.contains(echo));
        // The synchronising line is echoed once, however long it was polled.
        QCOMPARE(run.commands, (QStringList{line, "EINR-WABE:7124,,,TLN;"}));
        // Waits only between answers that are not final, while tries remain.
        QCOMPARE(w.clock.Slept() / 30000, queries - 1);
        // The command's own answer and the last query's answer are both in the log.
        QVERIFY(run.log.contains(line + "\r\nAMO-ZIEL "));
        QVERIFY(run.log.contains(query + "\r\nEINR-ZIEL:NA,41700,1,") ||
                run.log.contains(query + "\r\nADD-ZIEL"));
    }

    void regenerateBatchPollsUntilPositive() {
        World w;
        w.sim.ScriptSync("41700", "2", 2);
        // Sets up the connection without polling, so that the second batch has something to query.
        // Its sent line is what mid(1) skips below.
        w.Execute("EINR-ZIEL:NA,41700,1,\"130\",BG1,1;\n", AcceptAllReplies);
        QString in = "REG-ZIEL:NA,41700;\nREG-ZIEL:NA,417,00,1;\n";
        QTextStream input(&in, QIODevice::ReadOnly);
        QString logText;
        QTextStream log(&logText);
        QStringList commands, results;
        int sync = 99;
        w.link.ExecuteBatchWithSync(WriteProtocolStart, WriteProtocolEnd, 15000, 5, input, log, &commands,
                                    &results, false, "130", sync);
        QCOMPARE(sync, 2);
        // Only the first REG line is polled: two answers without a result, the third positive. The
        // other REG line, with its number written as 417,00,1, is sent once.
        QCOMPARE(w.Sent().mid(1), QStringList({"REG-ZIEL:NA,41700;", "REG-ZIEL:NA,41700;",
                                               "REG-ZIEL:NA,41700;", "REG-ZIEL:NA,417,00,1;"}));
        QCOMPARE(results, QStringList{"synchronize result is positive"});
        // 4 of 5 tries left is 80 %: the long message from the first wait on.
        QCOMPARE(commands.mid(1, 2),
                 QStringList({"waiting for pos. synch. result, max. 4 remaining trials",
                              "waiting for pos. synch. result, max. 3 remaining trials"}));
        QVERIFY(logText.contains("EINR-ZIEL:NA,41700,1,2,BG1,1;"));
        QVERIFY(logText.contains("REG-ZIEL:NA,417,00,1;\r\nEINR-ZIEL:NA,41700,1,2,BG1,1;"));
    }

    // The run uses AcceptAllReplies, so it is the lost connection and not the classifier that ends
    // it. The PBX has received the second line, the third is never sent, and the log still gets
    // its closing line.
    void droppedConnectionEndsRun() {
        World w;
        SimulatorFaults f;
        f.dropAtCommand = 2;
        w.sim.SetFaults(f);
        QElapsedTimer t;
        t.start();
        const Run run =
            w.Execute("EINR-WABE:1,,,TLN;\nEINR-WABE:2,,,TLN;\nEINR-WABE:3,,,TLN;\n", AcceptAllReplies);
        // Measured in real time, not on the test clock: the loss must be noticed at once and not
        // by a wait running out.
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(int(run.result), 1);
        QCOMPARE(w.Sent().size(), 2);
        QVERIFY(run.log.contains("CONNECTION LOST"));
        QVERIFY(run.log.contains("***** Protokoll Ende: "));
        QVERIFY(!w.link.IsLoggedOn());
    }

    // Every command line is counted as accepted, refused or not sent, whatever the run's classifier; blank
    // lines and comments are no commands.
    void runReportCountsEveryLine_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("dropAt");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<bool>("lost");
        QTest::newRow("all accepted") << "EINR-WABE:1,,,TLN;\n\n/* comment\nEINR-WABE:2,,,TLN;\n"
                                      << 0 << 2 << 2 << 2 << QStringList() << false;
        QTest::newRow("refused lines, run goes on")
            << "FOO-BAR:1;\nEINR-WABE:2,,,TLN;\nDISP-WABE:3;\n"
            << 0 << 3 << 3 << 1 << QStringList({"FOO-BAR:1;", "DISP-WABE:3;"}) << false;
        // The second line reaches the PBX but gets no answer, so it does not count as sent: 1 of 3
        // was sent and 2 remain.
        QTest::newRow("connection lost at the second line")
            << "EINR-WABE:1,,,TLN;\nEINR-WABE:2,,,TLN;\nEINR-WABE:3,,,TLN;\n"
            << 2 << 3 << 1 << 1 << QStringList() << true;
    }
    void runReportCountsEveryLine() {
        QFETCH(QString, batch);
        QFETCH(int, dropAt);
        World w;
        w.sim.SetLanguage(test::PbxLanguage::German);
        SimulatorFaults f;
        f.dropAtCommand = dropAt;
        w.sim.SetFaults(f);
        QStringList progress;
        // Called during Execute once for each command line, including the one on which the
        // connection is lost. Blank lines and comments do not appear here.
        w.link.OnBatchLine = [&](const QString& line, const QString&) { progress << line; };
        w.link.LastRun.Total = 3; // what the starter knew: a run that ends early keeps it
        w.Execute(batch, AcceptAllReplies);
        const TBatchRunReport& r = w.link.LastRun;
        // QTEST compares with the data column of that name, so these columns need no QFETCH.
        QTEST(r.Total, "total");
        QTEST(r.Sent, "sent");
        QTEST(r.Accepted, "accepted");
        QStringList refused;
        for (const auto& line : r.Refused)
            refused << line.Line;
        QTEST(refused, "refused");
        QTEST(r.ConnectionLost, "lost");
        QCOMPARE(r.NotSent(), r.Total - r.Sent);
        QCOMPARE(r.AllAccepted(), r.Accepted == r.Total);
        // In the row with the lost connection this is 1 sent line plus the lost one, 2 in all.
        QCOMPARE(progress.size(), r.Sent + (r.ConnectionLost ? 1 : 0));
        if (!r.Refused.isEmpty()) {
            QVERIFY(r.Refused.first().Answer.contains("NOUN SYNT"));
            QVERIFY(!r.Refused.first().Answer.contains("FOO-BAR:1;")); // the echo is no answer
            QVERIFY(BatchRunSummary(r).contains("FOO-BAR:1;\r\n    F01: NOUN SYNT"));
        }
        if (r.ConnectionLost) QVERIFY(BatchRunEndedEarlyText(r).endsWith(" 1 / 3"));
    }

    // A refused log-on stops the run before its first line: the result is 1, the PBX has received
    // no command, and Stop is set although the link stays connected. The reason is found both in
    // Response and in the log.
    void refusedLogonSendsNothing() {
        World w;
        SimulatorFaults f;
        f.refuseLogon = true;
        w.sim.SetFaults(f);
        const Run run = w.Execute("EINR-WABE:1,,,TLN;\n", AcceptAllReplies);
        QCOMPARE(int(run.result), 1);
        QVERIFY(w.Sent().isEmpty());
        QVERIFY(w.link.Stop);
        QVERIFY(w.link.IsConnected());
        QVERIFY(w.link.Response.join(" ").contains("LOGON REFUSED"));
        QVERIFY(run.log.contains("LOGON REFUSED\r\n"));
        QVERIFY(!run.log.contains("pw-4711"));
    }

    void logFileIsOwnerOnly() {
        World w;
        QFile file(w.env.Root() + "/zdv.log");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Starts with reading allowed to others, so the check after the run shows that
        // ExecuteBatch took the right away from a file that was already open.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QTextStream log(&file);
        QString in = "EINR-WABE:1,,,TLN;\n";
        QTextStream input(&in, QIODevice::ReadOnly);
        quint8 result = 9;
        int sync = 0;
        w.link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, ClassifyReply, result, input, log, nullptr,
                            nullptr, false, false, "130", sync);
        file.close();
        QCOMPARE(int(result), 0);
        // The mask 0x0077 covers the group and other bits of QFileDevice, so no right may be left
        // for anyone but the owner.
        QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());

        // The folder has to exist before OpenProtocolFile can create the protocol in it. Here the
        // file gets its rights from the opening alone, with no run in between.
        MakePrtklDir();
        QFile protocol;
        QVERIFY(OpenProtocolFile(PrtMylog, FileRewrite, protocol));
        protocol.close();
        QCOMPARE(protocol.permissions() & 0x0077, QFileDevice::Permissions());
    }
};

// No widgets are used, so the tests run with an event loop but without a graphical application.
QTEST_GUILESS_MAIN(TestLinkBatches)
#include "tst_linkbatches.moc"
