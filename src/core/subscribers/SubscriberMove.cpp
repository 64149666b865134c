/*
 * Moves a subscriber to another board and produces the PBX command lines that go with the table
 * changes. MoveSubscriber first settles what needs the user or can be refused: target board, move
 * case, dummy pool, free port. It then runs the steps of Move inside one ApplyWithJournal unit, so
 * tables and lines succeed or fail together. The steps change USER, KRMB and Dummy and expand
 * templates through a Step, whose generator is set on the rows as they are at that moment, so the
 * order of update and template counts. ReplaceDummyByNewSubscriber uses the same ReplaceDummy for
 * a new number.
 */
#include "core/subscribers/SubscriberMove.h"

#include "core/base/Translation.h"
#include "core/db/DummyTable.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "core/subscribers/PortAllocation.h"
#include "core/subscribers/ReservedSubscribers.h"
#include "core/subscribers/SubscriberJournal.h"
#include "core/subscribers/SubscriberPins.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <memory>

namespace cordavo {

namespace {

constexpr const char* kLive = "(Status < 16384 OR Status IS NULL)";
constexpr const char* kMoveCaption = "Teilnehmer umziehen";
constexpr const char* kBlockCaption = "Dummy Rufnummernblock";
// A block is typed by hand; more numbers than this are a slip of the keyboard, not a pool.
constexpr qint64 kLargestDummyBlock = 10000;

void Tell(MoveOutcome& out, const char* caption, const QString& text) {
    out.notes.append({MessageKind::Plain, Translate(caption), text});
}

void Fail(MoveOutcome& out, const QString& text) {
    out.notes.append({MessageKind::Error, QString(), text});
}

// Clears the bit of value 1 and sets those of 64 and 8: Status 1 becomes 72, 3 becomes 74. A board
// with 0, NULL or 16384 and above stays as it is.
void FlagBoard(FolderDatabase& db, int board) {
    db.Exec(
        QStringLiteral("UPDATE KRMB SET Status = (Status & ~1) | 72 WHERE KRMB = ? AND Status BETWEEN 1 AND "
                       "16383"),
        {board});
}

QString MasterNumberOf(const QString& folder, const QString& number) {
    QString master;
    GetMasterCallNumber(number, folder, master);
    return master;
}

// The number as it goes into a command, checked like every stored value that does.
QString CheckedNumber(const QString& number, const char* table) {
    return CheckedValue(ValueKind::DialNumber, number,
                        ValueSource{QString::fromLatin1(table), QStringLiteral("Rufnummer"), number});
}

// One generator step: resources open on the node with the subscriber context, the next free port of the
// board, lines expanded in memory.
class Step {
public:
    // JournalLines reads GLOBAL from the open resources, so it is made after OpenResources.
    // NextFreePort is taken once, from the tables as they stand now: Seat and SetDummyOnPort store
    // the row first and build the Step afterwards.
    Step(const QString& folder, int board) : folder_(folder) {
        if (!gen_.OpenResources(folder, ContextSubscriber))
            throw StoreError(folder + ": USER, GLOBAL, KRMB, BS");
        gen_.Res.NextFreePort = NextFreePort(folder, board);
        lines_ = std::make_unique<JournalLines>(gen_);
        AtBoard(board);
    }
    ~Step() {
        // The journal lines go first: their destructor closes the output file through gen_, and
        // this way it does so while the resources are still open.
        lines_.reset();
        gen_.CloseResources();
    }
    TGenerateParam& Gen() { return gen_; }
    JournalLines& Lines() { return *lines_; }
    void AtBoard(int board) {
        gen_.Res.TableKRMB->Refresh();
        gen_.Res.TableKRMB->FindKey({board});
    }
    // The subscriber the templates read: its row as it is now.
    void AtSubscriber(const QString& number) {
        // Refresh comes before the search because the row may just have been changed through the
        // caller's FolderDatabase, not through this record set. The result of FindKey is not
        // tested, so number has to be in USER.
        gen_.Res.TableUser->Refresh();
        gen_.Res.TableUser->FindKey({number});
    }
    void Template(int k) { lines_->Template(k); }
    QStringList Take() { return lines_->Take(); }

private:
    QString folder_;
    TGenerateParam gen_;
    std::unique_ptr<JournalLines> lines_;
};

// The dial-plan entry of a new number (65, or under virtual numbering 67 when its station row was created,
// then 66).
void NewNumberDialPlan(JournalLines& lines, TGenerateParam& gen, const QString& folder,
                       const QString& number) {
    gen.Res.Number = number;
    if (!gen.Res.VirtualNumbering) {
        lines.Template(Tpltlnwabe);
        return;
    }
    if (AddWabeStation(folder, StripVirtualNodePrefix(folder, number), QStringLiteral("0")))
        lines.Template(TpltlnwabeNUNWabe);
    lines.Template(TpltlnwabeNUN);
}

int PinLength(FolderDatabase& db) {
    return db.QueryValue(QStringLiteral("SELECT PIN_LAE FROM GLOBAL")).toInt();
}

// Only the pool row is reset; deleting or renaming the USER row is the caller's part. Status 0
// makes the number eligible for FirstFreeDummy again.
void FreeDummy(FolderDatabase& db, const QString& dummy) {
    db.Exec(QStringLiteral("UPDATE Dummy SET last_RUFNU = NULL, KRMB = 0, Status = 0 WHERE RUFNU = ?"),
            {dummy});
}

// One move: the node's tables through db, the journal lines collected in order.
class Move {
public:
    Move(const MoveNode& node, FolderDatabase& db) : node_(node), db_(db) {}
    QStringList lines;
    // Set by Seat when it adds the target board's deregistration subscriber; empty otherwise, also
    // after an arrival through ReplaceDummy.
    QString deregNumber;

