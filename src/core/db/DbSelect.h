#pragma once
#include "core/db/DbUpdate.h"

#include <QList>
#include <QString>
#include <functional>

namespace cordavo {

class Feedback;
class NodeSession;
class ProgramContext;

// Making a node database the current one: the housekeeping of the store that every opening runs, the lock,
// and the session values. The selection dialog, the administration, the upload into a new database and the
// launch-file run all open through OpenNodeDatabase.

// What the main window does for an opening. Members left empty are skipped (an unattended run, a test);
// without LoadVersionLimits the session's version limits are read directly.
struct NodeDbWindow {
    std::function<void(bool selected)> SetDatabaseState;
    std::function<void()> SetNoDatabaseState;
    std::function<void(int cordlessVersion, int mdcSwitch, int boardConfig)> UpdateMdcMenu;
    std::function<bool()> LoadVersionLimits;
    // Log off and deactivate the link when the user holds a session.
    std::function<void()> CloseLinkSession;
};
void InstallNodeDbWindow(const NodeDbWindow& window);
const NodeDbWindow& InstalledNodeDbWindow();

// Comm_Anz above this is capped for cordless versions above 4.
inline constexpr int kMaxCommAnz = 216;

// A database belongs to the running cordless generation: QMX_VERS 5 with switch bit 18, 7 without it.
bool BelongsToRunningGeneration(const ProgramContext& program, int qmxVersion);

struct DbListEntry {
    QString name; // DB_NAME, followed by " *" when its GLOBAL cannot be read
    int number = 0;
    bool missing = false; // the node folder is not there (a share briefly away); the row is kept
};
// The selectable node databases in name order. Rows whose folder is missing are listed as missing and kept; a
// folder without GLOBAL is reported, moved into the quarantine and its row dropped. Raises StoreError when
// the catalogue cannot be read.
QList<DbListEntry> FillDatabaseList(ProgramContext& program, Feedback& fb);

// Removes the empty folders "*.db" of the store's Data/ (folders with content stay).
void RemoveEmptyDbDirs();
// Puts right what a killed conversion swap or node copy left in the store (DbUpdate, NodeStore); run before a
// node folder is looked for.
void RecoverInterruptedStoreWork();

struct OpenNodeRequest {
    QString name; // the catalogue name; list marks ("*") are ignored
    // A node whose folder is missing: the user is asked whether its row goes (fb's question, answered No
    // when nobody is there); otherwise the fault is only told and the row kept (an unattended run).
    bool offerRowRemoval = false;
    // The node open now (the edges pass CurrentNode()): it stays open when this opening fails and is still
    // whole; otherwise no node is open after a failure.
    const NodeSession* current = nullptr;
    // Shows the conversion of an older node as it runs (a window's); unset: its reports go to fb.
    RunWatch* watch = nullptr;
};
// Makes the node database of the request current and locks it (a session made in program); read-only with a
// notice when another running copy holds it. A node that cannot be opened leaves the node current before it
// current and fb says why. Faults the housekeeping finds in other nodes are told once per run of the program.
bool OpenNodeDatabase(ProgramContext& program, const OpenNodeRequest& request, Feedback& fb);
// No database is current any more: lock released, session values cleared, the main window told.
void LeaveNoDatabase();

} // namespace cordavo
