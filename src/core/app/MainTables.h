#pragma once
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QString>
#include <memory>

namespace cordavo {

// The main window's tables on the current node database (and the program's node list), lent to the
// generation.
struct MainTables {
    RecordSet TableUser, TableUser2, TableKRMB, TableKRMB2, TableGlobal, TableNodes, TableBRQNode, TableBS,
        TableStat;

    // Closes all and binds them to CurrentDbPath (NODES to the program's Data); BoundDbPath := CurrentDbPath.
    void BindTables();
    // Raises StoreError when a table cannot be opened.
    void OpenTables();
    void CloseTables();
};

// Reads QMX_VERS, PEXON_VERS and CONFIG_FLAGS of the current database's GLOBAL into the session (board range,
// version flags). The table is bound to CurrentDbPath and left open exactly when it was open before. Raises
// StoreError.
void LoadVersionLimits(RecordSet& tableGlobal);

// QMX_VERS of GLOBAL is greater than 1. An open table is read as it stands; a closed one is bound to
// CurrentDbPath, opened, read and closed. Raises StoreError.
bool QmxVersion2point3OrHigher(RecordSet& table);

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

// The query module of the running program (created at start-up).
extern TdtmTools* dtmTools;

} // namespace cordavo
