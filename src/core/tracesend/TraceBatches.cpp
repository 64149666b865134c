/*
 * Turns the trace settings stored for a board, node or network key into AMO batch files, and also
 * carries the same settings into the databases of a network's nodes. GenerateTraceBatches picks
 * the target, then runs WriteTraceBatchFile once for a board or node, or once per lockable member
 * of the network. That function keeps file and database in step: it writes a partial file through
 * TraceBatchWriter, renames it, then commits the Status marks that a later delta run reads.
 * WriteTraceNetwork and TraceSubscriberList walk the same member list, one to write and one to
 * read.
 */
#include "core/tracesend/TraceBatches.h"

#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/LiteralCommands.h"
#include "core/network/NetBoardNumber.h"
#include "core/trace/TraceTables.h"
#include "core/tracesend/TraceSubscribers.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/store/TableLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace cordavo {

// The block table below picks its templates by these numbers, so the build stops if one of them
// shifts.
static_assert(TplTR_GlobalConfig == 169 && TplTR_StatusRequest == 170 && TplTR_StopFilter == 171 &&
              TplTR_TraceFilter == 172);

namespace {

// The blocks of the trace area: template, first offset, entry width, entries, table.
struct TraceBlock {
    int Template;
    // Position of the block's first entry; entry i starts at Offset + Width * i.
    int Offset;
    int Width;
    int Entries;
    const char* Table;
    // Width times Entries, the span that a delta command covers for this block.
    int Length;
};
// The blocks lie end to end: 101 + 27 = 128, 128 + 280 = 408, 408 + 230 = 638, 638 + 240 = 878. A
// changed width or count therefore moves the offsets behind it and the total of 777 used by Board.
// The order must match trace_, because one index serves both.
const TraceBlock kBlocks[] = {
    {TplTR_GlobalConfig, 101, 27, 1, "TR_GLB", 27},
    {TplTR_TraceFilter, 128, 14, kTraceFilterCount, "TR_TF", 280},
    {TplTR_StopFilter, 408, 46, kStopFilterCount, "TR_SF", 230},
    {TplTR_StatusRequest, 638, 12, kStatusRequestCount, "TR_STAT", 240},
};

// Binds one generator to the record sets of one database and sends boards through it. The
// generator's resources hold plain pointers to these record sets, so a template reads whatever row
// Board and Position have set up beforehand.
class TraceBatchWriter {
public:
    TraceBatchWriter(FolderDatabase& db, GenerationRequest& request) : db_(db), request_(request) {
        gen_.SetFeedback(&request.Fb);
        gen_.EnterVarForm.Prompt = request.PromptVariable;
        krmb_ = std::make_unique<RecordSet>(db_, QStringLiteral("KRMB"));
        global_ = std::make_unique<RecordSet>(db_, QStringLiteral("GLOBAL"));
        // Same order as kBlocks: Position takes trace_[b] for block b, and the resources below are
        // assigned by the same index.
        for (const char* t : {"TR_GLB", "TR_TF", "TR_SF", "TR_STAT"})
            trace_.push_back(std::make_unique<RecordSet>(db_, QLatin1String(t)));
        // GLOBAL must be open and on its first row before the language, the version and the
        // template set are read from it; it stays open for the templates.
        global_->Open();
        global_->First();
        language_ = int(global_->FieldByName("AMO_LANG").AsInteger());
        TGenResourcen& res = gen_.Res;
        res.Context = ContextGeneration;
        res.Switches = request.Switches;
        res.TableKRMB = krmb_.get();
        res.TableGlobal = global_.get();
        res.TableTraceGlobal = trace_[0].get();
        res.TableTraceFilter = trace_[1].get();
        res.TableStopFilter = trace_[2].get();
        res.TableTraceStatus = trace_[3].get();
        res.QmxVersion = quint8(global_->FieldByName("QMX_VERS").AsInteger());
        res.AmoLanguage = quint8(language_);
        for (int i = 0; i < 3; ++i)
            res.StatusTypeCodes[i] = {QLatin1String(StatusTypeNames()[i].first), StatusTypeNames()[i].second};
        gen_.Templates = NodeTemplateSet(*global_);
    }

    TGenerateParam& Gen() { return gen_; }

