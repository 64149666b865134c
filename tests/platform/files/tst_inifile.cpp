/*
 * Checks reading and writing of INI files through IniFile, and the path helpers that find entries
 * without regard to letter case. Tests with a _data companion run once per row. Those that touch
 * the disk build their own TestEnvironment and stay below its root, so nothing carries over
 * between rows or tests. Reading and writing start from the same sample text; the writing test
 * lets its IniFile go out of scope before it looks at the file and opens it again.
 */
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readRules_data();
    void readRules();
    void writeKeepsLayout();
    void missingFileAndFailedWrite();
    void resolvePath_data();
    void resolvePath();
    void joinPath();
};

namespace {
// Line ends are mixed on purpose: CRLF at first, bare LF in the last section. The Path value holds
// a backslash followed by the letter n, which a reader that decodes escapes would turn into a line
// break.
const QByteArray kSample = "; settings\r\n"
                           "[Properties]\r\n"
                           "LANGUAGE = 1\r\n"
                           "Name=  Zentrale Nord  \r\n"
                           "Quoted=\"a;b\"\r\n"
                           "Hex=$1F\r\n"
                           "Hex2=0x10\r\n"
                           "Flag=7\r\n"
                           "Zero=0\r\n"
                           "Bad=abc\r\n"
                           "Path=C:\\Cordavo\\n\r\n"
                           "\r\n"
                           "[desktop]\n"
                           "Info=1\n";
} // namespace

// The number and flag columns are what the reads return with the defaults -1 and false, so a row
// with -1 and false expects the fallback.
void TestIniFile::readRules_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("flag");
    QTest::newRow("case-insensitive section and key") << "PROPERTIES" << "language" << "1" << 1 << true;
    QTest::newRow("blanks trimmed, inner kept") << "Properties" << "Name" << "Zentrale Nord" << -1 << false;
    QTest::newRow("quotes kept as written") << "Properties" << "Quoted" << "\"a;b\"" << -1 << false;
    // The dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
    QTest::newRow("dollar hex") << "Properties" << "Hex" << "$1F" << 31 << true;
    QTest::newRow("0x hex") << "Properties" << "hex2" << "0x10" << 16 << true;
    QTest::newRow("any non-zero is true") << "Properties" << "Flag" << "7" << 7 << true;
    // The number 0 differs from the default -1, which shows that the value was parsed and not
    // replaced by the fallback.
    QTest::newRow("zero is false") << "Properties" << "Zero" << "0" << 0 << false;
    QTest::newRow("not a number gives default") << "Properties" << "Bad" << "abc" << -1 << false;
    QTest::newRow("no escaping") << "Properties" << "Path" << "C:\\Cordavo\\n" << -1 << false;
    QTest::newRow("LF-only lines") << "Desktop" << "INFO" << "1" << 1 << true;
    QTest::newRow("missing key") << "Desktop" << "Nope" << "" << -1 << false;
    QTest::newRow("missing section") << "Nope" << "Info" << "" << -1 << false;
}

void TestIniFile::readRules() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(bool, flag);
    TestEnvironment env;
    const QString path = env.Root() + "/ZDV.INI";
    QVERIFY(TestEnvironment::WriteFile(path, kSample));
    const IniFile ini(path);
    QCOMPARE(ini.ReadString(section, key), text);
    // No value in the sample is -1, so this default cannot be mistaken for a parsed number.
    QCOMPARE(ini.ReadInteger(section, key, -1), number);
    QCOMPARE(ini.ReadBool(section, key, false), flag);
}

