// The node table of the GAC container: one 18-byte entry per board number with the board's position, node
// identification and, with several boards, the hunting code of its extension links.
#include "core/app/Translation.h"
#include "core/boards/SlotCode.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/NodeTableEntries.h"
#include "core/link/LiteralCommands.h"
#include "core/upload/CardData.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QMap>

namespace cordavo {

namespace {

constexpr int kHighestBoard = 511;

struct NodeBoard {
    int status = 0;
    QString ltu, slot, ownId, key, keyField;
};

} // namespace

const QString kGapMarker = QStringLiteral("FD-FF-FD-FF-FD-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF");
const QString kEndMarker = QStringLiteral("FE-FF-FE-FF-FE-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF");

QString GacWriteLine(int amoLang, int position, const QString& data) {
    return BuildGacWriteCommand(amoLang, QStringLiteral("NO"), QString::number(position), data, -1, CardHex);
}

QString GacExecuteLine(int amoLang, int position, int length) {
    return BuildGacReadCommand(amoLang, QString::number(position), QString::number(length));
}

QString HuntKeyData(const QString& key) {
    QString data = FormatCardValue(key, int(key.size()), CardDecimal);
    if (key.size() <= 11) data = QString("FF-").repeated(12 - int(key.size())) + data;
    return data;
}

QString GetFrameType(const QString& dbDir, int ltu) {
    FolderDatabase db(dbDir);
    if (db.QueryValue("SELECT QDCL FROM GLOBAL").toString() == QLatin1String("1")) return QString();
    return db.QueryValue("SELECT Frame_Type FROM Frames WHERE LTU = ?", {ltu}).toString();
}

void WriteNodeTableEntry(TSectionContext& ctx, int amoLang, int position, const NodeTableEntry& entry) {
    TGenerateParam& gen = ctx.Gen;
    if (entry.withPosition) {
        gen.WriteLine(GacWriteLine(amoLang, position, FormatCardValue(entry.ltu, 1, CardHex)));
        gen.WriteLine(GacWriteLine(amoLang, position + 1, FormatCardValue(entry.slotCode, 1, CardHex)));
    } else {
        gen.WriteLine(GacWriteLine(amoLang, position, QStringLiteral("00")));
        gen.WriteLine(GacWriteLine(amoLang, position + 1, QStringLiteral("00")));
    }
    gen.WriteLine(GacWriteLine(amoLang, position + 2, FormatCardValue(entry.ownId, 2, CardHex)));
    gen.WriteLine(GacWriteLine(amoLang, position + 4, FormatCardValue(QStringLiteral("001"), 2, CardHex)));
    if (entry.withKey) gen.WriteLine(GacWriteLine(amoLang, position + 6, HuntKeyData(entry.key)));
}

bool CheckEntryValues(TSectionContext& ctx, const QString& board, const NodeTableEntry& entry) {
    QStringList bad;
    if (entry.withPosition) {
        if (!IsDigitString(entry.ltu)) bad << "LTU \"" + entry.ltu + "\"";
        if (!IsDigitString(entry.slot)) bad << "SLOT \"" + entry.slot + "\"";
    }
    if (entry.withKey && !IsDigitString(entry.key)) bad << entry.keyField + " \"" + entry.key + "\"";
    if (bad.isEmpty()) return true;
    ctx.Skipped << Translate("Baugruppe") + " " + board + ", " + bad.join(", ") + ": " +
                       Translate("Wert ist keine Ziffernfolge");
    return false;
}

void GenerateNodeTable(TSectionContext& ctx, int mode) {
    RecordSet& global = ctx.TableGlobal;
    const int amoLang = int(global.FieldByName("AMO_LANG").AsInteger());
    const bool positions = global.FieldByName("QDCL").AsString() == QLatin1String("0");
    const bool withKey = global.FieldByName("BRQ_CONFIG").AsInteger() == 1;

    QMap<int, NodeBoard> boards;
    RecordSet& krmb = ctx.TableKRMB2;
    for (krmb.First(); !krmb.Eof(); krmb.Next()) {
        const int b = int(krmb.FieldByName("KRMB").AsInteger());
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
        nb.key = krmb.FieldByName("SAKENNZ").AsString().trimmed();
        nb.keyField = QStringLiteral("SAKENNZ");
        if (nb.key.isEmpty()) {
            nb.key = krmb.FieldByName("SPREFIX").AsString().trimmed() + "24";
            nb.keyField = QStringLiteral("SPREFIX");
        }
        boards.insert(b, nb);
    }
    if (boards.isEmpty()) return;
    if (mode == 1) {
        bool changed = false;
        for (const NodeBoard& nb : boards)
            if (nb.status == 0 || (nb.status & 32)) changed = true;
        if (!changed) return;
    }
    const int highest = boards.lastKey();

    ctx.Gen.WriteLine(GacWriteLine(
        amoLang, 22, FormatCardValue(global.FieldByName("BRQ_MAX_CARD_NUM").AsString(), 2, CardHex)));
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
        if (CheckEntryValues(ctx, QString::number(b), entry))
            WriteNodeTableEntry(ctx, amoLang, position, entry);
    }
    if (mode == 1 || mode == 2) ctx.Gen.WriteLine(GacExecuteLine(amoLang, 22, (highest + 2) * 18 + 2));
}

} // namespace cordavo
