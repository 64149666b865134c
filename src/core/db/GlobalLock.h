#pragma once
#include "platform/store/FolderDatabase.h"
#include "platform/store/TableLock.h"

#include <QString>

namespace cordavo {

// The table object that holds this copy's current-database lock: GLOBAL of a node folder, open with the
// write lock, or open read-only when another copy holds the lock.
class TGlobalLockTable {
public:
    explicit TGlobalLockTable(const QString& dbPath) : databaseName_(dbPath) {}

    // The node folder this object is on (tells which node this copy holds).
    QString DatabaseName() const { return databaseName_; }
    bool Active() const { return db_.IsOpen(); }
    bool ReadOnly() const { return readOnly_; }
    // Holds the write lock (false when opened read-only or without lock).
    bool Locked() const { return lock_.IsHeld(); }
    // The node's folder database as this object opened it.
    FolderDatabase& Database() { return db_; }

    // Opens GLOBAL of the folder (read-only when ReadOnly() is set); takes the write lock when asked.
    // Raises StoreError when the table cannot be opened or the lock is held by another copy.
    void Open(bool takeLock);
    // Closes the table, which ends its lock.
    void Close();
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

private:
    QString databaseName_;
    bool readOnly_ = false;
    FolderDatabase db_;
    TableLock lock_;
};

} // namespace cordavo
