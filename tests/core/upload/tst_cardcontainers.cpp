// The line cards' and base stations' data containers read into the node's tables.
#include "core/upload/CardContainers.h"
#include "platform/store/FolderDatabase.h"
#include "support/BoardNodeFixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A record of length bytes, all "FF" except the ones given (position -> bytes).
QString Record(int length, const QList<QPair<int, QList<int>>>& set) {
    // Positions must lie inside length, since the list is not extended. Where two pairs overlap,
    // the later one wins.
    QList<int> bytes(length, 0xFF);
    for (const auto& [at, values] : set)
        for (int i = 0; i < values.size(); ++i)
            bytes[at + i] = values[i];
    // Each byte becomes two upper-case digits, parted by a space, so a test can spoil byte 0 alone
    // by replacing the first two characters.
    QStringList hex;
    for (int b : bytes)
        hex << QString("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
    return hex.join(u' ');
}

// One container table under its location header, sixteen bytes a row.
QString Dump(int language, int ltu, int slot, int port, const QString& record, int fillLength = -1) {
    QString t;
    // The default -1 leaves the line out, while 0 would still be printed. It stands before the
    // location header.
    if (fillLength >= 0)
        t += QString(language == 0 ? "FULLAENGE = %1\r\n" : "FILL LENGTH = %1\r\n").arg(fillLength);
    t += QString("LTU = %1  %2 = %3").arg(ltu).arg(language == 0 ? "EBT" : "SLOT").arg(slot);
    // The base station containers name a port and the card containers do not; a negative port
    // leaves it out.
    if (port >= 0) t += QString("  PORT = %1").arg(port);
    t += "\r\n+--------+-------------------------------------------------+\r\n"
         "| OFFSET | DATA                                            |\r\n"
         "+--------+-------------------------------------------------+\r\n";
    const QStringList bytes = record.split(u' ');
    // Offsets are decimal with four digits, so the second row is 0016. The last row is not padded:
    // a record of 983 bytes ends with a row of seven at 0976.
    for (int i = 0; i < bytes.size(); i += 16)
        t += "| " + QString::number(i).rightJustified(4, u'0') + "   | " + bytes.mid(i, 16).join(u' ') +
             " |\r\n";
    return t + "+--------+-------------------------------------------------+\r\n";
}

// Holds the log files of one test. The folder goes away with the object, so a returned path is
// good only while the Files object lives.
class Files {
public:
    // The file is closed on return, so a parser given the path finds the whole text. Writing the
    // same name again replaces the content.
    QString Write(const QString& name, const QString& text) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toLatin1());
        return path;
    }

private:
    QTemporaryDir dir_;
};

// NULL comes back as an empty string here. Tests that must tell the two apart use coalesce in the
// SQL or ask the fixture's own Value for isNull.
QString Value(BoardNodeFixture& n, const QString& sql) {
    return n.Value(sql).toString();
}

} // namespace

// The parsers are called straight on log files that the tests write, without a PBX link. The
// fixture's boards are addressed by location: board 1 is LTU 2 slot 3, board 5 is LTU 10 slot 1
// and board 7 is LTU 1 slot 5.
class TestCardContainers : public QObject {
    Q_OBJECT
private slots:
    void systemType_data();
    void systemType();
    void gacBoardTable();
    void cdacFields_data();
    void cdacFields();
    void cdacComparesNodeWideValues();
    void olderProgramLeavesTheNewerCdacFields();
    void recordsWithoutBoardAreSkippedAndReported_data();
    void recordsWithoutBoardAreSkippedAndReported();
    void cdscLoadwareOfEachBoard();
    void cddcStamps();
    void bsacCarriers_data();
    void bsacCarriers();
    void bsscPortIds();
    void bsdcCountersAndFillLength();
};