    // Writes one board's commands. The board selects the KRMB row, while the key selects the trace
    // rows, so with a node or network key several boards receive the same settings. A full run
    // writes all four blocks and one closing command; a delta run skips blocks in step and closes
    // the others one by one.
    void Board(bool delta, int board, int key, bool last) {
        krmb_->Close();
        krmb_->SetFilter(QStringLiteral("KRMB = ?"), {board});
        krmb_->Open();
        krmb_->First();
        for (int b = 0; b < 4; ++b) {
            const TraceBlock& block = kBlocks[b];
            if (delta && InStep(block, key)) continue;
            for (int i = 0; i < block.Entries; ++i) {
                // For entry 2 of TR_TF this is 128 + 14 * 2 = 156; the last TR_STAT entry, 19,
                // starts at 638 + 12 * 19 = 866 and ends at 877.
                gen_.Res.TracePosition = block.Offset + block.Width * i;
                // A block with a single entry is looked up by key alone, which -1 tells Position.
                Position(b, key, block.Entries > 1 ? i : -1);
                gen_.ProcessTemplate(block.Template);
            }
            if (delta) {
                Execute(block.Offset, block.Length);
                // Marked at the last board only: the Status belongs to the key, not the board, so
                // marking it earlier would make InStep skip this block for the boards still to
                // come.
                if (last)
                    db_.Exec(QStringLiteral("UPDATE %1 SET Status = 1 WHERE BRQ = ?").arg(block.Table),
                             {key});
            }
        }
        if (!delta) {
            // One command for all four blocks: 27 + 280 + 230 + 240 = 777, from 101 to 877.
            Execute(101, 777);
            // May run after the first board already, since a full run never asks InStep.
            SetTraceKeyStatus(db_, key, 1);
        }
        for (auto& t : trace_)
            t->Close();
        krmb_->Close();
        krmb_->SetFilter(QString());
    }

private:
    // True when no row of the key is pending, which includes a key without rows. NULL needs its
    // own test because in SQL NULL <> 1 is not true, and such rows would otherwise count as sent.
    bool InStep(const TraceBlock& block, int key) {
        return db_.QueryValue(QStringLiteral(
                                  "SELECT COUNT(*) FROM %1 WHERE BRQ = ? AND (Status IS NULL OR Status <> 1)")
                                  .arg(QLatin1String(block.Table)),
                              {key})
                   .toInt() == 0;
    }
    // Closes the table and opens it again on the row of the key, and of the index unless that is
    // negative, so that the next template reads this entry.
    void Position(int table, int key, int index) {
        RecordSet& t = *trace_[table];
        t.Close();
        if (index < 0)
            t.SetFilter(QStringLiteral("BRQ = ?"), {key});
        else
            t.SetFilter(QStringLiteral("BRQ = ? AND Filter_Index = ?"), {key, index});
        t.Open();
        t.First();
    }
    // Writes the command that makes the card take over length positions from offset on. It needs
    // the KRMB row set by Board; without one, LTU and slot are empty. An empty command raises an
    // error, which ends the whole batch rather than leaving a board without its command.
    void Execute(int offset, int length) {
        const QString ltu = krmb_->IsEmpty() ? QString() : krmb_->FieldByName("LTU").AsString();
        const QString slot = krmb_->IsEmpty() ? QString() : krmb_->FieldByName("SLOT").AsString();
        const QString command =
            BuildCdacReadCommand(language_, ltu, slot, QString::number(offset), QString::number(length));
        if (command.isEmpty())
            throw std::runtime_error(
                (Translate("Der Ausführungsbefehl der Karte kann nicht gebildet werden:") + " LTU " + ltu +
                 ", " + Translate("Steckplatz") + " " + slot)
                    .toStdString());
        gen_.WriteLine(command);
    }

