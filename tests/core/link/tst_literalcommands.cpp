#include "core/app/Tools.h"
#include "core/link/LiteralCommands.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>
#include <functional>

using namespace cordavo;
using namespace cordavo::test;

using Builder = std::function<QString(int language)>;
Q_DECLARE_METATYPE(Builder)

class TestLiteralCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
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

void TestLiteralCommands::builders_data() {
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");

    QTest::newRow("CDAC write, formatted data")
        << Builder([](int l) { return BuildCdacWriteCommand(l, "NO", "2", "31", "2", "00-07", -1, 1); })
        << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=2,EBT=31,POS=2,FORMAT=HEX,KMDARY=00-07;"
        << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=2,SLOT=31,POS=2,FORMAT=HEX,CMDARY=00-07;";
    QTest::newRow("CDAC write, YES and hex value")
        << Builder([](int l) { return BuildCdacWriteCommand(l, "YES", "1", "7", "69", "300", 2, 1); })
        << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=1,EBT=7,POS=69,FORMAT=HEX,KMDARY=01-2C;"
        << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=1,SLOT=7,POS=69,FORMAT=HEX,CMDARY=01-2C;";
    QTest::newRow("CDSC write, '#' with two bytes")
        << Builder([](int l) { return BuildCdscWriteCommand(l, "JA", "3", "13", "95", "#", 2, 1); })
        << "AEND-BRQB:CTYP=CDSC,TYP=DATEN,TRANSFER=JA,LTU=3,EBT=13,POS=95,FORMAT=HEX,KMDARY=0B;"
        << "CHA-BRQB:CTYPE=CDSC,TYPE=DATA,TRANSFER=JA,LTU=3,SLOT=13,POS=95,FORMAT=HEX,CMDARY=0B;";
    QTest::newRow("PPSC write, decimal")
        << Builder([](int l) { return BuildPpscWriteCommand(l, "NO", "1", "25", "4", "0", "10", 1, 0); })
        << "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=NEIN,LTU=1,EBT=25,PORT=4,POS=0,FORMAT=HEX,KMDARY=01-00;"
        << "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO,LTU=1,SLOT=25,PORT=4,POS=0,FORMAT=HEX,CMDARY=01-00;";
    QTest::newRow("GAC write, placeholder data kept")
        << Builder([](int l) { return BuildGacWriteCommand(l, "YES", "12", "$NODENO$", -1, 1); })
        << "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=JA,POS=12,FORMAT=HEX,KMDARY=$NODENO$;"
        << "CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=YES,POS=12,FORMAT=HEX,CMDARY=$NODENO$;";
    QTest::newRow("CDAC read") << Builder([](int l) { return BuildCdacReadCommand(l, "2", "31", "2", "2"); })
                               << "EXEC-BRQB:CTYP=CDAC,LTU=2,EBT=31,POS=2,LAENGE=2;"
                               << "EXEC-BRQB:CTYPE=CDAC,LTU=2,SLOT=31,POS=2,LENGTH=2;";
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
    ScriptedUserInterface ui;
    QCOMPARE(build(0), german);
    QCOMPARE(build(1), english);
    QCOMPARE(build(2), QString());
    QCOMPARE(build(-1), QString());
    QVERIFY(ui.Messages().isEmpty());
}

void TestLiteralCommands::regen_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CDAC German") << 0 << "CDAC"
                                 << "REGEN-BRQB:CDAC,DATEN,2,31,638,11;";
    QTest::newRow("CDAC English") << 1 << "CDAC"
                                  << "REGEN-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=2,SLOT=31,POS=638,LENGTH=11;";
    QTest::newRow("GAC German") << 0 << "GAC"
                                << "REGEN-BRQB:GAC,DATEN,638,11;";
    QTest::newRow("GAC English keeps positions") << 1 << "GAC"
                                                 << "REGEN-BRQB:GAC,DATA,638,11;";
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
    QString result = "previous";
    BuildRegenCommand(language, container, "2", "31", 638, 11, result);
    QCOMPARE(result, expected);
}

void TestLiteralCommands::destination_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QString>("expected");
    QTest::newRow("German long, bare digits") << 0 << 3 << false << "EINR-ZIEL:NA,41708,12,9876543,BG4,2;";
    QTest::newRow("German long, quoted digits")
        << 0 << 4 << false << "EINR-ZIEL:NA,41708,12,\"9876543\",BG4,2;";
    QTest::newRow("English long") << 1 << 7 << false << "ADD-ZIEL:NAME,41708,12,\"9876543\",AD4,2;";
    QTest::newRow("German short") << 0 << 3 << true << "EINR-ZIEL:NA,41708,12,9876543,GG;";
    QTest::newRow("English short") << 1 << 4 << true << "ADD-ZIEL:NAME,41708,12,\"9876543\",BD;";
    QTest::newRow("other language is German") << 5 << 0 << false << "EINR-ZIEL:NA,41708,12,9876543,BG4,2;";
}

void TestLiteralCommands::destination() {
    QFETCH(int, language);
    QFETCH(int, version);
    QFETCH(bool, shortForm);
    QFETCH(QString, expected);
    QCOMPARE(BuildDestinationCommand("417", "08", "12", language, version, shortForm, "2", "4", "9876543"),
             expected);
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
    QTest::newRow("no prefix") << 0 << 2 << ""
                               << "1";
}

