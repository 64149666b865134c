#include "core/base/TableTools.h"

#include "core/base/Tools.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

bool SeekTableKey(RecordSet& table, const QString& fieldName, const QString& value) {
    try {
        const QStringList& key = table.Definition().primaryKey;
        if (key.size() == 1 && key.first().compare(fieldName, Qt::CaseInsensitive) == 0)
            return table.FindKey({value});
        return table.Locate(fieldName, value);
    } catch (const StoreError&) {
        return false; // the callers' contract: a row that cannot be sought is not found
    }
}

QString GetNodeName(const QString& dbPath, int nodeNr) {
    try {
        FolderDatabase db(dbPath, FolderDatabase::Mode::ReadOnly);
        RecordSet nodes(db, "BRQNode");
        nodes.Open();
        return NodeNameFromTable(nodes, nodeNr);
    } catch (const StoreError&) {
        return QString(); // a node table that cannot be read names no node, as one that holds none
    }
}

QString NodeNameFromTable(RecordSet& table, int nodeNr) {
    // A number the table does not hold has no name (rather than the name of whatever row is current).
    if (!SeekTableKey(table, "NodeNr", QString::number(nodeNr))) return QString();
    try {
        return table.FieldByName("NodeName").AsString();
    } catch (const StoreError&) {
        return QString(); // as above: no name
    }
}

bool CheckGlobalDefaults(RecordSet& global, QString& missing, bool& mdcOk) {
    return CheckGlobalDefaults(
        [&global](const QString& name) {
            const Field f = global.FindField(name);
            return f.IsValid() ? f.AsString() : QString();
        },
        missing, mdcOk);
}

} // namespace cordavo
