#pragma once
#include <QFile>
#include <QString>
#include <QTextStream>
#include <memory>
#include <optional>

namespace cordavo {

// Reads the container dumps a display batch leaves in a protocol file, one record at a time. A record is the
// hex column of one container table: two-character bytes joined by one blank ("01 0A FF 30"); byte n sits
// at characters 3n, 3n+1 (from 0). The header line above each table names its location (LTU, slot, port).
//
//   ProtocolRecordReader reader;
//   reader.SetLanguage(amoLang);
//   if (reader.Open(ProtocolFileName(PrtPpsc)))
//       for (QString r = reader.ReadProtocolRecord(); !r.isEmpty(); r = reader.ReadProtocolRecord()) ...
class ProtocolRecordReader {
public:
    QString LtuKeyword = "LTU";
    QString SlotKeyword = "SLOT";
    QString PortKeyword = "PORT";
    QString FillLengthKeyword = "FILL LENGTH";

    // The location of the last header read; a header value that is no number leaves that part at -1 until
    // the next header, so a record under it belongs nowhere.
    int RecordLtu = -1;
    int RecordSlot = -1;
    int RecordPort = -1; // a header without port keeps the port of the one before
    int RecordFillLength = 0;
    QString ProtocolStartStamp; // MMDDhhmm of the last protocol start line

    // Keywords by command language: 0 German ("EBT"), 1 English ("SLOT"); any other value leaves them.
    // withFillLength also sets the fill-length keyword ("FULLAENGE" / "FILL LENGTH").
    void SetLanguage(int amoLang, bool withFillLength = false);

    bool Open(const QString& fileName);
    // Reads from text already in memory (an answer list, a test's fixture).
    void OpenText(const QString& text);
    void Close();

    // The next record, or empty text at the end of the file, at a PBX error line ("F23: ...") and after a
    // read failure.
    QString ReadProtocolRecord();
    // True when the location of the last record came from a header with numbers.
    bool HasLocation() const { return RecordLtu >= 0 && RecordSlot >= 0; }
    // True when the last record is a clean dump: no data row cut off before its closing "|" (the bytes after
    // it would stand at the wrong positions) and only two-digit hex bytes.
    bool RecordIsWellFormed() const { return wellFormed_; }

private:
    bool readLine(QString& line);
    void readHeader(const QString& line);

    bool wellFormed_ = false;
    QFile file_;
    QString text_;
    std::unique_ptr<QTextStream> in_;
};

// Is the record a well-formed one: two hex digits per byte, one blank between bytes? A PBX answer that does
// not have this shape is not taken for data.
bool IsWellFormedRecord(const QString& record);

// The start stamp MMDDhhmm of a protocol start date ("03/11/2026 - 09:05:00 PM" gives "11032105").
QString ProtocolStampFromDate(const QString& dateTime);

// Field readers of a record (position and length in bytes). A field the record ends inside is shorter.
QString GetHexField(const QString& record, int position, int length);
bool IsHexFieldUnset(const QString& record, int position);
bool IsHexFieldEmpty(const QString& record, int position, int length);
// The bytes as characters up to the first "FF".
QString HexFieldToText(const QString& record, int position, int length);

enum HexIntMode : int { HexDigitPerByte = 0, HexBigEndian = 1 };
// The field as a number: digit per byte (fillers "F" dropped) or big-endian (at most four bytes). Nothing
// when the field is missing, holds only fillers, is cut short or is no hex: such a value is never stored.
std::optional<qint64> HexFieldToInt(const QString& record, int position, int length, int mode);
// The low digit of every byte of the field as a decimal number, joined by one blank ("01 0A 03" gives
// "1 10 3"); fillers ("FF") are left out. Nothing when the field is missing, holds only fillers or no hex.
std::optional<QString> HexFieldDigitList(const QString& record, int position, int length);

// The lowest bitCount bits of value, most significant first ("101" for 5 and 3); empty for bitCount <= 0.
QString IntToBinText(qint64 value, int bitCount);
// One character per pair of hex digits (an odd last digit is left out), NUL characters removed.
QString HexToText(const QString& hexText);
// Two upper-case hex digits per character, "0" in front up to 2 x byteCount digits; never cut.
QString TextToHex(const QString& text, int byteCount);

} // namespace cordavo
