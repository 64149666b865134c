#pragma once
#include "platform/store/FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace cordavo {

class FolderDatabase;
class TdtmDBUpdate;

// Field-type conversion: fields of older tables brought to the type and size the metadata's type rules
// (Types, made from the schema) give them. A table is rebuilt only when one of its fields differs.

// Rebuilds table `name` of the open database as `def` (fields, key, indexes): a new table "tmp" + name is
// filled with one row per old row from the select expressions (one per field of def, in its order; params
// bind their '?'), then takes the old table's place. Inside the caller's transaction, so a failure leaves
// neither a changed table nor the temporary one. Raises StoreError when a row is lost.
void RebuildTable(FolderDatabase& db, const QString& name, const TableDef& def,
                  const QStringList& selectExprs, const QVariantList& params = {});

// Converts every table of the type rules that the open folder database holds. Raises StoreError naming
// table and field when a value cannot take the new type (nothing is converted then: the caller rolls back).
void ConvertFieldTypes(TdtmDBUpdate& dtm, FolderDatabase& db);

} // namespace cordavo
