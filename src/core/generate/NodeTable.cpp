// The node table of the GAC container: one 18-byte entry per board number with the board's position, node
// identification and, with several boards, the hunting code of its extension links.
#include "core/base/Translation.h"
#include "core/boards/SlotCode.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/NodeTableEntries.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QMap>

namespace cordavo {

namespace {

// Boards are numbered 0 to 511; the entry of the last one starts at 24 + 18 * 511 = 9222.
constexpr int kHighestBoard = 511;

// Holds the columns as trimmed text. Whether they are valid numbers is decided only in
// WriteNodeTableEntry, so a bad value is reported with its field and board.
struct NodeBoard {
    int status = 0;
    QString ltu, slot, ownId, key, keyField;
};

} // namespace

// Fills the entry of a number without a board while entries of higher boards follow; kEndMarker
// closes the table after the last one. The network's table in NetNumbering.cpp uses both as well.
const QString kGapMarker = QStringLiteral("FD-FF-FD-FF-FD-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF");
const QString kEndMarker = QStringLiteral("FE-FF-FE-FF-FE-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF");

QString GacWriteLine(int amoLang, int position, const QString& data) {
    return BuildGacWriteCommand(amoLang, QStringLiteral("NO"), QString::number(position), data, -1, CardHex);
}

QString GacExecuteLine(int amoLang, int position, int length) {
    return BuildGacReadCommand(amoLang, QString::number(position), QString::number(length));
}

// One byte per digit, right-aligned in twelve: "7124" becomes eight "FF" bytes and then its four
// digits. A longer key is not cut, so callers must limit it to twelve digits before it gets here.
QString HuntKeyData(const QString& key) {
    QString data = FormatCardValue(key, int(key.size()), CardDecimal);
    if (key.size() <= 11) data = QString("FF-").repeated(12 - int(key.size())) + data;
    return data;
}

namespace {

ValueSource EntrySource(const QString& field, const QString& board) {
    return {QStringLiteral("KRMB"), field, Translate("Baugruppe mit der Nummer") + " " + board};
}

// The entry's bytes of one value; a value that is no number of its mode or does not fit stops the generation.
QString EntryBytes(const QString& value, int byteCount, int mode, const QString& field,
                   const QString& board) {
    return CheckedCardBytes(value, byteCount, mode, EntrySource(field, board));
}

} // namespace

QString GetFrameType(const QString& dbDir, int ltu) {
    FolderDatabase db(dbDir);
    if (db.QueryValue("SELECT QDCL FROM GLOBAL").toString() == QLatin1String("1")) return QString();
    return db.QueryValue("SELECT Frame_Type FROM Frames WHERE LTU = ?", {ltu}).toString();
}

// Relative to position, byte 0 is the LTU, 1 the slot code, 2 and 3 the node id, 4 and 5 a fixed
// value, and 6 to 17 the hunting key. Without a key bytes 6 to 17 are not written, so they keep
// what the container held there. LTU and slot are written as 00 when the entry has no position.
void WriteNodeTableEntry(TSectionContext& ctx, int amoLang, int position, const QString& board,
                         const NodeTableEntry& entry) {
    // Every value is checked before the first line of the entry is written.
    QString ltu = QStringLiteral("00"), slotCode = QStringLiteral("00");
    if (entry.withPosition) {
        // The original LTU and SLOT are checked before the derived slot code. Callers leave that
        // code blank when either of them is not numeric, so the refusal names the value at fault.
        CheckedValue(ValueKind::Digits, entry.ltu, EntrySource(QStringLiteral("LTU"), board));
        CheckedValue(ValueKind::Digits, entry.slot, EntrySource(QStringLiteral("SLOT"), board));
        ltu = EntryBytes(entry.ltu, 1, CardHex, QStringLiteral("LTU"), board);
        slotCode = EntryBytes(entry.slotCode, 1, CardHex, QStringLiteral("SLOT"), board);
    }
    // The node id fills two bytes of the entry: an empty one would write one byte and shift the rest.
    CheckedPosition(entry.ownId, EntrySource(QStringLiteral("BRQ_OWN_NODE_ID"), board));
    const QString ownId = EntryBytes(entry.ownId, 2, CardHex, QStringLiteral("BRQ_OWN_NODE_ID"), board);
    if (entry.withKey) {
        const ValueSource keySource = EntrySource(entry.keyField, board);
        // An empty key is refused separately; HuntKeyData would otherwise pad it to twelve fill
        // bytes and the entry would look complete.
        if (entry.key.isEmpty()) RefuseValue(keySource, entry.key, Translate("Wert ist keine Ziffernfolge"));
        CheckedValue(ValueKind::Digits, entry.key, keySource, 12);
    }
    TGenerateParam& gen = ctx.Gen;
    gen.WriteLine(GacWriteLine(amoLang, position, ltu));
    gen.WriteLine(GacWriteLine(amoLang, position + 1, slotCode));
    gen.WriteLine(GacWriteLine(amoLang, position + 2, ownId));
    gen.WriteLine(GacWriteLine(amoLang, position + 4, FormatCardValue(QStringLiteral("001"), 2, CardHex)));
    if (entry.withKey) gen.WriteLine(GacWriteLine(amoLang, position + 6, HuntKeyData(entry.key)));
}

// mode decides two things. In mode 1 the table is written only if a board has changed, but then in
// full, and modes 1 and 2 end with a read-back line. Any other mode writes the table without
// reading it back.
void GenerateNodeTable(TSectionContext& ctx, int mode) {
    RecordSet& global = ctx.TableGlobal;
    const int amoLang = int(global.FieldByName("AMO_LANG").AsInteger());
    const bool positions = global.FieldByName("QDCL").AsString() == QLatin1String("0");
    const bool withKey = global.FieldByName("BRQ_CONFIG").AsInteger() == 1;

    // The map sorts by board number, which lastKey relies on below. If KRMB holds a number twice,
    // the later record replaces the earlier one.
    QMap<int, NodeBoard> boards;
    RecordSet& krmb = ctx.TableKRMB2;
    for (krmb.First(); !krmb.Eof(); krmb.Next()) {
        const int b = int(krmb.FieldByName("KRMB").AsInteger());
        // The board number determines the write position, so one outside 0 to 511 would address
        // bytes beyond the table. It is reported and left out.
        if (b < 0 || b > kHighestBoard) {
            ctx.Skipped << Translate("Baugruppe") + " " + krmb.FieldByName("KRMB").AsString() + ": " +
                               Translate("Baugruppennummer außerhalb des erlaubten Bereichs");
            continue;
        }
        NodeBoard nb;
        nb.status = int(krmb.FieldByName("Status").AsInteger());
        nb.ltu = krmb.FieldByName("LTU").AsString().trimmed();
        nb.slot = krmb.FieldByName("SLOT").AsString().trimmed();
        nb.ownId = krmb.FieldByName("BRQ_OWN_NODE_ID").AsString().trimmed();
        // A board on no shelf node of its own is on the node's, as NODENO and the network's table have it.
        if (nb.ownId.isEmpty()) nb.ownId = global.FieldByName("NODE_NR").AsString().trimmed();
        nb.key = krmb.FieldByName("SAKENNZ").AsString().trimmed();
        nb.keyField = QStringLiteral("SAKENNZ");
        // Without a hunting code the key is the prefix with "24" appended, such as "7124" for
        // "71". keyField changes along with it so that messages name SPREFIX.
        if (nb.key.isEmpty()) {
            nb.key = krmb.FieldByName("SPREFIX").AsString().trimmed() + "24";
            nb.keyField = QStringLiteral("SPREFIX");
        }
        boards.insert(b, nb);
    }
    if (boards.isEmpty()) return;
    if (mode == 1) {
        bool changed = false;
        // Status 0 or a set bit 32 counts as a change: 33 contains that bit, 1 does not. One such
        // board is enough to write the whole table.
        for (const NodeBoard& nb : boards)
            if (nb.status == 0 || (nb.status & 32)) changed = true;
        if (!changed) return;
    }
    const int highest = boards.lastKey();

    const QString maxCard = global.FieldByName("BRQ_MAX_CARD_NUM").AsString();
    const ValueSource maxCardSource{QStringLiteral("GLOBAL"), QStringLiteral("BRQ_MAX_CARD_NUM"), {}};
    CheckedPosition(maxCard, maxCardSource); // two bytes: never the one byte of an empty value
    const QString maxCardBytes = CheckedCardBytes(maxCard, 2, CardHex, maxCardSource);
    ctx.Gen.WriteLine(GacWriteLine(amoLang, 22, maxCardBytes));
    // Runs one past the highest board to place the end entry: with highest 3 it goes to 24 + 18 *
    // 4 = 96. When board 511 is used there is no number left for it, and the table ends with that
    // board.
    for (int b = 0; b <= highest + 1 && b <= kHighestBoard; ++b) {
        const int position = 24 + 18 * b;
        const auto it = boards.constFind(b);
        if (it == boards.constEnd()) {
            ctx.Gen.WriteLine(GacWriteLine(amoLang, position, b > highest ? kEndMarker : kGapMarker));
            continue;
        }
        NodeTableEntry entry;
        entry.withPosition = positions;
        entry.ltu = it->ltu;
        entry.slot = it->slot;
        if (positions && IsDigitString(it->ltu) && IsDigitString(it->slot))
            entry.slotCode = SlotCode(GetFrameType(ctx.NodeDir, it->ltu.toInt()), it->slot.toUInt());
        entry.ownId = it->ownId;
        entry.withKey = withKey;
        entry.key = it->key;
        entry.keyField = it->keyField;
        WriteNodeTableEntry(ctx, amoLang, position, QString::number(b), entry);
    }
    // The read starts at 22 and covers the two card number bytes plus the entries up to the end
    // entry. With highest 3 that is 5 * 18 + 2 = 92 bytes, up to position 113.
    if (mode == 1 || mode == 2) ctx.Gen.WriteLine(GacExecuteLine(amoLang, 22, (highest + 2) * 18 + 2));
}

} // namespace cordavo
