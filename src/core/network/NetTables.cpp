/*
 * Gives access to node and network tables by kind number, with a slot per kind that holds folder,
 * record set, lock and search key. SetTable binds a folder, OpenTable opens the table there, and
 * the cursor, field and key methods then work on that record set; a kind without a slot is ignored
 * or answered with a neutral value. A scratch table, a scratch query and the WABENet table live
 * beside the slots, and their open methods return false on a store error instead of raising it.
 */
#include "core/network/NetTables.h"

#include "core/base/MainSession.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/store/TableLock.h"

namespace cordavo {

namespace {

const char* const kTableNames[TdtmNet::kKindCount] = {"GLOBAL.DB", "GLOBAL.DB",  "User.db",    "KRMB.DB",
                                                      "KRMB.DB",   "NETNODE.DB", "WABENet.db", "BRQNode.db"};

// WabeNet is left out because wabeNet_ serves it, so SlotOf yields null for that kind.
bool HasTable(int kind) {
    return kind >= 0 && kind < TdtmNet::kKindCount && kind != TdtmNet::WabeNet;
}

} // namespace

struct TdtmNet::Slot {
    QString folder;
    RecordSet table;
    TableLock lock;
    QString keyField;
    QString keyValue;
};

QString TdtmNet::TableNameOf(int kind) {
    return kind >= 0 && kind < kKindCount ? QString::fromLatin1(kTableNames[kind]) : QString();
}

TdtmNet::TdtmNet() : tmpTable_(std::make_unique<RecordSet>()), wabeNet_(std::make_unique<RecordSet>()) {
    for (int kind = 0; kind < kKindCount; ++kind)
        if (HasTable(kind)) slots_[kind] = std::make_unique<Slot>();
}

TdtmNet::~TdtmNet() {
    for (int kind = 0; kind < kKindCount; ++kind)
        if (slots_[kind]) CloseTable(kind);
    if (tmpQuery_) tmpQuery_->Close();
    wabeNet_->Close();
}

TdtmNet::Slot* TdtmNet::SlotOf(int kind) const {
    return HasTable(kind) ? slots_[kind].get() : nullptr;
}

void TdtmNet::SetTable(int kind, const QString& dbDir) {
    Slot* s = SlotOf(kind);
    if (!s) return;
    // Closing first also releases a lock held on the previous folder.
    CloseTable(kind);
    s->folder = dbDir;
    s->table.Bind(dbDir, TableNameOf(kind));
}

void TdtmNet::OpenTable(int kind, bool lock, bool readOnly) {
    Slot* s = SlotOf(kind);
    if (!s) return;
    if (s->folder.isEmpty()) throw StoreError(QStringLiteral("%1: no folder bound").arg(TableNameOf(kind)));
    // Only the Global kind takes the lock; for other kinds the argument has no effect. The lock
    // comes before the open, so a table held by another copy is not opened here.
    if (lock && kind == Global && !s->lock.TryAcquire(s->folder, QStringLiteral("GLOBAL")))
        throw StoreError(QStringLiteral("GLOBAL.DB: locked by another copy: ") + s->folder);
    try {
        s->table.Bind(s->folder, TableNameOf(kind), readOnly);
        s->table.Open();
        s->table.First();
    } catch (...) {
        // Without this a failed open would keep the folder locked although no table is in use.
        s->lock.Release();
        throw;
    }
}

void TdtmNet::CloseTable(int kind) {
    Slot* s = SlotOf(kind);
    if (!s) return;
    // The lock goes last, so it still covers the table while it is being closed.
    s->table.Close();
    s->lock.Release();
}

bool TdtmNet::IsOpen(int kind) const {
    const Slot* s = SlotOf(kind);
    return s && s->table.IsOpen();
}

void TdtmNet::First(int kind) {
    if (Slot* s = SlotOf(kind)) s->table.First();
}

void TdtmNet::Next(int kind) {
    if (Slot* s = SlotOf(kind)) s->table.Next();
}

bool TdtmNet::Eof(int kind) const {
    const Slot* s = SlotOf(kind);
    // True for a kind without a slot, so a loop up to Eof ends at once.
    return !s || s->table.Eof();
}

int TdtmNet::RecordCount(int kind) const {
    const Slot* s = SlotOf(kind);
    return s && s->table.IsOpen() ? s->table.RecordCount() : 0;
}

QString TdtmNet::GetFieldAsString(int kind, const QString& field) const {
    Slot* s = SlotOf(kind);
    return s ? s->table.FieldByName(field).AsString() : QString();
}

qint64 TdtmNet::GetFieldAsInteger(int kind, const QString& field) const {
    Slot* s = SlotOf(kind);
    if (!s) return 0;
    const Field f = s->table.FieldByName(field);
    if (f.IsNull()) return 0;
    bool ok = false;
    // The text is parsed first: " 12 " gives 12, and only a text that is no whole number falls
    // back to the field's own conversion.
    const qint64 value = f.AsString().trimmed().toLongLong(&ok);
    return ok ? value : f.AsInteger();
}

void TdtmNet::WriteField(int kind, const std::function<void(RecordSet&)>& write) {
    Slot* s = SlotOf(kind);
    if (!s) return;
    // A write on an empty table appends its row first.
    if (s->table.RecordCount() == 0)
        s->table.Append();
    else
        s->table.Edit();
    // A failure in write or Post cancels the pending edit before the error goes on, so the row is
    // not left half edited.
    try {
        write(s->table);
        s->table.Post();
    } catch (...) {
        s->table.Cancel();
        throw;
    }
}

void TdtmNet::SetFieldAsString(int kind, const QString& field, const QString& text) {
    WriteField(kind, [&](RecordSet& t) { t.FieldByName(field).SetAsString(text); });
}

void TdtmNet::SetFieldAsInteger(int kind, const QString& field, qint64 value) {
    WriteField(kind, [&](RecordSet& t) { t.FieldByName(field).SetAsInteger(value); });
}

void TdtmNet::SetKeyField(int kind, const QString& field, const QString& text) {
    Slot* s = SlotOf(kind);
    if (!s) return;
    s->keyField = field;
    s->keyValue = text;
}

bool TdtmNet::GotoKey(int kind) {
    Slot* s = SlotOf(kind);
    // Without a key from SetKeyField there is nothing to search for; FindKey gets the remembered
    // value.
    if (!s || s->keyField.isEmpty()) return false;
    return s->table.FindKey({s->keyValue});
}

RecordSet* TdtmNet::Table(int kind) const {
    Slot* s = SlotOf(kind);
    // The record set stays owned by the slot; callers must not delete it or keep the pointer
    // beyond this object.
    return s ? &s->table : nullptr;
}

bool TdtmNet::OpenTmpTable(const QString& dbDir, const QString& tableName) {
    tmpTable_->Close();
    try {
        tmpTable_->Bind(dbDir, tableName);
        tmpTable_->Open();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

RecordSet& TdtmNet::TmpTable() const {
    return *tmpTable_;
}

bool TdtmNet::runTmpQuery(const QString& dbDir, const QString& sql, const QVariantList& params, bool open) {
    // The previous query is dropped before the new one is built, so references obtained from
    // TmpQuery end here.
    if (tmpQuery_) tmpQuery_->Close();
    tmpQuery_.reset();
    try {
        FolderDatabase db(dbDir);
        tmpQuery_ = std::make_unique<Query>(db, sql);
        tmpQuery_->SetParams(params);
        if (open)
            tmpQuery_->Open();
        else
            tmpQuery_->ExecSql();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

bool TdtmNet::OpenTmpQuery(const QString& dbDir, const QString& sql, const QVariantList& params) {
    return runTmpQuery(dbDir, sql, params, true);
}

bool TdtmNet::ExecTmpQuery(const QString& dbDir, const QString& sql, const QVariantList& params) {
    return runTmpQuery(dbDir, sql, params, false);
}

Query& TdtmNet::TmpQuery() const {
    if (!tmpQuery_) throw StoreError(QStringLiteral("scratch query not opened"));
    return *tmpQuery_;
}

bool TdtmNet::OpenWabeNetTable(const QString& nodeDir) {
    wabeNet_->Close();
    try {
        const QString table = QStringLiteral("WABENet");
        {
            // A node without the table gets it copied from the Empty folder. The surrounding
            // braces end both folder objects before wabeNet_ opens the same folder.
            FolderDatabase node(nodeDir);
            if (!node.TableExists(table)) {
                FolderDatabase empty(WithoutTrailingSlash(ProgramDataDir() + QStringLiteral("Empty")),
                                     FolderDatabase::Mode::ReadOnly);
                CopyTable(empty, table, node);
            }
        }
        wabeNet_->Bind(nodeDir, table);
        wabeNet_->Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TdtmNet::StoreWabeNet(const QString& callNum, const QString& dbNum, const QString& status) {
    try {
        if (wabeNet_->FindKey({callNum})) {
            wabeNet_->Edit();
        } else {
            wabeNet_->Append();
            // Only a new row gets its CallNum; an existing row was found by it.
            wabeNet_->FieldByName("CallNum").SetAsString(callNum);
        }
        wabeNet_->FieldByName("DBNum").SetAsString(dbNum);
        wabeNet_->FieldByName("Status").SetAsString(status);
        wabeNet_->Post();
        return true;
    } catch (const std::exception&) {
        try {
            // Cancel can raise as well; swallowing that error keeps the plain false result for the
            // caller.
            wabeNet_->Cancel();
        } catch (const std::exception&) {
            // the edit is abandoned either way
        }
        return false;
    }
}

RecordSet& TdtmNet::WabeNetTable() const {
    return *wabeNet_;
}

} // namespace cordavo
