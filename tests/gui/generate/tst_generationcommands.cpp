/*
 * Tests the main window's commands for a first generation, from the menu action down to the batch
 * file or the lines a simulated PBX receives. Each test opens a stub node; those that generate
 * queue the user's answers before the command is triggered, then check the output together with
 * the subscriber's Status, which turns to 1 when the generation is kept. The long-run test
 * replaces the driver's subscriber step with a very long loop and acts from a timer while the
 * triggered command is still running.
 */
#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "simulator/PbxSimulator.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>

using namespace cordavo;
using namespace cordavo::test;

class TestGenerationCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsAreWired();
    void firstGenerationToFile();
    void firstGenerationToThePbx_data();
    void firstGenerationToThePbx();
    void longGenerationStaysResponsiveAndStops_data();
    void longGenerationStaysResponsiveAndStops();
};

void TestGenerationCommands::commandsAreWired() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    TFormMain w;
    for (const char* name : {"mnuGenerateNew", "BtnGenerateNew", "mnuGenerateDelta", "BtnGenerateDelta"})
        QVERIFY2(w.IsCommandWired(name), name);
    // The batch mode reaches core through the session, not the menu item.
    w.Action("mnuVonLinkora")->setChecked(true);
    QVERIFY(Program().BatchesRunAsLinkMacro);
    w.Action("mnuVonLinkora")->setChecked(false);
    QVERIFY(!Program().BatchesRunAsLinkMacro);
}

void TestGenerationCommands::firstGenerationToFile() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    TFormMain w;
    w.SetDatabaseState(true);
    w.SetOutputMode(true);
    w.Action("mnuVonLinkora")->setChecked(false);
    const QString target = node.Env().Root() + "/First_Knoten1.amo";
    // The answer has to be in the queue before the trigger, as the command asks for the target
    // file while it runs; PendingAnswers at 0 afterwards proves that it did ask.
    ui.AnswerText(target);
    w.Action("mnuGenerateNew")->trigger();
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(StubNodeFixture::Lines(target).value(0), QString("T164"));
    QCOMPARE(ui.Texts().last(), "Der Stapel wurde in die Datei geschrieben: " + target);
    w.close();
}

void TestGenerationCommands::firstGenerationToThePbx_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    // A password here is set on the link together with the user admin. The empty one in the next
    // row means that neither is set at all, not that an empty password is tried.
    QTest::newRow("log-on refused") << "wrong" << false;
    QTest::newRow("whole batch sent") << QString() << true;
}

// Through the batch runner against the simulator: a run that sends nothing tells the user where the batch
// and its copy are; a run that sends everything does not.
void TestGenerationCommands::firstGenerationToThePbx() {
    QFETCH(QString, password);
    QFETCH(bool, sent);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    sim.AcceptAsDone("T"); // the stub templates write "T<number>" lines
    QVERIFY(ServeAsLinkHost(sim, node.Env().Root()));
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName("PBX");
    if (!password.isEmpty()) {
        link->SetPexonUser("admin");
        link->SetPexonPW(password);
    }
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    {
        TFormMain w;
        w.SetDatabaseState(true);
        w.SetOutputMode(false);
        w.Action("mnuVonLinkora")->setChecked(false);
        ui.Clear();
        // Answers are taken in the order of the questions: first whether to send, then, in the
        // refused case, whether to keep the changes. The No leaves the subscriber's Status at 0,
        // against 1 after a full send.
        ui.AnswerButton(BtnYes);           // send the first generation to this connection
        if (!sent) ui.AnswerButton(BtnNo); // the generation's changes are not kept
        w.Action("mnuGenerateNew")->trigger();
        const TGenerationDriver* driver = node.Session().Driver(); // the open node's, made by the command
        QVERIFY(driver);
        const QString warning = "Der Stapel wurde nicht oder nicht vollständig an die Anlage gesendet.\r\n"
                                "Der Stapel liegt in:\r\n" +
                                driver->BatchCopy;
        QVERIFY(QFileInfo::exists(driver->BatchCopy));
        QCOMPARE(ui.Texts().join('\n').contains(warning), !sent);
        QCOMPARE(QFileInfo::exists(driver->BatchFile), sent);
        QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(sim.ReceivedLines().value(0), QString("T164"));
        else
            QVERIFY(sim.ReceivedLines().isEmpty());
        w.close();
    }
    // The link is not owned by this test, so the session is released here; otherwise the next row
    // could start on a link that is still active.
    link->SessionHeld = false;
    link->SetActive(false);
}

void TestGenerationCommands::longGenerationStaysResponsiveAndStops_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("stop button") << "stop";
    QTest::newRow("main window closed") << "close";
    QTest::newRow("main window destroyed") << "destroy";
}

