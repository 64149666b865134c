// The README road's node read back: made through the windows (one board, 20 subscribers), sent to the
// simulator by its first generation, read back through the link and parsed into a staged copy, which holds
// the original's values in every field the read-back carries.
#include "core/base/Feedback.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "core/upload/ConfigParser.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadStaging.h"
#include "gui/app/FormMain.h"
#include "gui/link/FormPsw.h"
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

#include <QCheckBox>
#include <QListWidget>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestReadBackRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roadNodeComesBackWhole();
};

void TestReadBackRoad::roadNodeComesBackWhole() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PrepareRoadProgram();
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    InstallLinkConnectionDialog();
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName(QString());
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = DriveModal<TFormPsw>(w.Action("VerbindungOeffnen"), [](TFormPsw* dialog) {
        auto* takeOver = Child<QCheckBox>(dialog, "ChkExternUebernehmen");
        if (!takeOver->isChecked()) QTest::mouseClick(takeOver, Qt::LeftButton);
        const QString chosen = DriveModal<TFormLinkConnection>(dialog, "BtnOK", [](TFormLinkConnection* d) {
            auto* hosts = Child<QListWidget>(d, "lstHosts");
            for (int i = 0; i < hosts->count(); ++i)
                if (hosts->item(i)->text().startsWith("PBX ")) hosts->setCurrentRow(i);
            Click(d, "btnConnect");
        });
        if (!chosen.isEmpty()) QFAIL(qPrintable(chosen));
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    ui.Clear();
    ui.AnswerButton(BtnYes); // the first batch goes to this connection
    w.Action("mnuGenerateNew")->trigger();
    QCOMPARE(ui.PendingAnswers(), 0);
    QVERIFY2(ui.Texts().last().startsWith("Der Stapel wurde an die Anlage gesendet."),
             qPrintable(ui.Texts().join(" | ")));

    const QString node = CurrentNode()->Path();
    ReadBackRun run;
    run.NodeFolder = node;
    run.Link = link;
    Feedback fb;
    const CommandResult read = ReadNodeBack(run, fb);
    QVERIFY2(read, qPrintable(read.Error() + "\n" + run.StatusLines.join('\n')));
    UploadStaging staging(node);
    staging.EmptyForUpload(run);
    const CommandResult parsed = ParseConfigAnswers(run, fb);
    QVERIFY2(parsed, qPrintable(parsed.Error()));

    // What the read-back carries and the simulator keeps of the first batch.
    // Not compared, and why:
    // - QMX_PIN, handset and card-data fields (transmit powers, base-station ids, loadware, statistics):
    //   the card container reads that follow the parse bring them, not the read-back answers;
    // - DEREG_NR: the first batch writes it into the board's card data, not the board set-up the
    //   simulator keeps for the board record;
    // - PREFIX: read from the base stations' numbers, and the road's board has none set up;
    // - SPREFIX, SAKENNZ: the board set-up's prefix comes back in the prefix table, which the fix-up takes
    //   as the hunting code when no extension link carries one;
    // - WABE, VBZ: set by the dial-plan commands, not by the subscriber's set-up;
    // - the registration subscriber's classes of service: it is set up with number and name only;
    // - RNGI: the simulator answers the set-up's text, not the ring code;
    // - Status: the parse marks every row in step with the PBX.
    for (const auto& t : kReadBackCarried)
        QCOMPARE(TableRows(run.StagedFolder, t.table, t.fields, t.order),
                 TableRows(node, t.table, t.fields, t.order));
    QCOMPARE(TableRows(run.StagedFolder, "USER WHERE Rufnummer BETWEEN '3001' AND '3020' AND Port >= 88",
                       "count(*)", "1"),
             QStringList{"20"});

    w.close();
    link->SessionHeld = false;
    link->SetActive(false);
    SetCurrentNode(nullptr);
}

QTEST_MAIN(TestReadBackRoad)
#include "tst_readbackroad.moc"
