/*
 * Checks stored values before they become part of a PBX command, and checks a finished command
 * line. ValueKindFault, NameText, CardBytes and CommandLineFault return or set a fault text and do
 * not throw for a bad value. The Checked functions build on the first and third of these and pass
 * a fault to RefuseValue, which throws a CommandValueError naming the source. The character tests
 * at the top are shared, so a change to one of them can affect several checks.
 */
#include "core/link/CommandValues.h"

#include "core/base/Translation.h"
#include "platform/store/RecordSet.h"

#include <QStringList>
#include <algorithm>

namespace cordavo {

namespace {

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool IsDecimalDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c) {
    return IsDecimalDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// ASCII only, so an umlaut is refused in a Word value but accepted in a Name.
bool IsLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The PBX's character set is 8 bits wide (Latin-1).
bool FitsCharSet(QChar c) {
    return c.unicode() <= 0xFF;
}

// Inlined per kind: every placeholder value of a batch passes here.
template <typename Accept> bool AllOf(const QString& text, Accept accept) {
    // An empty text passes, so a caller that needs a value must test for that itself, as
    // CheckedPosition does.
    for (QChar c : text)
        if (!accept(c)) return false;
    return true;
}

bool DialChar(QChar c) {
    return IsDecimalDigit(c) || c == u'*' || c == u'#';
}

bool WabeChar(QChar c) {
    // Only the characters are tested, not where the "&" stands, so "1&&3" passes.
    return IsDecimalDigit(c) || c == u'&';
}

// "?" stands for a key a port does not have.
bool WordChar(QChar c) {
    return IsLetter(c) || IsDecimalDigit(c) || c == u'-' || c == u'_' || c == u'.' || c == u'*' ||
           c == u'#' || c == u'&' || c == u'+' || c == u'?';
}

bool NameChar(QChar c) {
    // A double quote would end the quoted parameter early, and ";" ends a command.
    return !IsCommandControl(c) && c != u';' && c != u'"' && FitsCharSet(c);
}

QString NotInCharSet() {
    return Translate("enthält Zeichen, die die Anlage nicht darstellen kann");
}

} // namespace

bool IsCommandControl(QChar c) {
    const char16_t u = c.unicode();
    // U+2028 and U+2029 lie above the 8-bit set. Because they count as controls, NameText drops
    // them and sets no fault.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

QString ValueKindFault(ValueKind kind, const QString& value, int width) {
    // Only the empty string skips the checks; a value of blanks fails as Digits. CheckedBoardValue
    // trims first, so a blank field passes there.
    if (value.isEmpty()) return QString();
    bool ok = true;
    switch (kind) {
    case ValueKind::Digits:
        ok = AllOf(value, [](QChar c) { return IsDecimalDigit(c); });
        break;
    case ValueKind::DialNumber:
        ok = AllOf(value, [](QChar c) { return DialChar(c); });
        break;
    case ValueKind::WabeList:
        ok = AllOf(value, [](QChar c) { return WabeChar(c); });
        break;
    case ValueKind::Word:
        ok = AllOf(value, [](QChar c) { return WordChar(c); });
        break;
    case ValueKind::Name:
        // Tested ahead of NameChar so that such a character gets its own message.
        if (!AllOf(value, [](QChar c) { return FitsCharSet(c); })) return NotInCharSet();
        ok = AllOf(value, [](QChar c) { return NameChar(c); });
        break;
    }
    if (!ok) {
        switch (kind) {
        case ValueKind::Digits:
            return Translate("Wert ist keine Ziffernfolge");
        case ValueKind::DialNumber:
            return Translate("ist keine gültige Rufnummer");
        case ValueKind::WabeList:
            return Translate("ist keine gültige Wählplangruppe");
        default:
            return Translate("enthält Zeichen, die den AMO-Befehl verändern würden");
        }
    }
    // The limit itself is allowed: with width 8, eight characters pass and nine fail. A wrong
    // character is reported before a wrong length.
    if (width >= 0 && value.size() > width)
        return Translate("ist zu lang; erlaubt sind") + QLatin1Char(' ') + QString::number(width);
    return QString();
}

QString RefusedValueText(const ValueSource& source, const QString& value, const QString& reason) {
    // The value is shown with its control characters made visible, so the message itself stays one line.
    QString shown;
    // A line feed appears as \x0a and U+2028 as \x2028.
    for (QChar c : value)
        shown += IsCommandControl(c) ? QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'))
                                     : QString(c);
    QString where = source.table;
    // Without a row the message starts with the table alone; with both it starts "table, row: ".
    if (!source.row.isEmpty()) where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + source.row;
    return where + QStringLiteral(": ") + Translate("Der Wert im Feld") + QLatin1Char(' ') + source.field +
           QStringLiteral(" (\"") + shown + QStringLiteral("\") ") + reason;
}

void RefuseValue(const ValueSource& source, const QString& value, const QString& reason) {
    throw CommandValueError(RefusedValueText(source, value, reason));
}

QString CheckedValue(ValueKind kind, const QString& value, const ValueSource& source, int width) {
    const QString fault = ValueKindFault(kind, value, width);
    if (!fault.isEmpty()) RefuseValue(source, value, fault);
    return value;
}

QString CheckedPosition(const QString& value, const ValueSource& source) {
    const QString v = value.trimmed();
    // RefuseValue does not return. Without this test an empty position would pass, since
    // CheckedValue accepts the empty string.
    if (v.isEmpty()) RefuseValue(source, value, Translate("ist keine gültige Zahl."));
    return CheckedValue(ValueKind::Digits, v, source);
}

QString NameText(const QString& text, int width, QString& fault) {
    // An empty result can also be valid, for example from ";;", so callers must test fault and not
    // the returned text.
    fault.clear();
    // Most names are plain printable ASCII without quotes or semicolons: they are kept as they are.
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && in[i] >= 0x20 && in[i] < 0x7F && in[i] != u';' && in[i] != u'"')
        ++i;
    QString out;
    if (i == n) {
        out = text;
    } else {
        // Dropping characters only shortens the text, so n places are enough; kept counts the
        // places used and the rest is cut off afterwards.
        out.resize(n);
        char16_t* to = reinterpret_cast<char16_t*>(out.data());
        std::copy(in, in + i, to);
        qsizetype kept = i;
        for (; i < n; ++i) {
            const QChar c(in[i]);
            if (IsCommandControl(c) || c == u';' || c == u'"') continue;
            if (!FitsCharSet(c)) {
                fault = NotInCharSet();
                return QString();
            }
            to[kept++] = in[i];
        }
        out.truncate(kept);
    }
    // The cut comes after the dropping: "A;BCD" with width 3 gives "ABC". The whole text has been
    // scanned by then, so a character outside the set is a fault even beyond the width.
    if (width >= 0 && out.size() > width) out.truncate(width);
    return out;
}

QString CardBytes(const QString& value, int byteCount, int hexMode, QString& fault) {
    fault.clear();
    const QString v = value.trimmed();
    if (v == u'#') return QStringLiteral("0B");
    if (v == u'*') return QStringLiteral("0A");
    if (v.isEmpty()) return QStringLiteral("00");
    QString digits;
    // Any hexMode other than 1 means decimal mode.
    if (hexMode == 1) {
        // Digits alone are read as a decimal number, so "300" becomes "12C" and "10" becomes "A".
        // A minus sign fits neither test and ends in the fault below.
        if (AllOf(v, [](QChar c) { return IsDecimalDigit(c); })) {
            bool ok = false;
            const quint64 number = v.toULongLong(&ok);
            if (!ok) {
                fault = Translate("ist zu groß für das Feld");
                return QString();
            }
            digits = QString::number(number, 16).toUpper();
        } else if (AllOf(v, [](QChar c) { return IsHexDigit(c); })) {
            digits = v.toUpper();
        } else {
            fault = Translate("ist keine gültige Zahl.");
            return QString();
        }
    } else {
        if (!AllOf(v, [](QChar c) { return IsDecimalDigit(c); })) {
            fault = Translate("ist keine gültige Zahl.");
            return QString();
        }
        digits = v;
    }
    // Leading zeros carry nothing; the bytes in front are filled again below.
    qsizetype zeros = 0;
    // The last digit stays, so "000" leaves "0". Without this step "00012" in decimal mode would
    // count as five bytes and be refused for a two-byte field.
    while (zeros + 1 < digits.size() && digits[zeros] == u'0')
        ++zeros;
    const QStringView significant = QStringView(digits).mid(zeros);
    // Two hex digits share a byte and an odd number is rounded up, so "12C" needs 2 bytes; in
    // decimal mode "12" needs 2 as well.
    const qsizetype count = hexMode == 1 ? (significant.size() + 1) / 2 : significant.size();
    if (count > byteCount) {
        fault = Translate("ist zu groß für das Feld");
        return QString();
    }
    // byteCount two-digit bytes joined by "-", made in place: this runs for most placeholders of a batch.
    QString out(byteCount * 3 - 1, u'-');
    qsizetype at = 0;
    // Writes two digits and steps over the "-" already in place. The calls below add up to exactly
    // byteCount, so at never runs past the last byte.
    const auto put = [&out, &at](QChar high, QChar low) {
        out[at] = high;
        out[at + 1] = low;
        at += 3;
    };
    for (qsizetype i = count; i < byteCount; ++i)
        put(u'0', u'0');
    if (hexMode == 1) {
        qsizetype i = 0;
        // An odd digit gets its "0" first, so that the rest falls into pairs: "12C" gives "01-2C".
        if (significant.size() % 2 != 0) put(u'0', significant[i++]);
        for (; i < significant.size(); i += 2)
            put(significant[i], significant[i + 1]);
    } else {
        for (const QChar c : significant)
            put(u'0', c);
    }
    return out;
}

QString CheckedCardBytes(const QString& value, int byteCount, int hexMode, const ValueSource& source) {
    QString fault;
    const QString bytes = CardBytes(value, byteCount, hexMode, fault);
    // The message shows the value as stored, before CardBytes trimmed it.
    if (!fault.isEmpty()) RefuseValue(source, value, fault);
    return bytes;
}

QString CommandLineFault(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Printable ASCII other than the semicolon passes every check below: most of every line.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u';') continue;
        // This must come before the two tests below, which would report these characters as a
        // control character.
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
            return Translate("enthält einen Zeilenumbruch");
        if (IsCommandControl(c)) return Translate("enthält ein Steuerzeichen");
        if (!FitsCharSet(c)) return NotInCharSet();
        // A ";" is accepted only as the last character, so even a blank after it is a fault. A
        // line without any ";" passes.
        if (c == u';' && i + 1 < line.size()) return Translate("enthält mehr als einen Befehl");
    }
    return QString();
}

ValueSource BoardValueSource(RecordSet& board, const char* field) {
    // The number is read from the current row, so board must still stand on the row the value came
    // from.
    return {QStringLiteral("KRMB"), QString::fromLatin1(field),
            Translate("Baugruppe mit der Nummer") + QLatin1Char(' ') + board.FieldByName("KRMB").AsString()};
}

QString CheckedBoardValue(RecordSet& board, const char* field, ValueKind kind, int width) {
    // The value is trimmed before the check, so blanks around it do not count towards width.
    return CheckedValue(kind, board.FieldByName(QString::fromLatin1(field)).AsString().trimmed(),
                        BoardValueSource(board, field), width);
}

} // namespace cordavo
