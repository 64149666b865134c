// Handing a network member of the other generation to the other build: the launch file, the other build
// started as a real process (QProcess: the stand-in child_siblingstandin, taught to write the member's batch,
// and the real cordavo3), and what its exit status and the batch it left decide.
#include "SiblingStandIn.h"
#include "core/app/LaunchFile.h"
#include "core/app/LaunchRun.h"
#include "core/app/NetHandOver.h"
#include "core/app/SiblingProgram.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "support/NodeStoreFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

NetHandOverRequest Request(NodeStoreFixture& fx, const QString& targetDir, const QString& node = "Hof") {
    NetHandOverRequest r;
    r.programFile = kStandIn;
    r.workDir = fx.WorkDirectory();
    r.netName = "Ring";
    r.nodeName = node;
    r.mainPosition = "120x340";
    r.targetDir = targetDir;
    return r;
}

} // namespace

// Each test starts from a fresh NodeStoreFixture, so batches counted up in one do not shift the
// file names expected in another. Because Q_OBJECT stands in a .cpp file, the moc include at the
// end is needed.
class TestNetHandOver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchFileNamesMemberAndAnswer();
    void wholeNetworkRunsCountUp();
    void markedRunNamesWhatTheOtherBuildWrote();
    // Qt Test pairs this with failedHandOvers by the _data suffix; renaming one without the other
    // leaves the QFETCH calls without columns.
    void failedHandOvers_data();
    void failedHandOvers();
    void olderProgramWithoutNetworkGeneration();
    void launchFileOfItsOwn();
    void stoppedWhileTheOtherBuildRuns();
};

// Only the file is written and read back here through TLaunchXMLFile; no program is started, so
// the folder need not exist.
void TestNetHandOver::launchFileNamesMemberAndAnswer() {
    NodeStoreFixture fx;
    NetHandOverRequest r = Request(fx, "/tmp/batches");
    // This one comes out as Type "Delta", and the false wabeCommands below as "False".
    r.first = false;
    r.wabeCommands = false;
    QVERIFY(WriteHandOverLaunchFile(r, fx.WorkDirectory() + "Launch.xml"));
    TLaunchXMLFile file;
    QVERIFY(file.LoadFromFile(fx.WorkDirectory() + "Launch.xml"));
    QString db, net, position, command;
    file.GetDatabaseName(db);
    file.GetNetDatabaseName(net);
    file.GetMainFormPosition(position);
    file.GetCommandName(command);
    QCOMPARE(QStringList({db, net, position, command}), QStringList({"Hof", "Ring", "120x340", "GENERATE"}));
    // Names and values belong together by position, so both lists are compared whole: an extra,
    // missing or moved argument fails. The folder went in as "/tmp/batches" and is expected with a
    // closing slash.
    QCOMPARE(file.GetArgumentNames(), QStringList({"Type", "Upgrade", "Net", "FileName", "WabeCommands"}));
    QCOMPARE(file.GetArgumentValues(), QStringList({"Delta", "False", "True", "/tmp/batches/", "False"}));
    // Names from the databases are values in the file, whatever they hold.
    r.nodeName = "Hof <&> \"1\" x";
    // The name holds markup characters and quotes. Written unescaped they would break the XML or
    // change the name that is read back.
    QVERIFY(WriteHandOverLaunchFile(r, fx.WorkDirectory() + "Launch.xml"));
    QVERIFY(file.LoadFromFile(fx.WorkDirectory() + "Launch.xml"));
    file.GetDatabaseName(db);
    QCOMPARE(db, r.nodeName);
    // A marked run names no folder: the other build asks.
    r.targetDir.clear();
    QVERIFY(WriteHandOverLaunchFile(r, fx.WorkDirectory() + "Launch.xml"));
    QVERIFY(file.LoadFromFile(fx.WorkDirectory() + "Launch.xml"));
    QVERIFY(!file.GetArgumentNames().contains("FileName"));
}

