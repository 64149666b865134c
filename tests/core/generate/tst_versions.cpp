// Names of the PBX and cordless version codes and the lists the version dialogs offer.
#include "core/base/ProgramContext.h"
#include "core/generate/Versions.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace cordavo;

class TestVersions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        env = std::make_unique<test::TestEnvironment>();
        Program().AddSwitch(Switch::NewerGeneration);
    }
    void cleanup() { env.reset(); }
    void pbxNames();
    void cordlessNamesAndCodes_data();
    void cordlessNamesAndCodes();
    void clamps();
    void fillPbx_data();
    void fillPbx();
    void fillCordless();
    void fillCordlessNet();

private:
    std::unique_ptr<test::TestEnvironment> env;
};

void TestVersions::pbxNames() {
    TVer v;
    QCOMPARE(v.PbxVersions.size(), 16);
    QCOMPARE(v.PbxVersionName(0), QString("V 3.4"));
    QCOMPARE(v.PbxVersionName(3), QString("Pexon V2.0 (>=06)"));
    QCOMPARE(v.PbxVersionName(12), QString("Norvane V7"));
    QCOMPARE(v.PbxVersionName(15), QString("Norvane V11"));
    QCOMPARE(v.PbxVersionName(16), QString());
    QCOMPARE(v.PbxVersionName(-1), QString());
    QCOMPARE(v.PbxVersionIndex("talvex v4.0"), 9);
    QCOMPARE(v.PbxVersionIndex("Norvane V8"), 13);
    QCOMPARE(v.PbxVersionIndex("Norvane V9"), 0);
}

void TestVersions::cordlessNamesAndCodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("V2.1") << "V2.1" << 0;
    QTest::newRow("V2.2") << "V2.2" << 1;
    QTest::newRow("V2.3 Standard") << "V2.3 Standard" << 2;
    QTest::newRow("V2.3 reads as standard") << "V2.3" << 2;
    QTest::newRow("V2.3 EN") << "V2.3 EN" << 3;
    QTest::newRow("V3.0") << "V3.0" << 5;
    QTest::newRow("V7.0") << "V7.0" << 7;
    QTest::newRow("lower case v") << "v7.0" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestVersions::cordlessNamesAndCodes() {
    QFETCH(QString, name);
    QFETCH(int, code);
    TVer v;
    QCOMPARE(v.CordlessVersionCode(name), code);

    QString n = "unchanged";
    v.CordlessVersionName(4, n);
    QCOMPARE(n, QString("V2.3"));
    for (int none : {6, -1, 8}) {
        n = "unchanged";
        v.CordlessVersionName(none, n);
        QCOMPARE(n, QString("unchanged"));
    }
}

void TestVersions::clamps() {
    TVer v;
    QCOMPARE(v.CordlessVersions, QStringList{"V7.0"});
    // The lists follow the program's generation.
    Program().SetSwitch(Switch::NewerGeneration, false);
    Program().SetSwitch(Switch::OlderGeneration, true);
    QCOMPARE(TVer(Program()).CordlessVersions, QStringList{"V3.0"});
    Program().SetSwitch(Switch::NewerGeneration, true);
    QCOMPARE(TVer(Program()).CordlessVersions, QStringList{"V7.0"});
    Program().SetSwitch(Switch::OlderGeneration, false);
    {
        // The older program never asks bit 19: /V30 /V70 still give its own generation's lists.
        test::TestEnvironment older(BuildProfile::OlderBuild());
        Program().AddSwitch(Switch::OlderGeneration);
        Program().AddSwitch(Switch::NewerGeneration);
        QCOMPARE(TVer(Program()).CordlessVersions, QStringList{"V3.0"});
        QVERIFY(!OwnGenerationIsNewer(Program()));
    }
    QCOMPARE(v.ClampCordlessIndex(0), 0);
    QCOMPARE(v.ClampCordlessIndex(1), 0);
    QCOMPARE(v.ClampPbxIndex(15), 15);
    QCOMPARE(v.ClampPbxIndex(16), 0);
    QCOMPARE(v.ClampPbxIndex(-3), 0);
}

void TestVersions::fillPbx_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("3 with flag") << 3 << true << 6 << 15;
    QTest::newRow("3 without flag") << 3 << false << 12 << 15;
    QTest::newRow("4") << 4 << false << 0 << 15;
    QTest::newRow("0 without flag") << 0 << false << 0 << 14;
    QTest::newRow("0 with flag") << 0 << true << 0 << 15;
    QTest::newRow("1") << 1 << false << 2 << 15;
    QTest::newRow("2") << 2 << false << 7 << 15;
}

void TestVersions::fillPbx() {
    QFETCH(int, mode);
    QFETCH(bool, flag);
    QFETCH(int, first);
    QFETCH(int, last);
    TVer v;
    QStringList items{"old entry"};
    v.FillPbxVersions(items, mode, flag);
    QCOMPARE(items, v.PbxVersions.mid(first, last - first + 1));
}

void TestVersions::fillCordless() {
    TVer v;
    QStringList items{"old"};
    v.FillCordlessVersions(items, 5, false, 3);
    QVERIFY(items.isEmpty());
    v.FillCordlessVersions(items, 12, false, 3);
    QCOMPARE(items, QStringList{"V7.0"});
    v.FillCordlessVersions(items, 6, true, 3);
    QCOMPARE(items, QStringList{"V7.0"});
    v.FillCordlessVersions(items, 16, true, 3);
    QVERIFY(items.isEmpty());
    v.FillCordlessVersions(items, 9, false, 4);
    QCOMPARE(items, (QStringList{"V3.0", "V7.0"}));
    v.FillCordlessVersions(items, 16, false, 4);
    QVERIFY(items.isEmpty());
}

void TestVersions::fillCordlessNet() {
    TVer v;
    QStringList items;
    v.FillCordlessVersionsNet(items, 0, false, 4);
    QCOMPARE(items, QStringList{"V2.1"});
    v.FillCordlessVersionsNet(items, 1, false, 4);
    QCOMPARE(items, (QStringList{"V2.1", "V2.2"}));
    for (int code : {2, 3, 5}) {
        v.FillCordlessVersionsNet(items, code, false, 4);
        QCOMPARE(items, (QStringList{"V2.2", "V2.3"}));
    }
    // A start without parameters offers "V2.3 EN"; "/V30" and "/V70" take it away.
    v.FillCordlessVersionsNet(items, 4, false, 4);
    QCOMPARE(items, (QStringList{"V2.2", "V2.3", "V2.3 EN"}));
    Program().RemoveSwitch(Switch::EnhancedVersion);
    TVer(Program()).FillCordlessVersionsNet(items, 4, false, 4);
    QCOMPARE(items, (QStringList{"V2.2", "V2.3"}));
    Program().AddSwitch(Switch::EnhancedVersion);
    TVer(Program()).FillCordlessVersionsNet(items, 4, false, 4);
    QCOMPARE(items, (QStringList{"V2.2", "V2.3", "V2.3 EN"}));
    v.FillCordlessVersionsNet(items, 6, false, 4);
    QVERIFY(items.isEmpty());
}

QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
