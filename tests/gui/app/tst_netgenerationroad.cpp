// Generating a network on the road of a new user, through the windows: the README's node and a second one,
// a network "Ring" of both with hidden numbering and its cross-dial matrix, checked; the whole-network first
// generation writes one batch per member into a folder, each goes through the batch runner to the simulator
// and every line is accepted; after a subscriber change the whole-network delta carries only that change.
#include "core/base/Switches.h"
#include "core/db/NodeSession.h"
#include "core/link/BatchRunReport.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/boards/ExtensionBlockDialog.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "gui/link/FormAMO.h"
#include "gui/link/LinkConnectionDialog.h"
#include "gui/network/FormAddNode.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetAdminPorts.h"
#include "gui/network/FormNetNew.h"
#include "gui/network/FormQuer.h"
#include "gui/network/FormSelectNet.h"
#include "gui/network/FrmNetGenResult.h"
#include "linkserver/LinkServer.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QString NetValue(const QString& sql) {
    FolderDatabase net(Program().WorkDir + "Data/Net1.DB", FolderDatabase::Mode::ReadOnly);
    return net.QueryValue(sql).toString();
}

QStringList BatchLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& l : QString::fromUtf8(f.readAll()).split("\r\n"))
        if (IsBatchCommandLine(l)) lines << l;
    return lines;
}

// One whole-network run from the network window: No to the dial-plan question, the admin-port dialog
// confirmed, the folder; the result list's text, or what went wrong.
QString GenerateWholeNetwork(TFormNet* net, const char* button, ScriptedUserInterface& ui,
                             const QString& folder, QString& result) {
    ui.AnswerButton(BtnNo);
    ui.AnswerText(folder);
    return DriveModals(
        [net, button] { Click(net, button); },
        {{TFormNetAdminPorts::staticMetaObject.className(), [](QDialog* ports) { Click(ports, "BtnOK"); }},
         {TfrmNetGenResult::staticMetaObject.className(), [&result](QDialog* shown) {
              result = shown->windowTitle() + "\n" +
                       static_cast<TfrmNetGenResult*>(shown)->RichEdit1()->toPlainText();
              Click(shown, "BtnOK");
          }}});
}

// The batch through the main window's batch runner, not as a macro; its report.
TBatchRunReport SendBatch(TFormMain& w, ScriptedUserInterface& ui, const QString& file) {
    TFormAMO* runner = w.Windows().Get<TFormAMO>();
    runner->show();
    Child<QCheckBox>(runner, "CBxStapelAlsMakro")->setChecked(false);
    ui.AnswerText(file);
    Click(runner, "BtnAMOFile");
    Click(runner, "BtnStart");
    const TBatchRunReport report = runner->LastReport();
    runner->hide();
    return report;
}

} // namespace

class TestNetGenerationRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void networkBatchesReachThePbx();
};

