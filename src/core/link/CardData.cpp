/*
 * Turns values into the byte lists of card-data commands, reads digits back out of such lists, and
 * gets or replaces single parameters of a command text. FormatCardValue settles the special values
 * first and hands the rest to hexBytes or decimalBytes, which both pad through joinBytes. The
 * functions keep no state between calls.
 */
#include "core/link/CardData.h"

#include "core/base/Tools.h"

#include <QStringList>

namespace cordavo {

namespace {

QString joinBytes(const QStringList& bytes, int byteCount) {
    QStringList all = bytes;
    while (all.size() < byteCount)
        all.prepend(QStringLiteral("00"));
    return all.join(u'-');
}

QString hexBytes(const QString& value, int byteCount) {
    QString digits = value;
    // Digits alone are a decimal number even in hex mode: "300" gives "01-2C", while "1A3" is kept
    // as hex digits and gives "01-A3".
    if (IsInteger(value)) { // "-" alone passes and then fails the conversion
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok) throw ConversionError(value);
        // Negative numbers are written as their 64-bit two's complement.
        digits = QString::number(static_cast<quint64>(number), 16).toUpper();
    }
    if (digits.size() % 2 != 0) digits.prepend(u'0');
    QStringList bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        bytes << digits.mid(i, 2);
    return joinBytes(bytes, byteCount);
}

QString decimalBytes(const QString& value, int byteCount) {
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    // The number form drops leading zeros, so "0123" gives "01-02-03". A number too large for 64
    // bits is taken character by character instead.
    const QString digits = ok ? QString::number(number) : value.trimmed();
    QStringList bytes;
    for (QChar c : digits)
        bytes << QString(u'0') + c;
    return joinBytes(bytes, byteCount);
}

} // namespace

QString FormatCardValue(const QString& value, int byteCount, int mode) {
    if (mode != CardDecimal && mode != CardHex) return QString();
    if (value == u'#') return QStringLiteral("0B");
    if (value == u'*') return QStringLiteral("0A");
    if (value.isEmpty()) return QStringLiteral("00");
    return mode == CardHex ? hexBytes(value, byteCount) : decimalBytes(value, byteCount);
}

QString HexFieldDigits(const QString& record, int position, int length) {
    if (position < 0 || length <= 0) return QString();
    // Each byte takes three characters with its separator and the last one has none: position 1
    // and length 2 read 5 characters from index 3.
    QString field = record.mid(qsizetype(position) * 3, qsizetype(length) * 3 - 1);
    field.remove(u'F');
    field = field.trimmed();
    QString digits;
    for (qsizetype i = 1; i < field.size(); i += 3) {
        const QChar c = field[i];
        // A "-" left behind by dropped "F" bytes ends the field here too.
        if (c < u'0' || c > u'9') break;
        digits += c;
    }
    return digits;
}

QString GetCommandParam(const QString& command, int n) {
    QString rest = command.mid(command.indexOf(u':') + 1); // no ":" keeps the whole text
    // For "V:A,B,C;" and n = 2 this leaves "B,C;", which gives "B".
    for (int i = 1; i < n; ++i) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0) break;
        rest = rest.mid(comma + 1);
    }
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0) return rest.left(comma);
    const qsizetype semicolon = rest.indexOf(u';');
    return semicolon < 0 ? QString() : rest.left(semicolon);
}

QString ReplaceCommandParam(const QString& command, const QString& value, int n) {
    QString result;
    QString rest = command;
    // "V:A,B,C;" with n = 2 and value "X" becomes "V:A,X,C;". With n = 1 the verb is replaced as
    // well, unlike in GetCommandParam.
    for (int i = 1; i < n; ++i) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0) break;
        result += rest.left(comma + 1);
        rest = rest.mid(comma + 1);
    }
    result += value;
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0) return result + rest.mid(comma);
    const qsizetype semicolon = rest.indexOf(u';');
    return result + (semicolon < 0 ? rest : rest.mid(semicolon));
}

} // namespace cordavo
