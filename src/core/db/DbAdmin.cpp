/*
 * Carries out the database administration of the program: listing, creating, copying, deleting,
 * renaming and backing up node databases. The catalogue table ZDV pairs a node's name with a
 * number, and the number leads to its folder, so an operation on an existing node first turns the
 * name into a catalogue row. Names, folders, network membership and journal live in different
 * places without a common transaction; the handlers therefore change them in a fixed order and
 * undo earlier steps when certain later ones fail. Delete and rename also probe the node's lock
 * through LockProbe. ApplyWithNodeFile ties row changes to the command lines written beside them.
 */
#include "core/db/DbAdmin.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/db/DbSelect.h"
#include "core/db/DbUpdate.h"
#include "core/db/DiskInterface.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "core/db/StoreTools.h"
#include "core/link/CommandValues.h"
#include "platform/files/Paths.h"
#include "platform/files/TextFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cordavo {

namespace {

// An empty result has found false; callers test that and not number, whose default 0 says nothing.
struct CatalogueRow {
    QString name;
    int number = 0;
    bool found = false;
};

CatalogueRow findRow(FolderDatabase& catalogue, const QString& name) {
    Query find(catalogue, QStringLiteral("SELECT DB_NAME, DB_COUNT FROM ZDV WHERE DB_NAME = ?"));
    find.SetParams({name});
    find.Open();
    if (find.IsEmpty()) return {};
    return {find.FieldByName("DB_NAME").AsString(), int(find.FieldByName("DB_COUNT").AsInteger()), true};
}

// A name is taken whatever its case: two nodes differing only in case could not be told apart.
bool refuseTakenName(const QString& name, Feedback& fb) {
    FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
    if (catalogue
            .QueryValue(QStringLiteral("SELECT count(*) FROM ZDV WHERE DB_NAME = ? COLLATE NOCASE"), {name})
            .toInt() == 0)
        return false;
    fb.Error(Translate("Eine Datenbank mit dem Namen ") + "\"" + name + "\"" +
                 Translate(" existiert bereits."),
             false);
    return true;
}

void deleteRow(FolderDatabase& catalogue, const CatalogueRow& row) {
    catalogue.Exec(QStringLiteral("DELETE FROM ZDV WHERE DB_NAME = ? AND DB_COUNT = ?"),
                   {row.name, row.number});
}

// A field of the node's GLOBAL row; invalid when the table lacks it. Raises StoreError when unreadable.
QVariant globalValue(const QString& folder, const char* field) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    global.First();
    const Field f = global.FindField(QString::fromLatin1(field));
    return f.IsValid() ? QVariant(f.AsString().trimmed()) : QVariant();
}

// A missing, blank or non-numeric field gives 0, so a node without dbVers looks like a very old
// one to nodeStructureIsCurrent.
int globalInt(const QString& folder, const char* field) {
    return globalValue(folder, field).toInt();
}

QString globalText(const QString& folder, const char* field) {
    return globalValue(folder, field).toString();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Delete and rename examine a node that may be the current one or held by another running copy: this copy's
// lock is given up while the target is probed, and taken again on the current database whatever way the
// handler ends.
class LockProbe {
public:
    LockProbe(const QString& target, const AdminContext& ctx) : current_(ctx.current), fb_(ctx.fb) {
        // This copy's own lock goes first; otherwise the probe would run into it when the target
        // is the current node. The probe session is read-only when it could not get the lock, and
        // that is the answer kept in held_.
        if (current_) current_->ReleaseLock();
        NodeSession probe(ctx.program, 0, QString(), target);
        probe.OpenLock(fb_);
        held_ = probe.ReadOnly();
        // Given back at once, so the probe does not itself block the delete or rename that
        // follows.
        probe.ReleaseLock();
        if (held_) fb_.Inform(Translate("Die Datenbank ist zurzeit geöffnet."), false);
    }
    // Runs on each way out of the handler, exceptions included. The folder test covers a current
    // node whose folder is gone: there is nothing to lock.
    ~LockProbe() {
        if (current_ && StoreFolderExists(current_->Path())) current_->OpenLock(fb_);
    }
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;
    bool HeldElsewhere() const { return held_; }
    // The open node went, or was opened anew with its lock: nothing is left to lock again.
    void Forget() { current_ = nullptr; }

private:
    // Not owned; null when no database is open or after Forget.
    NodeSession* current_;
    Feedback& fb_;
    bool held_ = false;
};

// Appends the lines to the journal in one piece, CR LF after each (a new journal is the owner's only).
bool appendToNodeFile(const QString& nodeFolder, const QString& fileName, const QStringList& lines) {
    const QString path = ResolvePath(JoinPath(nodeFolder, fileName));
    QByteArray content;
    // Asked before writing, because after the commit the file exists in either case and a new one
    // could not be told from an old one.
    const bool existed = QFileInfo::exists(path);
    if (existed) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) return false;
        content = in.readAll();
        // A last line without its end would run together with the first new one, making one broken
        // command of two.
        if (!content.isEmpty() && !content.endsWith('\n')) content += "\r\n";
    }
    for (const QString& line : lines)
        content += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target at commit, so an error leaves
    // the old journal whole. This needs the full content, which is why the old lines are read and
    // written again.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return false;
    if (!existed) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool appendToJournal(const QString& nodeFolder, const QStringList& lines) {
    return appendToNodeFile(nodeFolder, QStringLiteral("DELTA.ZDV"), lines);
}

