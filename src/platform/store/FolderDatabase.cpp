/*
 * Keeps one SQLite database per folder and provides its tables, definitions, transactions and
 * copies. FolderDatabase handles opened in one thread on one file can share a SqlConnection, found
 * through a process-wide registry of weak pointers, so the last owner to go closes it. Exec and
 * QueryValue borrow prepared statements from the connection's cache through a Lease. Table
 * definitions pass through two caches, one per connection that follows the schema version and one
 * for the process keyed by SQL text. Transaction objects nest by a depth counted on the shared
 * connection, so inner ones must end before outer ones commit.
 */
#include "platform/store/FolderDatabase.h"

#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/RowFormat.h"
#include "platform/store/SqlConnection.h"
#include "platform/store/SqlStatement.h"
#include "platform/store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRecursiveMutex>
#include <QThread>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace cordavo {

namespace {

// Recursive: a connection that fails to open is destroyed while Get() holds the lock. Both live until the
// process ends (never destroyed), so a handle held by a global object may still close at exit.
QRecursiveMutex& RegistryMutex() {
    static auto* mutex = new QRecursiveMutex;
    return *mutex;
}
QHash<QString, std::weak_ptr<SqlConnection>>& Registry() {
    static auto* registry = new QHash<QString, std::weak_ptr<SqlConnection>>;
    return *registry;
}

void ExecPlain(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before it is freed. The low byte of a code is its primary result:
        // 517 & 0xff = 5, SQLITE_BUSY.
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw StoreError(QStringLiteral("%1: %2").arg(QString::fromLatin1(sql), msg), rc & 0xff);
    }
}

// Databases hold PINs and handset keys: a new file is the owner's only (SQLite's journal follows the file).
void CreateOwnerOnly(const QString& file) {
    // O_EXCL leaves an existing file and its permissions alone. A failure is not reported here;
    // the SQLite open that follows fails if the file cannot be had. SQLite takes an empty file for
    // a new database.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// A field's column in CREATE TABLE and ALTER TABLE ADD COLUMN alike, so a table grown field by field has the
// definition of one created whole.
QString ColumnSql(const FieldDef& f) {
    QString col = QuoteIdentifier(f.name) + QLatin1Char(' ') + SqlTypeOf(f.type, f.size);
    if (f.required) col += QStringLiteral(" NOT NULL");
    return col;
}

// Index names share one namespace in an SQLite database, so the table name goes in front: table
// PORTS and index BYNAME give PORTS.BYNAME. ReadTableDefFromPragmas takes the prefix off again.
QString IndexSqlName(const QString& table, const QString& index) {
    return table + QLatin1Char('.') + index;
}

} // namespace

// --- SqlConnection ---

SqlConnection::~SqlConnection() {
    cache_.clear(); // finalized before the connection closes
    if (db_) sqlite3_close_v2(db_);
    QMutexLocker lock(&RegistryMutex());
    // This connection's own weak pointer has expired by now. An entry that has not expired belongs
    // to a newer connection under the same key and must stay.
    auto it = Registry().find(key_);
    if (it != Registry().end() && it->expired()) Registry().erase(it);
}

// Lends the cached statement for this SQL. When that one is already in use further up the call
// chain, or the cache is full of busy statements, the lease prepares a private one and owns it.
// Cached entries sit behind shared pointers, so the addresses kept here hold while the hash grows.
SqlConnection::Lease::Lease(SqlConnection& conn, const QString& sql) {
    auto it = conn.cache_.find(sql);
    if (it == conn.cache_.end() && conn.cache_.size() >= kCacheLimit) {
        // Full of statements run once (SQL with its values written in): make room, keeping those in use.
        for (auto old = conn.cache_.begin(); old != conn.cache_.end();)
            old = (*old)->busy ? std::next(old) : conn.cache_.erase(old);
    }
    if (it == conn.cache_.end() && conn.cache_.size() < kCacheLimit) {
        auto cached = std::make_shared<Cached>();
        cached->statement = SqlStatement(conn.db_, sql);
        it = conn.cache_.insert(sql, std::move(cached));
    }
    if (it != conn.cache_.end() && !(*it)->busy) {
        (*it)->busy = true;
        busy_ = &(*it)->busy;
        st_ = &(*it)->statement;
        return;
    }
    own_ = std::make_unique<SqlStatement>(conn.db_, sql);
    st_ = own_.get();
}

