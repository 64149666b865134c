// The handset data of USER refreshed from the PBX's handset containers, through the work file and the
// simulator, in both command languages.
#include "core/base/ProtocolFiles.h"
#include "core/upload/HandsetContainers.h"
#include "core/upload/ProtocolRecord.h"
#include "core/upload/WorkFileRun.h"
#include "platform/store/FolderDatabase.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/SubscriberNodeFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QByteArray Bytes(const QList<int>& values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Handset containers of board 5 (LTU 10, slot 1): port 88 (subscriber 4101) fully set, port 101 only holds
// a deleted subscriber's row, port 89 (4102) sends nothing but fillers.
void LoadContainers(PbxSimulator& sim) {
    sim.SetContainerBytes("PPAC", 10, 1, 0, Bytes({1, 2, 3, 4, 5, 6, 7, 8}), 88);
    sim.SetContainerBytes("PPAC", 10, 1, 15, Bytes({1, 0, 1}), 88);
    sim.SetContainerBytes("PPAC", 10, 1, 21, Bytes({9, 8, 7, 6, 0xFF, 0xFF, 0xFF, 0xFF, 2}), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 0, Bytes({0x20, 4, 0}), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 3, Bytes({4, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1}), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 16, Bytes({1, 0x03, 0xE7, 0x00, 0x10}), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 37, Bytes({0x00, 0x05}), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 41, QByteArray(16, char(0xA5)), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 57, QByteArray("HANDY"), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 75, Bytes({1, 3}), 88);
    sim.SetContainerBytes("PPSC", 10, 1, 0, Bytes({0x01}), 101);
    sim.SetContainerBytes("PPSC", 10, 1, 80, Bytes({0xFF}), 89);
}

} // namespace

class TestHandsetContainers : public QObject {
    Q_OBJECT
private slots:
    void refreshStoresTheHandsetData_data();
    void refreshStoresTheHandsetData();
    void malformedAnswerChangesNothing_data();
    void malformedAnswerChangesNothing();
    void failedRunReadsNoOldAnswer();
    void handsetTypes_data();
    void handsetTypes();
    void olderProgramReadsNoEcoBytes();
};

void TestHandsetContainers::refreshStoresTheHandsetData_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << 0;
    QTest::newRow("English") << 1;
}

void TestHandsetContainers::refreshStoresTheHandsetData() {
    QFETCH(int, language);
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    n.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    n.Exec("UPDATE USER SET PP_AC_UAK_SELECT = 1 WHERE Rufnummer = '4101'");
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    LoadContainers(pbx.sim);
    const QString before4102 = n.UserField("4102", "PT_CAP") + "|" + n.UserField("4102", "PP_TYPE");
    const QString before4160 = n.UserField("-4160", "PP_TYPE");

    const HandsetRefreshResult r = RefreshHandsetData(n.NodeDir(), false, &pbx.link);
    QVERIFY(r.Ran);
    QVERIFY(r.Changed);
    QVERIFY(!r.Failed); // a record without its subscriber is told, not a failure
    QVERIFY2(r.Text.contains("Subscriber missing on port 10-1-101"), qPrintable(r.Text));
    const QStringList sent = pbx.sim.ReceivedLines();
    QVERIFY(sent.contains(language == 0 ? "AB-BRQB:CTYP=PPAC;" : "DISP-BRQB:CTYPE=PPAC;"));
    QVERIFY(sent.contains(language == 0 ? "AB-BRQB:CTYP=PPSC;" : "DISP-BRQB:CTYPE=PPSC;"));

    const QList<QPair<const char*, QString>> expected{{"QMX_PIN", "12345678"},
                                                      {"MCL_DTB", "1"},
                                                      {"User_MDC_Config", "0"},
                                                      {"SMS", "1"},
                                                      {"PP_AC_UAK_SELECT", "1"}, // "FF": kept
                                                      {"PP_ANMELDE_PIN", "9876"},
                                                      {"PP_AuthorityClass", "2"},
                                                      {"PP_TYPE", "3"},
                                                      {"Handset", "3"},
                                                      {"REGCNT", "4"},
                                                      {"DEREGFLAG", "0"},
                                                      {"IPUI_N", "4901234567891"},
                                                      {"OK_FLAG", "1"},
                                                      {"PT_CAP", "999"},
                                                      {"BRQ_CAP", "16"},
                                                      {"PP_LOC", "5"},
                                                      {"PP_UAK", QString("A5").repeated(16)},
                                                      {"PP_DEV_NAME", "HANDY"},
                                                      {"Eco_PPSC", "1"},
                                                      {"Enhanced_PPSC", "1"}};
    for (const auto& [field, value] : expected)
        QVERIFY2(n.UserField("4101", field) == value, field);
    // A container of fillers leaves the row as it was, but for the two bytes that "FF" marks as none.
    QCOMPARE(n.UserField("4102", "PT_CAP") + "|" + n.UserField("4102", "PP_TYPE"), before4102);
    QCOMPARE(n.UserField("4102", "Eco_PPSC"), QString("255"));
    QCOMPARE(n.UserField("-4160", "PP_TYPE"), before4160); // the deleted subscriber's row gets nothing
}

