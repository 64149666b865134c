#pragma once
#include "core/db/RunWatch.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace cordavo {

class FolderDatabase;
class TdtmDBUpdate;

// Bringing node and network databases from a backup folder, another installation's data folder or a set of
// removable media into the store. The load dialogs collect what a folder offers (TSuchKnotenList,
// TNetNodeList), the chosen databases are copied into the live store (current structure) or into the
// staging area of the conversion, converted there, and registered under names and numbers free in the store.
// LoadMarked, LoadStagedDatabases, MergeCompleteDb and LoadNetwork run beside the windows (RunBesideWindows);
// they report through the RunWatch their caller hands in (a window's reaches the windows' thread).

// --- Names from outside -----------------------------------------------------------------------------------
// A name read from a loaded database (user.dat, a foreign catalogue) becomes a catalogue name and enters PBX
// name commands: it must pass the name rules (not empty, at most 30 characters, CheckNameChars).
bool IsAcceptableDbName(const QString& name);
// Asks for another name: message, the name to edit, the names that are taken. False when cancelled. A
// decision the windows install while they load (the renaming dialog, or a text prompt); without one no name
// is given, as an unattended run answers. Asked from a worker thread, it runs on the windows' thread
// (cancelled when the run was abandoned).
using NewNameAsker = std::function<bool(const QString& message, QString& name, const QStringList& taken)>;
void SetNewNameAsker(NewNameAsker asker);
bool AskNewName(const QString& message, QString& name, const QStringList& taken);

// --- Search of load sources -------------------------------------------------------------------------------
// One database found in a source folder.
struct TSuchKnoten {
    QString Name;      // catalogue name or line 1 of user.dat; replaced when the user renames the entry
    QString DateLine;  // line 4 of the info file
    QString Note;      // line 3 of the info file and/or the completeness report
    QString Number;    // n of User<n>.DB / Net<n>.DB, made unique within the list by Add
    QString SourceDir; // without trailing '/'
    QString NetInfo;   // a note naming the network the node belongs to
    bool Marked = false;
    bool Defective = false;
    int DbVersion = 0;
};

class TSuchKnotenList {
public:
    enum Kind { Nodes = 0, Networks = 1 };
    TSuchKnotenList() = default;
    TSuchKnotenList(const TSuchKnotenList&) = delete;
    TSuchKnotenList& operator=(const TSuchKnotenList&) = delete;

    void Clear() { entries_.clear(); }
    int Count() const { return int(entries_.size()); }
    // The entry at index, null for a slot whose entry was taken out.
    TSuchKnoten* At(int index) const;
    // Takes the entry out and leaves an empty slot, so indexes stay aligned with the dialog's list.
    std::unique_ptr<TSuchKnoten> Take(int index);

    // Appends what the folder offers; names and dirs receive line 1 of each info file and the folder name.
    // False when the folder path is too long or the search failed (entries found so far stay); a path too
    // long for a database and the reason of a failed search are told to fb.
    bool Search(const QString& folder, bool catalogueOnly, QStringList& names, QStringList& dirs, int kind,
                Feedback& fb);
    // Appends the entry, asking for a new name while its name is taken in the list or breaks the name rules;
    // false (entry dropped) when the user cancelled. The number is made unique within the list.
    bool Add(std::unique_ptr<TSuchKnoten> entry);
    int IndexOfName(const TSuchKnoten& entry) const;
    // One line per entry, " _Defekt" after a defective one.
    QStringList DialogNames() const;
    void MarkAll();
    // Copies every marked, sound entry: current structure into the live store (registered at once), older
    // ones into the staging area. A copy that fails is removed again and raises StoreError (CommandError when
    // a node spread over media cannot be put together again, after its box went to watch).
    bool LoadMarked(TdtmDBUpdate& dtm, RunWatch& watch);

    // The first n for which neither Data/USER<n>.DB of the working directory nor a row of the catalogue
    // (ZDV of the folder database) exists.
    static QString FirstFreeNumber(FolderDatabase& catalogue);
    static void SetNetInfo(const QString& folder, TSuchKnoten& entry, Feedback& fb);

private:
    bool loadMarked(TdtmDBUpdate& dtm, RunWatch& watch);
    bool searchSpreadNode(const QString& medium, QStringList& names, QStringList& dirs);
    bool searchNodes(const QString& folder, bool catalogueOnly, QStringList& names, QStringList& dirs,
                     Feedback& fb);
    bool searchNets(const QString& folder, QStringList& names, QStringList& dirs);
    std::vector<std::unique_ptr<TSuchKnoten>> entries_;
};

// The program folder's store lost its catalogues (ZDV or NET missing from folder) while its backup SavZdvDB
// holds both: they come back from the backup before the folder is read. Only for the program folder's Data/,
// and not when the working directory is the user's own (perUserWorkDir: the terminal-server switch); a
// failure is told to fb.
void RestoreMissingCatalogues(const QString& folder, bool perUserWorkDir, Feedback& fb);