void TestCardContainers::systemType_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    // The first EXEC-DBC line decides: it gives 4, and the 7962 line after it changes nothing. The
    // type depends on name and number together, as 845K gives 1 with 31 but 0 with 91.
    QTest::newRow("7904, later lines not looked at")
        << "REG-DBC;\r\nEXEC-DBC:\"7904\",4;\r\nEXEC-DBC:\"7962\",1;" << 4;
    QTest::newRow("7962") << "EXEC-DBC:\"7962\",0;" << 3;
    QTest::newRow("865K 36") << "EXEC-DBC:\"865K\",36;" << 2;
    QTest::newRow("845K 31") << "EXEC-DBC:\"845K\",31;" << 1;
    QTest::newRow("845K 91") << "EXEC-DBC:\"845K\",91;" << 0;
    QTest::newRow("7948 1") << "EXEC-DBC:\"7948\",1;" << 0;
    QTest::newRow("7948 92") << "EXEC-DBC:\"7948\",92;" << 1;
    QTest::newRow("7926 91") << "EXEC-DBC:\"7926\",91;" << 1;
    // A pair that is not known gives the same -1 as an answer without such a line, so a caller
    // cannot tell the two apart.
    QTest::newRow("unknown pair") << "EXEC-DBC:\"865K\",3;" << -1;
    QTest::newRow("no line") << "REG-DBC;\r\nF23: NICHT MOEGLICH" << -1;
}

void TestCardContainers::systemType() {
    QFETCH(QString, text);
    QFETCH(int, type);
    Files files;
    QCOMPARE(ReadSystemType(files.Write("DBC.log", text)), type);
    // An empty file is no error of its own but also gives -1.
    QCOMPARE(ReadSystemType(files.Write("none.log", "")), -1);
}

void TestCardContainers::gacBoardTable() {
    BoardNodeFixture n;
    Files files;
    // Board 1 (LTU 2): node 7, group 3, hunting code 4455; board 5: the empty mark; board 6: the end mark,
    // so board 7's entry behind it is not read.
    auto entry = [](int n, QList<int> bytes) { return qMakePair(24 + 18 * n, bytes); };
    // Entry n starts at 24 + 18 * n, so entry 1 is at 42, and the length leaves room for entries 0
    // to 12. Within entry 1, bytes 2 and 3 give node 7, bytes 4 and 5 group 3, and bytes 6 to 9
    // one digit each of 4455. Entries 5 and 7 carry node 9 and group 9, which would show if they
    // were stored.
    const QString gac = Record(24 + 18 * 13, {{0, {5, 2}},
                                              entry(1, {2, 0xFF, 0, 7, 0, 3, 4, 4, 5, 5}),
                                              entry(5, {253, 0xFF, 0, 9, 0, 9}),
                                              entry(6, {254}),
                                              entry(7, {1, 0xFF, 0, 9, 0, 9})});
    // The parser takes the system type from this second file: 7904 with 4 is type 4, which comes
    // back as PexonType below.
    const QString dbc = files.Write("DBC.log", "EXEC-DBC:\"7904\",4;");
    FolderDatabase db(n.NodeDir());
    const ContainerParseReport r = ParseGacLog(db, 0, files.Write("GAC.log", Dump(0, 1, 1, -1, gac)), dbc);
    QVERIFY2(r.Failure.isEmpty(), qPrintable(r.Failure));
    QCOMPARE(Value(n, "SELECT VERQMXDB FROM GLOBAL"), QString("5.2"));
    QCOMPARE(
        Value(n, "SELECT BRQ_OWN_NODE_ID || '/' || BRQ_OWN_GRPID || '/' || SAKENNZ FROM KRMB WHERE KRMB = 1"),
        QString("7/3/4455"));
    QCOMPARE(Value(n, "SELECT coalesce(BRQ_OWN_GRPID, 'none') FROM KRMB WHERE KRMB = 5"), QString("none"));
    QCOMPARE(Value(n, "SELECT coalesce(BRQ_OWN_GRPID, 'none') FROM KRMB WHERE KRMB = 7"), QString("none"));
    QCOMPARE(Value(n, "SELECT QDCL || '/' || PexonType || '/' || ZAND_LW FROM GLOBAL"),
             QString("0/4/********"));
}

