/*
 * Finds node and network databases in a folder, copies the chosen ones into the program's store
 * and enters them in its catalogues. Nodes of the current structure version go straight into the
 * live store; older ones are copied to the staging area, converted there and then registered, one
 * by one or, for a merged store, all or nothing. A merge first fills the staging area under free
 * names and numbers and rewrites the networks' node references to match. Staged folders and their
 * catalogue rows must agree, because conversion and registration walk the staged catalogue.
 */
#include "core/db/LoadDatabases.h"

#include "core/base/CommandResult.h"
#include "core/base/LongWork.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/db/DbUpdate.h"
#include "core/db/DiskInterface.h"
#include "core/db/NetMembership.h"
#include "core/db/NodeStore.h"
#include "core/db/StoreTools.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/files/TextFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace cordavo {

namespace {

// The holder is a function-local static returned by reference, so SetNewNameAsker replaces the
// very object that AskNewName calls. Until one is set it is empty and tests as false.
NewNameAsker& asker() {
    static NewNameAsker a;
    return a;
}

LoadStepHook& stepHook() {
    static LoadStepHook hook;
    return hook;
}

// Runs just before a step, with a label such as register:USER3. The calls stand inside a try
// block, their own or their caller's, so an exception from the hook takes the same cleanup path as
// a failure of the step itself.
void runHook(const QString& step) {
    if (stepHook()) stepHook()(step);
}

const char* const kConvertCaption = "Datenbank Konvertierung";
// The folder a node spread over media lies in on each medium.
const QString kSpreadNodeDir = QStringLiteral("USER1.DB");
const QString kCrLf = QStringLiteral("\r\n");

// Lines of an info file (user.dat, net.dat); line n is 1-based, empty when missing.
struct InfoFile {
    QStringList lines;
    bool ok = false;
    explicit InfoFile(const QString& path) { ok = ReadTextLines(ResolvePath(path), lines); }
    QString Line(int n) const { return n <= lines.size() ? lines[n - 1] : QString(); }
};

// Folder name inside the staging area, the temporary load folder or a merge source: 3 gives
// USER3.db. Folders of the live store come from NodeFolderPath instead.
QString nodeDirName(int n) {
    return QStringLiteral("USER%1.db").arg(n);
}
QString netDirName(int n) {
    return QStringLiteral("Net%1.db").arg(n);
}

bool writeLines(const QString& path, const QStringList& lines) {
    // QSaveFile replaces the target only on commit, so a failed write leaves the former file in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray content;
    for (const QString& line : lines)
        content += line.toUtf8() + "\r\n";
    return file.write(content) == content.size() && file.commit();
}

struct CatalogueEntry {
    QString name;
    int number = 0;
};

// Reads the whole catalogue into memory, ordered by name, so a caller can close the database
// before it works on the folders or changes the catalogue.
QList<CatalogueEntry> catalogueRows(FolderDatabase& db, bool networks) {
    Query q(db, networks ? QStringLiteral("SELECT NET_NAME, NET_COUNT FROM NET ORDER BY NET_NAME")
                         : QStringLiteral("SELECT DB_NAME, DB_COUNT FROM ZDV ORDER BY DB_NAME"));
    q.Open();
    QList<CatalogueEntry> rows;
    for (; !q.Eof(); q.Next())
        rows.append({q.Fields(0).AsString(), int(q.Fields(1).AsInteger())});
    return rows;
}

QString errorText(const std::exception& e) {
    // StoreError and CommandError carry their text as a QString; only other exceptions go through
    // what(), which is read in the local 8-bit encoding.
    if (const auto* store = dynamic_cast<const StoreError*>(&e)) return store->Message();
    if (const auto* refused = dynamic_cast<const CommandError*>(&e)) return refused->Message();
    return QString::fromLocal8Bit(e.what());
}

// Asks until the name passes the name rules and is not taken (taken is compared as given); false when
// cancelled.
bool acceptableName(QString& name, const std::function<bool(const QString&)>& taken,
                    const QStringList& takenList) {
    // The clash is tested before the name rules, so a name that fails both is reported as taken.
    // Every answer runs through both tests again. Without an installed asker the first
    // unacceptable name ends the loop with false.
    while (true) {
        const bool clash = taken(name);
        if (!clash && IsAcceptableDbName(name)) return true;
        const QString message =
            clash ? Translate("In der Datenbank befindet sich schon ein Knoten mit dem Namen") + kCrLf + " " +
                        name + "." + kCrLf +
                        Translate("Bitte geben Sie einen in der Liste nicht vorhandenen Namen ein !")
                  : Translate("Der Name enthält unzulässige Zeichen oder ist zu lang:") + kCrLf + " " + name +
                        kCrLf + Translate("Bitte geben Sie einen gültigen Namen ein !");
        if (!AskNewName(message, name, takenList)) return false;
    }
}

} // namespace

// --- Names from outside ---

bool IsAcceptableDbName(const QString& name) {
    // The length limit counts surrounding blanks, while the test for emptiness ignores them. The
    // second result of CheckNameChars, stored in bad, is not needed here.
    int bad = 0;
    return !name.trimmed().isEmpty() && name.size() <= kMaxDbNameLength && CheckNameChars(name, bad);
}

void SetNewNameAsker(NewNameAsker a) {
    asker() = std::move(a);
}

bool AskNewName(const QString& message, QString& name, const QStringList& taken) {
    if (!asker()) return false;
    // The dialog is a window: it runs on the windows' thread, and an abandoned run no longer waits for it.
    struct Answer {
        QString name;
        bool given = false;
    };
    // The closure shares ownership of the answer and holds copies of the asker and the texts. The
    // dialog may outlive an abandoned run, and references to this function's locals would then
    // dangle.
    auto answer = std::make_shared<Answer>();
    answer->name = name;
    const NewNameAsker ask = asker();
    if (!RunOnAppThread([ask, answer, message, taken] { answer->given = ask(message, answer->name, taken); }))
        return false;
    // The caller's name changes only when an answer was given, so after a cancelled dialog it
    // still holds the old one.
    if (answer->given) name = answer->name;
    return answer->given;
}

void SetLoadStepHook(LoadStepHook hook) {
    stepHook() = std::move(hook);
}

// --- TSuchKnotenList ---

TSuchKnoten* TSuchKnotenList::At(int index) const {
    // Null stands for an index out of range as well as for an entry that Take has already handed
    // out.
    return index >= 0 && index < Count() ? entries_[size_t(index)].get() : nullptr;
}