SqlConnection::Lease::~Lease() {
    // A private statement simply goes with own_. A cached one is reset and unbound before its flag
    // drops, so the next lease does not meet old parameters.
    if (!busy_) return;
    st_->Reset();
    st_->ClearBindings();
    *busy_ = false;
}

// Looks for a live connection of this thread, file and mode, then, for a reader, the thread's
// writing one, and otherwise opens a new one. The registry stays locked throughout, so lookup and
// insertion are one step.
std::shared_ptr<SqlConnection> SqlConnection::Get(const QString& folder, const QString& file, bool readOnly) {
    QString canonical = QFileInfo(file).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QFileInfo(file).absoluteFilePath();
    // One connection per thread: it then needs no locking of its own (SQLITE_OPEN_NOMUTEX), which keeps
    // reading rows cheap.
    const QString key = (readOnly ? QStringLiteral("ro:") : QStringLiteral("rw:")) +
                        QString::number(quintptr(QThread::currentThreadId())) + QLatin1Char(':') + canonical;
    QMutexLocker lock(&RegistryMutex());
    if (auto existing = Registry().value(key).lock()) return existing;
    // Reads beside this thread's writing connection go through it: they see its open transaction instead of
    // waiting behind it. The handle keeps them read-only.
    if (readOnly) {
        // Both prefixes have three characters: ro:7:/d/x becomes rw:7:/d/x. A writer does not
        // borrow a reader, which was opened without write access.
        const QString writing = QStringLiteral("rw:") + key.mid(3);
        if (auto existing = Registry().value(writing).lock()) return existing;
    }

    std::shared_ptr<SqlConnection> conn(new SqlConnection);
    conn->folder_ = folder;
    conn->file_ = file;
    conn->readOnly_ = readOnly;
    conn->key_ = key;
    int flags = (readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) |
                SQLITE_OPEN_NOMUTEX;
    // Must come before the open, because SQLite would create a missing file with its own default
    // permissions.
    if (!readOnly) CreateOwnerOnly(file);
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &conn->db_, flags, nullptr);
    // SQLite can return a handle even when the open fails. It sits in conn, whose destructor
    // closes it as the exception leaves.
    if (rc != SQLITE_OK) {
        QString msg = conn->db_ ? QString::fromUtf8(sqlite3_errmsg(conn->db_)) : QString();
        throw StoreError(QStringLiteral("Cannot open database %1: %2").arg(file, msg), rc & 0xff);
    }
    sqlite3_extended_result_codes(conn->db_, 0);
    sqlite3_busy_timeout(conn->db_, FolderDatabase::kBusyTimeoutMs);
    conn->rowPacker = store_detail::RegisterRowFunction(conn->db_);
    // Inside one of our transactions nothing commits but our own COMMIT: after an error ended the
    // transaction, a later statement would otherwise be committed on its own.
    sqlite3_commit_hook(
        conn->db_,
        [](void* c) -> int {
            const auto* self = static_cast<const SqlConnection*>(c);
            // A result of 1 turns a commit into a rollback. At depth 1, an INSERT that runs after
            // SQLite ended the transaction is refused this way, while Commit() sets committing
            // around its own COMMIT and passes.
            return self->transactionDepth > 0 && !self->committing ? 1 : 0;
        },
        conn.get());
    // SQLite falls back to read-only access when it may not write the file, so a successful open
    // does not prove write access.
    if (!readOnly && sqlite3_db_readonly(conn->db_, "main") == 1)
        throw StoreError(QStringLiteral("Database %1 is write-protected").arg(file), SQLITE_READONLY);
    // Reading the schema proves the file is a database.
    ExecPlain(conn->db_, "SELECT count(*) FROM sqlite_master");
    // A large node's tables and a whole generation's changes stay in memory (up to 32 MB) instead of being
    // read again page by page or spilled to the file in the middle of a transaction.
    ExecPlain(conn->db_, "PRAGMA cache_size=-32768");
    if (!readOnly) {
        ExecPlain(conn->db_, "PRAGMA journal_mode=DELETE");
        ExecPlain(conn->db_, "PRAGMA synchronous=FULL");
    }
    Registry().insert(key, conn);
    return conn;
}

