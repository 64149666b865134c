#pragma once
#include "platform/store/FieldDef.h"
#include "platform/store/SqlStatement.h"

#include <QHash>
#include <QString>
#include <memory>

struct sqlite3;

namespace cordavo {

namespace store_detail {
class RowPacker;
}

// One open SQLite file, shared by every FolderDatabase handle of this process on the same folder and mode
// (internal to the store).
class SqlConnection {
public:
    ~SqlConnection();

    // The connection of the file in this process, opened when none is.
    static std::shared_ptr<SqlConnection> Get(const QString& folder, const QString& file, bool readOnly);

    // Does this process hold a connection on the file?
    static bool IsOpen(const QString& file);

    sqlite3* Db() const { return db_; }
    QString Folder() const { return folder_; }
    QString File() const { return file_; }
    bool ReadOnly() const { return readOnly_; }

    int transactionDepth = 0;
    // Set while our own COMMIT runs: any other commit inside an open transaction is turned into a rollback.
    bool committing = false;
    // The packer of the connection's row function (null when it could not be registered).
    store_detail::RowPacker* rowPacker = nullptr;

    // A prepared statement of the SQL text, from the connection's cache (prepared once, reused for as long as
    // the connection lives); a fresh one when the cached one is in use or the cache is full. Reset and its
    // bindings cleared when the lease ends.
    // Table names and definitions as read since the schema last changed (by any connection): opening a
    // table's rows then costs no schema queries. Keyed by the name as asked for, case-folded.
    struct SchemaCache {
        int cookie = -1;
        QHash<QString, QString> resolved;
        QHash<QString, TableDef> defs;
    };
    // The cache, emptied first when the schema changed since it was filled.
    SchemaCache& Schema();

    class Lease {
    public:
        Lease(SqlConnection& conn, const QString& sql);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqlStatement& operator*() { return *st_; }
        SqlStatement* operator->() { return st_; }

    private:
        SqlStatement* st_ = nullptr;
        bool* busy_ = nullptr;
        std::unique_ptr<SqlStatement> own_;
    };

private:
    struct Cached {
        SqlStatement statement;
        bool busy = false;
    };
    static constexpr int kCacheLimit = 200;
    QHash<QString, std::shared_ptr<Cached>> cache_;
    SchemaCache schema_;

    SqlConnection() = default;
    sqlite3* db_ = nullptr;
    QString folder_;
    QString file_;
    QString key_;
    bool readOnly_ = false;
};

} // namespace cordavo