    // Raises StoreError with the user's message when the pool has no free dummy.
    void SetDummyOnPort(int port, const QString& number, int board);
    void ReplaceDummy(int port, const QString& number, int target);
    void Seat(const QString& number, int target, const FreePort& free, bool liveOnly);
    void LeaveOldPort(const QString& number, int port, int source, bool slave, bool deleteDummy);

private:
    const MoveNode& node_;
    FolderDatabase& db_;
};

// Takes the free entry with the lowest rowid, or gives a null value when there is none. It
// reserves nothing: the number counts as taken only once SetDummyOnPort writes Status 1.
QVariant FirstFreeDummy(FolderDatabase& db) {
    return db.QueryValue(
        QStringLiteral("SELECT RUFNU FROM Dummy WHERE Status IS NULL OR Status = 0 ORDER BY rowid LIMIT 1"));
}

QString NoFreeDummyText() {
    return Translate("Umzug fehlgeschlagen! Kein Dummyteilnehmer verfügbar.");
}

// Puts a dummy as master on the port the moving master is about to leave, so that the slave there
// keeps a master. It runs while number still has its row on that port. A failure is thrown, which
// leaves the undoing to the caller's unit.
void Move::SetDummyOnPort(int port, const QString& number, int board) {
    const QVariant free = FirstFreeDummy(db_);
    if (!free.isValid() || free.isNull()) throw StoreError(NoFreeDummyText());
    const QString dummy = CheckedNumber(free.toString().trimmed(), "Dummy");
    RecordSet global(db_, QStringLiteral("GLOBAL"));
    global.Open();
    auto g = [&global](const char* field) { return global.FieldByName(field).Value(); };
    const int pinLength = int(global.FieldByName("PIN_LAE").AsInteger());
    const std::optional<QString> pin =
        NewPbxPin(LoadUsedPins(db_, pinLength), dummy, pinLength, node_.rules.randomPbxPins);
    if (!pin) throw StoreError(NoFreePbxPinText());

    RecordSet users(db_, QStringLiteral("USER"));
    users.Open();
    // The row is posted without Status and Dummy; both are written only after Tplsetdummy has been
    // expanded.
    users.Append();
    auto set = [&users](const char* field, const QVariant& value) {
        users.FieldByName(field).SetValue(value);
    };
    set("Rufnummer", dummy);
    set("KRMB", board);
    set("Port", port);
    set("Master", 1);
    for (const char* field : {"User_MDC_Config", "MSN", "Handset", "PP_TYPE"})
        set(field, 0);
    set("Pexon_PIN", *pin);
    set("TAPRO", g("TAPRO"));
    for (const char* field :
         {"COS1", "COS2", "LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2", "SECR_PHONE", "DEREGFLAG"})
        set(field, 1);
    set("RNGI", g("RNGZ1"));
    // These three fields are called the same in GLOBAL and USER; RNGI and MCL_DTB are filled from
    // RNGZ1 and STORECALL.
    for (const char* field : {"RNGZ2", "WABE", "VBZ"})
        set(field, g(field));
    set("PT_CAP", "999");
    set("BRQ_CAP", "00000");
    set("MCL_DTB", g("STORECALL"));
    users.Post();
    // The pool row is addressed by the value as read, not by the trimmed dummy, so it matches even
    // if the stored number has blanks around it.
    db_.Exec(QStringLiteral("UPDATE Dummy SET last_RUFNU = ?, Status = 1, KRMB = ? WHERE RUFNU = ?"),
             {number, board, free});

    Step step(node_.folder, board);
    step.AtSubscriber(dummy);
    step.Gen().Res.Number = dummy;
    step.Gen().Res.OldNumber = number;
    step.Gen().Res.Port = port;
    FlagBoard(db_, board);
    step.Template(Tplsetdummy);
    lines << step.Take();
    db_.Exec(QStringLiteral("UPDATE USER SET Status = 1, Dummy = 1 WHERE Rufnummer = ?"), {dummy});
}

// Gives number the port that a live dummy master holds on the target board. A number already in
// USER keeps its row, PINs included, and takes over board and port, while the dummy's row is
// deleted. A number not in USER takes over the dummy's row under new PINs. Either way the dummy
// returns to the pool, and the replace template runs on the changed row.
void Move::ReplaceDummy(int port, const QString& number, int target) {
    const QVariant held =
        db_.QueryValue(QStringLiteral("SELECT Rufnummer FROM USER WHERE Master = 1 AND Port = ? "
                                      "AND KRMB = ? AND Dummy = 1 AND %1 ORDER BY Rufnummer")
                           .arg(QLatin1String(kLive)),
                       {port, target});
    if (!held.isValid() || held.isNull()) throw StoreError(Translate("Umzug fehlgeschlagen"));
    const QString dummy = held.toString();
    Step step(node_.folder, target);
    step.Gen().Res.Number = number;
    step.Gen().Res.OldNumber = dummy;
    const bool exists =
        db_.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?"), {number}).toInt() > 0;
    if (exists) {
        db_.Exec(QStringLiteral("UPDATE USER SET Master = 1, Port = ?, KRMB = ? WHERE Rufnummer = ?"),
                 {port, target, number});
        db_.Exec(QStringLiteral("DELETE FROM USER WHERE Rufnummer = ?"), {dummy});
        FreeDummy(db_, dummy);
    } else {
        const int pinLength = PinLength(db_);
        const UsedPins used = LoadUsedPins(db_, pinLength);
        // A random cordless PIN is asked for only with randomCordlessPins set and fixedDefaultPins
        // clear; in the other three combinations the PIN is derived from the number.
        const bool derived = node_.rules.fixedDefaultPins || !node_.rules.randomCordlessPins;
        const std::optional<QString> cordless = CordlessPinForNumber(used, number, !derived);
        if (!cordless) throw StoreError(NoFreeCordlessPinText());
        const std::optional<QString> pbx = NewPbxPin(used, number, pinLength, node_.rules.randomPbxPins);
        if (!pbx) throw StoreError(NoFreePbxPinText());
        // Renaming keeps the board, port and default values the dummy's row already has; only the
        // number, the PINs, Master and the Dummy mark are written.
        db_.Exec(
            QStringLiteral("UPDATE USER SET Master = 1, Rufnummer = ?, Pexon_PIN = ?, Dummy = 0, QMX_PIN = ? "
                           "WHERE Rufnummer = ?"),
            {number, *pbx, cordless->toLongLong(), dummy});
        FreeDummy(db_, dummy);
        NewNumberDialPlan(step.Lines(), step.Gen(), node_.folder, number);
        step.Gen().Res.OldNumber = dummy;
    }
    // Read back after the change, so board, port and name come from the row that number now has,
    // whichever branch ran.
    Query row(db_, QStringLiteral("SELECT KRMB, Port, Name FROM USER WHERE Rufnummer = ?"));
    row.SetParams({number});
    row.Open();
    const int board = int(row.FieldByName("KRMB").AsInteger());
    FlagBoard(db_, board);
    step.AtBoard(board);
    step.AtSubscriber(number);
    step.Gen().Res.Number = number;
    step.Gen().Res.Port = int(row.FieldByName("Port").AsInteger());
    step.Template(row.FieldByName("Name").AsString().trimmed().isEmpty() ? Tplreplacedummynoname
                                                                         : Tplreplacedummy);
    lines << step.Take();
    db_.Exec(QStringLiteral("UPDATE USER SET Status = 1 WHERE Rufnummer = ?"), {number});
}

// Puts number on a free port where no dummy has to be replaced. liveOnly leaves a row with Status
// 16384 or above untouched. The row is updated before the Step is built, so the templates and
// MasterNumberOf work from the new port.
void Move::Seat(const QString& number, int target, const FreePort& free, bool liveOnly) {
    db_.Exec(
        QStringLiteral("UPDATE USER SET KRMB = ?, Port = ?, Status = 1, Master = ? WHERE Rufnummer = ?") +
            (liveOnly ? QStringLiteral(" AND ") + QLatin1String(kLive) : QString()),
        {target, free.port, free.isMaster ? 1 : 0, number});
    FlagBoard(db_, target);
    Step step(node_.folder, target);
    step.AtSubscriber(number);
    step.Gen().Res.Number = number;
    step.Gen().Res.Port = free.port;
    step.Gen().Res.MasterNumber = MasterNumberOf(node_.folder, number);
    const bool format3 = DatabaseFormatAtLeast3(node_.folder);
    step.Template(free.isMaster ? (format3 ? TplTlnmQMXDBV3 : TplTlnm)
                                : (format3 ? TplTlnsQMXDBV3 : TplTlns));
    lines << step.Take();

    // The first subscriber of a board brings the board's deregistration subscriber (when it has a number).
    const int live =
        db_.QueryValue(
               QStringLiteral("SELECT COUNT(*) FROM USER WHERE KRMB = ? AND %1").arg(QLatin1String(kLive)),
               {target})
            .toInt();
    const QString dereg = db_.QueryValue(QStringLiteral("SELECT DEREG_NR FROM KRMB WHERE KRMB = ?"), {target})
                              .toString()
                              .trimmed();
    // The seated subscriber is already counted, so 1 means the board had no live subscriber
    // before.
    if (live == 1 && !dereg.isEmpty()) {
        AddDeregSubscriber(db_, target, node_.rules);
        deregNumber = dereg;
    }
}

// Produces only commands and the board's flag for the subscriber itself; its USER row stays on the
// old port until Seat or ReplaceDummy rewrites it. It must therefore run before them, while the
// row and MasterNumberOf still give the old place.
void Move::LeaveOldPort(const QString& number, int port, int source, bool slave, bool deleteDummy) {
    FlagBoard(db_, source);
    Step step(node_.folder, source);
    step.AtSubscriber(number);
    step.Gen().Res.Number = number;
    step.Gen().Res.Port = port;
    if (slave) step.Gen().Res.MasterNumber = MasterNumberOf(node_.folder, number);
    step.Template(slave ? TplTlnls : TplTlnlm);
    // The same Step is shared, so the dummy's lines follow those of the slave.
    // DeleteDummySubscriber overwrites Number, MasterNumber and Port in it, which is why it comes
    // last.
    if (deleteDummy && !DeleteDummySubscriber(step.Lines(), step.Gen(), db_, node_.folder, source, port))
        throw StoreError(Translate("Umzug fehlgeschlagen"));
    lines << step.Take();
}

bool RefusedOnReadOnly(const MoveNode& node, MoveOutcome& out) {
    if (!node.readOnly) return false;
    Fail(out, Translate("Die Datenbank dieser Anlage ist bereits geöffnet."));
    return true;
}

} // namespace

// Tells what the move does to the old port: 0 no live row, 1 a master that leaves the port empty,
// 2 a slave that leaves a dummy master behind or a lone row that is no master, 3 a master that
// leaves a slave behind, 4 a slave that leaves a real master behind. With 200 as master and 201 as
// slave, moving 200 gives 3 and moving 201 gives 4, or 2 when 200 is a dummy.
int ClassifyMoveCase(FolderDatabase& db, int port, const QString& number, int board) {
    Query rows(db,
               QStringLiteral("SELECT Rufnummer, Master, Dummy FROM USER WHERE Port = ? AND KRMB = ? AND %1 "
                              "ORDER BY Rufnummer")
                   .arg(QLatin1String(kLive)));
    rows.SetParams({port, board});
    rows.Open();
    if (rows.IsEmpty()) return 0;
    rows.First();
    const bool firstIsMaster = rows.FieldByName("Master").AsInteger() == 1;
    // Compared as text so that an empty Master is not taken for 0; with two rows such a first row
    // matches no branch and the result stays 0.
    const bool firstIsMaster0 = rows.FieldByName("Master").AsString().trimmed() == QLatin1String("0");
    const bool firstIsMoving =
        rows.FieldByName("Rufnummer").AsString().trimmed().compare(number, Qt::CaseInsensitive) == 0;
    const bool firstIsDummy = rows.FieldByName("Dummy").AsInteger() == 1;
    int result = 0;
    if (rows.RecordCount() == 2) {
        if (firstIsMoving && firstIsMaster)
            result = 3;
        else if (!firstIsMoving && firstIsMaster)
            result = 4;
        else if (firstIsMoving && firstIsMaster0)
            result = 4;
        else if (!firstIsMoving && firstIsMaster0)
            result = 3;
    } else {
        result = firstIsMaster ? 1 : 2;
    }
    if (result == 4) {
        // Case 4 means the moving row is the slave, so the master is the first row or, when that
        // one is the slave, the second.
        bool masterIsDummy = firstIsDummy;
        if (!firstIsMaster) {
            rows.Next();
            masterIsDummy = rows.FieldByName("Dummy").AsInteger() == 1;
        }
        if (masterIsDummy) result = 2;
    }
    return result;
}

bool DeleteDummySubscriber(JournalLines& lines, TGenerateParam& gen, FolderDatabase& db,
                           [[maybe_unused]] const QString& nodeFolder, int board, int port) {
    // The node is db's folder; the folder stays in the signature for the callers that hold only it.
    try {
        // No pool table, or no dummy on the port, counts as success, since there is nothing to
        // remove. Only a StoreError becomes false; an exception of an unrelated type passes to the
        // caller.
        if (!DummyTableExists(db)) return true;
        const QVariant held = db.QueryValue(
            QStringLiteral("SELECT Rufnummer FROM USER WHERE KRMB = ? AND Port = ? AND Master = 1 AND "
                           "Dummy = 1 AND %1 ORDER BY Rufnummer")
                .arg(QLatin1String(kLive)),
            {board, port});
        if (!held.isValid() || held.isNull()) return true;
        const QString dummy = held.toString();
        // The dummy is master of its own port, so it stands for both numbers. The caller's
        // generator keeps these values afterwards.
        gen.Res.Number = dummy;
        gen.Res.MasterNumber = dummy;
        gen.Res.Port = port;
        if (RecordSet* boards = gen.Res.TableKRMB) {
            boards->Refresh();
            boards->FindKey({board});
        }
        lines.Template(TplTlnlm);
        FlagBoard(db, board);
        db.Exec(
            QStringLiteral("DELETE FROM USER WHERE KRMB = ? AND Port = ? AND Master = 1 AND Dummy = 1 AND %1")
                .arg(QLatin1String(kLive)),
            {board, port});
        FreeDummy(db, dummy);
        return true;
    } catch (const StoreError&) {
        // The caller's unit undoes what came before and tells why the move or deletion failed.
        return false;
    }
}

namespace {

// Makes sure the dummy pool holds a number, asking for a block when it is empty. Only a pool table this call
// created is dropped again when no number came of it.
bool EnsureDummyBlock(const MoveNode& node,
                      const std::function<std::optional<std::pair<QString, QString>>()>& ask,
                      MoveOutcome& out) {
    FolderDatabase db(node.folder);
    if (DummyTableExists(db) && db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Dummy")).toInt() > 0)
        return true;
    const bool created = EnsureDummyTable(db);
    // Only a table made here goes again: one that existed may be in use by another window.
    auto dropCreated = [&] {
        if (created) db.DeleteTable(QStringLiteral("Dummy"));
    };
    // A missing callback counts as a cancelled question; both end the move without a note.
    const std::optional<std::pair<QString, QString>> block = ask ? ask() : std::nullopt;
    if (!block) {
        dropCreated();
        return false;
    }
    const bool virtualNumbering =
        db.QueryValue(QStringLiteral("SELECT NUNP_ACTIVE FROM GLOBAL")).toInt() == 1;
    bool firstOk = false, lastOk = false;
    const qint64 first = block->first.trimmed().toLongLong(&firstOk);
    const qint64 last = block->second.trimmed().toLongLong(&lastOk);
    // An invalid end is not reported at once: the unit below inserts nothing, the pool stays empty
    // and the last note of this function tells the failure.
    const bool valid = firstOk && lastOk && IsValidCallNumber(block->first.trimmed(), virtualNumbering) &&
                       IsValidCallNumber(block->second.trimmed(), virtualNumbering);
    // Both ends count: 2000 to 11999 is 10000 numbers and passes, 2000 to 12000 is refused.
    if (valid && last - first + 1 > kLargestDummyBlock) {
        Tell(out, kBlockCaption,
             Translate("Der Rufnummernblock ist zu groß. Höchstens 10000 Rufnummern sind erlaubt."));
        dropCreated();
        return false;
    }

    QStringList refused;
    const CommandResult done = ApplyWithJournal(db, [&] {
        if (valid)
            for (qint64 n = first; n <= last; ++n) {
                const QString number = QString::number(n);
                // A live subscriber's number may not become a dummy; it is skipped and named in a
                // note while the rest of the block goes in.
                const bool live =
                    db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE Rufnummer = ? AND %1")
                                      .arg(QLatin1String(kLive)),
                                  {number})
                        .toInt() > 0;
                if (live)
                    refused << number;
                else
                    db.Exec(QStringLiteral("INSERT INTO Dummy (RUFNU) VALUES (?)"), {number});
            }
        // The node's tables too: the dial-plan placeholders of virtual numbering look numbers up in them.
        TGenerateParam gen;
        if (!gen.OpenResources(node.folder, ContextSubscriber))
            throw StoreError(node.folder + ": USER, GLOBAL, KRMB, BS");
        JournalLines lines(gen);
        Query pool(db, QStringLiteral("SELECT RUFNU FROM Dummy ORDER BY rowid"));
        pool.Open();
        for (pool.First(); !pool.Eof(); pool.Next())
            NewNumberDialPlan(lines, gen, node.folder,
                              CheckedNumber(pool.FieldByName("RUFNU").AsString().trimmed(), "Dummy"));
        return lines.Take();
    });
    if (!done) {
        Fail(out, done.Error());
        dropCreated();
        return false;
    }
    if (!refused.isEmpty())
        Tell(out, kBlockCaption,
             Translate("Nicht zugelassene Rufnummern") + "\n" + refused.join(QLatin1Char('\n')));
    if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Dummy")).toInt() > 0) return true;
    Tell(out, kBlockCaption, Translate("Umzug fehlgeschlagen"));
    dropCreated();
    return false;
}

} // namespace

CommandResult ReplaceDummyByNewSubscriber(const MoveNode& node, int port, const QString& number,
                                          int targetBoard) {
    if (node.readOnly)
        return CommandResult::Failure(Translate("Die Datenbank dieser Anlage ist bereits geöffnet."));
    FolderDatabase db(node.folder);
    Move move(node, db);
    const CommandResult done = ApplyWithJournal(db, [&] {
        move.ReplaceDummy(port, CheckedNumber(number, "USER"), targetBoard);
        return move.lines;
    });
    // The PIN registry is reloaded only after the unit succeeded, so a failed attempt leaves it as
    // it was.
    if (done && node.registry) *node.registry = LoadUsedPins(db, PinLength(db));
    return done;
}

MoveOutcome MoveSubscriber(const MoveNode& node, int port, const QString& number, int board,
                           const MoveDialogs& dialogs) {
    MoveOutcome out;
    if (RefusedOnReadOnly(node, out)) return out;
    FolderDatabase db(node.folder);
    QStringList candidates;
    {
        Query boards(db, QStringLiteral("SELECT KRMB FROM KRMB WHERE KRMB <> ? ORDER BY KRMB"));
        boards.SetParams({board});
        boards.Open();
        for (boards.First(); !boards.Eof(); boards.Next())
            candidates << boards.FieldByName("KRMB").AsString();
    }
    if (candidates.isEmpty()) {
        Tell(out, kMoveCaption, Translate("Teilnehmer umziehen mit einer Baugruppe nicht möglich"));
        return out;
    }
    const std::optional<QString> chosen =
        dialogs.chooseTargetBoard ? dialogs.chooseTargetBoard(candidates) : std::nullopt;
    // The answer has to be one of the offered texts. Returning here leaves moved false and adds no
    // note, which is how a cancelled choice looks to the caller.
    if (!chosen || !candidates.contains(*chosen)) return out;
    const int target = chosen->toInt();

    const int moveCase = ClassifyMoveCase(db, port, number, board);
    if (moveCase == 0) return out;
    // The pool is filled in a unit of its own, so its numbers stay even if the move fails later.
    if (moveCase == 3 && !EnsureDummyBlock(node, dialogs.askDummyBlock, out)) return out;

    const FreePort free = GetFreePort(db, target, GetMaxPortBRQType(db, target, node.rules.portsAbove151));
    if (!free.found) {
        Tell(out, kMoveCaption,
             Translate("Auf der gewünschten Baugruppe kann kein Teilnehmer eingerichtet werden"));
        return out;
    }
    // EnsureDummyBlock is content with any pool row, even one in use, so a free one is looked for
    // before the move's unit starts.
    if (moveCase == 3) {
        const QVariant dummy = FirstFreeDummy(db);
        if (!dummy.isValid() || dummy.isNull()) {
            Tell(out, kMoveCaption, NoFreeDummyText());
            return out;
        }
    }

    Move move(node, db);
    const CommandResult done = ApplyWithJournal(db, [&] {
        const QString checked = CheckedNumber(number, "USER");
        auto arrive = [&] {
            if (free.dummyReused)
                move.ReplaceDummy(free.port, checked, target);
            else
                move.Seat(checked, target, free, false);
        };
        switch (moveCase) {
        case 1:
            move.LeaveOldPort(checked, port, board, false, false);
            arrive();
            break;
        case 2:
            move.LeaveOldPort(checked, port, board, true, true);
            arrive();
            break;
        case 3:
            // Case 3 has no LeaveOldPort: the dummy has to be on the old port before the
            // subscriber goes, and then stands in for it there.
            move.SetDummyOnPort(port, checked, board);
            if (free.dummyReused)
                move.ReplaceDummy(free.port, checked, target);
            else
                move.Seat(checked, target, free, true);
            break;
        case 4:
            move.LeaveOldPort(checked, port, board, true, false);
            arrive();
            break;
        }
        // Clears the bit of value 1 and sets the one of value 2, so 1 becomes 2 and 5 becomes 6; a
        // Status of 0 or NULL stays. It belongs to the unit and is undone with it.
        db.Exec(QStringLiteral("UPDATE GLOBAL SET Status = (Status & ~1) | 2 WHERE Status > 0"));
        return move.lines;
    });
    if (!done) {
        Fail(out, done.Error());
        return out;
    }
    if (node.registry) *node.registry = LoadUsedPins(db, PinLength(db));
    out.moved = true;
    out.deregNumber = move.deregNumber;
    return out;
}

} // namespace cordavo
