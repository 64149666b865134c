/*
 * Checks the functions that turn field values into German (language 0) and English (language 1)
 * command lines, take such lines apart again, and test or convert the values going into them. Most
 * checks are table-driven: a data slot lists inputs with the exact text expected, and its partner
 * slot runs once per row. The text must match to the character, so a change in spelling, order or
 * padding of a command shows up here. Refusals are observed in three ways: an error recorded by a
 * scripted user interface, a filled fault string, or a thrown CommandValueError. The file name and
 * text range helpers at the end are checked with direct calls.
 */
#include "core/base/Tools.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>
#include <functional>

using namespace cordavo;
using namespace cordavo::test;

using Builder = std::function<QString(int language)>;
// QTest keeps table cells as QVariant-style typed data, so a std::function type has to be declared
// as a metatype before it can be used as a column and fetched again.
Q_DECLARE_METATYPE(Builder)

class TestLiteralCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs slots by name: valueKinds_data() fills the table, then valueKinds() runs for
    // each row. Renaming one of a pair without the other leaves the test without its rows and
    // QFETCH without data.
    void valueKinds_data();
    void valueKinds();
    void cardBytes_data();
    void cardBytes();
    void nameText();
    void oneCommandPerLine_data();
    void oneCommandPerLine();
    void builders_data();
    void builders();
    void regen_data();
    void regen();
    void destination_data();
    void destination();
    void destinationRoundTrip_data();
    void destinationRoundTrip();
    void parseDestination();
    void refusedValues_data();
    void refusedValues();
    void listFieldsToCommaText();
    void copyCharRangeAndSplit();
    void makeUniqueFileName();
};

// Each lambda fixes the field values and leaves only the language open, so a single row can be
// built in German, in English and in unsupported languages.
void TestLiteralCommands::builders_data() {
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");

    // A count of -1 marks data that is already formatted: 00-07 goes into the command as it
    // stands.
    QTest::newRow("CDAC write, formatted data")
        << Builder([](int l) { return BuildCdacWriteCommand(l, "NO", "2", "31", "2", "00-07", -1, 1); })
        << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=2,EBT=31,POS=2,FORMAT=HEX,KMDARY=00-07;"
        << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=2,SLOT=31,POS=2,FORMAT=HEX,CMDARY=00-07;";
    // Here the data is a number to convert: 300 is 1 * 256 + 44, which fills the two bytes as
    // 01-2C. YES becomes JA in the German text.
    QTest::newRow("CDAC write, YES and hex value")
        << Builder([](int l) { return BuildCdacWriteCommand(l, "YES", "1", "7", "69", "300", 2, 1); })
        << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=1,EBT=7,POS=69,FORMAT=HEX,KMDARY=01-2C;"
        << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=1,SLOT=7,POS=69,FORMAT=HEX,CMDARY=01-2C;";
    // The '#' sign gives the single byte 0B although two bytes are asked for. JA is not translated
    // back, so it appears in the English command too.
    QTest::newRow("CDSC write, '#' with two bytes")
        << Builder([](int l) { return BuildCdscWriteCommand(l, "JA", "3", "13", "95", "#", 2, 1); })
        << "AEND-BRQB:CTYP=CDSC,TYP=DATEN,TRANSFER=JA,LTU=3,EBT=13,POS=95,FORMAT=HEX,KMDARY=0B;"
        << "CHA-BRQB:CTYPE=CDSC,TYPE=DATA,TRANSFER=JA,LTU=3,SLOT=13,POS=95,FORMAT=HEX,CMDARY=0B;";
    // With a last argument of 0 the data is written one byte per decimal digit, so 10 becomes
    // 01-00 and not the hex number 0A.
    QTest::newRow("PPSC write, decimal")
        << Builder([](int l) { return BuildPpscWriteCommand(l, "NO", "1", "25", "4", "0", "10", 1, 0); })
        << "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=NEIN,LTU=1,EBT=25,PORT=4,POS=0,FORMAT=HEX,KMDARY=01-00;"
        << "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO,LTU=1,SLOT=25,PORT=4,POS=0,FORMAT=HEX,CMDARY=01-00;";
    // With a count of -1 the $NODENO$ placeholder passes through unconverted and is not refused
    // for its dollar signs.
    QTest::newRow("GAC write, placeholder data kept")
        << Builder([](int l) { return BuildGacWriteCommand(l, "YES", "12", "$NODENO$", -1, 1); })
        << "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=JA,POS=12,FORMAT=HEX,KMDARY=$NODENO$;"
        << "CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=YES,POS=12,FORMAT=HEX,CMDARY=$NODENO$;";
    QTest::newRow("CDAC read") << Builder([](int l) { return BuildCdacReadCommand(l, "2", "31", "2", "2"); })
                               << "EXEC-BRQB:CTYP=CDAC,LTU=2,EBT=31,POS=2,LAENGE=2;"
                               << "EXEC-BRQB:CTYPE=CDAC,LTU=2,SLOT=31,POS=2,LENGTH=2;";
    // The card address may also hold placeholders; $LTU$ and $SLOT$ have to reach the command
    // unchanged.
    QTest::newRow("CDAC read with placeholders")
        << Builder([](int l) { return BuildCdacReadCommand(l, "$LTU$", "$SLOT$", "2", "6"); })
        << "EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=2,LAENGE=6;"
        << "EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=2,LENGTH=6;";
    QTest::newRow("GAC read") << Builder([](int l) { return BuildGacReadCommand(l, "12", "10"); })
                              << "EXEC-BRQB:CTYP=GAC,POS=12,LAENGE=10;"
                              << "EXEC-BRQB:CTYPE=GAC,POS=12,LENGTH=10;";
    QTest::newRow("PPAC read") << Builder([](int l) { return BuildPpacReadCommand(l, "1", "25", "7"); })
                               << "EXEC-BRQB:CTYP=PPAC,LTU=1,EBT=25,PORT=7;"
                               << "EXEC-BRQB:CTYPE=PPAC,LTU=1,SLOT=25,PORT=7;";
}

