#pragma once
#include "core/base/CommandResult.h"
#include "core/upload/HuntGroupCodes.h" // VirtualNumberingFromLines

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cordavo {

class Feedback;
class FolderDatabase;
class TLinkora;

// One shelf of the PBX as its registration line gives it.
struct FrameRecord {
    int Ltu = 0;
    QString FrameType;
    QString PartNo;
    QString ConnectionType;
    int GatewayId = 0;    // XGTXID: gateway shelves only, 0 when no number
    int GatewayShelf = 0; // XGTXSHLF
};

// The shelves of a "REG-UCSU;" answer: every add line of an LTU, AP or gateway shelf, joined with the lines
// that continue it up to its ";". A line whose LTU is no number is left out and named in skipped. Without
// gatewayShelves the gateway lines are no shelves.
QList<FrameRecord> ParseFrameLines(const QStringList& lines, QStringList* skipped = nullptr,
                                   bool gatewayShelves = true);
// The frame table of the folder's database becomes these shelves (a later one of an LTU wins; keepOthers:
// the shelves of other LTUs stay); raises StoreError with the table unchanged.
void StoreFrameRecords(FolderDatabase& db, const QList<FrameRecord>& frames, bool keepOthers = false);
// The report of boards in gateway shelves spread over several shelf nodes; empty when they are not.
QString GatewayShelvesReport(FolderDatabase& db);
int CountDistinctCharacters(const QString& text);

struct VirtualNodeRecord {
    QString Vnid, Vnac, Wabe;
    bool Default = false;
};
// The virtual nodes of a "REG-KNDEF;" answer in the command language (1 English, other German); nothing
// when the answer holds no line of the command at all.
std::optional<QList<VirtualNodeRecord>> ParseVirtualNodeLines(const QStringList& lines, int amoLang);
// The folder's VirtualNodes table becomes these rows (made when missing); raises StoreError unchanged.
void StoreVirtualNodes(FolderDatabase& db, const QList<VirtualNodeRecord>& nodes);

// The three reads of the shelves, the virtual nodes and the numbering mode. Each sends its one command
// through the work file (offline: reads the answer an earlier run kept), and only a display that completed
// is taken; the tables of folder are then refilled together, or left as they were on any failure.
struct ShelfUploadRequest {
    QString Folder;   // the database written: a run's staged copy, or the node for a dialog
    int AmoLang = -1; // -1: the command language of the folder's GLOBAL
    bool Offline = false;
    TLinkora* Link = nullptr;   // the program's link when none is given
    bool GatewayShelves = true; // the program knows gateway shelves: their lines and the shelf check
};
// Frames from "REG-UCSU;"; the gateway-shelf report, when there is one, goes through fb.
CommandResult UploadFrameTable(const ShelfUploadRequest& request, Feedback& fb);
// VirtualNodes from "REG-KNDEF;"; an answer without its lines leaves the table.
CommandResult UploadVirtualNodes(const ShelfUploadRequest& request, Feedback& fb);
// NUNP_ACTIVE of GLOBAL from the system data (the rebuilt dial-plan station table with it when on). The
// numbering mode read is handed back for the caller's session (nothing when the answer does not say).
Result<std::optional<bool>> UploadVirtualNumbering(const ShelfUploadRequest& request, Feedback& fb);

} // namespace cordavo