std::unique_ptr<TSuchKnoten> TSuchKnotenList::Take(int index) {
    if (index < 0 || index >= Count()) return {};
    // Ownership goes to the caller and the slot stays behind as a null pointer, so the indexes of
    // the other entries do not shift. This is why the loops over entries_ test each pointer before
    // use.
    return std::move(entries_[size_t(index)]);
}

bool TSuchKnotenList::Search(const QString& folder, bool catalogueOnly, QStringList& names, QStringList& dirs,
                             int kind, Feedback& fb) {
    // A kind other than nodes or networks counts as a search that found nothing to do. A folder
    // path over the limit gives false without a message, while an exception from the search is
    // reported to fb and then becomes false.
    if (kind != Nodes && kind != Networks) return true;
    if (WithTrailingSlash(folder).size() > kMaxNodePathLength) return false;
    try {
        return kind == Nodes ? searchNodes(folder, catalogueOnly, names, dirs, fb)
                             : searchNets(folder, names, dirs);
    } catch (const std::exception& e) {
        fb.Error(Translate("Der Ordner konnte nicht durchsucht werden:") + " " + folder + "\n" + errorText(e),
                 false);
        return false;
    }
}

// Tries three sources in turn: the first medium of a spread, the folder's own catalogue and,
// unless catalogueOnly is set, the node folders found by listing. Only one of them is used, so
// folders beside a catalogue that it does not name are not offered.
bool TSuchKnotenList::searchNodes(const QString& folder, bool catalogueOnly, QStringList& names,
                                  QStringList& dirs, Feedback& fb) {
    const QString f = WithTrailingSlash(ResolvePath(WithoutTrailingSlash(folder)));
    bool result = true;
    auto tooLong = [&fb](const QString& dir) {
        if (WithTrailingSlash(dir).size() <= kMaxNodePathLength) return false;
        fb.Error(Translate("Zu langer Datenbankpfad") + kCrLf + WithTrailingSlash(dir), false);
        return true;
    };
    auto readVersion = [&](TSuchKnoten& e) {
        try {
            e.DbVersion = StructureVersionOf(e.SourceDir);
        } catch (const StoreError&) {
            // Listed as the oldest version: loading it converts it, and that conversion names what fails.
            e.DbVersion = 0;
            // The entry is still listed; the false result only tells the caller that a version
            // could not be read.
            result = false;
        }
    };
    auto check = [](TSuchKnoten& e) {
        QStringList report;
        // A defective entry stays visible with its report as the note, but loadMarked passes over
        // it even when it is marked.
        e.Defective = !CheckNodeDatabase(e.SourceDir + "/", e.Number, report);
        return report.join(kCrLf);
    };

    // Must come before the catalogue test, because the first medium also carries a folder
    // database, the one with the plan, and would otherwise be treated as an ordinary folder.
    if (IsFirstSpreadMedium(f)) return searchSpreadNode(f, names, dirs);
    bool hasCatalogue = false;
    if (FolderDatabase::Exists(f)) {
        FolderDatabase db(f, FolderDatabase::Mode::ReadOnly);
        hasCatalogue = db.TableExists(QString::fromLatin1(kCatalogueTable));
    }
    if (hasCatalogue) {
        QList<CatalogueEntry> rows;
        {
            FolderDatabase db(f, FolderDatabase::Mode::ReadOnly);
            rows = catalogueRows(db, false);
        }
        for (const CatalogueEntry& row : rows) {
            auto e = std::make_unique<TSuchKnoten>();
            e->Name = row.name;
            e->Number = QString::number(row.number);
            e->SourceDir = ResolvePath(f + QStringLiteral("user") + e->Number + QStringLiteral(".db"));
            if (TableInFolder(e->SourceDir, QStringLiteral("GLOBAL")) == TablePresence::Missing) continue;
            // One path over the limit ends the whole search with false; entries added before it
            // stay in the list.
            if (tooLong(e->SourceDir)) return false;
            readVersion(*e);
            const InfoFile info(JoinPath(e->SourceDir, QStringLiteral("user.dat")));
            if (!info.ok) continue;
            names << info.Line(1);
            e->DateLine = info.Line(4);
            dirs << QStringLiteral("user") + e->Number + QStringLiteral(".db");
            e->Note = check(*e);
            SetNetInfo(f, *e, fb);
            Add(std::move(e));
        }
        return result;
    }
    QStringList found, foundNames;
    // ListNodeDirs fills both lists, but only the folder names are used: the node names are read
    // again from user.dat below.
    if (catalogueOnly || !ListNodeDirs(f, found, foundNames)) return result;
    for (const QString& dir : found) {
        const QString source = ResolvePath(f + dir);
        if (!FileExists(JoinPath(source, QStringLiteral("user.dat"))) ||
            TableInFolder(source, QStringLiteral("GLOBAL")) == TablePresence::Missing)
            continue;
        if (tooLong(source)) return false;
        auto e = std::make_unique<TSuchKnoten>();
        e->SourceDir = source;
        readVersion(*e);
        const InfoFile info(JoinPath(source, QStringLiteral("user.dat")));
        e->Number = DigitsOf(dir);
        e->Name = info.Line(1);
        names << e->Name;
        e->DateLine = info.Line(4);
        dirs << dir;
        e->Note = info.Line(3) + kCrLf + kCrLf + check(*e);
        SetNetInfo(f, *e, fb);
        Add(std::move(e));
    }
    return result;
}

