// The network upload on the road, through the windows: "Netzkonfiguration ...", the network "Ring" opened,
// "Netz-Upload ...", both members included immediately with their own connection, "Aktivieren": the timed
// upload reads each member back from its own simulator and shows both in its result.
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormSelectNet.h"
#include "gui/upload/FormNetUploadConf.h"
#include "gui/upload/FormTimedUpload.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkServer.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/WindowSteps.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <vector>

using namespace cordavo;
using namespace cordavo::test;

// Two node folders and two simulators are built in one loop under the same number n, and the hosts
// file ties them together: host "PBXn" carries the port of simulator n. The dialogs then run
// nested, network, upload configuration, timed upload, each opened by a button of the one around
// it. The innermost step keeps the output lines, so they are checked after the dialogs have
// closed. The node databases are read as well, so the result does not rest on the displayed text
// alone.
class TestNetUploadRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoMembersReadBackThroughTheWindows();
};

void TestNetUploadRoad::twoMembersReadBackThroughTheWindows() {
    NodeStoreFixture fx;
    Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
    ParseSwitches({"/NOINFO"});
    ScriptedUserInterface ui;
    TestClock clock; // the log-on pauses take no real time
    const auto said = [&ui] { return ui.Texts().join(" | "); };
    const QString hostFile = fx.WorkDirectory() + "LinkHosts.ini";
    std::vector<std::unique_ptr<PbxSimulator>> sims;
    const QStringList members{"Nord", "Sued"};
    for (int n = 1; n <= 2; ++n) {
        fx.AddNode(n, members[n - 1], {{"QMX_VERS", 7}, {"PEXON_VERS", 12}, {"AMO_LANG", 0}, {"NETZ", "1"}});
        auto sim = std::make_unique<PbxSimulator>();
        sim->AddAccount("admin", "pw-4711");
        sim->SetLanguage(PbxLanguage::German);
        SimNode node;
        // The fourth argument differs per member, 5 for Nord and 6 for Sued; the KRMB check at the
        // end relies on it to tell the two apart.
        node.boards = {MakeSimBoard(2, 25, 4, 4 + n, QString::number(710 + n))};
        sim->SetNode(node);
        QVERIFY(sim->Start());
        // Saved after Start, so that the entry takes the port of a simulator that is already
        // running.
        QVERIFY(SaveLinkHost(
            hostFile, linkserver::LinkHost{"PBX" + QString::number(n), "127.0.0.1", sim->Port(), "admin", {}},
            "pw-4711"));
        // The vector keeps the simulators alive to the end of the test: they must answer during
        // the upload and are asked for their received lines afterwards.
        sims.push_back(std::move(sim));
    }
    linkserver::RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
    IdleProgramLink();
    fx.AddNetwork(1, "Ring", {"Nord=1:1", "Sued=2:1"});

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList steps;
    QStringList result;
    // Faults of the inner dialogs go into steps, because a QVERIFY inside a lambda would leave
    // only that lambda.
    const QString fault = DriveModal<TFormNet>(w.Action("mnuNetConfig"), [&](TFormNet* net) {
        steps << DriveModal<TFormSelectNet>(net, "BtnOpen", [](TFormSelectNet* d) {
            d->SelectName("Ring");
            Click(d, "BtnOK");
        });
        steps << DriveModal<TfrmNetUploadConf>(net, "btnNetzUpload", [&](TfrmNetUploadConf* conf) {
            for (int row = 0; row < 2; ++row) {
                conf->SelectRow(row);
                // Clicked near the left edge, on the indicator: the default is the widget's
                // centre, which can miss the clickable part of a wide radio button.
                QTest::mouseClick(conf->rbImmediate, Qt::LeftButton, {},
                                  QPoint(6, conf->rbImmediate->height() / 2));
                // Row 0 takes "PBX1" and row 1 "PBX2". A failed choice is noted and the run goes
                // on, so the windows still get closed.
                if (!Choose(conf, "cbxConnName", "PBX" + QString::number(row + 1)))
                    steps << "connection not offered";
                Type(conf->edtUser, "admin");
                Type(conf->edtPassword, "pw-4711");
                Click(conf, "btnAccept");
            }
            steps << DriveModal<TfrmTimedUpload>(conf, "btnTimedUpload", [&](TfrmTimedUpload* timed) {
                // qWait keeps the event loop running, so the upload can proceed while this step
                // waits for the close button to be enabled.
                const QDeadlineTimer patience(kWindowPatienceMs);
                while (!timed->btnClose->isEnabled() && !patience.hasExpired())
                    QTest::qWait(20);
                result = timed->OutputLines();
                Click(timed, "btnClose");
            });
            Click(conf, "BtnExit");
        });
        Click(net, "BtnExit");
    });
    // A step that succeeded leaves an empty string; only real faults may remain for the check.
    steps.removeAll(QString());
    QVERIFY2(fault.isEmpty() && steps.isEmpty(), qPrintable(fault + steps.join(" / ") + ": " + said()));
    const QString shown = result.join('\n');
    QVERIFY2(shown.count("Upload durchgeführt") == 2, qPrintable(shown));
    QVERIFY(shown.contains("Upload gestartet für: Nord") && shown.contains("Upload gestartet für: Sued"));
    QVERIFY(shown.contains("Upload vollständig bearbeitet."));
    QVERIFY(!shown.contains("pw-4711"));
    // Each member holds the board its own PBX has, and is out of the next timed run.
    for (int n = 1; n <= 2; ++n) {
        // group_concat joins every board of the node, so Nord must give exactly "5"; a board of
        // the other PBX beside it would give a longer text.
        QCOMPARE(fx.ValueIn(n, "SELECT group_concat(KRMB) FROM KRMB").toString(), QString::number(4 + n));
        QVERIFY(!sims[n - 1]->ReceivedLines().isEmpty());
        QCOMPARE(fx.ValueIn(n, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x1);
    }
    // The run must raise no message at all, not even a harmless one.
    QVERIFY2(ui.Texts().isEmpty(), qPrintable(said()));
    w.close();
}

QTEST_MAIN(TestNetUploadRoad)
#include "tst_netuploadroad.moc"