void TestCardContainers::cdacFields_data() {
    QTest::addColumn<QList<int>>("clockBytes");
    QTest::addColumn<bool>("older"); // read by cordavo3, which knows no central clock
    QTest::addColumn<QString>("clock");
    // The rows are named by the low byte in decimal: 0x12 is 18, 0x20 is 32, 0x22 is 34. Bit 02
    // alone gives 0, so in 18 and 34 it is the higher bit that decides.
    QTest::newRow("18") << QList<int>{0x00, 0x12} << false << "1";
    QTest::newRow("32") << QList<int>{0x00, 0x20} << false << "2";
    QTest::newRow("34") << QList<int>{0x00, 0x22} << false << "2";
    QTest::newRow("2") << QList<int>{0x00, 0x02} << false << "0";
    // The older build stores 1 for 32 where the newer one stores 2; 18 and 2 give the same in
    // both.
    QTest::newRow("cordavo3: 32") << QList<int>{0x00, 0x20} << true << "1";
    QTest::newRow("cordavo3: 18") << QList<int>{0x00, 0x12} << true << "1";
    QTest::newRow("cordavo3: 2") << QList<int>{0x00, 0x02} << true << "0";
}

void TestCardContainers::cdacFields() {
    QFETCH(QList<int>, clockBytes);
    QFETCH(bool, older);
    QFETCH(QString, clock);
    const BuildProfile& build = older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild();
    // Each language gets a fresh node, as values left by the first round would let the second pass
    // without storing anything.
    for (int language : {0, 1}) {
        BoardNodeFixture n;
        Files files;
        const QString cdac =
            Record(983, {{51, {5}}, {57, {3}}, {69, clockBytes}, {95, {0}}, {97, {1, 10, 4, 60}}});
        FolderDatabase db(n.NodeDir());
        const ContainerParseReport r =
            ParseCdacLog(db, language, files.Write("CDAC.log", Dump(language, 2, 3, -1, cdac)), build);
        QCOMPARE(r.Stored, 1);
        QCOMPARE(Value(n, "SELECT Daten_VLV_Anz FROM KRMB WHERE KRMB = 1"), QString("303"));
        QCOMPARE(Value(n, "SELECT QADPCM FROM GLOBAL"), QString("110"));
        QCOMPARE(Value(n, "SELECT ClockOutput FROM BRQNode WHERE NodeNr = 1"), clock);
        // The 10 comes from position 98 and the 60 from position 100. coalesce is needed because
        // the time interval stays NULL, and one NULL would make the whole joined text NULL.
        QCOMPARE(
            Value(n,
                  "SELECT DisconnCalls_OutputMode || '/' || coalesce(DisconnCalls_TimeInterval, '-') || '/' "
                  "|| BS_Overload_Max_Threshold || '/' || BS_Overload_TimeInterval FROM KRMB WHERE KRMB = 1"),
            QString("0/-/10/60"));
    }
}

