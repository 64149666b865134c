// The node table over all members of a network and the dial-plan entries that route the numbers of the other
// members through their cross-dial numbers, written by the single-node generation of a network member.
#include "core/base/MainSession.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/boards/SlotCode.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/NodeTableEntries.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/network/NetBoardNumber.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <algorithm>

namespace cordavo {

namespace {

// Writes the node table of a network into the output of one member, and the dial-plan lines that
// route the numbers of the other members over their cross-dial numbers. GenerateNetNodeTable walks
// NODETAB in board order and gives each row up to the end marker one slot, holding an entry, a gap
// or that marker. GenerateNetDialPlan clears WABENet, then goes through the members whose pair has
// NUMBERING 1, writes an add and a change line per number or block and records each number in the
// table. Values that are not digits are noted in the skipped list and leave out their number,
// board or member while the walk goes on.
int AmoLang(TSectionContext& ctx) {
    return int(ctx.TableGlobal.FieldByName("AMO_LANG").AsInteger());
}

// The cross-dial row from the own node to member m (first row; with openOnly only NUMBERING 0).
bool FindCrossDial(FolderDatabase& net, int own, int m, bool openOnly, QString& number, int& numbering) {
    RecordSet quer(net, "QUER");
    if (openOnly)
        quer.SetFilter("\"FROM\" = ? AND \"TO\" = ? AND NUMBERING = 0", {own, m});
    else
        quer.SetFilter("\"FROM\" = ? AND \"TO\" = ?", {own, m});
    quer.Open();
    // The two output values are left as they were, so callers set them to empty and 0 beforehand.
    if (quer.Eof()) return false;
    number = quer.FieldByName("NUMBER").AsString().trimmed();
    numbering = int(quer.FieldByName("NUMBERING").AsInteger());
    return true;
}

void AddSkipped(TSectionContext& ctx, const QString& what, const QString& value) {
    ctx.Skipped << what + " \"" + value + "\": " + Translate("Wert ist keine Ziffernfolge");
}

} // namespace

// Tries three sources in turn: the board's own id when shelfNodes is set, the NODE_NR of the node,
// and 999 when the folder or its GLOBAL row is missing. The result has at least three characters.
QString GetNodeOwnId(int nodeCount, int board, bool shelfNodes) {
    const QString folder = MemberNodeFolder(QString::number(nodeCount));
    QString id;
    if (!folder.isEmpty() && FolderDatabase::Exists(folder)) {
        // Only read, once per board of every member: the connection the caller holds serves it.
        FolderDatabase member(folder, FolderDatabase::Mode::ReadOnly);
        if (shelfNodes)
            id = member.QueryValue("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = ?", {board})
                     .toString()
                     .trimmed();
        // Reached also with shelfNodes when the board has no id of its own, so such a board falls
        // back to the id of its node.
        if (id.isEmpty()) {
            const QVariant nodeNr = member.QueryValue("SELECT NODE_NR FROM GLOBAL");
            // Tells a missing GLOBAL row from an empty NODE_NR: both read as 0, but the first must
            // give 999 and the second 000. A NODE_NR of 7 becomes 007.
            const bool hasGlobal = member.QueryValue("SELECT count(*) FROM GLOBAL").toInt() > 0;
            id = hasGlobal ? QString::asprintf("%.3d", nodeNr.toString().trimmed().toInt())
                           : QStringLiteral("999");
        }
    } else {
        id = QStringLiteral("999");
    }
    // Matters for ids taken from the board, which are stored as text: 5 becomes 005, and longer
    // ids stay as they are.
    while (id.size() < 3)
        id.prepend(u'0');
    return id;
}

void GenerateNetNodeTable(TSectionContext& ctx, const QString& netFolder, int ownNodeCount, bool withExec) {
    const int amoLang = AmoLang(ctx);
    FolderDatabase net(netFolder);
    RecordSet nodeTab(net, "NODETAB");
    // The order is needed twice: the first pass takes the last hit as the highest board, and the
    // second stops at the first row beyond it.
    nodeTab.SetIndexFieldNames("BRQ");
    nodeTab.Open();

    // L: one past the last board number that names a node (rows are in ascending board order).
    int last = 0;
    for (nodeTab.First(); !nodeTab.Eof(); nodeTab.Next()) {
        // Rows without a member do not raise the limit. With boards 1 to 5 of which 4 and 5 have
        // none, last is 4: boards 1 to 3 get entries, row 4 the end marker, and row 5 ends the
        // loop.
        if (nodeTab.FieldByName("NodeCount").AsInteger() < 1) continue;
        const int brq = int(nodeTab.FieldByName("BRQ").AsInteger());
        last = brq >= 511 ? 127 : brq + 1;
    }

    const int maxBoard = CalculateMaxBRQNUmber(netFolder);
    // Goes to position 22, just ahead of the first entry at 24. A negative board number is raised
    // to 0 before it is formatted.
    ctx.Gen.WriteLine(
        GacWriteLine(amoLang, 22, FormatCardValue(QString::number(std::max(maxBoard, 0)), 2, CardHex)));
    int e = 0;
    for (nodeTab.First(); !nodeTab.Eof(); nodeTab.Next()) {
        const int brq = int(nodeTab.FieldByName("BRQ").AsInteger());
        if (brq > last) break;
        // The slots lie 18 apart: 24, 42, 60 and so on. The counter moves on before the row is
        // judged, so a gap takes up a slot too and later entries keep their places.
        const int position = 24 + 18 * e++;
        const int m = int(nodeTab.FieldByName("NodeCount").AsInteger());
        if (brq == last) {
            ctx.Gen.WriteLine(GacWriteLine(amoLang, position, kEndMarker));
            continue;
        }
        const QString folder = m >= 1 ? MemberNodeFolder(QString::number(m)) : QString();
        if (m < 1) {
            ctx.Gen.WriteLine(GacWriteLine(amoLang, position, kGapMarker));
            continue;
        }
        FolderDatabase member;
        bool readable = !folder.isEmpty() && FolderDatabase::Exists(folder);
        if (readable) member.Open(folder);
        RecordSet board(member, "KRMB");
        if (readable) {
            board.Open();
            // Besides testing that the board exists, this puts the record set on the row whose
            // fields are read further down.
            readable = board.FindKey({brq});
        }
        if (!readable) {
            ctx.Skipped << Translate("Baugruppe") + " " + QString::number(brq) + " (" + QString::number(m) +
                               "): " + Translate("Baugruppe nicht gefunden");
            // A board that cannot be read still fills its slot with a gap; leaving the line out
            // would leave that position unwritten.
            ctx.Gen.WriteLine(GacWriteLine(amoLang, position, kGapMarker));
            continue;
        }
        const bool own = m == ownNodeCount;
        const QString qdcl = member.QueryValue("SELECT QDCL FROM GLOBAL").toString();
        NodeTableEntry entry;
        // Only the generated node's own boards get a position, and only when QDCL reads exactly
        // "0"; an empty QDCL does not count as 0.
        entry.withPosition = qdcl == QLatin1String("0") && own;
        entry.ltu = board.FieldByName("LTU").AsString().trimmed();
        entry.slot = board.FieldByName("SLOT").AsString().trimmed();
        // The frame type is looked up in the own node folder, which fits because withPosition is
        // true for own boards alone. Both texts must be digits before they are turned into
        // numbers.
        if (entry.withPosition && IsDigitString(entry.ltu) && IsDigitString(entry.slot))
            entry.slotCode = SlotCode(GetFrameType(ctx.NodeDir, entry.ltu.toInt()), entry.slot.toUInt());
        entry.ownId = GetNodeOwnId(m, brq, ctx.Gen.Res.Switches.ShelfNodes);
        // Taken from the member the board belongs to, not from the generated node, so one table
        // can mix entries with and without a key.
        entry.withKey = member.QueryValue("SELECT BRQ_CONFIG FROM GLOBAL").toInt() == 1;
        if (entry.withKey) {
            QString cross;
            int numbering = 0;
            // Only a pair with NUMBERING 0 puts its number before the key. For own boards, and for
            // members without such a pair, the key is the bare number.
            if (!own) FindCrossDial(net, ownNodeCount, m, true, cross, numbering);
            const QString code = board.FieldByName("SAKENNZ").AsString().trimmed();
            entry.keyField = code.isEmpty() ? QStringLiteral("SPREFIX") : QStringLiteral("SAKENNZ");
            // Cross-dial number 98 with SPREFIX 45 and no SAKENNZ gives 984524; with SAKENNZ 4700
            // it gives 984700.
            entry.key =
                cross + (code.isEmpty() ? board.FieldByName("SPREFIX").AsString().trimmed() + "24" : code);
        }
        WriteNodeTableEntry(ctx, amoLang, position, QString::number(brq), entry);
    }
    // The last argument grows with the table by 18 per slot: last 4 gives 6 * 18 + 2 = 110.
    if (withExec) ctx.Gen.WriteLine(GacExecuteLine(amoLang, 22, (last + 2) * 18 + 2));
}

// Needs an open record set. A number already present is overwritten, so when two members hold the
// same number the later one stays in DBNum.
bool PutWabeNetRow(RecordSet& wabeNet, const QString& callNumber, const QString& status, int nodeCount) {
    try {
        if (wabeNet.FindKey({callNumber})) {
            wabeNet.Edit();
        } else {
            wabeNet.Append();
            wabeNet.FieldByName("CallNum").SetAsString(callNumber);
        }
        wabeNet.FieldByName("DBNum").SetAsString(QString::number(nodeCount));
        wabeNet.FieldByName("Status").SetAsString(status);
        wabeNet.Post();
        return true;
    } catch (const StoreError&) {
        // The work table only records what was routed; a row missing is written again by the next run.
        if (wabeNet.IsEditing()) wabeNet.Cancel();
        return false;
    }
}

void WriteWabeRange(TSectionContext& ctx, const QString& range, const QString& target, const QString& entry) {
    const QStringList ends = range.split(QStringLiteral("&&"));
    // "4524&&4587" gives 4524 and 4587. A range without && would leave the second end at 0, and
    // the loop below would not run.
    const qint64 x = ends.value(0).toLongLong();
    const qint64 y = ends.value(1).toLongLong();
    QString added = range;
    if (ctx.Gen.Res.VirtualNumbering) {
        bool created = false;
        // Goes through the whole block even after a first success, because the call itself enters
        // each station.
        for (qint64 n = x; n <= y; ++n)
            if (AddWabeStation(ctx.NodeDir, StripVirtualNodePrefix(ctx.NodeDir, QString::number(n)), entry))
                created = true;
        // Only the add line changes to the stripped numbers; the change line below keeps the full
        // range in each case.
        if (created)
            added = StripVirtualNodePrefix(ctx.NodeDir, QString::number(x)) + "&&" +
                    StripVirtualNodePrefix(ctx.NodeDir, QString::number(y));
    }
    // Range 4524&&4587 with target 98 gives "EINR-WABE:4524&&4587,,,TLN;" and
    // "AEND-WABE:4524&&4587,98;".
    if (AmoLang(ctx) == 0) {
        ctx.Gen.WriteLine("EINR-WABE:" + added + ",,,TLN;");
        ctx.Gen.WriteLine("AEND-WABE:" + range + "," + target + ";");
    } else {
        ctx.Gen.WriteLine("ADD-WABE:" + added + ",,,STN;");
        ctx.Gen.WriteLine("CHANGE-WABE:" + range + "," + target + ";");
    }
}

namespace {

// The ends differ because a subscriber line carries one parameter more: "ADD-WABE:4711,,,STN,N;"
// against "ADD-WABE:4524,,,STN;" for a board number.
struct DialPlanWords {
    QString add, change, boardEnd, subscriberEnd;
};

// The add line (only when needed) and the change line of one number, and its WABENet row.
void WriteNumberRoute(TSectionContext& ctx, const DialPlanWords& words, RecordSet& wabeNet,
                      const QString& code, const QString& entry, const QString& end, const QString& cross,
                      int m) {
    if (ctx.Gen.Res.VirtualNumbering) {
        const QString stripped = StripVirtualNodePrefix(ctx.NodeDir, code);
        // With virtual numbering the add line depends on the station being new, so a number whose
        // stripped form is already entered gets its change line alone.
        if (AddWabeStation(ctx.NodeDir, stripped, entry))
            ctx.Gen.WriteLine(words.add + stripped + ",,," + end);
    } else {
        ctx.Gen.WriteLine(words.add + code + ",,," + end);
    }
    // Uses the full number even where the add line had the stripped one; the row in WABENet is
    // kept under the full number as well.
    ctx.Gen.WriteLine(words.change + code + "," + cross + ";");
    PutWabeNetRow(wabeNet, code, QStringLiteral("1"), m);
}

// The number blocks of one board of member m and their WABENet rows.
void WriteBoardWabeRanges(TSectionContext& ctx, int m, int memberQmx, const QString& cross,
                          RecordSet& wabeNet, RecordSet& board) {
    const QString prefix = board.FieldByName("PREFIX").AsString().trimmed();
    const QString sprefix = board.FieldByName("SPREFIX").AsString().trimmed();
    const QString entry = board.FieldByName("WABE_VV").AsString().trimmed();
    const int type = int(board.FieldByName("BRQ_TYPE").AsInteger());
    struct Block {
        QString prefix;
        int from, to;
    };
    QList<Block> blocks;
    // With PREFIX set, QMX 3 and type 4 the blocks cover 24 + 64 + 8 + 4 = 100 numbers, 00 to 99.
    // Those from 24 to 87 stand under SPREFIX, the others under PREFIX.
    if (!prefix.isEmpty()) blocks.append({prefix, 0, 23});
    blocks.append({sprefix, 24, 87});
    if ((memberQmx == 3 || memberQmx == 4) && type == 4) blocks.append({prefix, 88, 95});
    if (memberQmx == 3) blocks.append({prefix, 96, 99});
    for (const Block& b : blocks) {
        // Two digits in each case, so PREFIX 45 gives 4500 to 4523 and not 450 to 4523.
        const auto number = [&](int i) { return b.prefix + QString::number(i).rightJustified(2, u'0'); };
        WriteWabeRange(ctx, number(b.from) + "&&" + number(b.to), cross, entry);
        // The block has a single pair of lines but a row for each number, since WABENet is keyed
        // by the single number.
        for (int i = b.from; i <= b.to; ++i)
            PutWabeNetRow(wabeNet, number(i), QStringLiteral("1"), m);
    }
}

bool BoardRouteValuesValid(TSectionContext& ctx, RecordSet& board, int m) {
    const QString name = Translate("Baugruppe") + " " + board.FieldByName("KRMB").AsString() + " (" +
                         QString::number(m) + "), ";
    // Looks at all three fields before answering, so that one run reports each bad value of the
    // board.
    bool ok = true;
    for (const char* field : {"SPREFIX", "PREFIX", "SAKENNZ"}) {
        const QString value = board.FieldByName(field).AsString().trimmed();
        // An empty PREFIX or SAKENNZ has a meaning of its own in the callers, while an empty
        // SPREFIX goes on to the digit check.
        const bool mayBeEmpty = QLatin1String(field) != QLatin1String("SPREFIX");
        if ((value.isEmpty() && mayBeEmpty) || IsDigitString(value)) continue;
        AddSkipped(ctx, name + field, value);
        ok = false;
    }
    return ok;
}

} // namespace

void GenerateNetDialPlan(TSectionContext& ctx, int mode, const QString& netFolder, int ownNodeCount,
                         const QString& ownNodeName) {
    Q_UNUSED(mode);
    const DialPlanWords words = AmoLang(ctx) == 0
                                    ? DialPlanWords{"EINR-WABE:", "AE-WABE:", "TLN;", "TLN,NEIN;"}
                                    : DialPlanWords{"ADD-WABE:", "CHA-WABE:", "STN;", "STN,N;"};
    try {
        FolderDatabase own(ctx.NodeDir);
        // A node folder without the table gets it from the definition in the Empty database; the
        // record set below needs it to exist.
        if (!own.TableExists("WABENet")) {
            FolderDatabase empty(ProgramDataDir() + "Empty");
            own.CreateTable(empty.ReadTableDef("WABENet"));
        }
        try {
            own.Exec("DELETE FROM WABENet");
        } catch (const StoreError&) {
            // Best effort: the rows are written over below, key by key.
        }
        RecordSet wabeNet(own, "WABENet");
        wabeNet.Open();

        FolderDatabase net(netFolder);
        RecordSet nodes(net, "NETNODE");
        nodes.Open();
        for (nodes.First(); !nodes.Eof(); nodes.Next()) {
            // The own node is known by its name and passed over, since its numbers need no route;
            // members with NodeStatus 2 are left out too.
            if (nodes.FieldByName("NodeName").AsString() == ownNodeName) continue;
            if (nodes.FieldByName("NodeStatus").AsInteger() == 2) continue;
            const int m = int(nodes.FieldByName("NodeCount").AsInteger());
            QString cross;
            int numbering = 0;
            // Looks at the first pair in either numbering and then asks for 1; a member whose
            // first pair has another value gets no lines.
            if (!FindCrossDial(net, ownNodeCount, m, false, cross, numbering) || numbering != 1) continue;
            const QString folder = MemberNodeFolder(QString::number(m));
            if (folder.isEmpty() || !FolderDatabase::Exists(folder)) continue;
            FolderDatabase member(folder);
            if (member.QueryValue("SELECT count(*) FROM GLOBAL").toInt() == 0) continue;
            // Checked once per member, before its first line, because this number becomes the
            // target of each change line that follows.
            if (!IsDigitString(cross)) {
                AddSkipped(ctx, nodes.FieldByName("NodeName").AsString() + ", NUMBER", cross);
                continue;
            }
            const int memberQmx = member.QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt();

            RecordSet boards(member, "KRMB");
            boards.Open();
            for (boards.First(); !boards.Eof(); boards.Next()) {
                // One bad value leaves out the whole board, but the other boards and the
                // subscribers of the member are still written.
                if (!BoardRouteValuesValid(ctx, boards, m)) continue;
                const QString code = boards.FieldByName("SAKENNZ").AsString().trimmed();
                const QString sprefix = boards.FieldByName("SPREFIX").AsString().trimmed();
                const QString entry = boards.FieldByName("WABE_VV").AsString().trimmed();
                // SAKENNZ is the board's main number; without it port 24 stands in, so SPREFIX 45
                // gives 4524.
                WriteNumberRoute(ctx, words, wabeNet, code.isEmpty() ? sprefix + "24" : code, entry,
                                 words.boardEnd, cross, m);
                WriteBoardWabeRanges(ctx, m, memberQmx, cross, wabeNet, boards);
                // Above QMX 1 the number after the main one is routed too: 4701 after code 4700,
                // or 4525 when there is no code.
                if (memberQmx > 1)
                    WriteNumberRoute(ctx, words, wabeNet,
                                     code.isEmpty() ? sprefix + "25" : QString::number(code.toLongLong() + 1),
                                     entry, words.boardEnd, cross, m);
            }

            RecordSet users(member, "USER");
            // The NULL test is needed because SQL does not treat NULL as less than 16384.
            users.SetFilter("Status < 16384 OR Status IS NULL");
            users.Open();
            for (users.First(); !users.Eof(); users.Next()) {
                const QString number = users.FieldByName("Rufnummer").AsString().trimmed();
                const QString entry = users.FieldByName("WABE").AsString().trimmed();
                if (!IsDigitString(number)) {
                    AddSkipped(ctx, Translate("Teilnehmer") + " (" + QString::number(m) + ")", number);
                    continue;
                }
                WriteNumberRoute(ctx, words, wabeNet, number, entry, words.subscriberEnd, cross, m);
            }
        }
    } catch (const CommandValueError&) {
        throw; // a line that is not one command stops the generation
    } catch (const StoreError& error) {
        // The error ends the walk over the remaining members. It is told through the feedback
        // alone, as the method has no return value.
        ctx.Gen.Fb().Error(Translate("Datenbankfehler:") + " " + error.Message(), false);
    }
}

} // namespace cordavo
