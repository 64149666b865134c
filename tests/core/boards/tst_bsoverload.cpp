// The overload analysis of history files: episodes paired per board position and base station, the "??"
// forms of unpaired events, board positions from both kinds of board line, the sort order, and files whose
// records are cut short, malformed or far too long.
#include "core/boards/BSOverload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace cordavo;

namespace {

struct Event {
    int start; // 1 start, 0 end, others ignored by the reader
    int bs;
    quint32 tick;
    int month, day, hour, minute;
};

// The five lines of one overload record as the PBX prints them: hexadecimal groups with blanks and tabs,
// which the reader removes before it counts positions. The header is known by "0003" first found at its
// place, so tick and date must not hold that sequence.
QStringList RecordLines(const Event& e) {
    const auto hex = [](quint32 v, int width) {
        return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
    };
    const QString header = "0015" + QString(30, 'E') + hex(e.tick, 8) + hex(e.month, 2) + hex(e.day, 2) +
                           hex(e.hour, 2) + hex(e.minute, 2) + "0003" + "FF";
    QString spaced;
    for (int i = 0; i < header.size(); i += 4)
        spaced += header.mid(i, 4) + (i % 16 == 12 ? "\t" : " ");
    return {spaced, QString(27, 'F'), QString(13, 'F') + "  " + QString(14, 'F'),
            hex(quint32(e.start), 2) + " " + hex(quint32(e.bs), 2) + " FFFF", "-- end of record --"};
}

QStringList BoardLine(const QString& position) {
    return {"CARD M7310-X200 " + position};
}

QStringList Rows(TBSList& list) {
    QStringList rows;
    for (QStringList row = list.First(); !row.isEmpty(); row = list.Next())
        rows << row.join(QLatin1Char('|'));
    return rows;
}

} // namespace

class TestBSOverload : public QObject {
    Q_OBJECT
private slots:
    void episodesOfAHistoryFile();
    void unpairedEventsShowQuestionMarks();
    void endsCloseTheEarliestOpenStart();
    void positionFromBoardLine_data();
    void positionFromBoardLine();
    void fileWithoutBoardLineGivesNoRows();
    void theOlderProgramKnowsFourBoards_data();
    void theOlderProgramKnowsFourBoards();
    void brokenRecordsAreSkippedAndCounted();
    void overlongAndBinaryLinesDoNotStopTheScan();
    void missingFileIsReported();

private:
    QString Write(const QStringList& lines);
    QTemporaryDir dir_;
    int files_ = 0;
};

QString TestBSOverload::Write(const QStringList& lines) {
    const QString name = dir_.filePath(QStringLiteral("histo%1.txt").arg(++files_));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write fixture");
    f.write(lines.join("\r\n").toLatin1() + "\r\n");
    return name;
}

void TestBSOverload::episodesOfAHistoryFile() {
    QStringList lines{"HISTO FILE", "unrelated line"};
    // Board at 1-2-37: station 5 overloaded for 1 h 2 min 3 s; an event code other than 0 or 1 is ignored.
    lines << BoardLine("LTG1 LTU 2 SLOT 37") << RecordLines({1, 5, 0x1000, 4, 14, 9, 15});
    lines << BoardLine("LTG1 LTU 2 SLOT 37") << RecordLines({7, 5, 0x1100, 4, 14, 9, 16});
    lines << BoardLine("LTG1 LTU 2 SLOT 37") << RecordLines({0, 5, 0x1000 + 372300, 4, 14, 10, 17});
    // Board at 1-1-9 comes first in the list; station 12 (hex 0C) for 4.5 s.
    lines << "noise" << BoardLine("LTG 1 LTU 1 SLOT 9") << "filler"
          << RecordLines({1, 12, 0x2000, 11, 2, 23, 59});
    lines << BoardLine("LTG 1 LTU 1 SLOT 9") << RecordLines({0, 12, 0x2000 + 450, 11, 2, 23, 59});
    TBSList list;
    const BSScanResult result = list.ScanFile(Write(lines));
    QVERIFY(result.opened);
    QCOMPARE(result.skippedRecords, 0);
    QCOMPARE(Rows(list), (QStringList{
                             "1-1-9|12|02.11.|23:59|02.11.|23:59|000:00:04",
                             "1-2-37|05|14.04.|09:15|14.04.|10:17|001:02:03",
                         }));
    QVERIFY(list.Eof());
}

