// Reading container dumps out of protocol files and cutting fields out of the records.
#include "core/upload/ProtocolRecord.h"

#include <QtTest>

using namespace cordavo;

namespace {

// Builds a dump as the PBX prints it: frame, heading, frame, one line per row, closing frame.
// Every row gets offset 0000, so a record of several rows is put together by the order of the rows
// and not by their offsets.
QString Table(const QStringList& rows) {
    QString t = "+--------+-------------------------------------------------+\r\n"
                "| OFFSET | DATEN                                           |\r\n"
                "+--------+-------------------------------------------------+\r\n";
    for (const QString& r : rows)
        t += "| 0000   | " + r + " |\r\n";
    return t + "+--------+-------------------------------------------------+\r\n";
}

} // namespace

// Works on texts built in the tests, without simulator or database: first the reader that finds
// records and their location, then the free functions that cut fields out of a record.
class TestProtocolRecord : public QObject {
    Q_OBJECT
private slots:
    void readsRecordsWithTheirLocation_data();
    void readsRecordsWithTheirLocation();
    void headerValuesThatAreNoNumbersLeaveNoLocation();
    void cutRowsAndBadBytesMakeTheRecordMalformed_data();
    void cutRowsAndBadBytesMakeTheRecordMalformed();
    void stampOfTheStartLine_data();
    void stampOfTheStartLine();
    void fieldReaders();
    void numbersOfFields_data();
    void numbersOfFields();
    void wellFormedRecords_data();
    void wellFormedRecords();
    void digitLists_data();
    void digitLists();
    void textConversions();
};

// Each row: the protocol text, the language, then per record "record|ltu|slot|port".
void TestProtocolRecord::readsRecordsWithTheirLocation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("records");
    // Without a table the first read already returns an empty string, so the expected list is
    // empty.
    QTest::newRow("no table") << "AB-BRQB:CTYP=PPAC;\r\nABFRAGEN DURCHGEFUEHRT;\r\n" << 0 << QStringList();
    // The two rows of the first table are joined with a blank into one record, \"01 0A FF 30\";
    // the second table starts a new record under its own header.
    QTest::newRow("two tables, German")
        << "AB-BRQB:CTYP=PPSC,LTU=1,EBT=25;\r\nLTU = 1  EBT = 25  PORT = 3\r\n" + Table({"01 0A", "FF 30"}) +
               "LTU = 2  EBT = 7  PORT = 4\r\n" + Table({"02"}) + "ABFRAGEN DURCHGEFUEHRT;\r\n"
        << 0 << QStringList{"01 0A FF 30|1|25|3", "02|2|7|4"};
    QTest::newRow("English, header without port keeps the port")
        << "DISPLAY-BRQB:CTYPE=CDAC,LTU=1,SLOT=25;\r\nLTU = 1  SLOT = 25  PORT = 3\r\n" + Table({"01"}) +
               "LTU = 1  SLOT = 26\r\n" + Table({"02"})
        << 1 << QStringList{"01|1|25|3", "02|1|26|3"};
    // The table with 02 is complete, but it follows the error line F23 and so is not returned.
    QTest::newRow("error answer ends the reading")
        << "LTU = 1  EBT = 25  PORT = 3\r\n" + Table({"01"}) +
               "F23: NICHT MOEGLICH\r\nLTU = 1  EBT = 25\r\n" + Table({"02"})
        << 0 << QStringList{"01|1|25|3"};
    // The record itself is still read. Its location is dropped as a whole: EBT is not the English
    // slot keyword, and LTU and PORT then stay at -1 too, although both could be read.
    QTest::newRow("German keyword not taken in English")
        << "LTU = 1  EBT = 25  PORT = 3\r\n" + Table({"01"}) << 1 << QStringList{"01|-1|-1|-1"};
}

void TestProtocolRecord::readsRecordsWithTheirLocation() {
    QFETCH(QString, text);
    QFETCH(int, language);
    QFETCH(QStringList, records);
    ProtocolRecordReader reader;
    // The language comes before the text, as it decides which slot keyword the reader accepts.
    reader.SetLanguage(language);
    reader.OpenText(text);
    QStringList got;
    // An empty string marks the end of the text. The location members describe the record returned
    // last, so they are read before the next call replaces them.
    for (QString r = reader.ReadProtocolRecord(); !r.isEmpty(); r = reader.ReadProtocolRecord())
        got << QString("%1|%2|%3|%4")
                   .arg(r)
                   .arg(reader.RecordLtu)
                   .arg(reader.RecordSlot)
                   .arg(reader.RecordPort);
    QCOMPARE(got, records);
}

// A header whose value is garbled gives no location, so no row can be found for the record under it.
void TestProtocolRecord::headerValuesThatAreNoNumbersLeaveNoLocation() {
    ProtocolRecordReader reader;
    reader.SetLanguage(0);
    reader.OpenText("LTU = 1  EBT = 25  PORT = 3\r\n" + Table({"01"}) + "LTU = X1  EBT = 2  PORT = 4\r\n" +
                    Table({"02"}));
    QCOMPARE(reader.ReadProtocolRecord(), QString("01"));
    QVERIFY(reader.HasLocation());
    QCOMPARE(reader.ReadProtocolRecord(), QString("02"));
    // The location of the first record must not be carried over, unlike a port that is merely
    // absent from a header. One garbled value is enough, even with slot and port readable, while
    // the record is still returned.
    QVERIFY(!reader.HasLocation());
}