void TestCardContainers::cdacComparesNodeWideValues() {
    BoardNodeFixture n;
    Files files;
    // Eco mode 7 is in neither record, so the 1 expected below shows that the preset was replaced.
    n.Exec("UPDATE GLOBAL SET Eco_Mode = 7, Enhanced_Sec = 1");
    {
        // Two boards with eco modes 1 and 2 and different service lists; a third record of 900 bytes
        // changes nothing at 959 and above and counts nothing.
        const QString first = Record(983, {{966, {1, 1, 2, 3}}, {982, {1}}});
        const QString second = Record(983, {{966, {2, 3, 2, 1}}, {982, {1}}});
        // Position 57 is a value of the board itself, so this record counts as stored although it
        // ends before the node-wide values.
        const QString shortOne = Record(900, {{57, {1}}});
        FolderDatabase db(n.NodeDir());
        const ContainerParseReport r =
            ParseCdacLog(db, 1,
                         files.Write("CDAC.log", Dump(1, 2, 3, -1, first) + Dump(1, 10, 1, -1, second) +
                                                     Dump(1, 1, 5, -1, shortOne)));
        QCOMPARE(r.Records, 3);
        QCOMPARE(r.Stored, 2); // the second board holds nothing to store: its values differ
        // The first record that reaches a node-wide value decides it: eco mode 1 and the order 1 2
        // 3 stay, and the second board's 2 and 3 2 1 lead to notices.
        QCOMPARE(Value(n, "SELECT Eco_Mode || '/' || Enhanced_Sec || '/' || Easy_Services FROM GLOBAL"),
                 QString("1/1/1 2 3"));
        QCOMPARE(r.Notices.size(), 2);
        QVERIFY(r.Notices[0].startsWith("ECO Mode is not the same"));
        // The notice names the board that differs from the first one, not the first one itself.
        QVERIFY(r.Notices[0].contains("LTU=10,SLOT=1,POS=966"));
        QVERIFY(r.Notices[1].startsWith("Different Easy Service item order"));
    }
    {
        // The blocks share one node, so their order matters: Eco_Mode is 1 from the block before.
        // A file in which no record reaches position 959 sets it to NULL and gives no notice.
        const QString shortOnly = Record(900, {{57, {1}}});
        FolderDatabase db(n.NodeDir());
        const ContainerParseReport r =
            ParseCdacLog(db, 1, files.Write("CDAC2.log", Dump(1, 2, 3, -1, shortOnly)));
        QVERIFY(r.Notices.isEmpty());
        QVERIFY(n.Value("SELECT Eco_Mode FROM GLOBAL").isNull());
    }
    {
        // Reaching 959 but not 966: counted once per file.
        const QString cut = Record(962, {{959, {1, 1}}});
        // The record has positions 0 to 961. Mirvane, at 960, is still read, while the missing
        // positions from 966 on give three notices for this one record.
        FolderDatabase db(n.NodeDir());
        const ContainerParseReport r = ParseCdacLog(db, 1, files.Write("CDAC3.log", Dump(1, 2, 3, -1, cut)));
        QCOMPARE(r.Notices.size(), 3);
        QVERIFY(r.Notices[0].contains("position 966"));
        QCOMPARE(Value(n, "SELECT Mirvane FROM GLOBAL"), QString("1"));
    }
}

// cordavo3 reads CDAC up to 963 only: eco mode, Easy services and Enhanced DECT security keep what the node
// held, however the boards differ, and nothing is said about them.
void TestCardContainers::olderProgramLeavesTheNewerCdacFields() {
    BoardNodeFixture n;
    Files files;
    // The presets are chosen to show a change: the records carry eco modes 1 and 2 and other
    // services, and the first has 0 for the security that is 1 here. Mirvane starts at 0 because
    // it is expected to change.
    n.Exec("UPDATE GLOBAL SET Eco_Mode = 7, Enhanced_Sec = 1, Easy_Services = '4 5', Mirvane = 0");
    const QString first = Record(983, {{960, {1}}, {966, {1, 1, 2, 3}}, {982, {0}}});
    const QString second = Record(983, {{966, {2, 3, 2, 1}}, {982, {1}}});
    // For the newer build a record of this length gives notices about position 966; here it must
    // give none.
    const QString cut = Record(962, {{57, {1}}});
    FolderDatabase db(n.NodeDir());
    const ContainerParseReport r =
        ParseCdacLog(db, 1,
                     files.Write("CDAC.log", Dump(1, 2, 3, -1, first) + Dump(1, 10, 1, -1, second) +
                                                 Dump(1, 1, 5, -1, cut)),
                     BuildProfile::OlderBuild());
    QCOMPARE(r.Records, 3);
    QCOMPARE(Value(n, "SELECT Eco_Mode || '/' || Enhanced_Sec || '/' || Easy_Services FROM GLOBAL"),
             QString("7/1/4 5"));
    QCOMPARE(Value(n, "SELECT Mirvane FROM GLOBAL"), QString("1")); // below 966 as in cordavo7
    QVERIFY2(r.Notices.isEmpty(), qPrintable(r.Notices.join('\n')));
}

