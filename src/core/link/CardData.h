#pragma once
#include <QString>
#include <stdexcept>

namespace cordavo {

// Raised when a value that looks like a number cannot be taken as one (a lone "-", more digits than 64 bits
// hold). The expansion lets it reach the caller, so no half-made command is written for it.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text)
        : std::runtime_error(("'" + text + "' is not a valid integer value").toStdString()) {}
};

enum CardValueMode : int { CardDecimal = 0, CardHex = 1 };

// The byte list a card-data command carries: two-character bytes joined by "-", most significant first.
// "#" gives "0B", "*" gives "0A", the empty value "00" (these three ignore byteCount). Hex mode: an integer
// text is written in upper-case hexadecimal, any other text is taken as hex digits; the digits are cut into
// bytes from the right, a lone leading digit getting a "0". Decimal mode: one byte "0"<digit> per character
// of the number (the trimmed text when it is no number). "00-" bytes go in front up to byteCount; longer
// results stay whole. Another mode gives "". Hex mode raises ConversionError for an integer text that does
// not fit.
QString FormatCardValue(const QString& value, int byteCount, int mode);

// The decimal digits of a digit-per-byte field of a record of two-character bytes (separated by one blank or
// "-"): length bytes from byte position (from 0); every "F" is dropped, then the second character of each
// three-character step is taken while it is a decimal digit ("03 01 05 FF FF" gives "315").
QString HexFieldDigits(const QString& record, int position, int length);

// The n-th (1-based) comma-separated parameter after the first ":" of a command, up to the next "," or, for
// the last one, up to the ";" (empty without ";"). An n beyond the last parameter gives the last one.
QString GetCommandParam(const QString& command, int n);

// The command with its n-th comma-separated field replaced by value; fields count from the start of the
// command, so field 1 runs from the verb through the first parameter. The rest of the command from the next
// "," (or from the ";" after the last field) stays.
QString ReplaceCommandParam(const QString& command, const QString& value, int n);

} // namespace cordavo
