/*
 * Reads the pool of dummy subscribers and looks up whether a number is taken, each call opening
 * the node's database read-only for itself.
 */
#include "core/boards/DummyList.h"

#include "core/db/DummyTable.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

QList<DummyRow> LoadDummyRows(const QString& dbDir) {
    QList<DummyRow> rows;
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    if (!DummyTableExists(db)) return rows;
    RecordSet dummies(db, QStringLiteral("Dummy"));
    dummies.Open();
    for (; !dummies.Eof(); dummies.Next())
        rows.append({dummies.FieldByName("last_RUFNU").AsString(), dummies.FieldByName("RUFNU").AsString(),
                     dummies.FieldByName("KRMB").AsString(), dummies.FieldByName("Status").AsString()});
    return rows;
}

// USER is asked first, and a hit there spares the look at the Dummy table. A query without a row
// yields an invalid value, which here means the number is free.
bool IsNumberInUse(const QString& dbDir, const QString& number) {
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    if (db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ? LIMIT 1"), {number}).isValid())
        return true;
    return DummyTableExists(db) &&
           db.QueryValue(QStringLiteral("SELECT 1 FROM Dummy WHERE RUFNU = ? LIMIT 1"), {number}).isValid();
}

} // namespace cordavo
