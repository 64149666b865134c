/*
 * Runs first and delta generations against a node built by StubNodeFixture and compares what they
 * leave behind: the batch file and its copy, database rows, flag files, user messages and the
 * lines handed to the batch runner. A typical test fills the node with SQL and files, queues the
 * answers of a ScriptedUserInterface, makes a Run and starts its driver. The order matters,
 * because the start call returns only when the generation is over: answers, hooks and sections
 * must be in place before it. StubSections keeps the batch short, so that its lines show which
 * templates were used and in which order. The last test checks CopyBatchFile alone, on plain files
 * without a node.
 */
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/db/DbRoutines.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Sections as the stub set shows them: boards through the board generator, new subscribers through the
// subscriber generator, and an activation line that marks every board generated.
GenerationSections StubSections() {
    GenerationSections s;
    // GenerateBoard is given no board, only GenerateParam and the delta flag. What differs from
    // one call to the next is the position of the TableKRMB cursor, so the loop has to move the
    // driver's own table and not a second record set.
    s.GenerateBoards = [](TGenerationDriver& d, bool delta) {
        for (d.TableKRMB.First(); !d.TableKRMB.Eof(); d.TableKRMB.Next())
            GenerateBoard(d.GenerateParam, delta);
    };
    s.GenerateSubscribers = [](TGenerationDriver& d, bool) {
        // Only rows with Status 0 give lines here. In deltaBatch the subscribers have Status 1, 0,
        // 16384 and 16386, and just the second one leads to a T52.
        RecordSet& users = *d.GenerateParam.Res.SubscriberTable();
        for (users.First(); !users.Eof(); users.Next())
            if (users.FieldByName("Status").AsInteger() == 0)
                GenerateSubscriberCreate(d.GenerateParam, false);
    };
    // The ACTIVATION line is written before the loop and does not depend on it, so a node without
    // boards still gets one. Setting the status belongs in this last section: a board marked 1 any
    // earlier would no longer look new to the sections that follow.
    s.GenerateActivation = [](TGenerationDriver& d, bool) {
        d.GenerateParam.WriteLine("ACTIVATION");
        for (d.TableKRMB.First(); !d.TableKRMB.Eof(); d.TableKRMB.Next())
            SetRecordStatus(d.TableKRMB, 1);
    };
    return s;
}

// Bundles a driver with its request and a record of what was sent. It keeps a driver built on the
// session it is given, so it must be declared after the node and so be destroyed before it. The
// runner lambda holds this: a Run has to stay where it was constructed, since a copied lambda
// would go on filling the list of the first object.
struct Run {
    TGenerationDriver driver;
    GenerationRequest request = AskingRequest(); // as the main window asks
    QStringList sent;                            // lines of zdv.tmp as the batch runner got them
    explicit Run(NodeSession& node) : driver(node) {
        driver.Sections = StubSections();
        driver.OutputToPbx = true;
        // Reads the file during the call, so the test compares the lines as they were at the
        // moment of sending. The true it returns means that the whole batch was taken; tests of a
        // refused batch replace this function after construction.
        driver.ExecuteTempBatch = [this](const QString& file) {
            sent = StubNodeFixture::Lines(file);
            return true;
        };
    }
};

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot named like a test plus
// _data fills a table first, and the test then runs once for each row, fetching the columns by
// name and type. The class has no fields and no init(), so each test builds its own surroundings
// and a failed one leaves no object behind for the next.
class TestGenerationDriver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstBatch();
    void monoFlag_data();
    void monoFlag();
    void copyBatchFile_data();
    void copyBatchFile();
    void deltaBatch();
    void deltaWithJournalOnly();
    void newBoardInDelta_data();
    void newBoardInDelta();
    void registrationQuestion_data();
    void registrationQuestion();
    void checksReportEverything_data();
    void checksReportEverything();
    void injectedFailureChangesNothing_data();
    void injectedFailureChangesNothing();
    void startTemplateFollowsTheCardDataFormat_data();
    void startTemplateFollowsTheCardDataFormat();
    void failedFirstGenerationRollsBack();
    void firstGenerationWithoutItsFlagDoesNotStart();
    void strayPlaceholderFailsAnUnattendedGeneration();
    void boardLinesReadTheSubscriberTable();
    void outputToFile_data();
    void outputToFile();
    void outputToFileCancelled();
    void outputToPbxSendsOnceExpanded();
    void unsentBatchIsReported_data();
    void unsentBatchIsReported();
    void sendSummaryNamesRefusedLines_data();
    void sendSummaryNamesRefusedLines();
    void networkMemberAnsweredNo();
    void upgradeBatch_data();
    void upgradeBatch();
    void unattendedRunAnswersByDefault_data();
    void unattendedRunAnswersByDefault();
};