// A name goes between double quotes into a command: nothing that could end the quotes, the parameter or
// the command, no control character, and only what the PBX's 8-bit character set holds.
bool nameFitsCommand(const QString& name) {
    if (name.isEmpty()) return false;
    // ä (0xE4) passes, the euro sign (0x20AC) does not.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() > 0xff || c == u'"' || c == u';' ||
            c == u',')
            return false;
    return true;
}

bool isDigits(const QString& text) {
    // At most 12 digits, plain 0 to 9; digits of other scripts, signs and blanks are refused, as
    // the text goes into paths and commands.
    if (text.isEmpty() || text.size() > 12) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The network folder NETZ of a node names; empty when NETZ is blank or no number (it is stored data and
// becomes part of a path).
QString netFolderOf(const QString& net) {
    return isDigits(net) ? NetFolderPath(net.toInt()) : QString();
}

// Removed whole or not at all: out of the store by a rename, catalogue row deleted, then the files.
bool removeNode(FolderDatabase& catalogue, const CatalogueRow& row, const QString& folder, Feedback& fb) {
    const QString source = ResolvePath(WithoutTrailingSlash(folder));
    // Milliseconds in the name keep the parked folders of repeated deletions apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    const QString parked =
        WithoutTrailingSlash(WorkDataDir()) + "/Deleting-" + QFileInfo(source).fileName() + "-" + stamp;
    // The rename comes first because it takes the whole folder or none of it, and if it fails
    // nothing has changed yet.
    if (!QDir().rename(source, parked)) return false;
    try {
        deleteRow(catalogue, row);
    } catch (const StoreError&) {
        // The catalogue still names the node, so its folder goes back. If that fails as well, the
        // user learns where the data now lies.
        if (!QDir().rename(parked, source))
            fb.Error(Translate("Der Ordner wurde verschoben nach") + ": " + parked, false);
        return false;
    }
    SaveDBZdvNet();
    // The node is gone from the store; files that stay are named by DeleteDirectoryTree.
    DeleteDirectoryTree(parked, fb);
    // True even if files stayed behind: for the catalogue the node no longer exists.
    return true;
}

// A destination target/USER<i>.DB with the smallest i >= 1 whose folder does not exist yet.
QString freeBackupFolder(const QString& target) {
    // Gaps are filled: with USER1.DB and USER3.DB present the result is USER2.DB. The folder is
    // not created here, so two calls in a row can give the same name.
    for (int i = 1;; ++i) {
        const QString candidate = JoinPath(target, QStringLiteral("USER%1.DB").arg(i));
        if (!PathExists(candidate)) return candidate;
    }
}

// Lock files, the side files SQLite keeps next to a database and copies in progress belong to
// running work, not to the node's stored data.
bool isTransient(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".lock")) || lower.contains(QLatin1String(".sqlite-")) ||
           lower.contains(QLatin1String(".copy-"));
}

// Every file of the node folder (not its subfolders) into dest; the folder database as one snapshot. The
// names that could not be copied go into failed. False when the user stopped.
bool copyNodeFiles(const QString& source, const QString& dest, SaveStateDisplay& display,
                   QStringList& failed) {
    const QFileInfoList files =
        QDir(source).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    display.SetBar(0, int(files.size()));
    int step = 0;
    for (const QFileInfo& file : files) {
        // Asked before each file; a stop leaves a partial dest, which the caller removes.
        if (display.CancelRequested()) return false;
        display.SetBar(++step);
        if (isTransient(file.fileName())) continue;
        // The database goes through CopyFolderDatabase because its side files are skipped above: a
        // plain file copy could lack changes that still stand in them.
        if (file.fileName().compare(QLatin1String(FolderDatabase::kFileName), Qt::CaseInsensitive) == 0) {
            try {
                CopyFolderDatabase(source, dest);
            } catch (const StoreError&) {
                failed << file.fileName();
            }
            continue;
        }
        // QFile::copy does not overwrite, so dest has to start empty. A failure is noted and the
        // loop goes on, so the user gets the full list.
        if (!QFile::copy(file.filePath(), JoinPath(dest, file.fileName()))) failed << file.fileName();
    }
    return true;
}

