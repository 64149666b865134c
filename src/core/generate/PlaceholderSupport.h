#pragma once
#include "core/link/CommandValues.h"

#include <QString>

namespace cordavo {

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

// The folder of the node database a table belongs to ("" when none is assigned).
QString TableFolder(const RecordSet* table);

// "-" + fill appended to a byte list until it has byteCount bytes.
QString AppendFillBytes(const QString& bytes, int byteCount, const QString& fill);
// byteCount bytes of fill joined by "-".
QString FillBytes(int byteCount, const QString& fill);

} // namespace cordavo
