// Networks on the road of a new user, through the windows: the README's node and a second one made in the
// database administration, then "Netzkonfiguration ...": a new network "Ring" with both, hidden numbering,
// backed up; in a second working directory the backup is loaded and the network has the same members and
// numbering.
#include "core/base/Switches.h"
#include "core/db/NetAdmin.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/db/FormDB.h"
#include "gui/db/FormLoadNet.h"
#include "gui/network/FormAddNode.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetNew.h"
#include "gui/network/FormSelectNet.h"
#include "platform/store/FolderDatabase.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// One program run plays both places: the main window stays open while the working directory is
// switched under it, and the backup folder is what carries the network across. Prompts outside the
// driven dialogs are answered by the scripted interface, whose answers are queued before the step
// that asks. Each half collects its faults in steps and proves it empty before the test goes on,
// so the second half can reuse it.
class TestNetworkRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void networkIsBackedUpAndLoadedElsewhere();
};

void TestNetworkRoad::networkIsBackedUpAndLoadedElsewhere() {
    TestEnvironment env;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    ParseSwitches({"/NOINFO"});
    ScriptedUserInterface ui;
    const auto said = [&ui] { return ui.Texts().join(" | "); };

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The network window must be reachable although this test has not created a node yet.
    QVERIFY(w.Action("mnuNetConfig")->isEnabled());

    QString fault = DriveModal<TFormDB>(w.Action("mnuDB"), [](TFormDB* dialog) {
        Type(dialog, "EditDB", "Strasse");
        Click(dialog, "BtnDBNew");
        Type(dialog, "EditDB", "Hof");
        Click(dialog, "BtnDBNew");
        Click(dialog, "BtnClose");
    });
    // Besides a faultless dialog, the administration must leave a node open when it closes.
    QVERIFY2(fault.isEmpty() && CurrentNode(), qPrintable(fault + ": " + said()));
    // The versions as the cordless environment leaves them.
    for (int n : {1, 2})
        FolderDatabase(Program().WorkDir + QString("Data/User%1.DB").arg(n))
            .Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12");

    const QString backups = env.Root() + "/sicherungen";
    QDir().mkpath(backups);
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
        // Set before the backup is made, so that the backup carries it; the last check reads it
        // back.
        QTest::mouseClick(Child<QRadioButton>(net, "RbNumVerdeckt"), Qt::LeftButton);
        ui.AnswerText(backups + "/");
        steps << DriveModal<TFormSelectNet>(net, "BtnSichern", [](TFormSelectNet* d) {
            d->SelectName("Ring");
            Click(d, "BtnOK");
        });
        // Hof is expected first although Strasse was created first.
        steps << (ItemTexts(net->ListBoxNodes()) == QStringList({"Hof", "Strasse"})
                      ? QString()
                      : ItemTexts(net->ListBoxNodes()).join(","));
        Click(net, "BtnExit");
    });
    steps.removeAll(QString());
    QVERIFY2(fault.isEmpty() && steps.isEmpty(), qPrintable(fault + steps.join(" / ") + ": " + said()));
    // The backup of a network is a folder, hence QDir; the load dialog is later pointed at this
    // same path.
    QVERIFY2(QDir(backups + "/net1.DB").exists(), qPrintable(said()));

    // A second working directory, set up new.
    const QString second = env.Root() + "/zweites";
    QDir().mkpath(second);
    // Both answers must be waiting before the trigger, as the action asks for them while it runs.
    ui.AnswerText(second + "/");
    ui.AnswerButton(BtnYes);
    w.Action("mnuWorkingDir")->trigger();
    QVERIFY2(Program().WorkDir == second + "/", qPrintable(Program().WorkDir + ": " + said()));
    // With no network here beforehand, a "Ring" found later can only have come from the backup.
    QVERIFY(NetworkNames().isEmpty());

    QStringList shown;
    // Starts at -1, which is no button's index, so a dialog that was never driven cannot pass for
    // the right numbering.
    int numbering = -1;
    fault = DriveModal<TFormNet>(w.Action("mnuNetConfig"), [&](TFormNet* net) {
        steps << DriveModal<TfrmLoadNet>(net, "BtnLaden", [&backups](TfrmLoadNet* d) {
            d->SelectFolder(backups + "/net1.DB");
            auto* list = Child<QListWidget>(d, "lstNet");
            // With an empty list nothing is selected and the test does not crash here; the missing
            // network shows in the later checks.
            if (list->count() > 0) list->item(0)->setSelected(true);
            Click(d, "btnLoad");
        });
        // Opened by name after loading, so that the members and the numbering read next belong to
        // "Ring".
        steps << DriveModal<TFormSelectNet>(net, "BtnOpen", [](TFormSelectNet* d) {
            d->SelectName("Ring");
            Click(d, "BtnOK");
        });
        // Read while the window is still open, but compared outside, where a failing QCOMPARE ends
        // the test and not just the lambda.
        shown = ItemTexts(net->ListBoxNodes());
        numbering = net->NumberingIndex();
        Click(net, "BtnExit");
    });
    steps.removeAll(QString());
    QVERIFY2(fault.isEmpty() && steps.isEmpty(), qPrintable(fault + steps.join(" / ") + ": " + said()));
    QCOMPARE(NetworkNames(), QStringList{"Ring"});
    QCOMPARE(shown, QStringList({"Hof", "Strasse"}));
    // The cast is needed because QCOMPARE wants both sides of the same type.
    QCOMPARE(numbering, int(NumberingHidden));
}

QTEST_MAIN(TestNetworkRoad)
#include "tst_networkroad.moc"