// A copy or a backup is made only of a node of the current structure: an older one is converted first, as its
// opening does. False (told) when it cannot be read or converted.
bool nodeStructureIsCurrent(const BuildProfile& build, int number, const QString& name, Feedback& fb,
                            RunWatch* shown) {
    const QString nodeFolder = NodeFolderPath(number);
    try {
        if (globalInt(nodeFolder, "dbVers") >= build.DbStructureVersion) return true;
    } catch (const StoreError&) {
        fb.Error(Translate("Fehler beim Öffnen der Datenbank") + ":\n" + name, false);
        return false;
    }
    RunWatch told(fb);
    told.TellBoxes();
    const DbUpdateResult result = UpdateNodeDatabase(build, nodeFolder, number, name, shown ? *shown : told);
    if (result) return true;
    fb.Inform(result.locked
                  ? result.message
                  : Translate("Fehler bei Update/Konvertierung") + ":\n" + name + "\n" + result.message,
              false);
    return false;
}

// The admin dialog makes the node it made current, as the selection dialog does.
bool openNode(const AdminContext& ctx, const QString& name) {
    return OpenNodeDatabase(ctx.program, {name, true, ctx.current, ctx.watch}, ctx.fb);
}

} // namespace

DatabaseLists FillDatabaseLists(const AdminContext& ctx) {
    RecoverInterruptedStoreWork(); // a folder a kill left under another name is no missing folder
    FolderDatabase catalogue(WorkDataDir());
    // Read completely before the loop below, which deletes rows from the same table.
    QList<CatalogueRow> rows;
    {
        RecordSet zdv(catalogue, QString::fromLatin1(kCatalogueTable));
        zdv.Open();
        for (zdv.First(); !zdv.Eof(); zdv.Next())
            rows.append(
                {zdv.FieldByName("DB_NAME").AsString(), int(zdv.FieldByName("DB_COUNT").AsInteger()), true});
    }
    DatabaseLists lists;
    // Nodes of the other generation go into a list of their own; one whose QMX_VERS fits neither
    // appears in no list.
    const int otherGeneration = ctx.program.IsSwitchSet(Switch::OlderGeneration) ? 7 : 5;
    for (const CatalogueRow& row : rows) {
        const QString folder = NodeFolderPath(row.number);
        if (!StoreFolderExists(folder)) {
            ctx.fb.Error(Translate("Inkonsistenz in ZDV.DB - Die Knoten-Daten existieren nicht von") +
                             ": \n" + row.name + "\n" + Translate("Der Eintrag wird gelöscht."),
                         false);
            deleteRow(catalogue, row);
            continue;
        }
        try {
            const int qmx = globalInt(folder, "QMX_VERS");
            if (BelongsToRunningGeneration(ctx.program, qmx))
                lists.own << row.name;
            else if (qmx == otherGeneration)
                lists.other << row.name;
        } catch (const StoreError&) {
            // The mark is display text: the catalogue holds the name without it, so it has to come
            // off before a lookup.
            lists.own << row.name + " *"; // the mark tells that it cannot be read
        }
    }
    return lists;
}

// Checks the name, creates the node, stores its generation and opens it, in that order. A failed
// generation update is reported but does not stop the opening; the node exists by then.
bool NewDatabase(const AdminContext& ctx, const QString& name) {
    try {
        if (refuseTakenName(name, ctx.fb)) return false;
    } catch (const StoreError& e) {
        ctx.fb.Error(e.Message(), false);
        return false;
    }
    QString number;
    if (!CreateDatabase(true, number, QString(), name, ctx.fb)) return false;
    // The generation is stored before the opening, so the session reads the node as it will stay.
    try {
        FolderDatabase node(NodeFolderPath(number.toInt()));
        node.Exec(QStringLiteral("UPDATE GLOBAL SET QMX_VERS = ?"),
                  {ctx.program.IsSwitchSet(Switch::OlderGeneration) ? 5 : 7});
    } catch (const StoreError& e) {
        ctx.fb.Error(e.Message(), false);
    }
    return openNode(ctx, name);
}

// The source is looked up, the new name checked and an old source converted, all before the new
// node is created, so that the copy starts from the current structure.
bool CopyNodeDatabase(const AdminContext& ctx, const QString& source, const QString& name) {
    try {
        FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
        const CatalogueRow row = findRow(catalogue, source);
        if (!row.found || refuseTakenName(name, ctx.fb)) return false;
        if (!nodeStructureIsCurrent(ctx.program.Profile(), row.number, source, ctx.fb, ctx.watch))
            return false;
    } catch (const StoreError& e) {
        ctx.fb.Error(e.Message(), false);
        return false;
    }
    QString number;
    if (!CreateDatabase(false, number, source, name, ctx.fb)) {
        ctx.fb.Warning(Translate("Die Datenbank konnte nicht kopiert werden.") + "\n" + source, false);
        return false;
    }
    return openNode(ctx, name);
}

