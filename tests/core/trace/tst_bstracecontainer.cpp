// The base-station trace container: hex input, element heads and lines, the call number, its size limit and
// the byte layout the batch carries.
#include "core/trace/BSTraceContainer.h"
#include "support/ForbiddenUserInterface.h"

#include <QTest>

using namespace cordavo;

// Checks the path from typed text to the digits a base-station trace is sent with. Input is
// checked as hex, turned into element lines with a kind code and a byte count, and BuildTraceArea
// joins those lines with the port, length and number texts into one string of decimal digits.
// TraceContainerBytes turns that string back into bytes, so the layout can be compared in hex. The
// tests share no state. A slot ending in _data fills the table from which Qt Test runs the slot of
// the same stem, once per row.
class TestBSTraceContainer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hexInput_data();
    void hexInput();
    void checkHexInputTellsThroughFeedback();
    void elementHeadsAndLines();
    void callNumber_data();
    void callNumber();
    void callNumberDisplay();
    void tracerFields();
    void containerSize_data();
    void containerSize();
    void byteLayout();
    void areaRefusesWhatIsNoHexOrDoesNotFit();
};

void TestBSTraceContainer::hexInput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    // Empty and all-blank text get this message too. The incomplete-input message is for text like
    // 01A, whose characters are fine but whose count is odd.
    const QString notHex = "Es sind nur hexadezimale Zeichen erlaubt\r\n(0, 1, ... 9, A, B, C, D, E, F)";
    QTest::newRow("bytes") << "01A2ff"
                           << "";
    QTest::newRow("spaced") << "01 A2 FF"
                            << "";
    QTest::newRow("three digits") << "01A"
                                  << "Unvollständige Eingabe";
    QTest::newRow("letter") << "01G2" << notHex;
    QTest::newRow("underscore") << "01_2" << notHex;
    QTest::newRow("empty") << "" << notHex;
    QTest::newRow("blanks only") << "   " << notHex;
}

void TestBSTraceContainer::hexInput() {
    QFETCH(QString, text);
    QFETCH(QString, fault);
    QCOMPARE(HexInputFault(text), fault);
}

void TestBSTraceContainer::checkHexInputTellsThroughFeedback() {
    test::ForbiddenUserInterface forbidden;
    Feedback fb;
    // An accepted text leaves no notice, while the refused 010 puts its message into LastError.
    // Neither call may show up in the forbidden interface's list.
    QVERIFY(CheckHexInput("0102", fb));
    QVERIFY(fb.Notices().isEmpty());
    QVERIFY(!CheckHexInput("010", fb));
    QCOMPARE(fb.LastError(), QString("Unvollständige Eingabe"));
    QVERIFY(forbidden.Calls().isEmpty());
}

void TestBSTraceContainer::elementHeadsAndLines() {
    // The head is the kind's code and the byte count of the data, each as two hex digits: 01A2FF
    // has six digits, hence 03.
    QCOMPARE(TraceElementHead(BSTraceKind::Mask, "01A2FF"), QString("04 03"));
    QCOMPARE(TraceElementLine(BSTraceKind::Mask, "01A2FF"), QString("04 03 01A2FF"));
    QCOMPARE(TraceElementLine(BSTraceKind::Request, "0A0B"), QString("05 02 0A0B"));
    // 70 digits are 35 bytes, and the count is written in hex, so it reads 23 and not 35.
    QCOMPARE(TraceElementHead(BSTraceKind::TransparentData, QString(70, '1')), QString("0A 23"));
    // Whole bytes only: an odd digit does not count.
    QCOMPARE(TraceElementHead(BSTraceKind::Mask, "012"), QString("04 01"));
    QCOMPARE(SpacedTraceData("01A2FF"), QString("01 A2 FF"));
}

void TestBSTraceContainer::callNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("fault");
    QTest::newRow("digits") << "1234567"
                            << "";
    // Twenty digits are the longest number accepted, the same width that TracerNumberText fills.
    QTest::newRow("twenty digits") << QString("12345678901234567890") << "";
    QTest::newRow("empty") << ""
                           << "Bitte Rufnummer eintragen.";
    // A minus is refused even though the text would convert to an integer, so the check has to
    // look at the characters.
    QTest::newRow("leading minus") << "-4711"
                                   << "Rufnummer ist fehlerhaft.";
    QTest::newRow("minus alone") << "-"
                                 << "Rufnummer ist fehlerhaft.";
    QTest::newRow("letter") << "47a1"
                            << "Rufnummer ist fehlerhaft.";
    QTest::newRow("twenty-one digits") << QString(21, '1') << "Rufnummer ist fehlerhaft.";
}

void TestBSTraceContainer::callNumber() {
    QFETCH(QString, number);
    QFETCH(QString, fault);
    QCOMPARE(CallNumberFault(number), fault);
}

void TestBSTraceContainer::callNumberDisplay() {
    // The digit count comes first, in hex, so twenty digits show 14. An odd last digit is filled
    // up with 0 here, whereas the container fills with F.
    QCOMPARE(CallNumberDisplay("1234567"), QString("07 12 34 56 70"));
    QCOMPARE(CallNumberDisplay("4711"), QString("04 47 11"));
    QCOMPARE(CallNumberDisplay(QString(20, '9')), QString("14") + QString(" 99").repeated(10));
}

