#pragma once
#include <QList>
#include <QString>

namespace cordavo {

class FolderDatabase;
struct TableDef;

// The node's pool of dummy subscribers (Dummy: no key, rows found by RUFNU). Status here is not a record
// status: 0 the dummy is free, 1 it holds a port.

const TableDef& DummyTableDef();
// Creates the table in the node's database when it is missing; true only when this call created it (so a
// caller that gives up may drop it again, never a table that held earlier dummies). Raises StoreError.
bool EnsureDummyTable(FolderDatabase& db);

struct DummyRow {
    QString lastNumber; // last_RUFNU: the subscriber the dummy replaced
    QString number;     // RUFNU
    QString board;      // KRMB
    QString status;     // as stored (blank stays blank)
};
// The rows in table order; none when the table is missing. Raises StoreError.
QList<DummyRow> LoadDummyRows(const QString& dbDir);

// The number is a subscriber's (USER.Rufnummer, whatever its Status) or a dummy's (Dummy.RUFNU).
// Raises StoreError.
bool IsNumberInUse(const QString& dbDir, const QString& number);

} // namespace cordavo