// The full path of a first generation: the order of the lines, the same lines at the runner, the
// new record states, the removed flag files and the copy. The other first generations check single
// branches of it.
void TestGenerationDriver::firstBatch() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1, 1});
    node.AddSubscriber("3001", 1, 88);
    node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, 0, 'Flur', '3000', 1)");
    // A flag in another spelling (copied from another system) is the same flag.
    for (const char* flag : {"DelFlag.ZDV", "erease.zdv"})
        TestEnvironment::WriteFile(node.NodeDir() + "/" + flag, "");
    // The placeholder is bait: the line must reach both first.amo and the runner with its dollar
    // signs, which shows that mdc.amo is copied in without expansion.
    TestEnvironment::WriteFile(node.NodeFile("mdc.amo"), "MDC LINE $NOT_EXPANDED$\r\n");
    // A precondition for the comparison below. The numbers are those of the T lines in the
    // expected batch; an entry of SharedTemplates that starts with one of them, such as "12=",
    // stops the test before any batch is made.
    for (int k : {156, 164, 12, 168, 158, 18, 52, 23})
        for (const QString& shared : node.SharedTemplates())
            QVERIFY2(!shared.startsWith(QString("%1=").arg(k)), qPrintable(shared));

    Program().BatchesRunAsLinkMacro = true;
    Run run(node.Session());
    QVERIFY2(run.driver.StartFirstGeneration(run.request), qPrintable(ui.Texts().join("|")));
    // The two T18 lines go with the two ports given to AddBoard as {1, 1}, not with the BS table,
    // which got a single row. The one new subscriber gives the single T52, and mdc.amo follows the
    // subscribers.
    const QStringList expected = {
        "T156", "T164",      "T12", "T168", "T158", "T18", "T18", "T52", "MDC LINE $NOT_EXPANDED$",
        "T23",  "ACTIVATION"};
    QCOMPARE(StubNodeFixture::Lines(node.NodeFile("first.amo")), expected);
    // File and runner get equal lists here because no line of this batch starts with a comment
    // sign; deltaBatch shows the case where they differ.
    QCOMPARE(run.sent, expected);
    QVERIFY(ui.Messages().isEmpty());

    // The records carry their new state; the flag files, mdc.amo and the part file are gone.
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), 1);
    // Reads four columns as one text: SD1 = 1, SD2 = 1, the unused SD3 = 0 and Status = 1 give
    // "1101". In SQL a NULL in any of them would make the whole text NULL, so the comparison also
    // fails if a column was never filled.
    QCOMPARE(node.Value("SELECT SD1 || SD2 || SD3 || Status FROM KRMB").toString(), QString("1101"));
    QCOMPARE(node.Value("SELECT CHANGED FROM BS").toInt(), 0);
    for (const char* gone : {"BRQFLAG.zdv", "DelFlag.ZDV", "erease.zdv", "mdc.amo", "first.amo.part"})
        QVERIFY2(!QFile::exists(node.NodeDir() + "/" + gone), gone);

    // A time-stamped copy stays beside the batch; both are readable by the owner only.
    const QStringList copies = QDir(node.NodeDir()).entryList({"first_*.amo"});
    // The time stamp is not known in advance, so the copy is found by its pattern. The underscore
    // keeps first.amo itself out of the match, and the count of one shows that a run makes a
    // single copy.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(StubNodeFixture::Lines(node.NodeFile(copies.first())), expected);
    for (const QString& f : {node.NodeFile("first.amo"), node.NodeFile(copies.first())})
        QVERIFY(!(QFile::permissions(f) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup)));
}

// The flag file follows BRQ_CONFIG: 0 creates it and 1 deletes it. The value 2 has two rows,
// because leaving the file alone can only be shown by starting once with it and once without it.
void TestGenerationDriver::monoFlag_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("single board creates it") << "0" << false << true;
    QTest::newRow("several boards delete it") << "1" << true << false;
    QTest::newRow("other value leaves it") << "2" << true << true;
    QTest::newRow("other value leaves it absent") << "2" << false << false;
}

void TestGenerationDriver::monoFlag() {
    QFETCH(QString, config);
    QFETCH(bool, before);
    QFETCH(bool, after);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    // The row holds the number as text, so it is converted before it is bound. The update must
    // come before the run, which reads the setting to decide about MonoFlag.zdv.
    node.Exec("UPDATE GLOBAL SET BRQ_CONFIG = ?", {config.toInt()});
    if (before) TestEnvironment::WriteFile(node.NodeFile("MonoFlag.zdv"), "");
    Run run(node.Session());
    QVERIFY(run.driver.StartFirstGeneration(run.request));
    QCOMPARE(QFile::exists(node.NodeFile("MonoFlag.zdv")), after);
}

// A delta generation on a node that mixes finished, new and outgoing records. Each record is there
// to show one case: it gives a line, gives none, or disappears from its table.
void TestGenerationDriver::deltaBatch() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    // The list sets the port states, SD1 = 3 and SD2 = 1, and the last argument is the board's
    // Status. With Status 1 the board counts as already generated, so no board lines such as T168
    // are expected, only those for the changed port.
    node.AddBoard(1, "30", {3, 1}, 1);
    node.AddSubscriber("3001", 1, 88, 1, 1);
    node.AddSubscriber("3002", 1, 89, 1, 0);
    // The last argument is the Status. After the run this row with 16384 and the next with 16386,
    // which is 16384 + 2, are both gone from USER, while 3001 with Status 1 stays and gives no
    // line.
    node.AddSubscriber("3003", 1, 90, 1, 16384);
    node.AddSubscriber("3004", 1, 91, 1, 16386);
    node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, 0, 'Flur', '3000', 1)");
    node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, 1, 'Lager', '3000', 0)");
    // The journal must come through word for word: $2$ is not treated as a placeholder, and the
    // comment line stays in delta.amo. It is dropped only on the way to the runner.
    TestEnvironment::WriteFile(node.NodeFile("DELTA.ZDV"), "JOURNAL 1\r\n/* kept */\r\nJOURNAL $2$\r\n");
    TestEnvironment::WriteFile(node.NodeFile("mdc.amo"), "MDC LINE\r\n");

    Run run(node.Session());
    QVERIFY(run.driver.StartDeltaGeneration(run.request));
    // Journal first, then the changed base station, the new subscriber, mdc.amo, the changed location and
    // the activation.
    QCOMPARE(
        StubNodeFixture::Lines(node.NodeFile("delta.amo")),
        QStringList({"JOURNAL 1", "/* kept */", "JOURNAL $2$", "T18",
                     "EXEC-BRQB:CTYP=BSAC,LTU=2,EBT=31,PORT=0;", "T52", "MDC LINE", "T23", "ACTIVATION"}));
    // What is sent leaves the comment out.
    QCOMPARE(run.sent.size(), 8);
    // The batch has nine lines and the runner gets eight; this makes sure that the missing one is
    // the comment and not a command.
    QVERIFY(!run.sent.contains("/* kept */"));

    // 7999 is not added by the test: it comes with the fixture and survives each run, so queries
    // over the whole USER table have to count it in.
    QCOMPARE(node.Value("SELECT group_concat(Rufnummer) FROM USER").toString(), QString("3001,3002,7999"));
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3002'").toInt(), 1);
    // Port 1 went from 3 to 1 and port 2 kept its 1. Together with the cleared CHANGED values this
    // means that a second delta run would not find the same port changed again.
    QCOMPARE(node.Value("SELECT SD1 || SD2 FROM KRMB").toString(), QString("11"));
    QCOMPARE(node.Value("SELECT group_concat(CHANGED) FROM BS").toString(), QString("0,0"));
    // The journal and mdc.amo are used up by a generation that stands. If they were left, the next
    // delta batch would send the same lines once more.
    QVERIFY(!QFile::exists(node.NodeFile("DELTA.ZDV")));
    QVERIFY(!QFile::exists(node.NodeFile("mdc.amo")));
    QVERIFY(ui.Messages().isEmpty());
}