// SQLite changes the schema version when a table or index is created, altered or dropped, also by
// another connection. Comparing the number on each call lets names and definitions be kept until
// it moves. The inner block returns the statement before the caches are touched.
SqlConnection::SchemaCache& SqlConnection::Schema() {
    int cookie = -1;
    {
        Lease st(*this, QStringLiteral("PRAGMA schema_version"));
        if (st->Step()) cookie = st->Value(0).toInt();
    }
    if (cookie != schema_.cookie) {
        schema_.resolved.clear();
        schema_.defs.clear();
        schema_.cookie = cookie;
    }
    return schema_;
}

// Finds connections of this process in either mode and from any thread by the end of the key. The
// colon keeps /a/x from matching /b/a/x. A file that does not exist counts as not open.
bool SqlConnection::IsOpen(const QString& file) {
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    QMutexLocker lock(&RegistryMutex());
    for (auto it = Registry().cbegin(); it != Registry().cend(); ++it)
        if (it.key().endsWith(QLatin1Char(':') + canonical) && !it.value().expired()) return true;
    return false;
}

// --- FolderDatabase ---

FolderDatabase::FolderDatabase(const QString& folder, Mode mode) {
    Open(folder, mode);
}

FolderDatabase::~FolderDatabase() = default;

QString FolderDatabase::FileIn(const QString& folder) {
    return ResolvePath(JoinPath(WithoutTrailingSlash(folder), QString::fromLatin1(kFileName)));
}

bool FolderDatabase::Exists(const QString& folder) {
    return QFileInfo(FileIn(folder)).isFile();
}

void FolderDatabase::Open(const QString& folder, bool readOnly) {
    Open(folder, readOnly ? Mode::ReadOnly : Mode::ReadWrite);
}

// The earlier database is closed first, so a failed Open leaves the handle closed. Create also
// accepts a folder that already has a database and opens it as it is.
void FolderDatabase::Open(const QString& folder, Mode mode) {
    Close();
    if (folder.trimmed().isEmpty()) throw StoreError(QStringLiteral("No database folder given"));
    QString dir = ResolvePath(WithoutTrailingSlash(folder));
    if (mode == Mode::Create && !QDir().mkpath(dir))
        throw StoreError(QStringLiteral("Cannot create folder %1").arg(dir));
    QString file = FileIn(dir);
    // A writing connection is opened with SQLITE_OPEN_CREATE, so without this test ReadWrite would
    // make an empty database in a folder that has none.
    if (mode != Mode::Create && !QFileInfo(file).isFile())
        throw StoreError(QStringLiteral("No database in %1").arg(dir), SQLITE_CANTOPEN);
    conn_ = SqlConnection::Get(dir, file, mode == Mode::ReadOnly);
    readOnly_ = mode == Mode::ReadOnly;
}

void FolderDatabase::Close() {
    conn_.reset();
}

bool FolderDatabase::IsReadOnly() const {
    return conn_ && (readOnly_ || conn_->ReadOnly());
}
QString FolderDatabase::Folder() const {
    return conn_ ? conn_->Folder() : QString();
}
QString FolderDatabase::FilePath() const {
    return conn_ ? conn_->File() : QString();
}

void FolderDatabase::CheckOpen() const {
    if (!conn_) throw StoreError(QStringLiteral("Database is not open"));
}

void FolderDatabase::CheckWritable() const {
    CheckOpen();
    if (IsReadOnly())
        throw StoreError(QStringLiteral("Database %1 is open read-only").arg(conn_->Folder()),
                         SQLITE_READONLY);
}

// Stops writes through a read-only handle that shares the thread's writing connection, where
// SQLite itself would let them pass. A connection opened read-only is guarded by SQLite too.
void FolderDatabase::CheckMayRun(const SqlStatement& st) const {
    if (readOnly_ && !sqlite3_stmt_readonly(st.Handle()))
        throw StoreError(QStringLiteral("Database %1 is open read-only").arg(conn_->Folder()),
                         SQLITE_READONLY);
}

