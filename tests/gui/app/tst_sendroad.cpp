// Sending to the PBX as a user lives it, through the program's windows against the simulator: a first batch
// whose connection goes away mid-way is named in its summary and leaves the node as it was; the next first
// generation reconnects and goes through with the runner showing its lines, also after the node was copied
// and renamed in the administration. The tool bar follows the link's state all the way.
#include "core/base/MainSession.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/link/BatchRunReport.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/subscribers/SubscriberPins.h"
#include "gui/app/FormMain.h"
#include "gui/app/QtUserInterface.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormPsw.h"
#include "gui/link/LinkConnectionDialog.h"
#include "linkserver/LinkServer.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QVariant NodeValue(const QString& sql) {
    FolderDatabase db(CurrentNode()->Path());
    return db.QueryValue(sql);
}

// Generated: every board and subscriber in step with the PBX.
bool NodeGenerated() {
    return NodeValue("SELECT count(*) FROM USER WHERE Status <> 1").toInt() == 0 &&
           NodeValue("SELECT count(*) FROM KRMB WHERE Status <> 1").toInt() == 0;
}

QString ToolBarText(TFormMain& w) {
    auto* label = Child<QLabel>(&w, "lblConnection");
    return label->isVisible() ? label->text() : QString();
}

// The user's step into the connection dialog: the connection "PBX", "Verbinden".
void ChooseThePbx(TFormLinkConnection* dialog) {
    auto* hosts = Child<QListWidget>(dialog, "lstHosts");
    for (int i = 0; i < hosts->count(); ++i)
        if (hosts->item(i)->text().startsWith("PBX ")) hosts->setCurrentRow(i);
    Click(dialog, "btnConnect");
}

// The runner's list after a send: the lines' answers and the counts.
QString RunnerList(TFormMain& w) {
    TFormAMO* runner = w.Windows().Find<TFormAMO>();
    return runner ? Child<QPlainTextEdit>(runner, "MemoPexon")->toPlainText() : QString();
}

} // namespace

class TestSendRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lostConnectionRecovers();
    void toolBarFollowsTheLink_data();
    void toolBarFollowsTheLink();
    void longOutcomeFitsTheScreen();
};

