#pragma once
#include "platform/store/StoreError.h"

#include <QString>

namespace cordavo {

// Every stored value that goes into a PBX command passes one of these checks first: stored values come from
// uploads, imports and backups, and a value holding a separator would send a different command than the one
// meant. A refused value raises CommandValueError naming table, field and row; a generation stops on it with
// nothing written.

// Raised for a value that is not of its kind; a StoreError, so every generation path already stops on it.
class CommandValueError : public StoreError {
public:
    explicit CommandValueError(const QString& message) : StoreError(message) {}
};

enum class ValueKind {
    Digits,     // decimal digits
    DialNumber, // a call number or code: digits, "*" and "#"
    WabeList,   // dial-plan groups: digits joined by "&" ("1&&3" is a range)
    Word,       // any other plain parameter: letters, digits and "-", "_", ".", "*", "#", "&", "+", "?"
    Name,       // free text, written between double quotes (see NameText)
};

// Where a value comes from, for the message.
struct ValueSource {
    QString table;
    QString field;
    QString row;
};

// Why value is not of kind or longer than width characters (width < 0: any length); "" when it is fine. A
// blank value is always fine: an unset field gives an empty parameter.
QString ValueKindFault(ValueKind kind, const QString& value, int width = -1);

// The message and the error of a refused value.
QString RefusedValueText(const ValueSource& source, const QString& value, const QString& reason);
[[noreturn]] void RefuseValue(const ValueSource& source, const QString& value, const QString& reason);

// value when it is of its kind, else raises CommandValueError.
QString CheckedValue(ValueKind kind, const QString& value, const ValueSource& source, int width = -1);
// A position parameter (LTU, slot, port): digits and never blank, since an empty parameter changes what the
// command addresses; else raises CommandValueError.
QString CheckedPosition(const QString& value, const ValueSource& source);

class RecordSet;

// Where a field of the board row board stands on comes from ("KRMB", "Baugruppe mit der Nummer <n>").
ValueSource BoardValueSource(RecordSet& board, const char* field);

// A stored board field as it goes literally into a command: trimmed and of its kind, else CommandValueError
// naming board and field.
QString CheckedBoardValue(RecordSet& board, const char* field, ValueKind kind, int width = -1);

// Free text for a quoted parameter or card data: control characters (NUL, tab, line and paragraph separators,
// escape, ...), ";" and double quotes are dropped and the rest is cut to width characters (width < 0: not
// cut). A character the PBX's 8-bit character set cannot carry sets fault and gives "".
QString NameText(const QString& text, int width, QString& fault);

// C0 and C1 controls, DEL and the Unicode line and paragraph separators: none of them belongs in a command.
bool IsCommandControl(QChar c);

// The card-data bytes of a value ("#" gives "0B", "*" "0A", blank "00"): hex mode takes a decimal number (and
// writes it in hex) or hex digits, decimal mode one byte per decimal digit. Bytes "00" go in front up to
// byteCount. A value that is neither, is negative or needs more than byteCount bytes sets fault and gives "".
QString CardBytes(const QString& value, int byteCount, int hexMode, QString& fault);

// CardBytes of a stored value, else CommandValueError naming the source.
QString CheckedCardBytes(const QString& value, int byteCount, int hexMode, const ValueSource& source);

// Why line is not exactly one command ("" when it is): a line break or other control character, a ";" before
// the last character, or a character outside the PBX's 8-bit set. An empty line passes.
QString CommandLineFault(const QString& line);

} // namespace cordavo