void TestGenerationDriver::newBoardInDelta_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::newRow("several boards") << 1 << false;
    QTest::newRow("several boards, virtual numbering") << 1 << true;
    QTest::newRow("single board") << 0 << false;
    QTest::newRow("single board, virtual numbering") << 0 << true;
}

// A board added before a delta generation is new in the PBX: its board lines come with its base stations
// and the station counts of their numbers, as in a first generation.
void TestGenerationDriver::newBoardInDelta() {
    QFETCH(int, config);
    QFETCH(bool, virtualNumbering);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    // Only the rows with several boards have a finished board beside the new one. In the single
    // board rows the delta generation meets nothing but the new board.
    if (config == 1) node.AddBoard(1, "30", {1}, 1);
    node.AddBoard(2, "31", {1, 1}, 0);
    node.Exec("UPDATE GLOBAL SET BRQ_CONFIG = ?", {config});
    // Both settings must be in place before the templates are written again and the driver is
    // built. Virtual numbering then changes the block of the new board: T160 and T159 take the
    // place of T158.
    node.Session().VirtualNumbering = virtualNumbering;
    node.WriteStubTemplates();
    Run run(node.Session());
    // Uses the node's own sections instead of StubSections, so the choice of board lines is tested
    // as it is in the program and not as the test file arranges it.
    run.driver.Sections = NodeGenerationSections();
    const bool done = run.driver.StartDeltaGeneration(run.request);
    QVERIFY2(done, qPrintable(ui.Texts().join("|")));
    const QStringList lines = StubNodeFixture::Lines(node.NodeFile("delta.amo"));
    const QStringList block = virtualNumbering ? QStringList{"T168", "T160", "T159", "T18", "T18"}
                                               : QStringList{"T168", "T158", "T18", "T18"};
    // Finds the first T168 and then compares the lines from there on as one block, so nothing may
    // stand between them. This relies on the finished board 1 giving no T168 of its own ahead of
    // the new one.
    const qsizetype at = lines.indexOf(block.first());
    QVERIFY2(at >= 0, qPrintable(lines.join("|")));
    QCOMPARE(lines.mid(at, block.size()), block);
    QCOMPARE(node.Value("SELECT SD1 || SD2 FROM KRMB WHERE KRMB = 2").toString(), QString("11"));
    // Exactly one row for 3100, which is the new board's 31 followed by 00. A second row would
    // mean that the number was entered twice instead of counted once.
    if (virtualNumbering)
        QVERIFY(node.Value("SELECT count(*) FROM WabeNUN WHERE WABENo = '3100'").toInt() == 1);
}

void TestGenerationDriver::deltaWithJournalOnly() {
    // No boards and no subscribers, but a journal: no question, the batch holds the journal and the
    // activation.
    StubNodeFixture node;
    ScriptedUserInterface ui;
    TestEnvironment::WriteFile(node.NodeFile("DELTA.ZDV"), "JOURNAL\r\n");
    Run run(node.Session());
    QVERIFY(run.driver.StartDeltaGeneration(run.request));
    // The activation section writes its line before it walks the boards, which is why the line is
    // here although the loop finds none.
    QCOMPARE(StubNodeFixture::Lines(node.NodeFile("delta.amo")), QStringList({"JOURNAL", "ACTIVATION"}));
    // Questions are recorded among the messages too, so an empty list shows both that nothing was
    // reported and that nothing was asked.
    QVERIFY(ui.Messages().isEmpty());
}

void TestGenerationDriver::registrationQuestion_data() {
    // Answer 0 stands for no answer queued. It belongs to the row without registered handsets,
    // where the driver must not ask at all.
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<QString>("ipui");
    QTest::newRow("none registered: reset without a question") << false << 0 << true << "1000000000000";
    QTest::newRow("Yes resets") << true << int(BtnYes) << true << "1000000000000";
    QTest::newRow("No keeps") << true << int(BtnNo) << true << "0123456789012";
    QTest::newRow("Cancel changes nothing") << true << int(BtnCancel) << false << "0123456789012";
}

void TestGenerationDriver::registrationQuestion() {
    QFETCH(bool, registered);
    QFETCH(int, answer);
    QFETCH(bool, generated);
    QFETCH(QString, ipui);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    node.Exec("UPDATE USER SET IPUI_N = ?, REGCNT = 3, DEREGFLAG = 0",
              {registered ? QString("0123456789012") : QString()});
    if (answer) ui.AnswerButton(answer);
    Run run(node.Session());
    QCOMPARE(run.driver.StartFirstGeneration(run.request), generated);
    // An answer still waiting would mean that the question never came. Without this check the Yes
    // row could pass even if the driver reset the data unasked.
    QCOMPARE(ui.PendingAnswers(), 0);
    if (registered) QCOMPARE(ui.Messages().first().kind, MessageKind::Confirmation);
    // A reset writes 1 followed by twelve zeros, even where the field was NULL before. No still
    // generates the batch but keeps the stored value; Cancel keeps it as well and generates
    // nothing.
    QCOMPARE(node.Value("SELECT IPUI_N FROM USER WHERE Rufnummer = '3001'").toString(), ipui);
    QCOMPARE(QFile::exists(node.NodeFile("first.amo")), generated);
    if (!generated) {
        // Nothing at all changed: the port states and the subscriber's Status stay, BRQFLAG.zdv stays.
        QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), 0);
        QCOMPARE(node.Value("SELECT REGCNT FROM USER WHERE Rufnummer = '3001'").toInt(), 3);
        // BRQFLAG.zdv is removed only by a first generation that succeeds, as firstBatch shows.
        // After Cancel it must remain, so that the node still counts as not generated.
        QVERIFY(QFile::exists(node.NodeFile("BRQFLAG.zdv")));
        QVERIFY(!QFile::exists(node.NodeFile("first.amo.part")));
    }
}