// Steps to the end and drops any rows. The count belongs to the latest INSERT, UPDATE or DELETE on
// the connection, so after CREATE or DROP it says nothing about the statement just run.
int FolderDatabase::Exec(const QString& sql, const QVariantList& params) {
    CheckOpen();
    SqlConnection::Lease st(*conn_, sql);
    CheckMayRun(*st);
    st->BindAll(params);
    while (st->Step()) {
    }
    return sqlite3_changes(conn_->Db());
}

QVariant FolderDatabase::QueryValue(const QString& sql, const QVariantList& params) {
    CheckOpen();
    SqlConnection::Lease st(*conn_, sql);
    CheckMayRun(*st);
    st->BindAll(params);
    if (!st->Step()) return QVariant();
    return st->Value(0);
}

bool FolderDatabase::InTransaction() const {
    return conn_ && conn_->transactionDepth > 0;
}

// Level 0 uses BEGIN, inner levels use savepoints named after their level. From depth 0, three
// nested objects run BEGIN IMMEDIATE, SAVEPOINT sp1 and SAVEPOINT sp2 and leave the depth at 3.
// Holding conn_ keeps the connection open even when the handle is closed meanwhile.
Transaction::Transaction(FolderDatabase& db) : conn_(db.conn_) {
    db.CheckOpen();
    level_ = conn_->transactionDepth;
    // Autocommit being on inside an open level means SQLite has already ended the transaction. A
    // savepoint would now start a new one and hide that the earlier work is lost.
    if (level_ > 0 && sqlite3_get_autocommit(conn_->Db()))
        throw StoreError(QStringLiteral("The transaction was rolled back after an error"));
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // halfway through the work.
    if (level_ == 0)
        ExecPlain(conn_->Db(), db.IsReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE");
    else
        ExecPlain(conn_->Db(), QStringLiteral("SAVEPOINT sp%1").arg(level_).toLatin1());
    // Raised last: when the statement above throws, no destructor runs for this object to lower it
    // again.
    conn_->transactionDepth = level_ + 1;
}

Transaction::~Transaction() {
    try {
        Rollback();
    } catch (const StoreError&) {
    }
}

// Level 0 writes to the file; an inner level merges into the transaction around it, which can
// still undo it. When an inner transaction is still open, the exception leaves done_ false, so the
// destructor rolls back.
void Transaction::Commit() {
    if (done_) throw StoreError(QStringLiteral("No transaction to commit"));
    if (conn_->transactionDepth != level_ + 1)
        throw StoreError(QStringLiteral("A transaction inside this one is still open"));
    if (sqlite3_get_autocommit(conn_->Db())) {
        // An error (disk full, I/O) made SQLite roll the whole transaction back already.
        done_ = true;
        conn_->transactionDepth = level_;
        throw StoreError(QStringLiteral("The transaction was rolled back after an error"));
    }
    if (level_ == 0) {
        // Lets the commit hook pass this COMMIT. It has to fall again on both ways out, or a later
        // stray commit would pass too.
        conn_->committing = true;
        try {
            ExecPlain(conn_->Db(), "COMMIT");
        } catch (...) {
            conn_->committing = false;
            // A failed COMMIT may leave the transaction open: it belongs to nobody now.
            if (!sqlite3_get_autocommit(conn_->Db()))
                sqlite3_exec(conn_->Db(), "ROLLBACK", nullptr, nullptr, nullptr);
            done_ = true;
            conn_->transactionDepth = 0;
            throw;
        }
        conn_->committing = false;
    } else {
        ExecPlain(conn_->Db(), QStringLiteral("RELEASE sp%1").arg(level_).toLatin1());
    }
    done_ = true;
    conn_->transactionDepth = level_;
}

// done_ is set before any SQL runs, so the destructor does not repeat a ROLLBACK that failed.
void Transaction::Rollback() {
    if (done_) return;
    done_ = true;
    // Inner transactions still open (destroyed out of order) end with this one.
    const bool open = conn_->transactionDepth > level_;
    // At depth 3, rolling back level 1 lowers the depth to 1. The object of level 2 later finds 1
    // > 2 false and runs no SQL.
    conn_->transactionDepth = qMin(conn_->transactionDepth, level_);
    if (!open || sqlite3_get_autocommit(conn_->Db())) return; // a failed statement ended it already
    if (level_ == 0) {
        ExecPlain(conn_->Db(), "ROLLBACK");
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; RELEASE takes
        // it off.
        QByteArray sp = QStringLiteral("sp%1").arg(level_).toLatin1();
        ExecPlain(conn_->Db(), "ROLLBACK TO " + sp);
        ExecPlain(conn_->Db(), "RELEASE " + sp);
    }
}

// Strips outer blanks, one pair of matching quotes and then a .db ending: "PORTS.DB" with its
// quotes gives PORTS. A lone quote or an unmatched pair stays in the name.
QString FolderDatabase::TableName(const QString& name) {
    QString n = name.trimmed();
    if (n.size() >= 2 && (n.startsWith(QLatin1Char('\'')) || n.startsWith(QLatin1Char('"'))) &&
        n.endsWith(n[0]))
        n = n.mid(1, n.size() - 2);
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) n.chop(3);
    return n;
}