// Medium 1 of a node spread over media: the node is described by the plan and the medium's identifier, as
// its tables may lie on another medium. A network's spread is loaded by the network loader.
bool TSuchKnotenList::searchSpreadNode(const QString& medium, QStringList& names, QStringList& dirs) {
    // A plan entry with a folder in its path marks the spread of a network. The search then
    // succeeds without adding an entry.
    const QStringList files = SpreadFiles(medium);
    for (const QString& file : files)
        if (file.contains(QLatin1Char('/'))) return true;
    int disk = 0;
    QString idName, version;
    // The result is not tested, because searchNodes comes here only after IsFirstSpreadMedium has
    // accepted this medium's identifier.
    ParseDiskId(ReadDiskId(medium), disk, idName, version);
    auto e = std::make_unique<TSuchKnoten>();
    e->SourceDir = ResolvePath(medium + kSpreadNodeDir);
    // The folder on the media is called USER1.DB whatever number the node once had, so 1 is just a
    // starting value that Add raises when it is taken.
    e->Number = QStringLiteral("1");
    const InfoFile info(JoinPath(e->SourceDir, QStringLiteral("user.dat")));
    // user.dat may lie on a later medium, in which case the name from the identifier has to do.
    e->Name = info.ok ? info.Line(1) : idName;
    e->DateLine = info.Line(4);
    e->DbVersion = version.toInt();
    QStringList report;
    // The core files are looked up in the plan and not on the medium, since either may lie on a
    // later one. The node counts as defective only when the plan itself does not list them.
    for (const char* core : {FolderDatabase::kFileName, "user.dat"})
        if (!files.contains(QLatin1String(core), Qt::CaseInsensitive))
            report << Translate("Datei") + " " + QLatin1String(core) + " " + Translate("fehlt");
    e->Defective = !report.isEmpty();
    e->Note = Translate("Die Datenbank ist auf mehrere Medien verteilt.") +
              (report.isEmpty() ? QString() : kCrLf + report.join(kCrLf));
    names << e->Name;
    dirs << kSpreadNodeDir.toLower();
    Add(std::move(e));
    return true;
}

bool TSuchKnotenList::searchNets(const QString& folder, QStringList& names, QStringList& dirs) {
    const QString f = WithTrailingSlash(ResolvePath(WithoutTrailingSlash(folder)));
    // A folder without a database, or with one that has no network catalogue, simply holds no
    // networks; that is a successful search with no entries.
    if (!FolderDatabase::Exists(f)) return true;
    QList<CatalogueEntry> rows;
    {
        FolderDatabase db(f, FolderDatabase::Mode::ReadOnly);
        if (!db.TableExists(QString::fromLatin1(kNetCatalogueTable))) return true;
        rows = catalogueRows(db, true);
    }
    for (const CatalogueEntry& row : rows) {
        auto e = std::make_unique<TSuchKnoten>();
        e->Name = row.name;
        e->Number = QString::number(row.number);
        e->SourceDir = ResolvePath(f + QStringLiteral("Net") + e->Number + QStringLiteral(".db"));
        try {
            // A network keeps its structure version in NETGLOB, whereas the node search calls
            // StructureVersionOf without naming a table.
            e->DbVersion = StructureVersionOf(e->SourceDir, QStringLiteral("NETGLOB"));
        } catch (const StoreError&) {
            // Listed as an old version: loading it converts it, and that conversion names what fails.
            e->DbVersion = 1;
        }
        const InfoFile info(JoinPath(e->SourceDir, QStringLiteral("net.dat")));
        // A network without a readable net.dat is left out of the list, even though the catalogue
        // names it.
        if (!info.ok) continue;
        names << info.Line(1);
        e->Note = info.Line(3);
        e->DateLine = info.Line(4);
        dirs << QStringLiteral("net") + e->Number + QStringLiteral(".db");
        Add(std::move(e));
    }
    return true;
}

// Gives the entry a name and a number that are unique within this list before storing it. False
// means a null entry or a cancelled name dialog; the entry is then destroyed and the list is
// unchanged.
bool TSuchKnotenList::Add(std::unique_ptr<TSuchKnoten> entry) {
    if (!entry) return false;
    // These names are for showing in the dialog and may carry the defect suffix. The clash test
    // below uses the plain names, so a defective node still blocks its own name.
    const QStringList taken = DialogNames();
    if (!acceptableName(
            entry->Name,
            [&](const QString& name) {
                // IndexOfName takes an entry, so the candidate name is wrapped in one. The
                // comparison is exact, and names that differ only in case do not clash here.
                TSuchKnoten probe;
                probe.Name = name;
                return IndexOfName(probe) >= 0;
            },
            taken))
        return false;
    int n = entry->Number.toInt();
    auto numberTaken = [&](int value) {
        for (const auto& e : entries_)
            if (e && e->Number == QString::number(value)) return true;
        return false;
    };
    // Counts upwards from the entry's own number: with 2 and 3 in the list, another 2 becomes 4.
    // Text that is no number starts at 0.
    while (numberTaken(n))
        ++n;
    entry->Number = QString::number(n);
    entries_.push_back(std::move(entry));
    return true;
}

int TSuchKnotenList::IndexOfName(const TSuchKnoten& entry) const {
    for (int i = 0; i < Count(); ++i)
        if (entries_[size_t(i)] && entries_[size_t(i)]->Name == entry.Name) return i;
    return -1;
}

QStringList TSuchKnotenList::DialogNames() const {
    QStringList names;
    for (const auto& e : entries_)
        if (e) names << (e->Defective ? e->Name + QStringLiteral(" _Defekt") : e->Name);
    return names;
}

void TSuchKnotenList::MarkAll() {
    // Defective entries are marked as well; loadMarked filters them out.
    for (const auto& e : entries_)
        if (e) e->Marked = true;
}

QString TSuchKnotenList::FirstFreeNumber(FolderDatabase& catalogue) {
    for (int i = 1;; ++i) {
        // The folder test looks at the live store even when the catalogue is the staged one, so a
        // staged node gets a number with no folder in the live store. With folder 1 present and 2
        // in the catalogue, the result is 3.
        if (StoreFolderExists(NodeFolderPath(i))) continue;
        if (catalogue.QueryValue(QStringLiteral("SELECT count(*) FROM ZDV WHERE DB_COUNT = ?"), {i}).toInt() >
            0)
            continue;
        return QString::number(i);
    }
}

void TSuchKnotenList::SetNetInfo(const QString& folder, TSuchKnoten& entry, Feedback& fb) {
    QString netName, netNumber;
    // NetInfo stays as it was when GetNodeNetInfo returns false. When it returns true with an
    // empty name, the node was set up for a network that is not present in this folder, and the
    // text says so.
    if (!GetNodeNetInfo(folder, entry.SourceDir, netName, netNumber, fb)) return;
    if (!netName.isEmpty())
        entry.NetInfo = Translate("Der Knoten ist Teil des Netzes") + ": " + netName + " (net" + netNumber +
                        ".db)" + kCrLf +
                        Translate("Laden von Netz-DBs inkl. Netzknoten --> Netzkonfigurationsdialog.");
    else
        entry.NetInfo = Translate(
            "Der Knoten wurde als Teil eines Netzes konfiguriert. Die Netz-DB existiert hier nicht.");
}

