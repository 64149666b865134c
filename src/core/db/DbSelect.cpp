#include "core/db/DbSelect.h"

#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/db/DbUpdate.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "core/db/PendingBatch.h"
#include "core/db/StoreTools.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"

#include <QDir>
#include <QSet>
#include <memory>

namespace cordavo {

namespace {

NodeDbWindow& window() {
    static NodeDbWindow w;
    return w;
}

const QString kSortIndex = QStringLiteral("SORTBRQPORTMASTER");

struct CatalogueRow {
    QString name;
    int number = 0;
};

QList<CatalogueRow> catalogueRows(FolderDatabase& catalogue) {
    RecordSet zdv(catalogue, QString::fromLatin1(kCatalogueTable));
    zdv.Open();
    QList<CatalogueRow> rows;
    for (zdv.First(); !zdv.Eof(); zdv.Next())
        rows.append({zdv.FieldByName("DB_NAME").AsString(), int(zdv.FieldByName("DB_COUNT").AsInteger())});
    return rows;
}

void deleteRow(FolderDatabase& catalogue, const CatalogueRow& row) {
    catalogue.Exec(QStringLiteral("DELETE FROM ZDV WHERE DB_NAME = ? AND DB_COUNT = ?"),
                   {row.name, row.number});
}

// The housekeeping of one opening or listing: the program it runs in (which remembers the faults it told)
// and where it reports.
struct Housekeeping {
    ProgramContext& program;
    Feedback& fb;
    RunWatch* watch = nullptr; // the window's, when one shows the conversions

    // What the housekeeping finds wrong with a node is told once per run of the program, not at every later
    // opening; the node being opened always says why it fails.
    void TellNodeFault(const QString& folder, const QString& text, MessageKind kind, bool always = false) {
        const QString key = folder + QLatin1Char('\n') + text;
        if (program.ToldNodeFaults.contains(key) && !always) return;
        program.ToldNodeFaults.insert(key);
        fb.Tell(kind, text, false);
    }

    // A node that opened is sound again: what it is found with later is told anew.
    void ForgetNodeFaults(const QString& folder) {
        QSet<QString>& told = program.ToldNodeFaults;
        const QString prefix = folder + QLatin1Char('\n');
        for (auto it = told.begin(); it != told.end();)
            it = it->startsWith(prefix) ? told.erase(it) : std::next(it);
    }

    // A node folder holding no GLOBAL: reported, the folder taken into the quarantine and the row dropped
    // once nothing of the folder is left in the store. A row whose folder is missing as a whole is not
    // handled here: a network share that is briefly away must not cost the catalogue its rows.
    void DropRowWithoutData(FolderDatabase& catalogue, const CatalogueRow& row, const QString& folder) {
        QString text = Translate("Datenbank existiert nicht. Der Eintrag wird gelöscht.") + ": " + folder +
                       " (" + row.name + ")";
        QString target;
        if (QuarantineFolder(folder, target)) {
            fb.Error(text + "\n" + Translate("Der Ordner wurde verschoben nach") + ": " + target, false);
            deleteRow(catalogue, row);
            return;
        }
        TellNodeFault(folder, text + "\n" + Translate("Der Ordner konnte nicht verschoben werden."),
                      MessageKind::Error);
    }