void TestGenerationDriver::checksReportEverything_data() {
    QTest::addColumn<int>("pinLength");
    // The two values lie just outside the permitted range of 1 to 12, one on each side.
    QTest::newRow("PIN length 0") << 0;
    QTest::newRow("PIN length 13") << 13;
}

void TestGenerationDriver::checksReportEverything() {
    QFETCH(int, pinLength);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddBoard(2, "31", {1});
    // Board 2 loses its location while board 1 keeps it, so the message has to name 2 alone. This
    // is the third fault beside the missing DECT_SYS and the PIN length, and the checks must not
    // stop at the first.
    node.Exec("UPDATE KRMB SET LTU = NULL WHERE KRMB = 2");
    node.AddSubscriber("3001", 1, 88);
    node.Exec("UPDATE GLOBAL SET DECT_SYS = NULL, PIN_LAE = ?", {pinLength});
    Run run(node.Session());
    QVERIFY(!run.driver.StartFirstGeneration(run.request));
    // All of them together, in one error list.
    QCOMPARE(ui.Messages().size(), 1);
    // The three faults arrive as one message marked as a list, with line feeds between them.
    // Splitting the text gives them in the order in which the checks ran.
    QVERIFY(ui.Messages().first().list);
    QCOMPARE(ui.Texts().first().split('\n'),
             QStringList({"EIC-Kennung fehlt", "Nur Werte von 1 bis 12 erlaubt fuer PIN Laenge.",
                          "Die Lage dieser Baugruppe fehlt oder ist unvollständig: 2"}));
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
    QVERIFY(!QFile::exists(node.NodeFile("first.amo.part")));
    QVERIFY(run.sent.isEmpty());
}

void TestGenerationDriver::injectedFailureChangesNothing_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("failure before the commit") << false;
    // Asked for on a worker thread once the batch is complete: the last moment a stop undoes everything.
    QTest::newRow("stop before the commit") << true;
}

// Both ways of failing strike after the batch has been built and before the commit. Everything
// must then be as before: files, database and journal.
void TestGenerationDriver::injectedFailureChangesNothing() {
    QFETCH(bool, stop);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {3}, 1);
    node.AddSubscriber("3002", 1, 89, 1, 0);
    node.AddSubscriber("3003", 1, 90, 1, 16384);
    TestEnvironment::WriteFile(node.NodeFile("DELTA.ZDV"), "JOURNAL\r\n");
    TestEnvironment::WriteFile(node.NodeFile("DelFlag.ZDV"), "");
    Run run(node.Session());
    WorkerRun worker;
    // Starts as true on purpose: if the worker never ran the generation, done would keep this
    // value and the check that it is false would fail.
    bool done = true;
    if (stop) {
        // A copy of the section is taken before it is replaced; otherwise the new function would
        // call itself. The lambda refers to this local variable, so the generation has to run
        // inside the same block.
        const auto activation = run.driver.Sections.GenerateActivation;
        run.driver.Sections.GenerateActivation = [&](TGenerationDriver& d, bool delta) {
            if (activation) activation(d, delta);
            worker.RequestStop();
        };
        worker.Run([&] { done = run.driver.StartDeltaGeneration(run.request); });
    } else {
        // The hook is called when the batch is complete but the transaction is still open. The
        // exception must not leave StartDeltaGeneration: it returns false and shows the text in a
        // message.
        run.driver.BeforeCommit = [](const QString&) { throw StoreError("disk full"); };
        done = run.driver.StartDeltaGeneration(run.request);
    }
    QVERIFY(!done);

    QVERIFY(!QFile::exists(node.NodeFile("delta.amo")));
    QVERIFY(!QFile::exists(node.NodeFile("delta.amo.part")));
    // Not even the copy with the time stamp may remain, since nothing was sent. This differs from
    // a batch the PBX refused, whose copy is kept.
    QVERIFY(QDir(node.NodeDir()).entryList({"delta_*.amo"}).isEmpty());
    QCOMPARE(StubNodeFixture::Lines(node.NodeFile("DELTA.ZDV")), QStringList({"JOURNAL"}));
    QVERIFY(QFile::exists(node.NodeFile("DelFlag.ZDV")));
    // 3002 is still new with Status 0, and 3003 with 16384 has not been deleted, although by then
    // the sections had dealt with both in the open transaction.
    QCOMPARE(node.Value("SELECT group_concat(Rufnummer || ':' || Status) FROM USER").toString(),
             QString("7999:1,3002:0,3003:16384"));
    QCOMPARE(node.Value("SELECT SD1 || ':' || Status FROM KRMB").toString(), QString("3:1"));
    QVERIFY(run.sent.isEmpty());
    QCOMPARE(ui.Messages().size(), 1);
    // A stop the user asked for is told as information, a fault as an error. Either way there is
    // just one message.
    QCOMPARE(ui.Messages().first().kind, stop ? MessageKind::Information : MessageKind::Error);
    QVERIFY(ui.Messages().first().text.contains(stop ? "Bearbeitung abgebrochen" : "disk full"));
}

