/*
 * Runs command lines through ParseSwitches and checks what that leaves in Program(): the 32-bit
 * switch word, the joined command-line text, the working directory and the language entry in
 * ZDV.INI. Test functions set up a TestEnvironment and a ScriptedUserInterface first and parse
 * afterwards, because parsing reads files, stores settings and shows notices. Expected words are
 * written as changes to one of two start values, one per build profile, so a row shows which bits
 * its switches add or remove.
 */
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "platform/files/IniFile.h"
#include "platform/os/Registry.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Qt Test finds the cases through the meta-object, so a new case has to be a private slot. Its
// table, if it has one, carries the same name plus _data, and the case then runs once per row.
class TestSwitches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bits_data();
    void bits();
    void languageFile_data();
    void languageFile();
    void unusedBits();
    void runTimeBits();
    void workingDirCreatedAtParse_data();
    void workingDirCreatedAtParse();
};

namespace {
// Skipping empty parts turns an empty line into an empty list, not a list with one empty argument.
// Blanks split without regard to quotes, so a path in a row must not contain one.
QStringList args(const QString& line) {
    return line.split(' ', Qt::SkipEmptyParts);
}
// The word left by an empty command line: 0x80000 is bit 19, 0xC000 bits 14 and 15, 0x300 bits 8
// and 9, 0x4 bit 2. Some rows clear bits from it, since certain switches turn a default off.
constexpr quint32 kNone = 0x8C304;      // cordavo7: bits 2, 8, 9, 14, 15, 19
constexpr quint32 kOlderNone = 0x4C304; // cordavo3: bits 2, 8, 9, 14, 15, 18
// n must stay within 0 to 31, as a wider shift of a 32-bit value is undefined.
quint32 bit(int n) {
    return 1u << n;
}
} // namespace

// A name other than cordavo3, even a misspelt one, selects the newer profile.
const BuildProfile& profileOf(const QString& program) {
    return program == "cordavo3" ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild();
}

// Every row runs for both programs: the older one starts from bit 18 where the newer has 19.
void TestSwitches::bits_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<quint32>("expected");
    // One command line with both expected words, so a row cannot be added for one program and
    // forgotten for the other.
    struct Row {
        const char* name;
        const char* line;
        quint32 newer; // cordavo7, from kNone
        quint32 older; // cordavo3, from kOlderNone
    };
    // /V30 and /V70 both clear bit 8; whether 18 or 19 is added depends on the start word and on
    // the other switch. With both given, the newer 0x8C304 drops to 0x8C204 and bit 18 makes it
    // 0xCC204; the older 0x4C304 drops to 0x4C204 and bit 19 brings it to the same 0xCC204. For
    // the older program /V70 alone leaves bit 19 clear.
    const quint32 e = bit(8), o = bit(18), n = bit(19);
    const Row rows[] = {
        {"none", "", kNone, kOlderNone},
        {"dev", "/DEV", kNone | bit(1), kOlderNone | bit(1)},
        {"lower-case trace", "/trace", kNone | bit(13), kOlderNone | bit(13)},
        {"nowts", "/NOWTS", kNone & ~bit(2), kOlderNone & ~bit(2)},
        {"V30", "/V30", (kNone & ~e) | o, kOlderNone & ~e},
        {"V70", "/v70", kNone & ~e, kOlderNone & ~e},
        {"V30 and V70", "/V30 /V70", (kNone & ~e) | o, (kOlderNone & ~e) | n},
        {"V70 and V30: the steps' order, not the arguments'", "/V70 /V30", (kNone & ~e) | o,
         (kOlderNone & ~e) | n},
        {"ENH and JT6100 change nothing", "/ENH /JT6100", kNone, kOlderNone},
        {"silent with launch file", "/SilentMode Launch.xml", kNone | bit(22), kOlderNone | bit(22)},
        {"a switch inside the launch file's path does not count", "/SilentMode runs/V30/Launch.xml",
         kNone | bit(22), kOlderNone | bit(22)},
        {"nor a folder named DEV or NOWTS", "/SILENTMODE /home/DEV/NOWTS/Launch.xml", kNone | bit(22),
         kOlderNone | bit(22)},
        {"a longer word is no switch", "/ENGLISH /V301", kNone, kOlderNone},
        {"switches joined in one argument are none", "/NOPOLL/UPV312", kNone, kOlderNone},
        {"upv362", "/UPV362", kNone | bit(6), kOlderNone | bit(6)},
        {"quer tln", "/QUER /TLN", kNone | bit(0) | bit(3), kOlderNone | bit(0) | bit(3)},
        {"pin, check, info", "/QMXPINDEF /NOLINKORACHECK /NOINFO", kNone | bit(7) | bit(11) | bit(12),
         kOlderNone | bit(7) | bit(11) | bit(12)},
        {"nothai ports", "/NOTHAI /PORTS_152", kNone & ~bit(14) & ~bit(15), kOlderNone & ~bit(14) & ~bit(15)},
        {"no switch at all", "hello world", kNone, kOlderNone},
    };
    for (const Row& r : rows) {
        // Values must be streamed in the order and with the types of the columns above.
        QTest::addRow("cordavo7: %s", r.name) << "cordavo7" << r.line << r.newer;
        QTest::addRow("cordavo3: %s", r.name) << "cordavo3" << r.line << r.older;
    }
}

