#pragma once
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>

namespace cordavo {

class Query;
class RecordSet;
class TableLock;

// The tables of any node database (and a network's member table) reached by a kind number instead of a table
// object of their own: bind a kind to a folder, open it, read or write a field by name, move, look up by key,
// close. Each user makes its own instance and uses it on one thread.
//
//   kind 0 GLOBAL   1 GLOBAL (a second node)   2 User   3 KRMB   4 KRMB (second cursor)   5 NETNODE
//   6 WABENet (named only, no table behind it)   7 BRQNode
//
// A kind without a table (6, or above 7) does nothing: reads give "" or 0, Eof() is true, GotoKey() false.
// Database errors (missing table or field, a lock another copy holds, a read-only database) raise StoreError.
class TdtmNet {
public:
    enum Kind : int {
        Global = 0,
        Global2 = 1,
        User = 2,
        Krmb = 3,
        Vlv = 4,
        Node2 = 5,
        WabeNet = 6,
        BrqNode = 7,
    };
    static constexpr int kKindCount = 8;
    // The table name of a kind as the kinds list it ("GLOBAL.DB", "User.db", ...); "" outside 0..7.
    static QString TableNameOf(int kind);

    TdtmNet();
    ~TdtmNet();
    TdtmNet(const TdtmNet&) = delete;
    TdtmNet& operator=(const TdtmNet&) = delete;

    // Binds the kind to the table of its name in the folder; an open table is closed first.
    void SetTable(int kind, const QString& dbDir);
    // Opens the bound table; lock with kind 0 also takes the table's write lock (held until CloseTable), and
    // raises StoreError when another copy holds it. readOnly opens it so that every write raises.
    void OpenTable(int kind, bool lock, bool readOnly = false);
    void CloseTable(int kind);
    bool IsOpen(int kind) const;

    void First(int kind);
    void Next(int kind);
    bool Eof(int kind) const;
    // Rows of the open table (0 for a kind without table).
    int RecordCount(int kind) const;

    QString GetFieldAsString(int kind, const QString& field) const;
    // 0 for a blank field; a text field holding a number gives that number.
    qint64 GetFieldAsInteger(int kind, const QString& field) const;
    // Edit the current row (on an empty table a new row first), set the field, post.
    void SetFieldAsString(int kind, const QString& field, const QString& text);
    void SetFieldAsInteger(int kind, const QString& field, qint64 value);

    // Starts a key search on the table's primary key: the key value of field, then GotoKey.
    void SetKeyField(int kind, const QString& field, const QString& text);
    // Moves to the row of the key set before; false (position kept) when there is none.
    bool GotoKey(int kind);

    // The kind's table for code that works on record sets (a generator's resources); nullptr without one.
    RecordSet* Table(int kind) const;

    // The scratch table: closed, bound to the folder's table and opened; false on a database error.
    bool OpenTmpTable(const QString& dbDir, const QString& tableName);
    RecordSet& TmpTable() const;
    // The scratch query on the folder: opened (rows) or executed. The statement without params is for
    // constant text only; every value goes into params, bound to its '?'. False on a database error.
    bool OpenTmpQuery(const QString& dbDir, const QString& sql, const QVariantList& params = {});
    bool ExecTmpQuery(const QString& dbDir, const QString& sql, const QVariantList& params = {});
    // The rows of the last OpenTmpQuery; raises StoreError before the first.
    Query& TmpQuery() const;

    // The node's dial-plan work table WABENet, made from the empty template when the folder lacks it, and
    // opened. False on any error.
    bool OpenWabeNetTable(const QString& nodeDir);
    // Sets DBNum and Status of the row of callNum, or appends it; false on any error.
    bool StoreWabeNet(const QString& callNum, const QString& dbNum, const QString& status);
    RecordSet& WabeNetTable() const;

private:
    struct Slot;
    Slot* SlotOf(int kind) const;
    // Appends (empty table) or edits the current row, runs write and posts; cancels on an error.
    void WriteField(int kind, const std::function<void(RecordSet&)>& write);
    bool runTmpQuery(const QString& dbDir, const QString& sql, const QVariantList& params, bool open);
    std::array<std::unique_ptr<Slot>, kKindCount> slots_;
    std::unique_ptr<RecordSet> tmpTable_;
    std::unique_ptr<Query> tmpQuery_;
    std::unique_ptr<RecordSet> wabeNet_;
};

} // namespace cordavo
