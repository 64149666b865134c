#pragma once
#include "core/base/BuildProfile.h"
#include "core/db/RunWatch.h"
#include "platform/store/FieldDef.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/TableLock.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace cordavo {

// Bringing node and network databases of an older structure version to the current one. A database is
// copied into the staging area DBUpd/Tmp/Data/ of the working directory and converted there in one
// transaction: every table gets the fields the shipped metadata (DBUpd/, made from the schema by the build)
// lists, missing node tables come from the empty templates, field types are brought to the metadata's rules,
// the data migration steps run and dbVers is stamped. Only a staged copy that converted and verified whole
// takes the place of the original (old folder renamed to a backup, staged one moved in, backup removed last);
// on any failure the original folder stays as it was and the result names node and step.

struct DbUpdateResult {
    bool ok = true;
    bool locked = false; // another running copy holds the node: not converted
    QString node;        // "USER12", "NET3"
    QString step;        // what failed: the table, the data step, the swap
    QString message;     // for the user: what failed, node, step and the store's reason
    explicit operator bool() const { return ok; }
};

// One field the metadata prescribes for a table, with the text a conversion writes into existing rows.
struct ConversionField {
    FieldDef def;
    QString defaultText;
};
struct ConversionTable {
    QString name;
    bool update = true; // false: a loaded database does not keep this table, it is rebuilt empty
    QList<ConversionField> fields;
};

// The conversion data module: metadata, staging folders and the log of added fields. Exists only while one
// conversion runs; its staging folders go with it. Raises StoreError when the folders cannot be made, the
// metadata cannot be read or another running copy converts at the same time. Its tables and folders may be
// used from another thread than the one that made it, one thread at a time.
class TdtmDBUpdate {
public:
    // build: the program converting, whose structure version the conversion reaches.
    explicit TdtmDBUpdate(const BuildProfile& build);
    ~TdtmDBUpdate();
    TdtmDBUpdate(const TdtmDBUpdate&) = delete;
    TdtmDBUpdate& operator=(const TdtmDBUpdate&) = delete;

    // The structure version stamped by this conversion; a database of it or above is current.
    const int DbStructureVersion;
    // With trailing '/'.
    QString ProgramDir, DbUpdateDir, DbDataDir, DbUpdateStageDir, DbUpdateSourceDir;

    // Empty catalogues ZDV and NET in the staging and the source area (replacing what is there).
    void CreateStagingArea();
    // Deletes every row of a metadata table (UpdateFields, UserNames, NetNames).
    void ClearTable(const QString& table);
    // The table (a path or name, with or without ".db") is listed with Update false.
    bool TableIsRebuilt(const QString& path) const;

    // A handle on the metadata for the calling thread: a conversion may run beside the thread that made this
    // object, and a connection belongs to one thread.
    FolderDatabase Metadata() const;
    const QList<ConversionTable>& Tables() const { return tables_; }
    // The type and size each field of a table must have (from Types), by table name in upper case.
    const QHash<QString, QList<FieldDef>>& TypeRules() const { return typeRules_; }
    // Table names of the type rules in the order of their first rule.
    const QStringList& TypeRuleTables() const { return typeRuleTables_; }

    // Fields added in this run, by staged folder name without ".DB" ("USER12") as "TABLE.FIELD" in upper
    // case.
    bool ReceivedField(const QString& node, const QString& table, const QString& field) const;
    void NoteAddedField(const QString& node, const QString& table, const QString& field);
    // Writes the added fields of a node into UpdateFields (after the node converted).
    void LogAddedFields(const QString& node);

private:
    void loadMetadata(FolderDatabase& metadata);

    TableLock runLock_;
    QList<ConversionTable> tables_;
    QHash<QString, QList<FieldDef>> typeRules_;
    QStringList typeRuleTables_;
    QHash<QString, QList<QPair<QString, QString>>> added_;
};

// --- Entry points ---------------------------------------------------------------------------------------
// Converts node database n (its folder in the store) to the current structure in place, all or nothing.
// A node that another running copy holds is not converted (result locked). The progress and the hint about
// unset VLV data after a conversion go to watch; a failure is only returned (the caller tells it).
DbUpdateResult UpdateNodeDatabase(const BuildProfile& build, const QString& nodeFolder, int number,
                                  const QString& name, RunWatch& watch);
// Converts the member nodes of a network (each on its own, all or nothing) and the network folder itself
// (stamped with its dbVers when it converted). The result is ok only when every part converted; its message
// lists each failure.
DbUpdateResult LoadNetNodes(const BuildProfile& build, const QString& netFolder, int number,
                            const QString& netName, RunWatch& watch);
// The structure version of a node (GLOBAL) or network (NETGLOB) folder: dbVers of the first row, 0 when
// the field or the row is missing. Raises StoreError when the table cannot be read.
int StructureVersionOf(const QString& folder, const QString& globalTable = QStringLiteral("GLOBAL"));

// --- Steps (also for the load drivers, on the staging area of dtm) ---------------------------------------
// The whole conversion (structure, field types, data steps, dbVers) of one staged node ("USER12") or network
// ("NET3") in one transaction; on failure the staged copy is as it was before and the result names the step.
// A staged database of dtm's structure version or above is current: it is left as it is.
DbUpdateResult ConvertStagedDatabase(TdtmDBUpdate& dtm, const QString& label, const QString& name,
                                     bool network);
// A copy of a store folder: the database as one consistent snapshot, the other files as they are (lock and
// journal files left out); target is replaced. Every failure raises StoreError; the source is not changed.
void CopyStoreFolder(const QString& source, const QString& target, FolderCopy mode = FolderCopy::Durable);
// Rebuilds one table with every field the metadata lists for it (added fields get their default) and the
// key and indexes of its template; a table that already has them stays as it is.
void ConvertTable(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node, const ConversionTable& table,
                  const TableDef* templateDef);

// A conversion killed while its converted folder took the original's place left a "<folder>.bak-..." beside
// it: put back where the folder is missing, removed where the converted folder stands. Run before anything
// looks at the folders of dataFolder.
void RecoverInterruptedSwaps(const QString& dataFolder);

// Called with node and step at each step of a conversion ("structure", "types", "data", "swap", and within
// the swap "swapped" or "renamed"); a raised
// StoreError fails that step. For tests; empty in the program.
using ConversionStepHook = std::function<void(const QString& node, const QString& step)>;
void SetConversionStepHook(ConversionStepHook hook);
void RunConversionStepHook(const QString& node, const QString& step);

} // namespace cordavo