// --- Loading into the store -------------------------------------------------------------------------------
struct LoadResult {
    bool ok = true;
    QStringList registered; // names the loaded databases got in the store
    QStringList failures;   // one text per database that was not loaded
    bool defective = false; // a network not loaded because its check failed: failures hold its report
    bool aborted = false;   // the reassembly from media failed: the rest of the load is not done either
    explicit operator bool() const { return ok; }
};

// Deletes, in every staged database, the tables the conversion metadata marks to be rebuilt (Update false);
// the conversion adds them again empty.
void DropNonUpdatedTables(TdtmDBUpdate& dtm, const RunWatch& watch);
// Sets NETZ of every staged member node to its staged network's number (NETZ of the other staged nodes is
// cleared: their network is not loaded with them); a missing member is reported in a box.
void LinkStagedNetworkNodes(TdtmDBUpdate& dtm, RunWatch& watch);
// Registers the staged nodes that converted (failed names the staged labels "USER3" that did not): each gets
// a name unique in the live catalogue and the smallest free number. A node whose copy fails is reported and
// left out.
LoadResult RegisterLoadedDatabases(TdtmDBUpdate& dtm, const QSet<QString>& failed, RunWatch& watch);
// Registers a merged store or network all or nothing: staged names and numbers are kept (the merge made them
// free), folders are moved in and catalogue rows written together; any failure leaves the live store as it
// was.
LoadResult RegisterLoadedNetwork(TdtmDBUpdate& dtm, const QSet<QString>& failed, RunWatch& watch);
// For every node of the store whose user.dat names it otherwise: rename commands into DELTA.ZDV, one per
// generated board, and user.dat gets the catalogue name. A name that cannot go into a command is told to fb.
void WriteNodeNameFiles(const QString& dataDir, Feedback& fb);
// Line 1 of every network's net.dat becomes its catalogue name.
void WriteNetNameFiles(const QString& dataDir);

// What the load drivers run on the staging area once a dialog staged databases: drop the rebuilt tables,
// convert every staged database (each all or nothing), register (single nodes one by one, a merged store or
// network all or nothing) and write the name files. Progress and failures go to watch.
LoadResult LoadStagedDatabases(TdtmDBUpdate& dtm, bool merged, RunWatch& watch);

// Copies the complete store of sourceFolder (ZDV, NET and their folders) into the staging area under names
// and numbers free in both the staging area and the live store, and renumbers NETNODE, QUER and NODETAB of
// every copied network. On failure (reported in the result) the staging area is emptied. The progress goes
// to watch; a name that is taken or breaks the name rules is asked for again (AskNewName).
LoadResult MergeCompleteDb(TdtmDBUpdate& dtm, const QString& sourceFolder, RunWatch& watch);

// Called with the name of each step of a load ("merge:USER3", "register:NET1", ...); a raised StoreError
// fails it. For tests; empty in the program.
using LoadStepHook = std::function<void(const QString& step)>;
void SetLoadStepHook(LoadStepHook hook);

// --- Networks ---------------------------------------------------------------------------------------------
struct TNetNode {
    QString Name, Number, Dir, DbVersion;
    QStringList Info;
    bool Fragmented = false;
    bool Defective = false;
};

class TNetNodeList {
public:
    // Entries in the order of the folder's network directories; "<dir>_FRAGMENTED" names a network spread
    // over media whose first medium is folder.
    TNetNodeList(const QString& folder, const QStringList& entries);
    int Count() const { return int(entries_.size()); }
    const TNetNode& At(int index) const { return entries_[size_t(index)]; }
    TNetNode& At(int index) { return entries_[size_t(index)]; }
    static TNetNode FromDirectory(const QString& folder, const QString& dir);
    static TNetNode FromMedia(const QString& medium, const QString& dir);
    void DisplayNames(QStringList& list) const;

private:
    std::vector<TNetNode> entries_;
};

// The network directories a folder offers: Net<n>.DB with net.dat; on a medium holding disk 1 of a spread
// network only that network, with "_FRAGMENTED" appended.
QStringList ScanNetworkFolder(const QString& folder);
// Copies the network and its member nodes (beside it) into the source area with its catalogues. Raises
// StoreError when a copy fails.
void StageNetwork(TdtmDBUpdate& dtm, const TNetNode& network);
// The whole load of one chosen network: reassembly from media when spread, the check, staging, merge,
// conversion and registration. medium: the folder holding medium 1 of a spread network. Failures are
// reported to watch; a defective network's report is in the result's failures.
LoadResult LoadNetwork(TdtmDBUpdate& dtm, TNetNode network, RunWatch& watch,
                       const QString& medium = QString());

} // namespace cordavo