    void DeleteOrphanNodeDirs(const QString& dataFolder);
    void PrepareDatabases(int opening);
    void CapBoardPortCounts();
};

struct GlobalValues {
    int dbVers = 0;
    int qmxVers = 0;
    int mdcSwitch = 0;
    int brqConfig = 0;
    int nunpActive = 0;
    bool vlvHint = false;
};

int intField(RecordSet& rs, const char* name) {
    const Field f = rs.FindField(QString::fromLatin1(name));
    return f.IsValid() ? int(f.AsInteger()) : 0;
}

bool blankField(RecordSet& rs, const char* name) {
    const Field f = rs.FindField(QString::fromLatin1(name));
    return !f.IsValid() || f.AsString().isEmpty();
}

// The values of the first GLOBAL row; a field the table lacks reads as 0 (dbVers 0: structure version 0).
GlobalValues readGlobal(FolderDatabase& db) {
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    global.First();
    GlobalValues v;
    v.dbVers = intField(global, "dbVers");
    v.qmxVers = intField(global, "QMX_VERS");
    v.mdcSwitch = intField(global, "MDC_Global_Switch");
    v.brqConfig = intField(global, "BRQ_CONFIG");
    v.nunpActive = intField(global, "NUNP_ACTIVE");
    v.vlvHint = blankField(global, "VLV_COS") && blankField(global, "VLV_LCOSS") &&
                blankField(global, "VLV_LCOSD") && blankField(global, "VLV_WABE") &&
                blankField(global, "VLV_VBZ") && !blankField(global, "COS1") && v.qmxVers > 0 &&
                v.brqConfig > 0;
    return v;
}

GlobalValues readGlobal(const QString& folder) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    return readGlobal(db);
}

// The sort index of USER that the editors and generators order by.
void ensureSortIndex(const QString& folder, const QString& name, Feedback& fb) {
    try {
        FolderDatabase db(folder);
        const TableDef def = db.ReadTableDef(QStringLiteral("USER"));
        for (const IndexDef& index : def.indexes)
            if (index.name.compare(kSortIndex, Qt::CaseInsensitive) == 0) return;
        db.AddIndex(QStringLiteral("USER"), {kSortIndex, {"KRMB", "Port", "Master"}, false});
    } catch (const StoreError&) {
        fb.Inform(Translate("Die Datenbank dieser Anlage ist bereits geöffnet.") + "\n" + name, false);
    }
}

// No database is current: values cleared, lock released, the main window in its no-database state.
void leaveNoDatabase() {
    SetCurrentNode(nullptr);
    if (window().SetNoDatabaseState) window().SetNoDatabaseState();
}

QString catalogueKey(const QString& listName) {
    QString key = listName;
    if (key.endsWith(QLatin1String(" *"))) key.chop(2);
    key.remove(QLatin1Char('*'));
    return key;
}

} // namespace

void InstallNodeDbWindow(const NodeDbWindow& w) {
    // Each hook touches the main window: called from a worker thread (a conversion beside the windows) it
    // runs on the windows' thread, and an abandoned run no longer waits for it.
    NodeDbWindow installed;
    if (w.SetDatabaseState)
        installed.SetDatabaseState = [f = w.SetDatabaseState](bool selected) {
            RunOnAppThread([f, selected] { f(selected); });
        };
    if (w.SetNoDatabaseState)
        installed.SetNoDatabaseState = [f = w.SetNoDatabaseState] { RunOnAppThread(f); };
    if (w.UpdateMdcMenu)
        installed.UpdateMdcMenu = [f = w.UpdateMdcMenu](int cordless, int mdc, int config) {
            RunOnAppThread([f, cordless, mdc, config] { f(cordless, mdc, config); });
        };
    if (w.LoadVersionLimits)
        installed.LoadVersionLimits = [f = w.LoadVersionLimits] {
            auto loaded = std::make_shared<bool>(false);
            return RunOnAppThread([f, loaded] { *loaded = f(); }) && *loaded;
        };
    if (w.CloseLinkSession) installed.CloseLinkSession = [f = w.CloseLinkSession] { RunOnAppThread(f); };
    window() = installed;
}

const NodeDbWindow& InstalledNodeDbWindow() {
    return window();
}

bool BelongsToRunningGeneration(const ProgramContext& program, int qmxVersion) {
    return program.IsSwitchSet(Switch::OlderGeneration) ? qmxVersion == 5 : qmxVersion == 7;
}

