#pragma once
#include "platform/store/FolderDatabase.h"

#include <QString>
#include <QStringList>

namespace cordavo {

// The end of a generation as one step that a run killed at any instant leaves recoverable. The complete
// batch waits beside its target (<target>.part), its time-stamped copy is written beside it too
// (<target>.copy.part), and a marker file (<target>.pending) names the copy, the flag files and a stamp that
// the generation's own transaction writes into the database. All of it is synced to disk before the commit,
// and only then does the copy take its name. The commit decides: a marker whose stamp the database holds is
// finished (the batch renamed onto its target, the flag files changed), anything else is undone (batch and
// copy removed). So the node holds the old batch with the old database or the new batch with the new one, and
// nothing half-written stands under a final name.
class PendingBatch {
public:
    // target: the batch's final name in the node folder; copy: its time-stamped copy in the same folder (may
    // be empty).
    PendingBatch(QString target, QString copy);

    // Where the batch and its copy are written (empty when there is no copy).
    QString Part() const;
    QString CopyPart() const;
    // Where the copy of the batch for target is written.
    static QString CopyPartOf(const QString& target);
    // Flag files of the node folder that the finished step removes or creates (names in the folder).
    QStringList RemoveAfter;
    QStringList CreateAfter;

    // Inside the generation's transaction on db, before the copy is written: writes the marker naming the
    // copy and the flag files. Raises StoreError.
    void Prepare(FolderDatabase& db);
    // With the batch at Part() and the copy at CopyPart(): syncs them, the marker and their folder, gives the
    // copy its name and writes the stamp into the transaction. Raises StoreError.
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