void TestGenerationDriver::startTemplateFollowsTheCardDataFormat_data() {
    QTest::addColumn<QVariant>("format");
    QTest::addColumn<QString>("start"); // the first line of the batch
    QTest::newRow("5.00") << QVariant("5.00") << "T164";
    QTest::newRow("5.30") << QVariant("5.30") << "T164";
    QTest::newRow("4.00") << QVariant("4.00") << "T163";
    QTest::newRow("3.00") << QVariant("3.00") << "T162";
    QTest::newRow("2.00") << QVariant("2.00") << "T161";
    // No start template exists for this format, and that is not an error: the batch simply begins
    // with T12, the board template.
    QTest::newRow("6.00: none") << QVariant("6.00") << "T12";
    // A node fresh from the templates has none stored: it has the format this program writes.
    QTest::newRow("empty") << QVariant(QString()) << "T164";
    QTest::newRow("null") << QVariant() << "T164";
}

void TestGenerationDriver::startTemplateFollowsTheCardDataFormat() {
    QFETCH(QVariant, format);
    QFETCH(QString, start);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    node.Exec("UPDATE GLOBAL SET VERQMXDB = ?", {format});
    Run run(node.Session());
    QVERIFY2(run.driver.StartFirstGeneration(run.request), qPrintable(ui.Texts().join("|")));
    // value(0) gives an empty text for an empty list, so a run that sent nothing fails the
    // comparison instead of reading past the end. The start template comes first here; firstBatch,
    // which sets BatchesRunAsLinkMacro, has T156 ahead of it.
    QCOMPARE(run.sent.value(0), start);
}

void TestGenerationDriver::failedFirstGenerationRollsBack() {
    // The registration data were reset and the dial-plan counts cleared before the start template failed:
    // both come back.
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    node.Exec("UPDATE USER SET IPUI_N = '0123456789012' WHERE Rufnummer = '3001'");
    // A format that cannot be read as a number, unlike 6.00, which is readable and merely has no
    // template. It makes the generation fail after the registration reset.
    node.Exec("UPDATE GLOBAL SET VERQMXDB = 'x.00'");
    node.Exec("CREATE TABLE IF NOT EXISTS WabeNUN (WABENo TEXT, WABE TEXT, STNCount INTEGER)");
    node.Exec("INSERT INTO WabeNUN (WABENo, WABE, STNCount) VALUES ('3001', '1', 2)");
    // 3001 has an IPUI_N, so the driver asks about the reset. Only Yes leads to the change that
    // the rollback has to undo.
    ui.AnswerButton(BtnYes);
    Run run(node.Session());
    QVERIFY(!run.driver.StartFirstGeneration(run.request));
    QCOMPARE(ui.Messages().last().kind, MessageKind::Error);
    QCOMPARE(node.Value("SELECT IPUI_N FROM USER WHERE Rufnummer = '3001'").toString(),
             QString("0123456789012"));
    QCOMPARE(node.Value("SELECT STNCount FROM WabeNUN").toInt(), 2);
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
    QVERIFY(!QFile::exists(node.NodeFile("first.amo.part")));
}

// Nobody answers the prompt of an unattended run: the generation fails naming template and placeholder, no
// batch is written or sent and the node stays as it was.
void TestGenerationDriver::strayPlaceholderFailsAnUnattendedGeneration() {
    // The template is damaged on purpose: its second line holds $RUFNUMMER without the closing
    // dollar sign. The first line is a comment, so the expected "Zeile 2" also shows that comment
    // lines are counted.
    StubNodeFixture node;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    const QString tpl = node.Templates().File(TemplateNumber(12), false); // the board template of this node
    QVERIFY(TestEnvironment::WriteFile(tpl, "/* board\r\nAEND-QTLN:RUFNU=$RUFNUMMER\r\n"));
    // The rows are put in a fixed order before they are joined, so the texts before and after can
    // be compared directly.
    const QVariant before =
        node.Value("SELECT group_concat(Status) FROM (SELECT Status FROM USER ORDER BY rowid)");
    ScriptedUserInterface ui;
    Run run(node.Session());
    run.request.PromptVariable = {}; // an unattended run: nobody at the prompt
    const bool done = run.driver.StartFirstGeneration(run.request);
    QVERIFY(!done);
    QVERIFY(run.sent.isEmpty());
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
    QCOMPARE(node.Value("SELECT group_concat(Status) FROM (SELECT Status FROM USER ORDER BY rowid)"), before);
    // The failure may be told through the user interface or kept in the feedback of the request.
    // Both are joined, so the test does not depend on the way it takes.
    const QString said = ui.Texts().join("|") + run.request.Fb.Texts().join("|");
    QVERIFY2(said.contains(QFileInfo(tpl).fileName()) && said.contains("Zeile 2") &&
                 said.contains("$RUFNUMMER$"),
             qPrintable(said));
}

// BRQFLAG.zdv is written before anything else. If that fails the run ends with one error, and the
// board still has Status 0.
void TestGenerationDriver::firstGenerationWithoutItsFlagDoesNotStart() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    QVERIFY(QDir().mkpath(node.NodeFile("BRQFLAG.zdv"))); // a folder in its place: the file cannot be made
    Run run(node.Session());
    QVERIFY(!run.driver.StartFirstGeneration(run.request));
    QCOMPARE(ui.Texts(), QStringList{"Die Datei kann nicht geschrieben werden: BRQFLAG.zdv"});
    QCOMPARE(ui.Messages().last().kind, MessageKind::Error);
    QVERIFY(run.sent.isEmpty());
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
    QCOMPARE(node.Value("SELECT Status FROM KRMB").toInt(), 0);
}

void TestGenerationDriver::boardLinesReadTheSubscriberTable() {
    // Outside the subscribers' own section a subscriber placeholder reads the subscriber table, which a run
    // reads only when it is first needed: its first row then, as the registration reset left it.
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    node.AddSubscriber("3002", 1, 89);
    node.Exec("UPDATE USER SET Name = 'Empfang', IPUI_N = '1234' WHERE Rufnummer = '3001'");
    ui.AnswerButton(BtnYes); // reset the registration data
    Run run(node.Session());
    // Replaces the board section by two lines that read subscriber data in two ways: through a
    // placeholder and straight from the table.
    run.driver.Sections.GenerateBoards = [](TGenerationDriver& d, bool) {
        d.GenerateParam.WriteLine(d.GenerateParam.ExpandLine("B $NAME$;"));
        d.GenerateParam.WriteLine(d.GenerateParam.Res.SubscriberTable()->FieldByName("IPUI_N").AsString() +
                                  ";");
    };
    QVERIFY2(run.driver.StartFirstGeneration(run.request), qPrintable(ui.Texts().join("|")));
    const QStringList lines = StubNodeFixture::Lines(node.NodeFile("first.amo"));
    QVERIFY2(lines.contains("B Empfang;"), qPrintable(lines.join("|")));
    // The row was stored with IPUI_N 1234. Reading the reset value instead shows that the table
    // was loaded after the reset and not before it.
    QVERIFY2(lines.contains("1000000000000;"), qPrintable(lines.join("|")));
}