    FolderDatabase& db_;
    GenerationRequest& request_;
    TGenerateParam gen_;
    std::unique_ptr<RecordSet> krmb_, global_;
    std::vector<std::unique_ptr<RecordSet>> trace_;
    int language_ = 0;
};

// The boards a node-wide batch covers; entries with a negative key are not single boards and are
// left out.
QList<int> NodeBoards(FolderDatabase& db) {
    QList<int> boards;
    for (const TraceBoardEntry& e : TraceBoardEntries(db))
        if (e.Key >= 0) boards << e.Key;
    return boards;
}

QString ReadOnlyText(const QString& folder) {
    return Translate("Die Datenbank ist schreibgeschützt.") + "\n" + QDir::toNativeSeparators(folder);
}

// One node to work on. The name is empty when TraceSubscriberList wraps the node's own folder, and
// the folder can be empty, which LockMember rejects.
struct Member {
    QString Name;
    QString Folder;
};

// The members of the open node's network in NETNODE order; false (told) when there is none to read.
bool NetworkMembers(const QString& nodeFolder, QList<Member>& members, Feedback& fb) {
    // Read-only, as the node and network databases are just looked up here. A StoreError passes
    // through to the caller, which tells it.
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const QString net = db.QueryValue(QStringLiteral("SELECT NETZ FROM GLOBAL")).toString().trimmed();
    const QString netFolder = NetworkFolder(net);
    if (netFolder.isEmpty() || !FolderDatabase::Exists(netFolder)) {
        fb.Error(Translate("Die Netzdatenbank der Anlage wurde nicht gefunden:") + " " + net, false);
        return false;
    }
    RecordSet nodes(netFolder, QStringLiteral("NETNODE"), true);
    nodes.Open();
    for (nodes.First(); !nodes.Eof(); nodes.Next())
        members << Member{nodes.FieldByName("NodeName").AsString(),
                          MemberNodeFolder(nodes.FieldByName("NodeCount").AsString())};
    return true;
}

// The member is written under its lock: false (told) when it is missing or another copy holds it.
bool LockMember(const Member& m, TableLock& lock, Feedback& fb) {
    if (m.Folder.isEmpty() || !FolderDatabase::Exists(m.Folder)) {
        fb.Error(Translate("Die Datenbank der Anlage fehlt:") + " " + m.Name, false);
        return false;
    }
    // The read-only test comes first, so no lock is tried on a node already held that way. The
    // lock belongs to the caller and must live until the member's writing is done.
    if (NodeHeldReadOnly(m.Folder) || !lock.TryAcquire(ResolvePath(m.Folder), QStringLiteral("GLOBAL"))) {
        fb.Warning(Translate("Die Anlage ist in einem anderen Programm geöffnet und wird ausgelassen:") +
                       " " + m.Name,
                   false);
        return false;
    }
    return true;
}

} // namespace

// The comment head of a batch. Locations are matched to filters by position, and a missing one
// gives an empty text; index 7 is shown as 07.
QStringList TraceSummaryLines(const TraceSummary& s, const QStringList& locations) {
    QStringList lines{QStringLiteral("// ***** Trace Settings Summary *****"),
                      "// " + s.BoardCaption + " = " + s.BoardText};
    for (const auto& [caption, value] : s.Globals)
        lines << "// " + caption + "  " + value;
    if (s.FiltersActive) {
        lines << "// " + s.FilterCaption + " : ";
        for (int i = 0; i < kTraceFilterCount; ++i)
            lines << "// " + s.IndexCaption + " " + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) +
                         "  " + s.LocationCaption + " " + locations.value(i);
    } else {
        lines << "// " + s.FilterCaption + " is OFF ";
    }
    lines << QStringLiteral("// *****      Summary End       *****");
    return lines;
}

// Makes a node or board name usable as a file name: control characters and those reserved in paths
// become underscores, so "A/B:1" in a delta run gives BRQTracer_Delta_A_B_1.amo. A name that is
// empty or consists of dots becomes a single underscore.
QString TraceBatchFileName(bool delta, const QString& name) {
    QString part = name.trimmed();
    for (QChar& c : part)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:?|<>*\"").contains(c)) c = u'_';
    if (part.isEmpty() || part.count(u'.') == part.size()) part = QStringLiteral("_");
    return (delta ? QStringLiteral("BRQTracer_Delta_") : QStringLiteral("BRQTracer_First_")) + part + ".amo";
}

bool TraceNodeWritable(const QString& nodeFolder, Feedback& fb) {
    if (!NodeHeldReadOnly(nodeFolder)) return true;
    fb.Error(ReadOnlyText(nodeFolder), false);
    return false;
}

