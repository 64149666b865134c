// The real program started unattended with a launch file: it opens the node, writes the first batch on the
// shipped templates into the launch file's target and ends by itself with a status saying how the run went;
// a node another running copy holds is left alone.
#include "core/app/LaunchFile.h"
#include "core/app/LaunchRun.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/TableLock.h"
#include "support/HoldingCopy.h"
#include "support/NodeStoreFixture.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestSilentRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstGenerationToAFile();
    void missingLaunchFileEndsTheProgram();
    void nodeHeldByAnotherCopyIsRefused();
    void freshHomeEndsWithItsStatus_data();
    void freshHomeEndsWithItsStatus();
    void garbageCatalogueIsNamed();
};

namespace {

// Runs cordavo7 with the given parameters and home folder.
Ended RunProgram(const QString& home, const QStringList& arguments, bool asStartedByHand = false) {
    return RunBuiltProgram("cordavo7", home, arguments, asStartedByHand);
}

bool RunProgram(NodeStoreFixture& fx, const QStringList& arguments) {
    return RunProgram(fx.Env().Home(), arguments).byItself;
}

// The last line of standard error (the program's own verdict comes last, after anything Qt printed).
QString LastLine(const QString& text) {
    return text.trimmed().section('\n', -1);
}

// The node every run of these tests works on: one board and one subscriber, output to a file.
void AddGeneratableNode(NodeStoreFixture& fx) {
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
    TestEnvironment::WriteFile(fx.WorkDirectory() + "ZDV.INI", "[Properties]\r\nOUTPUT=1\r\n");
}

bool WriteLaunchFile(const QString& path, const QString& node, const QString& command,
                     const QString& target) {
    TLaunchXMLFile launch;
    launch.SetDatabaseName(node);
    launch.SetCommandName(command);
    launch.AddArgument("Type", "First");
    launch.AddArgument("Net", "False");
    launch.AddArgument("FileName", target);
    return launch.SaveToFile(path);
}

void PointRegistryAt(NodeStoreFixture& fx) {
    Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
}

// The node, the registry pointing at the fixture's working directory and a launch file asking for the first
// batch into a file; the target's path, empty when the launch file could not be written.
QString PrepareFirstGeneration(NodeStoreFixture& fx) {
    AddGeneratableNode(fx);
    PointRegistryAt(fx);
    const QString target = fx.Env().Root() + "/out/First.amo";
    QDir().mkpath(fx.Env().Root() + "/out");
    return WriteLaunchFile(fx.WorkDirectory() + "Launch.xml", "Anlage1", "GENERATE", target) ? target
                                                                                             : QString();
}

} // namespace