void TestNetGenerationRoad::networkBatchesReachThePbx() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    PrepareRoadProgram();
    const auto said = [&ui] { return ui.Texts().join(" | "); };
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    InstallLinkConnectionDialog();
    IdleProgramLink()->SetConnectionName(QString());

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Hof first, a second node of the network: a node number, board and numbers of its own. A network's
    // members are multi-board nodes.
    RoadNodeValues hof;
    hof.nodeNumber = "2";
    hof.board = "2";
    hof.ltu = "3";
    hof.numberBlock = "50";
    hof.blockEnd = "509";
    hof.deregistration = "5099";
    hof.firstSubscriber = "6001";
    hof.registration = "6098";
    hof.multiBoard = true;
    QString fault = BuildRoadNode(w, "Hof", hof);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    fault = BuildRoadNode(w, "Strasse");
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    // The road's node becomes one of several boards: its extension links get a number block.
    fault = DriveModal<TfrmGlobal1>(w.Action("mnuGlobal"), [&](TfrmGlobal1* dialog) {
        QTest::mouseClick(Child<QRadioButton>(dialog, "rgpBRQ16Konfig1"), Qt::LeftButton);
        fault = DriveModal<TfrmRufNrBlockVLV>(dialog, "BtnOK", [](TfrmRufNrBlockVLV* d) {
            for (const auto& [edit, text] : {std::pair{"edtRBVLV", "41"},
                                             {"EditCOS", "1"},
                                             {"EditLCOSS", "1"},
                                             {"EditLCOSD", "9"},
                                             {"EditWABE", "3"},
                                             {"EditVBZ", "4"}})
                Type(d, edit, text);
            Click(d, "btnOK");
        });
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    for (int n : {1, 2})
        FolderDatabase(Program().WorkDir + QString("Data/User%1.DB").arg(n))
            .Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12");

    const QString batches = env.Root() + "/Stapel/Ring";
    QDir().mkpath(batches);
    QString first, delta;
    QStringList steps;
    fault = DriveModal<TFormNet>(w.Action("mnuNetConfig"), [&](TFormNet* net) {
        steps << DriveModal<TFormNetNew>(net, "BtnNew", [](TFormNetNew* d) {
            Type(d, "EditName", "Ring");
            Click(d, "BtnOK");
        });
        steps << DriveModal<TFormAddNode>(net, "BtnAddNode", [](TFormAddNode* d) {
            d->ListBoxNodes()->selectAll();
            Click(d, "BtnOK");
        });
        QTest::mouseClick(Child<QRadioButton>(net, "RbNumVerdeckt"), Qt::LeftButton);
        steps << DriveModal<TFormQuer>(net, "BtnQuer", [](TFormQuer* matrix) {
            const QList<QuerMember>& members = matrix->Members();
            for (int row = 1; row <= members.size(); ++row)
                for (int k = 1; k <= members.size(); ++k)
                    if (k != row) matrix->SetCell(2 * k - 1, row, members[k - 1].nodeNr);
            Click(matrix, "BtnOK");
        });
        // "Prüfen bei Generierung" stays ticked: the generation checks the network first.
        steps << GenerateWholeNetwork(net, "BtnGenerate", ui, batches, first);
        Click(net, "BtnExit");
    });
    steps.removeAll(QString());
    QVERIFY2(fault.isEmpty() && steps.isEmpty(), qPrintable(fault + steps.join(" / ") + ": " + said()));
    QVERIFY2(first.contains("Generierung abgeschlossen"), qPrintable(first + ": " + said()));
    QVERIFY2(first.contains(batches + "/First_Hof.amo") && first.contains(batches + "/First_Strasse.amo"),
             qPrintable(first));
    QCOMPARE(NetValue("SELECT group_concat(NodeStatus) FROM NETNODE"), QString("1,1"));

    fault = LogOnToRoadPbx(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    for (const QString name : {"First_Hof.amo", "First_Strasse.amo"}) {
        const TBatchRunReport report = SendBatch(w, ui, batches + "/" + name);
        QVERIFY2(report.Total > 0 && report.AllAccepted(),
                 qPrintable(name + ": " + BatchRunSummary(report) + ": " + said()));
    }

    // A subscriber of the road's node gets a new name, as the subscriber editor stores it.
    FolderDatabase(CurrentNode()->Path())
        .Exec("UPDATE USER SET Name = 'Pforte', Status = 2 WHERE Rufnummer = '3005'");
    fault = DriveModal<TFormNet>(w.Action("mnuNetConfig"), [&](TFormNet* net) {
        steps << DriveModal<TFormSelectNet>(net, "BtnOpen", [](TFormSelectNet* d) {
            d->SelectName("Ring");
            Click(d, "BtnOK");
        });
        steps << GenerateWholeNetwork(net, "BtnGenerateDelta", ui, batches, delta);
        Click(net, "BtnExit");
    });
    steps.removeAll(QString());
    QVERIFY2(fault.isEmpty() && steps.isEmpty(), qPrintable(fault + steps.join(" / ") + ": " + said()));
    QVERIFY2(delta.contains("Generierung abgeschlossen"), qPrintable(delta + ": " + said()));
    const QStringList strasse = BatchLines(batches + "/Delta_Strasse.amo");
    const QStringList hofDelta = BatchLines(batches + "/Delta_Hof.amo");
    QVERIFY2(strasse.join('\n').contains("3005") && strasse.join('\n').contains("Pforte"),
             qPrintable(strasse.join('\n')));
    for (const QString& line : strasse + hofDelta)
        QVERIFY2(!line.contains("EINR-QTLN") && !line.contains("BSSU"), qPrintable(line));
    const TBatchRunReport report = SendBatch(w, ui, batches + "/Delta_Strasse.amo");
    QVERIFY2(report.Total > 0 && report.AllAccepted(), qPrintable(BatchRunSummary(report) + ": " + said()));
}

QTEST_MAIN(TestNetGenerationRoad)
#include "tst_netgenerationroad.moc"
