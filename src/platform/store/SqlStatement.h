#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace cordavo {

// One prepared SQLite statement (internal to the store). Raises StoreError on every failure.
class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(sqlite3* db, const QString& sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool IsValid() const { return stmt_ != nullptr; }
    sqlite3_stmt* Handle() const { return stmt_; }

    // Binds one value (1-based index). Null/invalid and an empty text bind NULL: a blank field is NULL.
    void Bind(int index, const QVariant& value);
    void BindAll(const QVariantList& values);
    // Binds by name (":name", "@name" or "$name").
    void Bind(const QString& name, const QVariant& value);
    int ParameterCount() const;

    // Steps once: true when a row is ready, false when done.
    bool Step();
    // Resets for the next run; bindings stay.
    void Reset();
    void ClearBindings();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QVariant Value(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Raises StoreError with SQLite's message when rc is an error code.
void CheckSqlite(sqlite3* db, int rc, const QString& what);

} // namespace cordavo