void TestSilentRun::firstGenerationToAFile() {
    NodeStoreFixture fx;
    const QString target = PrepareFirstGeneration(fx);
    QVERIFY(!target.isEmpty());

    const Ended ended = RunProgram(fx.Env().Home(), {"/SilentMode", "Launch.xml", "/NOINFO"});
    QVERIFY2(ended.byItself, "the program did not end by itself");
    QCOMPARE(ended.status, 0);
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

void TestSilentRun::nodeHeldByAnotherCopyIsRefused() {
    NodeStoreFixture fx;
    const QString target = PrepareFirstGeneration(fx);
    QVERIFY(!target.isEmpty());
    // What the holding copy has written: its node batch and the batch it is sending.
    const QByteArray nodeBatch = "EINR-QBRQ:LTG=9;\r\n";
    const QByteArray sending = "AE-QTLN:RUFNU=4711;\r\n";
    QVERIFY(TestEnvironment::WriteFile(fx.NodeDir(1) + "/first.amo", nodeBatch));
    QVERIFY(TestEnvironment::WriteFile(fx.WorkDirectory() + "zdv.tmp", sending));

    HoldingCopy holder; // child_globallock
    QCOMPARE(holder.Ask("open " + fx.NodeDir(1)), QString("open 1 0"));
    Ended ended = RunProgram(fx.Env().Home(), {"/SilentMode", "Launch.xml", "/NOINFO"});
    QVERIFY2(ended.byItself, "the program did not end by itself");
    QCOMPARE(ended.status, int(LaunchExit::NodeHeldElsewhere));
    QVERIFY2(LastLine(ended.errorOutput).contains("another running copy holds the node"),
             qPrintable(ended.errorOutput));
    QCOMPARE(TestEnvironment::ReadFile(fx.NodeDir(1) + "/first.amo"), nodeBatch);
    QCOMPARE(TestEnvironment::ReadFile(fx.WorkDirectory() + "zdv.tmp"), sending);
    QVERIFY(!QFileInfo::exists(target));
    // The holder still holds its node.
    TableLock probe;
    QVERIFY(!probe.TryAcquire(fx.NodeDir(1), "GLOBAL"));

    // Once the holder lets go, the same run goes through.
    QCOMPARE(holder.Ask("release"), QString("release 1"));
    ended = RunProgram(fx.Env().Home(), {"/SilentMode", "Launch.xml", "/NOINFO"});
    QVERIFY(ended.byItself);
    QCOMPARE(ended.status, 0);
    QVERIFY(TestEnvironment::ReadFile(target).contains("EINR-QTLN:RUFNU=3001"));
}

void TestSilentRun::freshHomeEndsWithItsStatus_data() {
    QTest::addColumn<QByteArray>("launchFile"); // written into the new working directory; empty: none
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("why");
    const auto launch = [](const QString& node, const QString& command) {
        TLaunchXMLFile f;
        f.SetDatabaseName(node);
        f.SetCommandName(command);
        f.AddArgument("Type", "First");
        QTemporaryDir dir;
        f.SaveToFile(dir.path() + "/l.xml");
        return TestEnvironment::ReadFile(dir.path() + "/l.xml");
    };
    QTest::newRow("missing") << QByteArray() << "Launch.xml" << int(LaunchExit::NoLaunchFile) << "missing";
    QTest::newRow("outside the working directory")
        << QByteArray() << "../Launch.xml" << int(LaunchExit::NoLaunchFile) << "working directory";
    QTest::newRow("malformed") << QByteArray("<LAUNCH_CORDAVO><COMMAND><NAME>GENERATE") << "Launch.xml"
                               << int(LaunchExit::MalformedLaunchFile) << "malformed";
    QTest::newRow("no such node") << launch("Anlage9", "GENERATE") << "Launch.xml"
                                  << int(LaunchExit::NoDatabase) << "Anlage9";
    QTest::newRow("unknown command") << launch("Anlage9", "FORMAT") << "Launch.xml"
                                     << int(LaunchExit::CommandFailed) << "FORMAT";
    QTest::newRow("a name of 100 000 characters")
        << QByteArray() << QString(100000, u'L') << int(LaunchExit::NoLaunchFile) << "missing";
}

// Nothing set up: the first start's notices and the working directory's set-up happen inside the run, which
// still ends by itself.
void TestSilentRun::freshHomeEndsWithItsStatus() {
    QFETCH(QByteArray, launchFile);
    QFETCH(QString, fileName);
    TestEnvironment env;
    const QString home = env.Root() + "/freshhome";
    QVERIFY(QDir().mkpath(home));
    if (!launchFile.isEmpty()) {
        // The working directory a shared installation proposes on a first start.
        QVERIFY(QDir().mkpath(home + "/Cordavo"));
        QVERIFY(TestEnvironment::WriteFile(home + "/Cordavo/" + fileName, launchFile));
    }
    const Ended ended = RunProgram(home, {"/SilentMode", fileName, "/NOINFO"}, true);
    QVERIFY2(ended.byItself, "the program did not end by itself");
    QTEST(ended.status, "status");
    QFETCH(QString, why);
    // Standard error holds the verdict and nothing else, one readable line.
    const QString line = ended.errorOutput;
    QVERIFY2(line.endsWith('\n') && line.count('\n') == 1 && line.size() <= 301 && line.contains(why),
             qPrintable(line.left(2000)));
    // What the program made in the new home is its user's alone.
    QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!launchFile.isEmpty() && (entry.fileName() == fileName || entry.filePath() == home + "/Cordavo"))
            continue; // made by the test
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY2(!(entry.permissions() & others), qPrintable(entry.filePath()));
    }
}

// The catalogue of the store is what cannot be read: the verdict names it, not the node asked for.
void TestSilentRun::garbageCatalogueIsNamed() {
    NodeStoreFixture fx;
    const QString target = PrepareFirstGeneration(fx);
    QVERIFY(!target.isEmpty());
    const QString catalogue = FolderDatabase::FileIn(fx.DataDir());
    QVERIFY(TestEnvironment::WriteFile(catalogue, QByteArray(4096, 'x')));
    const Ended ended = RunProgram(fx.Env().Home(), {"/SilentMode", "Launch.xml", "/NOINFO"}, true);
    QVERIFY(ended.byItself);
    QCOMPARE(ended.status, int(LaunchExit::NoDatabase));
    QVERIFY2(ended.errorOutput.count('\n') == 1 && ended.errorOutput.contains("catalogue") &&
                 ended.errorOutput.contains(catalogue),
             qPrintable(ended.errorOutput));
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_MAIN(TestSilentRun)
#include "tst_silentrun.moc"