// Gives the table's name as stored, or an empty string when there is none. Misses are cached too;
// creating a table changes the schema version, on which Schema() drops them.
QString FolderDatabase::ResolveTable(const QString& name) const {
    CheckOpen();
    SqlConnection::SchemaCache& schema = conn_->Schema();
    const QString key = name.toCaseFolded();
    const auto known = schema.resolved.constFind(key);
    if (known != schema.resolved.cend()) return *known;
    QString resolved;
    {
        SqlConnection::Lease st(*conn_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                       "AND name = ? COLLATE NOCASE"));
        st->Bind(1, TableName(name));
        if (st->Step()) resolved = st->Value(0).toString();
    }
    schema.resolved.insert(key, resolved);
    return resolved;
}

QStringList FolderDatabase::ListTables() const {
    CheckOpen();
    SqlStatement st(conn_->Db(),
                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                   "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE"));
    QStringList names;
    while (st.Step())
        names << st.Value(0).toString();
    return names;
}

// The table's own names and its key fields are checked while the SQL is put together, before the
// transaction starts. Table and indexes then appear together or not at all, also inside a caller's
// transaction, where this one is a savepoint.
void FolderDatabase::CreateTable(const TableDef& def) {
    CheckWritable();
    if (def.fields.isEmpty()) throw StoreError(QStringLiteral("Table %1 has no fields").arg(def.name));
    const QString name = TableName(def.name);
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << ColumnSql(f);
    if (!def.primaryKey.isEmpty()) {
        QStringList key;
        for (const QString& k : def.primaryKey) {
            if (def.FieldIndex(k) < 0)
                throw StoreError(QStringLiteral("Key field %1 is not a field of %2").arg(k, name));
            key << QuoteIdentifier(def.fields[def.FieldIndex(k)].name);
        }
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QLatin1Char(',')));
    }
    Transaction tx(*this);
    Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(name), cols.join(QStringLiteral(", "))));
    // AddIndex looks the table up again and finds it, because CREATE TABLE changed the schema
    // version and so emptied the cached names.
    for (const IndexDef& index : def.indexes)
        AddIndex(name, index);
    tx.Commit();
}

TableDef FolderDatabase::ReadTableDef(const QString& table) const {
    const QString name = ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    SqlConnection::SchemaCache& schema = conn_->Schema();
    const QString key = name.toCaseFolded();
    const auto known = schema.defs.constFind(key);
    if (known != schema.defs.cend()) return *known;
    // Does not call Schema(), so the reference held here is not emptied in between.
    TableDef def = ReadTableDefFromSchema(name);
    schema.defs.insert(key, def);
    return def;
}

namespace {

// Table definitions already read by any connection of this process, keyed by the statements that made the
// table and its indexes: the same statements give the same definition, whichever file or connection holds
// them. A node's files are opened by several connections in one run (the windows' thread, a worker).
std::mutex& SharedDefsMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
QHash<QString, TableDef>& SharedDefs() {
    static auto* defs = new QHash<QString, TableDef>;
    return *defs;
}
constexpr int kSharedDefsLimit = 256;

} // namespace

