// The upgrade of a QMX V3.0 node to V7.0 with both real programs: cordavo3's core hands the node to the real
// cordavo7 (started as a process through QProcess), which opens it in the shared working directory and
// writes its first generation into the file the launch file names.
#include "core/app/SiblingProgram.h"
#include "core/app/UpgradeHandOver.h"
#include "core/base/WorkingDir.h"
#include "core/generate/GenerationRequest.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

class TestUpgradeToNewer : public QObject {
    Q_OBJECT
private slots:
    void realNewerProgramGeneratesTheNode();
};

void TestUpgradeToNewer::realNewerProgramGeneratesTheNode() {
    NodeStoreFixture fx(BuildProfile::OlderBuild());
    fx.AddNode(1, "Hof",
               {{"QMX_VERS", 5},
                {"PEXON_VERS", 11},
                {"AMO_LANG", 0},
                {"VERQMXDB", "4.00"},
                {"DECT_SYS", "1234"},
                {"BRQ_REGNR", "7999"},
                {"PIN_LAE", 4},
                {"NODE_NR", "1"},
                {"BRQ_CONFIG", 1}});
    fx.ExecIn(1, "INSERT INTO BRQNode (NodeNr, NodeName) VALUES (1, 'Shelf')");
    fx.ExecIn(1,
              "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, BRQ_OWN_NODE_ID, Status) "
              "VALUES (1, 1, 2, 31, 5, '30', '39', '1', 1)");
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, Status) VALUES ('7999', 1)");
    // The started program finds the working directory where the two programs keep it.
    Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString root = fx.Env().Root() + "/";

    UpgradeHandOverRequest r;
    r.nodeFolder = fx.NodeDir(1);
    r.nodeName = "Hof";
    r.eraseFile = root + "ERASE.AMO";
    r.pbxCode = 12;
    r.cordlessCode = 7;
    r.programFile = QStringLiteral(CORDAVO_PROGRAM_DIR "/") + kNewerBuildProgram;
    r.workDir = fx.WorkDirectory();
    r.newBatchFile = root + "First_Hof.amo";
    GenerationRequest generation;
    const UpgradeHandOverOutcome out = HandUpgradeToOtherGeneration(r, generation);
    QVERIFY2(out.Ok(), qPrintable(out.error));
    QVERIFY(QFile::exists(r.eraseFile));
    QCOMPARE(fx.ValueIn(1, "SELECT QMX_VERS FROM GLOBAL").toInt(), 7);
    QCOMPARE(fx.ValueIn(1, "SELECT PEXON_VERS FROM GLOBAL").toInt(), 12);
    // The node's first generation in its folder, and the loadware change of the upgrade in the named file.
    const QString first = QString::fromUtf8(TestEnvironment::ReadFile(fx.NodeDir(1) + "/first.amo"));
    QVERIFY2(first.contains("LTU=2,EBT=31"), qPrintable(first.left(2000)));
    QVERIFY2(first.contains("POS=0,FORMAT=HEX,KMDARY=05-00;"), qPrintable(first.left(2000))); // format 5.00
    const QString change = QString::fromUtf8(TestEnvironment::ReadFile(r.newBatchFile));
    QVERIFY2(change.contains("TYP=LOADWARE"), qPrintable(change));
    QCOMPARE(QDir(fx.WorkDirectory()).entryList({"Launch*.xml"}), QStringList());
}

QTEST_MAIN(TestUpgradeToNewer)
#include "tst_upgradetonewer.moc"
