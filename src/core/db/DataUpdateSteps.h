#pragma once
#include <QString>

namespace cordavo {

class FolderDatabase;
class TdtmDBUpdate;

// The data migration steps that follow the structure conversion of a staged node: data of older versions
// brought into their current form. Each step works on the open staged node database (inside the caller's
// transaction) and raises StoreError on any failure, which stops that node's conversion.

// Base-station port model (only for a node that received GLOBAL.BS_PORTS): ports 0..15 of every board
// switched on (SD1..SD16 = 1) with their BS rows, existing rows kept.
void AddBaseStationRows(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node);
// BS_PORTS := boards x 150 (only when BS_PORTS was received).
void SetBaseStationPortCount(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node);
// PEXON_VERS 2 with Which36 1 becomes 3 (only when dbVers was received).
void ApplyWhich36(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node);
// The own node number (NODE_NR) gets its BRQNode row and fills BRQ_OWN_NODE_ID of the boards that have none.
void AddOwnNodeNumber(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node);
// Subscribers with a negative call number get the deleted bit 14 in Status.
void MarkDeletedSubscribers(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node);

// The five steps in order on one staged node; the step hook is called before each ("data:<step>").
void RunDataUpdateSteps(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node);

} // namespace cordavo