// Copies the marked nodes, each to the place its version calls for: the live store when current,
// the staging area when LoadStagedDatabases still has to convert it. An exception ends the loop,
// but nodes finished before it keep their folders and rows.
bool TSuchKnotenList::loadMarked(TdtmDBUpdate& dtm, RunWatch& watch) {
    FolderDatabase live(dtm.DbDataDir);
    FolderDatabase stage(dtm.DbUpdateStageDir);
    for (const auto& e : entries_) {
        if (!e || !e->Marked || e->Defective) continue;
        const bool current = e->DbVersion >= dtm.DbStructureVersion;
        FolderDatabase& catalogue = current ? live : stage;
        // The name is made unique in the catalogue that receives the row. A staged node gets its
        // final name later, when RegisterLoadedDatabases checks it against the live catalogue.
        const QString name =
            MakeUniqueName(e->Name, catalogue, QStringLiteral("ZDV"), QStringLiteral("DB_NAME"));
        const int n = FirstFreeNumber(catalogue).toInt();
        const QString target = current ? NodeFolderPath(n) : dtm.DbUpdateStageDir + nodeDirName(n);
        // The medium is the parent of the node's folder: /media/x/USER1.DB gives /media/x.
        const QString medium = QFileInfo(e->SourceDir).path();
        const QString reassembled = TempDir() + QStringLiteral("NodeLoad");
        try {
            runHook(QStringLiteral("load:") + name);
            if (IsFirstSpreadMedium(medium)) {
                // Files left by an earlier attempt would otherwise be copied into the store along
                // with this node.
                QDir(reassembled).removeRecursively();
                if (RestoreNetDbFromFloppies(medium, reassembled,
                                             QFileInfo(e->SourceDir).fileName() + QLatin1Char('/')) != 1) {
                    const QString failed =
                        Translate("Defragmentierung fehlgeschlagen! Das Laden wird abgebrochen!");
                    watch.Box(MessageKind::Plain, Translate("Datenbank laden"), failed);
                    // The box has already told the user; the exception is thrown in addition so
                    // that the cleanup below runs and no catalogue row is written.
                    throw CommandError(failed);
                }
                CopyStoreFolder(reassembled, target);
                QDir(reassembled).removeRecursively();
            } else {
                CopyStoreFolder(e->SourceDir, target);
            }
            FolderDatabase node(target);
            // A node loaded by itself belongs to no network here, and a number kept from its
            // origin could name an unrelated network of this store. The field is looked up first
            // because an older structure may lack it.
            if (node.ReadTableDef(QStringLiteral("GLOBAL")).FieldIndex(QStringLiteral("NETZ")) >= 0)
                node.Exec(QStringLiteral("UPDATE GLOBAL SET NETZ = ''"));
            node.Close();
            // Written last, so the catalogue does not name a folder that is still being filled.
            catalogue.Exec(QStringLiteral("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, ?)"), {name, n});
        } catch (...) {
            // Clears away the current node only, both its target and the reassembled copy, before
            // passing the error on.
            QDir(target).removeRecursively();
            QDir(reassembled).removeRecursively();
            throw;
        }
    }
    return true;
}

bool TSuchKnotenList::LoadMarked(TdtmDBUpdate& dtm, RunWatch& watch) {
    bool loaded = false;
    // The closure writes to a local by reference, so RunBesideWindows must be done with it on
    // return. The result stays false unless the work reached its end.
    RunBesideWindows([&] { loaded = loadMarked(dtm, watch); });
    return loaded;
}

void RestoreMissingCatalogues(const QString& folder, bool perUserWorkDir, Feedback& fb) {
    // A working directory in the user's profile has its own catalogues; the program folder's are not read.
    if (perUserWorkDir || WithTrailingSlash(folder) != ProgramDataDir()) return;
    const QString backup = ResolvePath(ProgramDataDir() + QLatin1String(kCatalogueBackupDir));
    try {
        // Existence is tested before opening, so a folder without a database answers false. The
        // test needs both tables, and a backup with only one of the catalogues is therefore not
        // used.
        auto hasBoth = [](const QString& dir) {
            if (!FolderDatabase::Exists(dir)) return false;
            FolderDatabase db(dir, FolderDatabase::Mode::ReadOnly);
            return db.TableExists(QStringLiteral("ZDV")) && db.TableExists(QStringLiteral("NET"));
        };
        if (hasBoth(folder) || !hasBoth(backup)) return;
        FolderDatabase from(backup, FolderDatabase::Mode::ReadOnly);
        FolderDatabase to(folder, FolderDatabase::Mode::Create);
        // Both catalogues arrive in one transaction; a failure on NET does not leave a restored
        // ZDV alone.
        Transaction tx(to);
        CopyTable(from, QStringLiteral("ZDV"), to);
        CopyTable(from, QStringLiteral("NET"), to);
        tx.Commit();
    } catch (const StoreError& e) {
        fb.Warning(Translate("Die Kataloge konnten nicht aus der Sicherung wiederhergestellt werden:") +
                       "\n" + e.Message(),
                   false);
    }
}

// --- Loading into the store ---

