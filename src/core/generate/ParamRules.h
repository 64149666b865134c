#pragma once
#include "core/generate/GenerateParam.h"
#include "core/link/CommandValues.h"
#include "platform/store/ResultSet.h"

#include <QString>
#include <cstring>
#include <string>

namespace cordavo {

class ResultSet;

// What a value function reads: the generator whose template is being expanded, its resources (tables
// standing on the current board, subscriber, base station; numbers and versions) and the table row being
// evaluated. Made for one evaluation and passed down, so expansions of several generators can interleave.
//
// Reading a field of a table that is not assigned, or a field the table lacks, raises StoreError out of the
// expansion; a stored value that cannot become PBX data raises PlaceholderValueError naming field and row.
class PlaceholderContext {
public:
    // index: the row's place in the table (-1 for a row of no place).
    PlaceholderContext(TGenerateParam& gen, const TParam& row, int index = -1)
        : gen_(gen), row_(row), index_(index) {}

    TGenerateParam& Gen() const { return gen_; }
    TGenResourcen& Res() const { return gen_.Res; }
    // The node generated uses the overlapping (virtual) numbering plan.
    bool VirtualNumbering() const;
    const TParam& Row() const { return row_; }
    // The Field column of the row being evaluated.
    const QString& RowField() const { return row_.Field; }
    // The same as a field key.
    FieldKey RowKey() const {
        return row_.FieldLiteral ? FieldKey::Literal(row_.FieldLiteral) : FieldKey(row_.Field);
    }

    // Current board (TableKRMB), node settings (TableGlobal), base station (TableBS) and subscriber
    // (QueryUser when open, else TableUser). Text: NULL gives ""; integer: NULL gives 0. A literal name is
    // resolved once per table (see FieldKey).
    QString BoardField(FieldKey name) const;
    QString GlobalField(FieldKey name) const;
    qint64 GlobalFieldInt(FieldKey name) const;
    QString BaseStationField(FieldKey name) const;
    QString SubscriberField(FieldKey name) const;
    qint64 SubscriberFieldInt(FieldKey name) const;
    ResultSet& Subscriber() const;
    // The tables the fields above are read from; StoreError when the generation has none assigned.
    ResultSet& BoardTable() const;
    ResultSet& GlobalTable() const;
    ResultSet& BaseStationTable() const;

    // Fields read as numbers the strict way: blank gives 0, anything else but a decimal number raises
    // PlaceholderValueError naming field and row.
    qint64 BoardNumber(FieldKey field) const;
    qint64 GlobalNumber(FieldKey field) const;
    qint64 SubscriberNumber(FieldKey field) const;
    // The rows the messages name: the board by its number, the subscriber by its call number.
    QString BoardRowName() const;
    QString SubscriberRowName() const;

    // The table, field and row this placeholder reads, for a message about its value: the field is looked
    // up in the board, subscriber, node and base-station tables (in that order); a placeholder of no single
    // field names the current board.
    ValueSource Source() const;
    // value when it is of kind, else PlaceholderValueError naming the source.
    QString Checked(ValueKind kind, const QString& value, int width = -1) const;
    // The card-data bytes of a value in hex / decimal mode, n bytes (CardBytes); a value that is no number of
    // its mode or needs more than n bytes raises PlaceholderValueError.
    QString Hex(const QString& value, int n) const;
    QString Dec(const QString& value, int n) const;
    // Every character's code as two upper-case hex digits joined by "-", then "-" + fill until there are
    // byteCount bytes. The text is cleaned and cut to byteCount characters first (NameText); a character
    // outside the PBX's character set raises PlaceholderValueError.
    // source names where text came from in a refusal (nullptr: the placeholder's own Source()).
    QString CharCodeBytes(const QString& text, int byteCount, const QString& fill,
                          const ValueSource* source = nullptr) const;
    // "JA"/"NEIN" when the node's AMO_LANG is 0, "YES"/"NO" when it is 1.
    QString YesNoWord(bool yes) const;
    // The placeholder's value checked by the kind of its row (numbers, call numbers, dial-plan groups, words,
    // names); names are cleaned and cut to their width.
    QString CheckedValue(const QString& value) const;

    // The table the last field was read from ("" before the first): a field name can stand in several tables,
    // the message names the one the value came from.
    const char* LastReadTable() const { return lastRead_; }

private:
    TGenerateParam& gen_;
    const TParam& row_;
    int index_;
    mutable const char* lastRead_ = "";
};

// A value function of one field of one of the current rows and of nothing else: the text the field holds,
// made into the placeholder's value by form (as it is when null; blank stands in for a blank field where form
// says so). As the value follows from the stored value alone, the generation keeps it per placeholder and
// makes it again only when the stored value differs (TGenerateParam::EvaluateParam), while the rule holds.
struct FieldValue {
    using Form = QString (*)(const PlaceholderContext&, const QString& text, const char* blank);
    ResultSet& (PlaceholderContext::*table)() const = nullptr;
    const char* field = nullptr; // a literal
    Form form = nullptr;
    const char* blank = nullptr;
    // A rule that holds only at times: while when(c) is false the value is otherwise(c), made anew every
    // time and never kept. Null: the rule always holds.
    bool (*when)(const PlaceholderContext&) = nullptr;
    QString (*otherwise)(const PlaceholderContext&) = nullptr;

    bool Holds(const PlaceholderContext& c) const { return !when || when(c); }
    QString operator()(const PlaceholderContext& c) const;
    bool operator==(const FieldValue&) const = default;
};

// The last value of a FieldValue placeholder and the stored value it was made from.
struct KeptValue {
    bool valid = false;
    FieldValue rule;
    Field::StoredView stored; // its bytes are kept in bytes
    std::string bytes;
    QString value;

    bool Holds(const FieldValue& r, const Field::StoredView& v) const {
        return valid && v.kind == stored.kind && v.type == stored.type && v.bits == stored.bits &&
               v.length == stored.length &&
               (v.length == 0 || std::memcmp(v.bytes, bytes.data(), v.length) == 0) && r == rule;
    }
};

// "0" in front until the text has n characters (longer texts stay).
QString ZeroFill(const QString& text, int n);

// Free text (names, location texts) made safe for a command line: control characters (line breaks, NUL,
// escape, line and paragraph separators), ";" and double quotes are dropped, since they would end or split
// the command. Every function that inserts free text calls this last.
QString CommandSafeText(const QString& text);

} // namespace cordavo
