#pragma once
#include "core/db/DbUpdate.h"

#include <QList>
#include <QString>
#include <functional>

namespace cordavo {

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

// The structure version this program works with; older nodes are converted when a database is opened.
inline constexpr int kDbStructureVersion = DbStructureVersion;
// Comm_Anz above this is capped for cordless versions above 4.
inline constexpr int kMaxCommAnz = 216;

// A database belongs to the running cordless generation: QMX_VERS 5 with switch bit 18, 7 without it.
bool BelongsToRunningGeneration(int qmxVersion);

struct DbListEntry {
    QString name; // DB_NAME, followed by " *" when its GLOBAL cannot be read
    int number = 0;
    bool missing = false; // the node folder is not there (a share briefly away); the row is kept
};
// The selectable node databases in name order. Rows whose folder is missing are listed as missing and kept; a
// folder without GLOBAL is reported, moved into the quarantine and its row dropped. Raises StoreError when
// the catalogue cannot be read.
QList<DbListEntry> FillDatabaseList();

// Removes the empty folders "*.db" of the store's Data/ (folders with content stay).
void RemoveEmptyDbDirs();
// Node folders (with user.dat) whose number has no catalogue row are moved into the quarantine, with a
// message saying where. Nothing happens when the catalogue cannot be read.
void DeleteOrphanNodeDirs(const QString& dataFolder);
// Housekeeping over the whole catalogue (orphans, folders without GLOBAL, conversion of every node of an
// older structure, the sort index of the current database). A database that cannot be read is skipped and a
// row whose folder is missing kept. Raises
// StoreError when the catalogue cannot be read.
void PrepareDatabases();
// Puts right what a killed conversion swap or node copy left in the store (DbUpdate, NodeStore); run before a
// node folder is looked for.
void RecoverInterruptedStoreWork();
// Comm_Anz above 216 becomes 216 in every database of cordless version above 4. A database that cannot be
// read or written is reported and skipped.
void CapBoardPortCounts();

// Makes the node database of that catalogue name ("*" marks are ignored) current and locks it; read-only
// with a notice when another running copy holds it. A node that cannot be opened leaves the node current
// before it current. When the node's folder is missing the user may remove its row (an unattended run keeps
// it). Faults the housekeeping finds in other nodes are told once per run of the program.
bool OpenNodeDatabase(const QString& name);
// No database is current any more: lock released, session values cleared, the main window told.
void LeaveNoDatabase();

} // namespace cordavo