void TestNetHandOver::wholeNetworkRunsCountUp() {
    NodeStoreFixture fx;
    StandInSettings standIn(0, true);
    const QString target = fx.Env().Root() + "/batches/";
    QVERIFY(QDir().mkpath(target));
    QStringList files;
    for (int run = 0; run < 3; ++run) {
        const NetHandOverOutcome out = HandOverMember(Request(fx, target));
        QVERIFY2(out.ok, qPrintable(out.error));
        QVERIFY(QFile::exists(out.file));
        files << QFileInfo(out.file).fileName();
    }
    QCOMPARE(files, QStringList({"First_Hof.amo", "First_Hof_00.amo", "First_Hof_01.amo"}));
    // A folder in the member's name stays part of the file name; the batch lands in the chosen folder.
    const NetHandOverOutcome out = HandOverMember(Request(fx, target, "../Hof/x"));
    QVERIFY2(out.ok, qPrintable(out.error));
    // The slashes of "../Hof/x" have become spaces, giving ".. Hof x"; kept as they were, they
    // would lead out of the target folder.
    QCOMPARE(out.file, target + "First_.. Hof x.amo");
}

void TestNetHandOver::markedRunNamesWhatTheOtherBuildWrote() {
    NodeStoreFixture fx;
    const QString saved = fx.Env().Root() + "/Stapel/";
    QVERIFY(QDir().mkpath(saved));
    StandInSettings standIn(0, true, saved);
    NetHandOverRequest r = Request(fx, QString(), "X");
    r.savedFolder = saved;
    NetHandOverOutcome out = HandOverMember(r);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.file, saved + "First_X.amo");
    out = HandOverMember(r);
    QVERIFY2(out.ok, qPrintable(out.error));
    // First_X.amo from the first run still lies there, so the second run has to report the newly
    // written file and not just any batch of this member.
    QCOMPARE(out.file, saved + "First_X_00.amo");
    QVERIFY(QFile::exists(out.file));
}

void TestNetHandOver::failedHandOvers_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("writesBatch");
    QTest::addColumn<QString>("error");
    // A batch is written here and the hand-over still fails: the exit status counts even when the
    // file exists. The next row is the reverse, status 0 without a batch.
    QTest::newRow("ends with 1") << kStandIn << 1 << true << "ended with 1";
    QTest::newRow("writes no batch") << kStandIn << 0 << false << "no batch written";
    // The exit code and batch flag have no effect in this row, as the program never runs.
    QTest::newRow("cannot start") << QString(CORDAVO_TEST_BIN_DIR "/no-such-build") << 0 << true
                                  << "Unable to run";
}

void TestNetHandOver::failedHandOvers() {
    QFETCH(QString, program);
    QFETCH(int, exitCode);
    QFETCH(bool, writesBatch);
    NodeStoreFixture fx;
    StandInSettings standIn(exitCode, writesBatch);
    const QString target = fx.Env().Root() + "/batches/";
    QVERIFY(QDir().mkpath(target));
    NetHandOverRequest r = Request(fx, target);
    r.programFile = program;
    const NetHandOverOutcome out = HandOverMember(r);
    QVERIFY(!out.ok);
    QFETCH(QString, error);
    QVERIFY2(out.error.contains(error), qPrintable(out.error));
    // The planned path is filled in on failure too, so a caller must go by ok and not by a
    // non-empty file.
    QCOMPARE(out.file, target + "First_Hof.amo");
}

void TestNetHandOver::olderProgramWithoutNetworkGeneration() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Hof", {{"QMX_VERS", 5}});
    fx.AddNetwork(1, "Ring", {"Hof=1:1"});
    const QString target = fx.Env().Root() + "/batches/";
    QVERIFY(QDir().mkpath(target));
    // The started build finds the working directory where the two builds keep it.
    Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
    NetHandOverRequest r = Request(fx, target);
    r.programFile = QStringLiteral(CORDAVO_PROGRAM_DIR "/") + kOlderBuildProgram;
    // The child process inherits this and so needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const NetHandOverOutcome out = HandOverMember(r);
    QVERIFY(!out.ok);
    QVERIFY2(out.error.contains("ended with 1"), qPrintable(out.error));
    QVERIFY(!QFile::exists(out.file));
}

