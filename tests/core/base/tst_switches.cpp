#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "platform/files/IniFile.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestSwitches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bits_data();
    void bits();
    void languageFile_data();
    void languageFile();
    void unusedBits();
    void runTimeBits();
    void workingDirCreatedAtParse();
};

namespace {
QStringList args(const QString& line) {
    return line.split(' ', Qt::SkipEmptyParts);
}
constexpr quint32 kNone = 0x8C304; // bits 2, 8, 9, 14, 15, 19
quint32 bit(int n) {
    return 1u << n;
}
} // namespace

void TestSwitches::bits_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("none") << "" << kNone;
    QTest::newRow("dev") << "/DEV" << (kNone | bit(1));
    QTest::newRow("lower-case trace") << "/trace" << (kNone | bit(13));
    QTest::newRow("nowts") << "/NOWTS" << (kNone & ~bit(2));
    QTest::newRow("ENGLISH counts as ENG") << "/ENGLISH" << (kNone | bit(10));
    QTest::newRow("V301 counts as V30") << "/V301" << ((kNone & ~bit(8)) | bit(18));
    QTest::newRow("V30 and V70") << "/V30 /V70" << ((kNone & ~bit(8)) | bit(18));
    QTest::newRow("V70 alone") << "/V70" << (kNone & ~bit(8));
    QTest::newRow("ENH and JT6100 change nothing") << "/ENH /JT6100" << kNone;
    QTest::newRow("silent with launch file") << "/SilentMode Launch.xml" << (kNone | bit(22));
    QTest::newRow("launch file name is searched too")
        << "/SILENTMODE /devices.xml" << (kNone | bit(22) | bit(1));
    QTest::newRow("switches joined without separator") << "/NOPOLL/UPV312" << (kNone | bit(4) | bit(5));
    QTest::newRow("upv362") << "/UPV362" << (kNone | bit(6));
    QTest::newRow("quer tln") << "/QUER /TLN" << (kNone | bit(0) | bit(3));
    QTest::newRow("pin, check, info")
        << "/QMXPINDEF /NOLINKORACHECK /NOINFO" << (kNone | bit(7) | bit(11) | bit(12));
    QTest::newRow("nothai ports") << "/NOTHAI /PORTS_152" << (kNone & ~bit(14) & ~bit(15));
    QTest::newRow("no switch at all") << "hello world" << kNone;
}

void TestSwitches::bits() {
    QFETCH(QString, commandLine);
    QFETCH(quint32, expected);
    TestEnvironment env;
    ScriptedUserInterface ui;
    ParseSwitches(args(commandLine));
    QCOMPARE(QString::number(Program().SwitchWord(), 16), QString::number(expected, 16));
    QCOMPARE(Program().CommandLineText, args(commandLine).join(QString()).toUpper());
    // Every named switch agrees with the word.
    for (int b = 0; b < 32; ++b)
        if (b != 16 && b != 17 && b < 24) QCOMPARE(Program().IsSwitchSet(Switch(b)), bool(expected & bit(b)));
}

void TestSwitches::languageFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("english");
    QTest::newRow("English") << QByteArray("English\r\n") << "" << true;
    QTest::newRow("engl anywhere, any case") << QByteArray("lang=ENGLISCH\n") << "" << true;
    QTest::newRow("only first line counts") << QByteArray("Deutsch\nEnglish\n") << "" << false;
    QTest::newRow("German") << QByteArray("Deutsch") << "" << false;
    QTest::newRow("German file, ENG switch") << QByteArray("Deutsch") << "/ENG" << true;
}

void TestSwitches::languageFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, commandLine);
    QFETCH(bool, english);
    TestEnvironment env;
    ScriptedUserInterface ui;
    QVERIFY(TestEnvironment::WriteFile(env.ProgramDir() + "ZdvLang.txt", content));
    ParseSwitches(args(commandLine));
    QCOMPARE(Program().IsSwitchSet(Switch::English), english);
    // English is written into the settings file at once; German leaves the file alone.
    const IniFile ini(Program().WorkDir + "ZDV.INI");
    QCOMPARE(ini.ReadString("Properties", "LANGUAGE"), english ? QString("1") : QString());
}

void TestSwitches::unusedBits() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ParseSwitches(args("/DEV /TRACE /NOINFO /QUER /TLN"));
    // 16, 17 and everything above 22 are never set.
    QCOMPARE(Program().SwitchWord() & (bit(16) | bit(17) | 0xFF800000u), 0u);
}

void TestSwitches::runTimeBits() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ParseSwitches({});
    Program().AddSwitch(Switch::NetUpgradeRun);
    QVERIFY(Program().IsSwitchSet(Switch::NetUpgradeRun));
    QCOMPARE(Program().SwitchWord(), kNone | bit(21));
    Program().SetSwitch(Switch::NetUpgradeRun, false);
    QVERIFY(!Program().IsSwitchSet(Switch::NetUpgradeRun));
    QCOMPARE(Program().SwitchWord(), kNone);
}

void TestSwitches::workingDirCreatedAtParse() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ParseSwitches({}); // terminal-server mode: %USERPROFILE%/Cordavo
    QVERIFY(QDir(env.Home() + "/Cordavo").exists());
    QCOMPARE(Program().WorkDir, env.Home() + "/Cordavo/");
    QCOMPARE(ui.Messages().size(), 1); // the first-install notice
}

QTEST_GUILESS_MAIN(TestSwitches)
#include "tst_switches.moc"