void TestSendRoad::lostConnectionRecovers() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PrepareRoadProgram();
    const auto said = [&ui] { return ui.Texts().join(" | "); };

    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    const quint16 port = sim.Port();
    InstallLinkConnectionDialog();
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName(QString());

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QCOMPARE(ToolBarText(w), QString());

    // The README's log-on: the connection taken over, chosen in the connection dialog.
    ui.Clear();
    fault = LogOnToRoadPbx(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QCOMPARE(ToolBarText(w), QString("Verbindung: PBX (verbunden)"));

    // The PBX goes away in the middle of the first batch.
    test::SimulatorFaults drop;
    drop.dropAtCommand = 40;
    sim.SetFaults(drop);
    ui.Clear();
    ui.AnswerButton(BtnYes); // send it to this connection
    ui.AnswerButton(BtnNo);  // the generation's changes are not kept
    w.Action("mnuGenerateNew")->trigger();
    QCOMPARE(ui.PendingAnswers(), 0);
    const QString summary = ui.Texts().last();
    QVERIFY2(summary.contains("Die Verbindung zur Anlage ist abgebrochen oder die Anlage antwortet nicht."),
             qPrintable(said()));
    QVERIFY2(summary.contains("Zeilen, die die Anlage erreicht haben: 39 / "), qPrintable(summary));
    QVERIFY(!NodeGenerated());
    QApplication::processEvents();
    QCOMPARE(ToolBarText(w), QString("Verbindung: PBX (Verbindung abgebrochen)"));
    const TFormAMO* runner = w.Windows().Find<TFormAMO>();
    QVERIFY(runner && runner->isVisible());
    QVERIFY(RunnerList(w).contains("Zeilen des Stapels:"));

    // The PBX is down: the next send says why nothing went out.
    sim.Stop();
    sim.SetFaults({});
    ui.Clear();
    ui.AnswerButton(BtnYes);
    ui.AnswerButton(BtnNo);
    w.Action("mnuGenerateNew")->trigger();
    QVERIFY2(ui.Texts().last().contains("Die Verbindung PBX (Adresse 127.0.0.1, Port " +
                                        QString::number(port) + ") konnte nicht hergestellt werden."),
             qPrintable(said()));
    QVERIFY(!NodeGenerated());
    QApplication::processEvents();
    QCOMPARE(ToolBarText(w), QString("nicht verbunden"));

    // Back again: the next first generation reconnects without asking and goes through.
    QVERIFY(sim.Start(port));
    const auto sendsWhole = [&](const QString& when) {
        ui.Clear();
        ui.AnswerButton(BtnYes);
        const int before = int(sim.ReceivedLines().size());
        w.Action("mnuGenerateNew")->trigger();
        QVERIFY2(ui.PendingAnswers() == 0, qPrintable(when + ": " + said()));
        const TBatchRunReport& report = w.Windows().Get<TFormAMO>()->LastReport();
        QVERIFY2(report.Total == 129 && report.AllAccepted(),
                 qPrintable(when + ": " + BatchRunSummary(report) + ": " + said()));
        QCOMPARE(int(sim.ReceivedLines().size()) - before, 129);
        QVERIFY2(NodeGenerated(), qPrintable(when));
        QVERIFY(w.Windows().Find<TFormAMO>()->isVisible());
        QVERIFY(RunnerList(w).contains("angenommen: 129"));
        QVERIFY2(ui.Texts().last().startsWith("Der Stapel wurde an die Anlage gesendet."),
                 qPrintable(said()));
    };
    sendsWhole("after the restart");
    QApplication::processEvents();
    QCOMPARE(ToolBarText(w), QString("Verbindung: PBX (verbunden)"));

    // A copy and a rename in the administration; the next first generation goes through each time.
    const auto administer = [&](const char* button, const QString& from, const QString& to) {
        return DriveModal<TFormDB>(w.Action("mnuDB"), [&](TFormDB* dialog) {
            auto* list = Child<QListWidget>(dialog, "ListBoxDB");
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(list->item(i)->text() == from);
            Type(dialog, "EditDB", to);
            Click(dialog, button);
            Click(dialog, "BtnClose");
        });
    };
    // The copy is opened anew, with its session closed: the connection dialog is offered. The renamed node
    // stays open with its connection.
    for (const auto& [button, from, to, asks] : {std::tuple{"BtnDBCopy", "Strasse", "Kopie", true},
                                                 std::tuple{"btnRename", "Kopie", "Gasse", false}}) {
        const QString step = QString(button) + " " + from + " to " + to;
        ui.Clear();
        if (!asks) ui.AnswerButton(BtnNo); // the PBX keeps its name
        fault = administer(button, from, to);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
        QCOMPARE(CurrentNode()->Name(), QString(to));
        QCOMPARE(link->Active, !asks);
        if (asks) {
            fault = DriveModal<TFormLinkConnection>([&] { sendsWhole(step); }, ChooseThePbx);
            QVERIFY2(fault.isEmpty(), qPrintable(step + ": " + fault));
        } else {
            sendsWhole(step);
        }
    }

    // Nothing changed since: the delta says so, sends nothing and writes no batch.
    ui.Clear();
    const int sentBefore = int(sim.ReceivedLines().size());
    w.Action("mnuGenerateDelta")->trigger();
    QCOMPARE(ui.Texts(),
             QStringList({"Keine Änderungen seit der letzten Generierung: es gibt nichts zu senden."}));
    QCOMPARE(int(sim.ReceivedLines().size()), sentBefore);
    QVERIFY(!QFileInfo::exists(CurrentNode()->Path() + "/delta.amo"));
    QVERIFY(NodeGenerated());

    w.close();
    link->SessionHeld = false;
    link->SetActive(false);
    SetCurrentNode(nullptr);
    InstallNodeDbWindow({});
}

void TestSendRoad::toolBarFollowsTheLink_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not connected") << "down"
                                   << "nicht verbunden";
    QTest::newRow("connected") << "connected"
                               << "Verbindung: PBX (verbunden)";
    QTest::newRow("logged on") << "logged on"
                               << "Verbindung: PBX (angemeldet)";
    QTest::newRow("lost") << "lost"
                          << "Verbindung: PBX (Verbindung abgebrochen)";
}

