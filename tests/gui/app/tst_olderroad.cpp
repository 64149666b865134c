// The README's road as cordavo3 walks it through its own windows against the simulator: from an empty
// working directory to a node of QMX V3.0 whose board is a "TVQ BRQ" with its MAC, its first batch, and a
// delta batch that carries the MAC changed afterwards.
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/link/BatchRunReport.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/app/QtUserInterface.h"
#include "gui/boards/BoardEditor.h"
#include "gui/link/FormAMO.h"
#include "gui/link/LinkConnectionDialog.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QVariant NodeValue(const QString& sql) {
    FolderDatabase db(CurrentNode()->Path());
    return db.QueryValue(sql);
}

// The board editor's step of the road in cordavo3: board 1 becomes a "TVQ BRQ" with that MAC.
QString MakeTvqBoard(TFormMain& w, const QString& mac) {
    return DriveModal<TFormBasestations>(w.Action("mnuBasestations"), [&mac](TFormBasestations* editor) {
        Choose(editor, "CmbBRQType", "TVQ BRQ");
        auto* edit = Child<QLineEdit>(editor, "EditMACaddr");
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, QString(mac).remove('-'));
        Click(editor, "btnAccept");
        Click(editor, "BtnOK");
    });
}

} // namespace

class TestOlderRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tvqBoardToTheDeltaBatch();
};

void TestOlderRoad::tvqBoardToTheDeltaBatch() {
    TestEnvironment env(BuildProfile::OlderBuild());
    ScriptedUserInterface ui;
    TestClock clock;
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
    QCOMPARE(NodeValue("SELECT QMX_VERS FROM GLOBAL").toInt(), 5);
    fault = MakeTvqBoard(w, "00-1A-2B-3C-4D-5E");
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QCOMPARE(NodeValue("SELECT BRQ_TYPE || '/' || MAC FROM KRMB WHERE KRMB = 1").toString(),
             QString("6/00-1A-2B-3C-4D-5E"));

    ui.Clear();
    fault = LogOnToRoadPbx(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    ui.AnswerButton(BtnYes); // send it to this connection
    w.Action("mnuGenerateNew")->trigger();
    QVERIFY2(ui.PendingAnswers() == 0, qPrintable(said()));
    const TBatchRunReport first = w.Windows().Get<TFormAMO>()->LastReport();
    QVERIFY2(first.Total > 0 && first.AllAccepted(), qPrintable(BatchRunSummary(first) + ": " + said()));

    // The MAC changed on the generated board: the delta sends its MAC line.
    fault = MakeTvqBoard(w, "0A-0B-0C-0D-0E-0F");
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    ui.Clear();
    ui.AnswerButton(BtnYes);
    const int before = int(sim.ReceivedLines().size());
    w.Action("mnuGenerateDelta")->trigger();
    const TBatchRunReport delta = w.Windows().Get<TFormAMO>()->LastReport();
    QVERIFY2(delta.Total > 0 && delta.AllAccepted(), qPrintable(BatchRunSummary(delta) + ": " + said()));
    const QStringList sent = sim.ReceivedLines().mid(before);
    QVERIFY2(sent.contains("AENDERN-BCSU:ART=TVQ,LTG=1,LTU=2,EBT=31,MACADDR=0A-0B-0C-0D-0E-0F;"),
             qPrintable(sent.join('\n')));

    w.close();
    link->SessionHeld = false;
    link->SetActive(false);
    SetCurrentNode(nullptr);
    InstallNodeDbWindow({});
}

QTEST_MAIN(TestOlderRoad)
#include "tst_olderroad.moc"
