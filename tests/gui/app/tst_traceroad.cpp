// The line-card trace of the README's road through the program's windows against the simulator: the trace
// settings of the road's board, a trace filter saved, the first trace batch, run in the batch runner with
// every line accepted and the trace area kept in the board's container; a delta right after is summary only;
// a status request saved, sent with the first batch and read back from the card by "Upload" is shown again.
#include "core/db/NodeSession.h"
#include "core/link/BatchRunReport.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/link/FormAMO.h"
#include "gui/link/LinkConnectionDialog.h"
#include "gui/trace/FormUploadTraceSettings.h"
#include "gui/trace/TraceSettingsDialog.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

class TestTraceRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void traceBatchReachesTheBoard();
    void statusRequestReadBackFromTheBoard();
};

void TestTraceRoad::traceBatchReachesTheBoard() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    PrepareRoadProgram();
    const auto said = [&ui] { return ui.Texts().join(" | "); };
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    InstallLinkConnectionDialog();
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName(QString());

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    fault = LogOnToRoadPbx(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));

    const QString first = env.Root() + "/BRQTracer_First_BRQ1.amo";
    const QString delta = env.Root() + "/BRQTracer_Delta_BRQ1.amo";
    TBatchRunReport report;
    ui.Clear();
    fault = DriveModal<TfrmTraceSettings>(w.Action("mnuConfigTrace"), [&](TfrmTraceSettings* dialog) {
        if (!Choose(dialog, "CmbBRQNo", "1")) QFAIL("board 1 not offered");
        Child<QCheckBox>(dialog, "ChkActiveTraceFilter")->click();
        auto* locations = Child<QComboBox>(dialog, "CmbTFLocation");
        for (int i = 1; i < locations->count(); ++i)
            if (locations->itemText(i).contains("TP_DLCH_TO_LLME")) locations->setCurrentIndex(i);
        Click(dialog, "BtnTFSave");
        ui.AnswerText(first);
        Click(dialog, "BtnFirstGen");
        const QString ran = DriveModal<TFormAMO>(dialog, "BtnExecuteAMOs", [&](TFormAMO* runner) {
            Child<QCheckBox>(runner, "CBxStapelAlsMakro")->setChecked(false);
            ui.AnswerText(first);
            Click(runner, "BtnAMOFile");
            Click(runner, "BtnStart");
            report = runner->LastReport();
            Click(runner, "BtnClose");
        });
        if (!ran.isEmpty()) QFAIL(qPrintable(ran));
        ui.AnswerText(delta);
        Click(dialog, "BtnDeltaGen");
        Click(dialog, "BtnClose");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QVERIFY2(report.Total == 47 && report.AllAccepted(), qPrintable(BatchRunSummary(report) + ": " + said()));
    // The trace area of board 1 (LTU 2, slot 31) holds the saved filter's trace point number.
    const QByteArray area = sim.Container("CDAC", 2, 31);
    QVERIFY(area.size() >= 878);
    QCOMPARE(quint8(area[101]), quint8(0));    // NO_COMMAND
    QCOMPARE(quint8(area[122]), quint8(2));    // the default level
    QCOMPARE(quint8(area[128]), quint8(0xFF)); // the filter's unset fields
    // The delta: the summary head (and the link's macro prompt), no container command.
    const QStringList deltaLines = StubNode::Lines(delta);
    QCOMPARE(deltaLines.value(0), QString("// ***** Trace Settings Summary *****"));
    for (const QString& l : deltaLines)
        QVERIFY2(!l.contains("-BRQB:"), qPrintable(l));
}

void TestTraceRoad::statusRequestReadBackFromTheBoard() {
    TestEnvironment env;
    TestClock clock; // the log-on pauses of the read-back take no real time
    ScriptedUserInterface ui;
    PrepareRoadProgram();
    const auto said = [&ui] { return ui.Texts().join(" | "); };
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    InstallLinkConnectionDialog();
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName(QString());

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    fault = LogOnToRoadPbx(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));

    const QString first = env.Root() + "/BRQTracer_First_BRQ1.amo";
    TBatchRunReport report;
    QStringList memo;
    ui.Clear();
    fault = DriveModal<TfrmTraceSettings>(w.Action("mnuConfigTrace"), [&](TfrmTraceSettings* dialog) {
        if (!Choose(dialog, "CmbBRQNo", "1")) QFAIL("board 1 not offered");
        Child<QComboBox>(dialog, "CmbSRIndex")->setCurrentIndex(1);
        Choose(dialog, "CmbSRComponent", "STB");
        Choose(dialog, "CmbSRStatusType", "STB_STATUS_TYP_READ_BLOCK - Code: 7");
        Type(dialog, "EdtSRAdditionalHex_1", "00 12 AB 00");
        Type(dialog, "EdtSRAdditionalHex_2", "01 00");
        Child<QComboBox>(dialog, "CmbRequestType")->setCurrentIndex(1);
        Type(dialog, "EditSRPeriod", "30");
        Click(dialog, "BtnSRSave");
        ui.AnswerText(first);
        Click(dialog, "BtnFirstGen");
        const QString ran = DriveModal<TFormAMO>(dialog, "BtnExecuteAMOs", [&](TFormAMO* runner) {
            Child<QCheckBox>(runner, "CBxStapelAlsMakro")->setChecked(false);
            ui.AnswerText(first);
            Click(runner, "BtnAMOFile");
            Click(runner, "BtnStart");
            report = runner->LastReport();
            Click(runner, "BtnClose");
        });
        if (!ran.isEmpty()) QFAIL(qPrintable(ran));
        // Changed in the window since, unsaved: the read-back shows the card's values.
        Child<QComboBox>(dialog, "CmbSRIndex")->setCurrentIndex(0);
        // The read-back runs in the window's own event loop: looked at from a timer, never waited on inside
        // it.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* window = qobject_cast<TFormUploadTraceSettings*>(QApplication::activeModalWidget());
            if (!window || !Child<QPushButton>(window, "BtnClose")->isEnabled() ||
                window->MemoLines().join("").isEmpty())
                return;
            watch.stop();
            memo = window->MemoLines();
            Click(window, "BtnClose");
        });
        watch.start();
        Click(dialog, "BtnUpload");
        watch.stop();
        Child<QComboBox>(dialog, "CmbSRIndex")->setCurrentIndex(1);
        QCOMPARE(Child<QComboBox>(dialog, "CmbSRComponent")->currentText(), QString("STB"));
        QCOMPARE(Child<QComboBox>(dialog, "CmbSRStatusType")->currentText(),
                 QString("STB_STATUS_TYP_READ_BLOCK - Code: 7"));
        QCOMPARE(Child<QLineEdit>(dialog, "EdtSRAdditionalHex_1")->text(), QString("00 12 AB 00"));
        QCOMPARE(Child<QLineEdit>(dialog, "EdtSRAdditionalHex_2")->text(), QString("01 00"));
        QCOMPARE(Child<QLineEdit>(dialog, "EditSRPeriod")->text(), QString("30"));
        QCOMPARE(Child<QComboBox>(dialog, "CmbRequestType")->currentIndex(), 1);
        Click(dialog, "BtnClose");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QVERIFY2(report.Total == 47 && report.AllAccepted(), qPrintable(BatchRunSummary(report) + ": " + said()));
    QVERIFY2(memo.contains("Ende Log-Datei parsen"), qPrintable(memo.join(" | ") + ": " + said()));
    QVERIFY(sim.ReceivedLines().contains("AB-BRQB:CDAC,DATEN,2,31,,;"));
    // Read back and in step with the card.
    NodeSession* node = CurrentNode();
    QVERIFY(node);
    FolderDatabase db(node->Path(), FolderDatabase::Mode::ReadOnly);
    QCOMPARE(db.QueryValue("SELECT COUNT(*) FROM TR_STAT WHERE BRQ = 1 AND Status = 1").toInt(), 20);
}

QTEST_MAIN(TestTraceRoad)
#include "tst_traceroad.moc"
