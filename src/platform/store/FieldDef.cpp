/*
 * Translates between field types, their names and the SQL types declared for them, and finds
 * fields by name. The table kTypes drives both directions: SqlTypeOf fills in its pattern, and
 * FieldTypeFromSql reads a declared type back through ParseSqlType and a per-thread cache.
 * Changing a pattern therefore also changes how columns of existing databases are read. Field,
 * table and index names become SQL text through QuoteIdentifier.
 */
#include "platform/store/FieldDef.h"

#include "platform/store/StoreError.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace cordavo {

namespace {

struct TypeInfo {
    FieldType type;
    const char* name;
    const char* sql; // declared SQL type; "%1" is the size
    bool sized;
};

// SQLite takes the column affinity from words in the declared type: CHAR/TEXT give text, INT integer,
// DOUB real, BLOB none, anything else numeric. The names below keep the right affinity and stay unique.
const TypeInfo kTypes[] = {
    {FieldType::Alpha, "Alpha", "VARCHAR(%1)", true},
    {FieldType::Number, "Number", "DOUBLE", false},
    {FieldType::Money, "Money", "MONEY DOUBLE", false},
    {FieldType::Short, "Short", "SMALLINT", false},
    {FieldType::Long, "Long", "INTEGER", false},
    {FieldType::Logical, "Logical", "BOOLEAN", false},
    {FieldType::Date, "Date", "DATE", false},
    {FieldType::Time, "Time", "TIME", false},
    {FieldType::Timestamp, "Timestamp", "TIMESTAMP", false},
    {FieldType::Memo, "Memo", "MEMO TEXT(%1)", true},
    {FieldType::Blob, "Blob", "BLOB(%1)", true},
    {FieldType::Autoinc, "Autoinc", "AUTOINC INTEGER", false},
    {FieldType::BCD, "BCD", "BCD NUMERIC(%1)", true},
    {FieldType::Bytes, "Bytes", "BYTES BLOB(%1)", true},
};

// A type without a row in kTypes falls back to the first row, Alpha, so a new enum value needs its
// own row or it is stored as VARCHAR.
const TypeInfo& Info(FieldType type) {
    for (const TypeInfo& t : kTypes)
        if (t.type == type) return t;
    return kTypes[0];
}

} // namespace

int TableDef::FieldIndex(const QString& fieldName) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const FieldDef* TableDef::Field(const QString& fieldName) const {
    int i = FieldIndex(fieldName);
    return i < 0 ? nullptr : &fields[i];
}

FieldLookup::FieldLookup(const QList<FieldDef>& fields) {
    // With fields A, B and a, position 2 is written under "a" first and then overwritten by 0, the
    // answer a forward scan gives.
    byName_.reserve(fields.size());
    for (int i = int(fields.size()) - 1; i >= 0; --i) // the first of a name written last
        byName_.insert(fields[i].name.toCaseFolded(), i);
}

int FieldLookup::IndexOf(const QString& fieldName) const {
    return byName_.value(fieldName.toCaseFolded(), -1);
}

QString FieldTypeName(FieldType type) {
    return QString::fromLatin1(Info(type).name);
}

bool FieldTypeFromName(const QString& name, FieldType& type) {
    for (const TypeInfo& t : kTypes) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            type = t.type;
            return true;
        }
    }
    return false;
}

bool FieldTypeHasSize(FieldType type) {
    return Info(type).sized;
}

QString SqlTypeOf(FieldType type, int size) {
    const TypeInfo& t = Info(type);
    QString sql = QString::fromLatin1(t.sql);
    // A size given for a type without one is dropped: Long with size 4 is INTEGER.
    return t.sized ? sql.arg(size) : sql;
}

namespace {

struct ParsedType {
    bool known = false;
    FieldType type = FieldType::Memo;
    int size = 0;
};

// Splits a declared type into its words and first number, then looks for the words in kTypes and
// after that among the plain SQL names. VARCHAR(30) gives Alpha with size 30, and INT(11) gives
// Long with size 0 because Long carries none. INT8 does not fit the pattern, having a digit
// outside parentheses, and stays unknown.
ParsedType ParseSqlType(const QString& declared) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
    QRegularExpressionMatch m = re.match(declared);
    if (!m.hasMatch()) return {};
    const QString word = m.captured(1).simplified().toUpper();
    const int n = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    for (const TypeInfo& t : kTypes) {
        const QLatin1String sql(t.sql);
        const qsizetype paren = sql.indexOf(QLatin1Char('('));
        // The pattern is cut at its parenthesis and the whole text must agree, so BLOB does not
        // catch BYTES BLOB.
        if (word == (paren < 0 ? sql : sql.left(paren)).trimmed()) return {true, t.type, t.sized ? n : 0};
    }
    // Plain SQL types written by CREATE TABLE statements in code.
    static const struct {
        const char* word;
        FieldType type;
    } plain[] = {
        {"CHARACTER", FieldType::Alpha}, {"CHAR", FieldType::Alpha},         {"VARCHAR", FieldType::Alpha},
        {"TEXT", FieldType::Memo},       {"INT", FieldType::Long},           {"BIGINT", FieldType::Long},
        {"SMALLINT", FieldType::Short},  {"FLOAT", FieldType::Number},       {"REAL", FieldType::Number},
        {"NUMERIC", FieldType::BCD},     {"DECIMAL", FieldType::BCD},        {"BOOL", FieldType::Logical},
        {"AUTOINC", FieldType::Autoinc}, {"DATETIME", FieldType::Timestamp}, {"BLOB", FieldType::Blob},
    };
    for (const auto& p : plain)
        if (word == QLatin1String(p.word)) return {true, p.type, FieldTypeHasSize(p.type) ? n : 0};
    return {};
}

} // namespace

bool FieldTypeFromSql(const QString& declared, FieldType& type, int& size) {
    // A table's columns repeat a handful of declared types: each is parsed once per thread.
    thread_local QHash<QString, ParsedType> known;
    auto it = known.constFind(declared);
    if (it == known.cend()) {
        // Unknown types are cached as well. Clearing costs no more than parsing again.
        if (known.size() >= 256) known.clear();
        it = known.insert(declared, ParseSqlType(declared));
    }
    // The caller's type and size stay as they were.
    if (!it->known) return false;
    type = it->type;
    size = it->size;
    return true;
}

bool IsValidIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 128) return false;
    for (QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(' ') || c == QLatin1Char('.') ||
            c == QLatin1Char('-'))
            continue;
        return false;
    }
    return true;
}

QString QuoteIdentifier(const QString& name) {
    if (!IsValidIdentifier(name)) throw StoreError(QStringLiteral("Invalid name: %1").arg(name));
    // Built in place: a record set quotes every column of its table when it opens.
    QString quoted(name.size() + 2, Qt::Uninitialized);
    // The buffer starts uninitialized, so each position must be written: Port takes 4 + 2 = 6
    // characters. Nothing needs escaping inside the quotes, as the check above refuses a name that
    // contains one.
    QChar* out = quoted.data();
    out[0] = QLatin1Char('"');
    std::copy(name.cbegin(), name.cend(), out + 1);
    out[name.size() + 1] = QLatin1Char('"');
    return quoted;
}

} // namespace cordavo