QList<DbListEntry> FillDatabaseList(ProgramContext& program, Feedback& fb) {
    Housekeeping house{program, fb};
    FolderDatabase catalogue(WorkDataDir());
    QList<DbListEntry> list;
    for (const CatalogueRow& row : catalogueRows(catalogue)) {
        const QString folder = NodeFolderPath(row.number);
        if (!StoreFolderExists(folder)) {
            list.append({row.name, row.number, true});
            continue;
        }
        switch (TableInFolder(folder, QStringLiteral("GLOBAL"))) {
        case TablePresence::Missing:
            house.DropRowWithoutData(catalogue, row, folder);
            continue;
        case TablePresence::Unreadable:
            list.append({row.name + " *", row.number});
            continue;
        case TablePresence::Present:
            break;
        }
        try {
            if (BelongsToRunningGeneration(program, readGlobal(folder).qmxVers))
                list.append({row.name, row.number});
        } catch (const StoreError&) {
            list.append({row.name + " *", row.number}); // the mark tells that it cannot be read
        }
    }
    return list;
}

void RemoveEmptyDbDirs() {
    const QDir data(WorkDataDir());
    for (const QFileInfo& entry :
         data.entryInfoList({QStringLiteral("*.db")}, QDir::Dirs | QDir::NoDotAndDotDot))
        data.rmdir(entry.fileName()); // only an empty folder goes
}

namespace {

// Node folders (with user.dat) whose number has no catalogue row are moved into the quarantine, with a
// message saying where. Nothing happens when the catalogue cannot be read.
void Housekeeping::DeleteOrphanNodeDirs(const QString& dataFolder) {
    QSet<int> numbers;
    try {
        FolderDatabase catalogue(dataFolder, FolderDatabase::Mode::ReadOnly);
        for (const CatalogueRow& row : catalogueRows(catalogue))
            numbers.insert(row.number);
    } catch (const StoreError&) {
        return; // without the catalogue every folder would look orphaned
    }
    QStringList dirs, names;
    ListNodeDirs(dataFolder, dirs, names);
    for (int i = 0; i < dirs.size(); ++i) {
        // Folders of a copy or conversion under way in a running copy of the program are no orphans.
        if (dirs[i].contains(QLatin1String(".part-")) || dirs[i].contains(QLatin1String(".bak-"))) continue;
        bool ok = false;
        const int number = DigitsOf(dirs[i]).toInt(&ok);
        if (ok && numbers.contains(number)) continue;
        const QString folder = JoinPath(WithoutTrailingSlash(ResolvePath(dataFolder)), dirs[i]);
        QString target;
        const QString text =
            Translate("Ordner ohne Katalogeintrag") + ": " + folder + " (" + names[i] + ")\n";
        if (QuarantineFolder(folder, target))
            fb.Inform(text + Translate("Der Ordner wurde verschoben nach") + ": " + target, false);
        else
            TellNodeFault(folder, text + Translate("Der Ordner konnte nicht verschoben werden."),
                          MessageKind::Information);
    }
}

// The housekeeping for an opening of the node `opening` (0: none): orphans, folders without GLOBAL, the
// conversion of every node of an older structure, the sort index of the node opened. A row whose folder is
// missing is kept: the list shows it as missing and only the user removes it.
void Housekeeping::PrepareDatabases(int opening) {
    RecoverInterruptedStoreWork();
    DeleteOrphanNodeDirs(WorkDataDir());
    FolderDatabase catalogue(WorkDataDir());
    for (const CatalogueRow& row : catalogueRows(catalogue)) {
        const QString folder = NodeFolderPath(row.number);
        if (!StoreFolderExists(folder)) continue;
        const TablePresence global = TableInFolder(folder, QStringLiteral("GLOBAL"));
        if (global == TablePresence::Missing) {
            DropRowWithoutData(catalogue, row, folder);
            continue;
        }
        if (global == TablePresence::Unreadable) continue;
        int version = 0;
        try {
            version = readGlobal(folder).dbVers;
        } catch (const StoreError&) {
            continue; // another node is looked at again when it is opened, and then says why it fails
        }
        if (version < program.Profile().DbStructureVersion) {
            // Converted on a staged copy that replaces the folder only when it converted whole; a node that
            // fails (or that another copy holds) stays as it was and is tried again at the next opening.
            // Until the opening takes what the windows hand in: they show the conversion as it runs.
            RunWatch told(fb);
            told.TellBoxes();
            const DbUpdateResult result =
                UpdateNodeDatabase(program.Profile(), folder, row.number, row.name, watch ? *watch : told);
            if (!result) {
                TellNodeFault(folder,
                              result.locked ? result.message
                                            : Translate("Fehler bei Update/Konvertierung") + ":\n" +
                                                  row.name + "\n" + result.message,
                              MessageKind::Information, row.number == opening);
                continue;
            }
        }
        if (row.number == opening) ensureSortIndex(folder, row.name, fb);
    }
}

// Comm_Anz above 216 becomes 216 in every database of cordless version above 4. A database that cannot be
// read or written is reported and skipped.
void Housekeeping::CapBoardPortCounts() {
    FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
    for (const CatalogueRow& row : catalogueRows(catalogue)) {
        const QString folder = NodeFolderPath(row.number);
        if (!StoreFolderExists(folder)) continue;
        try {
            FolderDatabase db(folder);
            const GlobalValues global = readGlobal(db);
            if (global.dbVers < program.Profile().DbStructureVersion || global.qmxVers <= 4) continue;
            db.Exec(QStringLiteral("UPDATE KRMB SET Comm_Anz = ? WHERE Comm_Anz > ?"),
                    {kMaxCommAnz, kMaxCommAnz});
        } catch (const StoreError&) {
            TellNodeFault(folder, Translate("Fehler beim Öffnen der Datenbank") + ":\n" + row.name,
                          MessageKind::Information);
        }
    }
}

} // namespace

