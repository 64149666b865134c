// Handing a network member of the other generation to the other build: the launch file, the other build
// started as a real process (QProcess: the stand-in child_siblingstandin, taught to write the member's batch,
// and the real cordavo3), and what its exit status and the batch it left decide.
#include "SiblingStandIn.h"
#include "core/app/LaunchFile.h"
#include "core/app/NetHandOver.h"
#include "core/app/SiblingProgram.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "support/NodeStoreFixture.h"

#include <QDir>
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

class TestNetHandOver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchFileNamesMemberAndAnswer();
    void wholeNetworkRunsCountUp();
    void markedRunNamesWhatTheOtherBuildWrote();
    void failedHandOvers_data();
    void failedHandOvers();
    void olderProgramWithoutNetworkGeneration();
};

void TestNetHandOver::launchFileNamesMemberAndAnswer() {
    NodeStoreFixture fx;
    NetHandOverRequest r = Request(fx, "/tmp/batches");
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
    QCOMPARE(file.GetArgumentNames(), QStringList({"Type", "Upgrade", "Net", "FileName", "WabeCommands"}));
    QCOMPARE(file.GetArgumentValues(), QStringList({"Delta", "False", "True", "/tmp/batches/", "False"}));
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
    QCOMPARE(out.file, saved + "First_X_00.amo");
    QVERIFY(QFile::exists(out.file));
}

void TestNetHandOver::failedHandOvers_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("writesBatch");
    QTest::addColumn<QString>("error");
    QTest::newRow("ends with 1") << kStandIn << 1 << true << "ended with 1";
    QTest::newRow("writes no batch") << kStandIn << 0 << false << "no batch written";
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const NetHandOverOutcome out = HandOverMember(r);
    QVERIFY(!out.ok);
    QVERIFY2(out.error.contains("ended with 1"), qPrintable(out.error));
    QVERIFY(!QFile::exists(out.file));
}

QTEST_MAIN(TestNetHandOver)
#include "tst_nethandover.moc"
