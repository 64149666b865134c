#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// The hand administration of the dummy pool: free dummies added one by one or as a block, free ones deleted.
// Each journals the dial-plan entry of its number (templates tlnwabe / tlnlwabe) in the node's DELTA.ZDV
// together with its row, both or neither; no subscriber row is touched. Refusals and failures are told to
// the user through the message box, one per number.

// The dial-plan lines of the numbers: template k (the plain one, whatever the numbering plan) expanded once
// per number with the node's template set. Raises on a template or generator failure.
QStringList DummyWabeLines(const QString& dbDir, int templateNumber, const QStringList& numbers);

// Adds a free dummy (RUFNU number, Status 0); true when it was added. The pool is made when missing.
bool AddDummy(const QString& dbDir, const QString& number);
// Adds first..last ascending (nothing when last is below first); the number of dummies added.
int AddDummyBlock(const QString& dbDir, qint64 first, qint64 last);
// Deletes the dummy of row (table order) unless it holds a port; true when deleted.
bool DeleteDummy(const QString& dbDir, int row);

} // namespace cordavo
