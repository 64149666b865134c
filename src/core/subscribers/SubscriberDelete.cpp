/*
 * Deletes subscribers by journalling delete commands and then marking their rows. For a single
 * subscriber, PlanSubscriberDelete first classifies the row and words the question or refusal;
 * DeleteSubscriber then carries out the confirmed plan after checking it against the tables again.
 * The board and node deletions work without a plan. All three pass a body to Deletion::Run, which
 * opens the generator, keeps the journal lines alive and applies rows and lines together. Inside a
 * body, commands come before marks, because the lookups of masters and slaves see live rows only.
 */
#include "core/subscribers/SubscriberDelete.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/subscribers/SubscriberDisplay.h"
#include "core/subscribers/SubscriberJournal.h"
#include "core/subscribers/SubscriberMove.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberRecords.h"
#include "core/subscribers/SubscriberTools.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

constexpr const char* kSureQuestion = TrNoop("Sind Sie sicher, dass Sie diesen Teilnehmer löschen wollen?");

// The PBX holds every subscriber a generation has sent, also one changed since (Status 2): its delete
// commands are needed. A new one (Status 0) never reached it.
bool KnownToPbx(int status) {
    // The upper bound leaves out rows already marked: marking adds kSubscriberDeleted to Status,
    // so their sum is no longer below it.
    return status > 0 && status < kSubscriberDeleted;
}

// A copy of the columns a deletion needs, taken before marking changes the row, so commands, PIN
// release and the returned numbers still use the original values. hasPort records whether Port
// holds any text; DeleteAllSubscribers uses it to choose between master commands and registration
// commands.
struct Row {
    QString number;
    int board = 0;
    bool hasPort = false;
    int port = 0;
    int master = 0;
    int status = 0;
    bool dummy = false;
    QString cordlessPin, pbxPin;
};

// where is joined to the live condition as SQL text with AND, so an OR inside it would need its
// own brackets; values belong in params. The list is complete before it is returned, which lets
// callers change USER while they walk through it.
QList<Row> LiveRows(FolderDatabase& db, const QString& where, const QVariantList& params) {
    Query q(db, QStringLiteral("SELECT Rufnummer, KRMB, Port, Master, Status, Dummy, QMX_PIN, Pexon_PIN FROM "
                               "USER WHERE ") +
                    kLiveSubscriber + QStringLiteral(" AND ") + where +
                    QStringLiteral(" ORDER BY Rufnummer"));
    q.SetParams(params);
    q.Open();
    QList<Row> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        Row r;
        r.number = q.FieldByName("Rufnummer").AsString().trimmed();
        r.board = int(q.FieldByName("KRMB").AsInteger());
        r.hasPort = !q.FieldByName("Port").AsString().trimmed().isEmpty();
        r.port = int(q.FieldByName("Port").AsInteger());
        r.master = int(q.FieldByName("Master").AsInteger());
        r.status = int(q.FieldByName("Status").AsInteger());
        r.dummy = q.FieldByName("Dummy").AsInteger() == 1;
        r.cordlessPin = q.FieldByName("QMX_PIN").AsString().trimmed();
        r.pbxPin = q.FieldByName("Pexon_PIN").AsString().trimmed();
        rows << r;
    }
    return rows;
}

std::optional<Row> LiveRow(FolderDatabase& db, const QString& number) {
    const QList<Row> rows = LiveRows(db, QStringLiteral("Rufnummer = ?"), {number});
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}

// The live subscriber of the other role on the row's port.
std::optional<Row> PortPartner(FolderDatabase& db, const Row& row, int master) {
    // master is the role looked for, not the row's own: for a master on board 3, port 100, a call
    // with 0 searches KRMB 3, Port 100, Master 0. Should several rows match, the first by
    // Rufnummer is taken.
    const QList<Row> rows =
        LiveRows(db, QStringLiteral("KRMB = ? AND Port = ? AND Master = ?"), {row.board, row.port, master});
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}

// One deletion: the node's tables of one transaction, a generator on them and the journal lines.
class Deletion {
public:
    explicit Deletion(const SubscriberAcceptContext& context) : context_(context), db_(context.folder) {}
    // Runs before the members are destroyed, so the generator lets go of its tables while db_
    // still exists.
    ~Deletion() { gen_.CloseResources(); }