void TestLiteralCommands::builders() {
    QFETCH(Builder, build);
    QFETCH(QString, german);
    QFETCH(QString, english);
    // Messages raised while building land in this object, so it must exist before the first build
    // call.
    ScriptedUserInterface ui;
    QCOMPARE(build(0), german);
    QCOMPARE(build(1), english);
    // A language other than 0 or 1 gives an empty string without an error message, unlike a
    // refused value, which is reported.
    QCOMPARE(build(2), QString());
    QCOMPARE(build(-1), QString());
    QVERIFY(ui.Messages().isEmpty());
}

void TestLiteralCommands::regen_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("expected");
    // German CDAC lists bare values in a fixed order, while English CDAC names each one. GAC stays
    // positional in both languages and leaves out the LTU and slot values, here 2 and 31.
    QTest::newRow("CDAC German") << 0 << "CDAC"
                                 << "REGEN-BRQB:CDAC,DATEN,2,31,638,11;";
    QTest::newRow("CDAC English") << 1 << "CDAC"
                                  << "REGEN-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=2,SLOT=31,POS=638,LENGTH=11;";
    QTest::newRow("GAC German") << 0 << "GAC"
                                << "REGEN-BRQB:GAC,DATEN,638,11;";
    QTest::newRow("GAC English keeps positions") << 1 << "GAC"
                                                 << "REGEN-BRQB:GAC,DATA,638,11;";
    // The container name is compared with case. When container or language is not handled, the
    // output argument keeps its old content.
    QTest::newRow("lower-case container unchanged") << 0 << "cdac"
                                                    << "previous";
    QTest::newRow("other container unchanged") << 1 << "PPSC"
                                               << "previous";
    QTest::newRow("other language unchanged") << 2 << "CDAC"
                                              << "previous";
}

void TestLiteralCommands::regen() {
    QFETCH(int, language);
    QFETCH(QString, container);
    QFETCH(QString, expected);
    // The start value makes an untouched output distinguishable from one that was set to empty.
    QString result = "previous";
    BuildRegenCommand(language, container, "2", "31", 638, 11, result);
    QCOMPARE(result, expected);
}