TableDef FolderDatabase::ReadTableDefFromSchema(const QString& name) const {
    // A zero character ends each part, so ab + c and a + bc make different keys. The rows are read
    // in sorted order, so indexes created in another order still give the same key.
    QString key = name + QChar(0);
    {
        SqlConnection::Lease st(*conn_, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE "
                                                       "tbl_name = ? ORDER BY type, name"));
        st->Bind(1, name);
        while (st->Step())
            for (int c = 0; c < 3; ++c)
                key += st->Value(c).toString() + QChar(0);
    }
    {
        const std::lock_guard lock(SharedDefsMutex());
        const auto known = SharedDefs().constFind(key);
        if (known != SharedDefs().cend()) return *known;
    }
    // Read without the lock, so other threads need not wait. Two threads may read the same table
    // at once; the later insert replaces an equal definition.
    TableDef def = ReadTableDefFromPragmas(name);
    const std::lock_guard lock(SharedDefsMutex());
    if (SharedDefs().size() >= kSharedDefsLimit) SharedDefs().clear();
    SharedDefs().insert(key, def);
    return def;
}

namespace {

QString ColumnText(sqlite3_stmt* st, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

} // namespace

// The pragmas themselves, not their table-valued forms (which prepare the pragma again inside every
// statement), prepared for this read and not kept in the connection's cache: a table's definition is read
// once per process.
TableDef FolderDatabase::ReadTableDefFromPragmas(const QString& name) const {
    TableDef def;
    def.name = name;
    QList<QPair<int, QString>> key;
    {
        SqlStatement st(conn_->Db(), QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(name)));
        sqlite3_stmt* row = st.Handle();
        while (st.Step()) {
            FieldDef f;
            f.name = ColumnText(row, 1);
            // A failed lookup leaves the field as it was, at the default Alpha, so the fallback to
            // Memo, text without a limit, is written out.
            if (!FieldTypeFromSql(ColumnText(row, 2), f.type, f.size)) {
                f.type = FieldType::Memo;
                f.size = 0;
            }
            f.required = sqlite3_column_int(row, 3) != 0;
            def.fields << f;
            // Place in the primary key counted from 1, or 0 outside it. PRIMARY KEY (B,A) on
            // columns A, B gives the pairs (2,A) and (1,B), which sort to B, A.
            const int pk = sqlite3_column_int(row, 5);
            if (pk > 0) key << qMakePair(pk, f.name);
        }
    }
    std::sort(key.begin(), key.end());
    for (const auto& k : key)
        def.primaryKey << k.second;
    // A partial index is an aid of the program's own, no part of the table's definition. Indexes in the
    // order of their names as stored (bytewise).
    std::vector<std::pair<QByteArray, bool>> indexes;
    {
        SqlStatement list(conn_->Db(), QStringLiteral("PRAGMA index_list(%1)").arg(QuoteIdentifier(name)));
        sqlite3_stmt* row = list.Handle();
        while (list.Step()) {
            const QByteArray origin(reinterpret_cast<const char*>(sqlite3_column_text(row, 3)));
            // Origin c marks an index made by CREATE INDEX. Those SQLite makes itself for a
            // primary key or UNIQUE constraint are left out; column 4 flags a partial index.
            if (origin != "c" || sqlite3_column_int(row, 4) != 0) continue;
            indexes.emplace_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
                                            sqlite3_column_bytes(row, 1)),
                                 sqlite3_column_int(row, 2) != 0);
        }
    }
    std::sort(indexes.begin(), indexes.end());
    const QString prefix = name + QLatin1Char('.');
    for (const auto& [stored, unique] : indexes) {
        IndexDef index;
        const QString sqlName = QString::fromUtf8(stored);
        index.name = sqlName.startsWith(prefix, Qt::CaseInsensitive) ? sqlName.mid(prefix.size()) : sqlName;
        index.unique = unique;
        SqlStatement info(conn_->Db(), QStringLiteral("PRAGMA index_info(%1)").arg(QuoteIdentifier(sqlName)));
        while (info.Step())
            index.fields << ColumnText(info.Handle(), 2);
        def.indexes << index;
    }
    return def;
}