void TestBSOverload::unpairedEventsShowQuestionMarks() {
    QStringList lines;
    lines << BoardLine("LTG1 LTU 3 SLOT 1") << RecordLines({1, 2, 100, 6, 1, 8, 30});
    lines << BoardLine("LTG1 LTU 3 SLOT 1") << RecordLines({0, 4, 0x1200, 6, 1, 8, 45});
    TBSList list;
    QCOMPARE(list.ScanFile(Write(lines)).skippedRecords, 0);
    QCOMPARE(Rows(list), (QStringList{
                             "1-3-1|02|01.06.|08:30|??.??.|??:??|???:??:??",
                             "1-3-1|04|01.06.|??:??|01.06.|08:45|???:??:??",
                         }));
}

void TestBSOverload::endsCloseTheEarliestOpenStart() {
    const QString board = "LTG2 LTU 1 SLOT 5";
    QStringList lines;
    lines << BoardLine(board) << RecordLines({1, 1, 0x5000, 1, 5, 10, 10});
    lines << BoardLine(board) << RecordLines({1, 1, 0x6000, 1, 5, 10, 11});
    // Same station on another board: not paired with the starts above.
    lines << BoardLine("LTG2 LTU 1 SLOT 6") << RecordLines({0, 1, 0x7000, 1, 5, 10, 12});
    lines << BoardLine(board) << RecordLines({0, 1, 0x5000 + 8000, 1, 5, 10, 12});
    lines << BoardLine(board) << RecordLines({0, 1, 0x6000 + 12000, 1, 5, 10, 14});
    TBSList list;
    list.ScanFile(Write(lines));
    QCOMPARE(Rows(list), (QStringList{
                             "2-1-5|01|05.01.|10:10|05.01.|10:12|000:01:20",
                             "2-1-5|01|05.01.|10:11|05.01.|10:14|000:02:00",
                             "2-1-6|01|05.01.|??:??|05.01.|10:12|???:??:??",
                         }));
}

void TestBSOverload::positionFromBoardLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("position");
    QTest::newRow("LTG runs") << "M7310-X LTG 1 LTU 12 EBT 37 rest 99"
                              << "1-12-37";
    QTest::newRow("LTG glued") << "x LTG1-2-3"
                               << "1-2-3";
    QTest::newRow("LTG short") << "M7385-X LTG 4 LTU"
                               << "4--";
    QTest::newRow("third colon") << "A:B:C: 7 more 8"
                                 << "1-1-7";
    QTest::newRow("double colon once") << "A::B:C:42"
                                       << "1-1-42";
    QTest::newRow("leading colon not counted") << ":A:B:C:5"
                                               << "1-1-5";
    QTest::newRow("too few colons") << "A:B 7"
                                    << "1-1-";
}

void TestBSOverload::positionFromBoardLine() {
    QFETCH(QString, line);
    QFETCH(QString, position);
    QCOMPARE(TBSList::PositionFromLine(line), position);
}

void TestBSOverload::fileWithoutBoardLineGivesNoRows() {
    QStringList lines{"nothing here"};
    lines << RecordLines({1, 5, 0x1000, 4, 14, 9, 15});
    TBSList list;
    const BSScanResult result = list.ScanFile(Write(lines));
    QVERIFY(result.opened);
    QVERIFY(Rows(list).isEmpty());
    QVERIFY(list.Eof());
}