void TestLiteralCommands::destination_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QString>("expected");
    // The prefix 417 and suffix 08 are joined to 41708. The long form ends with the group number
    // behind its letters and then the last value, here BG4,2.
    QTest::newRow("German long, bare digits") << 0 << 3 << false << "EINR-ZIEL:NA,41708,12,9876543,BG4,2;";
    // Digits are bare at version 3 and quoted from version 4 in these rows, so the pair 3 and 4
    // pins the switch.
    QTest::newRow("German long, quoted digits")
        << 0 << 4 << false << "EINR-ZIEL:NA,41708,12,\"9876543\",BG4,2;";
    QTest::newRow("English long") << 1 << 7 << false << "ADD-ZIEL:NAME,41708,12,\"9876543\",AD4,2;";
    // The short form replaces both closing items with one fixed code, GG in German and BD in
    // English; the values 4 and 2 are not written.
    QTest::newRow("German short") << 0 << 3 << true << "EINR-ZIEL:NA,41708,12,9876543,GG;";
    QTest::newRow("English short") << 1 << 4 << true << "ADD-ZIEL:NAME,41708,12,\"9876543\",BD;";
    // Unlike the card commands, which return nothing for an unknown language, the destination
    // command falls back to German.
    QTest::newRow("other language is German") << 5 << 0 << false << "EINR-ZIEL:NA,41708,12,9876543,BG4,2;";
}

void TestLiteralCommands::destination() {
    QFETCH(int, language);
    QFETCH(int, version);
    QFETCH(bool, shortForm);
    QFETCH(QString, expected);
    QCOMPARE(BuildDestinationCommand("417", "08", "12", language, version, shortForm, "2", "4", "9876543"),
             expected);
    // The registration key is copied with its && and & signs intact, and only language 1 switches
    // NA to NAME.
    QCOMPARE(BuildDestinationRegCommand("500&&506&508&&523", language),
             language == 1 ? QString("REG-ZIEL:NAME,500&&506&508&&523;")
                           : QString("REG-ZIEL:NA,500&&506&508&&523;"));
}

void TestLiteralCommands::destinationRoundTrip_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("digits");
    QTest::newRow("German bare") << 0 << 3 << "417"
                                 << "9876543";
    QTest::newRow("German quoted") << 0 << 4 << "417"
                                   << "9876543";
    QTest::newRow("English quoted") << 1 << 9 << "3"
                                    << "130";
    // Without a prefix the joined item is just 08. The parser must give it to the suffix and
    // return an empty prefix.
    QTest::newRow("no prefix") << 0 << 2 << ""
                               << "1";
}

void TestLiteralCommands::destinationRoundTrip() {
    QFETCH(int, language);
    QFETCH(int, version);
    QFETCH(QString, prefix);
    QFETCH(QString, digits);
    // Builder and parser must agree on the item order and on the quoting. The group is 41 here, so
    // a parser that took only one digit after the letters would fail.
    const QString line =
        BuildDestinationCommand(prefix, "08", "12", language, version, false, "2", "41", digits);
    QString p, s, k, d, g, l;
    ParseDestinationCommand(line, p, s, k, d, g, l);
    QCOMPARE(p, prefix);
    QCOMPARE(s, QString("08"));
    QCOMPARE(k, QString("12"));
    QCOMPARE(d, digits);
    QCOMPARE(g, QString("41"));
    QCOMPARE(l, QString("2"));
}

