// The network's node and hunt table, rebuilt NODETAB, and the extension-link block of a network member's new
// board.
#include "core/generate/NetNumbering.h"

#include "core/base/Feedback.h"
#include "core/base/Translation.h"
#include "core/boards/SlotCode.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/NodeTableEntries.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CardData.h"
#include "core/network/NetBoardNumber.h"
#include "core/network/NetMembers.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QHash>
#include <algorithm>

namespace cordavo {

namespace {

// The hunt number takes one byte per digit and starts at byte 6 of an 18-byte entry, so bytes 6 to
// 17 hold at most twelve digits.
constexpr int kMaxHuntDigits = 12;

// A NULL column and a column of blanks both come out as an empty string, so the isEmpty tests
// further down cover both.
QString Text(const QVariant& v) {
    return v.toString().trimmed();
}

// The rows of a statement, each as its column values.
QList<QVariantList> Rows(FolderDatabase& db, const QString& sql, const QVariantList& params = {}) {
    // The result is read completely before returning, so a caller may run further statements on
    // the same database while it walks the rows. GenerateNodeAndHuntTable depends on this:
    // HuntNumber queries QUER inside its loop over NODETAB.
    Query q(db, sql);
    q.SetParams(params);
    q.Open();
    QList<QVariantList> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i).Value();
        rows << row;
    }
    return rows;
}

// What the table needs of one member: its folder (open) and GLOBAL switches.
struct MemberTables {
    FolderDatabase db;
    QString dir;
    // Stays false when the folder is missing or its GLOBAL cannot be read; BoardOf then finds no
    // board for this member.
    bool ok = false;
    bool huntNumbers = false; // BRQ_CONFIG 1
    bool positions = false;   // QDCL "0"
};

// Opens a member's folder on first use and keeps it open in the cache for the following boards.
// QHash does not promise that a reference survives an insertion, so fetch it anew for each row and
// do not hold it across another call.
MemberTables& TablesOf(QHash<int, MemberTables>& cache, int m) {
    auto it = cache.find(m);
    if (it != cache.end()) return *it;
    // The entry is created before the folder is tested, so a member that cannot be opened is
    // remembered with ok false and not tried again for each of its boards.
    MemberTables& t = cache[m];
    t.dir = MemberNodeFolder(QString::number(m));
    if (t.dir.isEmpty() || !FolderDatabase::Exists(t.dir)) return t;
    try {
        t.db.Open(t.dir, FolderDatabase::Mode::ReadOnly);
        t.huntNumbers = t.db.QueryValue("SELECT BRQ_CONFIG FROM GLOBAL").toInt() == 1;
        t.positions = Text(t.db.QueryValue("SELECT QDCL FROM GLOBAL")) == QLatin1String("0");
        t.ok = true;
    } catch (const StoreError&) {
        // huntNumbers may already be set when reading QDCL fails. That does no harm as long as
        // BoardOf tests ok first, since EntryOf is reached only for a board that was found.
        t.ok = false;
    }
    return t;
}

struct Board {
    bool found = false;
    QString ltu, slot, sprefix, code;
};

// found tells a missing board from one whose columns are blank. A blank code is a normal case: the
// hunt number is then built from sprefix.
Board BoardOf(MemberTables& t, int brq) {
    Board b;
    if (!t.ok) return b;
    const QList<QVariantList> rows =
        Rows(t.db, "SELECT LTU, SLOT, SPREFIX, SAKENNZ FROM KRMB WHERE KRMB = ? LIMIT 1", {brq});
    if (rows.isEmpty()) return b;
    b.found = true;
    b.ltu = Text(rows[0][0]);
    b.slot = Text(rows[0][1]);
    b.sprefix = Text(rows[0][2]);
    b.code = Text(rows[0][3]);
    return b;
}

// Board 7 of member 3 is listed as "Baugruppe 7 (3): " followed by the reason. The generation goes
// on after it.
void NameBoard(TSectionContext& ctx, int brq, int m, const QString& why) {
    ctx.Skipped << Translate("Baugruppe") + " " + QString::number(brq) + " (" + QString::number(m) +
                       "): " + why;
}

