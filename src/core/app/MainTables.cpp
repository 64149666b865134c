/*
 * Reads the cordless version flag of a node database and runs single queries; the first reports
 * failure by exception, the second by false.
 */
#include "core/app/MainTables.h"

#include "platform/store/StoreError.h"

namespace cordavo {

bool QmxVersion2point3OrHigher(RecordSet& table, const QString& nodeFolder) {
    const bool wasOpen = table.IsOpen();
    if (!wasOpen) {
        table.Bind(nodeFolder, "GLOBAL.DB");
        table.Open();
    }
    bool result = false;
    try {
        table.First();
        result = table.FieldByName("QMX_VERS").AsInteger() > 1;
    } catch (const StoreError&) {
        // Only a table opened here is closed; one the caller already had open stays open.
        if (!wasOpen) table.Close();
        throw;
    }
    if (!wasOpen) table.Close();
    return result;
}

bool TdtmTools::RunSql(const QString& databaseName, const QString& sqlText, const QVariantList& params) {
    // Earlier rows go first, so a pointer taken from qryTmp() before this call must not be used
    // after it.
    qryTmp_.reset();
    try {
        db_.Open(databaseName);
        qryTmp_ = std::make_unique<Query>(db_, sqlText);
        qryTmp_->SetParams(params);
        qryTmp_->Open();
        return true;
    } catch (const StoreError&) {
        qryTmp_.reset(); // the caller learns the failure from false; no half-opened query is left
        return false;
    }
}

} // namespace cordavo