void TestCardContainers::recordsWithoutBoardAreSkippedAndReported_data() {
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("told");
    QTest::newRow("no board at LTU 9 slot 9") << Dump(0, 9, 9, -1, Record(100, {{91, {0, 5}}})) << "CDDC 9-9";
    // The board at LTU 10 slot 1 exists, but one unreadable byte drops the whole record, even
    // though the bytes at 91 and 92 are in order.
    QTest::newRow("non-hex byte") << Dump(0, 10, 1, -1, Record(100, {{91, {0, 5}}}).replace(0, 2, "XY"))
                                  << "CDDC 10-1";
}

void TestCardContainers::recordsWithoutBoardAreSkippedAndReported() {
    QFETCH(QString, middle);
    QFETCH(QString, told);
    BoardNodeFixture n;
    Files files;
    // The faulty record stands between two good ones, so the test shows that reading goes on
    // behind it. The counter at 91 and 92 is high byte first: 0 1 gives 1 and 0 2 gives 2.
    const QString file = files.Write("CDDC.log", Dump(0, 2, 3, -1, Record(100, {{91, {0, 1}}})) + middle +
                                                     Dump(0, 1, 5, -1, Record(100, {{91, {0, 2}}})));
    FolderDatabase db(n.NodeDir());
    const ContainerParseReport r = ParseCddcLog(db, 0, file);
    QCOMPARE(r.Records, 3);
    QCOMPARE(r.Stored, 2);
    QCOMPARE(r.Skipped.size(), 1);
    QVERIFY2(r.Skipped[0].startsWith(told), qPrintable(r.Skipped[0]));
    QCOMPARE(Value(n, "SELECT KRMB_STAT1 FROM KRMB WHERE KRMB = 1"), QString("1"));
    QCOMPARE(Value(n, "SELECT KRMB_STAT1 FROM KRMB WHERE KRMB = 7"), QString("2"));
    // Board 5 stays NULL in both rows. In the second the skipped record was its own, and the 5 it
    // carried must not arrive.
    QVERIFY(n.Value("SELECT KRMB_STAT1 FROM KRMB WHERE KRMB = 5").isNull());
    QVERIFY(r.Text("CDDC").contains(r.Skipped[0]));
}

void TestCardContainers::cdscLoadwareOfEachBoard() {
    BoardNodeFixture n;
    Files files;
    QList<int> name{'H', 'a', 'l', 'l', 'e'};
    // Six digits of date at 81, three of version at 87 and the name at 95. The name ends at the
    // first FF, so five letters give "Halle" without a filler.
    const QString full =
        Record(125, {{81, {'2', '5', '0', '3', '1', '4'}}, {87, {'0', '7', '1'}}, {95, name}});
    // The date is left at FF. The version is still stored, with empty brackets: KV072 ().
    const QString noDate = Record(125, {{87, {'0', '7', '2'}}});
    FolderDatabase db(n.NodeDir());
    const ContainerParseReport r =
        ParseCdscLog(db, 1, files.Write("CDSC.log", Dump(1, 2, 3, -1, full) + Dump(1, 10, 1, -1, noDate)));
    QCOMPARE(r.Stored, 2);
    QCOMPARE(Value(n, "SELECT LOADWARE_VERS FROM KRMB WHERE KRMB = 1"), QString("KV071 (25.03.14)"));
    QCOMPARE(Value(n, "SELECT LOADWARE_VERS FROM KRMB WHERE KRMB = 5"), QString("KV072 ()"));
    // The second record has no name and leaves the one from the first in place.
    QCOMPARE(Value(n, "SELECT NodeName FROM BRQNode WHERE NodeNr = 1"), QString("Halle"));
}

