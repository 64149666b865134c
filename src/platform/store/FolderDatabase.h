#pragma once
#include "platform/store/FieldDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace cordavo {

class SqlConnection;

// The tables of one folder, held in the one SQLite file "tables.sqlite" of that folder (a node folder
// User<n>.DB, a network folder, the catalogue folder Data/, the program's Data/, Data/Empty/, DBUpd/).
// A table file name such as "GLOBAL.DB" names the SQL table GLOBAL; table and field names are matched without
// regard to case.
//
//   FolderDatabase db;
//   db.Open(folder);                        // raises StoreError when the folder has no database
//   RecordSet rs(db, "USER");  rs.Open();   // see RecordSet.h
//   db.Exec("UPDATE GLOBAL SET NETZ = ?", {QVariant()});
//
// All handles on one folder inside one thread share one connection, so a transaction begun through one
// covers the work of all of them (all tables of the folder, all or nothing); a handle opened read-only uses
// the writing connection when there is one, so its reads see that transaction and never wait behind it.
// Statements run through Exec and QueryValue are prepared once per connection and reused. Connections wait up
// to the busy timeout for other processes and use a rollback journal, so an idle database is one file.
class FolderDatabase {
public:
    enum class Mode {
        ReadWrite, // the file must exist
        ReadOnly,  // the file must exist; every write raises
        Create,    // read-write; creates folder and file when missing
    };

    static constexpr const char* kFileName = "tables.sqlite";
    static constexpr int kBusyTimeoutMs = 10000;

    FolderDatabase() = default;
    // Opens at once (raises StoreError).
    explicit FolderDatabase(const QString& folder, Mode mode = Mode::ReadWrite);
    ~FolderDatabase();
    FolderDatabase(const FolderDatabase&) = default;
    FolderDatabase& operator=(const FolderDatabase&) = default;

    // Opens the database of the folder (found without regard to case). Raises StoreError when it is missing
    // or cannot be opened; a handle that was open is closed first.
    void Open(const QString& folder, bool readOnly = false);
    void Open(const QString& folder, Mode mode);
    void Close();
    bool IsOpen() const { return conn_ != nullptr; }
    bool IsReadOnly() const;
    // The folder as opened (without trailing '/') and the database file in it.
    QString Folder() const;
    QString FilePath() const;
    // Does the folder hold a database file?
    static bool Exists(const QString& folder);
    static QString FileIn(const QString& folder);

    // --- SQL with bound parameters (positional '?' or named ':name' in order of appearance) ---
    // Runs one statement; returns the number of rows changed.
    int Exec(const QString& sql, const QVariantList& params = {});
    // First column of the first row, invalid QVariant when there is none or it is NULL.
    QVariant QueryValue(const QString& sql, const QVariantList& params = {});

    // Is a transaction open on the folder's connection (begun through any handle)? Transactions are begun
    // and ended only through Transaction below.
    bool InTransaction() const;

    // --- Table management ---
    // Table name of a file name: "GLOBAL.DB" -> "GLOBAL", "'user.db'" -> "user"; other names unchanged.
    static QString TableName(const QString& name);
    // The table's name as stored, found without regard to case; empty when the table does not exist.
    QString ResolveTable(const QString& name) const;
    bool TableExists(const QString& name) const { return !ResolveTable(name).isEmpty(); }
    // Names of all tables, sorted without regard to case.
    QStringList ListTables() const;
    // Creates the table with its key and indexes; raises when it exists.
    void CreateTable(const TableDef& def);
    // The field, key and index definitions of a table (raises when it does not exist).
    TableDef ReadTableDef(const QString& table) const;
    // Adds a field at the end of the table, blank in every row; its definition is as CreateTable writes it.
    // Raises for a required field (the rows have no value for it).
    void AddField(const QString& table, const FieldDef& field);
    void AddIndex(const QString& table, const IndexDef& index);
    void DropIndex(const QString& table, const QString& indexName);
    void DeleteTable(const QString& table);
    // Deletes every row.
    void EmptyTable(const QString& table);
    // Rows of the table.
    qint64 RowCount(const QString& table);

    // The SQLite handle for the store's own classes.
    SqlConnection* Connection() const { return conn_.get(); }
    // Raises StoreError when not open / when open read-only.
    void CheckOpen() const;
    void CheckWritable() const;
    // Raises StoreError when the statement would write through a handle opened read-only.
    void CheckMayRun(const class SqlStatement& st) const;

private:
    friend class Transaction;
    TableDef ReadTableDefFromSchema(const QString& name) const;
    TableDef ReadTableDefFromPragmas(const QString& name) const;
    std::shared_ptr<SqlConnection> conn_;
    // Opened read-only: it may share this thread's writing connection on the file, and never writes.
    bool readOnly_ = false;
};

// The only way to begin and end a transaction: rolled back unless committed, also when the handle that began
// it is gone first. One begun inside another becomes a savepoint of it. While one is open, a statement that
// SQLite ran outside it (after an error ended it) is refused rather than committed on its own, and its
// Commit raises.
class Transaction {
public:
    explicit Transaction(FolderDatabase& db);
    ~Transaction();
    void Commit();
    // Ends it now without keeping its work (the destructor does the same).
    void Rollback();
    bool IsOpen() const { return !done_; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    std::shared_ptr<SqlConnection> conn_;
    int level_ = 0; // depth of the connection's transactions below this one
    bool done_ = false;
};

// Copies one table (definition, indexes and rows) from one folder database to another, replacing a table
// of the target name there. Within one database too (newName differs). All or nothing.
void CopyTable(FolderDatabase& source, const QString& table, FolderDatabase& target,
               const QString& newName = QString());
// Copies every table of source into target (replacing tables of the same names). All or nothing.
void CopyAllTables(FolderDatabase& source, FolderDatabase& target);
// Durable copies are on the disk when the copy returns; a work copy (staging, thrown away on any failure and
// synced by its user before it replaces anything) does not wait for the disk.
enum class FolderCopy { Durable, WorkCopy };
// Copies the whole database file of one folder into another folder (created when missing) as one consistent
// snapshot; an existing database file there is replaced only when the copy is complete.
void CopyFolderDatabase(const QString& sourceFolder, const QString& targetFolder,
                        FolderCopy mode = FolderCopy::Durable);

} // namespace cordavo
