#include "core/db/GlobalLock.h"

#include "core/app/MessageBox.h"
#include "core/app/ProgramContext.h"
#include "core/app/Translation.h"
#include "platform/store/StoreError.h"

namespace cordavo {

TGlobalLockTable* GlobalLockTable = nullptr;
bool DbReadOnly = false;

namespace {
const char* const kLockTable = "GLOBAL";
}

void TGlobalLockTable::Open(bool takeLock) {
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

bool OpenGlobalLock(const QString& dbPath) {
    bool result = false;
    DbReadOnly = false;
    if (GlobalLockTable && GlobalLockTable->Active()) GlobalLockTable->Close();
    delete GlobalLockTable;
    GlobalLockTable = new TGlobalLockTable(dbPath);
    try {
        // A single-node run for an upgrade, started from a launch file, works without the lock.
        GlobalLockTable->Open(!Program().IsSwitchSet(Switch::SingleUpgradeRun));
    } catch (const StoreError&) {
        DbReadOnly = true;
        GlobalLockTable->Close();
        GlobalLockTable->SetReadOnly(true);
        try {
            GlobalLockTable->Open(false);
        } catch (const StoreError&) {
            ShowMsg(Translate("Datenbankfehler! Auf die Datenbank konnte nicht zugegriffen werden:") +
                        QStringLiteral(" ") + dbPath,
                    MessageKind::Error, BtnOk, false);
            return false;
        }
    }
    result = !GlobalLockTable->ReadOnly();
    return result;
}

bool ReleaseGlobalLock() {
    if (!GlobalLockTable) return true;
    GlobalLockTable->Close();
    const bool closed = !GlobalLockTable->Active();
    delete GlobalLockTable;
    GlobalLockTable = nullptr;
    DbReadOnly = false;
    return closed;
}

bool IsReadOnlyDb() {
    return DbReadOnly;
}

} // namespace cordavo
