// Card-data byte lists and the command-parameter helpers.
#include "core/link/CardData.h"

#include <QTest>

using namespace cordavo;

// Qt Test runs a slot once per row of the slot with the same name plus _data. Renaming one of a
// pair without the other cuts the test off from its rows.
class TestCardData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatCardValue_data();
    void formatCardValue();
    void formatCardValueRejectsNonNumbers();
    void hexFieldDigits_data();
    void hexFieldDigits();
    void getCommandParam_data();
    void getCommandParam();
    void replaceCommandParam_data();
    void replaceCommandParam();
};

void TestCardData::formatCardValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // An empty value gives a single zero byte, and the byte count of 3 does not pad it.
    QTest::newRow("empty ignores count") << "" << 3 << 1 << "00";
    // The hash becomes the fixed byte 0B in decimal and in hex mode, again without padding to the
    // requested count.
    QTest::newRow("hash decimal") << "#" << 2 << 0 << "0B";
    QTest::newRow("hash hex") << "#" << 4 << 1 << "0B";
    QTest::newRow("star") << "*" << 3 << 0 << "0A";
    QTest::newRow("255 one byte") << "255" << 1 << 1 << "FF";
    QTest::newRow("255 three bytes") << "255" << 3 << 1 << "00-00-FF";
    // Decimal mode gives each digit a byte of its own, so 12 becomes 01-02, and zero bytes in
    // front fill it up to four.
    QTest::newRow("12 decimal four") << "12" << 4 << 0 << "00-00-01-02";
    // The count is a minimum. 70000 is 11170 in hex, five digits, which a leading zero makes three
    // bytes, and none is cut although one was asked for.
    QTest::newRow("70000 not cut") << "70000" << 1 << 1 << "01-11-70";
    QTest::newRow("300") << "300" << 0 << 1 << "01-2C";
    QTest::newRow("1234 hex") << "1234" << 2 << 1 << "04-D2";
    QTest::newRow("5 in two bytes") << "5" << 2 << 1 << "00-05";
    // Text with hex letters is not converted from decimal. Its digits are used as they stand, with
    // a zero in front when their number is odd.
    QTest::newRow("hex text taken as digits") << "A5F" << 1 << 1 << "0A-5F";
    QTest::newRow("hex text padded") << "C3" << 3 << 1 << "00-00-C3";
    QTest::newRow("1234 decimal") << "1234" << 0 << 0 << "01-02-03-04";
    QTest::newRow("leading zeros vanish") << "007" << 0 << 0 << "07";
    QTest::newRow("decimal of text keeps it trimmed") << " AB " << 0 << 0 << "0A-0B";
    QTest::newRow("zero hex") << "0" << 2 << 1 << "00-00";
    // The value is taken as a 64-bit number, so -1 fills eight bytes in spite of the count of 1.
    QTest::newRow("negative hex is two's complement") << "-1" << 1 << 1 << "FF-FF-FF-FF-FF-FF-FF-FF";
    // A mode other than 0 or 1 gives an empty text, and the next row shows that this comes before
    // the special signs.
    QTest::newRow("other mode") << "12" << 2 << 2 << "";
    QTest::newRow("other mode special") << "#" << 2 << 5 << "";
}

void TestCardData::formatCardValue() {
    QFETCH(QString, value);
    QFETCH(int, bytes);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(FormatCardValue(value, bytes, mode), expected);
}

void TestCardData::formatCardValueRejectsNonNumbers() {
    QVERIFY_THROWS_EXCEPTION(ConversionError, FormatCardValue("-", 1, CardHex));
    // This has only digits but exceeds 64 bits, so hex mode raises an error instead of wrapping
    // round.
    QVERIFY_THROWS_EXCEPTION(ConversionError, FormatCardValue("123456789012345678901234", 1, CardHex));
    QCOMPARE(FormatCardValue("-", 1, CardDecimal), QString("0-")); // decimal mode never raises
}

void TestCardData::hexFieldDigits_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("digits");
    // Position and length count bytes, not characters. Each byte gives its low digit, so 03 01 05
    // reads as 315, and the first FF ends the field before the length is used up.
    QTest::newRow("blank separated") << "03 01 05 FF FF" << 0 << 5 << "315";
    QTest::newRow("dash separated") << "03-01-05-FF-FF" << 0 << 5 << "315";
    QTest::newRow("inside the record") << "AA 07 02 FF BB" << 1 << 3 << "72";
    QTest::newRow("lone filler byte") << "FF 01" << 0 << 1 << "";
    // 0A is no decimal digit, so reading ends at the first byte and the digits after it are not
    // reached.
    QTest::newRow("starts with a letter") << "0A 01 02" << 0 << 3 << "";
    QTest::newRow("stops at a letter") << "01 0C 02" << 0 << 3 << "1";
    QTest::newRow("record ends early") << "04 05" << 1 << 4 << "5";
    QTest::newRow("past the end") << "04 05" << 5 << 2 << "";
}

void TestCardData::hexFieldDigits() {
    QFETCH(QString, record);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(QString, digits);
    QCOMPARE(HexFieldDigits(record, position, length), digits);
}

void TestCardData::getCommandParam_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("value");
    QTest::newRow("first") << "ADD-KNDEF:1-89-100,X,Y;" << 1 << "1-89-100";
    QTest::newRow("last") << "ADD-KNDEF:1-89-100,X,Y;" << 3 << "Y";
    QTest::newRow("second") << "EINRICHTEN-UCSU:LTU,1,5;" << 2 << "1";
    // There are only three parameters. A number beyond the last one gives the last, so a caller
    // cannot tell from the result that the fifth is missing.
    QTest::newRow("fifth is the last") << "EINRICHTEN-UCSU:LTU,1,5;" << 5 << "5";
    QTest::newRow("empty place") << "EINR-WABE:7124,,,TLN;" << 2 << "";
    // Without the closing semicolon no parameter is found, even though the second one is there.
    QTest::newRow("no semicolon") << "A-B:X,Y" << 2 << "";
    QTest::newRow("no colon takes the whole text") << "X,Y;" << 2 << "Y";
    QTest::newRow("no parameters") << "REG-UCSU;" << 1 << "REG-UCSU";
}

void TestCardData::getCommandParam() {
    QFETCH(QString, command);
    QFETCH(int, n);
    QFETCH(QString, value);
    QCOMPARE(GetCommandParam(command, n), value);
}

void TestCardData::replaceCommandParam_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("result");
    QTest::newRow("second field") << "AE-X:A,B,C;"
                                  << "Z" << 2 << "AE-X:A,Z,C;";
    QTest::newRow("last field") << "AE-X:A,B,C;"
                                << "Z" << 3 << "AE-X:A,B,Z;";
    // Everything up to the first comma is replaced, verb and colon included. GetCommandParam
    // returns parameter 1 without the verb, so reading it and writing it back does not restore the
    // command.
    QTest::newRow("first field takes the verb") << "AE-X:A,B;"
                                                << "Q" << 1 << "Q,B;";
    QTest::newRow("empty value") << "AE-X:A,B,C;"
                                 << "" << 2 << "AE-X:A,,C;";
    QTest::newRow("matches GetCommandParam numbering") << "EINR-WABE:7124,,,TLN;"
                                                       << "7125" << 1 << "7125,,,TLN;";
}

void TestCardData::replaceCommandParam() {
    QFETCH(QString, command);
    QFETCH(QString, value);
    QFETCH(int, n);
    QFETCH(QString, result);
    QCOMPARE(ReplaceCommandParam(command, value, n), result);
}

QTEST_GUILESS_MAIN(TestCardData)
#include "tst_carddata.moc"
