/*
 * Defines the Dummy table, creates it on demand and reads it. Only EnsureDummyTable writes, in a
 * database its caller has opened; the two readers open the folder read-only and treat a missing
 * table as an empty pool.
 */
#include "core/boards/DummyTable.h"

#include "platform/store/FieldDef.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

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

// Built on the first call and kept until the program ends, so callers may hold the reference.
const TableDef& DummyTableDef() {
    static const TableDef def = MakeDummyDef();
    return def;
}

// True means the table was created just now; an existing one is left as it is, whatever its
// columns.
bool EnsureDummyTable(FolderDatabase& db) {
    if (db.TableExists(QStringLiteral("Dummy"))) return false;
    db.CreateTable(DummyTableDef());
    return true;
}

QList<DummyRow> LoadDummyRows(const QString& dbDir) {
    QList<DummyRow> rows;
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    if (!db.TableExists(QStringLiteral("Dummy"))) return rows;
    RecordSet dummies(db, QStringLiteral("Dummy"));
    dummies.Open();
    for (; !dummies.Eof(); dummies.Next())
        rows.append({dummies.FieldByName("last_RUFNU").AsString(), dummies.FieldByName("RUFNU").AsString(),
                     dummies.FieldByName("KRMB").AsString(), dummies.FieldByName("Status").AsString()});
    return rows;
}

// The table check must come before the second query, which would otherwise name a table that may
// not exist.
bool IsNumberInUse(const QString& dbDir, const QString& number) {
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    if (db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ? LIMIT 1"), {number}).isValid())
        return true;
    return db.TableExists(QStringLiteral("Dummy")) &&
           db.QueryValue(QStringLiteral("SELECT 1 FROM Dummy WHERE RUFNU = ? LIMIT 1"), {number}).isValid();
}

} // namespace cordavo
