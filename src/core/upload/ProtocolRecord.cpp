/*
 * Turns the tables of a PBX display answer into records, one text of hex pairs parted by single
 * blanks, and decodes fields from them. ProtocolRecordReader needs its language keywords and an
 * opened source first; each ReadProtocolRecord call then advances to the next table and leaves
 * location, fill length and start stamp in members. The free functions find byte n at character 3
 * * n, which holds only for a record that IsWellFormedRecord accepts, so that check belongs before
 * any decoding.
 */
#include "core/upload/ProtocolRecord.h"

#include <QStringList>
#include <cstring>

namespace cordavo {

namespace {

// Comes three times per table: on top, below the column headings and at the end.
// ReadProtocolRecord counts on all three.
constexpr const char* kTableBorder = "+--------+";
constexpr const char* kStartLine = "***** Protokoll Start: ";

// A PBX error answer line: "F" followed by one or two characters and ":" ("F5: ...", "F23: ...").
bool IsErrorLine(const QString& line) {
    const qsizetype f = line.indexOf(u'F');
    const qsizetype colon = line.indexOf(u':');
    return f >= 0 && colon >= 0 && (colon - f == 2 || colon - f == 3);
}

// The number after the first "=" of a header part (the whole part without "="); -1 when it is none.
int HeaderNumber(const QString& part) {
    // What remains must be a number as a whole: " = 17 " gives 17, while "17 x" or "-3" gives -1.
    QString text = part.trimmed();
    const qsizetype eq = text.indexOf(u'=');
    if (eq >= 0) text = text.mid(eq + 1).trimmed();
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// The field's characters: from character 3 * position, 3 * length - 1 of them.
QString FieldText(const QString& record, int position, int length) {
    // A length of 0 would make the count -1, which mid() takes as "up to the end", so it is caught
    // here. A field reaching past the record comes back shortened, or empty when it starts beyond
    // the end.
    if (position < 0 || length <= 0) return QString();
    return record.mid(qsizetype(position) * 3, qsizetype(length) * 3 - 1);
}

bool IsHexPair(const QString& text) {
    if (text.size() != 2) return false;
    for (const QChar c : text)
        if (!c.isDigit() && !(c.toUpper() >= u'A' && c.toUpper() <= u'F')) return false;
    return true;
}

} // namespace

void ProtocolRecordReader::SetLanguage(int amoLang, bool withFillLength) {
    // An unknown language leaves the keywords as they are.
    if (amoLang != 0 && amoLang != 1) return;
    LtuKeyword = "LTU";
    SlotKeyword = amoLang == 0 ? "EBT" : "SLOT";
    PortKeyword = "PORT";
    if (withFillLength) FillLengthKeyword = amoLang == 0 ? "FULLAENGE" : "FILL LENGTH";
}

bool ProtocolRecordReader::Open(const QString& fileName) {
    Close();
    file_.setFileName(fileName);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    in_ = std::make_unique<QTextStream>(&file_);
    return true;
}

// The stream works on a pointer to the string, so the text is kept in a member that lives as long
// as the stream.
void ProtocolRecordReader::OpenText(const QString& text) {
    Close();
    text_ = text;
    in_ = std::make_unique<QTextStream>(&text_, QIODevice::ReadOnly);
}

// The stream goes first because it refers to file_ or text_. Location, fill length and stamp of
// the last record are not reset.
void ProtocolRecordReader::Close() {
    in_.reset();
    if (file_.isOpen()) file_.close();
    text_.clear();
}

bool ProtocolRecordReader::readLine(QString& line) {
    if (!in_ || in_->atEnd() || in_->status() != QTextStream::Ok) return false;
    line = in_->readLine();
    return in_->status() == QTextStream::Ok;
}

// The caller has made sure that both LTU and slot keyword are in the line. "LTU = 1 SLOT = 3 PORT
// = 5" is cut between the keywords into 1, 3 and 5.
void ProtocolRecordReader::readHeader(const QString& line) {
    const qsizetype ltuAt = line.indexOf(LtuKeyword);
    const qsizetype slotAt = line.indexOf(SlotKeyword);
    const qsizetype ltuEnd = ltuAt + LtuKeyword.size();
    const qsizetype slotEnd = slotAt + SlotKeyword.size();
    // A slot keyword standing before the LTU leaves no text between them, so the LTU becomes -1.
    RecordLtu = slotAt > ltuEnd ? HeaderNumber(line.mid(ltuEnd, slotAt - ltuEnd)) : -1;
    const qsizetype portAt = line.indexOf(PortKeyword, slotEnd);
    if (portAt >= 0) {
        RecordSlot = HeaderNumber(line.mid(slotEnd, portAt - slotEnd));
        RecordPort = HeaderNumber(line.mid(portAt + PortKeyword.size()));
    } else {
        // Without a port in the line RecordPort stays as it was.
        RecordSlot = HeaderNumber(line.mid(slotEnd));
    }
}

// An empty result can mean an error line, the end of the input or a table without usable rows; the
// text alone does not tell which. A record is returned even when it is malformed, so the
// well-formed flag has to be checked as well.
QString ProtocolRecordReader::ReadProtocolRecord() {
    QString line;
    // Up to the table's top border, noting the start stamp, fill lengths and the location on the way.
    bool found = false;
    while (readLine(line)) {
        line = line.trimmed();
        if (line.contains(kTableBorder)) {
            found = true;
            break;
        }
        if (line.contains(kStartLine)) {
            ProtocolStartStamp = ProtocolStampFromDate(line.mid(qsizetype(strlen(kStartLine))));
        } else if (IsErrorLine(line)) {
            // The stream now stands behind the error line, so another call continues with what
            // follows.
            return QString();
        } else if (line.contains(FillLengthKeyword)) {
            const int n = HeaderNumber(line.mid(line.indexOf(FillLengthKeyword) + FillLengthKeyword.size()));
            if (n >= 0) RecordFillLength = n;
        } else if (line.contains(LtuKeyword) && line.contains(SlotKeyword) && !line.contains("BRQB")) {
            // Lines naming BRQB are kept out even if they hold both keywords, so they cannot
            // overwrite the location.
            readHeader(line);
        }
    }
    if (!found) return QString();
    // The separator below the column headings.
    while (readLine(line))
        if (line.contains(kTableBorder)) break;
    QString record;
    bool cut = false;
    while (readLine(line)) {
        if (line.contains(kTableBorder)) break;
        // The bytes stand between the second and third bar: "| 0 | 01 02 | x |" yields "01 02".
        // Lines without a bar are passed over.
        qsizetype bar = line.indexOf(u'|');
        if (bar < 0) continue;
        QString rest = line.mid(bar + 1);
        bar = rest.indexOf(u'|');
        if (bar >= 0) rest = rest.mid(bar + 1);
        bar = bar < 0 ? -1 : rest.indexOf(u'|');
        if (bar < 0) {
            // A row with fewer than three bars was cut off. Its bytes are missing, which would
            // shift all later positions, so the record must not count as well formed even if the
            // rest is clean hex.
            cut = true;
            continue;
        }
        const QString text = rest.left(bar).trimmed();
        // Exactly one blank joins the rows; that keeps byte n at character 3 * n across row ends.
        if (!text.isEmpty()) record = record.isEmpty() ? text : record + u' ' + text;
    }
    record = record.trimmed();
    wellFormed_ = !cut && IsWellFormedRecord(record);
    return record;
}

bool IsWellFormedRecord(const QString& record) {
    if (record.isEmpty()) return false;
    // Empty parts are kept, so a double blank yields an empty piece and fails the check.
    const QStringList bytes = record.split(u' ');
    for (const QString& b : bytes)
        if (!IsHexPair(b)) return false;
    return true;
}

// Builds month, day, hour and minute: "7.4. 3:05 PM" becomes "04071505".
QString ProtocolStampFromDate(const QString& dateTime) {
    QString text = dateTime.trimmed();
    text.replace(u'/', u'.');
    const qsizetype dot1 = text.indexOf(u'.');
    const QString day = text.left(dot1).rightJustified(2, u'0');
    QString rest = text.mid(dot1 + 1);
    const QString month = rest.left(rest.indexOf(u'.')).rightJustified(2, u'0');
    const qsizetype colon = text.indexOf(u':');
    // Without a time, or with no room for two hour characters before the colon, the stamp is month
    // and day alone.
    if (colon < 2) return month + day;
    QString hour = text.mid(colon - 2, 2);
    // A 12-hour time: 12 PM is noon and stays 12, 12 AM is midnight.
    const bool pm = text.contains("PM"), am = text.contains("AM");
    bool ok = false;
    const int h = hour.trimmed().toInt(&ok);
    if (ok && pm && h < 12) hour = QString::number(h + 12);
    if (ok && am && h == 12) hour = "00";
    const QString minute = text.mid(colon + 1, 2);
    return month + day + hour + minute;
}

QString GetHexField(const QString& record, int position, int length) {
    const QString field = FieldText(record, position, length);
    QString hex;
    for (qsizetype i = 0; i < field.size(); i += 3)
        hex += field.mid(i, 2);
    return hex;
}

// Looks at the first byte only. A byte beyond the record's end is not "unset", so callers need a
// length check of their own.
bool IsHexFieldUnset(const QString& record, int position) {
    return GetHexField(record, position, 1).compare("FF", Qt::CaseInsensitive) == 0;
}

// True only if not one character of the field is there; a field cut in the middle is not empty.
bool IsHexFieldEmpty(const QString& record, int position, int length) {
    return FieldText(record, position, length).isEmpty();
}

// Each byte becomes one character until FF or a pair that is no hex: "41 42 FF 43" gives "AB".
QString HexFieldToText(const QString& record, int position, int length) {
    const QString field = FieldText(record, position, length);
    QString text;
    for (qsizetype i = 0; i < field.size(); i += 3) {
        const QString pair = field.mid(i, 2);
        if (pair == "FF") break;
        bool ok = false;
        const int code = pair.toInt(&ok, 16);
        if (!ok) break;
        text += QChar(code);
    }
    return text;
}

std::optional<qint64> HexFieldToInt(const QString& record, int position, int length, int mode) {
    // An unknown mode gives 0, not an empty result.
    if (mode != HexDigitPerByte && mode != HexBigEndian) return qint64(0);
    const QString field = FieldText(record, position, length);
    // A field the record ends inside is no value, nor is one that is no hex.
    if (field.size() != qsizetype(length) * 3 - 1 || !IsWellFormedRecord(field)) return std::nullopt;
    if (mode == HexBigEndian) {
        // At most four bytes are taken as one number; "01 2C" gives 300.
        if (length > 4) return std::nullopt;
        bool ok = false;
        const qint64 n = QString(field).remove(u' ').toLongLong(&ok, 16);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    QString digits;
    // One decimal digit per byte, taken from the low half; the high half is ignored and FF is
    // filler. "31 32 FF" gives 12, a low half of A to F gives nothing.
    for (const QString& b : field.split(u' ')) {
        if (b.compare("FF", Qt::CaseInsensitive) == 0) continue;
        if (!b[1].isDigit()) return std::nullopt;
        digits += b[1];
    }
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    // Folded into a signed 32-bit number, so long digit strings can turn negative: 3000000000
    // becomes -1294967296.
    return qint64(qint32(n & 0xFFFFFFFF));
}

// Low halves as decimal numbers, "0A 03 FF" giving "10 3"; the blank is needed because a value may
// have two digits. Unlike HexFieldToInt, a field cut after a whole byte is accepted with what it
// has.
std::optional<QString> HexFieldDigitList(const QString& record, int position, int length) {
    const QString field = FieldText(record, position, length);
    QStringList numbers;
    for (const QString& b : field.split(u' ', Qt::SkipEmptyParts)) {
        if (b.compare("FF", Qt::CaseInsensitive) == 0) continue;
        bool ok = false;
        const int low = b.right(1).toInt(&ok, 16);
        if (!ok || !IsHexPair(b)) return std::nullopt;
        numbers << QString::number(low);
    }
    if (numbers.isEmpty()) return std::nullopt;
    return numbers.join(u' ');
}

QString IntToBinText(qint64 value, int bitCount) {
    QString text;
    // Capped at 64 because shifting a 64-bit value further is undefined. Value 5 in 4 bits gives
    // "0101"; a count of 0 or less gives an empty text.
    for (int bit = qMin(bitCount, 64) - 1; bit >= 0; --bit)
        text += (value >> bit) & 1 ? u'1' : u'0';
    return text;
}

QString HexToText(const QString& hexText) {
    QString text;
    // An odd last character has no partner and is ignored.
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2) {
        // Upper-case hex digits only; any other character counts 0.
        int code = 0;
        for (const QChar c : {hexText[i], hexText[i + 1]}) {
            const int digit = c >= u'0' && c <= u'9'   ? c.unicode() - u'0'
                              : c >= u'A' && c <= u'F' ? c.unicode() - u'A' + 10
                                                       : 0;
            code = code * 16 + digit;
        }
        // Zero bytes are dropped, which removes the padding TextToHex puts in front: "00004142"
        // gives "AB".
        if (code != 0) text += QChar(code);
    }
    return text;
}

// Pads with zeros on the left: "AB" for 4 bytes gives "00004142". A longer text is not cut, and a
// character above 255 keeps just its low byte.
QString TextToHex(const QString& text, int byteCount) {
    QString hex;
    for (const QChar c : text)
        hex += QString::number(c.unicode() & 0xFF, 16).rightJustified(2, u'0').toUpper();
    return hex.rightJustified(qMax(qsizetype(2) * byteCount, hex.size()), u'0');
}

} // namespace cordavo