void DropNonUpdatedTables(TdtmDBUpdate& dtm, const RunWatch& watch) {
    // Goes through the subfolders of the staging area only; the staged catalogue in the area
    // itself is not touched.
    const QStringList folders =
        QDir(dtm.DbUpdateStageDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    int step = 0;
    for (const QString& dir : folders) {
        watch.Progress(++step);
        const QString folder = dtm.DbUpdateStageDir + dir;
        if (!FolderDatabase::Exists(folder)) continue;
        FolderDatabase db(folder);
        // The table list is built once before the loop begins, so deleting tables does not disturb
        // the iteration.
        for (const QString& table : db.ListTables())
            if (dtm.TableIsRebuilt(table)) db.DeleteTable(table);
    }
}

void LinkStagedNetworkNodes(TdtmDBUpdate& dtm, RunWatch& watch) {
    // Works in two passes: NETZ is cleared in all staged nodes first and then set from the
    // networks' member lists, as the reverse order would wipe the new links. If network 2 lists
    // nodes 4 and 7 and only USER4.db is staged, node 4 gets "2" and node 7 is reported as
    // missing.
    QList<CatalogueEntry> nodes, nets;
    {
        FolderDatabase stage(dtm.DbUpdateStageDir, FolderDatabase::Mode::ReadOnly);
        nodes = catalogueRows(stage, false);
        nets = catalogueRows(stage, true);
    }
    // Nodes without GLOBAL or without the field NETZ are left alone, since the update would fail
    // on them.
    auto setNetz = [&](int node, const QString& value) {
        FolderDatabase db(dtm.DbUpdateStageDir + nodeDirName(node));
        if (db.TableExists(QStringLiteral("GLOBAL")) &&
            db.ReadTableDef(QStringLiteral("GLOBAL")).FieldIndex(QStringLiteral("NETZ")) >= 0)
            db.Exec(QStringLiteral("UPDATE GLOBAL SET NETZ = ?"), {value});
    };
    // A node keeps a network only when that network comes with it: any other number would name a network of
    // the store that it does not belong to.
    for (const CatalogueEntry& node : nodes)
        if (StoreFolderExists(dtm.DbUpdateStageDir + nodeDirName(node.number)))
            setNetz(node.number, QString());
    for (const CatalogueEntry& net : nets) {
        FolderDatabase db(dtm.DbUpdateStageDir + netDirName(net.number), FolderDatabase::Mode::ReadOnly);
        Query members(db, QStringLiteral("SELECT NodeName, NodeCount FROM NETNODE ORDER BY NodeName"));
        members.Open();
        for (; !members.Eof(); members.Next()) {
            const QString name = members.Fields(0).AsString();
            const QString count = members.Fields(1).AsString();
            if (StoreFolderExists(dtm.DbUpdateStageDir + nodeDirName(count.toInt())))
                setNetz(count.toInt(), QString::number(net.number));
            else
                watch.Box(MessageKind::Plain, Translate(kConvertCaption),
                          "net" + QString::number(net.number) + ".db (" + net.name + "):  " + "user" + count +
                              ".db (" + name + ")" + Translate(" existiert nicht!"));
        }
    }
}

LoadResult RegisterLoadedDatabases(TdtmDBUpdate& dtm, const QSet<QString>& failed, RunWatch& watch) {
    // Each database stands alone here: a failure is noted, its folder is removed and the loop goes
    // on, so the result may name registered databases and failures side by side.
    LoadResult result;
    LinkStagedNetworkNodes(dtm, watch);
    QList<CatalogueEntry> nodes, nets;
    {
        FolderDatabase stage(dtm.DbUpdateStageDir, FolderDatabase::Mode::ReadOnly);
        nodes = catalogueRows(stage, false);
        nets = catalogueRows(stage, true);
    }
    FolderDatabase live(dtm.DbDataDir);
    for (const CatalogueEntry& node : nodes) {
        // The label must match the one loadStagedDatabases puts into the set, for instance USER3
        // for staged number 3.
        if (failed.contains(QStringLiteral("USER%1").arg(node.number))) continue;
        const QString name =
            MakeUniqueName(node.name, live, QStringLiteral("ZDV"), QStringLiteral("DB_NAME"));
        // The node's number in the live store is chosen afresh and may differ from its staged one,
        // so the copy reads from the old number and writes to the new.
        const int n = NextFreeDbNumber(live);
        const QString target = NodeFolderPath(n);
        try {
            runHook(QStringLiteral("register:USER%1").arg(node.number));
            CopyStoreFolder(dtm.DbUpdateStageDir + nodeDirName(node.number), target);
            // The row follows the finished copy; if it cannot be written, the copied folder is
            // removed again.
            live.Exec(QStringLiteral("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, ?)"), {name, n});
            result.registered << name;
        } catch (const std::exception& e) {
            QDir(target).removeRecursively();
            result.ok = false;
            result.failures << node.name + ": " + errorText(e);
        }
    }
    for (const CatalogueEntry& net : nets) {
        if (failed.contains(QStringLiteral("NET%1").arg(net.number))) continue;
        const QString target = NetFolderPath(net.number);
        try {
            CopyStoreFolder(dtm.DbUpdateStageDir + netDirName(net.number), target);
            live.Exec(QStringLiteral("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES (?, ?)"),
                      {net.name, net.number});
            result.registered << net.name;
        } catch (const StoreError& e) {
            QDir(target).removeRecursively();
            result.ok = false;
            result.failures << net.name + ": " + e.Message();
        }
    }
    return result;
}

// Loads everything or nothing. Folders are first copied to a temporary place, the catalogue rows
// are written in an open transaction, the folders are renamed into place, and only then is the
// transaction committed. The slow copying is thus done before anything in the live store changes.
LoadResult RegisterLoadedNetwork(TdtmDBUpdate& dtm, const QSet<QString>& failed, RunWatch& watch) {
    LoadResult result;
    if (!failed.isEmpty()) {
        result.ok = false;
        result.failures << Translate(
            "Nicht alle Datenbanken konnten konvertiert werden; es wurde nichts geladen.");
        return result;
    }
    LinkStagedNetworkNodes(dtm, watch);
    struct Move {
        QString staged, temp, target, name, label;
        int number;
        bool network;
    };
    QList<Move> moves;
    // The temporary folder lies inside the data folder so that the later move is a rename next to
    // its target and not another copy. The process number keeps two running programs out of each
    // other's way.
    const QString temp = dtm.DbDataDir + QStringLiteral(".load-%1/").arg(QCoreApplication::applicationPid());
    {
        FolderDatabase stage(dtm.DbUpdateStageDir, FolderDatabase::Mode::ReadOnly);
        for (const bool network : {false, true})
            for (const CatalogueEntry& row : catalogueRows(stage, network)) {
                const QString dir = network ? netDirName(row.number) : nodeDirName(row.number);
                moves.append(
                    {dtm.DbUpdateStageDir + dir, temp + dir,
                     network ? NetFolderPath(row.number) : NodeFolderPath(row.number), row.name,
                     (network ? QStringLiteral("NET") : QStringLiteral("USER")) + QString::number(row.number),
                     row.number, network});
            }
    }
    QStringList moved;
    try {
        FolderDatabase live(dtm.DbDataDir);
        for (const Move& m : moves) {
            // Numbers are kept in this mode, so an occupied target is an error instead of a reason
            // to renumber. Testing all targets before the first copy also keeps the cleanup away
            // from folders that were there before.
            if (StoreFolderExists(m.target))
                throw CommandError(Translate("Der Ordner existiert bereits:") + " " + m.target);
        }
        // Removes what an earlier process with the same number may have left.
        QDir(temp).removeRecursively();
        if (!QDir().mkpath(temp)) throw StoreError(QStringLiteral("Cannot create ") + temp);
        for (const Move& m : moves) {
            runHook(QStringLiteral("copy:") + m.label);
            CopyStoreFolder(m.staged, m.temp);
        }
        // Opened after the copying, so the catalogue is not held in a transaction during the long
        // part. It ends with the try block, before the cleanup below begins.
        Transaction tx(live);
        for (const Move& m : moves) {
            runHook(QStringLiteral("register:") + m.label);
            live.Exec(m.network ? QStringLiteral("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES (?, ?)")
                                : QStringLiteral("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, ?)"),
                      {m.name, m.number});
        }
        for (const Move& m : moves) {
            runHook(QStringLiteral("move:") + m.label);
            if (!RenameOnto(m.temp, m.target))
                throw StoreError(QStringLiteral("Cannot move %1 to %2").arg(m.temp, m.target));
            // Noted only after a successful rename, so the cleanup deletes just the folders that
            // this call put in place.
            moved << m.target;
        }
        // Committed after the last move, so the rows become valid only when all their folders
        // exist. Names are reported as registered after this point, which leaves that list empty
        // on failure.
        tx.Commit();
        for (const Move& m : moves)
            result.registered << m.name;
    } catch (const std::exception& e) {
        for (const QString& target : moved)
            QDir(target).removeRecursively();
        result.ok = false;
        result.failures << errorText(e);
    }
    // Needed on both paths: after success the folder is an empty shell, after a failure it may
    // still hold copies.
    QDir(temp).removeRecursively();
    return result;
}

void WriteNodeNameFiles(const QString& dataDir, Feedback& fb) {
    QList<CatalogueEntry> rows;
    {
        FolderDatabase catalogue(dataDir, FolderDatabase::Mode::ReadOnly);
        rows = catalogueRows(catalogue, false);
    }
    for (const CatalogueEntry& row : rows) {
        const QString folder =
            ResolvePath(JoinPath(WithoutTrailingSlash(dataDir), QStringLiteral("User%1.DB").arg(row.number)));
        const QString path = ResolvePath(JoinPath(folder, QStringLiteral("user.dat")));
        QStringList lines;
        if (!ReadTextLines(path, lines)) continue;
        // An empty file gets one blank line, so that lines[0] exists below.
        if (lines.isEmpty()) lines << QString();
        // A difference in case alone is not treated as a rename: neither journal nor file is
        // touched.
        if (lines[0].compare(row.name, Qt::CaseInsensitive) == 0) continue;
        QString reason;
        QStringList commands;
        try {
            commands = RenameCommandLines(folder, lines[0], row.name, reason);
        } catch (const StoreError& e) {
            reason = e.Message();
        }
        // A name from outside that cannot go into a command is reported and never written into one.
        if (reason.isEmpty() && !commands.isEmpty() && !AppendToJournal(folder, commands))
            reason = Translate("DELTA.ZDV kann nicht geschrieben werden.");
        if (!reason.isEmpty())
            fb.Warning(
                Translate("Die Namensänderung für die Pexon konnte nicht in DELTA.ZDV geschrieben werden.") +
                    "\n" + row.name + ": " + reason,
                false);
        // The file takes the new name even when the journal could not be written; the warning
        // above is then the only sign of it. The other lines are kept as they were read.
        lines[0] = row.name;
        writeLines(path, lines);
    }
}

// Counterpart for networks, without a journal. The comparison is exact here, so a change of case
// alone is written too.
void WriteNetNameFiles(const QString& dataDir) {
    QList<CatalogueEntry> rows;
    {
        FolderDatabase catalogue(dataDir, FolderDatabase::Mode::ReadOnly);
        rows = catalogueRows(catalogue, true);
    }
    for (const CatalogueEntry& row : rows) {
        const QString folder =
            ResolvePath(JoinPath(WithoutTrailingSlash(dataDir), QStringLiteral("Net%1.DB").arg(row.number)));
        // A catalogue row without a folder is passed over, since there is no place for the file.
        if (!DirExists(folder)) continue;
        const QString path = ResolvePath(JoinPath(folder, QStringLiteral("net.dat")));
        QStringList lines;
        // A missing or empty net.dat is created anew with a single line; the blank is only a
        // placeholder that the assignment below replaces.
        if (!ReadTextLines(path, lines) || lines.isEmpty())
            lines = QStringList{QStringLiteral(" ")};
        else if (lines[0] == row.name)
            continue;
        lines[0] = row.name;
        writeLines(path, lines);
    }
}

namespace {

LoadResult loadStagedDatabases(TdtmDBUpdate& dtm, bool merged, RunWatch& watch) {
    // Drops the tables that are rebuilt anyway, converts each staged database and registers the
    // outcome. Failed conversions are collected by label and passed on, and the register function
    // decides what they mean: skipping those databases or loading nothing.
    LoadResult result;
    QList<CatalogueEntry> nodes, nets;
    {
        FolderDatabase stage(dtm.DbUpdateStageDir, FolderDatabase::Mode::ReadOnly);
        nodes = catalogueRows(stage, false);
        nets = catalogueRows(stage, true);
    }
    if (!nodes.isEmpty() || !nets.isEmpty()) {
        // The maximum allows two steps for each database and one more: three nodes and one network
        // give 9.
        watch.BeginProgress(Translate("Aktualisiere Zdv Datenbank"), Translate("Bereite die Datenbank vor"),
                            int(nodes.size() + nets.size()) * 2 + 1);
        QSet<QString> failed;
        try {
            DropNonUpdatedTables(dtm, watch);
            watch.Progress(0, Translate("Prüfe/aktualisiere die Datenbankstruktur"));
            int step = 0;
            // Nodes are converted before networks.
            for (const bool network : {false, true})
                for (const CatalogueEntry& row : network ? nets : nodes) {
                    const QString label = (network ? QStringLiteral("NET") : QStringLiteral("USER")) +
                                          QString::number(row.number);
                    watch.Progress(++step);
                    const DbUpdateResult r = ConvertStagedDatabase(dtm, label, row.name, network);
                    if (!r) {
                        failed << label;
                        result.failures << r.message;
                    }
                }
            watch.Progress(step, Translate("Aktualisierung wird beendet"));
            // In merged mode the numbers in the networks already refer to the staged nodes, so all
            // databases must go in together under exactly those numbers.
            const LoadResult reg = merged ? RegisterLoadedNetwork(dtm, failed, watch)
                                          : RegisterLoadedDatabases(dtm, failed, watch);
            result.registered = reg.registered;
            result.failures += reg.failures;
            // One failed conversion makes the whole result false, even when the other databases
            // were registered.
            result.ok = reg.ok && failed.isEmpty();
        } catch (const StoreError& e) {
            result.ok = false;
            result.failures << e.Message();
        }
        watch.EndProgress();
    }
    // Also runs when nothing was staged: LoadMarked may have put current nodes straight into the
    // live store under a new name, and their files still carry the old one.
    WriteNodeNameFiles(dtm.DbDataDir, watch.fb);
    WriteNetNameFiles(dtm.DbDataDir);
    if (!result.failures.isEmpty())
        watch.Box(MessageKind::Error, Translate(kConvertCaption),
                  result.failures.join(QStringLiteral("\n\n")));
    return result;
}

} // namespace

LoadResult LoadStagedDatabases(TdtmDBUpdate& dtm, bool merged, RunWatch& watch) {
    LoadResult result;
    // Catches the result by reference, as LoadMarked does.
    RunBesideWindows([&] { result = loadStagedDatabases(dtm, merged, watch); });
    return result;
}

// --- Merge of a complete store ---

namespace {

// One database of the merge: name and number in the source, and those it received in the staging
// area.
struct Mapping {
    QString oldName, newName;
    int oldCount = 0, newCount = 0;
};

// The first number from start on that the staged catalogue does not hold and that names no folder of the
// live store.
int freeNumberFrom(int start, FolderDatabase& stage, bool network) {
    // Alternates between two tests, because a number free in the catalogue may still have a
    // folder. Starting at 4 with 4 in the catalogue and a folder for 5, the result is 6; a start
    // below 1 is raised to 1.
    int n = std::max(start, 1);
    while (true) {
        n = FirstFreeNumberFrom(n, stage, network ? QStringLiteral("NET") : QStringLiteral("ZDV"),
                                network ? QStringLiteral("NET_COUNT") : QStringLiteral("DB_COUNT"));
        if (!StoreFolderExists(network ? NetFolderPath(n) : NodeFolderPath(n))) return n;
        ++n;
    }
}

// A type of its own lets mergeCompleteDb tell the user's cancel from an error and end without a
// message. As it derives from std::exception, its handler must stand before the general one.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

QList<Mapping> mergeCatalogue(TdtmDBUpdate& dtm, FolderDatabase& stage, const QString& source,
                              const QList<CatalogueEntry>& sourceRows, const QList<CatalogueEntry>& liveRows,
                              bool network, const RunWatch& watch) {
    const QString table = network ? QStringLiteral("NET") : QStringLiteral("ZDV");
    const QString nameField = network ? QStringLiteral("NET_NAME") : QStringLiteral("DB_NAME");
    const QString countField = network ? QStringLiteral("NET_COUNT") : QStringLiteral("DB_COUNT");
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, nameField, countField);
    // The live store's names and numbers count as taken while the new ones are chosen.
    for (const CatalogueEntry& row : liveRows)
        stage.Exec(insert, {row.name, row.number});
    // Each source row gets a name and number, is entered in the staged catalogue at once and is
    // copied under the new number. The immediate entry matters: the next row must see this name
    // and number as taken. An exception leaves the live rows in the staged catalogue, which
    // mergeCompleteDb answers by creating the staging area anew.
    QList<Mapping> mappings;
    int step = 0;
    for (const CatalogueEntry& row : sourceRows) {
        watch.Progress(++step);
        const QString label =
            (network ? QStringLiteral("NET") : QStringLiteral("USER")) + QString::number(row.number);
        runHook(QStringLiteral("merge:") + label);
        QString name = row.name;
        QStringList taken;
        // Read again for each row, since the previous round added a name.
        Query names(stage, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(nameField, table));
        names.Open();
        for (; !names.Eof(); names.Next())
            taken << names.Fields(0).AsString();
        // The clash test is switched off with a constant false: a taken name is resolved by
        // MakeUniqueName below without asking. Only a name that breaks the name rules brings up
        // the dialog.
        if (!acceptableName(
                name, [](const QString&) { return false; }, taken))
            throw Cancelled();
        // The search starts at the source's own number, so a database keeps it when it is free: 7
        // stays 7 unless the live store or an earlier row holds it.
        Mapping m{row.name, MakeUniqueName(name, stage, table, nameField), row.number,
                  freeNumberFrom(row.number, stage, network)};
        dtm.Metadata().Exec(network ? QStringLiteral("INSERT INTO NetNames (Old_Name, Old_Count, New_Name, "
                                                     "New_Count) VALUES (?, ?, ?, ?)")
                                    : QStringLiteral("INSERT INTO UserNames (Old_NAME, Old_Count, New_Name, "
                                                     "New_Count) VALUES (?, ?, ?, ?)"),
                            {m.oldName, m.oldCount, m.newName, m.newCount});
        stage.Exec(insert, {m.newName, m.newCount});
        const QString from = ResolvePath(WithTrailingSlash(source) +
                                         (network ? netDirName(row.number) : nodeDirName(row.number)));
        CopyStoreFolder(from,
                        dtm.DbUpdateStageDir + (network ? netDirName(m.newCount) : nodeDirName(m.newCount)));
        mappings << m;
    }
    // The live rows were only placeholders. Left in, they would be taken for staged databases by
    // the later conversion and registration. Name and number are both compared, so a new row is
    // not hit.
    for (const CatalogueEntry& row : liveRows)
        stage.Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(table, nameField, countField),
                   {row.name, row.number});
    return mappings;
}

