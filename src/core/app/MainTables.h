#pragma once
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QString>
#include <memory>

namespace cordavo {

// QMX_VERS of GLOBAL is greater than 1. An open table is read as it stands; a closed one is bound to the
// node folder, opened, read and closed. Raises StoreError.
bool QmxVersion2point3OrHigher(RecordSet& table, const QString& nodeFolder);

// The small query module: one query whose rows stay for the caller.
class TdtmTools {
public:
    // Runs sqlText (values only as bound parameters) on the folder database; false on a database error.
    bool RunSql(const QString& databaseName, const QString& sqlText, const QVariantList& params = {});
    Query* qryTmp() const { return qryTmp_.get(); }

private:
    FolderDatabase db_;
    std::unique_ptr<Query> qryTmp_;
};

} // namespace cordavo