// The hunt number of board b of member m as member own dials it.
QString HuntNumber(FolderDatabase& net, MemberTables& owner, int own, int m, const Board& b) {
    // owner holds the tables of m, the member that has the board, while own is the member whose
    // table is being written. The result is prefix, number and code in that order, with at most
    // one of prefix and number filled. With NUMBER "8" in a NUMBERING 0 row and hunting code "550"
    // it is "8550"; without a matching QUER row only the code remains.
    QString prefix, number;
    if (m != own) {
        // A link is read in the direction its NUMBERING calls for: own to m for 0, m to own for 1.
        // That is why the parameters are bound as own, m, m, own. If both rows exist, the one with
        // the lower rowid decides.
        const QList<QVariantList> quer = Rows(
            net,
            "SELECT NUMBERING, NUMBER, VNAC FROM QUER WHERE (\"FROM\" = ? AND \"TO\" = ? AND NUMBERING = 0) "
            "OR (\"FROM\" = ? AND \"TO\" = ? AND NUMBERING = 1) ORDER BY rowid LIMIT 1",
            {own, m, m, own});
        if (!quer.isEmpty()) {
            if (quer[0][0].toInt() == 0) {
                number = Text(quer[0][1]);
            } else {
                prefix = Text(quer[0][2]);
                // The text "9999" in VNAC is not dialled. It makes the prefix come from the
                // owner's folder, looked up for the board's number ending in 23.
                if (prefix == QLatin1String("9999"))
                    GetVirtualNodePrefix(owner.dir, b.sprefix + "23", prefix);
            }
        }
    } else {
        GetVirtualNodePrefix(owner.dir, b.sprefix + "23", prefix);
    }
    // The board's own hunting code goes first and is used unchanged. A number built from sprefix
    // has its virtual-node prefix removed, because the prefix or number found above is put in
    // front of it again.
    const QString code = !b.code.isEmpty() ? b.code : StripVirtualNodePrefix(owner.dir, b.sprefix + "24");
    return prefix + number + code;
}

// Only boards of the generated member carry a shelf position. For the others withPosition is false
// and WriteNodeTableEntry writes zero bytes for LTU and slot.
NodeTableEntry EntryOf(TSectionContext& ctx, MemberTables& t, bool own, int m, int brq, const Board& b) {
    NodeTableEntry entry;
    entry.withPosition = own && t.positions;
    entry.ltu = b.ltu;
    entry.slot = b.slot;
    // toInt would turn a non-numeric LTU into 0 and look up the wrong frame. The slot code is left
    // blank instead, and WriteNodeTableEntry checks the original LTU and SLOT before it uses the
    // code.
    if (entry.withPosition && IsDigitString(b.ltu) && IsDigitString(b.slot))
        entry.slotCode = SlotCode(GetFrameType(ctx.NodeDir, b.ltu.toInt()), b.slot.toUInt());
    entry.ownId = GetNodeIdText(m, brq);
    entry.withKey = t.huntNumbers;
    // Names the column the key is built from, so that a refused key is reported against the field
    // that has to be corrected.
    entry.keyField = b.code.isEmpty() ? QStringLiteral("SPREFIX") : QStringLiteral("SAKENNZ");
    return entry;
}

// Writes the entry, or the free entry when its hunt number would run into the next entry.
void WriteEntry(TSectionContext& ctx, int amoLang, int position, int brq, int m,
                const NodeTableEntry& entry) {
    // Thirteen digits from byte 6 would reach byte 18, the first byte of the next board's entry.
    // The length is tested here because WriteNodeTableEntry refuses such a key, whereas the
    // network table is to continue with a free entry and a note in Skipped.
    if (entry.withKey && entry.key.size() > kMaxHuntDigits) {
        NameBoard(ctx, brq, m,
                  Translate("Die BRQ-Nummer einschliesslich der Kennzahl ist laenger als 12 Zeichen."));
        ctx.Gen.WriteLine(GacWriteLine(amoLang, position, kGapMarker));
        return;
    }
    WriteNodeTableEntry(ctx, amoLang, position, QString::number(brq), entry);
}

int AmoLang(TSectionContext& ctx) {
    return int(ctx.TableGlobal.FieldByName("AMO_LANG").AsInteger());
}

// The table of a member that leaves the network: its own boards only.
void WriteOwnBoardsTable(TSectionContext& ctx, int own, bool readBack, int maxBoardNumber) {
    const int amoLang = AmoLang(ctx);
    QHash<int, MemberTables> cache;
    MemberTables& t = TablesOf(cache, own);
    int n = t.ok ? t.db.QueryValue("SELECT max(KRMB) FROM KRMB").toInt() : 0;
    // Makes room for the end entry. With boards up to 5, n becomes 6 and the end entry goes to 24
    // + 18 * 6 = 132. If the highest board equals maxBoardNumber, n stays on it and the loop ends
    // with that board's own entry.
    if (n < maxBoardNumber) ++n;
    for (int i = 0; i <= n; ++i) {
        const int position = 24 + 18 * i;
        const Board b = BoardOf(t, i);
        if (!b.found) {
            ctx.Gen.WriteLine(GacWriteLine(amoLang, position, i == n ? kEndMarker : kGapMarker));
            continue;
        }
        NodeTableEntry entry = EntryOf(ctx, t, true, own, i, b);
        entry.key = b.code.isEmpty() ? b.sprefix + "24" : b.code;
        WriteEntry(ctx, amoLang, position, i, own, entry);
    }
    if (readBack) ctx.Gen.WriteLine(GacExecuteLine(amoLang, 22, (n + 2) * 18 + 2));
}

} // namespace

