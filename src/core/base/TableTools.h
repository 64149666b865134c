#pragma once
#include <QString>

namespace cordavo {

class RecordSet;

// Makes the row whose field holds value current (the key when the field is the table's key, else the first
// such row in table order). Any error gives false.
bool SeekTableKey(RecordSet& table, const QString& fieldName, const QString& value);

// NodeName of node nodeNr in the node table BRQNode of the node database in dbPath (the open node);
// "" when the table does not hold the number or cannot be read.
QString GetNodeName(const QString& dbPath, int nodeNr);
// The same on an open BRQNode table, whose cursor moves to the row found.
QString NodeNameFromTable(RecordSet& table, int nodeNr);

// CheckGlobalDefaults on the current row of a node's GLOBAL table.
bool CheckGlobalDefaults(RecordSet& global, QString& missing, bool& mdcOk);

} // namespace cordavo