// Renumbers the references to nodes inside one copied network. A number without a node of the loaded store
// is an error: the network would name a node that is not there, or another one of the store.
void renumberNetwork(const QString& folder, const QString& netName, const QHash<int, Mapping>& nodes) {
    FolderDatabase db(folder);
    // All references of the network change in one transaction, so an unmapped number found late
    // does not leave it half renumbered.
    Transaction tx(db);
    auto unmapped = [&](const char* table, qint64 value) {
        return CommandError(Translate("Netz") + " " + netName + ": " + QLatin1String(table) + " " +
                            Translate("nennt den Knoten") + " " + QString::number(value) + ", " +
                            Translate("der in der geladenen Datenbank fehlt."));
    };
    {
        // Two passes through a temporary name, so a new name may be an old name of another row.
        Query rows(db, QStringLiteral("SELECT rowid, NodeCount FROM NETNODE ORDER BY rowid"));
        rows.Open();
        QList<QPair<qint64, Mapping>> changes;
        for (; !rows.Eof(); rows.Next()) {
            const auto it = nodes.constFind(int(rows.Fields(1).AsInteger()));
            if (it != nodes.constEnd()) changes.append({rows.Fields(0).AsInteger(), *it});
        }
        // The changes are collected and the query closed before the first update, so the table is
        // not altered while it is being read.
        rows.Close();
        // The row number makes each temporary name unique. Without this pass, renaming row 1 from
        // A to B would collide with row 2, which still holds B until its own turn.
        for (const auto& c : changes)
            db.Exec(QStringLiteral("UPDATE NETNODE SET NodeName = ? WHERE rowid = ?"),
                    {QStringLiteral("\x01%1").arg(c.first), c.first});
        for (const auto& c : changes)
            db.Exec(QStringLiteral("UPDATE NETNODE SET NodeName = ?, NodeCount = ? WHERE rowid = ?"),
                    {c.second.newName, c.second.newCount, c.first});
    }
    // The fields of QUER are called FROM and TO, which are SQL keywords; this is why the
    // statements below put the field names in quotes.
    for (const auto& [table, fields] :
         {std::pair<const char*, QStringList>{"QUER", {QStringLiteral("FROM"), QStringLiteral("TO")}},
          std::pair<const char*, QStringList>{"NODETAB", {QStringLiteral("NodeCount")}}}) {
        if (!db.TableExists(QLatin1String(table))) continue;
        for (const QString& field : fields) {
            Query rows(db,
                       QStringLiteral("SELECT rowid, \"%1\" FROM %2 WHERE \"%1\" IS NOT NULL ORDER BY rowid")
                           .arg(field, QLatin1String(table)));
            rows.Open();
            QList<QPair<qint64, int>> changes;
            for (; !rows.Eof(); rows.Next()) {
                const qint64 value = rows.Fields(1).AsInteger();
                const auto it = nodes.constFind(int(value));
                if (it == nodes.constEnd()) throw unmapped(table, value);
                changes.append({rows.Fields(0).AsInteger(), it->newCount});
            }
            rows.Close();
            // Updates go by row and not by old value. With 3 becoming 5 and 5 becoming 8, an
            // update by value could carry a 3 on to 8.
            for (const auto& c : changes)
                db.Exec(QStringLiteral("UPDATE %1 SET \"%2\" = ? WHERE rowid = ?")
                            .arg(QLatin1String(table), field),
                        {c.second, c.first});
        }
    }
    tx.Commit();
}

} // namespace