// A generation that would write for long runs beside the main window's thread: the window keeps handling
// its events and shows the progress with its stop button; the button, or closing or destroying the window,
// ends the run at once, and the node and its batches stay as they were.
void TestGenerationCommands::longGenerationStaysResponsiveAndStops() {
    QFETCH(QString, action);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    // QPointer turns null by itself when the window is deleted, which the ticker, the destroy row
    // and the final delete rely on.
    QPointer<TFormMain> w = new TFormMain;
    w->SetDatabaseState(true);
    w->SetOutputMode(true);
    w->Action("mnuVonLinkora")->setChecked(false);
    QSignalSpy closed(w.data(), &TFormMain::Closed);
    const QString target = node.Env().Root() + "/First_Knoten1.amo";
    ui.AnswerText(target);
    // The subscribers' part goes on writing until the run is stopped.
    constexpr int kTemplates = 5000000;
    // Atomic because the generation's thread counts it up while the ticker reads it on the
    // window's thread.
    std::atomic<int> written = 0;
    TGenerationDriver& driver = NodeGenerationDriver(node.Session());
    // The original step is kept, called first inside the replacement and put back at the end,
    // since the lambda refers to locals of this test while the driver is used again for the last
    // run.
    const auto subscribers = driver.Sections.GenerateSubscribers;
    driver.Sections.GenerateSubscribers = [&](TGenerationDriver& d, bool delta) {
        if (subscribers) subscribers(d, delta);
        // The loop has no stop check of its own, so a stop has to leave it through
        // ProcessTemplate. A count below kTemplates at the end proves that it was broken off.
        for (int i = 0; i < kTemplates; ++i, ++written)
            d.GenerateParam.ProcessTemplate(TplBase);
    };

    int ticks = 0;
    int ticksAtAction = -1;
    bool progressShown = false;
    bool stopShown = false;
    QElapsedTimer sinceAction;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        // Acts once, and not before 1000 templates are written, so the run is well under way. A
        // negative ticksAtAction means that nothing has been done yet.
        if (ticksAtAction >= 0 || !w || written < 1000) return;
        ticksAtAction = ticks;
        // isHidden tells whether the widget itself was hidden, so the answer does not depend on
        // the main window being shown, which this test never does.
        progressShown = !w->findChild<QProgressBar*>("Gauge")->isHidden();
        stopShown = !w->findChild<QPushButton*>("BtnStopWork")->isHidden();
        sinceAction.start();
        if (action == "stop")
            w->findChild<QPushButton*>("BtnStopWork")->click();
        else if (action == "close")
            w->close();
        else
            delete w.data();
    });
    ticker.start();
    // Returns after the run has ended, yet the ticker fires in between, so events are handled
    // inside this call. In the destroy row the window is deleted while its command is still on the
    // stack.
    w->Action("mnuGenerateNew")->trigger();
    const qint64 afterAction = sinceAction.isValid() ? sinceAction.elapsed() : -1;
    ticker.stop();

    QVERIFY2(ticksAtAction >= 1, "the main window's thread handled no events during the generation");
    QVERIFY(progressShown);
    QVERIFY(stopShown);
    QVERIFY2(afterAction >= 0 && afterAction < 1000, qPrintable(QString::number(afterAction)));
    QVERIFY(written < kTemplates);
    QVERIFY(!QFileInfo::exists(node.NodeFile("first.amo")));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), 0);
    if (action == "stop") {
        QCOMPARE(ui.Texts().last(), QString("Bearbeitung abgebrochen"));
        QVERIFY(w->findChild<QPushButton*>("BtnStopWork")->isHidden());
        QVERIFY(w->findChild<QProgressBar*>("Gauge")->isHidden());
        QCOMPARE(closed.count(), 0);
    } else if (action == "close") {
        // Nobody was asked any more; the window closed once the run had ended.
        QVERIFY(!ui.Texts().contains("Bearbeitung abgebrochen"));
        // The signal may come after trigger() has returned, so this check keeps the event loop
        // going until it arrives.
        QTRY_COMPARE(closed.count(), 1);
    } else {
        QVERIFY(w.isNull());
    }
    delete w.data();

    // The node generates again.
    driver.Sections.GenerateSubscribers = subscribers;
    // A new window on the same node and driver has to complete a normal run, which would fail if
    // the broken-off one had left the driver stopped or busy.
    TFormMain again;
    again.SetDatabaseState(true);
    again.SetOutputMode(true);
    again.Action("mnuVonLinkora")->setChecked(false);
    ui.AnswerText(target);
    again.Action("mnuGenerateNew")->trigger();
    QCOMPARE(StubNodeFixture::Lines(target).value(0), QString("T164"));
    QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), 1);
}

QTEST_MAIN(TestGenerationCommands)
#include "tst_generationcommands.moc"