QString GetNodeIdText(int nodeCount, int board) {
    return GetNodeOwnId(nodeCount, board, true);
}

bool GenerateNodeTab(const QString& netDir, int maxBoardNumber, Feedback& fb) {
    try {
        FolderDatabase net(netDir);
        // Throwing here sends a missing table down the same path as any other store error: one
        // message and false.
        if (!net.TableExists(QStringLiteral("NODETAB"))) throw StoreError(QStringLiteral("NODETAB"));
        const QList<NetMemberRow> members = NetMemberRows(net);
        Transaction tx(net);
        net.Exec(QStringLiteral("DELETE FROM NODETAB"));
        // The rows must exist before owners are assigned, since that is done with UPDATE. A board
        // number above maxBoardNumber matches no row and gets no owner.
        for (int brq = 0; brq <= maxBoardNumber; ++brq)
            net.Exec(QStringLiteral("INSERT INTO NODETAB (BRQ) VALUES (?)"), {brq});
        for (const NetMemberRow& m : members) {
            if (!m.active) continue;
            const QString dir = MemberNodeFolder(QString::number(m.nodeCount));
            QList<int> boards;
            // A member whose folder cannot be read is reported and passed over. The others are
            // still entered, the table is committed and the function returns true, so the result
            // alone does not show that a member is absent.
            try {
                if (dir.isEmpty() || !FolderDatabase::Exists(dir)) throw StoreError(dir);
                FolderDatabase node(dir, FolderDatabase::Mode::ReadOnly);
                // Rows with a NULL board number are left out because toInt would make them 0 and
                // the member would claim board 0.
                for (const QVariantList& row :
                     Rows(node, QStringLiteral("SELECT KRMB FROM KRMB WHERE KRMB IS NOT NULL")))
                    boards << row[0].toInt();
            } catch (const StoreError&) {
                fb.Error(QStringLiteral("KRMB.DB nicht gefunden."));
                continue;
            }
            for (int brq : boards)
                net.Exec(QStringLiteral("UPDATE NODETAB SET NodeCount = ? WHERE BRQ = ?"),
                         {m.nodeCount, brq});
        }
        tx.Commit();
        return true;
    } catch (const StoreError&) {
        fb.Error(QStringLiteral("NODETAB.DB nicht gefunden."));
        return false;
    }
}

