/*
 * Turns board records into editor values and writes the edited values back to the node's database.
 * EditsOfBoard fills the edits from a snapshot; StoreBoard, StoreShowDefaults and
 * StoreServiceValues each hand their write to WriteInTransaction, which runs it in one transaction
 * and reports failures through Feedback. Storing a board touches more than its KRMB row: the
 * deregistration subscriber in USER, a GLOBAL value and the clock output in BRQNode may follow
 * from it. Code inside the transaction signals failure by throwing, which skips the commit.
 */
#include "core/boards/BoardStore.h"

#include "core/base/CommandResult.h"
#include "core/base/Translation.h"
#include "core/boards/DeregSubscriber.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/NodeStore.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <functional>

namespace cordavo {

namespace {

// Marked for translation here and translated where it is shown.
constexpr const char* kNoNodeError =
    TrNoop("BRQ-Knotennummer muss konfiguriert werden im Dialog \"Cordless Umgebung\" !");

// ClearDeregOfSmallBoards: a board below 152 ports has no deregistration subscriber.
void ClearDeregOfSmallBoards(FolderDatabase& db) {
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    for (boards.First(); !boards.Eof(); boards.Next()) {
        const QString dereg = boards.FieldByName("DEREG_NR").AsString().trimmed();
        // A board with 151 ports and a number loses both the number and the USER row; one with 152
        // ports keeps them.
        if (dereg.isEmpty() || boards.FieldByName("Comm_Anz").AsInteger() >= kDeregPortLimit) continue;
        db.Exec(QStringLiteral("DELETE FROM USER WHERE Rufnummer = ?"), {dereg});
        boards.Edit();
        boards.FieldByName("DEREG_NR").Clear();
        boards.Post();
    }
}

void AppendPendingNodeRow(FolderDatabase& db, const BoardSnapshot& snapshot) {
    // The snapshot may be older than the table, so the row count is asked again; a second store
    // from the same snapshot adds no second row.
    if (!snapshot.nodeRowPending || db.RowCount(QStringLiteral("BRQNode")) > 0) return;
    RecordSet nodes(db, QStringLiteral("BRQNode"));
    nodes.Open();
    nodes.Append();
    nodes.FieldByName("NodeNr").SetAsString(snapshot.global.nodeNr);
    nodes.FieldByName("ExtShelf").SetAsInteger(0);
    nodes.Post();
}

// The node a stored board gets; empty (and told) when none can be given.
QString NodeToStore(const BoardSnapshot& snapshot, const BoardRecord& stored, const BoardEdits& edits,
                    const BoardEditorMode& mode, bool range, Feedback& fb) {
    if (!edits.nodeId.isEmpty()) return edits.nodeId;
    // For a range, an empty node edit can mean that the boards sit on different nodes. A board
    // with a node therefore gets an empty answer and keeps its own, and one without gets the
    // default.
    if (range) return stored.nodeId.isEmpty() ? DefaultNodeFor(snapshot, mode) : QString();
    if (mode.nodeIdentification && !snapshot.nodes.isEmpty()) return snapshot.nodes.first().number;
    // This tells the user but does not throw: the caller leaves the node field as it is and stores
    // the rest.
    fb.Error(Translate(kNoNodeError), false);
    return QString();
}

void SetClockOutput(FolderDatabase& db, const QString& node, int type) {
    // Types other than 6 and 8 leave the clock output alone. Type 8 sets 2 on the node's row with
    // ExtShelf 1, type 6 sets 1 on all rows of the node.
    if (node.isEmpty() || (type != 6 && type != 8)) return;
    if (type == 8)
        db.Exec(QStringLiteral("UPDATE BRQNode SET ClockOutput = 2 WHERE NodeNr = ? AND ExtShelf = 1"),
                {node});
    else
        db.Exec(QStringLiteral("UPDATE BRQNode SET ClockOutput = 1 WHERE NodeNr = ?"), {node});
}

void SetDeregSubscriberWabe(FolderDatabase& db, int krmb, const QString& wabe) {
    // Both names are tried, so the subscriber is found under whichever of the two it was stored.
    db.Exec(QStringLiteral("UPDATE USER SET WABE = ? WHERE KRMB = ? AND (Name = ? OR Name = ?)"),
            {wabe, krmb, QString::fromLatin1(kDeregSubscriberNameEnglish),
             QString::fromLatin1(kDeregSubscriberName)});
}

// An empty edit stores a blank field.
QVariant Blank(const QString& text) {
    // Text of blanks alone counts as empty, and " 5 " is stored as "5".
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The port count a board keeps when the edit is empty: its own, or the default computed for it.
QString PortsToStore(const BoardRecord& stored, const BoardEdits& edits, int qmxVersion) {
    if (!edits.ports.trimmed().isEmpty()) return edits.ports.trimmed();
    if (stored.HasPorts()) return stored.ports;
    return QString::number(DefaultPortCount(stored.krmb, qmxVersion));
}

// Writes one board's row and what depends on it. It must run inside a transaction, because USER
// and GLOBAL may already be changed when a later step throws. For a range, values that belong to
// one board, such as position, prefix and MAC, are left out, or each board would get the same
// ones.
void WriteBoardRow(FolderDatabase& db, const BoardSnapshot& snapshot, const BoardRecord& stored,
                   const BoardEdits& edits, const BoardEditorMode& mode, const BoardStoreOptions& options,
                   Feedback& fb) {
    const BoardGlobals& g = snapshot.global;
    const bool single = !options.range;
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    // The snapshot can still hold a board whose row is gone; throwing here ends the store before
    // anything of this board is written.
    if (!boards.FindKey({stored.krmb}))
        throw CommandError(Translate("Die BRQ-Nr. existiert nicht") + ": " + QString::number(stored.krmb));
    // Works on the current row, so it may be used just between Edit and Post.
    auto set = [&boards](const char* field, const QVariant& value) {
        boards.FieldByName(field).SetValue(value);
    };
    boards.Edit();
    set("DECT_SYS", g.dectSys);

    const QString node = NodeToStore(snapshot, stored, edits, mode, options.range, fb);
    if (!node.isEmpty()) set("BRQ_OWN_NODE_ID", node);

    // Port count crossing 152: the deregistration subscriber goes or comes with it.
    const QString ports = PortsToStore(stored, edits, g.qmxVersion);
    const bool hadDereg = stored.HasDeregSubscriber();
    // Looks at the count about to be stored, not at the old one. Text that is no number converts
    // to 0 and counts as below the limit.
    const bool hasDereg = ports.toInt() >= kDeregPortLimit;
    // A range keeps each board's own number, as the edits hold a single one.
    QString dereg = single ? edits.deregNr.trimmed() : stored.deregNr;
    if (hadDereg && !hasDereg) {
        // Deletes by the stored number, since the typed one may already differ from the subscriber
        // that exists.
        if (!stored.deregNr.isEmpty())
            db.Exec(QStringLiteral("DELETE FROM USER WHERE Rufnummer = ?"), {stored.deregNr});
        dereg.clear();
    }
    // Without a number no subscriber is made, even when the port count now reaches the limit; the
    // board is then stored with an empty DEREG_NR.
    const bool createDereg = !hadDereg && hasDereg && !dereg.isEmpty();

    if (single) {
        set("LTG", 1);
        set("LTU", edits.ltu.trimmed());
        set("SLOT", edits.slot.trimmed());
        set("PREFIX", edits.prefix.trimmed());
    }
    set("DEREG_NR", dereg);
    set("Comm_Anz", ports);
    if (single) {
        set("MAC", edits.mac);
        set("SPREFIX", edits.sprefix.trimmed());
        set("SAKENNZ", edits.sakennz.trimmed());
        if (mode.PerBoardWabe(g)) set("WABE_VV", edits.eachWabe.trimmed());
    }

    // Type.
    int type = stored.type.isEmpty() ? -1 : stored.TypeCode();
    // From here on a type of -1 means that BRQ_TYPE is not written. With version 0 a single board
    // gets type 0, while the boards of a range keep theirs.
    if (g.qmxVersion == 0) {
        if (single) type = 0;
    } else if (edits.typeIndex >= 0) {
        const int oldType = stored.TypeCode();
        // The test looks at the old type alone, whichever new type was chosen.
        if (!stored.type.isEmpty() && oldType >= 1 && oldType <= 3) {
            db.Exec(QStringLiteral("UPDATE GLOBAL SET ZAND_LW = ?"),
                    {ZandForBoardType(g.zandLw, g.qmxVersion)});
            if (single && !options.quietPortsHint)
                fb.Inform(Translate("Es können zusätzliche BS Ports belegt werden."), false);
        }
        // The list starts at kFirstListedBoardType, so index 0 stands for that type.
        type = edits.typeIndex + kFirstListedBoardType;
    } else if (single) {
        // A single board with nothing selected in the list falls back to type 3; in a range each
        // board keeps its type.
        type = 3;
    }
    if (type >= 0) set("BRQ_TYPE", type);

    if (single) {
        QString vv = edits.vvAnz.trimmed();
        // The default depends on the version: "40" for version 0, else "64". EditsOfBoard shows
        // the same defaults, so an untouched edit and an emptied one store the same value for a
        // board without a count.
        if (vv.isEmpty() && g.boardConfig == 1) vv = g.qmxVersion != 0 ? "64" : "40";
        if (!vv.isEmpty() || g.boardConfig == 1) set("VV_Anz", vv);
    }
    if (g.qmxVersion > 1 && !edits.dataLinks.trimmed().isEmpty()) {
        // The field holds two numbers, the generated count in the hundreds and the configured one
        // below. Stored 1205 with 30 typed gives 12 * 100 + 30 = 1230. The typed count must stay
        // under 100 or it would spill into the generated part; CheckDataLinkCount allows up to 64.
        const int generated = stored.dataLinks.toInt() / 100;
        set("Daten_VLV_Anz", generated * 100 + edits.dataLinks.trimmed().toInt());
    }
    if (single) {
        set("DisconnCalls_OutputMode", edits.disconnOn ? 1 : 0);
        set("BS_Overload_OutputMode", edits.overloadOn ? 1 : 0);
        set("DisconnCalls_TimeInterval", edits.disconnInterval.trimmed());
        set("BS_Overload_Max_Threshold", edits.overloadMax.trimmed());
        set("BS_Overload_Min_Threshold", edits.overloadMin.trimmed());
        set("BS_Overload_TimeInterval", edits.overloadInterval.trimmed());
    }
    // Posted before the subscriber is created: the callback gets just the database and the board
    // number, so new values such as the port count must already be in the row.
    boards.Post();

    if (createDereg) {
        // A missing callback counts as a failure with an empty text, so the board is not stored
        // without the subscriber it needs.
        const CommandResult made = options.createDeregSubscriber
                                       ? Attempt([&] { options.createDeregSubscriber(db, stored.krmb); })
                                       : CommandResult::Failure(QString());
        const QString text = Translate("Der Deregistrier-Teilnehmer konnte nicht eingerichtet werden.");
        // The cause is added on a second line unless it is empty or repeats the general text. The
        // throw also undoes the row posted above.
        if (!made)
            throw CommandError(made.Error().isEmpty() || made.Error() == text ? text
                                                                              : text + "\n" + made.Error());
    }
    // Comes after the creation so that it can reach a subscriber made just now.
    if (single && mode.PerBoardWabe(g)) SetDeregSubscriberWabe(db, stored.krmb, edits.eachWabe.trimmed());
    // cordavo3 stores the type alone: its shelf nodes keep the clock source the environment gave them.
    if (!mode.olderBuild) SetClockOutput(db, node.isEmpty() ? stored.nodeId : node, type);
}

} // namespace

// Reads the snapshot and changes nothing stored. Edits that do not apply to the board stay empty,
// and the store functions have to cope with that.
BoardEdits EditsOfBoard(const BoardSnapshot& snapshot, const BoardRecord& board,
                        const BoardEditorMode& mode) {
    const BoardGlobals& g = snapshot.global;
    BoardEdits e;
    e.ltu = board.ltu;
    e.slot = board.slot;
    e.typeIndex = BoardTypeIndex(board, g.qmxVersion, mode.olderBuild);
    e.nodeId = board.nodeId;
    // For other boards the edit stays empty, and PortsToStore then keeps the stored count or works
    // out the default.
    if (board.TypeCode() > 3 && mode.portsAbove151 && g.pexonVersion > 5)
        e.ports =
            board.HasPorts() ? board.ports : QString::number(DefaultPortCount(board.krmb, g.qmxVersion));
    if (board.HasDeregSubscriber()) {
        e.deregNr = board.deregNr;
        if (mode.virtualNumbering && !board.deregNr.isEmpty()) {
            QString vnac;
            GetVirtualNodePrefix(snapshot.folder, board.deregNr, vnac);
            // No prefix found for the number itself means it is stored without one, so the prefix
            // of the board's own block is put in front: "82" and "4711" show as "824711".
            if (vnac.isEmpty()) {
                GetVirtualNodePrefix(snapshot.folder, board.prefix, vnac);
                e.deregNr = vnac + board.deregNr;
            }
        }
    }
    e.prefix = board.prefix;
    e.sprefix = board.sprefix;
    e.sakennz = board.sakennz;
    e.vvAnzVisible = g.boardConfig == 1;
    if (g.boardConfig == 1) e.vvAnz = board.vvAnz.isEmpty() ? (g.qmxVersion == 0 ? "40" : "64") : board.vvAnz;
    e.dataLinks = QString::number(board.ConfiguredDataLinks());
    e.eachWabe = board.wabeVV;
    e.mac = board.mac;
    e.diagPort = !board.bsDataNumber.isEmpty();
    e.bsDataNumber = board.bsDataNumber;
    e.overloadOn = board.overloadMode == 1;
    e.overloadMax = board.overloadMax;
    e.overloadMin = board.overloadMin;
    e.overloadInterval = board.overloadInterval;
    e.disconnOn = board.disconnMode == 1;
    e.disconnInterval = board.disconnInterval;
    e.serviceGroupVisible = g.qmxVersion > 0 && g.boardConfig > 0;
    // The group's WABE edit and the per-board one exclude each other, so e.wabe stays empty when
    // each board has its own.
    e.groupWabeVisible = e.serviceGroupVisible && !mode.PerBoardWabe(g);
    if (e.serviceGroupVisible) {
        e.cos = g.vlvCos;
        e.lcoss = g.vlvLcoss;
        e.lcosd = g.vlvLcosd;
        e.wabe = e.groupWabeVisible ? g.vlvWabe : QString();
        e.vbz = g.vlvVbz;
    }
    e.lineDelay = board.lineDelay;
    return e;
}

QString ZandForBoardType(const QString& stored, int qmxVersion) {
    // A value of eight asterisks is handed back unchanged; any other is replaced according to the
    // version, whatever it was.
    if (stored == QLatin1String("********")) return stored;
    return qmxVersion == 3 ? QStringLiteral("BRQ2 = 6") : QStringLiteral("BRQ2 = 4");
}

namespace {

// Runs write in one transaction on the node, after what showing implied (withShowDefaults); tells fb of a
// failure, after which nothing is written. Never on a read-only node.
bool WriteInTransaction(const BoardSnapshot& snapshot, const BoardEditorMode& mode, bool withShowDefaults,
                        Feedback& fb, const std::function<void(FolderDatabase&)>& write) {
    if (mode.readOnly) return false;
    const CommandResult result = Attempt([&] {
        // Runs before the database is opened here and the transaction begins, because
        // AppendPendingNodeRow then works on the BRQNode table.
        if (withShowDefaults && snapshot.nodeRowPending) EnsureBrqNodeAndBsTables(snapshot.folder);
        FolderDatabase db(snapshot.folder);
        Transaction transaction(db);
        if (withShowDefaults) {
            // The node row has to exist before write runs, or the clock-output UPDATE on BRQNode
            // would find no row to change.
            AppendPendingNodeRow(db, snapshot);
            ClearDeregOfSmallBoards(db);
        }
        write(db);
        // Reached when nothing threw; an exception leaves the block without a commit and Attempt
        // turns it into the failed result told below.
        transaction.Commit();
    });
    if (!result) fb.Error(result.Error(), false);
    return result.Ok();
}

} // namespace

bool StoreBoard(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits, const BoardEditorMode& mode,
                Feedback& fb, const BoardStoreOptions& options) {
    // Tested before the lookup, so a read-only node returns false without a message even for an
    // unknown board.
    if (mode.readOnly) return false;
    const BoardRecord* stored = snapshot.Find(krmb);
    if (!stored) {
        fb.Error(Translate("Die BRQ-Nr. existiert nicht") + ": " + QString::number(krmb), false);
        return false;
    }
    // The lambda holds references and a pointer into the snapshot; that holds because it runs
    // before WriteInTransaction returns.
    return WriteInTransaction(snapshot, mode, true, fb, [&](FolderDatabase& db) {
        WriteBoardRow(db, snapshot, *stored, edits, mode, options, fb);
    });
}

// Stores the defaults that showing a board filled in. The WHERE clauses restrict both updates to
// blank columns, so a value entered since the snapshot was taken is not overwritten. For an
// unknown board just the pending node row and the clearing of small boards remain.
bool StoreShowDefaults(const BoardSnapshot& snapshot, int krmb, const BoardEditorMode& mode, Feedback& fb) {
    const BoardRecord* shown = snapshot.Find(krmb);
    return WriteInTransaction(snapshot, mode, true, fb, [&](FolderDatabase& db) {
        if (shown && !shown->nodeId.isEmpty())
            db.Exec(QStringLiteral("UPDATE KRMB SET BRQ_OWN_NODE_ID = ? WHERE KRMB = ? AND "
                                   "(BRQ_OWN_NODE_ID IS NULL OR BRQ_OWN_NODE_ID = '')"),
                    {shown->nodeId, krmb});
        if (shown && mode.PerBoardWabe(snapshot.global) && !shown->wabeVV.isEmpty())
            db.Exec(QStringLiteral(
                        "UPDATE KRMB SET WABE_VV = ? WHERE KRMB = ? AND (WABE_VV IS NULL OR WABE_VV = '')"),
                    {shown->wabeVV, krmb});
    });
}

bool StoreServiceValues(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                        const BoardEditorMode& mode, Feedback& fb) {
    // Passes false, so storing the service values neither adds the pending node row nor clears
    // deregistration numbers.
    return WriteInTransaction(snapshot, mode, false, fb, [&](FolderDatabase& db) {
        QString wabe = edits.wabe.trimmed();
        // With a WABE per board the value goes to three places: the board's row, its
        // deregistration subscriber and, through wabe, the GLOBAL row below.
        if (mode.PerBoardWabe(snapshot.global)) {
            wabe = edits.eachWabe.trimmed();
            db.Exec(QStringLiteral("UPDATE KRMB SET WABE_VV = ? WHERE KRMB = ?"), {Blank(wabe), krmb});
            SetDeregSubscriberWabe(db, krmb, wabe);
        }
        // These values are kept once for the node, so changing them while editing one board
        // changes them for the others too.
        db.Exec(QStringLiteral("UPDATE GLOBAL SET VLV_COS = ?, VLV_LCOSS = ?, VLV_LCOSD = ?, VLV_WABE = ?, "
                               "VLV_VBZ = ?"),
                {Blank(edits.cos), Blank(edits.lcoss), Blank(edits.lcosd), Blank(wabe), Blank(edits.vbz)});
    });
}

} // namespace cordavo