// Writes one batch file for the key; an empty board list means all boards of the node. Returns
// false after telling the error and removing the partial file.
bool WriteTraceBatchFile(const QString& nodeFolder, const QString& file, int key, bool delta,
                         const QList<int>& boards, const TraceSummary& summary, GenerationRequest& request) {
    // The batch grows under this name, so a failed run does not leave a half-written file under
    // the chosen one.
    const QString partial = file + ".part";
    // Compared in the handler to see whether the failure has been told on the way, as OpenFile
    // does.
    const qsizetype errorsBefore = ErrorsTold(request.Fb);
    bool outputOpen = false;
    std::unique_ptr<TraceBatchWriter> writer;
    try {
        FolderDatabase db(nodeFolder);
        Transaction tx(db);
        // Runs inside the transaction and before the boards and filter locations are read, so that
        // these see the fixed rows.
        FixTraceRows(db, TraceBoardEntries(db));
        const QList<int> covered = boards.isEmpty() ? NodeBoards(db) : boards;
        QStringList locations;
        for (int i = 0; i < kTraceFilterCount; ++i)
            locations << ReadTraceFilter(db, key, i).Location;
        writer = std::make_unique<TraceBatchWriter>(db, request);
        TGenerateParam& gen = writer->Gen();
        gen.HoldTemplates(true);
        gen.SetOutputFile(partial);
        if (!gen.OpenFile(1)) throw TextFileError(0, partial); // told by OpenFile
        outputOpen = true;
        for (const QString& line : TraceSummaryLines(summary, locations))
            gen.WriteLine(line);
        GenerateMacroPrompt(gen);
        for (int i = 0; i < covered.size(); ++i)
            writer->Board(delta, covered[i], key, i == covered.size() - 1);
        // Cleared before the close, so that a close that throws is not tried a second time in the
        // handler.
        outputOpen = false;
        gen.CloseFile(1);
        if (!RenameOnto(partial, file))
            throw std::runtime_error(
                (Translate("Die Datei kann nicht geschrieben werden:") + " " + QDir::toNativeSeparators(file))
                    .toStdString());
        // Comes after the rename: if the file cannot be put in place, the Status marks are not
        // committed and the next delta run still finds the changes pending.
        tx.Commit();
    } catch (const std::exception& e) {
        // A store error is told in any case; another exception only if nothing was told since the
        // start, which avoids a second message for the same failure.
        if (dynamic_cast<const StoreError*>(&e) || ErrorsTold(request.Fb) == errorsBefore)
            request.Fb.Error(QString::fromUtf8(e.what()), false);
        if (outputOpen && writer) {
            try {
                writer->Gen().CloseFile(1);
            } catch (const std::exception&) {
                // The batch failed already: a failing close adds nothing.
            }
        }
        QFile::remove(partial);
        return false;
    }
    return true;
}

// In the outcome, Chosen false means that the run ended before a target was picked, while Chosen
// true with Ok false means that something failed or was left out afterwards.
TraceBatchOutcome GenerateTraceBatches(TraceBatchRequest& r) {
    TraceBatchOutcome out;
    Feedback& fb = r.Gen.Fb;
    if (!TraceNodeWritable(r.NodeFolder, fb)) return out;
    if (r.Key != kNetworkKey) {
        FileRequest choice;
        choice.mode = FileRequest::Mode::Save;
        choice.directory = r.StartFolder;
        choice.fileName = TraceBatchFileName(
            r.Delta, r.Key == kNodeKey ? r.NodeName : QStringLiteral("BRQ") + QString::number(r.Key));
        choice.filter = QStringLiteral("AMO (*.amo)");
        QString file = r.Gen.ChosenFile(choice);
        if (file.isEmpty()) return out;
        out.Chosen = true;
        // A name typed without a suffix gets the AMO one; any other suffix is kept.
        if (QFileInfo(file).suffix().isEmpty()) file += ".amo";
        r.Gen.RememberBatchFolder(file);
        // The empty list stands for the whole node, a list of one for a single board.
        const QList<int> boards = r.Key == kNodeKey ? QList<int>() : QList<int>{r.Key};
        if (!WriteTraceBatchFile(r.NodeFolder, file, r.Key, r.Delta, boards, r.Summary, r.Gen)) return out;
        out.Files << file;
        out.Ok = true;
        fb.Inform(Translate("Der Stapel wurde in die Datei geschrieben:") + " " +
                      QDir::toNativeSeparators(file),
                  false);
        return out;
    }
    QString folder =
        r.ChooseFolder
            ? r.ChooseFolder(Translate("Zielverzeichnis für die generierten AMO-Stapel"), r.StartFolder)
            : QString();
    if (folder.isEmpty()) return out;
    out.Chosen = true;
    if (!folder.endsWith(u'/')) folder += u'/';
    if (r.Gen.Settings) r.Gen.Settings->WriteString("SavePath", "Stapel", folder);
    QList<Member> members;
    try {
        if (!NetworkMembers(r.NodeFolder, members, fb)) return out;
    } catch (const StoreError& e) {
        fb.Error(QString::fromUtf8(e.what()), false);
        return out;
    }
    // A member that is locked, missing or fails does not stop the others; it just turns the final
    // result to false, and Files lists those that were written.
    bool all = true;
    for (const Member& m : members) {
        // Declared inside the loop, so that each member has its own lock, held across the writing
        // of its file and Status marks.
        TableLock lock;
        if (!LockMember(m, lock, fb)) {
            all = false;
            continue;
        }
        const QString file = folder + TraceBatchFileName(r.Delta, m.Name);
        if (WriteTraceBatchFile(m.Folder, file, kNetworkKey, r.Delta, {}, r.Summary, r.Gen))
            out.Files << file;
        else
            all = false;
    }
    out.Ok = all;
    fb.Inform(Translate("Generierung abgeschlossen"));
    return out;
}