void FolderDatabase::AddField(const QString& table, const FieldDef& field) {
    CheckWritable();
    const QString name = ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    // SQLite refuses to add a NOT NULL column without a default, and ColumnSql writes none.
    if (field.required)
        throw StoreError(QStringLiteral("Required field %1 cannot be added to %2").arg(field.name, name));
    Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteIdentifier(name), ColumnSql(field)));
}

// Table name, dot and index name form one identifier and share its limit of 128 characters: 100 +
// 1 + 27 just fits.
void FolderDatabase::AddIndex(const QString& table, const IndexDef& index) {
    CheckWritable();
    const QString name = ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    if (index.fields.isEmpty()) throw StoreError(QStringLiteral("Index %1 has no fields").arg(index.name));
    QStringList cols;
    for (const QString& f : index.fields)
        cols << QuoteIdentifier(f);
    Exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                  QuoteIdentifier(IndexSqlName(name, index.name)), QuoteIdentifier(name),
                  cols.join(QLatin1Char(','))));
}

void FolderDatabase::DropIndex(const QString& table, const QString& indexName) {
    CheckWritable();
    const QString name = ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    // Looked up in the definition first, so letter case does not matter and a missing index is
    // reported by name.
    const TableDef def = ReadTableDef(name);
    for (const IndexDef& index : def.indexes) {
        if (index.name.compare(indexName, Qt::CaseInsensitive) == 0) {
            Exec(QStringLiteral("DROP INDEX %1").arg(QuoteIdentifier(IndexSqlName(name, index.name))));
            return;
        }
    }
    throw StoreError(QStringLiteral("Index %1 of table %2 does not exist").arg(indexName, name));
}

void FolderDatabase::DeleteTable(const QString& table) {
    CheckWritable();
    const QString name = ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    Exec(QStringLiteral("DROP TABLE %1").arg(QuoteIdentifier(name)));
}

// The rows go, while the definition and the indexes stay.
void FolderDatabase::EmptyTable(const QString& table) {
    CheckWritable();
    const QString name = ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    Exec(QStringLiteral("DELETE FROM %1").arg(QuoteIdentifier(name)));
}

// There is no write check, so this also works on a read-only handle; ResolveTable tests that the
// database is open.
qint64 FolderDatabase::RowCount(const QString& table) {
    const QString name = ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    return QueryValue(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteIdentifier(name))).toLongLong();
}

// --- Copies ---

void CopyTable(FolderDatabase& source, const QString& table, FolderDatabase& target, const QString& newName) {
    source.CheckOpen();
    target.CheckWritable();
    TableDef def = source.ReadTableDef(table);
    const QString from = def.name;
    def.name = newName.isEmpty() ? from : FolderDatabase::TableName(newName);
    // One file can be open through two connections, so paths are compared as well. Copying a table
    // onto itself would drop the source before it is read.
    const bool sameFile =
        source.Connection() == target.Connection() ||
        QFileInfo(source.FilePath()).canonicalFilePath() == QFileInfo(target.FilePath()).canonicalFilePath();
    if (sameFile && def.name.compare(from, Qt::CaseInsensitive) == 0)
        throw StoreError(QStringLiteral("Cannot copy table %1 onto itself").arg(from));

    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << QuoteIdentifier(f.name);
    const QString colList = cols.join(QLatin1Char(','));

    // Dropping the old table, creating the new one and filling it are one transaction, so an error
    // part way brings the old table back.
    Transaction tx(target);
    const QString existing = target.ResolveTable(def.name);
    if (!existing.isEmpty()) target.DeleteTable(existing);
    target.CreateTable(def);
    // Within one connection SQLite copies the rows in a single statement. Separate connections do
    // not see each other's tables in one statement, so rows are carried over one at a time.
    if (source.Connection() == target.Connection()) {
        target.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                        .arg(QuoteIdentifier(def.name), colList, QuoteIdentifier(from)));
    } else {
        // A table without a key is ordered by insertion, so its rows must arrive in rowid order.
        SqlStatement read(
            source.Connection()->Db(),
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(colList, QuoteIdentifier(from)));
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        SqlStatement write(target.Connection()->Db(),
                           QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(QuoteIdentifier(def.name), colList, marks.join(QLatin1Char(','))));
        while (read.Step()) {
            // Columns count from 0, parameters from 1. Binding the raw value keeps its storage
            // type, NULL and blobs included.
            for (int i = 0; i < cols.size(); ++i)
                CheckSqlite(target.Connection()->Db(),
                            sqlite3_bind_value(write.Handle(), i + 1, sqlite3_column_value(read.Handle(), i)),
                            QStringLiteral("Copy"));
            write.Step();
            write.Reset();
        }
    }
    tx.Commit();
}