void TestGenerationDriver::outputToFile_data() {
    // Null and empty differ here: a null array means that no file exists before the run, and the
    // test asks isNull() for that reason.
    QTest::addColumn<QByteArray>("before"); // the chosen file's content before the run, null for none
    QTest::addColumn<bool>("fail");         // the run fails just before its commit
    QTest::addColumn<bool>("pipe");         // a named pipe stands under the chosen name
    QTest::newRow("new file") << QByteArray() << false << false;
    QTest::newRow("replaces a file") << QByteArray("OLD\r\n") << false << false;
    QTest::newRow("replaces a pipe without waiting for a writer") << QByteArray() << false << true;
    QTest::newRow("failed run keeps the file") << QByteArray("OLD\r\n") << true << false;
    QTest::newRow("failed run writes nothing") << QByteArray() << true << false;
}

void TestGenerationDriver::outputToFile() {
    QFETCH(QByteArray, before);
    QFETCH(bool, fail);
    QFETCH(bool, pipe);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    const QString folder = node.Env().Root() + "/batches";
    const QString target = folder + "/First_Knoten1.amo";
    QDir().mkpath(folder);
    if (!before.isNull()) TestEnvironment::WriteFile(target, before);
    // Opening a named pipe for reading or writing alone normally waits until the other end is
    // opened too. A run that opened the chosen name directly would hang here, so the file must be
    // written beside it and put in its place. QDir::Files lists no pipes, so the entry found
    // afterwards is a regular file.
    if (pipe) QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    ui.AnswerText(target);
    Run run(node.Session());
    run.driver.OutputToPbx = false;
    if (fail) run.driver.BeforeCommit = [](const QString&) { throw StoreError("disk full"); };
    QCOMPARE(run.driver.StartFirstGeneration(run.request), !fail);
    // The chosen file is written beside it first: nothing else is left in its folder either way.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             QStringList(before.isNull() && fail ? QStringList() : QStringList{"First_Knoten1.amo"}));
    QVERIFY(run.sent.isEmpty());
    if (fail) {
        // A failed run must leave the earlier content untouched, byte for byte, so the old file
        // may not be opened for writing before the commit.
        if (!before.isNull()) QCOMPARE(TestEnvironment::ReadFile(target), QString::fromLatin1(before));
        QVERIFY(ui.Messages().last().text.contains("disk full"));
        return;
    }
    QCOMPARE(TestEnvironment::ReadFile(target), TestEnvironment::ReadFile(node.NodeFile("first.amo")));
    QVERIFY(!TestEnvironment::ReadFile(target).isEmpty());
    QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(ui.Texts().last(), "Der Stapel wurde in die Datei geschrieben: " + target);
    // The folder of the chosen file is remembered for the next save dialog, without the file name.
    QCOMPARE(Program().Settings().ReadString("SavePath", "Stapel"), folder);
}

void TestGenerationDriver::outputToFileCancelled() {
    // A cancelled save dialog writes nothing and changes nothing.
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    // The false marks the dialog as cancelled. The run then counts as not done, and the new
    // subscriber keeps Status 0.
    ui.AnswerText(QString(), false);
    Run run(node.Session());
    run.driver.OutputToPbx = false;
    QVERIFY(!run.driver.StartFirstGeneration(run.request));
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), 0);
    QCOMPARE(node.Value("SELECT SD1 FROM KRMB").toInt(), 1);
}

void TestGenerationDriver::outputToPbxSendsOnceExpanded() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    const QString batch = node.Env().Root() + "/direct.amo";
    // Four lines go in and three come out. Only a comment sign in the first column drops a line,
    // so the indented one is sent; $LTU$ is not expanded a second time, and the last line counts
    // although it has no line end.
    TestEnvironment::WriteFile(batch, "/* comment\r\nCHA-X:$LTU$;\r\n  /* indented stays\r\nLAST;");
    Run run(node.Session());
    QVERIFY(run.driver.OutputBatch(batch, run.request));
    QCOMPARE(run.sent, QStringList({"CHA-X:$LTU$;", "  /* indented stays", "LAST;"}));
}

void TestGenerationDriver::unsentBatchIsReported_data() {
    QTest::addColumn<bool>("runner");
    QTest::addColumn<int>("answer");
    QTest::newRow("refused, not kept") << true << int(BtnNo);
    QTest::newRow("refused, kept") << true << int(BtnYes);
    QTest::newRow("no runner, not kept") << false << int(BtnNo);
}

void TestGenerationDriver::unsentBatchIsReported() {
    // A batch the PBX did not take whole leaves the node as it was unless the user keeps the changes.
    QFETCH(bool, runner);
    QFETCH(int, answer);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    TestEnvironment::WriteFile(node.NodeFile("DELTA.ZDV"), "JOURNAL\r\n");
    ui.AnswerButton(answer);
    Run run(node.Session());
    // Two ways not to send: a runner that takes the lines but returns false, and no runner at all.
    // The driver must treat an empty function as an unsent batch and not call it.
    if (runner)
        run.driver.ExecuteTempBatch = [&run](const QString& file) {
            run.sent = StubNodeFixture::Lines(file);
            return false;
        };
    else
        run.driver.ExecuteTempBatch = nullptr;
    QVERIFY(!run.driver.StartFirstGeneration(run.request));
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().kind, MessageKind::Warning);
    const QString text = ui.Messages().first().text;
    QVERIFY(text.contains("nicht vollständig an die Anlage gesendet"));
    QVERIFY(text.contains(run.driver.BatchCopy));
    QVERIFY(QFile::exists(run.driver.BatchCopy)); // what was sent stays on record
    const bool kept = answer == BtnYes;
    // If the changes are kept, the run ends like a successful one: first.amo stands, the journal
    // is used up and the subscriber has Status 1. The start call still returns false, because the
    // PBX did not take the batch whole.
    QCOMPARE(QFile::exists(node.NodeFile("first.amo")), kept);
    QCOMPARE(QFile::exists(node.NodeFile("DELTA.ZDV")), !kept);
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), kept ? 1 : 0);
    QVERIFY(QDir(node.NodeDir()).entryList({"*.part", "*.pending"}, QDir::Files).isEmpty());
}

