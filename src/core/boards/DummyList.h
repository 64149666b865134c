#pragma once
#include <QList>
#include <QString>

namespace cordavo {

// The node's pool of dummy subscribers (core/db/DummyTable.h) as its administration lists it, and which numbers are
// taken by a subscriber or a dummy.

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