void TestBSOverload::brokenRecordsAreSkippedAndCounted() {
    QStringList lines;
    // Continuation lines cut short: the record ends before the event field.
    QStringList cut = RecordLines({1, 3, 200, 2, 2, 2, 2});
    cut[1] = "FF";
    lines << BoardLine("LTG1 LTU 1 SLOT 1") << cut;
    // A field holding other characters than hexadecimal digits.
    QStringList bad = RecordLines({1, 3, 300, 2, 2, 2, 2});
    bad[3] = "01 G5 FFFF";
    lines << BoardLine("LTG1 LTU 1 SLOT 1") << bad;
    // A good record between them still counts.
    lines << BoardLine("LTG1 LTU 1 SLOT 1") << RecordLines({1, 3, 400, 2, 2, 2, 2});
    // The file ends in the middle of a record.
    lines << BoardLine("LTG1 LTU 1 SLOT 1") << RecordLines({1, 4, 500, 2, 2, 2, 2}).mid(0, 2);
    TBSList list;
    const BSScanResult result = list.ScanFile(Write(lines));
    QCOMPARE(result.skippedRecords, 3);
    QCOMPARE(Rows(list), QStringList{"1-1-1|03|02.02.|02:02|??.??.|??:??|???:??:??"});

    // A record that is whole at the very end of the file is read.
    QStringList last;
    last << BoardLine("LTG1 LTU 1 SLOT 1") << RecordLines({1, 6, 500, 2, 2, 2, 2}).mid(0, 4);
    QCOMPARE(list.ScanFile(Write(last)).skippedRecords, 0);
    QCOMPARE(list.Count(), 1);
}

void TestBSOverload::overlongAndBinaryLinesDoNotStopTheScan() {
    const QString name = dir_.filePath("huge.txt");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3 * 1024 * 1024, 'M') + "M7310-X LTG 9\n"); // one line of 3 MiB, no board line
    f.write(QByteArray("\0\x01\xff\xfe garbage\r\n", 14));
    QStringList lines;
    lines << BoardLine("LTG1 LTU 1 SLOT 2") << RecordLines({1, 7, 10, 1, 1, 1, 1});
    f.write(lines.join("\n").toLatin1() + "\n");
    f.write(QByteArray(100000, 'F')); // the file ends in an endless line
    f.close();
    TBSList list;
    const BSScanResult result = list.ScanFile(name);
    QVERIFY(result.opened);
    QCOMPARE(result.overlongLines, 2);
    QCOMPARE(Rows(list), QStringList{"1-1-2|07|01.01.|01:01|??.??.|??:??|???:??:??"});
}

void TestBSOverload::missingFileIsReported() {
    TBSList list;
    const BSScanResult result = list.ScanFile(dir_.filePath("absent.txt"));
    QVERIFY(!result.opened);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(list.Count(), 0);
}

void TestBSOverload::theOlderProgramKnowsFourBoards_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("newer"); // rows of the six part numbers
    QTest::addColumn<int>("older"); // rows of the first four
    QTest::newRow("M7425-X200") << "M7425-X200" << 1 << 1;
    QTest::newRow("M7397-X") << "M7397-X" << 1 << 0;
    QTest::newRow("M7409-X") << "M7409-X" << 1 << 0;
}

void TestBSOverload::theOlderProgramKnowsFourBoards() {
    QFETCH(QString, card);
    QFETCH(int, newer);
    QFETCH(int, older);
    const QStringList lines =
        QStringList{"CARD " + card + " LTG1 LTU 3 SLOT 1"} + RecordLines({1, 2, 100, 6, 1, 8, 30});
    const QString file = Write(lines);
    TBSList all;
    all.ScanFile(file);
    QCOMPARE(all.Count(), newer);
    TBSList four(4);
    four.ScanFile(file);
    QCOMPARE(four.Count(), older);
}

QTEST_GUILESS_MAIN(TestBSOverload)
#include "tst_bsoverload.moc"
