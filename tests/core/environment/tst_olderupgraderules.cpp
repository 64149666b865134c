// cordavo3's upgrade rules over its own version names (which end at "Norvane V7.0"), and which upgrade it
// hands to the other program.
#include "core/app/UpgradeHandOver.h"
#include "core/base/BuildProfile.h"
#include "core/base/ProgramContext.h"
#include "core/environment/VersionUpgrade.h"
#include "core/generate/Versions.h"

#include <QTest>

using namespace cordavo;

// Checks which target versions may be confirmed from a given version under the older build
// profile, and when an upgrade goes to the other program. Each row of okRule_data gives a current
// version, the VNR flag and the targets expected; okRule puts the rule to every name in the target
// list and collects those let through, so the order of the list counts as well.
class TestOlderUpgradeRules : public QObject {
    Q_OBJECT
private slots:
    void okRule_data();
    void okRule();
    void handedToTheOtherProgram();
};

void TestOlderUpgradeRules::okRule_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("vnr");
    QTest::addColumn<QStringList>("allowed");
    const QStringList none;
    QTest::newRow("Talvex V6.0") << "Talvex V6.0" << false << QStringList{"Norvane V7.0"};
    // With VNR set the current version becomes a target too; without it, as in the row above, only
    // V7.0 is left.
    QTest::newRow("Talvex V6.0, VNR") << "Talvex V6.0" << true << QStringList{"Talvex V6.0", "Norvane V7.0"};
    QTest::newRow("Talvex V4.0") << "Talvex V4.0" << false
                                 << QStringList{"Talvex V5.0", "Talvex V6.0", "Norvane V7.0"};
    QTest::newRow("Talvex V4.0  NUNP, VNR")
        << "Talvex V4.0  NUNP" << true << QStringList{"Talvex V5.0", "Talvex V6.0", "Norvane V7.0"};
    QTest::newRow("Talvex V5.0  NUNP") << "Talvex V5.0  NUNP" << false << none;
    QTest::newRow("Norvane V7.0") << "Norvane V7.0" << false << none;
    QTest::newRow("Norvane V7.0, VNR") << "Norvane V7.0" << true << QStringList{"Norvane V7.0"};
    QTest::newRow("Norvane V7.0  NUNP, VNR") << "Norvane V7.0  NUNP" << true << none;
}

// The cordless version stays V3.0; the targets are those of the dialog's list.
void TestOlderUpgradeRules::okRule() {
    QFETCH(QString, current);
    QFETCH(bool, vnr);
    ProgramScope older(BuildProfile::OlderBuild());
    Program().AddSwitch(Switch::OlderGeneration);
    // TVer is built from Program(), so the profile scope and the switch have to be in place first.
    const TVer versions(Program());
    QStringList targets;
    versions.FillPbxVersions(targets, 2, true);
    QCOMPARE(targets.last(), "Norvane V7.0");
    QStringList allowed;
    for (const QString& target : targets)
        if (UpgradeOkEnabled(BuildProfile::OlderBuild(), versions, current, target, vnr, "V3.0", "V3.0"))
            allowed << target;
    QTEST(allowed, "allowed");
    QCOMPARE(UpgradeOffersVnr(BuildProfile::OlderBuild(), "Norvane V7.0"), true);
    // The offer depends on the full name: without its ".0" the version gets none.
    QCOMPARE(UpgradeOffersVnr(BuildProfile::OlderBuild(), "Norvane V7"), false);
}

void TestOlderUpgradeRules::handedToTheOtherProgram() {
    QVERIFY(UpgradeHandsToOtherGeneration(BuildProfile::OlderBuild(), 7));
    QVERIFY(!UpgradeHandsToOtherGeneration(BuildProfile::OlderBuild(), 5));
    // The number 7 does not decide alone; under the newer profile it is not handed over.
    QVERIFY(!UpgradeHandsToOtherGeneration(BuildProfile::NewerBuild(), 7));
    QCOMPARE(UpgradeCopyName("Hof"), "Hof_QMXV30");
}

QTEST_GUILESS_MAIN(TestOlderUpgradeRules)
#include "tst_olderupgraderules.moc"
