// Names of the PBX and cordless version codes and the lists the version dialogs offer.
#include "core/base/BuildProfile.h"
#include "core/base/ProgramContext.h"
#include "core/generate/Versions.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace cordavo;

// Checks build a TVer and compare its names, codes and filled lists with fixed values. A TVer gets
// its lists from the switches the program has when it is constructed, so a test sets the switches
// first and then makes a new TVer. Tests named "older" stack an OlderProgram on the environment
// from init and expect the shorter lists.
class TestVersions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this before each test function and again before each data row, so a switch changed
    // by one test does not reach the next. The environment must stand before the switch is added,
    // because the tests read the program context it sets up.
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
    void olderBuildLists();
    void olderFillPbx_data();
    void olderFillPbx();
    void olderFillCordless_data();
    void olderFillCordless();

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
    // An index outside 0 to 15 gives an empty name, on both sides of the range.
    QCOMPARE(v.PbxVersionName(16), QString());
    QCOMPARE(v.PbxVersionName(-1), QString());
    // The lookup ignores case. An unknown name gives 0, which is also the index of "V 3.4", so a
    // caller cannot tell a miss from a hit on the first entry.
    QCOMPARE(v.PbxVersionIndex("talvex v4.0"), 9);
    QCOMPARE(v.PbxVersionIndex("Norvane V8"), 13);
    QCOMPARE(v.PbxVersionIndex("Norvane V9"), 0);
}

// Both "V2.3" and "V2.3 Standard" give code 2. Unlike the PBX lookup this one heeds case and
// reports a miss as -1, so "v7.0" fails although "V7.0" gives 7.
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

    // The way back from code to name is not symmetric: code 4 gives "V2.3", while "V2.3" reads as
    // code 2. These checks do not depend on the row and repeat with each one.
    QString n = "unchanged";
    v.CordlessVersionName(4, n);
    QCOMPARE(n, QString("V2.3"));
    // Codes without a name leave the output string as it was, so a caller has to preset it. The
    // text is set again in each pass to show that.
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
    // With both switches set the newer generation wins: older alone gives V3.0, both give V7.0. A
    // new TVer is built after each change to pick up the switches.
    Program().SetSwitch(Switch::OlderGeneration, true);
    QCOMPARE(TVer(Program()).CordlessVersions, QStringList{"V3.0"});
    Program().SetSwitch(Switch::NewerGeneration, true);
    QCOMPARE(TVer(Program()).CordlessVersions, QStringList{"V7.0"});
    Program().SetSwitch(Switch::OlderGeneration, false);
    {
        // The older program never asks bit 19: /V30 /V70 still give its own generation's lists.
        test::TestEnvironment older(BuildProfile::OlderBuild());
        // Both switches are set here as well, yet the result is V3.0, the opposite of the same
        // pair in the newer build above.
        Program().AddSwitch(Switch::OlderGeneration);
        Program().AddSwitch(Switch::NewerGeneration);
        QCOMPARE(TVer(Program()).CordlessVersions, QStringList{"V3.0"});
        QVERIFY(!OwnGenerationIsNewer(Program()));
    }
    // v was built before the scope, with one cordless name and 16 PBX names. An index past the end
    // or below zero falls back to 0 and not to the nearest valid entry: 16 becomes 0, not 15.
    QCOMPARE(v.ClampCordlessIndex(0), 0);
    QCOMPARE(v.ClampCordlessIndex(1), 0);
    QCOMPARE(v.ClampPbxIndex(15), 15);
    QCOMPARE(v.ClampPbxIndex(16), 0);
    QCOMPARE(v.ClampPbxIndex(-3), 0);
}

// first and last are inclusive indexes into PbxVersions. The flag moves the start in mode 3 (6
// instead of 12) and the end in mode 0 (15 instead of 14).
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
    // The stale entry shows that filling replaces the list and does not append to it.
    QStringList items{"old entry"};
    v.FillPbxVersions(items, mode, flag);
    // Both ends count, hence the + 1: for 12 to 15 this is mid(12, 4).
    QCOMPARE(items, v.PbxVersions.mid(first, last - first + 1));
}

// The arguments after the list are code, flag and mode. The same list is reused throughout, so
// each result also shows that the previous content was dropped, even when nothing is offered. Mode
// 3 gives at most V7.0 here, mode 4 offers both generations for code 9, and code 16 gives nothing
// in either.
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
    // Code and mode stay the same in these calls, so the switch alone decides about "V2.3 EN".
    // Setting it again brings the entry back.
    Program().RemoveSwitch(Switch::EnhancedVersion);
    TVer(Program()).FillCordlessVersionsNet(items, 4, false, 4);
    QCOMPARE(items, (QStringList{"V2.2", "V2.3"}));
    Program().AddSwitch(Switch::EnhancedVersion);
    TVer(Program()).FillCordlessVersionsNet(items, 4, false, 4);
    QCOMPARE(items, (QStringList{"V2.2", "V2.3", "V2.3 EN"}));
    v.FillCordlessVersionsNet(items, 6, false, 4);
    QVERIFY(items.isEmpty());
}

