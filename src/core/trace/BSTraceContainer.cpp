/*
 * Checks trace input and codes a call number and its element lines into the container bytes. The
 * Tracer functions make the field texts, BuildTraceArea writes them with the elements as groups of
 * three decimal digits, and TraceAreaRows and TraceContainerBytes cut the finished area into rows
 * or bytes. The functions named Fault return an empty string when the input passes.
 */
#include "core/trace/BSTraceContainer.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"

#include <algorithm>

namespace cordavo {

namespace {

QString WithoutBlanks(QString text) {
    text.remove(u' ');
    return text;
}

QString ThreeDigits(int value) {
    // The width is a minimum: a value above 999 would give more digits and shift the groups behind
    // it in the area.
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

QString TwoHexDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

constexpr int kAreaGroups = 88;
// Group 0 holds the port, so container byte n stands in group n + 1 and the elements, from byte 14
// on, start at group 15.
constexpr int kFirstElementGroup = 15;

} // namespace

QString HexInputFault(const QString& text) {
    const QString digits = WithoutBlanks(text);
    if (!IsHexDigits(digits))
        return Translate("Es sind nur hexadezimale Zeichen erlaubt") + QStringLiteral("\r\n") +
               QStringLiteral("(0, 1, ... 9, A, B, C, D, E, F)");
    if (digits.size() % 2 != 0) return Translate("Unvollständige Eingabe");
    return QString();
}

bool CheckHexInput(const QString& text, Feedback& fb) {
    const QString fault = HexInputFault(text);
    if (fault.isEmpty()) return true;
    fb.Error(fault, false);
    return false;
}

QString SpacedTraceData(const QString& data) {
    return SpaceHexBytes(data);
}

QString TraceElementHead(BSTraceKind kind, const QString& data) {
    return TwoHexDigits(TraceKindInfo(kind).tag) + u' ' + TwoHexDigits(int(WithoutBlanks(data).size() / 2));
}

QString TraceElementLine(BSTraceKind kind, const QString& data) {
    return TraceElementHead(kind, data) + u' ' + WithoutBlanks(data);
}

int TraceContainerSize(const QStringList& lines) {
    // Four leading bytes and ten for the number, which take the same room however short the number
    // is.
    int size = 14;
    for (const QString& line : lines)
        size += int(WithoutBlanks(line).size() / 2);
    return size;
}

QString TraceContainerSizeFault(const QStringList& lines) {
    const int size = TraceContainerSize(lines);
    if (size <= kTraceContainerMax) return QString();
    return Translate("Gesamtlänge des Datencontainers") + QStringLiteral(": ") + QString::number(size) +
           QStringLiteral(" Bytes,") + QStringLiteral("\r\n") + QStringLiteral("Maximum = ") +
           QString::number(kTraceContainerMax) + QStringLiteral(" Bytes!");
}

QString CallNumberFault(const QString& number) {
    if (number.isEmpty()) return Translate("Bitte Rufnummer eintragen.");
    // The range is tested by hand because QChar::isDigit also accepts digits of other scripts.
    const bool digits =
        std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits || number.size() > kTraceNumberDigits) return Translate("Rufnummer ist fehlerhaft.");
    return QString();
}

QString CallNumberDisplay(const QString& number) {
    // The count comes from the number before it is padded, so seven digits show "07" although four
    // pairs follow.
    QString display = TwoHexDigits(int(number.size()));
    const QString digits = number.size() % 2 != 0 ? number + u'0' : number;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        display += u' ' + digits.mid(i, 2);
    return display;
}

QString TracerPortText(int port) {
    return port < 0 ? QStringLiteral("255") : ThreeDigits(port);
}

QString TracerNumberLengthText(const QString& number) {
    return ThreeDigits(int(number.size()));
}

QString TracerNumberText(const QString& number) {
    // The last argument cuts a longer text to 20 characters, so the ten pairs BuildTraceArea reads
    // are the full width.
    return number.leftJustified(kTraceNumberDigits, u'F', true);
}

Result<QString> BuildTraceArea(const QString& portText, const QString& numberLengthText,
                               const QString& numberText, const QStringList& lines) {
    // Starting with zeros gives the groups behind the last element their "000" without a further
    // step.
    QString area(kAreaGroups * 3, u'0');
    const auto put = [&area](int group, const QString& digits) { area.replace(group * 3, 3, digits); };
    put(0, portText.rightJustified(3, u'0', true));
    put(2, ThreeDigits(1));
    put(3, ThreeDigits(11));
    put(4, numberLengthText.rightJustified(3, u'0', true));
    for (int j = 0; j < 10; ++j) {
        bool ok = false;
        // Each pair is read as one hex byte and written in decimal: "12" gives "018", and "7F", an
        // odd last digit with its filler, gives "127". A text that ends too early leaves an empty
        // pair, which fails.
        const int value = numberText.mid(j * 2, 2).toInt(&ok, 16);
        if (!ok) return Result<QString>::Failure(Translate("Rufnummer ist fehlerhaft."));
        put(5 + j, ThreeDigits(value));
    }
    // The length byte does not count itself, so this starts one below the 14 of
    // TraceContainerSize. The line "04 03 01A2FF" adds 5 and makes it 18.
    int total = 13;
    int group = kFirstElementGroup;
    for (const QString& line : lines) {
        const QString digits = WithoutBlanks(line);
        if (const QString fault = HexInputFault(digits); !fault.isEmpty())
            return Result<QString>::Failure(fault);
        total += int(digits.size() / 2);
        // group is the next free one, so the sum may reach 81: 66 element bytes end in group 80, a
        // 67th fails. Checking before writing keeps put inside the area.
        if (group + digits.size() / 2 > kTraceContainerMax + 1)
            return Result<QString>::Failure(TraceContainerSizeFault(lines));
        for (qsizetype i = 0; i < digits.size(); i += 2)
            put(group++, ThreeDigits(digits.mid(i, 2).toInt(nullptr, 16)));
    }
    put(1, ThreeDigits(total));
    return area;
}

std::array<QString, 12> TraceAreaRows(const QString& area) {
    std::array<QString, 12> rows;
    // 12 times 22 is the area's 264 characters. 22 is no multiple of three, so groups run across
    // row ends and the rows must be joined again in order.
    for (int i = 0; i < 12; ++i)
        rows[i] = area.mid(i * 22, 22);
    return rows;
}

QByteArray TraceContainerBytes(const QString& area) {
    QByteArray bytes;
    for (int group = 1; group <= kTraceContainerMax; ++group)
        bytes.append(char(area.mid(group * 3, 3).toInt()));
    return bytes;
}

} // namespace cordavo
