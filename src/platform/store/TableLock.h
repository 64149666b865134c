#pragma once
#include <QString>

namespace cordavo {

// The write lock of one table of a folder database, as the running copies of the program see it: an
// advisory lock on the lock file <TABLE>.lock in the database folder. Other processes (also on other machines
// sharing the folder) see it; the kernel drops it when the process ends, however it ends. Inside one process
// a registry counts the holders of each lock, so several parts may hold the same lock and releasing one
// handle never drops a lock that another part still holds.
class TableLock {
public:
    TableLock() = default;
    ~TableLock() { Release(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // True when this process now holds the lock (also when another part of it held it already); false when
    // another process holds it or the lock file cannot be opened for writing. A handle that held a lock
    // releases it first.
    bool TryAcquire(const QString& folder, const QString& table);
    // Gives up this handle's hold; the lock ends with the last holder in the process.
    void Release();
    bool IsHeld() const { return !key_.isEmpty(); }

    // Holders of that lock in this process (0: not held here).
    static int HoldersInProcess(const QString& folder, const QString& table);

private:
    QString key_;
};

} // namespace cordavo