void TestProtocolRecord::cutRowsAndBadBytesMakeTheRecordMalformed_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("good");
    QTest::newRow("clean") << "| 0000   | 01 02 03 |\r\n| 0003   | 04 |" << true;
    // Without its closing bar the first row may have lost bytes, and 04 from the next row would
    // then move to a wrong position.
    QTest::newRow("row cut before its bar") << "| 0000   | 01 02 03\r\n| 0003   | 04 |" << false;
    QTest::newRow("odd digit") << "| 0000   | 01 02 0 |" << false;
    QTest::newRow("no hex") << "| 0000   | 01 XX |" << false;
}

// Bytes after a row that lost its end would stand at wrong positions: such a record is not clean.
void TestProtocolRecord::cutRowsAndBadBytesMakeTheRecordMalformed() {
    QFETCH(QString, rows);
    QFETCH(bool, good);
    ProtocolRecordReader reader;
    // The table is written out here because Table() closes each row with a bar, which the cut row
    // must lack.
    reader.OpenText("LTU = 1  SLOT = 2  PORT = 3\r\n+--------+\r\n| OFFSET | DATA |\r\n+--------+\r\n" +
                    rows + "\r\n+--------+\r\n");
    // A malformed record is returned all the same, so a caller has to ask RecordIsWellFormed()
    // after reading and cannot take a non-empty text as proof.
    QVERIFY(!reader.ReadProtocolRecord().isEmpty());
    QCOMPARE(reader.RecordIsWellFormed(), good);
}

void TestProtocolRecord::stampOfTheStartLine_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("stamp");
    // The stamp is the second number of the date, the first number, then hour and minute, two
    // digits each: 03/11 at 09:05 PM gives 11, 03, 21, 05. Year and seconds are dropped.
    QTest::newRow("PM") << "03/11/2026 - 09:05:00 PM *****"
                        << "11032105";
    QTest::newRow("24 hours") << "03/11/2026 - 14:07:00 *****"
                              << "11031407";
    // Single digits are padded, so 3.1. becomes 0103 and the stamp keeps its eight characters;
    // dots separate as well as slashes.
    QTest::newRow("short day") << "3.1.2026 - 08:30:00"
                               << "01030830";
    // Twelve is the exception on the 12-hour clock: 12 PM stays 12 instead of becoming 24, and 12
    // AM in the next row becomes 00.
    QTest::newRow("noon") << "03/11/2026 - 12:05:00 PM *****"
                          << "11031205";
    QTest::newRow("midnight") << "03/11/2026 - 12:05:00 AM *****"
                              << "11030005";
    QTest::newRow("morning") << "03/11/2026 - 09:05:00 AM *****"
                             << "11030905";
}

void TestProtocolRecord::stampOfTheStartLine() {
    QFETCH(QString, date);
    QFETCH(QString, stamp);
    QCOMPARE(ProtocolStampFromDate(date), stamp);
    ProtocolRecordReader reader;
    reader.OpenText("***** Protokoll Start: " + date + "\r\n" + Table({"01"}));
    QCOMPARE(reader.ReadProtocolRecord(), QString("01"));
    // The reader picks up the start line on its way to the first table, so the stamp is there once
    // a record has been read.
    QCOMPARE(reader.ProtocolStartStamp, stamp);
}

void TestProtocolRecord::fieldReaders() {
    const QString r = "30 31 FF 41";
    // Positions and lengths count bytes, not characters. 30 and 31 give \"01\"; the text ends at
    // FF, so the 41 behind it is not added.
    QCOMPARE(HexFieldToText(r, 0, 4), QString("01"));
    QVERIFY(IsHexFieldUnset(r, 2));
    QVERIFY(IsHexFieldUnset("30 ff", 1));
    QVERIFY(!IsHexFieldUnset(r, 3));
    // Position 4 lies just behind the last byte, and a field with no bytes counts as empty. The
    // next check starts at 41, and that one byte makes the field not empty although its second
    // byte is missing.
    QVERIFY(IsHexFieldEmpty(r, 4, 1));
    QVERIFY(!IsHexFieldEmpty(r, 3, 2));
    QCOMPARE(GetHexField(r, 1, 2), QString("31FF"));
    QCOMPARE(GetHexField(r, 3, 4), QString("41")); // cut short by the record's end
}