void TestCardContainers::cddcStamps() {
    BoardNodeFixture n;
    Files files;
    // Two-byte values, high byte first, each written with two decimal digits: 3, 14, 9 and 30 from
    // position 99 become 03140930, which is month, day, hour and minute. The eight bytes from 1131
    // give 01020304 in the same way.
    const QString cddc = Record(
        1140, {{99, {0x00, 0x03, 0x00, 0x0E, 0x00, 0x09, 0x00, 0x1E}}, {1131, {0, 1, 0, 2, 0, 3, 0, 4}}});
    FolderDatabase db(n.NodeDir());
    // The time of the request is not in the container but in the protocol line before the table:
    // 11.03.2026 - 09:05:00 becomes 03110905, without the year and seconds.
    ParseCddcLog(db, 0,
                 files.Write("CDDC.log",
                             "***** Protokoll Start: 11.03.2026 - 09:05:00\r\n" + Dump(0, 2, 3, -1, cddc)));
    QCOMPARE(Value(n, "SELECT RESET_STATISTIK || '/' || RESET_CHO_STAT || '/' || Request_Statistik FROM KRMB "
                      "WHERE KRMB = 1"),
             QString("03140930/01020304/03110905"));
    // The counter's bytes at 91 and 92 are FF, which means no value and must not be stored as
    // 65535.
    QVERIFY(n.Value("SELECT KRMB_STAT1 FROM KRMB WHERE KRMB = 1").isNull());
}

void TestCardContainers::bsacCarriers_data() {
    QTest::addColumn<QList<int>>("carriers");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("storedBand");
    // The ten carriers form a binary number with the first one as the highest bit: the last five
    // set give 31, all ten give 1023. Band 1 is stored as 2 when carriers are missing and as 1
    // when all are set, and band 2 is stored as 3.
    QTest::newRow("five carriers, band 1") << QList<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1} << 1 << 31 << 2;
    QTest::newRow("all carriers, band 1") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << 1 << 1023 << 1;
    QTest::newRow("band 2") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << 2 << 1023 << 3;
}

void TestCardContainers::bsacCarriers() {
    QFETCH(QList<int>, carriers);
    QFETCH(int, band);
    QFETCH(int, freq);
    QFETCH(int, storedBand);
    BoardNodeFixture n;
    Files files;
    // The second part fills the record exactly to its end at 14: 1 and 2 give 258, high byte
    // first, then come an unset byte, the band at 13 and the power 5.
    const QString bsac = Record(15, {{0, carriers}, {10, {0x01, 0x02, 0xFF, band, 5}}});
    FolderDatabase db(n.NodeDir());
    // Port 30 has no columns on the board: its node-wide values count, its port fields are reported.
    const ContainerParseReport r =
        ParseBsacLog(db, 0, files.Write("BSAC.log", Dump(0, 2, 3, 4, bsac) + Dump(0, 2, 3, 30, bsac)));
    QCOMPARE(Value(n, "SELECT FP_FREQ FROM GLOBAL").toInt(), freq);
    QCOMPARE(Value(n, "SELECT BS_FREQ_BAND FROM GLOBAL").toInt(), storedBand);
    // The columns count from 1 and the ports from 0, so port 4 goes to LTG5 and TRANS_POW5.
    QCOMPARE(Value(n, "SELECT LTG5 || '/' || TRANS_POW5 FROM KRMB WHERE KRMB = 1"), QString("258/5"));
    QCOMPARE(r.Skipped.size(), 1);
    QVERIFY(r.Skipped[0].startsWith("BSAC 2-3-30"));
}