    // Runs body once the generator's tables are open. A body gives up by raising StoreError: the
    // result then has deleted false and the error as its message. The helpers that journal
    // something use lines_, which exists only while body runs, so they must not be called outside
    // it.
    DeletedSubscribers Run(const std::function<void()>& body) {
        DeletedSubscribers out;
        if (context_.readOnly) {
            out.message = Translate("Die Datenbank ist schreibgeschützt.");
            return out;
        }
        if (!gen_.OpenResources(context_.folder, ContextSubscriber)) {
            out.message = context_.folder + ": USER, GLOBAL, KRMB, BS";
            return out;
        }
        gen_.Res.VirtualNumbering = context_.virtualNumbering;
        const CommandResult done = ApplyWithJournal(db_, [&] {
            lines_ = std::make_unique<JournalLines>(gen_);
            body();
            return lines_->Take();
        });
        lines_.reset();
        out.deleted = done.Ok();
        if (!done) out.message = done.Error();
        return out;
    }

    FolderDatabase& Db() { return db_; }

    // The delete commands of one row the PBX knows.
    void Commands(const Row& row, const QString& masterNumber) {
        if (!KnownToPbx(row.status)) return;
        // Number and MasterNumber are state shared by all rows of the run. Both are set anew for
        // each row, otherwise the commands would be composed with the numbers of the row before.
        gen_.Res.Number = row.number;
        gen_.Res.MasterNumber = masterNumber;
        SubscriberDeleteCommands(*lines_, gen_, context_.folder, row.board, row.master, row.port);
    }

    // WriteMasterDeleteCommands: a master's slave first, then the master (a dummy through the dummy pool).
    void MasterCommands(const Row& master) {
        // Callers pass every row they find. A slave is skipped here because the master on its port
        // brings it along; without this test its commands would be journalled twice.
        if (master.master != 1) return;
        if (const std::optional<Row> slave = PortPartner(db_, master, 0)) Commands(*slave, master.number);
        if (master.dummy) {
            if (KnownToPbx(master.status)) DummyMasterOf(master.board, master.port);
            return;
        }
        Commands(master, master.number);
    }

    // Template 64 for the board: its last port from the next free one (less one while the row is live).
    void LastPortLine(int board, int less) {
        // With 120 as the highest live port, the next free one is 121. A caller that has not yet
        // marked the row on port 120 passes 1 and gets 120; a caller that has already marked its
        // rows passes 0.
        gen_.Res.NextFreePort = NextFreePortOf(board) - less;
        // Called for its effect on the cursor: the generator's board table has to stand on this
        // board before the template is written.
        Board(board);
        lines_->Template(TplSETLPORT);
    }

    // Board record 1 -> 8 before the commands of one deleted subscriber.
    void BoardTouched(int board) {
        RecordSet& boards = Board(board);
        // Only a Status of exactly 1 is changed; any other value stays as it is.
        if (!boards.IsEmpty() && boards.FieldByName("Status").AsInteger() == 1) {
            boards.Edit();
            boards.FieldByName("Status").SetAsInteger(8);
            boards.Post();
        }
    }

    // The base-station data (1) or B-channel trace (2) role the deleted subscriber held on its board.
    void DropDataPortRole(int board, int role) {
        RecordSet& boards = Board(board);
        if (boards.IsEmpty()) return;
        boards.Edit();
        // role is 1 or 2 here: DiagnosisRole yields 0, 1 or 2, and the caller does not come here
        // with 0.
        if (role == 1) {
            boards.FieldByName("BS_DATA_PORT").Clear();
            boards.FieldByName("BS_DATA_RUFNR").Clear();
            boards.Post();
            // Written after the Post, when the board record no longer names a data port.
            lines_->Template(TplBSTracerPort);
            if (boards.FieldByName("Status").AsInteger() > 0) {
                SetRecordStatus(boards, 2);
                SetRecordStatus(boards, 256);
            }
        } else {
            // A released trace port is stored as "000", whereas the data-port fields above are
            // emptied.
            boards.FieldByName("B_KANAL_PORT").SetAsString(QStringLiteral("000"));
            boards.Post();
            SetRecordStatus(boards, 256);
        }
    }