void GenerateNodeAndHuntTable(TSectionContext& ctx, const QString& netDir, int nodeCount, bool readBack,
                              int maxBoardNumber) {
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    // IS NOT also lets through a NULL NodeStatus, which a plain <> comparison would drop; such a
    // member counts as active.
    const bool active =
        net.QueryValue("SELECT count(*) FROM NETNODE WHERE NodeCount = ? AND NodeStatus IS NOT 2",
                       {nodeCount})
            .toInt() > 0;
    if (!active) {
        WriteOwnBoardsTable(ctx, nodeCount, readBack, maxBoardNumber);
        return;
    }
    const int amoLang = AmoLang(ctx);
    const QVariant lastAssigned = net.QueryValue("SELECT max(BRQ) FROM NODETAB WHERE NodeCount >= 1");
    int n = 0;
    // n is the number that receives the end entry: with 40 as the highest assigned board, n is 41
    // and the rows 0 to 41 are read.
    if (lastAssigned.isValid()) n = lastAssigned.toInt() < 511 ? lastAssigned.toInt() + 1 : 127;
    // No member at all gives -1, which is no card number.
    const int maxCard = std::max(0, CalculateMaxBRQNUmber(netDir));
    ctx.Gen.WriteLine(GacWriteLine(amoLang, 22, FormatCardValue(QString::number(maxCard), 2, CardHex)));

    QHash<int, MemberTables> cache;
    int i = 0;
    for (const QVariantList& row :
         Rows(net, "SELECT BRQ, NodeCount FROM NODETAB WHERE BRQ <= ? ORDER BY BRQ", {n})) {
        const int brq = row[0].toInt();
        const int m = row[1].toInt();
        // The position follows the row counter, not brq. Both agree because GenerateNodeTab leaves
        // one row per number from 0 and the query sorts them; row 3 is written at 78. A missing
        // row would move all later entries forward.
        const int position = 24 + 18 * i;
        if (brq == n) {
            ctx.Gen.WriteLine(GacWriteLine(amoLang, position, kEndMarker));
            ++i;
            continue;
        }
        MemberTables& t = TablesOf(cache, m);
        const Board b = m >= 1 ? BoardOf(t, brq) : Board{};
        if (!b.found) {
            // A number without an owner is an ordinary gap and stays silent. Only a number that
            // NODETAB gives to a member but that member's KRMB lacks is reported.
            if (m >= 1) NameBoard(ctx, brq, m, Translate("Baugruppe nicht gefunden"));
            ctx.Gen.WriteLine(GacWriteLine(amoLang, position, kGapMarker));
            ++i;
            continue;
        }
        NodeTableEntry entry = EntryOf(ctx, t, m == nodeCount, m, brq, b);
        // Whether a hunt number is written depends on BRQ_CONFIG of the member that owns the
        // board, not on that of the generated member.
        if (entry.withKey) entry.key = HuntNumber(net, t, nodeCount, m, b);
        WriteEntry(ctx, amoLang, position, brq, m, entry);
        ++i;
    }
    if (readBack) ctx.Gen.WriteLine(GacExecuteLine(amoLang, 22, (n + 2) * 18 + 2));
}

void GenerateVvHuntGroup(TSectionContext& ctx, int first, int last) {
    const QString prefix = ctx.TableKRMB.FieldByName("SPREFIX").AsString().trimmed();
    // The prefix is put straight into the command text below, so anything but digits would spoil
    // the commands. The board is then named in Skipped and no hunt group line is written.
    if (!IsDigitString(prefix)) {
        ctx.Skipped << Translate("Baugruppe") + " " + ctx.TableKRMB.FieldByName("KRMB").AsString() +
                           ", SPREFIX \"" + prefix + "\": " + Translate("Wert ist keine Ziffernfolge");
        return;
    }
    TGenerateParam& gen = ctx.Gen;
    gen.WriteLine(ExpandedFirstLine(gen, gen.Res.VirtualNumbering ? TplSa1NUN : TplSa1));
    const bool english = AmoLang(ctx) == 1;
    // With prefix "71" and AMO_LANG 1 the head reads "ADD-SA:STN,7124,,,VCE,".
    const QString head = (english ? QStringLiteral("ADD-SA:STN,") : QStringLiteral("EINR-SA:TLN,")) + prefix +
                         "24,,," + (english ? QStringLiteral("VCE,") : QStringLiteral("SPR,"));
    const bool withMessageWaiting = ctx.TableGlobal.FieldByName("QMX_VERS").AsInteger() > 1;
    const HuntGroupLayout layout = withMessageWaiting
                                       ? HuntGroupLayout{{44, 54, 63, 73, 83, 87}, 55, prefix + "25"}
                                       : HuntGroupLayout{{43, 53, 63, 73, 83, 87}, -1, QString()};
    // With first at 24 the start handed over is 35 when message waiting is in use and 34
    // otherwise.
    for (const QString& line :
         HuntGroupMemberLines(head, prefix, first + (withMessageWaiting ? 11 : 10), last, layout))
        gen.WriteLine(line);
    if (withMessageWaiting) gen.WriteLine(ExpandedFirstLine(gen, TplMWI));
}

void GenerateNetExtensionLinks(TSectionContext& ctx) {
    if (ctx.TableGlobal.FieldByName("QMX_VERS").AsInteger() <= 0) return;
    constexpr int first = 24;
    // Sixteen links give the ports 24 to 39. With VV_Anz 0 last is 23, below first, which
    // describes an empty range.
    const int last = int(ctx.TableKRMB.FieldByName("VV_Anz").AsInteger()) + first - 1;
    GenerateExtensionLinkWabe(ctx, first, last);
    WriteExtensionLinkPorts(ctx, first, last);
    // The ports are written before the hunt group that refers to them. A blank hunting code
    // selects the group built from SPREFIX.
    if (ctx.TableKRMB.FieldByName("SAKENNZ").AsString().trimmed().isEmpty())
        GenerateVvHuntGroup(ctx, first, last);
    else
        GenerateHuntGroupByCode(ctx, first, last);
}

} // namespace cordavo