// Applies the given write to each member in a transaction of its own, so a failure in one leaves
// the others' changes in place. Returns true only when all members were written. Written and
// Skipped are added to and not reset, so the outcome should be passed in fresh.
bool WriteTraceNetwork(const QString& nodeFolder, const std::function<void(FolderDatabase&)>& write,
                       Feedback& fb, TraceNetworkWrite* outcome) {
    TraceNetworkWrite local;
    TraceNetworkWrite& o = outcome ? *outcome : local;
    QList<Member> members;
    try {
        if (!NetworkMembers(nodeFolder, members, fb)) return false;
    } catch (const StoreError& e) {
        fb.Error(QString::fromUtf8(e.what()), false);
        return false;
    }
    o.Members = int(members.size());
    for (const Member& m : members) {
        TableLock lock;
        if (!LockMember(m, lock, fb)) {
            o.Skipped << m.Name;
            continue;
        }
        try {
            FolderDatabase db(m.Folder);
            Transaction tx(db);
            // The trace rows are put in order first, so that the callback works on fixed rows;
            // both belong to the same transaction.
            FixTraceRows(db, TraceBoardEntries(db));
            write(db);
            tx.Commit();
            // Counted after the commit, so a member whose commit fails appears in Skipped instead.
            ++o.Written;
        } catch (const StoreError& e) {
            // Store errors end just this member; an exception of another kind from the callback
            // leaves the function.
            fb.Error(m.Name + ": " + QString::fromUtf8(e.what()), false);
            o.Skipped << m.Name;
        }
    }
    return o.Written == o.Members;
}

namespace {

// Appends the users with a port, for one board or, with a negative number, for the whole node. The
// capacity is tested against the shared list, so it limits the total over all members and not the
// share of one.
void AddSubscribers(const QString& folder, int board, QList<TraceSubscriber>& list) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    RecordSet users(db, QStringLiteral("USER"));
    // As in InStep, NULL is tested by itself, because the comparison alone would drop users
    // without a Status.
    QString where = QStringLiteral("(Status < 16384 OR Status IS NULL) AND Port IS NOT NULL AND Port <> 0");
    QVariantList params;
    if (board >= 0) {
        where += QStringLiteral(" AND KRMB = ?");
        params << board;
    }
    users.SetFilter(where, params);
    users.Open();
    for (users.First(); !users.Eof() && list.size() < kTraceSubscriberCapacity; users.Next())
        list << TraceSubscriber{users.FieldByName("Rufnummer").AsString(),
                                users.FieldByName("Port").AsString(), users.FieldByName("KRMB").AsString()};
}

} // namespace

// The key decides the range: a board key gives that board's users, the node key the whole node's,
// the network key those of all members until the list is full. Errors are told and the list
// returned with what was read so far, so a short or empty list can also mean a failure.
QList<TraceSubscriber> TraceSubscriberList(const QString& nodeFolder, int key, Feedback& fb) {
    QList<TraceSubscriber> list;
    QList<Member> members;
    try {
        if (key != kNetworkKey)
            members << Member{QString(), nodeFolder};
        else if (!NetworkMembers(nodeFolder, members, fb))
            return list;
    } catch (const StoreError& e) {
        fb.Error(QString::fromUtf8(e.what()), false);
        return list;
    }
    for (const Member& m : members) {
        if (list.size() >= kTraceSubscriberCapacity) break;
        try {
            // A negative key, for node or network, becomes -1 and lifts the board condition.
            AddSubscribers(m.Folder, key >= 0 ? key : -1, list);
        } catch (const StoreError& e) {
            fb.Error((m.Name.isEmpty() ? QString() : m.Name + ": ") + QString::fromUtf8(e.what()), false);
        }
    }
    return list;
}

} // namespace cordavo