// Passes a chain of checks that can end it with the node kept: catalogue row, readable membership,
// lock, network and the user's consent. Held stands for a node locked elsewhere, so the caller can
// tell it from a refusal. Where a folder exists, nothing is removed until consent is given and
// beforeRemoval, if set, has run.
DeleteOutcome DeleteNodeDatabase(const AdminContext& ctx, const QString& entry,
                                 const std::function<void()>& beforeRemoval) {
    Feedback& fb = ctx.fb;
    try {
        FolderDatabase catalogue(WorkDataDir());
        const CatalogueRow row = findRow(catalogue, entry);
        if (!row.found) return DeleteOutcome::Kept;
        const QString folder = NodeFolderPath(row.number);
        // Without a folder there is no data to lose: the orphaned row goes without a question, and
        // the result is Deleted.
        if (!StoreFolderExists(folder)) {
            deleteRow(catalogue, row);
            return DeleteOutcome::Deleted;
        }
        const bool isCurrent = ctx.current && sameName(entry, ctx.current->Name());
        {
            // A pointer, because the lock is probed only when GLOBAL is there. The inner block
            // ends its life before the final return, so the handling of the current node's lock is
            // finished by then.
            std::unique_ptr<LockProbe> probe;
            const TablePresence global = TableInFolder(folder, QStringLiteral("GLOBAL"));
            if (global != TablePresence::Missing) {
                // A node whose membership cannot be read may belong to a network: it stays.
                const QString unknownMembership =
                    Translate(
                        "Die Datenbank kann nicht gelöscht werden, da nicht gelesen werden kann, ob sie "
                        "Bestandteil eines Netzes ist.") +
                    "\n" + entry;
                if (global == TablePresence::Unreadable) {
                    fb.Warning(unknownMembership, false);
                    return DeleteOutcome::Kept;
                }
                probe = std::make_unique<LockProbe>(folder, ctx);
                if (probe->HeldElsewhere()) return DeleteOutcome::Held;
                QString net;
                try {
                    net = globalText(folder, "NETZ");
                } catch (const StoreError& e) {
                    fb.Warning(unknownMembership + "\n" + e.Message(), false);
                    return DeleteOutcome::Kept;
                }
                const QString netFolder = netFolderOf(net);
                if (StoreFolderExists(netFolder)) {
                    fb.Warning(
                        Translate("Die Datenbank kann nicht gelöscht werden, da sie Bestandteil eines "
                                  "Netzes ist ! Bitte enfernen Sie diese zuerst aus dem jeweiligen Netz!") +
                            "\n" + entry + " / " + FirstLineOf(JoinPath(netFolder, "net.dat")),
                        false);
                    return DeleteOutcome::Kept;
                }
            }
            QString question;
            if (isCurrent) question = Translate("Die Datenbank ist zurzeit geöffnet.") + "\n";
            question += Translate("Sind Sie sicher, dass Sie die Datenbank löschen wollen?") + "\n" + entry;
            if (!fb.AskYes(question, true, MessageKind::Confirmation, false, QStringLiteral("DeleteNode")))
                return DeleteOutcome::Kept;
            if (beforeRemoval) beforeRemoval();
            // The current node's lock must not be taken again on its way out.
            if (isCurrent) {
                if (probe) probe->Forget();
                LeaveNoDatabase();
            }
            if (!removeNode(catalogue, row, folder, fb)) {
                fb.Warning(Translate("Die Datenbank konnte nicht gelöscht werden.") + "\n" + entry, false);
                // LeaveNoDatabase has been called for the current node, so it is opened anew by
                // name and no earlier session is passed.
                if (isCurrent) OpenNodeDatabase(ctx.program, {row.name, true, nullptr, ctx.watch}, fb);
                return DeleteOutcome::Kept;
            }
        }
        return DeleteOutcome::Deleted;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return DeleteOutcome::Kept;
    }
}

bool AppendToJournal(const QString& nodeFolder, const QStringList& lines) {
    return appendToJournal(nodeFolder, lines);
}

