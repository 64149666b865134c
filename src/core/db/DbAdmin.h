#pragma once
#include "core/base/CommandResult.h"
#include "core/db/NodeSession.h"
#include "core/db/RunWatch.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

class Feedback;
class FolderDatabase;
class ProgramContext;
class SaveStateDisplay;

// The work behind the database administration dialog: creating, copying, renaming, deleting and backing up
// node databases of the store. Every routine tells and asks through the Feedback its caller hands in; none
// leaves a half-made node or a half-removed one behind.

// What an administration command works with: the program it runs in, where it tells and asks, and the node
// the program has open (nullptr: none; the window passes CurrentNode()), whose lock is given up while
// another node is probed and which a deletion or renaming of it changes.
struct AdminContext {
    ProgramContext& program;
    Feedback& fb;
    NodeSession* current = nullptr;
    // Shows the conversion of an older node as it runs (a window's); unset: its reports go to fb.
    RunWatch* watch = nullptr;
};

struct DatabaseLists {
    QStringList own;   // the running generation's databases; " *" marks one whose GLOBAL cannot be read
    QStringList other; // the other generation's, for information
};
// Both lists in catalogue order. A row whose folder is gone is reported and dropped. Raises StoreError when
// the catalogue cannot be read.
DatabaseLists FillDatabaseLists(const AdminContext& ctx);

// New node database from the empty tables, of the running generation, made current. False on any failure
// (a taken name is told); nothing stays behind.
bool NewDatabase(const AdminContext& ctx, const QString& name);
// A copy of node database source under name, made current; an older source is converted first, as its
// opening does. False when nothing was made (told); nothing half-made stays behind.
bool CopyNodeDatabase(const AdminContext& ctx, const QString& source, const QString& name);

enum class DeleteOutcome {
    Deleted, // node and catalogue row gone (also a row whose folder had vanished)
    Kept,    // the user said No, the node is (or may be) a network member, or it could not be removed whole
    Held,    // another running copy holds the node: the whole deletion ends
};
// Deletes node database entry after asking. beforeRemoval runs once the user said Yes (the main window
// closes its tables of the node). The folder leaves the store by a rename first, then the catalogue row
// goes, then the folder's files: a failing step leaves the node whole or gone, never half of it. A node
// whose network membership cannot be read is kept. Deleting the open node leaves none open.
DeleteOutcome DeleteNodeDatabase(const AdminContext& ctx, const QString& entry,
                                 const std::function<void()>& beforeRemoval = {});

struct RenameOutcome {
    bool renamed = false;
    // The catalogue named a node whose data is gone: its row was removed, and the window shows a box
    // captioned with this text saying "Fehler beim Umbenennen.". Empty otherwise.
    QString missingNodeCaption;
};
// Renames node database oldName to newName (catalogue, network member row, the session when it is the
// current one); for a node of cordless version other than 5 the user may have the PBX name changed in the
// next generation through lines of DELTA.ZDV (fb's question).
RenameOutcome RenameNodeDatabase(const AdminContext& ctx, const QString& oldName, const QString& newName);

// The PBX name lines DELTA.ZDV receives for a rename, one per generated live board. Empty with reason set
// when a name or a board prefix cannot be written into a command.
QStringList RenameCommandLines(const QString& nodeFolder, const QString& oldName, const QString& newName,
                               QString& reason);

// Appends the lines to the node's DELTA.ZDV in one piece (CR LF after each); false when it cannot be written.
bool AppendToJournal(const QString& nodeFolder, const QStringList& lines);

// One accepted change of a node: its rows and its DELTA.ZDV lines are written both or neither. change runs in
// one transaction of db (the node's database; every handle of the folder in this thread shares it, so the
// generator's tables are covered too), writes the rows and gives the lines; they are appended to the
// node's DELTA.ZDV before the transaction commits. When change raises, a line is not exactly one command or
// the journal cannot be written, the rows roll back; when the commit fails, DELTA.ZDV is cut back to what it
// was (removed when it was new). Refused with nothing written on a read-only database (also one whose session
// could not take the lock) and inside a transaction already open. No lines: only the rows.
CommandResult ApplyWithJournal(FolderDatabase& db, const std::function<QStringList()>& change);
// The same with the lines known beforehand.
CommandResult ApplyWithJournal(FolderDatabase& db, const QStringList& lines,
                               const std::function<void()>& change);
// The same unit with another batch file of the node folder (fileName, e.g. "mdc.amo") in place of DELTA.ZDV.
CommandResult ApplyWithNodeFile(FolderDatabase& db, const QString& fileName,
                                const std::function<QStringList()>& change);

struct BackupResult {
    bool cancelled = false;
    bool failed = false;
    QStringList copied;       // names backed up whole
    QStringList destinations; // their folders, in the same order
    QString lastDestination;
};
// Backs up the node databases into target/USER<i>.DB (the smallest free i for each), showing the work on
// display (or a display of its own) and telling the outcome to ctx.fb; a database whose files cannot all be
// copied is reported file by file and its incomplete folder removed. Into a medium (IsMediumFolder): a
// database larger than an empty medium is spread over several, and one that does not fit a medium in use
// first gives way to the next database, then the user is asked for an empty medium (nobody there: the backup
// ends as cancelled).
BackupResult BackupDatabases(const AdminContext& ctx, const QStringList& names, const QString& target,
                             SaveStateDisplay* display = nullptr);

} // namespace cordavo