void TestBSTraceContainer::tracerFields() {
    // -1 stands for every port and becomes 255. Ports are padded to three digits because the area
    // gives each value three places.
    QCOMPARE(TracerPortText(-1), QString("255"));
    QCOMPARE(TracerPortText(15), QString("015"));
    QCOMPARE(TracerPortText(0), QString("000"));
    QCOMPARE(TracerNumberLengthText("1234567"), QString("007"));
    // F fills the places up to twenty, thirteen of them after 1234567, so the number field keeps
    // its width.
    QCOMPARE(TracerNumberText("1234567"), QString("1234567FFFFFFFFFFFFF"));
    QCOMPARE(TracerNumberText(QString(20, '5')), QString(20, '5'));
}

void TestBSTraceContainer::containerSize_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits");
    // 66 bytes of elements: two transparent data of 31 bytes each (2 + 31 twice).
    const QString element31 = "0A 1F " + QString(62, 'A');
    // With no elements the size is already 14: three leading bytes, one for the number's length
    // and ten for its twenty places.
    QTest::newRow("none") << QStringList{} << 14 << true;
    QTest::newRow("one mask") << QStringList{"04 02 0102"} << 18 << true;
    QTest::newRow("exactly 80") << QStringList{element31, element31} << 80 << true;
    // Hex 20 is 32 data bytes, so the sum is 14 + 33 + 34 = 81.
    QTest::newRow("one byte more") << QStringList{element31, "0A 20 " + QString(64, 'B')} << 81 << false;
}

void TestBSTraceContainer::containerSize() {
    QFETCH(QStringList, lines);
    QFETCH(int, size);
    QFETCH(bool, fits);
    QCOMPARE(TraceContainerSize(lines), size);
    const QString fault = TraceContainerSizeFault(lines);
    QCOMPARE(fault.isEmpty(), fits);
    if (!fits)
        QCOMPARE(fault, "Gesamtlänge des Datencontainers: " + QString::number(size) +
                            " Bytes,\r\nMaximum = 80 Bytes!");
}

void TestBSTraceContainer::byteLayout() {
    // The number 1234567 and one trace mask 01 02.
    const Result<QString> area =
        BuildTraceArea(TracerPortText(15), TracerNumberLengthText("1234567"), TracerNumberText("1234567"),
                       {TraceElementLine(BSTraceKind::Mask, "0102")});
    QVERIFY2(area, qPrintable(area.Error()));
    // 3 digits of port, 80 bytes at 3 decimal digits each and 21 closing zeros make 264.
    QCOMPARE(area.Value().size(), 264);
    QCOMPARE(area.Value().left(3), QString("015")); // the port beside the container
    // The first byte counts the bytes after it: 18 are used, so it holds 17, hex 11. Number digits
    // are packed two to a byte, which puts the 7 and the first F together. The rest of the 80
    // bytes is zero.
    QByteArray expected = QByteArray::fromHex("11010B07123456 7FFFFFFFFFFFFF 04020102");
    expected.append(QByteArray(80 - expected.size(), '\0'));
    QCOMPARE(TraceContainerBytes(area.Value()), expected);
    QCOMPARE(area.Value().right(21), QString(21, '0'));
    const std::array<QString, 12> rows = TraceAreaRows(area.Value());
    // Rows cut every 22 digits without regard to bytes: 015, 017, 001, 011, 007, 018, 052, and
    // then the first digit of 086, which is hex 56.
    QCOMPARE(rows[0], QString("0150170010110070180520"));
    QCOMPARE(rows[11].size(), 22);
    // Every port, and a container filled to its last byte.
    const QString element31 = "0A 1F " + QString(62, 'A');
    const Result<QString> full =
        BuildTraceArea(TracerPortText(-1), "020", QString(20, '9'), {element31, element31});
    QVERIFY(full);
    // The full container holds 80 bytes, so its leading count is 79.
    QCOMPARE(full.Value().left(6), QString("255079"));
    const QByteArray bytes = TraceContainerBytes(full.Value());
    QCOMPARE(bytes.mid(3, 11), QByteArray::fromHex("1499999999999999999999"));
    // 14 bytes and two elements of 33 end at index 79, so this is the last data byte and no
    // padding.
    QCOMPARE(quint8(bytes[79]), quint8(0xAA));
}

void TestBSTraceContainer::areaRefusesWhatIsNoHexOrDoesNotFit() {
    // The second line's data has three digits, and that alone refuses the whole area.
    const Result<QString> odd =
        BuildTraceArea("255", "004", TracerNumberText("4711"), {"04 01 0102", "04 02 012"});
    QVERIFY(!odd);
    QCOMPARE(odd.Error(), QString("Unvollständige Eingabe"));
    // Hex 28 is 40 data bytes; two such elements give 14 + 42 + 42 = 98.
    const QString element40 = "0A 28 " + QString(80, 'C');
    const Result<QString> tooLong =
        BuildTraceArea("255", "004", TracerNumberText("4711"), {element40, element40});
    QVERIFY(!tooLong);
    QVERIFY(tooLong.Error().contains("Maximum = 80"));
}

// Runs under QCoreApplication, so tests here cannot create widgets. The moc include that follows
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBSTraceContainer)
#include "tst_bstracecontainer.moc"
