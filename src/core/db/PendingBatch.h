#pragma once
#include "platform/store/FolderDatabase.h"

#include <QString>
#include <QStringList>

namespace cordavo {

// The end of a generation as one step that a run killed at any instant leaves recoverable. The complete
// batch waits beside its target (<target>.part) and, with its time-stamped copy, is synced to disk and named
// in a marker file (<target>.pending) together with a stamp that the generation's own transaction writes
// into the database. The commit decides: a marker whose stamp the database holds is finished (the batch
// renamed onto its target, the flag files changed), any other is undone (batch and copy removed). So the node
// holds the old batch with the old database or the new batch with the new one.
class PendingBatch {
public:
    // target: the batch's final name in the node folder; copy: its time-stamped copy (may be empty).
    PendingBatch(QString target, QString copy);

    QString Part() const { return target_ + QStringLiteral(".part"); }
    // Flag files of the node folder that the finished step removes or creates (names in the folder).
    QStringList RemoveAfter;
    QStringList CreateAfter;

    // Inside the generation's transaction on db, before the copy is written: writes the marker naming the
    // copy and the flag files. Raises StoreError.
    void Prepare(FolderDatabase& db);
    // With the batch at Part() and the copy written: syncs both and writes the stamp into the transaction.
    void Seal(FolderDatabase& db);
    // After the commit: the batch replaces the target in one rename, the flag files change, the marker goes.
    void Complete();
    // The transaction was not committed: the batch, the marker and (unless keepCopy) the copy go.
    void Discard(bool keepCopy);

private:
    QString target_;
    QString copy_;
    qint64 stamp_ = 0;
};

// Finishes or undoes what a killed generation left in the node folder (nothing when the database is open
// read-only). Safe while another copy generates: it waits for that copy's transaction.
void RecoverPendingBatches(FolderDatabase& db);

} // namespace cordavo