void TestLiteralCommands::destinationRoundTrip() {
    QFETCH(int, language);
    QFETCH(int, version);
    QFETCH(QString, prefix);
    QFETCH(QString, digits);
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
    QString p = "x", s = "x", k = "x", d = "x", g = "x", l = "x";
    // Missing items leave their outputs empty; blanks separate items outside quotes.
    ParseDestinationCommand("EINR-ZIEL:NA,41700,1", p, s, k, d, g, l);
    QCOMPARE(QStringList({p, s, k, d, g, l}), QStringList({"417", "00", "1", "", "", ""}));
    ParseDestinationCommand("EINR-ZIEL:NA, 41700 ,1,\"12,3 4\",BG 1,1;;", p, s, k, d, g, l);
    QCOMPARE(QStringList({p, s, k, d, g}), QStringList({"417", "00", "1", "12,3 4", ""}));
    ParseDestinationCommand("EINR-ZIEL:NA,7,1,\"\"\"9\"\"\",BG1x2,1;", p, s, k, d, g, l);
    QCOMPARE(QStringList({p, s, d, g, l}), QStringList({"", "7", "9", "12", "1"}));
    QCOMPARE(StripQuotes("\"abc\""), QString("abc"));
    QCOMPARE(StripQuotes("\"a"), QString(""));
    QCOMPARE(StripQuotes("\""), QString("\""));
    QCOMPARE(StripQuotes("abc\""), QString("abc\""));
}

void TestLiteralCommands::refusedValues_data() {
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("value");
    QTest::newRow("comma in LTU") << Builder([](int l) {
        return BuildCdacWriteCommand(l, "NO", "2,EBT=1", "31", "2", "00", -1, 1);
    }) << "2,EBT=1";
    QTest::newRow("semicolon in position")
        << Builder([](int l) { return BuildGacReadCommand(l, "12;DEL-ZIEL:NA", "10"); }) << "12;DEL-ZIEL:NA";
    QTest::newRow("semicolon in formatted data")
        << Builder([](int l) { return BuildGacWriteCommand(l, "NO", "12", "AB;CD", 2, 1); }) << "AB;CD";
    QTest::newRow("number too large for hex")
        << Builder([](int l) { return BuildGacWriteCommand(l, "NO", "12", "99999999999999999999", 2, 1); })
        << "99999999999999999999";
    QTest::newRow("line break in port")
        << Builder([](int l) { return BuildPpacReadCommand(l, "1", "25", "7\r\nDEL-SCSU:1"); }) << "DEL-SCSU";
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
        ScriptedUserInterface ui;
        QCOMPARE(build(language), QString());
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
        QVERIFY2(ui.Messages().first().text.contains(value), qPrintable(ui.Messages().first().text));
    }
    ScriptedUserInterface ui;
    QString regen = "kept";
    BuildRegenCommand(0, "CDAC", "1;X", "2", 0, 1, regen);
    QCOMPARE(regen, QString("kept"));
    QCOMPARE(ui.Messages().size(), 1);
}

void TestLiteralCommands::listFieldsToCommaText() {
    QCOMPARE(ListFieldsToCommaText({"EINR-ZIEL:NA,41708,12,1,BG4,2;", "ADD-ZIEL:NAME,5000,1,2,AD1,1;"}),
             QString("417,50"));
    QCOMPARE(ListFieldsToCommaText({"EINR-ZIEL:NA,\"4 1708\",1;"}), QString("\"4 17\""));
    QCOMPARE(ListFieldsToCommaText({"nothing;"}), QString("\"\""));
    QCOMPARE(ListFieldsToCommaText({}), QString());
}

void TestLiteralCommands::copyCharRangeAndSplit() {
    QCOMPARE(CopyCharRange(2, 4, "abcdef"), QString("bcd"));
    QCOMPARE(CopyCharRange(4, 3, "abcdef"), QString());
    QCOMPARE(CopyCharRange(5, 99, "abcdef"), QString("ef"));
    QCOMPARE(CopyCharRange(1, 1, ""), QString());
    QString d, n, e;
    SplitFileName("/tmp/x.y/Delta.file.amo", d, n, e);
    QCOMPARE(QStringList({d, n, e}), QStringList({"/tmp/x.y/", "Delta.file", "amo"}));
    SplitFileName("/tmp/x.y/README", d, n, e);
    QCOMPARE(QStringList({d, n, e}), QStringList({"/tmp/x.y/", "", "README"}));
    SplitFileName("", d, n, e);
    QCOMPARE(QStringList({d, n, e}), QStringList({"", "", ""}));
}

void TestLiteralCommands::makeUniqueFileName() {
    TestEnvironment env;
    const QString dir = env.Root() + "/a:b?dir/";
    QDir().mkpath(dir);

    // A free name only loses the characters a file name must not hold, and only in the file name.
    QString name = dir + "no<de>|1.amo";
    QCOMPARE(MakeUniqueFileName(name), dir + "no de  1.amo");
    QCOMPARE(name, dir + "no de  1.amo");

    TestEnvironment::WriteFile(dir + "Delta.amo", "x");
    name = dir + "Delta.amo";
    QCOMPARE(MakeUniqueFileName(name), dir + "Delta_00.amo");
    for (int i = 0; i <= 9; ++i)
        TestEnvironment::WriteFile(dir + QString("Delta_0%1.amo").arg(i), "x");
    name = dir + "Delta.amo";
    QCOMPARE(MakeUniqueFileName(name), dir + "Delta_010.amo");

    TestEnvironment::WriteFile(dir + "node_05.amo", "x");
    name = dir + "node_05.amo";
    QCOMPARE(MakeUniqueFileName(name), dir + "node_06.amo");
}

QTEST_GUILESS_MAIN(TestLiteralCommands)
#include "tst_literalcommands.moc"
