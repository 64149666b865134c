/*
 * Opens a node folder's database, insists on its GLOBAL table and takes that table's lock on
 * request; a failure after opening closes the database again.
 */
#include "core/db/GlobalLock.h"

#include "platform/store/StoreError.h"

namespace cordavo {

namespace {
const char* const kLockTable = "GLOBAL";
}

void TGlobalLockTable::Open(bool takeLock) {
    // Opening again first gives up a lock and database still held.
    Close();
    db_.Open(databaseName_, readOnly_);
    if (!db_.TableExists(QString::fromLatin1(kLockTable))) {
        db_.Close();
        throw StoreError(QStringLiteral("Table GLOBAL does not exist in %1").arg(databaseName_));
    }
    if (takeLock && !lock_.TryAcquire(databaseName_, QString::fromLatin1(kLockTable))) {
        db_.Close();
        throw StoreError(QStringLiteral("GLOBAL of %1 is locked by another user").arg(databaseName_), 5);
    }
}

void TGlobalLockTable::Close() {
    lock_.Release();
    db_.Close();
}

} // namespace cordavo
