// The README road's upload walked through the windows: the road's node, sent to the simulator by its first
// generation and a delta batch, read back through the upload dialog into a new node database; the run window
// is closed, the cordless environment confirms itself, and the new node, open in the main window, holds the
// original's values in what the read-back carries.
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/link/LinkConnectionDialog.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/upload/FormExecUpload.h"
#include "gui/upload/FormUpload.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

class TestUploadRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roadNodeUploadedIntoNewDatabase();
};

void TestUploadRoad::roadNodeUploadedIntoNewDatabase() {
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
    const auto said = [&ui] { return ui.Texts().join(" | "); };
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = LogOnToRoadPbx(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    ui.Clear();
    ui.AnswerButton(BtnYes); // the first batch goes to this connection
    w.Action("mnuGenerateNew")->trigger();
    QCOMPARE(ui.PendingAnswers(), 0);
    QVERIFY2(ui.Texts().last().startsWith("Der Stapel wurde an die Anlage gesendet."), qPrintable(said()));
    // The delta batch of a subscriber change.
    fault = DriveModal<TFormUser>(w.Action("itmUser"), [](TFormUser* editor) {
        if (!Choose(editor, "CmbBRQ", "1") || !Choose(editor, "CmbUser", "3005"))
            QFAIL("subscriber 3005 not offered in the subscriber editor");
        Type(editor, "EditName", "Empfang");
        Click(editor, "BtnUpdate");
        Click(editor, "BtnCancel");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    ui.Clear();
    w.Action("mnuGenerateDelta")->trigger();
    QVERIFY2(ui.Texts().last().startsWith("Der Stapel wurde an die Anlage gesendet."), qPrintable(said()));
    const QString original = CurrentNode()->Path();

    // Upload: "Konfiguration", a new node database with the proposed name; the connection chosen again when
    // the link asks; the run window closed once its run has ended.
    ui.Clear();
    NodeUploadOutcome outcome;
    QStringList memo;
    bool closed = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* connection = qobject_cast<TFormLinkConnection*>(modal)) {
            auto* hosts = Child<QListWidget>(connection, "lstHosts");
            for (int i = 0; i < hosts->count(); ++i)
                if (hosts->item(i)->text().startsWith("PBX ")) hosts->setCurrentRow(i);
            Click(connection, "btnConnect");
        } else if (auto* run = qobject_cast<TfrmExecUpload*>(modal);
                   run && !closed && !run->Busy() && Child<QPushButton>(run, "btnClose")->isEnabled()) {
            closed = true;
            outcome = run->Outcome();
            memo = run->StatusLines();
            Click(run, "btnClose");
        }
    });
    user.start(20);
    QString proposed;
    fault = DriveModal<TuploForm>(w.Action("mnuUpload"), [&](TuploForm* dialog) {
        QVERIFY(dialog->RbConfig->isChecked());
        const QString confirm = DriveModal<TFormUplConfirm>(dialog, "btnDatenRueck", [&](TFormUplConfirm* c) {
            QTest::mouseClick(c->NewDb, Qt::LeftButton);
            proposed = c->DatabaseName();
            Click(c, "BtnOK");
        });
        if (!confirm.isEmpty()) QFAIL(qPrintable(confirm));
    });
    user.stop();
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QVERIFY2(closed, qPrintable("the run window was not closed: " + said()));
    QVERIFY2(outcome.Ok(), qPrintable(outcome.Error + "\n" + memo.join('\n') + "\n" + said()));
    QVERIFY(memo.join('\n').contains("Upload durchgeführt"));

    // The new node is open, named in the caption, and holds what the PBX gave.
    QVERIFY(!proposed.isEmpty() && proposed != "Strasse");
    QCOMPARE(CurrentNode()->Name(), proposed);
    QVERIFY(w.windowTitle().endsWith(": " + proposed));
    QVERIFY(CurrentNode()->NodeGenerated);
    const QString uploaded = CurrentNode()->Path();
    QVERIFY(uploaded != original);
    for (const auto& t : kReadBackCarried)
        QCOMPARE(TableRows(uploaded, t.table, t.fields, t.order),
                 TableRows(original, t.table, t.fields, t.order));
    QCOMPARE(TableRows(uploaded, "USER WHERE Rufnummer = '3005'", "Name", "1"), QStringList{"'Empfang'"});
    // The environment confirmed itself: the node's shelf node is there.
    QCOMPARE(TableRows(uploaded, "GLOBAL", "NODE_NR", "1"), TableRows(original, "GLOBAL", "NODE_NR", "1"));

    w.close();
    link->SessionHeld = false;
    link->SetActive(false);
    SetCurrentNode(nullptr);
}

QTEST_MAIN(TestUploadRoad)
#include "tst_uploadroad.moc"