// Each state reached for real against the simulator, on the link's thread as a run reaches it; the tool bar
// tells it without anyone asking.
void TestSendRoad::toolBarFollowsTheLink() {
    QFETCH(QString, state);
    QFETCH(QString, shown);
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName("PBX");
    TFormMain w;
    w.show();
    QCOMPARE(ToolBarText(w), QString());
    if (state == "down") sim.Stop();
    RunOnLinkThread([&] {
        link->SetActive(true);
        if (state == "connected") link->ConnectToHost("PBX");
        if (state == "down" || state == "logged on" || state == "lost") link->Logon();
        if (state == "lost") {
            test::SimulatorFaults drop;
            drop.dropAtCommand = 1;
            sim.SetFaults(drop);
            QString answer;
            link->SendCommand("EINR-WABE:1,,,TLN;", answer);
        }
    });
    QApplication::processEvents();
    QCOMPARE(ToolBarText(w), shown);
    // Closing the connection by hand hides it again.
    w.VerbindungSchliessenClick();
    QCOMPARE(ToolBarText(w), QString());
    link->SetConnectionName(QString());
}

// The outcome of a batch whose every line the PBX refused, with the question whether to keep the
// generation: in the program's own message window it fits a 1024 x 768 screen with its buttons in reach.
void TestSendRoad::longOutcomeFitsTheScreen() {
    TBatchRunReport report;
    report.Total = 129;
    for (int i = 0; i < 129; ++i)
        report.AddAnswered(
            QString("EINR-SCSU:STNO=%1,TYPE=DECT;").arg(3001 + i),
            QString("EINR-SCSU:STNO=%1,TYPE=DECT;\r\nF01: NOUN SYNT\r\nAMO-SCSU NICHT DURCHGEFUEHRT;")
                .arg(3001 + i),
            false);
    MessageRequest request;
    request.kind = MessageKind::Warning;
    request.buttons = BtnYes | BtnNo;
    request.defaultButton = BtnNo;
    request.languageId = 1031;
    request.text = "Der Stapel wurde nicht oder nicht vollständig an die Anlage gesendet.\r\n\r\n" +
                   BatchRunSummary(report) +
                   "\r\n\r\nDie Änderungen der Generierung in der Datenbank trotzdem behalten?";
    LongMessageWindow window(request);
    const QSize hint = window.sizeHint();
    QVERIFY2(hint.width() <= 1024 && hint.height() <= 768,
             qPrintable(QString("%1 x %2").arg(hint.width()).arg(hint.height())));
    QVERIFY(window.isSizeGripEnabled());
    // Every refused line is in the list that scrolls, the question below it with its buttons.
    const QString list = window.findChild<QPlainTextEdit*>("MessageList")->toPlainText();
    QVERIFY(list.contains("abgelehnt: 129"));
    QVERIFY(list.contains("EINR-SCSU:STNO=3001,TYPE=DECT;"));
    QCOMPARE(window.findChild<QLabel*>("MessageQuestion")->text(),
             QString("Die Änderungen der Generierung in der Datenbank trotzdem behalten?"));
    auto* buttons = window.findChild<QDialogButtonBox*>();
    QCOMPARE(buttons->button(QDialogButtonBox::No)->text(), QString("&Nein"));
    QVERIFY(buttons->button(QDialogButtonBox::No)->isDefault());

    // Shown through the program's message box: the same window, answered by its buttons.
    QtUserInterface qt;
    WhenModal<LongMessageWindow>([](LongMessageWindow* shown) {
        QVERIFY(shown->height() <= 768);
        QTest::mouseClick(shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Yes),
                          Qt::LeftButton);
    });
    QCOMPARE(qt.ShowMessage(request), int(BtnYes));
    // A short message stays a message box.
    QVERIFY(!QtUserInterface::TooLongForBox(QMessageBox(QMessageBox::Warning, "", "Kurz")));
}

QTEST_MAIN(TestSendRoad)
#include "tst_sendroad.moc"