void TestLiteralCommands::parseDestination() {
    // The outputs start as "x", so an output the parser forgot to clear would be noticed.
    QString p = "x", s = "x", k = "x", d = "x", g = "x", l = "x";
    // Missing items leave their outputs empty; blanks separate items outside quotes.
    ParseDestinationCommand("EINR-ZIEL:NA,41700,1", p, s, k, d, g, l);
    // The last two characters of the second item are the suffix: 41700 splits into 417 and 00.
    QCOMPARE(QStringList({p, s, k, d, g, l}), QStringList({"417", "00", "1", "", "", ""}));
    // The comma and blank inside the quotes belong to the digits. The unquoted blank after BG
    // makes BG an item of its own, and as it holds no digit the group is empty.
    ParseDestinationCommand("EINR-ZIEL:NA, 41700 ,1,\"12,3 4\",BG 1,1;;", p, s, k, d, g, l);
    QCOMPARE(QStringList({p, s, k, d, g}), QStringList({"417", "00", "1", "12,3 4", ""}));
    // An item shorter than two characters goes wholly to the suffix, here 7. The nested quotes
    // around 9 are removed, and from BG1x2 only the digits 12 remain.
    ParseDestinationCommand("EINR-ZIEL:NA,7,1,\"\"\"9\"\"\",BG1x2,1;", p, s, k, d, g, l);
    QCOMPARE(QStringList({p, s, d, g, l}), QStringList({"", "7", "9", "12", "1"}));
    QCOMPARE(StripQuotes("\"abc\""), QString("abc"));
    // The first character decides: with a leading quote and at least two characters, both the
    // first and the last are dropped, whatever the last one is. A lone quote, or one only at the
    // end, stays.
    QCOMPARE(StripQuotes("\"a"), QString(""));
    QCOMPARE(StripQuotes("\""), QString("\""));
    QCOMPARE(StripQuotes("abc\""), QString("abc\""));
}

// Each value here could change the structure of the command or does not fit its field. The second
// column is the text the error message must show, so that a user can find the bad entry.
void TestLiteralCommands::refusedValues_data() {
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("value");
    // Unchecked, this LTU would bring a second EBT parameter into the command.
    QTest::newRow("comma in LTU") << Builder([](int l) {
        return BuildCdacWriteCommand(l, "NO", "2,EBT=1", "31", "2", "00", -1, 1);
    }) << "2,EBT=1";
    QTest::newRow("semicolon in position")
        << Builder([](int l) { return BuildGacReadCommand(l, "12;DEL-ZIEL:NA", "10"); }) << "12;DEL-ZIEL:NA";
    QTest::newRow("semicolon in formatted data")
        << Builder([](int l) { return BuildGacWriteCommand(l, "NO", "12", "AB;CD", 2, 1); }) << "AB;CD";
    // This number exceeds even an unsigned 64-bit integer, so the conversion has to notice the
    // overflow and not just compare against the two-byte limit.
    QTest::newRow("number too large for hex")
        << Builder([](int l) { return BuildGacWriteCommand(l, "NO", "12", "99999999999999999999", 2, 1); })
        << "99999999999999999999";
    // Only the part after the line break is expected, because control characters do not appear raw
    // in the message.
    QTest::newRow("line break in port")
        << Builder([](int l) { return BuildPpacReadCommand(l, "1", "25", "7\r\nDEL-SCSU:1"); }) << "DEL-SCSU";
    // Version 4 puts the digits in quotes. The embedded quote would close them early and the comma
    // would then start a further item.
    QTest::newRow("comma in destination digits") << Builder([](int l) {
        return BuildDestinationCommand("417", "08", "12", l, 4, false, "2", "4", "1\",5");
    }) << "1\",5";
    QTest::newRow("blank in destination key") << Builder([](int l) {
        return BuildDestinationCommand("417", "08", "1 2", l, 4, false, "2", "4", "1");
    }) << "1 2";
    QTest::newRow("semicolon in registration key")
        << Builder([](int l) { return BuildDestinationRegCommand("500;EINR-ZIEL", l); }) << "500;EINR-ZIEL";
}

void TestLiteralCommands::refusedValues() {
    QFETCH(Builder, build);
    QFETCH(QString, value);
    for (int language : {0, 1}) {
        // A fresh object for each language keeps the message count at one per refused build.
        ScriptedUserInterface ui;
        QCOMPARE(build(language), QString());
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
        QVERIFY2(ui.Messages().first().text.contains(value), qPrintable(ui.Messages().first().text));
    }
    // The regen command returns its text through an argument, so a refusal is reported once and
    // leaves that argument as it was.
    ScriptedUserInterface ui;
    QString regen = "kept";
    BuildRegenCommand(0, "CDAC", "1;X", "2", 0, 1, regen);
    QCOMPARE(regen, QString("kept"));
    QCOMPARE(ui.Messages().size(), 1);
}