void LeaveNoDatabase() {
    leaveNoDatabase();
}

namespace {

// A failed opening leaves the node that was current before it current, as long as that one is still whole;
// otherwise no database is current.
void failOpening(const NodeSession* previous) {
    const bool previousWhole = previous && previous->Number() > 0 &&
                               previous->Path() == NodeFolderPath(previous->Number()) &&
                               previous->LockTable() && previous->LockTable()->Active();
    if (!previousWhole) leaveNoDatabase();
}

// The row of a node whose folder is missing (perhaps on a share that is briefly away) goes only when the user
// says so; an unattended run keeps it.
void offerRowRemoval(FolderDatabase& catalogue, const CatalogueRow& row, const QString& folder, bool offer,
                     Feedback& fb) {
    const QString text =
        Translate("Der Ordner dieser Datenbank fehlt") + ": " + folder + " (" + row.name + ")";
    if (!offer) {
        fb.Error(text, false);
        return;
    }
    if (fb.AskYes(text + "\n" + Translate("Den Eintrag aus dem Katalog löschen?"), false,
                  MessageKind::Confirmation, false, QStringLiteral("RemoveMissingNodeRow")))
        deleteRow(catalogue, row);
}

} // namespace

void RecoverInterruptedStoreWork() {
    RecoverInterruptedSwaps(WorkDataDir());
    RecoverUnfinishedFolders(WorkDataDir());
}