namespace {

// The lists cordavo3 makes at its start: its own generation's switch set, the newer one's not.
struct OlderProgram {
    // Members are built before the constructor body runs, so the switches below go into the older
    // program's context and not into the one from init. Keep the object alive as long as lists are
    // made from it.
    test::TestEnvironment env{BuildProfile::OlderBuild()};
    OlderProgram() {
        Program().RemoveSwitch(Switch::NewerGeneration);
        Program().AddSwitch(Switch::OlderGeneration);
    }
    // Builds a new TVer on each call from the switches set at that moment.
    TVer Lists() const { return TVer(Program()); }
};

} // namespace

// The older build knows 13 names, so 12 is the last valid index and 13 falls back to 0. Its last
// entry is spelled "Norvane V7.0"; the newer build's "Norvane V7" is therefore not found and gives
// 0. Lookup ignores case but needs the full text.
void TestVersions::olderBuildLists() {
    OlderProgram p;
    const TVer v = p.Lists();
    QCOMPARE(v.PbxVersions.size(), 13);
    QCOMPARE(v.PbxVersionName(12), QString("Norvane V7.0"));
    QCOMPARE(v.PbxVersionName(11), QString("Talvex V6.0"));
    QCOMPARE(v.PbxVersionName(13), QString());
    QCOMPARE(v.PbxVersionIndex("Norvane V7"), 0);
    QCOMPARE(v.PbxVersionIndex("norvane v7.0"), 12);
    QCOMPARE(v.ClampPbxIndex(13), 0);
    QCOMPARE(v.ClampPbxIndex(12), 12);
    QCOMPARE(v.CordlessVersions, QStringList{"V3.0"});
}

// Rows give the first and last name instead of indexes. The flag works differently from the newer
// build: in mode 2 it moves the end from Talvex V6.0 to Norvane V7.0, and in mode 3 it changes
// nothing.
void TestVersions::olderFillPbx_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("2 without flag") << 2 << false << "Talvex V2.0"
                                    << "Talvex V6.0";
    QTest::newRow("2 with flag") << 2 << true << "Talvex V2.0"
                                 << "Norvane V7.0";
    QTest::newRow("3 without flag") << 3 << false << "Talvex V1.0"
                                    << "Norvane V7.0";
    QTest::newRow("3 with flag") << 3 << true << "Talvex V1.0"
                                 << "Norvane V7.0";
    QTest::newRow("4") << 4 << false << "V 3.4"
                       << "Norvane V7.0";
    QTest::newRow("0 without flag") << 0 << false << "V 3.4"
                                    << "Talvex V6.0";
    QTest::newRow("1") << 1 << false << "Pexon V2.0 (<06)"
                       << "Norvane V7.0";
}

void TestVersions::olderFillPbx() {
    QFETCH(int, mode);
    QFETCH(bool, flag);
    QFETCH(QString, first);
    QFETCH(QString, last);
    OlderProgram p;
    QStringList items{"old entry"};
    p.Lists().FillPbxVersions(items, mode, flag);
    // Comparing the ends by name comes first for a reason: PbxVersionIndex turns an unknown name
    // into 0, so a misspelled row could otherwise shift the slice below unnoticed. Rows must
    // expect at least one entry, as first() and last() need a list that is not empty.
    QCOMPARE(items.first(), first);
    QCOMPARE(items.last(), last);
    const TVer v = p.Lists();
    QCOMPARE(items, v.PbxVersions.mid(v.PbxVersionIndex(first),
                                      v.PbxVersionIndex(last) - v.PbxVersionIndex(first) + 1));
}

// In mode 2 the flag matters at code 12: without it the list is V3.0, with it V7.0. Mode 4 offers
// V3.0 for codes 6 and 7 and both generations from 8 to 12. Code 13 gives an empty list in both
// modes.
void TestVersions::olderFillCordless_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("items");
    const QStringList own{"V3.0"};
    const QStringList both{"V3.0", "V7.0"};
    QTest::newRow("2, code 4, older") << 2 << 4 << true << QStringList{"V2.3 Standard", "V2.3 EN"};
    QTest::newRow("2, code 6, not older") << 2 << 6 << false << QStringList();
    QTest::newRow("2, code 7") << 2 << 7 << false << own;
    QTest::newRow("2, code 11, older") << 2 << 11 << true << own;
    QTest::newRow("2, code 12") << 2 << 12 << false << own;
    QTest::newRow("2, code 12, upgrade") << 2 << 12 << true << QStringList{"V7.0"};
    QTest::newRow("2, code 3") << 2 << 3 << true << QStringList();
    QTest::newRow("2, code 13") << 2 << 13 << true << QStringList();
    QTest::newRow("4, code 6") << 4 << 6 << false << own;
    QTest::newRow("4, code 7") << 4 << 7 << false << own;
    QTest::newRow("4, code 8") << 4 << 8 << false << both;
    QTest::newRow("4, code 11") << 4 << 11 << false << both;
    QTest::newRow("4, code 12") << 4 << 12 << false << both;
    QTest::newRow("4, code 13") << 4 << 13 << false << QStringList();
}

void TestVersions::olderFillCordless() {
    QFETCH(int, mode);
    QFETCH(int, code);
    QFETCH(bool, flag);
    QFETCH(QStringList, items);
    OlderProgram p;
    QStringList got{"old"};
    // The call takes code, flag, mode, while the columns run mode, code, flag.
    p.Lists().FillCordlessVersions(got, code, flag, mode);
    QCOMPARE(got, items);
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