namespace {

// What a batch file of the node was before lines were added, to put it back when the rows could not follow.
class JournalMark {
public:
    JournalMark(const QString& nodeFolder, const QString& fileName)
        : path_(ResolvePath(JoinPath(nodeFolder, fileName))) {
        // The length is enough, since lines are added at the end; cutting back to it also drops a
        // line end that was put before the new lines.
        const QFileInfo info(path_);
        existed_ = info.exists();
        size_ = existed_ ? info.size() : 0;
    }
    // A file of 120 bytes that grew to 200 is cut to 120; one that did not exist before is
    // removed.
    bool Restore() const { return existed_ ? QFile::resize(path_, size_) : QFile::remove(path_); }

private:
    QString path_;
    bool existed_ = false;
    qint64 size_ = 0;
};

} // namespace

CommandResult ApplyWithJournal(FolderDatabase& db, const std::function<QStringList()>& change) {
    return ApplyWithNodeFile(db, QStringLiteral("DELTA.ZDV"), change);
}

// Keeps rows and command lines in step: change alters the rows inside a transaction and returns
// the lines, these are checked and written to the file, and the commit comes last. If the commit
// fails, the file is put back; if writing the file fails, the rows are not committed. A null
// change or an empty list of lines writes no file.
CommandResult ApplyWithNodeFile(FolderDatabase& db, const QString& fileName,
                                const std::function<QStringList()>& change) {
    if (db.IsReadOnly() || NodeHeldReadOnly(db.Folder()))
        return CommandResult::Failure(Translate("Die Datenbank ist schreibgeschützt.") + "\n" + db.Folder());
    // Inside another transaction the caller's commit would decide the rows after the journal is written.
    if (db.InTransaction())
        return CommandResult::Failure(QStringLiteral("ApplyWithJournal: a transaction is already open"));
    const QString folder = db.Folder();
    const bool journal = fileName.compare(QLatin1String("DELTA.ZDV"), Qt::CaseInsensitive) == 0;
    // Taken before change runs, while the file still has its old length.
    const JournalMark mark(folder, fileName);
    bool appended = false;
    const CommandResult result = Attempt([&] {
        Transaction transaction(db);
        const QStringList lines = change ? change() : QStringList();
        // All lines are checked before the file is touched, so a bad one leaves no earlier line
        // behind.
        for (const QString& line : lines) {
            const QString fault = CommandLineFault(line);
            if (!fault.isEmpty())
                throw StoreError(Translate("Die Zeile ist kein einzelnes AMO-Kommando:") + " \"" + line +
                                 "\"\n" + fault);
        }
        if (!lines.isEmpty()) {
            if (!appendToNodeFile(folder, fileName, lines))
                throw StoreError(journal
                                     ? Translate("DELTA.ZDV kann nicht geschrieben werden.") + "\n" + folder
                                     : Translate("Die Datei kann nicht geschrieben werden:") + " " +
                                           JoinPath(folder, fileName));
            // Set only after a complete write; a failed one left the file's old content in place
            // and needs no Restore.
            appended = true;
        }
        transaction.Commit();
    });
    // Restore runs only when the lines are in the file but the commit failed; if it succeeds, the
    // original error is returned.
    if (result || !appended || mark.Restore()) return result;
    return CommandResult::Failure(
        result.Error() + "\n" +
        (journal
             ? Translate("DELTA.ZDV konnte nicht zurückgesetzt werden.") + "\n" + folder
             : Translate("Die Datei konnte nicht zurückgesetzt werden:") + " " + JoinPath(folder, fileName)));
}

CommandResult ApplyWithJournal(FolderDatabase& db, const QStringList& lines,
                               const std::function<void()>& change) {
    return ApplyWithJournal(db, [&] {
        if (change) change();
        return lines;
    });
}

// Builds one command per active board. PREFIX 71 in a German node gives AENDERN-PERSI with
// RUFNU=7100. An empty list with an empty reason means that no board qualifies; a filled reason
// means that a name or a prefix was refused, and then no line is returned, not even those already
// built.
QStringList RenameCommandLines(const QString& nodeFolder, const QString& oldName, const QString& newName,
                               QString& reason) {
    reason.clear();
    for (const QString& name : {oldName, newName})
        if (!nameFitsCommand(name)) {
            reason = Translate("Der Name kann nicht in ein AMO-Kommando geschrieben werden:") + " \"" + name +
                     "\"";
            return {};
        }
    FolderDatabase node(nodeFolder, FolderDatabase::Mode::ReadOnly);
    int language = 0;
    try {
        language = int(node.QueryValue(QStringLiteral("SELECT AMO_LANG FROM GLOBAL")).toInt());
    } catch (const StoreError&) {
        language = 0; // unreadable counts as German
    }
    Query boards(node,
                 QStringLiteral("SELECT PREFIX FROM KRMB WHERE Status <> 0 AND Status < ? ORDER BY KRMB"));
    boards.SetParams({kStatusDeleted});
    boards.Open();
    QStringList lines;
    for (boards.First(); !boards.Eof(); boards.Next()) {
        const QString prefix = boards.FieldByName("PREFIX").AsString().trimmed();
        if (!isDigits(prefix)) {
            reason = Translate("Ungültige Vorwahl einer Baugruppe:") + " \"" + prefix + "\"";
            return {};
        }
        if (language != 0)
            lines << "CHANGE-PERSI:TYPE=NAME,STNO=" + prefix + "00,OLDNAME=\"" + oldName + "\",NEWNAME=\"" +
                         newName + "\";";
        else
            lines << "AENDERN-PERSI:TYP=NAME,RUFNU=" + prefix + "00,ALTNAME=\"" + oldName + "\",NEUNAME=\"" +
                         newName + "\";";
    }
    return lines;
}