void TestHandsetContainers::malformedAnswerChangesNothing_data() {
    refreshStoresTheHandsetData_data();
}

// Bad hex, a cut row, a position the node does not have and a garbled header: each record is reported
// and nothing is written.
void TestHandsetContainers::malformedAnswerChangesNothing() {
    QFETCH(int, language);
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    n.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    SimulatedPbx pbx(n.Env().Root());
    for (const char* prefix : {"AB-BRQB:CTYP=PP", "DISP-BRQB:CTYPE=PP"})
        pbx.sim.OverrideAnswer(prefix, "BadHandsetContainers");
    const QByteArray before = n.DatabaseBytes();

    const HandsetRefreshResult r = RefreshHandsetData(n.NodeDir(), false, &pbx.link);
    QVERIFY(r.Ran);
    QVERIFY(!r.Changed);
    QCOMPARE(n.DatabaseBytes(), before);
    QCOMPARE(r.Text.count("10-1-88: fehlerhafter Datensatz"), 2);
    QCOMPARE(r.Text.count("10-1-89: fehlerhafter Datensatz"), 2);
    QCOMPARE(r.Text.count("99-1-88: keine Baugruppe"), 2);
    QCOMPARE(r.Text.count("ohne gültige Position"), 2);
}

// A run the PBX stops (here: restart) leaves the protocol files of an earlier run unread.
void TestHandsetContainers::failedRunReadsNoOldAnswer() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    LoadContainers(pbx.sim);
    QVERIFY(RefreshHandsetData(n.NodeDir(), false, &pbx.link).Changed);
    // Offline, the answers of the last run are read again and nothing is sent.
    n.Exec("UPDATE USER SET PT_CAP = '0' WHERE Rufnummer = '4101'");
    const int received = int(pbx.sim.ReceivedLines().size());
    const HandsetRefreshResult offline = RefreshHandsetData(n.NodeDir(), true, &pbx.link);
    QVERIFY(!offline.Ran);
    QVERIFY(!offline.Failed);
    QCOMPARE(n.UserField("4101", "PT_CAP"), QString("999"));
    QCOMPARE(int(pbx.sim.ReceivedLines().size()), received);

    n.Exec("UPDATE USER SET PT_CAP = '0' WHERE Rufnummer = '4101'");
    pbx.sim.OverrideAnswer("AB-BRQB", "Restart");
    const HandsetRefreshResult r = RefreshHandsetData(n.NodeDir(), false, &pbx.link);
    QVERIFY(!r.Changed);
    QVERIFY(r.Failed);
    QCOMPARE(n.UserField("4101", "PT_CAP"), QString("0"));
    // Told once, in the text the caller shows.
    QVERIFY(!ui.Texts().join("\n").contains("Restart der Pexon"));
    QVERIFY(r.Text.contains("Restart der Pexon"));
}

void TestHandsetContainers::handsetTypes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::newRow("32") << "32"
                        << "3";
    QTest::newRow("01") << "01"
                        << "0";
    QTest::newRow("16") << "16"
                        << "1";
    QTest::newRow("00") << "00"
                        << "2";
    QTest::newRow("05") << "05"
                        << "1";
}

void TestHandsetContainers::handsetTypes() {
    QFETCH(QString, code);
    QFETCH(QString, type);
    QCOMPARE(HandsetTypeFromCode(code), type);
}

// cordavo3 stops after the device name: bytes 75 and 76 keep what the row held, and a record that ends
// before them is no finding (cordavo7 counts it).
void TestHandsetContainers::olderProgramReadsNoEcoBytes() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    n.Exec("UPDATE GLOBAL SET AMO_LANG = 0");
    SimulatedPbx pbx(n.Env().Root());
    LoadContainers(pbx.sim);
    for (int fill : {88, 75}) {
        pbx.sim.SetFillLength("PPSC", fill);
        QVERIFY(!RefreshHandsetData(n.NodeDir(), false, &pbx.link).Failed); // the answers of the PBX kept
        n.Exec(
            "UPDATE USER SET Eco_PPSC = 7, Enhanced_PPSC = 0, PP_DEV_NAME = NULL WHERE Rufnummer = '4101'");
        FolderDatabase db(n.NodeDir());
        const ContainerParseReport older =
            ParsePpscLog(db, 0, ProtocolFileName(PrtPpsc), BuildProfile::OlderBuild());
        QCOMPARE(n.UserField("4101", "PP_DEV_NAME"), QString("HANDY"));
        QCOMPARE(n.UserField("4101", "Eco_PPSC") + "/" + n.UserField("4101", "Enhanced_PPSC"),
                 QString("7/0"));
        QCOMPARE(older.WithoutEnhancedData, 0);
        QVERIFY(!older.Text("PPSC").contains("position 75"));
        if (fill == 75) QVERIFY(ParsePpscLog(db, 0, ProtocolFileName(PrtPpsc)).WithoutEnhancedData > 0);
    }
}

QTEST_GUILESS_MAIN(TestHandsetContainers)
#include "tst_handsetcontainers.moc"