void TestGenerationDriver::sendSummaryNamesRefusedLines_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("a line refused: one question with the counts, not kept") << true;
    QTest::newRow("all accepted: the counts are told, the generation stands") << false;
}

void TestGenerationDriver::sendSummaryNamesRefusedLines() {
    // The runner went through the whole batch; a line the PBX refused still makes the send incomplete.
    QFETCH(bool, refused);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    if (refused) ui.AnswerButton(BtnNo);
    Run run(node.Session());
    run.driver.ExecuteTempBatch = [&run, refused](const QString& file) {
        TBatchRunReport report;
        for (const QString& line : StubNodeFixture::Lines(file))
            if (IsBatchCommandLine(line)) {
                // The count goes up before the answer is added, so Total is 1 for the first
                // command. With refused set, the condition is false for that line and true from
                // the second on: exactly one line is refused.
                ++report.Total;
                report.AddAnswered(line, line + "\r\nAMO-X DURCHGEFUEHRT;", !refused || report.Total != 1);
            }
        // The report has to be stored before the runner returns, because the driver builds its
        // message from these counts afterwards.
        run.driver.SendReport = report;
        return true; // every line went out
    };
    QCOMPARE(run.driver.StartFirstGeneration(run.request), !refused);
    QCOMPARE(ui.Messages().size(), 1);
    const auto& message = ui.Messages().first();
    QCOMPARE(message.kind, refused ? MessageKind::Warning : MessageKind::Information);
    const TBatchRunReport& report = *run.driver.SendReport;
    QVERIFY(report.Total > 1);
    QVERIFY(message.text.contains("\r\nangenommen: " + QString::number(report.Accepted) + "\r\nabgelehnt: " +
                                  QString(refused ? "1" : "0") + "\r\nnicht gesendet: 0"));
    // If nothing was refused, value(0) gives an empty entry. The heading is then absent from the
    // message, so contains() is false, as expected.
    QCOMPARE(message.text.contains("Abgelehnte Zeilen:\r\n" + report.Refused.value(0).Line + "\r\n    AMO-X"),
             refused);
    QVERIFY(message.text.contains(run.driver.BatchCopy));
    QCOMPARE(message.text.contains("trotzdem behalten?"), refused);
    QCOMPARE(QFile::exists(node.NodeFile("first.amo")), !refused);
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), refused ? 0 : 1);
}

void TestGenerationDriver::networkMemberAnsweredNo() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    // The mere presence of the file makes the node a network member; its content is empty. The
    // delta run asks first and, on No, ends without a batch.
    TestEnvironment::WriteFile(node.NodeFile("NetFlag.zdv"), "");
    ui.AnswerButton(BtnNo);
    Run run(node.Session());
    QVERIFY(!run.driver.StartDeltaGeneration(run.request));
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(
        ui.Messages().first().text.startsWith("Vorsicht! Der Knoten ist Mitglied eines vernetzten Systems."));
    QVERIFY(!QFile::exists(node.NodeFile("delta.amo")));
}

void TestGenerationDriver::upgradeBatch_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("line");
    QTest::newRow("German") << 0 << "AENDERN-ZAND:TYP=LOADWARE,LWTYP=\"BRQ2\",LWVAR=7;";
    QTest::newRow("English") << 1 << "CHANGE-ZAND:TYPE=LOADWARE,LWTYPE=\"BRQ2\",LWVAR=7;";
}

void TestGenerationDriver::upgradeBatch() {
    QFETCH(int, language);
    QFETCH(QString, line);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    node.WriteStubTemplates();
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    const QString target = node.Env().Root() + "/UPGRADE.AMO";
    ui.AnswerText(target);
    Run run(node.Session());
    // Run sets OutputToPbx, yet the upgrade batch asks for a file name and goes there. The board
    // and the new subscriber add nothing to it: the file holds exactly one line, in the language
    // of AMO_LANG.
    run.request.UpgradeBatch = true;
    const bool done = run.driver.StartFirstGeneration(run.request);
    QVERIFY(done);
    QCOMPARE(StubNodeFixture::Lines(target), QStringList({line}));
    QCOMPARE(ui.Texts().last(), "Batch file was generated succesfuly to " + target);
    QCOMPARE(Program().Settings().ReadString("SavePath", "Stapel"), node.Env().Root());
}

void TestGenerationDriver::unattendedRunAnswersByDefault_data() {
    // Each row names one situation, the questions it should raise with their default answers, and
    // the texts it should tell. The default for an unsent batch is No, so that run counts as not
    // done and the node stays as it was.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QStringList>("asked"); // key=answer, in order
    QTest::addColumn<QStringList>("told");
    QTest::newRow("registered handsets are reset")
        << "registered" << true << QStringList{"ResetRegistrationData=Yes"} << QStringList{};
    QTest::newRow("a network member's delta goes ahead")
        << "network" << true << QStringList{"NetworkMemberDelta=Yes"} << QStringList{};
    QTest::newRow("failed checks are told")
        << "checks" << false << QStringList{} << QStringList{"EIC-Kennung fehlt"};
    QTest::newRow("an unsent batch is not kept")
        << "unsent" << false << QStringList{"KeepUnsentGeneration=No"} << QStringList{};
    QTest::newRow("no file chosen: nothing is written") << "file" << false << QStringList{} << QStringList{};
}

