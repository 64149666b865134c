#pragma once
#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"
#include "core/trace/BSTraceLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace cordavo {

// The base-station trace container: a call number (where the base stations send their trace output) and an
// ordered list of elements, each tag, data length and data. Its bytes:
//   0      L, the bytes that follow: 13 + the elements' bytes
//   1      0x01, 2  0x0B, 3  the number of digits (1 to 20)
//   4..13  the digits filled up with "F" to 20, each pair one byte (first digit in the high nibble)
//   14..   the elements in order, then 0x00 up to byte 79
inline constexpr int kTraceContainerMax = 80;
inline constexpr int kTraceNumberDigits = 20;

// Empty when text (blanks dropped) is whole bytes of hex digits; else the message that says why: not hex
// (an empty text too) or an odd number of digits.
QString HexInputFault(const QString& text);
// The same check, its message told through fb; true when the text passed.
bool CheckHexInput(const QString& text, Feedback& fb);

// Data as the data fields show it: "01A2FF" gives "01 A2 FF".
QString SpacedTraceData(const QString& data);
// The element's head: its tag and its whole data bytes as two-digit hex numbers, "04 03" for three bytes of
// trace mask.
QString TraceElementHead(BSTraceKind kind, const QString& data);
// The element as the container holds it: head, a blank and the data ("04 03 01A2FF").
QString TraceElementLine(BSTraceKind kind, const QString& data);

// The container's size for these element lines: 14 + the bytes of every line (blanks dropped).
int TraceContainerSize(const QStringList& lines);
// Empty while the size is within kTraceContainerMax; else the message that gives the size and the maximum.
QString TraceContainerSizeFault(const QStringList& lines);

// Empty for a call number of 1 to 20 decimal digits; else "Bitte Rufnummer eintragen." for an empty one and
// "Rufnummer ist fehlerhaft." for anything else (a sign included: it cannot be coded digit by digit).
QString CallNumberFault(const QString& number);
// The number as the container's display shows it: its digit count as two hex digits, then the digits in
// pairs, each after a blank; an odd count completed with "0" for the display only ("07 12 34 56 70").
QString CallNumberDisplay(const QString& number);

// The tracer's fields of the generator, as the batch's placeholders read them.
QString TracerPortText(int port);                      // "255" for all ports (-1), else three digits
QString TracerNumberLengthText(const QString& number); // the digit count, three digits
QString TracerNumberText(const QString& number);       // the digits filled up with "F" to 20

// The 264 characters the batch's data placeholders read: 88 groups of three decimal digits, each one byte;
// group 0 the port, groups 1 to 80 the container, 81 to 87 "000". Fails with CheckHexInput's message for the
// first element line that is not whole hex bytes, and when the elements do not fit.
Result<QString> BuildTraceArea(const QString& portText, const QString& numberLengthText,
                               const QString& numberText, const QStringList& lines);
// The area in the generator's twelve rows of 22 characters.
std::array<QString, 12> TraceAreaRows(const QString& area);
// The container bytes of an area (groups 1 to 80).
QByteArray TraceContainerBytes(const QString& area);

} // namespace cordavo