// Every hand-over has a launch file of its own, readable by the user alone, named on the other build's
// command line and gone afterwards; the shared Launch.xml of another copy is left alone.
void TestNetHandOver::launchFileOfItsOwn() {
    NodeStoreFixture fx;
    StandInSettings standIn(0, true);
    const QString target = fx.Env().Root() + "/batches/";
    QVERIFY(QDir().mkpath(target));
    const QString record = fx.Env().Root() + "/arguments.txt";
    const QString copy = fx.Env().Root() + "/launch-copy.xml";
    qputenv("CORDAVO_SIBLING_RECORD", record.toUtf8());
    qputenv("CORDAVO_SIBLING_LAUNCH_COPY", copy.toUtf8());
    QFile other(fx.WorkDirectory() + "Launch.xml");
    // Deliberately not XML: if the hand-over overwrote or removed the shared file, the comparison
    // at the end would show it.
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("another copy's") > 0);
    other.close();
    const NetHandOverOutcome out = HandOverMember(Request(fx, target));
    // Removed before the first check on the outcome, since a failing QVERIFY leaves the function
    // and the variables would reach the later tests.
    qunsetenv("CORDAVO_SIBLING_RECORD");
    qunsetenv("CORDAVO_SIBLING_LAUNCH_COPY");
    QVERIFY2(out.ok, qPrintable(out.error));
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(f.readAll()).split('\n');
    QCOMPARE(arguments.size(), 2);
    QCOMPARE(arguments[0], QString("/SilentMode"));
    QVERIFY2(IsPlainLaunchFileName(arguments[1]) && arguments[1] != "Launch.xml", qPrintable(arguments[1]));
    QVERIFY(!QFile::exists(fx.WorkDirectory() + arguments[1]));
    // The mask covers read, write and execute for group and others: owner-only read and write is
    // 0x6600, and 0x6600 & 0x0077 is 0. A missing copy would also give 0, which the load below
    // rules out.
    QCOMPARE(QFile::permissions(copy) & 0x0077, QFileDevice::Permissions());
    TLaunchXMLFile given;
    QVERIFY(given.LoadFromFile(copy));
    QString node;
    given.GetDatabaseName(node);
    QCOMPARE(node, QString("Hof"));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("another copy's"));
}

// Stopping the run ends the other build: the member is not generated, no batch of it counts, no launch
// file stays behind.
void TestNetHandOver::stoppedWhileTheOtherBuildRuns() {
    NodeStoreFixture fx;
    StandInSettings standIn(0, true);
    // Far longer than the limit checked below, so a run that waits for the other build to finish
    // cannot pass.
    qputenv("CORDAVO_SIBLING_SLEEP_MS", "20000");
    const QString target = fx.Env().Root() + "/batches/";
    QVERIFY(QDir().mkpath(target));
    NetHandOverRequest r = Request(fx, target);
    QElapsedTimer clock;
    clock.start();
    // Asked while the other build runs; it turns true after 300 ms. It holds the clock by
    // reference, so the clock has to outlive the call.
    r.stop = [&clock] { return clock.elapsed() > 300; };
    const NetHandOverOutcome out = HandOverMember(r);
    qunsetenv("CORDAVO_SIBLING_SLEEP_MS");
    QVERIFY(!out.ok);
    // The flag tells a stopped run from a failed one, as ok is false for both.
    QVERIFY(out.stopped);
    QVERIFY2(out.error.contains("stopped"), qPrintable(out.error));
    QVERIFY2(clock.elapsed() < 10000, "the other build was waited for to its end");
    QVERIFY(!QFile::exists(out.file));
    // No Launch.xml was placed in this test, so the pattern must match nothing at all.
    QCOMPARE(QDir(fx.WorkDirectory()).entryList({"Launch*.xml"}, QDir::Files), QStringList());
}

QTEST_MAIN(TestNetHandOver)
#include "tst_nethandover.moc"