void TestProtocolRecord::numbersOfFields_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("has");
    QTest::addColumn<qint64>("value");
    // Mode 1 reads the bytes as one number, highest byte first: 01 2C is 1 * 256 + 44 = 300.
    QTest::newRow("big-endian") << "00 00 01 2C" << 0 << 4 << 1 << true << qint64(300);
    // In mode 1 FF is an ordinary byte, so the result is 255 * 256 + 255 = 65535; mode 0 skips FF
    // as a filler.
    QTest::newRow("big-endian fillers") << "FF FF" << 0 << 2 << 1 << true << qint64(65535);
    // Mode 0 takes each byte as one decimal digit: 3, then 1, then a filler that is skipped, which
    // gives 31.
    QTest::newRow("digit per byte") << "03 01 FF" << 0 << 3 << 0 << true << qint64(31);
    QTest::newRow("digits, fillers only") << "FF FF" << 0 << 2 << 0 << false << qint64(0);
    // Two bytes are asked for and one is left; returning 44 for the 2C alone would be a wrong
    // value, so there is none.
    QTest::newRow("cut short") << "01 2C" << 1 << 2 << 1 << false << qint64(0);
    QTest::newRow("beyond the end") << "01" << 3 << 1 << 1 << false << qint64(0);
    QTest::newRow("no hex") << "0G 2C" << 0 << 2 << 1 << false << qint64(0);
    // 0A is valid hex but stands for 10, which is no single decimal digit.
    QTest::newRow("digit no digit") << "0A 01" << 0 << 2 << 0 << false << qint64(0);
    // The length itself is refused, even though the value would be just 1.
    QTest::newRow("more than four bytes") << "00 00 00 00 01" << 0 << 5 << 1 << false << qint64(0);
}

// A field that is missing, cut short or no hex has no value: a caller never stores it as 0.
void TestProtocolRecord::numbersOfFields() {
    QFETCH(QString, record);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, mode);
    QFETCH(bool, has);
    QFETCH(qint64, value);
    const std::optional<qint64> n = HexFieldToInt(record, position, length, mode);
    QCOMPARE(n.has_value(), has);
    // An empty optional must not be dereferenced, so the value is compared for the rows that have
    // one.
    if (has) QCOMPARE(*n, value);
}

void TestProtocolRecord::wellFormedRecords_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("good");
    QTest::newRow("bytes") << "01 0a FF" << true;
    QTest::newRow("one byte") << "10" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("bad digit") << "01 0G" << false;
    QTest::newRow("odd byte") << "01 0" << false;
    // Exactly one blank separates two bytes; the check is strict about this and does not skip
    // extra ones.
    QTest::newRow("two blanks") << "01  02" << false;
    QTest::newRow("text") << "NICHT MOEGLICH" << false;
}

void TestProtocolRecord::wellFormedRecords() {
    QFETCH(QString, record);
    QFETCH(bool, good);
    QCOMPARE(IsWellFormedRecord(record), good);
}

void TestProtocolRecord::digitLists_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("list"); // "-": no value
    // Each byte becomes a number of its own, separated by blanks, so 0A is 10 here while mode 0 of
    // HexFieldToInt refuses it.
    QTest::newRow("low digits") << "01 0A 03" << 0 << 3 << "1 10 3";
    QTest::newRow("fillers left out") << "02 04 FF FF" << 0 << 4 << "2 4";
    QTest::newRow("from a position") << "00 01 0A 03" << 2 << 2 << "10 3";
    QTest::newRow("fillers only") << "FF ff" << 0 << 2 << "-";
    QTest::newRow("beyond the end") << "01" << 2 << 1 << "-";
    QTest::newRow("no hex") << "01 XY" << 0 << 2 << "-";
}

void TestProtocolRecord::digitLists() {
    QFETCH(QString, record);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(QString, list);
    const std::optional<QString> got = HexFieldDigitList(record, position, length);
    // A list holds digits and blanks, so \"-\" cannot be mistaken for one and can stand for a
    // missing value.
    QCOMPARE(got.value_or("-"), list);
}

void TestProtocolRecord::textConversions() {
    QCOMPARE(IntToBinText(5, 3), QString("101"));
    QCOMPARE(IntToBinText(5, 5), QString("00101"));
    // 13 is 1101 in binary; a width of 2 keeps the last two bits, 01. A width larger than needed
    // pads with zeros on the left, as in the line above.
    QCOMPARE(IntToBinText(13, 2), QString("01")); // the lowest bits only
    QCOMPARE(IntToBinText(5, 0), QString());
    // The second argument is a minimum width in bytes of two hex digits: \"A\" is 41 and gets a
    // leading 00. Longer text keeps its full length, and empty text is filled up with 00.
    QCOMPARE(TextToHex("A", 2), QString("0041"));
    QCOMPARE(TextToHex("HI", 1), QString("4849")); // never cut
    QCOMPARE(TextToHex("", 1), QString("00"));
    // The pairs are 48, 00 and 49; the zero byte adds no character, which leaves \"HI\".
    QCOMPARE(HexToText("480049"), QString("HI"));
    QCOMPARE(HexToText("48495"), QString("HI")); // an odd last digit is left out
    QCOMPARE(HexToText("4g49"), QString("@I"));  // a digit that is none counts 0
}

QTEST_GUILESS_MAIN(TestProtocolRecord)
#include "tst_protocolrecord.moc"
