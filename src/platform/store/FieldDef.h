#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

// The field types of the old table format. Each maps to a declared SQL type from which the type and size
// can be read back, so a conversion can compare a table's fields with their expected definitions.
enum class FieldType {
    Alpha,     // text of at most size characters (cut on write)
    Number,    // floating point
    Money,     // floating point, currency
    Short,     // 16-bit integer
    Long,      // 32-bit integer
    Logical,   // Boolean, stored 0/1
    Date,      // text yyyy-MM-dd
    Time,      // text hh:mm:ss
    Timestamp, // text yyyy-MM-dd hh:mm:ss
    Memo,      // text without width limit (size kept for the definition only)
    Blob,      // bytes
    Autoinc,   // integer the store assigns (max + 1) when a new row leaves it blank
    BCD,       // decimal number (size = decimal places)
    Bytes,     // fixed-size bytes
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0; // Alpha, Memo, Blob, BCD, Bytes; 0 for the others
    bool required = false;

    bool operator==(const FieldDef&) const = default;
};

struct IndexDef {
    QString name;       // as the table knows it, e.g. "SORTBRQPORTMASTER"
    QStringList fields; // in index order
    bool unique = false;

    bool operator==(const IndexDef&) const = default;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QStringList primaryKey; // empty: no key, table order is insertion order
    QList<IndexDef> indexes;

    // Index of the field (case-insensitive), -1 when missing.
    int FieldIndex(const QString& fieldName) const;
    const FieldDef* Field(const QString& fieldName) const;
};

// The fields of one definition by name (case-insensitive, the first of a name as FieldIndex finds it), for
// looking up many names in one table without a scan each. It holds positions: build it again after the
// list changes.
class FieldLookup {
public:
    explicit FieldLookup(const QList<FieldDef>& fields);
    int IndexOf(const QString& fieldName) const; // -1 when missing

private:
    QHash<QString, int> byName_;
};

// "Alpha", "Short", ... and back (case-insensitive); false for an unknown name.
QString FieldTypeName(FieldType type);
bool FieldTypeFromName(const QString& name, FieldType& type);
// Types that carry a size in their definition.
bool FieldTypeHasSize(FieldType type);

// The declared SQL type of a field, e.g. "VARCHAR(30)", "SMALLINT", "AUTOINC INTEGER".
QString SqlTypeOf(FieldType type, int size);
// Reads a declared SQL type back (also plain SQL types a CREATE TABLE statement may use, such as
// CHARACTER(14) or INTEGER); false when the text names no type we know.
bool FieldTypeFromSql(const QString& declared, FieldType& type, int& size);

// Is the text usable as a table, field or index name? Letters, digits, '_', blanks, '.', '-' only; no quote
// can reach SQL this way.
bool IsValidIdentifier(const QString& name);
// The name in double quotes for SQL; raises StoreError for an invalid name.
QString QuoteIdentifier(const QString& name);

} // namespace cordavo
