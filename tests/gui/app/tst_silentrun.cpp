// The real program started unattended with a launch file: it opens the node, writes the first batch on the
// shipped templates into the launch file's target and ends by itself; a missing launch file ends it too.
#include "core/app/LaunchFile.h"
#include "core/app/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "support/NodeStoreFixture.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestSilentRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstGenerationToAFile();
    void missingLaunchFileEndsTheProgram();
};

namespace {

// Runs cordavo7 with the given parameters in the fixture's world; false when it did not end by itself.
bool RunProgram(NodeStoreFixture& fx, const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    pe.insert("HOME", fx.Env().Home());
    pe.insert("XDG_CONFIG_HOME", fx.Env().Home() + "/.config");
    p.setProcessEnvironment(pe);
    p.start(QStringLiteral(CORDAVO_PROGRAM_DIR "/cordavo7"), arguments);
    if (!p.waitForStarted(10000)) return false;
    if (p.waitForFinished(60000)) return true;
    p.kill();
    p.waitForFinished(5000);
    return false;
}

void PointRegistryAt(NodeStoreFixture& fx) {
    Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
}

} // namespace

void TestSilentRun::firstGenerationToAFile() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Anlage1",
               {{"QMX_VERS", 7},
                {"PEXON_VERS", 12},
                {"AMO_LANG", 0},
                {"VERQMXDB", "5.00"},
                {"DECT_SYS", "1234"},
                {"BRQ_REGNR", "7999"},
                {"PIN_LAE", 4},
                {"NODE_NR", "1"},
                {"BRQ_CONFIG", 1},
                {"MDC_Global_Switch", 0}});
    fx.ExecIn(1, "INSERT INTO BRQNode (NodeNr, NodeName) VALUES (1, 'Shelf')");
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, Status) VALUES ('7999', 1)");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, SD1, Status) VALUES "
                 "(1, 1, 2, 31, 5, '30', '309', 1, 0)");
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES ('3001', 1, 88, 1, 0)");
    PointRegistryAt(fx);
    TestEnvironment::WriteFile(fx.WorkDirectory() + "ZDV.INI", "[Properties]\r\nOUTPUT=1\r\n");
    const QString target = fx.Env().Root() + "/out/First.amo";
    QDir().mkpath(fx.Env().Root() + "/out");

    TLaunchXMLFile launch;
    launch.SetDatabaseName("Anlage1");
    launch.SetCommandName("GENERATE");
    launch.AddArgument("Type", "First");
    launch.AddArgument("Net", "False");
    launch.AddArgument("FileName", target);
    QVERIFY(launch.SaveToFile(fx.WorkDirectory() + "Launch.xml"));

    QVERIFY2(RunProgram(fx, {"/SilentMode", "Launch.xml", "/NOINFO"}), "the program did not end by itself");
    const QByteArray batch = TestEnvironment::ReadFile(target);
    QVERIFY2(batch.contains("EINR-QBRQ:LTG=1,LTU=2,EBT=31"), batch.constData());
    QVERIFY(batch.contains("EINR-QTLN:RUFNU=3001"));
    QVERIFY(!batch.contains("$"));
}

void TestSilentRun::missingLaunchFileEndsTheProgram() {
    NodeStoreFixture fx;
    PointRegistryAt(fx);
    QVERIFY(RunProgram(fx, {"/SilentMode", "None.xml", "/NOINFO"}));
    QVERIFY(RunProgram(fx, {"/SilentMode", "../Launch.xml", "/NOINFO"}));
}

QTEST_MAIN(TestSilentRun)
#include "tst_silentrun.moc"