// When one table fails, those copied before it are undone too, since each CopyTable is a savepoint
// in here. Tables of the target that the source lacks stay.
void CopyAllTables(FolderDatabase& source, FolderDatabase& target) {
    Transaction tx(target);
    for (const QString& table : source.ListTables())
        CopyTable(source, table, target);
    tx.Commit();
}

// SQLite's backup fills a temporary file beside the target, which is renamed onto it once
// complete. An error during the backup thus leaves the old database in place.
void CopyFolderDatabase(const QString& sourceFolder, const QString& targetFolder, FolderCopy mode) {
    // A connection of its own: the copy holds what is committed, never a transaction open in this thread.
    const QString sourceFile = FolderDatabase::FileIn(sourceFolder);
    if (!QFileInfo(sourceFile).isFile())
        throw StoreError(QStringLiteral("No database in %1").arg(sourceFolder), SQLITE_CANTOPEN);
    sqlite3* from = nullptr;
    const int rcOpen = sqlite3_open_v2(sourceFile.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    // Takes the handle before the result is checked, because a failed open can still return one
    // that needs closing.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> source(from, &sqlite3_close_v2);
    CheckSqlite(from, rcOpen, QStringLiteral("Copy from %1").arg(sourceFolder));
    sqlite3_busy_timeout(from, FolderDatabase::kBusyTimeoutMs);
    QString dir = ResolvePath(WithoutTrailingSlash(targetFolder));
    if (!QDir().mkpath(dir)) throw StoreError(QStringLiteral("Cannot create folder %1").arg(dir));
    const QString target = FolderDatabase::FileIn(dir);
    // A connection open on the old file would keep working on that file after the rename and not
    // see the new one.
    if (SqlConnection::IsOpen(target))
        throw StoreError(QStringLiteral("The database in %1 is open and cannot be replaced").arg(dir));
    // The process id keeps the copies of two processes apart. A leftover of the same name is
    // removed first, since CreateOwnerOnly does not change an existing file.
    const QString temp = target + QStringLiteral(".copy-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    CreateOwnerOnly(temp);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(temp.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    try {
        CheckSqlite(dest, rc, QStringLiteral("Copy to %1").arg(dir));
        sqlite3_busy_timeout(dest, FolderDatabase::kBusyTimeoutMs);
        // Not waiting for the disk makes the copy quicker, but a power failure may damage it.
        if (mode == FolderCopy::WorkCopy) ExecPlain(dest, "PRAGMA synchronous=OFF");
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", from, "main");
        if (!backup) CheckSqlite(dest, sqlite3_errcode(dest), QStringLiteral("Copy to %1").arg(dir));
        // -1 copies the remaining pages, here the whole database, in one call. Finish runs before
        // the result is judged, because it frees the backup whatever the step returned.
        rc = sqlite3_backup_step(backup, -1);
        int rcFinish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) CheckSqlite(dest, rc == SQLITE_OK ? rcFinish : rc, QStringLiteral("Copy"));
        CheckSqlite(dest, rcFinish, QStringLiteral("Copy"));
        // WAL mode is recorded in the database file and comes along with its pages; this puts the
        // copy back on a rollback journal.
        ExecPlain(dest, "PRAGMA journal_mode=DELETE");
    } catch (...) {
        sqlite3_close_v2(dest);
        QFile::remove(temp);
        throw;
    }
    sqlite3_close_v2(dest);
    // A journal left beside the old file must not be played back onto the new one.
    QFile::remove(target + QStringLiteral("-journal"));
    if (!RenameOnto(temp, target)) {
        QFile::remove(temp);
        throw StoreError(QStringLiteral("Cannot replace %1").arg(target));
    }
}

} // namespace cordavo