// Nobody watches (a request nobody filled): no user interface is touched, every question takes its default
// and is kept with its answer, and what the run says is kept in order.
void TestGenerationDriver::unattendedRunAnswersByDefault() {
    QFETCH(QString, situation);
    QFETCH(bool, done);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, told);
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    Run run(node.Session());
    // Replaces the request that asks like the main window by an empty one. Questions then have
    // nobody to go to and take their default answers.
    run.request = GenerationRequest();
    if (situation == "registered") node.Exec("UPDATE USER SET IPUI_N = '0123456789012'");
    if (situation == "network") TestEnvironment::WriteFile(node.NodeFile("NetFlag.zdv"), "");
    if (situation == "checks") node.Exec("UPDATE GLOBAL SET DECT_SYS = NULL");
    if (situation == "unsent") run.driver.ExecuteTempBatch = [](const QString&) { return false; };
    if (situation == "file") run.driver.OutputToPbx = false;
    // Only the network question belongs to a delta run; the other situations use a first
    // generation. 3001 is new in either case, so its Status goes to 1 exactly when the run is
    // done.
    const bool delta = situation == "network";
    QCOMPARE(delta ? run.driver.StartDeltaGeneration(run.request)
                   : run.driver.StartFirstGeneration(run.request),
             done);
    QStringList answered;
    for (const Feedback::Answered& a : run.request.Fb.Answers())
        answered << a.question.key + "=" + (a.answer == BtnYes ? "Yes" : a.answer == BtnNo ? "No" : "other");
    QCOMPARE(answered, asked);
    QCOMPARE(run.request.Fb.Texts(), told);
    QCOMPARE(QFile::exists(node.NodeFile(delta ? "delta.amo" : "first.amo")), done);
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), done ? 1 : 0);
    if (situation == "registered")
        QCOMPARE(node.Value("SELECT IPUI_N FROM USER WHERE Rufnummer = '3001'").toString(),
                 QString("1000000000000"));
    // ForbiddenUserInterface records the calls made to it, so an empty list proves that no path,
    // not even an error, reached a user interface.
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
}

void TestGenerationDriver::copyBatchFile_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("dropComments");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("CR LF kept") << QByteArray("A;\r\nB;\r\n") << true << QByteArray("A;\r\nB;\r\n");
    // Three rules at once: a bare LF becomes CR LF, surplus CRs before an LF are dropped, and a
    // last line without an end gets one. The empty line between B and C stays.
    QTest::newRow("LF and stray CRs")
        << QByteArray("A;\nB;\r\r\n\r\nC;") << false << QByteArray("A;\r\nB;\r\n\r\nC;\r\n");
    // Only a line that begins with the comment sign goes. A comment after a command and an
    // indented one stay, and the dropped last line leaves no empty line behind.
    QTest::newRow("comments dropped")
        << QByteArray("/* x\r\nA; /* y */\r\n /* z\r\n/*") << true << QByteArray("A; /* y */\r\n /* z\r\n");
    QTest::newRow("comments kept") << QByteArray("/* x\r\nA;") << false << QByteArray("/* x\r\nA;\r\n");
    QTest::newRow("one bare LF between CR LF lines")
        << QByteArray("A;\r\nB;\nC;\r\nD;\r\n") << false << QByteArray("A;\r\nB;\r\nC;\r\nD;\r\n");
    QTest::newRow("comment between kept lines")
        << QByteArray("A;\r\n/*x\r\nB;\r\nC;\r\n") << true << QByteArray("A;\r\nB;\r\nC;\r\n");
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    QTest::newRow("CR LF copied as it is")
        << QByteArray("A;\r\n\r\nB;\r\n") << false << QByteArray("A;\r\n\r\nB;\r\n");
    QTest::newRow("bare LF first") << QByteArray("\nA;\r\n") << false << QByteArray("\r\nA;\r\n");
    // Files are read in pieces of 256 KiB: line ends across the border between two pieces.
    const QByteArray head(256 * 1024 - 1, 'A');
    // The text before the line end has 262143 bytes, so the CR is the last byte of the first piece
    // and the LF the first of the second. The pair must not be taken for a stray CR and a bare LF.
    QTest::newRow("CR LF across pieces") << head + "\r\nB;\r\n" << false << head + "\r\nB;\r\n";
    // The first CR ends one piece, and the second one starts the next together with the LF.
    // Whether a CR is surplus is therefore known only after the next piece has been read.
    QTest::newRow("two CRs across pieces") << head + "\r\r\nB;\r\n" << false << head + "\r\nB;\r\n";
    // One more A fills the first piece exactly, so both CRs and the LF lie in the second one and
    // nothing may be carried over from the first.
    QTest::newRow("two CRs after the border") << head + "A\r\r\nB;\r\n" << false << head + "A\r\nB;\r\n";
}

void TestGenerationDriver::copyBatchFile() {
    QFETCH(QByteArray, source);
    QFETCH(bool, dropComments);
    QFETCH(QByteArray, expected);
    TestEnvironment env;
    const QString from = env.Root() + "/from.amo";
    const QString to = env.Root() + "/to.amo";
    QVERIFY(TestEnvironment::WriteFile(from, source));
    QVERIFY(CopyBatchFile(from, to, dropComments));
    QCOMPARE(TestEnvironment::ReadFile(to), expected);
    QCOMPARE(QFile::permissions(to) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    // A missing source must be noticed before the target is touched: the call fails, and the file
    // from the first copy is still whole.
    QVERIFY(!CopyBatchFile(env.Root() + "/missing.amo", to, dropComments));
    QCOMPARE(TestEnvironment::ReadFile(to), expected);
}

// Starts the tests with a QCoreApplication, so they need no display. The moc file has to be
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header; without it the meta-object code would be missing when linking.
QTEST_GUILESS_MAIN(TestGenerationDriver)
#include "tst_generationdriver.moc"