void TestSwitches::bits() {
    QFETCH(QString, program);
    QFETCH(QString, commandLine);
    QFETCH(quint32, expected);
    // The profile has to be in place before parsing because it decides the start word.
    TestEnvironment env(profileOf(program));
    ScriptedUserInterface ui;
    ParseSwitches(args(commandLine));
    // Compared as hexadecimal text so that a failure message shows the bits.
    QCOMPARE(QString::number(Program().SwitchWord(), 16), QString::number(expected, 16));
    // The arguments are kept upper-cased and joined without a separator: /V30 /V70 becomes
    // /V30/V70.
    QCOMPARE(Program().CommandLineText, args(commandLine).join(QString()).toUpper());
    // Every named switch agrees with the word.
    for (int b = 0; b < 32; ++b)
        if (b != 16 && b != 17 && b < 24) QCOMPARE(Program().IsSwitchSet(Switch(b)), bool(expected & bit(b)));
}

void TestSwitches::languageFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("english");
    // The explicit QByteArray is needed: a plain literal would be streamed as a QString and not
    // match the column type.
    QTest::newRow("English") << QByteArray("English\r\n") << "" << true;
    QTest::newRow("engl anywhere, any case") << QByteArray("lang=ENGLISCH\n") << "" << true;
    QTest::newRow("only first line counts") << QByteArray("Deutsch\nEnglish\n") << "" << false;
    QTest::newRow("German") << QByteArray("Deutsch") << "" << false;
    // The switch wins over the file: Deutsch alone gives false, with /ENG the result is true.
    QTest::newRow("German file, ENG switch") << QByteArray("Deutsch") << "/ENG" << true;
}

void TestSwitches::languageFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, commandLine);
    QFETCH(bool, english);
    TestEnvironment env;
    ScriptedUserInterface ui;
    // The language file has to exist before ParseSwitches looks for it in the program folder.
    QVERIFY(TestEnvironment::WriteFile(env.ProgramDir() + "ZdvLang.txt", content));
    ParseSwitches(args(commandLine));
    QCOMPARE(Program().IsSwitchSet(Switch::English), english);
    // English is written into the settings file at once; German leaves the file alone.
    const IniFile ini(Program().WorkDir + "ZDV.INI");
    // A missing entry reads as an empty string, which is how the German rows show that nothing was
    // written.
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
    // Adding bit 21 turns 0x8C304 into 0x28C304. Clearing it must bring back exactly the start
    // word, which shows that the other bits are left alone.
    Program().AddSwitch(Switch::NetUpgradeRun);
    QVERIFY(Program().IsSwitchSet(Switch::NetUpgradeRun));
    QCOMPARE(Program().SwitchWord(), kNone | bit(21));
    Program().SetSwitch(Switch::NetUpgradeRun, false);
    QVERIFY(!Program().IsSwitchSet(Switch::NetUpgradeRun));
    QCOMPARE(Program().SwitchWord(), kNone);
}

void TestSwitches::workingDirCreatedAtParse_data() {
    QTest::addColumn<QString>("program");
    // The prefix is what the notice must begin with; an empty one means it starts directly with
    // the sentence about the working directory.
    QTest::addColumn<QString>("prefix");
    QTest::newRow("cordavo7") << "cordavo7"
                              << "First Install (default): ";
    QTest::newRow("cordavo3: the key is made on opening") << "cordavo3"
                                                          << "";
}

// A first start: the default folder is stored and made, and the notice names it.
void TestSwitches::workingDirCreatedAtParse() {
    QFETCH(QString, program);
    QFETCH(QString, prefix);
    TestEnvironment env(profileOf(program));
    ScriptedUserInterface ui;
    // The missing key is what makes this a first start, so it is checked before parsing stores
    // anything.
    QVERIFY(!Registry::KeyExists(kSettingsKey));
    ParseSwitches({}); // terminal-server mode: %USERPROFILE%/Cordavo
    QVERIFY(QDir(env.Home() + "/Cordavo").exists());
    QCOMPARE(Program().WorkDir, env.Home() + "/Cordavo/");
    // The registry keeps the variable unexpanded, while WorkDir holds the expanded path; both end
    // in a slash.
    QCOMPARE(Registry::ReadString(kSettingsKey, kWorkDirValue), QString("%USERPROFILE%/Cordavo/"));
    QCOMPARE(ui.Messages().size(), 1);
    const QString text = ui.Messages().first().text;
    QVERIFY2(text.startsWith(prefix + "Cordavo sets working directory to " + env.Home() + "/Cordavo"),
             qPrintable(text));
    QCOMPARE(ui.Messages().first().caption, QString("Cordavo 7.0.50"));
}

// The macro supplies main() without needing a display. The moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSwitches)
#include "tst_switches.moc"