namespace {

// Line 1 of the node's user.dat := name, the other lines kept; a node without one is left so.
bool renameInfoFile(const QString& folder, const QString& name) {
    const QString path = ResolvePath(JoinPath(folder, QStringLiteral("user.dat")));
    QStringList lines;
    if (!QFileInfo::exists(path)) return true;
    if (!ReadTextLines(path, lines)) return false;
    // An empty file gets its first line here, which lines[0] needs.
    if (lines.isEmpty()) lines << QString();
    lines[0] = name;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray content;
    for (const QString& line : lines)
        content += line.toUtf8() + "\r\n";
    return file.write(content) == content.size() && file.commit();
}

} // namespace

// The name stands in several places, changed in this order: the network's member row, the
// catalogue, user.dat, the journal and the open session. A database error in the first two ends
// the rename; once the catalogue has changed, failed writes to user.dat or the journal are only
// warnings and renamed is still true. A name that is empty, too long or has a forbidden character
// returns without a message.
RenameOutcome RenameNodeDatabase(const AdminContext& ctx, const QString& oldName, const QString& newName) {
    Feedback& fb = ctx.fb;
    RenameOutcome outcome;
    int bad = 0;
    if (newName.isEmpty() || newName.size() > kMaxDbNameLength || !CheckNameChars(newName, bad))
        return outcome;
    try {
        FolderDatabase catalogue(WorkDataDir());
        const CatalogueRow row = findRow(catalogue, oldName);
        if (!row.found) return outcome;
        // Only a change of case keeps the name of the node itself.
        if (!sameName(oldName, newName) && refuseTakenName(newName, fb)) return outcome;
        const QString folder = NodeFolderPath(row.number);
        if (TableInFolder(folder, QStringLiteral("KRMB")) != TablePresence::Present) {
            deleteRow(catalogue, row);
            outcome.missingNodeCaption =
                Translate("Inkonsistenz in ZDV.DB - Die Knoten-Daten existieren nicht.") + " " + oldName;
            return outcome;
        }
        // Lives to the end of the try block, so the lock of the current node is taken again only
        // after the changes are done.
        LockProbe probe(folder, ctx);
        if (probe.HeldElsewhere()) return outcome;

        QStringList lines;
        // Asked for nodes whose QMX_VERS is not 5. The answer decides about the command lines
        // alone; the database is renamed either way.
        if (globalInt(folder, "QMX_VERS") != 5 &&
            fb.AskYes(
                Translate("Soll auch die Pexon in der späteren Generierung diesen neuen Namen bekommen?"),
                true, MessageKind::Confirmation, false, QStringLiteral("RenameInPbx"))) {
            // A filled reason comes with no lines, so the journal step below is passed over by
            // itself.
            QString reason;
            lines = RenameCommandLines(folder, oldName, newName, reason);
            if (!reason.isEmpty())
                fb.Warning(reason + "\n" +
                               Translate("Die Anlage behält ihren Namen; die Datenbank wird umbenannt."),
                           false);
        }

        // The network's member row and the catalogue row change together or not at all.
        const QString net = globalText(folder, "NETZ");
        const QString netFolder = netFolderOf(net);
        bool memberRenamed = false;
        if (!netFolder.isEmpty() && FolderDatabase::Exists(netFolder)) {
            FolderDatabase netDb(netFolder);
            // Zero rows means the network does not know this name; then there is nothing to undo
            // later.
            memberRenamed = netDb.Exec(QStringLiteral("UPDATE NETNODE SET NodeName = ? WHERE NodeName = ?"),
                                       {newName, oldName}) > 0;
        }
        try {
            catalogue.Exec(QStringLiteral("UPDATE ZDV SET DB_NAME = ? WHERE DB_NAME = ? AND DB_COUNT = ?"),
                           {newName, row.name, row.number});
        } catch (const StoreError&) {
            // Catalogue and network are separate databases, so the member row is set back by a
            // second update. The rethrow hands the error to the outer handler, which shows it.
            if (memberRenamed) {
                FolderDatabase netDb(netFolder);
                netDb.Exec(QStringLiteral("UPDATE NETNODE SET NodeName = ? WHERE NodeName = ?"),
                           {oldName, newName});
            }
            throw;
        }
        SaveDBZdvNet();
        // The node's info file names it too: a backup carries it, and a load takes the name from it.
        if (!renameInfoFile(folder, newName))
            fb.Warning(Translate("Die Datei konnte nicht geschrieben werden:") + " " +
                           JoinPath(folder, QStringLiteral("user.dat")),
                       false);
        if (!lines.isEmpty() && !appendToJournal(folder, lines))
            fb.Warning(
                Translate("Die Namensänderung für die Pexon konnte nicht in DELTA.ZDV geschrieben werden.") +
                    "\n" + newName,
                false);
        // The open session holds the name itself and has to follow, or comparisons with its Name()
        // would still see the old one.
        if (ctx.current && sameName(ctx.current->Name(), oldName)) {
            ctx.current->SetName(newName);
            if (InstalledNodeDbWindow().SetDatabaseState) InstalledNodeDbWindow().SetDatabaseState(true);
        }
        outcome.renamed = true;
        return outcome;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return outcome;
    }
}