namespace {

LoadResult mergeCompleteDb(TdtmDBUpdate& dtm, const QString& sourceFolder, const RunWatch& watch) {
    LoadResult result;
    const QString source = WithTrailingSlash(ResolvePath(WithoutTrailingSlash(sourceFolder)));
    try {
        // All four lists are read before staging begins, and both stores are opened read-only, so
        // source and live store stay unchanged during the merge.
        QList<CatalogueEntry> sourceNodes, sourceNets, liveNodes, liveNets;
        {
            FolderDatabase src(source, FolderDatabase::Mode::ReadOnly);
            sourceNodes = catalogueRows(src, false);
            sourceNets =
                src.TableExists(QStringLiteral("NET")) ? catalogueRows(src, true) : QList<CatalogueEntry>{};
            FolderDatabase live(dtm.DbDataDir, FolderDatabase::Mode::ReadOnly);
            liveNodes = catalogueRows(live, false);
            liveNets = catalogueRows(live, true);
        }
        // mergeCatalogue adds a row to these tables for each database; entries from an earlier
        // merge would mix with them.
        dtm.ClearTable(QStringLiteral("UserNames"));
        dtm.ClearTable(QStringLiteral("NetNames"));
        // Keyed by the source number, because that is what the copied networks still contain.
        QHash<int, Mapping> nodes;
        QList<Mapping> nets;
        {
            FolderDatabase stage(dtm.DbUpdateStageDir);
            watch.BeginProgress(Translate("Bereite die Datenbank vor"),
                                Translate("Bereite die User Knoten vor"), int(sourceNodes.size()));
            // Nodes come first: the networks can be renumbered only when each node's new number is
            // known.
            for (const Mapping& m : mergeCatalogue(dtm, stage, source, sourceNodes, liveNodes, false, watch))
                nodes.insert(m.oldCount, m);
            watch.BeginProgress(Translate("Bereite die Datenbank vor"),
                                Translate("Bereite die Netz Knoten vor"), int(sourceNets.size()) * 3);
            nets = mergeCatalogue(dtm, stage, source, sourceNets, liveNets, true, watch);
        }
        // Runs after the staged catalogue is closed and opens each copied network by its new
        // number.
        for (const Mapping& net : nets) {
            runHook(QStringLiteral("renumber:NET%1").arg(net.newCount));
            renumberNetwork(dtm.DbUpdateStageDir + netDirName(net.newCount), net.newName, nodes);
        }
        // Here the list means staged, not yet in the live store. The node names come in the order
        // of the hash, which is not that of the catalogue.
        for (const Mapping& m : nodes)
            result.registered << m.newName;
        for (const Mapping& m : nets)
            result.registered << m.newName;
    } catch (const Cancelled&) {
        // No failure text is added, so a cancelled merge is recognised by a false result with an
        // empty list of failures.
        result.ok = false;
    } catch (const std::exception& e) {
        result.ok = false;
        result.failures << errorText(e);
    }
    watch.EndProgress();
    // Nothing of a failed merge may be registered later.
    if (!result.ok) dtm.CreateStagingArea();
    return result;
}

} // namespace

LoadResult MergeCompleteDb(TdtmDBUpdate& dtm, const QString& sourceFolder, RunWatch& watch) {
    LoadResult result;
    // The merge only fills the staging area; LoadStagedDatabases with merged set converts and
    // registers it afterwards.
    RunBesideWindows([&] { result = mergeCompleteDb(dtm, sourceFolder, watch); });
    return result;
}

} // namespace cordavo
