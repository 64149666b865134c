// The real programs started unattended on a launch file whose command is UPLOAD: cordavo7 reads back the
// network's due members (one from its simulator, one it cannot upload) and ends with its status and one line
// on standard error; cordavo3 does not know the command.
#include "core/base/WorkingDir.h"
#include "core/link/PexonLogin.h"
#include "linkserver/LinkHosts.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "support/NodeStoreFixture.h"
#include "support/ProgramRun.h"
#include "support/SimulatedPbx.h"

#include <QProcess>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestNetUploadLaunch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dueMembersAreReadBack();
};

namespace {

// The launch file as the README shows it.
const QByteArray kLaunchFile =
    "<?xml version=\"1.0\"?>\n<LAUNCH_CORDAVO>\n<NETDATABASENAME>Ring</NETDATABASENAME>\n"
    "<COMMAND><NAME>UPLOAD</NAME></COMMAND>\n</LAUNCH_CORDAVO>\n";

QString LastLine(const QString& text) {
    return text.trimmed().section('\n', -1);
}

} // namespace

void TestNetUploadLaunch::dueMembersAreReadBack() {
    NodeStoreFixture fx;
    Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
    const QVariantMap due{{"QMX_VERS", 7},
                          {"PEXON_VERS", 12},
                          {"AMO_LANG", 0},
                          {"NETZ", "1"},
                          {"UPLOAD_TYPE", 0x101},
                          {"PRESET_UPL_DATE", "2000/01/01"},
                          {"PRESET_UPL_TIME", "00:00:00"}};
    QVariantMap older = due;
    older["QMX_VERS"] = 3;
    QVariantMap later = due;
    later["UPLOAD_TYPE"] = 0x181;
    later["PRESET_UPL_DATE"] = "2099/12/31";
    fx.AddNode(1, "Nord", due);
    fx.AddNode(2, "Alt", older);
    fx.AddNode(3, "Spaet", later);
    fx.AddNetwork(1, "Ring", {"Nord=1:1", "Alt=2:1", "Spaet=3:1"});
    PbxSimulator sim;
    sim.AddAccount("admin", "pw-4711");
    sim.SetLanguage(PbxLanguage::German);
    SimNode node;
    node.boards = {MakeSimBoard(2, 25, 4, 5, "712")};
    sim.SetNode(node);
    QVERIFY(sim.Start());
    QVERIFY(linkserver::SaveLinkHost(linkserver::DefaultHostFileName(),
                                     {"PBX", "127.0.0.1", sim.Port(), "admin", {}}, "pw-4711"));
    for (int n : {1, 2, 3})
        QVERIFY(SaveNodeLogin(fx.NodeDir(n), "PBX", "admin", "pw-4711", true));
    QVERIFY(TestEnvironment::WriteFile(fx.WorkDirectory() + "NetUpload.xml", kLaunchFile));

    const Ended ended =
        RunBuiltProgram("cordavo7", fx.Env().Home(), {"/SilentMode", "NetUpload.xml", "/NOINFO"});
    QVERIFY2(ended.byItself, "the program did not end by itself");
    QCOMPARE(ended.status, 1);
    QCOMPARE(LastLine(ended.errorOutput),
             QString("the network upload did not read back 1 of 2 members: Alt"));
    QVERIFY(!ended.errorOutput.contains("pw-4711") && !ended.output.contains("pw-4711"));
    // Nord holds what its PBX has and leaves the next run; the member not yet due was not touched.
    QCOMPARE(fx.ValueIn(1, "SELECT group_concat(KRMB) FROM KRMB").toString(), QString("5"));
    QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x1);
    QCOMPARE(fx.ValueIn(2, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x101);
    QCOMPARE(fx.ValueIn(3, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x181);

    // Nothing due any more but Alt: removed from the upload, the run has nothing to do and succeeds.
    fx.ExecIn(2, "UPDATE GLOBAL SET UPLOAD_TYPE = 1");
    const Ended nothing =
        RunBuiltProgram("cordavo7", fx.Env().Home(), {"/SilentMode", "NetUpload.xml", "/NOINFO"});
    QVERIFY(nothing.byItself);
    QCOMPARE(nothing.status, 0);

    // The other build ends with the unknown command and changes nothing.
    fx.ExecIn(1, "UPDATE GLOBAL SET UPLOAD_TYPE = 257");
    const Ended other =
        RunBuiltProgram("cordavo3", fx.Env().Home(), {"/SilentMode", "NetUpload.xml", "/NOINFO"});
    QVERIFY(other.byItself);
    QCOMPARE(other.status, 1);
    QCOMPARE(LastLine(other.errorOutput), QString("unknown command in the launch file: UPLOAD"));
    QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x101);
}

QTEST_MAIN(TestNetUploadLaunch)
#include "tst_netuploadlaunch.moc"