namespace {

// A node spread over media is spread from a snapshot, so the plan and the files agree.
int spreadNode(const QString& source, int number, const QString& name, const QString& medium,
               const AdminContext& ctx, SaveStateDisplay& display) {
    const QString staged = TempDir() + QStringLiteral("NodeSave/USER%1.DB").arg(number);
    // Stays -1 when the snapshot or the spreading raises StoreError; the caller reads a negative
    // value as failure.
    int disks = -1;
    try {
        CopyStoreFolder(source, staged);
        disks = SaveNetDbToFloppies(staged, name, false, MediumCapacity(ctx.program.Settings()), medium,
                                    ctx.fb, &display);
    } catch (const StoreError& e) {
        ctx.fb.Error(e.Message(), false);
    }
    // Removed after success and after a StoreError, so the staged copy does not fill the temporary
    // folder.
    QDir(TempDir() + QStringLiteral("NodeSave")).removeRecursively();
    return disks;
}

// germanText with the German UI, englishText with the English one, untranslated; nothing with another.
void tellBilingual(const AdminContext& ctx, const QString& germanText, const QString& englishText,
                   MessageKind kind) {
    if (ctx.program.LanguageIndex == 0)
        ctx.fb.Tell(kind, germanText, false);
    else if (ctx.program.LanguageIndex == 1)
        ctx.fb.Tell(kind, englishText, false);
}

} // namespace

