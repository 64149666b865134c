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

// Fields of the current board, node settings and subscriber read as numbers the strict way.
qint64 BoardNumber(const QString& field);
qint64 GlobalNumber(const QString& field);
qint64 SubscriberNumber(const QString& field);
// The rows the messages name: the board by its number, the subscriber by its call number, "GLOBAL".
QString BoardRowName();
QString SubscriberRowName();

// The table, field and row the placeholder being evaluated reads, for a message about its value: the field is
// looked up in the board, subscriber, node and base-station tables (in that order); a placeholder of no
// single field names the current board.
ValueSource PlaceholderSource();
// The value of the placeholder being evaluated when it is of kind, else PlaceholderValueError naming its
// source.
QString CheckedPlaceholderValue(ValueKind kind, const QString& value, int width = -1);
// The placeholder value checked by the kind of its placeholder name (numbers, call numbers, dial-plan groups,
// words, names); names are cleaned and cut to their width. Raises PlaceholderValueError.
void CheckPlaceholderValue(const QString& name, QString& value);

// The folder of the node database a table belongs to ("" when none is assigned).
QString TableFolder(const RecordSet* table);

// Every character's code as two upper-case hex digits joined by "-", then "-" + fill until there are
// byteCount bytes. The text is cleaned and cut to byteCount characters first (NameText); a character outside
// the PBX's character set raises PlaceholderValueError.
QString CharCodeBytes(const QString& text, int byteCount, const QString& fill);
// "-" + fill appended to a byte list until it has byteCount bytes.
QString AppendFillBytes(const QString& bytes, int byteCount, const QString& fill);
// byteCount bytes of fill joined by "-".
QString FillBytes(int byteCount, const QString& fill);

} // namespace cordavo