bool OpenNodeDatabase(ProgramContext& program, const OpenNodeRequest& request, Feedback& fb) {
    Housekeeping house{program, fb};
    const NodeSession* const previous = request.current;
    // Everything that can refuse the node is checked before the current node is given up.
    bool switched = false;
    bool told = false; // the failure was told already
    try {
        RecoverInterruptedStoreWork();
        CatalogueRow row;
        {
            FolderDatabase catalogue(WorkDataDir());
            Query find(catalogue, QStringLiteral("SELECT DB_NAME, DB_COUNT FROM ZDV WHERE DB_NAME = ?"));
            find.SetParams({catalogueKey(request.name)});
            find.Open();
            if (find.IsEmpty()) {
                failOpening(previous);
                return false;
            }
            row = {find.FieldByName("DB_NAME").AsString(), int(find.FieldByName("DB_COUNT").AsInteger())};
            if (!StoreFolderExists(NodeFolderPath(row.number))) {
                offerRowRemoval(catalogue, row, NodeFolderPath(row.number), request.offerRowRemoval, fb);
                failOpening(previous);
                return false;
            }
        }
        const QString folder = NodeFolderPath(row.number);

        house.PrepareDatabases(row.number);

        // A node the housekeeping took away or could not convert (it said why) is not opened; one that
        // cannot be read says so each time it is chosen.
        const TablePresence presence = TableInFolder(folder, QStringLiteral("GLOBAL"));
        bool usable = presence == TablePresence::Present;
        bool unreadable = presence == TablePresence::Unreadable;
        if (usable) {
            try {
                usable = readGlobal(folder).dbVers >= program.Profile().DbStructureVersion;
            } catch (const StoreError&) {
                usable = false;
                unreadable = true;
            }
        }
        if (unreadable)
            house.TellNodeFault(folder, Translate("Fehler beim Öffnen der Datenbank") + ":\n" + row.name,
                                MessageKind::Error, true);
        if (!usable) {
            failOpening(previous);
            return false;
        }

        switched = true;
        // The previous node closes (its lock goes) before the new one is locked.
        auto made = std::make_unique<NodeSession>(program, row.number, row.name, folder);
        NodeSession& node = *made;
        SetCurrentNode(std::move(made));

        if (!node.OpenLock(fb)) {
            if (!node.LockTable() || !node.LockTable()->Active()) {
                leaveNoDatabase(); // not even readable; OpenLock said why
                return false;
            }
            fb.Inform(Translate("Die Datenbank dieser Anlage ist bereits geöffnet.") + "\n" +
                          Translate("Änderungen können nicht gespeichert werden."),
                      false);
        }
        const NodeDbWindow& w = window();
        if (w.SetDatabaseState) w.SetDatabaseState(true);

        GlobalValues global;
        if (node.ReadOnly()) {
            global = readGlobal(node.LockTable()->Database());
        } else {
            FolderDatabase db(node.Path());
            // What a killed generation left is finished or undone by the copy that now holds the node.
            RecoverPendingBatches(db);
            RecordSet table(db, QStringLiteral("GLOBAL"));
            table.Open();
            NormalizeQmxVersion(table);
            global = readGlobal(db);
        }
        if (w.UpdateMdcMenu) w.UpdateMdcMenu(global.qmxVers, global.mdcSwitch, global.brqConfig);
        node.VirtualNumbering = global.nunpActive == 1;
        if (global.vlvHint)
            fb.Inform(Translate("Bitte alle VLV-COS,...,VBZ Daten im Baugruppendialog konfigurieren") +
                          ".\n" + Translate("Die COS der Teilnehmer und VLVs sollten unterschiedlich sein."),
                      false);

        if (w.LoadVersionLimits) {
            told = true; // the main window says why it could not read them
            if (!w.LoadVersionLimits()) throw CommandError(QStringLiteral("version limits"));
            told = false;
        } else {
            node.LoadVersionLimits();
        }

        ProgramLink()->SetConnectionName(QString());
        if (w.CloseLinkSession) w.CloseLinkSession();

        house.CapBoardPortCounts();
        house.ForgetNodeFaults(node.Path());
        return true;
    } catch (const std::exception& e) {
        if (!told) fb.Error(QString::fromUtf8(e.what()), false); // the store's or the refusal's text
        if (switched)
            leaveNoDatabase();
        else
            failOpening(previous);
        return false;
    }
}

} // namespace cordavo