void TestLiteralCommands::listFieldsToCommaText() {
    // Each entry is the second item of a command without its last two characters: 41708 gives 417
    // and 5000 gives 50.
    QCOMPARE(ListFieldsToCommaText({"EINR-ZIEL:NA,41708,12,1,BG4,2;", "ADD-ZIEL:NAME,5000,1,2,AD1,1;"}),
             QString("417,50"));
    // A result containing a blank is quoted, as it would otherwise read back as two entries.
    QCOMPARE(ListFieldsToCommaText({"EINR-ZIEL:NA,\"4 1708\",1;"}), QString("\"4 17\""));
    // A line without a second item still adds an empty entry, written as a pair of quotes. That
    // keeps it distinct from an empty list, which gives an empty string.
    QCOMPARE(ListFieldsToCommaText({"nothing;"}), QString("\"\""));
    QCOMPARE(ListFieldsToCommaText({}), QString());
}

void TestLiteralCommands::copyCharRangeAndSplit() {
    // Positions count from 1 and both ends are included, so 2 to 4 of abcdef is bcd. A reversed
    // range is empty and an end beyond the text is cut to its length.
    QCOMPARE(CopyCharRange(2, 4, "abcdef"), QString("bcd"));
    QCOMPARE(CopyCharRange(4, 3, "abcdef"), QString());
    QCOMPARE(CopyCharRange(5, 99, "abcdef"), QString("ef"));
    QCOMPARE(CopyCharRange(1, 1, ""), QString());
    QString d, n, e;
    // The directory keeps its closing slash and the name is split at its last dot; the dot in x.y
    // does not count.
    SplitFileName("/tmp/x.y/Delta.file.amo", d, n, e);
    QCOMPARE(QStringList({d, n, e}), QStringList({"/tmp/x.y/", "Delta.file", "amo"}));
    SplitFileName("/tmp/x.y/README", d, n, e);
    // A name without a dot is returned as the extension, with the name part left empty.
    QCOMPARE(QStringList({d, n, e}), QStringList({"/tmp/x.y/", "", "README"}));
    SplitFileName("", d, n, e);
    QCOMPARE(QStringList({d, n, e}), QStringList({"", "", ""}));
}

void TestLiteralCommands::makeUniqueFileName() {
    TestEnvironment env;
    // The directory name contains a colon and a question mark to prove that cleaning leaves the
    // path alone. The file system running the test must accept these characters.
    const QString dir = env.Root() + "/a:b?dir/";
    QDir().mkpath(dir);

    // A free name only loses the characters a file name must not hold, and only in the file name.
    QString name = dir + "no<de>|1.amo";
    // Each forbidden character becomes one blank, so the adjacent > and | leave two. The argument
    // is changed in place as well as returned, which is why name is set again before each later
    // call.
    QCOMPARE(MakeUniqueFileName(name), dir + "no de  1.amo");
    QCOMPARE(name, dir + "no de  1.amo");

    TestEnvironment::WriteFile(dir + "Delta.amo", "x");
    name = dir + "Delta.amo";
    // A taken name gets the first counter, _00, in front of the extension.
    QCOMPARE(MakeUniqueFileName(name), dir + "Delta_00.amo");
    for (int i = 0; i <= 9; ++i)
        TestEnvironment::WriteFile(dir + QString("Delta_0%1.amo").arg(i), "x");
    name = dir + "Delta.amo";
    // With _00 to _09 taken the next name is _010: the zero is a fixed part of the suffix, not
    // padding to two digits.
    QCOMPARE(MakeUniqueFileName(name), dir + "Delta_010.amo");

    TestEnvironment::WriteFile(dir + "node_05.amo", "x");
    name = dir + "node_05.amo";
    // A name that already ends in a counter is counted on from there and does not get a second
    // suffix.
    QCOMPARE(MakeUniqueFileName(name), dir + "node_06.amo");
}