void TestIniFile::writeKeepsLayout() {
    TestEnvironment env;
    const QString path = env.Root() + "/ZDV.INI";
    QVERIFY(TestEnvironment::WriteFile(path, kSample));
    {
        // The inner block ends the object's life before the file is read back; its destructor does
        // the saving, as UpdateFile is not called here.
        IniFile ini(path);
        ini.WriteString("properties", "LANGUAGE", "0"); // existing key, other case: keeps the key's spelling
        // Matches the existing [desktop] section despite the case; the new key goes to that
        // section's end and true is stored as 1.
        ini.WriteBool("Desktop", "Main", true);
        ini.WriteInteger("New", "Count", 42);
        ini.DeleteKey("Properties", "Bad");
        // A line break would plant another entry: refused, the old value stays.
        ini.WriteString("Properties", "Name", "x\r\n[Evil]\r\nKey=1");
        // Here the line break sits in the section name, which is refused just like one in a value.
        ini.WriteString("Evil\nKey", "K", "v");
        QVERIFY(ini.IsDirty());
    } // written when the object goes
    const QString text = QString::fromUtf8(TestEnvironment::ReadFile(path));
    // Only the changed line is written anew: "LANGUAGE = 1" becomes "LANGUAGE=0" without its
    // blanks, while the Name line keeps its own, which also proves that the refused write left it
    // alone.
    QVERIFY(text.startsWith("; settings\r\n[Properties]\r\nLANGUAGE=0\r\nName=  Zentrale Nord  \r\n"));
    QVERIFY(!text.contains("Bad="));
    QVERIFY(!text.contains("Evil"));
    // The sample's LF-only lines come back with CRLF, since saving uses one line end throughout.
    QVERIFY(text.contains("[desktop]\r\nInfo=1\r\nMain=1\r\n"));
    QVERIFY(text.endsWith("[New]\r\nCount=42\r\n"));
    const IniFile again(path);
    // Names are listed in file order and in the file's spelling, not in that of the write calls.
    QCOMPARE(again.ReadSections(), QStringList({"Properties", "desktop", "New"}));
    QCOMPARE(again.ReadSection("DESKTOP"), QStringList({"Info", "Main"}));
    QVERIFY(again.ValueExists("new", "count"));
    QVERIFY(!again.IsDirty());
}

void TestIniFile::missingFileAndFailedWrite() {
    TestEnvironment env;
    IniFile ini(env.Root() + "/none/ZDV.INI");
    QCOMPARE(ini.ReadString("A", "B", "def"), QString("def"));
    ini.WriteString("A", "B", "x");
    QVERIFY(!ini.UpdateFile()); // the folder does not exist
    // A failed save keeps the change pending instead of counting it as stored.
    QVERIFY(ini.IsDirty());
    QVERIFY(!QFile::exists(env.Root() + "/none/ZDV.INI"));
}

void TestIniFile::resolvePath_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("existing exact") << "Data/User12.DB/tables.sqlite" << "Data/User12.DB/tables.sqlite";
    QTest::newRow("other case") << "DATA/user12.db/TABLES.SQLITE" << "Data/User12.DB/tables.sqlite";
    QTest::newRow("missing leaf keeps spelling") << "data/USER12.db/Delta.ZDV" << "Data/User12.DB/Delta.ZDV";
    // Resolving stops at the first part without a match: data becomes Data, User13.DB is not
    // there, and everything from it on stays as given.
    QTest::newRow("missing folder keeps rest") << "data/User13.DB/GLOBAL" << "Data/User13.DB/GLOBAL";
    QTest::newRow("trailing slash kept") << "data/user12.db/" << "Data/User12.DB/";
    QTest::newRow("hidden entry") << "data/.HIDDEN" << "Data/.hidden";
    // Upper-case letters sort before lower-case ones, so the order is TWICE, Twice, twice. The
    // given spelling equals none of them, so no exact match decides.
    QTest::newRow("of several spellings the first in order") << "data/tWICE" << "Data/TWICE";
}

void TestIniFile::resolvePath() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    TestEnvironment env;
    QVERIFY(TestEnvironment::WriteFile(env.Root() + "/Data/User12.DB/tables.sqlite", "x"));
    // The three spellings are separate files only on a case-sensitive file system, which the last
    // data row relies on.
    for (const char* name : {"/Data/.hidden", "/Data/twice", "/Data/TWICE", "/Data/Twice"})
        QVERIFY(TestEnvironment::WriteFile(env.Root() + name, "x"));
    QCOMPARE(ResolvePath(env.Root() + "/" + given), env.Root() + "/" + expected);
    // For rows with a missing leaf or folder both sides are false, so this covers absent paths as
    // well.
    QCOMPARE(PathExists(env.Root() + "/" + given), QFile::exists(env.Root() + "/" + expected));
}

void TestIniFile::joinPath() {
    QCOMPARE(JoinPath("a", "b"), QString("a/b"));
    QCOMPARE(JoinPath("a/", "/b"), QString("a/b"));
    QCOMPARE(JoinPath("a/", "b"), QString("a/b"));
    // An empty left part adds no slash; "/b" would turn a relative path into an absolute one.
    QCOMPARE(JoinPath("", "b"), QString("b"));
    QCOMPARE(WithTrailingSlash("a"), QString("a/"));
    QCOMPARE(WithoutTrailingSlash("a//"), QString("a"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
