#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class RecordSet;

// The node's frame table (Frames: one row per LTU) as the frame table dialog edits it, and the tests on the
// generation state of boards and subscribers the version upgrade uses.

// The picker's fixed lists, in their order.
const QStringList& FramePartNumbers();
const QStringList& FrameTypeNames();

// One grid row: the cells as text.
struct FrameRow {
    QString ltu, partNo, frameType, xgtxId, xgtxShlf;
    bool operator==(const FrameRow&) const = default;
};

// The rows in LTU order. Raises StoreError.
QList<FrameRow> LoadFrameRows(const QString& dbDir);
// Replaces the table by the rows whose LTU cell is not empty. Every row is checked first: an LTU or gateway
// cell that is no whole number, an LTU given twice or a text longer than its field refuses the whole store
// with error set (translated, naming the row); the table is then unchanged. An empty gateway cell is stored
// blank. Raises StoreError when the database fails; the table is then unchanged too.
bool StoreFrameRows(const QString& dbDir, const QList<FrameRow>& rows, QString& error);

// QDCL of GLOBAL is not 1: the frame table is in use.
bool IsQdclOn(const QString& dbDir);
// After an accepted frame change that was not followed by a node table batch: with QDCL on, every board is
// flagged (status bit 32) so that the next delta generation writes all boards again. The boards flagged;
// 0 when nothing was to be done. Raises StoreError.
int GenerateDeltaForMultiBRQTable(const QString& dbDir, bool changed);

// Every board has Status 1 and no live subscriber (Status below 16384) has a Status other than 1; a blank
// board Status counts as 0, a subscriber with a blank Status is not looked at.
bool AllBoardsGenerated(RecordSet& boards, RecordSet& users);
// As above, except that a board only must not have Status 0 or blank.
bool NoBoardPendingFirstGeneration(RecordSet& boards, RecordSet& users);

} // namespace cordavo