void TestLiteralCommands::valueKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("ok");
    // The kinds travel through the table as int and are cast back in the test. In the width column
    // -1 means no limit.
    const int digits = int(ValueKind::Digits), dial = int(ValueKind::DialNumber),
              wabe = int(ValueKind::WabeList), word = int(ValueKind::Word), name = int(ValueKind::Name);
    QTest::newRow("digits") << digits << "0471" << -1 << true;
    QTest::newRow("blank is an empty parameter") << digits << "" << 3 << true;
    QTest::newRow("digits with separator") << digits << "2;EXEC" << -1 << false;
    QTest::newRow("digits too long") << digits << "1234" << 3 << false;
    QTest::newRow("dial code") << dial << "*75#" << -1 << true;
    QTest::newRow("dial with comma") << dial << "31,9" << -1 << false;
    QTest::newRow("dial with blank") << dial << "31 9" << -1 << false;
    // Dial-plan lists may join values with & and &&, but a comma would start the next command
    // parameter.
    QTest::newRow("dial-plan range") << wabe << "1&&3&5" << -1 << true;
    QTest::newRow("dial-plan with comma") << wabe << "1,2" << -1 << false;
    QTest::newRow("word") << word << "M7310-X100" << -1 << true;
    QTest::newRow("word with equals") << word << "A=B" << -1 << false;
    QTest::newRow("word with quote") << word << "A\"B" << -1 << false;
    // Names may hold commas and letters such as ü that fit in 8 bits; control characters and
    // letters beyond that range, such as Ω, are refused.
    QTest::newRow("name with comma and umlaut") << name << QString::fromUtf8("Müller, Hans") << -1 << true;
    QTest::newRow("name with line break") << name << "A\nB" << -1 << false;
    QTest::newRow("name outside 8 bits") << name << QString::fromUtf8("Ωmega") << -1 << false;
}
void TestLiteralCommands::valueKinds() {
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(bool, ok);
    QCOMPARE(ValueKindFault(ValueKind(kind), value, width).isEmpty(), ok);
    if (ok) return;
    // The throwing check must refuse the same values as the fault text does. Reaching QFAIL means
    // the two disagree.
    try {
        CheckedValue(ValueKind(kind), value, {"KRMB", "LTU", "Baugruppe 4"}, width);
        QFAIL("not refused");
    } catch (const CommandValueError& e) {
        // The message opens with the first and third context strings and names the parameter, so
        // the user can tell which card the value belongs to.
        QVERIFY(e.Message().startsWith("KRMB, Baugruppe 4: "));
        QVERIFY(e.Message().contains("LTU"));
        QVERIFY(!e.Message().contains(u'\n')); // control characters are shown, not sent
    }
}

void TestLiteralCommands::cardBytes_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("bytes"); // "" when refused
    // In mode 1 a value of digits alone is a decimal number to convert; with hex letters, as in
    // the next rows, it is taken as hex digits.
    QTest::newRow("hex number") << "300" << 2 << 1 << "01-2C";
    QTest::newRow("hex digits") << "fe" << 1 << 1 << "FE";
    // The odd digit count is evened to 0ABC and then filled in front to three bytes.
    QTest::newRow("odd hex digits filled in front") << "abc" << 3 << 1 << "00-0A-BC";
    // Zeros alone fill the field to its count, even with more digits than bytes: 000 gives two
    // bytes.
    QTest::newRow("all zeros") << "000" << 2 << 0 << "00-00";
    QTest::newRow("leading zeros do not grow the field") << "00FF" << 1 << 1 << "FF";
    // Two bytes hold at most 65535, so 70000 is refused and not cut.
    QTest::newRow("hex too large") << "70000" << 2 << 1 << "";
    QTest::newRow("hex negative") << "-1" << 2 << 1 << "";
    QTest::newRow("hex raw text") << "1;2" << 2 << 1 << "";
    // Mode 0 stores one byte per digit and fills in front: four digits in six bytes begin with two
    // zero bytes, and the leading 0 of the value makes the third.
    QTest::newRow("decimal") << "0471" << 6 << 0 << "00-00-00-04-07-01";
    QTest::newRow("decimal too long") << "12345678" << 7 << 0 << "";
    QTest::newRow("decimal with letter") << "12a4" << 8 << 0 << "";
    // The '#' sign and a blank value each give a single byte, regardless of the count.
    QTest::newRow("hash") << "#" << 3 << 0 << "0B";
    QTest::newRow("blank") << "" << 3 << 1 << "00";
}
void TestLiteralCommands::cardBytes() {
    QFETCH(QString, value);
    QFETCH(int, count);
    QFETCH(int, mode);
    QFETCH(QString, bytes);
    QString fault;
    QCOMPARE(CardBytes(value, count, mode, fault), bytes);
    // A fault must be set exactly when no bytes come back, so callers can rely on either sign.
    QCOMPARE(fault.isEmpty(), !bytes.isEmpty());
}

