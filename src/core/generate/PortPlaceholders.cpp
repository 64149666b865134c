// Placeholders of the current board, its ports and its node.
#include "core/base/BuildProfile.h"
#include "core/base/TableTools.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "core/generate/PortKeyTables.h"
#include "core/link/CardData.h"
#include "core/upload/BoardNumbers.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QHash>

namespace cordavo {

namespace {

QString TwoDigits(qint64 n) {
    return ZeroFill(QString::number(n), 2);
}

QString BoardFolder(const PlaceholderContext& c) {
    return TableFolder(c.Res().TableKRMB);
}

// The names stem1 to stem<last>, made once so that a board's numbered fields are found by their key.
std::vector<QByteArray> NumberedNames(const char* stem, int last) {
    // Entry 0 stays empty so that the index is the field's own number.
    std::vector<QByteArray> names(size_t(last) + 1);
    for (int n = 1; n <= last; ++n)
        names[size_t(n)] = QByteArray(stem) + QByteArray::number(n);
    return names;
}

// The board field stem + n: by its made name where there is one, else by its text (which raises as ever
// when the board has no such field).
QString NumberedBoardField(const PlaceholderContext& c, const std::vector<QByteArray>& names,
                           const QString& stem, int n) {
    if (n >= 1 && n < int(names.size())) return c.BoardField(FieldKey::Literal(names[size_t(n)].constData()));
    return c.BoardField(stem + QString::number(n));
}

// With virtual numbering on a newer node, the board's own dial-plan group.
bool UsesBoardWabe(const PlaceholderContext& c) {
    return c.GlobalFieldInt("QMX_VERS") > 4 && c.GlobalFieldInt("PEXON_VERS") > 8 && c.VirtualNumbering();
}

// The two lowest board numbers, looked up once per node folder and batch: boards added between two
// generations are seen by the second.
std::pair<int, int> LowestBoardsOf(const PlaceholderContext& c, const QString& folder) {
    // The cache belongs to the generation, not to the context, so it can be filled through a const
    // context and is shared by the boards of a folder.
    QHash<QString, std::pair<int, int>>& cache = c.Gen().LowestBoards;
    const auto it = cache.constFind(folder);
    if (it != cache.constEnd()) return *it;
    std::pair<int, int> boards;
    LowestBoardNumbers(boards.first, boards.second, folder);
    cache.insert(folder, boards);
    return boards;
}

} // namespace

// --- Families ---

ValueFunction PortKeyValue(KeyPrefix prefix, KeyAccessor accessor, int key, int kind) {
    // The arguments are captured by value, so the returned function does not depend on the
    // caller's variables and reads port and version afresh from the context at each call.
    return [=](const PlaceholderContext& c) {
        const TGenResourcen& res = c.Res();
        QString text;
        if (key == 0) // the L member: the next free port, second key position, key 1, never extended
            accessor(res.NextFreePort, 1, 1, false, res.QmxVersion, text);
        else
            accessor(res.Port, kind, key, res.Port > 151, res.QmxVersion, text);
        switch (prefix) {
        case KeyPrefix::BoardPrefix:
            return c.BoardField("PREFIX") + text;
        case KeyPrefix::KeyGroup:
            return (c.GlobalFieldInt("AMO_LANG") == 0 ? QStringLiteral("BG") : QStringLiteral("AD")) + text;
        case KeyPrefix::None:
            break;
        }
        return text;
    };
}

ValueFunction BoardText(const char* field) {
    return FieldText(&PlaceholderContext::BoardTable, field);
}

ValueFunction BoardByte(const char* field, const char* blank) {
    return FieldByte(&PlaceholderContext::BoardTable, field, blank);
}

ValueFunction BoardNumberWithoutNodePrefix(ValueFunction number) {
    // Wraps another value function: the inner one runs on the same context first, and its result
    // is then stripped using the folder of the board table.
    return [number = std::move(number)](const PlaceholderContext& c) {
        return StripVirtualNodePrefix(BoardFolder(c), number(c));
    };
}

ValueFunction BoardNumberWabe(ValueFunction number) {
    return [number = std::move(number)](const PlaceholderContext& c) {
        return CompressWabeList(GetNumberWabe(BoardFolder(c), number(c), c.VirtualNumbering()));
    };
}

QString GetHuntCode(const PlaceholderContext& c) {
    // A stored SAKENNZ wins; without one the code is SPREFIX followed by 24, so SPREFIX 7 gives
    // "724".
    const QString code = c.BoardField("SAKENNZ");
    return code.isEmpty() ? c.BoardField("SPREFIX") + QStringLiteral("24") : code;
}

QString GetHuntCodePlusOne(const PlaceholderContext& c) {
    // Counts on from the stored SAKENNZ as a number, so leading zeros are lost: "070" gives "71".
    // The SPREFIX fallback of GetHuntCode plays no part here.
    return QString::number(c.BoardNumber("SAKENNZ") + 1);
}

QString GetLineProperty(const PlaceholderContext& c) {
    // The row key names the board field, so one function serves several placeholders.
    return ZeroFill(c.BoardField(c.RowKey()), 5);
}

// --- Port numbers ---

QString GetBSPORT(const PlaceholderContext& c) {
    const int port = c.Res().Port;
    int n = port;
    // Ports up to 23 keep their number and later ones move up by 64: 23 stays 23, 24 becomes 88.
    // With PortsAbove151 set, ports from 216 start at 88 again; without it 216 becomes 280.
    if (port > 23) n = c.Res().Switches.PortsAbove151 && port > 215 ? port - 128 : port + 64;
    return TwoDigits(n);
}

QString GetBSPORTLAGE(const PlaceholderContext& c) {
    return TwoDigits(c.Res().Port);
}

QString GetBSSLAVEPORT(const PlaceholderContext& c) {
    return QString::number(c.Res().Port + 80);
}

QString GetBSNUM(const PlaceholderContext& c) {
    const int port = c.Res().Port;
    // Ports from 216 are counted from 0 again: 215 stays 215, 216 becomes "00" and 217 "01".
    return TwoDigits(port < 216 ? port : port - 216);
}

QString GetBSTRACERPORT(const PlaceholderContext& c) {
    const QString port = c.BoardField("BS_DATA_PORT");
    // Only a port from 88 up counts as set; a blank field or 87 and below is replaced by FF. The
    // blank test comes first, so BoardNumber is not asked about an empty field.
    const bool set = !port.isEmpty() && c.BoardNumber("BS_DATA_PORT") > 87;
    return c.Hex(set ? port : QStringLiteral("FF"), 1);
}

QString GetB_KANAL_MNT(const PlaceholderContext& c) {
    const QString port = c.BoardField("B_KANAL_PORT");
    // The comparison is on the text, so exactly "0" means no port, just as a blank field does.
    return !port.isEmpty() && port != QLatin1String("0") ? c.Hex(port, 1) : QStringLiteral("FF");
}

QString GetPORTVON(const PlaceholderContext& c) {
    return TwoDigits(c.Res().PortFrom);
}

QString GetPORTBIS(const PlaceholderContext& c) {
    return TwoDigits(c.Res().PortTo);
}

QString GetTRANSPOW(const PlaceholderContext& c) {
    const int port = c.Res().Port;
    // The fields count from 1 while ports count from 0: port 0 reads TRANS_POW1. With
    // PortsAbove151 set, port 216 reads TRANS_POW1 as well.
    const int n = c.Res().Switches.PortsAbove151 && port > 215 ? port - 215 : port + 1;
    static const std::vector<QByteArray> names = NumberedNames("TRANS_POW", 24);
    // Numbers above 24 have no made name and are looked up by their text. Anything but exactly
    // "1", a blank included, gives "00".
    return NumberedBoardField(c, names, QStringLiteral("TRANS_POW"), n) == QLatin1String("1")
               ? QStringLiteral("01")
               : QStringLiteral("00");
}

QString GetFBASE(const PlaceholderContext& c) {
    const int port = c.Res().Port;
    // Ports count from 0 and the ID and IBS fields from 1, so port 4 uses ID5 and IBS5. Without an
    // ID the pair is 01 and the port itself, and the IBS field is not read.
    const QString id = c.BoardField(QStringLiteral("ID") + QString::number(port + 1));
    if (id.isEmpty()) return QStringLiteral("01-") + c.Hex(QString::number(port), 1);
    return ZeroFill(id, 2) + QLatin1Char('-') +
           c.Hex(c.BoardField(QStringLiteral("IBS") + QString::number(port + 1)), 1);
}

QString GetPROP(const PlaceholderContext& c) {
    const int port = c.Res().Port;
    static const std::vector<QByteArray> lines = NumberedNames("LTG", 16);
    static const std::vector<QByteArray> none;
    // Ports above 15 get zeros without any field being read. The made names fit the stem LTG only;
    // for another row field the empty list is passed, which sends NumberedBoardField to the lookup
    // by text.
    const QString v = port > 15 ? QStringLiteral("00000")
                                : NumberedBoardField(c, c.RowField() == QLatin1String("LTG") ? lines : none,
                                                     c.RowField(), port + 1);
    return c.Hex(ZeroFill(v, 5), 2);
}

// --- Board identity and number blocks ---

QString GetLAGE(const PlaceholderContext& c) {
    return c.BoardField("LTG") + QLatin1Char('-') + c.BoardField("LTU") + QLatin1Char('-') +
           c.BoardField("SLOT");
}

QString GetKRMBNR(const PlaceholderContext& c) {
    return c.Hex(ZeroFill(c.BoardField("KRMB"), 3), 2);
}

QString GetVLVD(const PlaceholderContext& c) {
    return c.BoardField("SPREFIX") + QString::number(c.Res().DataLinkNumber);
}

QString GetVV_END(const PlaceholderContext& c) {
    // The last number is the count plus 23, so a count of 10 gives 33. A count of 0 would give 23
    // and is turned into 63, the value also used when QMX_VERS is 0.
    const QString value = c.GlobalFieldInt("QMX_VERS") != 0 ? QString::number(c.BoardNumber("VV_Anz") + 23)
                                                            : QStringLiteral("63");
    return value == QLatin1String("23") ? QStringLiteral("63") : value;
}

QString GetPortAnz(const PlaceholderContext& c) {
    const QString value = c.BoardField("Comm_Anz");
    // Only a stored 152 is raised to 153; other stored values pass unchanged. The default for a
    // blank field depends on type and version: 152 for types below 4 or PEXON_VERS below 6, else
    // 216.
    if (value == QLatin1String("152")) return QStringLiteral("153");
    if (!value.isEmpty()) return value;
    const bool small = c.BoardNumber("BRQ_TYPE") < 4 || c.GlobalFieldInt("PEXON_VERS") < 6;
    return small ? QStringLiteral("152") : QStringLiteral("216");
}

QString GetBRQ_VERS(const PlaceholderContext& c) {
    const qint64 type = c.BoardNumber("BRQ_TYPE");
    // cordavo3 knows the board types 0..6; an imported board of another type counts as the default.
    if (c.Gen().Profile().IsOlderBuild() && type >= c.Gen().Profile().BoardTypeCodes)
        return QStringLiteral("M7310-X300");
    // Type 3 has no case of its own and shares the default with unknown types.
    switch (type) {
    case 0:
        return QStringLiteral("M7310-X");
    case 1:
        return QStringLiteral("M7310-X100");
    case 2:
        return QStringLiteral("M7310-X200");
    case 4:
        return QStringLiteral("M7322-X200");
    case 5:
        return QStringLiteral("M7385-X");
    case 6:
        return QStringLiteral("M7425-X200");
    case 7:
        return QStringLiteral("M7397-X");
    case 8:
        return QStringLiteral("M7409-X");
    default:
        return QStringLiteral("M7310-X300");
    }
}

QString GetPEXON_TYPE(const PlaceholderContext& c) {
    const qint64 type = c.BoardNumber("BRQ_TYPE");
    // Type 5 is tested before the profile, so it gives a blank in older builds too. After that an
    // older build answers "5" even for types 7 and 8.
    if (type == 5) return QString();
    if (c.Gen().Profile().IsOlderBuild()) return QStringLiteral("5");
    return type == 7 || type == 8 ? QStringLiteral("4") : QStringLiteral("7");
}

QString GetBRQ24_COUNT(const PlaceholderContext& c) {
    RecordSet* boards = c.Res().TableKRMB;
    // Without a board table the count is 0.
    return QString::number(boards ? boards->RecordCount() : 0);
}

QString GetIC_DATA_CONN(const PlaceholderContext& c) {
    // Only the last two digits are kept, so that the value fits the single byte asked for: 105
    // becomes "05".
    return c.Hex(ZeroFill(QString::number(c.BoardNumber("Daten_VLV_Anz") % 100), 2), 1);
}

QString GetDEREGNR(const PlaceholderContext& c) {
    // Boards with fewer than 152 in Comm_Anz get seven FF bytes in place of a number, and DEREG_NR
    // is not read.
    if (c.BoardNumber("Comm_Anz") < 152) return FillBytes(7, QStringLiteral("FF"));
    QString number = c.BoardField("DEREG_NR");
    // The node prefix has to go before the zero fill; afterwards the added zeros would stand in
    // front of it and it would no longer lead the number.
    if (c.VirtualNumbering()) number = StripVirtualNodePrefix(BoardFolder(c), number);
    return c.Dec(ZeroFill(number, 7), 7);
}

QString GetMAC_ADDR(const PlaceholderContext& c) {
    const QString value = c.BoardField("MAC");
    // A value holding nothing but blanks and separators is an address that was not filled in and
    // counts as none.
    return value == QLatin1String("  -  -  -  -  -") ? QString() : CommandSafeText(value);
}

QString GetVNR_DPLN(const PlaceholderContext& c) {
    // The group is given only when the board's own one is in use; otherwise the placeholder stays
    // blank.
    return UsesBoardWabe(c) ? c.BoardField("WABE_VV") : QString();
}

QString GetPNAME(const PlaceholderContext& c) {
    return CommandSafeText(c.BaseStationField("PNAME"));
}

// --- Node of the board ---

QString GetNODENO(const PlaceholderContext& c) {
    const QString own = c.BoardField("BRQ_OWN_NODE_ID");
    // The board's own id counts only with ShelfNodes set and a value stored. In every other case
    // the global field named by the row key is used.
    if (!(c.Res().Switches.ShelfNodes && !own.isEmpty()))
        return c.Hex(ZeroFill(c.GlobalField(c.RowKey()), 3), 2);
    // The board's own node id: a refused value names the board's field, not the node's.
    QString fault;
    // CardBytes reports a refusal through fault instead of raising it. The error is raised below
    // with the stored text, not the zero-filled one, so the user sees the value as entered.
    const QString value = CardBytes(ZeroFill(own, 3), 2, CardHex, fault);
    if (!fault.isEmpty())
        throw PlaceholderValueError(RefusedValueText(
            {QStringLiteral("KRMB"), QStringLiteral("BRQ_OWN_NODE_ID"), c.BoardRowName()}, own, fault));
    return value;
}

QString GetKN_NAME(const PlaceholderContext& c) {
    bool isNumber = false;
    const int node = c.BoardField("BRQ_OWN_NODE_ID").trimmed().toInt(&isNumber);
    QString name;
    // An id that is blank or no number leaves the name empty and skips the lookup. The node table
    // at hand is preferred; the folder is asked only when there is none.
    if (isNumber) {
        RecordSet* nodes = c.Res().NodeTable();
        name = nodes ? NodeNameFromTable(*nodes, node) : GetNodeName(BoardFolder(c), node);
    }
    // A refused name is named by the node row it came from, not by the placeholder.
    const ValueSource source{QStringLiteral("BRQNode"), QStringLiteral("NodeName"),
                             Translate("Knotennummer") + QLatin1Char(' ') + QString::number(node)};
    return c.CharCodeBytes(name, 30, QStringLiteral("FF"), &source);
}

QString GetUNITYVER(const PlaceholderContext& c) {
    // Versions up to 5 give 0, later ones count from there. The clock output is added on top:
    // PEXON_VERS 9 gives 4, with clock output 1 it gives 20 and with output 2 it gives 36.
    qint64 n = std::max<qint64>(c.GlobalFieldInt("PEXON_VERS") - 5, 0);
    // The node row is looked up in a query of its own: the caller's node table keeps its filter and row.
    const TGenResourcen& res = c.Res();
    // The node table's folder comes first and the board table's is the substitute. Without a
    // folder or a numeric node id no database is opened and only the version part is written.
    const QString folder = res.TableBRQNode ? TableFolder(res.TableBRQNode) : BoardFolder(c);
    bool isNumber = false;
    const int node = c.BoardField("BRQ_OWN_NODE_ID").trimmed().toInt(&isNumber);
    if (isNumber && !folder.isEmpty()) {
        FolderDatabase db(folder);
        Query q(db, QStringLiteral("SELECT ClockOutput FROM BRQNode WHERE NodeNr = ?"));
        q.SetParams({node});
        q.Open();
        if (!q.IsEmpty()) {
            const qint64 clock = q.FieldByName("ClockOutput").AsInteger();
            // cordavo3's boards know one clock output only.
            const bool secondOutput = !c.Gen().Profile().IsOlderBuild() && clock == 2;
            // In an older build a stored 2 adds nothing, because it is neither the second output
            // nor 1.
            n += secondOutput ? 32 : clock == 1 ? 16 : 0;
        }
    }
    return c.Hex(ZeroFill(QString::number(n), 2), 2);
}

QString GetISSTRIGGERS(const PlaceholderContext& c) {
    // Only the two lowest boards of the folder, and only in an upgrade run, write their stored
    // triggers; all others get the fixed 1000000. Both are seven digits wide for the seven bytes
    // asked for.
    const std::pair<int, int> lowest = LowestBoardsOf(c, BoardFolder(c));
    const qint64 board = c.BoardNumber("KRMB");
    if (!c.Res().Switches.UpgradeRun() || (board != lowest.first && board != lowest.second))
        return c.Dec(QStringLiteral("1000000"), 7);
    return c.Dec(c.BoardField("ISS_Triggers"), 7);
}

} // namespace cordavo