// Each pass of the loop handles one name and removes it from toCopy once it is saved. On a medium,
// a node that does not fit may be put off in favour of a smaller one, so the order can differ from
// names. The first error or a stop ends the run; copied and destinations then still list what was
// completed, in matching order.
BackupResult BackupDatabases(const AdminContext& ctx, const QStringList& names, const QString& target,
                             SaveStateDisplay* given) {
    Feedback& fb = ctx.fb;
    const ProgramSettings& settings = ctx.program.Settings();
    BackupResult result;
    const QString root = WithoutTrailingSlash(target);
    std::unique_ptr<SaveStateDisplay> own;
    if (!given) own = NewSaveStateDisplay(names.size() > 1);
    SaveStateDisplay& display = given ? *given : *own;
    display.SetCaption(Translate("Datenbank sichern"));
    display.SetNetLabel(Translate("Datenbank:"));
    const bool medium = IsMediumFolder(root, settings);
    RemoveUnfinishedFolders(root);
    QStringList toCopy = names;
    QString dest;
    // j picks the node tried next. retry keeps dest for the next pass, since nothing was written
    // to it.
    int j = 0;
    bool retry = false;
    while (!result.failed && !result.cancelled && !toCopy.isEmpty()) {
        if (display.CancelRequested()) {
            fb.Inform(Translate("Bearbeitung abgebrochen"), false);
            result.cancelled = true;
            break;
        }
        display.SetLists(toCopy, result.copied);
        // Removing the last name can leave j behind the end; it then starts over at the front.
        if (j >= toCopy.size()) j = 0;
        const QString name = toCopy[j];
        display.SetNet(name);
        display.SetBar(0);
        QString source;
        int number = 0;
        try {
            FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
            const CatalogueRow row = findRow(catalogue, name);
            if (row.found) {
                number = row.number;
                source = NodeFolderPath(number);
            }
        } catch (const StoreError& e) {
            fb.Error(e.Message(), false);
            result.failed = true;
            break;
        }
        if (source.isEmpty() || !StoreFolderExists(source)) {
            // Gone since the list was shown.
            fb.Error(Translate("Fehler beim Öffnen der Datenbank") + ":\n" + name, false);
            result.failed = true;
            break;
        }
        if (!nodeStructureIsCurrent(ctx.program.Profile(), number, name, fb, ctx.watch)) {
            result.failed = true;
            break;
        }
        source = ResolvePath(source);
        if (!retry) dest = freeBackupFolder(root);
        retry = false;
        result.lastDestination = dest;
        const qint64 size = DirectorySize(source);
        const qint64 free = FreeBytesFor(root, settings);
        // A negative free value is not taken as a lack of space, and a target that is no medium is
        // not tested here: there the copy itself shows whether it fits.
        if (medium && free >= 0 && free < size) {
            if (MediumIsEmpty(root)) {
                if (spreadNode(source, number, name, root, ctx, display) < 0) {
                    fb.Inform(Translate("Das Sichern war nicht erfolgreich"), false);
                    result.failed = true;
                    break;
                }
                // The next name moves up to index j, so j stays.
                toCopy.removeAt(j);
                result.copied << name;
                // The medium itself is recorded, because dest was not used.
                result.destinations << root;
                continue;
            }
            // The medium holds something already: a smaller database may still fit on it.
            retry = true;
            // Example with 500000 bytes free, A of 900000 and B of 300000: A is put off, j becomes
            // 1 and B is saved. Back at 0, A is the last name left, so the user is asked for
            // another medium. Below 100000 free bytes no other node is tried first.
            if (free >= 100000 && j < toCopy.size() - 1) {
                ++j;
                continue;
            }
            Question insert;
            insert.text = Translate("Nicht genügend Speicherplatz auf der Diskette. Legen Sie eine leere "
                                    "Diskette ein.");
            insert.kind = MessageKind::Information;
            insert.buttons = BtnOk | BtnCancel;
            insert.focusButton = BtnOk;
            // Nobody there to change the medium: answered OK the same medium would be asked for forever.
            insert.defaultAnswer = BtnCancel;
            insert.translate = false;
            insert.key = QStringLiteral("InsertEmptyMedium");
            // After OK the same node is tried again on the medium now inserted; another answer
            // ends the loop through its condition.
            if (fb.Ask(insert) != BtnOk) result.cancelled = true;
            continue;
        }
        if (!medium) display.SetDiskLabel(Translate("Dateien kopiert:"));
        if (!QDir().mkpath(UnfinishedFolderName(dest))) {
            result.failed = true;
            tellBilingual(ctx,
                          QStringLiteral("Fehler beim Speichern der Datenbank. Bitte überprüfen Sie das "
                                         "Ziellaufwerk bzw.\nden verfügbaren Speicherplatz!"),
                          QStringLiteral("Error during database save. Please check the destination drive and "
                                         "the available disk space."),
                          MessageKind::Confirmation);
            break;
        }
        display.SetState(Translate("Die Dateien werden gesichert."));
        QStringList failed;
        // Built under a name of its own and renamed when whole: a kill leaves no USER<n>.DB half-made.
        const QString part = UnfinishedFolderName(dest);
        // finished is false only after a stop, while files that could not be copied are named in
        // failed. Both must be in order before the folder gets its final name.
        const bool finished = copyNodeFiles(source, part, display, failed);
        if (finished && failed.isEmpty() && !QDir().rename(part, dest)) failed << QFileInfo(dest).fileName();
        if (!finished || !failed.isEmpty()) {
            // A backup folder holds a whole node or nothing.
            RemoveDirectoryTree(part);
            // A stop is no error: it sets cancelled and lists no files.
            if (!finished) {
                result.cancelled = true;
                break;
            }
            result.failed = true;
            fb.Error(Translate("Diese Dateien konnten nicht gesichert werden:") + "\n" + name + ": " +
                         failed.join(QStringLiteral(", ")) + "\n" +
                         Translate("Datenbanksicherung abgebrochen."),
                     false);
            break;
        }
        toCopy.removeAt(j);
        result.copied << name;
        result.destinations << dest;
        // Back to the front, so that nodes put off for lack of space are tried again.
        j = 0;
    }
    display.SetLists(toCopy, result.copied);
    if (result.cancelled) {
        display.SetState(Translate("Datenbanksicherung abgebrochen.") + " --> " + result.lastDestination);
        fb.Inform(Translate("Datenbanksicherung abgebrochen."), false);
        display.Finish(true);
    } else {
        // After an error with several databases the window stays for reading.
        display.Finish(result.failed && names.size() > 1);
        if (!result.failed) fb.Inform(Translate("Datenbanksicherung beendet."), false);
    }
    return result;
}

} // namespace cordavo
