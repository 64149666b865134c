#pragma once
#include "core/link/CommandValues.h"

#include <QString>

namespace cordavo {

class Field;
class RecordSet;

// A stored value a placeholder cannot turn into PBX data (a text where a number is needed, a byte out of
// range). Raised out of the expansion so the generation stops before the command is written; the message
// names the field and the row.
class PlaceholderValueError : public CommandValueError {
public:
    explicit PlaceholderValueError(const QString& message) : CommandValueError(message) {}
};

// Strict number of a stored text: blank gives 0; anything but an optional sign and decimal digits raises
// PlaceholderValueError naming field and row.
qint64 NumberOf(const QString& text, const QString& field, const QString& row);
// The number a field's current value plainly is, without making its text: blank (0), a whole number that is
// no Boolean, or a text of 1 to 18 decimal digits. False for anything else (and while the row is edited);
// NumberOf decides those.
bool PlainNumber(const Field& field, qint64& value);

// number (0 or more, at most n digits) as n card bytes in decimal mode: "0d" per digit, joined by "-",
// zeros in front.
QString DecimalBytes(qint64 number, int n);

// The folder of the node database a table belongs to ("" when none is assigned).
QString TableFolder(const RecordSet* table);

// "-" + fill appended to a byte list until it has byteCount bytes.
QString AppendFillBytes(const QString& bytes, int byteCount, const QString& fill);
// byteCount bytes of fill joined by "-".
QString FillBytes(int byteCount, const QString& fill);

} // namespace cordavo
