#pragma once
#include "platform/store/StoreError.h"

#include <QString>

namespace cordavo {

class RecordSet;

// A stored value a placeholder cannot turn into PBX data (a text where a number is needed, a byte out of
// range). Raised out of the expansion so the generation stops before the command is written; the message
// names the field and the row.
class PlaceholderValueError : public StoreError {
public:
    explicit PlaceholderValueError(const QString& message) : StoreError(message) {}
};

// Strict number of a stored text: blank gives 0; anything but an optional sign and decimal digits raises
// PlaceholderValueError naming field and row.
qint64 NumberOf(const QString& text, const QString& field, const QString& row);

// Fields of the current board, node settings and subscriber read as numbers the strict way.
qint64 BoardNumber(const QString& field);
qint64 GlobalNumber(const QString& field);
qint64 SubscriberNumber(const QString& field);
// The rows the messages name: the board by its number, the subscriber by its call number, "GLOBAL".
QString BoardRowName();
QString SubscriberRowName();

// The folder of the node database a table belongs to ("" when none is assigned).
QString TableFolder(const RecordSet* table);

// Every character's code as two upper-case hex digits joined by "-", then "-" + fill until there are
// byteCount bytes.
QString CharCodeBytes(const QString& text, int byteCount, const QString& fill);
// "-" + fill appended to a byte list until it has byteCount bytes.
QString AppendFillBytes(const QString& bytes, int byteCount, const QString& fill);
// byteCount bytes of fill joined by "-".
QString FillBytes(int byteCount, const QString& fill);

} // namespace cordavo