void TestLiteralCommands::nameText() {
    // Separators, quotes and control characters are dropped. U+2028 is dropped too, although it
    // lies outside 8 bits, while other such characters cause a refusal.
    QString fault;
    QCOMPARE(NameText(QString::fromUtf8("Mü;ller\r\n\x1b\u2028\"X\"\t"), -1, fault),
             QString::fromUtf8("MüllerX"));
    QVERIFY(fault.isEmpty());
    QCOMPARE(NameText(QString(40, u'N'), 30, fault), QString(30, u'N'));
    QVERIFY(NameText(QString::fromUtf8("Ωmega"), 30, fault).isEmpty());
    QVERIFY(!fault.isEmpty());
    // Plain names are kept as they are; a character to drop or refuse counts wherever it stands, also after
    // a long clean start and as the last one.
    const QString clean = "Lager Nord-West 2 (Halle)";
    QCOMPARE(NameText(clean, -1, fault), clean);
    // The fault text was still set by the refused name above, so this also shows that a successful
    // call clears it.
    QVERIFY(fault.isEmpty());
    QCOMPARE(NameText(clean + "\x7f;", 30, fault), clean);
    // The length limit cuts the name without raising a fault.
    QCOMPARE(NameText(clean + "\"", 10, fault), clean.left(10));
    QCOMPARE(NameText(clean + "\u00e9", -1, fault), clean + "\u00e9");
    QVERIFY(fault.isEmpty());
    // The euro sign is U+20AC and does not fit in 8 bits, whereas é, U+00E9, does.
    QVERIFY(NameText(clean + "\u20ac", -1, fault).isEmpty());
    QVERIFY(!fault.isEmpty());
    // An empty name is valid, so an empty result alone does not mean refusal; the fault text
    // decides.
    QCOMPARE(NameText(QString(), 30, fault), QString());
    QVERIFY(fault.isEmpty());
}

void TestLiteralCommands::oneCommandPerLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::newRow("one command") << QString::fromUtf8("EINR-QTLN:NAME=\"Müller, H\";") << true;
    QTest::newRow("empty") << "" << true;
    // The closing semicolon is optional, but text after one counts as a second command.
    QTest::newRow("no end") << "V362" << true;
    QTest::newRow("two commands") << "A:1;B:2;" << false;
    QTest::newRow("line break") << "A:1\r\nB:2;" << false;
    // The NUL is appended as a QChar because a string literal would end at it.
    QTest::newRow("NUL") << QString("A:1") + QChar(0) + ";" << false;
    QTest::newRow("paragraph separator") << QString("A:1") + QChar(0x2029) + ";" << false;
    QTest::newRow("outside 8 bits") << QString::fromUtf8("A:Ω;") << false;
}
void TestLiteralCommands::oneCommandPerLine() {
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QCOMPARE(CommandLineFault(line).isEmpty(), ok);
}

// No GUI application is created, so the test runs without a display. The class with Q_OBJECT is
// defined in this source file, so its generated moc code has to be included below.
QTEST_GUILESS_MAIN(TestLiteralCommands)
#include "tst_literalcommands.moc"
