/*
 * Answers two small questions about a node folder's database, opening it anew for each call.
 */
#include "core/upload/BoardNumbers.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

namespace cordavo {

void LowestBoardNumbers(int& first, int& second, const QString& dbDir) {
    // Cleared before the database is opened, so both are 0 even when opening raises an error.
    first = 0;
    second = 0;
    FolderDatabase db(dbDir);
    Query q(db, QStringLiteral("SELECT KRMB FROM KRMB WHERE KRMB IS NOT NULL ORDER BY KRMB LIMIT 2"));
    q.Open();
    if (q.Eof()) return;
    first = int(q.FieldByName("KRMB").AsInteger());
    q.Next();
    if (!q.Eof()) second = int(q.FieldByName("KRMB").AsInteger());
}

bool HasUserWithoutPort(const QString& dbDir) {
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    // The constant 1 comes back only when a row matches, so a valid value means that one exists.
    return db
        .QueryValue("SELECT 1 FROM USER WHERE CAST(Rufnummer AS INTEGER) > 0 AND (Port IS NULL OR Port = 0) "
                    "LIMIT 1")
        .isValid();
}

} // namespace cordavo
