/*
 * Creates the table Dummy in a node's folder database on demand, from one definition that is built
 * at first use and shared by later calls.
 */
#include "core/db/DummyTable.h"

#include "platform/store/FolderDatabase.h"

namespace cordavo {

namespace {

TableDef MakeDummyDef() {
    TableDef def;
    def.name = QStringLiteral("Dummy");
    def.fields = {{QStringLiteral("last_RUFNU"), FieldType::Alpha, 14},
                  {QStringLiteral("RUFNU"), FieldType::Alpha, 14},
                  {QStringLiteral("Status"), FieldType::Short, 0},
                  {QStringLiteral("KRMB"), FieldType::Short, 0}};
    return def;
}

} // namespace

const TableDef& DummyTableDef() {
    static const TableDef def = MakeDummyDef();
    return def;
}

bool DummyTableExists(FolderDatabase& db) {
    return db.TableExists(QStringLiteral("Dummy"));
}

bool EnsureDummyTable(FolderDatabase& db) {
    // An existing table is kept as it is, whatever its fields, so repeated calls leave its rows
    // alone.
    if (DummyTableExists(db)) return false;
    db.CreateTable(DummyTableDef());
    return true;
}

} // namespace cordavo