void TestCardContainers::bsscPortIds() {
    BoardNodeFixture n;
    Files files;
    // Values go into existing STAT rows. Port 5 of board 1 is left out on purpose, which is why
    // its record ends up in Skipped.
    n.Exec("INSERT INTO STAT (BRQ_NR, PORT) VALUES (1, 0), (1, 1), (5, 0)");
    QList<int> fw{'F', 'W', '1', '.', '0'};
    // The firmware text ends at the first FF, giving FW1.0, and the two bytes at 10 are written in
    // hex as 010A. The 2 at position 12 gives ID 0 and IBS 0, whereas the 1 in the next record
    // gives ID 1 with the 7 behind it as IBS.
    const QString port0 = Record(27, {{0, fw}, {10, {0x01, 0x0A, 2}}});
    const QString port1 = Record(27, {{12, {1, 7}}});
    // Board 5 has a STAT row for this port, so the record could be stored. It is left out because
    // the call limits the run to LTU 2, slot 3 through its last two arguments, and that is not
    // reported as skipped.
    const QString otherBoard = Record(27, {{12, {1, 7}}});
    const QString noStatRow = Record(27, {{12, {1, 7}}});
    FolderDatabase db(n.NodeDir());
    const ContainerParseReport r =
        ParseBsscLog(db, 1,
                     files.Write("BSSC.log", Dump(1, 2, 3, 0, port0) + Dump(1, 2, 3, 1, port1) +
                                                 Dump(1, 10, 1, 0, otherBoard) + Dump(1, 2, 3, 5, noStatRow)),
                     2, 3);
    QCOMPARE(Value(n, "SELECT FP_FW_Vers || '/' || FP_HW_Vers FROM STAT WHERE BRQ_NR = 1 AND PORT = 0"),
             QString("FW1.0/010A"));
    QCOMPARE(Value(n, "SELECT ID1 || '/' || IBS1 || '/' || ID2 || '/' || IBS2 FROM KRMB WHERE KRMB = 1"),
             QString("0/0/1/7"));
    QVERIFY(n.Value("SELECT ID1 FROM KRMB WHERE KRMB = 5").isNull()); // another board's record is left
    QCOMPARE(r.Skipped.size(), 1);
    QVERIFY(r.Skipped[0].startsWith("BSSC 2-3-5"));
}

void TestCardContainers::bsdcCountersAndFillLength() {
    for (int fill : {46, 40}) {
        for (bool older : {false, true}) {
            // A fresh node for each of the four combinations keeps extended counters of one round
            // from showing in the next.
            BoardNodeFixture n;
            Files files;
            n.Exec("INSERT INTO STAT (BRQ_NR, PORT) VALUES (1, 2)");
            // The record is 46 bytes long in each round and only the stated fill length changes,
            // so it is that line and not the number of bytes that decides. At 36 the bytes 0 1 0 0
            // give 65536, the next four give 7, and the 3 behind them is PWM.
            const QString bsdc =
                Record(46, {{0, {0, 1, 0, 2, 0, 3, 0, 4, 0, 9}}, {36, {0, 1, 0, 0, 0, 0, 0, 7, 3, 1}}});
            FolderDatabase db(n.NodeDir());
            // cordavo3 reads no extended counters and gives no advice on the fill length.
            const ContainerParseReport r =
                ParseBsdcLogAll(db, 0, files.Write("BSDC.log", Dump(0, 2, 3, 2, bsdc, fill)),
                                older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
            QCOMPARE(
                Value(n, "SELECT RESET_STATISTIK || '/' || FP_STAT1 FROM STAT WHERE BRQ_NR = 1 AND PORT = 2"),
                QString("01020304/9"));
            // The extended counters need both the full fill length and the newer build. In the
            // other three combinations they stay NULL, while the basic counters above are stored
            // in all four.
            QCOMPARE(Value(n,
                           "SELECT coalesce(Total_Frame_Cnt, '-') || '/' || coalesce(Total_Crc_Err_Cnt, '-') "
                           "|| '/' || coalesce(PWM, '-') FROM STAT WHERE BRQ_NR = 1 AND PORT = 2"),
                     fill == 46 && !older ? QString("65536/7/3") : QString("-/-/-"));
            // Of the four combinations, just the newer build with fill length 40 gives the advice
            // to set 46.
            QCOMPARE(r.Notices.size(), fill == 46 || older ? 0 : 1);
            if (fill != 46 && !older) QVERIFY(r.Notices[0].contains("FUELLNG=46"));
        }
    }
}

QTEST_GUILESS_MAIN(TestCardContainers)
#include "tst_cardcontainers.moc"
