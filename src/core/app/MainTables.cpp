#include "core/app/MainTables.h"

#include "core/app/MainSession.h"
#include "core/app/Tools.h"
#include "core/app/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"

namespace cordavo {

TdtmTools* dtmTools = nullptr;

void MainTables::BindTables() {
    const QString db = CurrentDbPath;
    TableUser.Bind(db, "USER.DB");
    TableUser2.Bind(db, "USER.DB");
    TableKRMB.Bind(db, "KRMB.DB");
    TableKRMB2.Bind(db, "KRMB.DB");
    TableGlobal.Bind(db, "GLOBAL.DB");
    TableNodes.Bind(JoinPath(GetProgramDir(), "Data"), "NODES.DB");
    TableBRQNode.Bind(db, "BRQNode.DB");
    TableBS.Bind(db, "BS.DB");
    TableStat.Bind(db, "STAT.DB");
    BoundDbPath = CurrentDbPath;
}

void MainTables::OpenTables() {
    for (RecordSet* t : {&TableUser, &TableUser2, &TableKRMB, &TableKRMB2, &TableGlobal, &TableNodes,
                         &TableBRQNode, &TableBS, &TableStat})
        t->Open();
}

void MainTables::CloseTables() {
    for (RecordSet* t : {&TableUser, &TableUser2, &TableKRMB, &TableKRMB2, &TableGlobal, &TableNodes,
                         &TableBRQNode, &TableBS, &TableStat})
        t->Close();
}

void LoadVersionLimits(RecordSet& tableGlobal) {
    const bool wasOpen = tableGlobal.IsOpen();
    tableGlobal.Bind(CurrentDbPath, "GLOBAL.DB");
    try {
        tableGlobal.Open();
        RecordSet& g = tableGlobal;
        g.First();
        const int qmx = int(g.FieldByName("QMX_VERS").AsInteger());
        PexonVersion = int(g.FieldByName("PEXON_VERS").AsInteger());
        ApplyVersionLimits(qmx, int(g.FieldByName("CONFIG_FLAGS").AsInteger()));
    } catch (const StoreError&) {
        tableGlobal.Close();
        throw;
    }
    if (!wasOpen) tableGlobal.Close();
}

bool QmxVersion2point3OrHigher(RecordSet& table) {
    const bool wasOpen = table.IsOpen();
    if (!wasOpen) {
        table.Bind(CurrentDbPath, "GLOBAL.DB");
        table.Open();
    }
    bool result = false;
    try {
        table.First();
        result = table.FieldByName("QMX_VERS").AsInteger() > 1;
    } catch (const StoreError&) {
        if (!wasOpen) table.Close();
        throw;
    }
    if (!wasOpen) table.Close();
    return result;
}

bool TdtmTools::RunSql(const QString& databaseName, const QString& sqlText, const QVariantList& params) {
    qryTmp_.reset();
    try {
        db_.Open(databaseName);
        qryTmp_ = std::make_unique<Query>(db_, sqlText);
        qryTmp_->SetParams(params);
        qryTmp_->Open();
        return true;
    } catch (const StoreError&) {
        qryTmp_.reset();
        return false;
    }
}

} // namespace cordavo