    // A failure is raised rather than returned, so it ends the body and with it the whole
    // deletion, including the rows already marked in this run.
    void DummyMasterOf(int board, int port) {
        if (!DeleteDummySubscriber(*lines_, gen_, db_, context_.folder, board, port))
            throw StoreError(Translate("Der Dummy-Teilnehmer konnte nicht gelöscht werden."));
    }

    void NodeChanged() {
        // Refresh and First put the table on the current state of its first row before the flag is
        // set. Without a GLOBAL table nothing is flagged.
        if (RecordSet* global = gen_.Res.TableGlobal) {
            global->Refresh();
            global->First();
            SetRecordStatus(*global, 2);
        }
    }

    void RegistrationCommands(const Row& row) {
        // DeleteRegUserAMO takes the number from the generator, so it has to be set first.
        gen_.Res.Number = row.number;
        DeleteRegUserAMO(*lines_, gen_, context_.folder);
    }

    QList<int> Boards() {
        QList<int> boards;
        Query q(db_, QStringLiteral("SELECT KRMB FROM KRMB ORDER BY KRMB"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            boards << int(q.FieldByName("KRMB").AsInteger());
        return boards;
    }

private:
    // One above the highest live port, not the first gap: live ports 88, 90 and 95 give 96. Port
    // 152 is left out, as the deregistration subscriber may sit there and would push the result to
    // 153. With no live row max() is NULL and the result is 88.
    int NextFreePortOf(int board) {
        const QVariant highest = db_.QueryValue(
            QStringLiteral("SELECT max(Port) FROM USER WHERE KRMB = ? AND Port < 152 AND ") + kLiveSubscriber,
            {board});
        return highest.isValid() && !highest.isNull() ? highest.toInt() + 1 : 88;
    }

    // The generator's board table on board, as the tables are now.
    RecordSet& Board(int board) {
        // The table and its cursor are shared: the next call for another board moves every
        // reference returned earlier. Usable only after Run has opened the generator's resources.
        RecordSet& boards = *gen_.Res.TableKRMB;
        boards.Refresh();
        boards.FindKey({board});
        return boards;
    }

    const SubscriberAcceptContext& context_;
    FolderDatabase db_;
    TGenerateParam gen_;
    std::unique_ptr<JournalLines> lines_;
};

// Works on the copied rows, since the PINs to release are those read before the deletion. Without
// a registry nothing is done.
void Release(UsedPins* registry, const QList<Row>& rows) {
    if (!registry) return;
    for (const Row& r : rows)
        ReleasePins(*registry, r.cordlessPin, r.pbxPin);
}

} // namespace

// Only reads, and lets a StoreError pass to the caller. The tests run from the special subscribers
// to the ordinary ones, so a refusal is found before a question is worded. Without a live row the
// plan stays None, with neither refusal nor question.
DeletePlan PlanSubscriberDelete(const SubscriberAcceptContext& node, const QString& number) {
    DeletePlan plan;
    plan.number = number;
    FolderDatabase db(node.folder, FolderDatabase::Mode::ReadOnly);
    const std::optional<Row> row = LiveRow(db, number);
    if (!row) return plan;
    plan.board = row->board;
    plan.port = row->port;
    if (row->board == 0) {
        plan.kind = DeleteKind::Registration;
        plan.refusal = Translate("Der Registrierteilnehmer kann nicht gelöscht werden.");
        return plan;
    }
    const int ports =
        db.QueryValue(QStringLiteral("SELECT Comm_Anz FROM KRMB WHERE KRMB = ?"), {row->board}).toInt();
    // A slave on port 88 is refused under any rules. Port 152 is refused only when the rules allow
    // ports above 151 and the board reaches it: a Comm_Anz of 152 refuses, while with 151 the row
    // is treated like any other.
    if ((row->port == 88 && row->master == 0) ||
        (node.rules.portsAbove151 && row->port == 152 && ports > 151)) {
        plan.kind = DeleteKind::Deregistration;
        plan.refusal = Translate("Der Deregistrierteilnehmer kann nicht gelöscht werden.");
        return plan;
    }
    if (row->master != 1) {
        plan.kind = DeleteKind::Slave;
        plan.question = Translate(kSureQuestion);
        return plan;
    }
    const std::optional<Row> slave = PortPartner(db, *row, 0);
    if (!slave) {
        plan.kind = DeleteKind::Master;
        plan.question = Translate(kSureQuestion);
        return plan;
    }
    // The slave was looked up on the master's own port, so this asks whether the master itself
    // sits on port 88.
    if (slave->port == 88) {
        plan.kind = DeleteKind::MasterOfDereg;
        plan.refusal =
            Translate("Dieser Teilnehmer kann nicht gelöscht werden, da der Deregistrierteilnehmer auf "
                      "diesem Port eingerichtet ist.");
        return plan;
    }
    plan.kind = DeleteKind::MasterWithSlave;
    plan.slaveNumber = slave->number;
    plan.question =
        Translate("Dieser Teilnehmer ist ein MASTER-Teilnehmer. Wird dieser Teilnehmer gelöscht, so "
                  "wird auch der SLAVE-Teilnehmer (Rufnummer:") +
        slave->number + Translate(") gelöscht.") + "\r\n" + Translate(kSureQuestion);
    return plan;
}

DeletedSubscribers DeleteSubscriber(const SubscriberAcceptContext& context, const DeletePlan& plan,
                                    UsedPins* registry) {
    const bool deletable = plan.kind == DeleteKind::Slave || plan.kind == DeleteKind::Master ||
                           plan.kind == DeleteKind::MasterWithSlave;
    // Refused kinds end here with the plan's refusal as the message; for None that text is empty.
    if (!deletable) return {false, plan.refusal, {}};
    try {
        // The data-port role the subscriber holds, as the editor shows it.
        const std::optional<SubscriberRecord> record = ReadSubscriber(context.folder, plan.number);
        // Record and role are read before the deletion starts, because a marked row no longer
        // carries plan.number and could not be found by it.
        const SubscriberNode node = LoadSubscriberNode(context.folder);
        const int role = record ? DiagnosisRole(*record, node.Board(plan.board)) : 0;
        const int dataService = record ? record->mdcConfig.toInt() : 0;

        Deletion deletion(context);
        QList<Row> gone;
        DeletedSubscribers out = deletion.Run([&] {
            FolderDatabase& db = deletion.Db();
            // Time passes between plan and confirmation, so the row is read again inside the run.
            // If it is gone or sits on another board or port by now, the run stops before anything
            // is changed.
            const std::optional<Row> row = LiveRow(db, plan.number);
            if (!row || row->board != plan.board || row->port != plan.port)
                throw StoreError(Translate("Die Rufnummer existiert nicht") + ": " + plan.number);
            gone = {*row};
            deletion.BoardTouched(row->board);
            if (plan.kind == DeleteKind::Slave) {
                // The slave's commands name its master; with no live master on the port that
                // number is empty.
                const std::optional<Row> master = PortPartner(db, *row, 1);
                deletion.Commands(*row, master ? master->number : QString());
                MarkSubscriberDeleted(db, row->number);
            } else if (plan.kind == DeleteKind::Master) {
                deletion.Commands(*row, row->number);
                // Before the mark, so the row still counts as live and 1 is taken off.
                if (KnownToPbx(row->status) && role == 1) deletion.LastPortLine(row->board, 1);
                MarkSubscriberDeleted(db, row->number);
            } else {
                // The slave is looked up afresh rather than taken from plan.slaveNumber, and
                // before either row is marked. Should it have gone meanwhile, the master is
                // deleted alone.
                const std::optional<Row> slave = PortPartner(db, *row, 0);
                if (slave) deletion.Commands(*slave, row->number);
                deletion.Commands(*row, row->number);
                MarkSubscriberDeleted(db, row->number);
                if (slave) {
                    MarkSubscriberDeleted(db, slave->number);
                    gone << *slave;
                }
            }
            deletion.NodeChanged();
            // A dummy that held the master place for this slave goes with it.
            if (plan.kind == DeleteKind::Slave) deletion.DummyMasterOf(row->board, row->port);
            // Needs a data service above 0 besides the role; an empty or non-numeric value reads
            // as 0 and leaves the board's role fields alone.
            if (role > 0 && dataService > 0) deletion.DropDataPortRole(row->board, role);
        });
        if (!out.deleted) return out;
        // Only after success: a failed deletion leaves the PINs with the subscribers that still
        // hold them.
        Release(registry, gone);
        for (const Row& r : gone)
            out.numbers << r.number;
        return out;
    } catch (const StoreError& e) {
        return {false, e.Message(), {}};
    }
}

DeletedSubscribers DeleteBoardSubscribers(const SubscriberAcceptContext& context, int board) {
    try {
        Deletion deletion(context);
        QList<Row> rows;
        DeletedSubscribers out = deletion.Run([&] {
            FolderDatabase& db = deletion.Db();
            const QString ofBoard = QStringLiteral("KRMB = ?");
            // Rows whose number is not above 0 get no commands, but they are marked further down.
            for (const Row& r : LiveRows(db, ofBoard + " AND CAST(Rufnummer AS INTEGER) > 0", {board}))
                deletion.MasterCommands(r);
            // Read again, because removing a dummy master along with the commands may have changed
            // which rows are live.
            rows = LiveRows(db, ofBoard, {board});
            for (const Row& r : rows) {
                // A number of 0 or below keeps its value and is marked through Status alone.
                // COALESCE lets an empty Status count as 0, as NULL plus a number would stay NULL.
                if (r.number.toLongLong() > 0)
                    MarkSubscriberDeleted(db, r.number);
                else
                    db.Exec(QStringLiteral(
                                "UPDATE USER SET Status = COALESCE(Status, 0) + ? WHERE Rufnummer = ?"),
                            {kSubscriberDeleted, r.number});
            }
            // The board's rows are marked by now and no longer count, so the next free port is 88
            // and nothing is taken off.
            deletion.LastPortLine(board, 0);
            deletion.NodeChanged();
        });
        for (const Row& r : rows)
            if (out.deleted) out.numbers << r.number;
        return out;
    } catch (const StoreError& e) {
        return {false, e.Message(), {}};
    }
}

DeletedSubscribers DeleteAllSubscribers(const SubscriberAcceptContext& context) {
    try {
        Deletion deletion(context);
        QList<Row> rows;
        DeletedSubscribers out = deletion.Run([&] {
            FolderDatabase& db = deletion.Db();
            deletion.NodeChanged();
            const QString positive = QStringLiteral("CAST(Rufnummer AS INTEGER) > 0");
            for (const Row& r : LiveRows(db, positive, {})) {
                // A row without a port is handled as a registration subscriber, whatever its
                // board.
                if (r.hasPort)
                    deletion.MasterCommands(r);
                else
                    deletion.RegistrationCommands(r);
            }
            rows = LiveRows(db, positive, {});
            for (const Row& r : rows) {
                // Looks for a row under the negated number, for 4711 that is "-4711". A row is
                // erased outright only when there is none and it has neither board nor port; every
                // other one is marked.
                const bool negatedExists =
                    db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ?"), {"-" + r.number})
                        .isValid();
                if (!negatedExists && r.board == 0 && !r.hasPort)
                    db.Exec(QStringLiteral("DELETE FROM USER WHERE Rufnummer = ?"), {r.number});
                else
                    MarkSubscriberDeleted(db, r.number);
            }
            // After the marks, so the ports of the deleted rows are no longer counted.
            for (int board : deletion.Boards())
                deletion.LastPortLine(board, 0);
        });
        for (const Row& r : rows)
            if (out.deleted) out.numbers << r.number;
        return out;
    } catch (const StoreError& e) {
        return {false, e.Message(), {}};
    }
}

void DeleteRegUserAMO(JournalLines& lines, TGenerateParam& gen, const QString& nodeFolder) {
    if (!gen.Res.VirtualNumbering) {
        lines.Template(TplTlnlreg);
        return;
    }
    const QString number = gen.Res.Number;
    // The full number is used for this lookup, while the station is removed under the number
    // without its node prefix. The lookup comes first because the removal needs its result.
    const QString wabe = GetNumberWabe(nodeFolder, number, true);
    // The call does the removal and its result picks the template, so it must run exactly once per
    // number.
    lines.Template(RemoveWabeStation(nodeFolder, StripVirtualNodePrefix(nodeFolder, number), wabe)
                       ? TplTlnlregNUNWabe
                       : TplTlnlregNUN);
}

} // namespace cordavo
