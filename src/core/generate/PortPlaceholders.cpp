// Placeholders of the current board, its ports and its node.
#include "core/app/ProgramContext.h"
#include "core/app/TableTools.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "core/generate/PortKeyTables.h"
#include "core/upload/BoardNumbers.h"
#include "core/upload/CardData.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QHash>

namespace cordavo {

namespace {

using KeyAccessor = void (*)(int, int, int, bool, int, QString&);

// A key-layout member with a digit: the current port, kind 0 (or 1 for the S form), key 1..3.
QString PortKey(KeyAccessor accessor, int key, int kind) {
    const TGenResourcen& res = CurrentRes();
    QString text;
    accessor(res.Port, kind, key, res.Port > 151, res.QmxVersion, text);
    return text;
}

// The L member: the next free port, second key position, key 1, never extended.
QString NextFreePortKey(KeyAccessor accessor) {
    const TGenResourcen& res = CurrentRes();
    QString text;
    accessor(res.NextFreePort, 1, 1, false, res.QmxVersion, text);
    return text;
}

QString KeyGroupPrefix() {
    return GlobalFieldInt(QStringLiteral("AMO_LANG")) == 0 ? QStringLiteral("BG") : QStringLiteral("AD");
}

QString TwoDigits(qint64 n) {
    return ZeroFill(QString::number(n), 2);
}

QString BoardFolder() {
    return TableFolder(CurrentRes().TableKRMB);
}

// A number of the board's blocks without its virtual-node access code.
QString StripBoardNumber(const QString& number) {
    return StripVirtualNodePrefix(BoardFolder(), number);
}

QString WabeOfBoardNumber(const QString& number) {
    return CompressWabeList(GetNumberWabe(BoardFolder(), number));
}

QString HuntCode() {
    const QString code = BoardField(QStringLiteral("SAKENNZ"));
    return code.isEmpty() ? BoardField(QStringLiteral("SPREFIX")) + QStringLiteral("24") : code;
}

QString HuntCodePlusOne() {
    return QString::number(BoardNumber(QStringLiteral("SAKENNZ")) + 1);
}

// A card byte of a board field, with the value taken when the field is blank.
QString BoardByte(const QString& field, const QString& blank) {
    const QString v = BoardField(field);
    return Hex(v.isEmpty() ? blank : v, 1);
}

// With virtual numbering on a newer node, the board's own dial-plan group.
bool UsesBoardWabe() {
    return GlobalFieldInt(QStringLiteral("QMX_VERS")) > 4 &&
           GlobalFieldInt(QStringLiteral("PEXON_VERS")) > 8 && VirtualNumbering();
}

// The two lowest board numbers, looked up once per node folder and batch: boards added between two
// generations are seen by the second.
std::pair<int, int> LowestBoardsOf(const QString& folder) {
    QHash<QString, std::pair<int, int>>& cache = CurrentGenerator->LowestBoards;
    const auto it = cache.constFind(folder);
    if (it != cache.constEnd()) return *it;
    std::pair<int, int> boards;
    LowestBoardNumbers(boards.first, boards.second, folder);
    cache.insert(folder, boards);
    return boards;
}

} // namespace

// --- Port keys ---

void GetADMINPORTS(QString& value) {
    value = QStringLiteral("23");
}

void GetADMPORT1(QString& value) {
    value = BoardField(QStringLiteral("PREFIX")) + PortKey(&PortKeyAport, 1, 0);
}

void GetADMPORT1S(QString& value) {
    value = BoardField(QStringLiteral("PREFIX")) + PortKey(&PortKeyAport, 1, 1);
}

void GetADMPORT2(QString& value) {
    value = BoardField(QStringLiteral("PREFIX")) + PortKey(&PortKeyAport, 2, 0);
}

void GetADMPORT2S(QString& value) {
    value = BoardField(QStringLiteral("PREFIX")) + PortKey(&PortKeyAport, 2, 1);
}

void GetADMPORT3(QString& value) {
    value = BoardField(QStringLiteral("PREFIX")) + PortKey(&PortKeyAport, 3, 0);
}

void GetADMPORT3S(QString& value) {
    value = BoardField(QStringLiteral("PREFIX")) + PortKey(&PortKeyAport, 3, 1);
}

void GetADMPORTL(QString& value) {
    value = BoardField(QStringLiteral("PREFIX")) + NextFreePortKey(&PortKeyAport);
}

void GetBG1(QString& value) {
    value = KeyGroupPrefix() + PortKey(&PortKeyBG, 1, 0);
}

void GetBG1S(QString& value) {
    value = KeyGroupPrefix() + PortKey(&PortKeyBG, 1, 1);
}

void GetBG2(QString& value) {
    value = KeyGroupPrefix() + PortKey(&PortKeyBG, 2, 0);
}

void GetBG2S(QString& value) {
    value = KeyGroupPrefix() + PortKey(&PortKeyBG, 2, 1);
}

void GetBG3(QString& value) {
    value = KeyGroupPrefix() + PortKey(&PortKeyBG, 3, 0);
}

void GetBG3S(QString& value) {
    value = KeyGroupPrefix() + PortKey(&PortKeyBG, 3, 1);
}

void GetBGL(QString& value) {
    value = KeyGroupPrefix() + NextFreePortKey(&PortKeyBG);
}

void GetEBENE1(QString& value) {
    value = PortKey(&PortKeyShift, 1, 0);
}

void GetEBENE1S(QString& value) {
    value = PortKey(&PortKeyShift, 1, 1);
}

void GetEBENE2(QString& value) {
    value = PortKey(&PortKeyShift, 2, 0);
}

void GetEBENE2S(QString& value) {
    value = PortKey(&PortKeyShift, 2, 1);
}

void GetEBENE3(QString& value) {
    value = PortKey(&PortKeyShift, 3, 0);
}

void GetEBENE3S(QString& value) {
    value = PortKey(&PortKeyShift, 3, 1);
}

void GetEBENEL(QString& value) {
    value = NextFreePortKey(&PortKeyShift);
}

void GetTASTE1(QString& value) {
    value = PortKey(&PortKeyDSS, 1, 0);
}

void GetTASTE1S(QString& value) {
    value = PortKey(&PortKeyDSS, 1, 1);
}

void GetTASTE2(QString& value) {
    value = PortKey(&PortKeyDSS, 2, 0);
}

void GetTASTE2S(QString& value) {
    value = PortKey(&PortKeyDSS, 2, 1);
}

void GetTASTE3(QString& value) {
    value = PortKey(&PortKeyDSS, 3, 0);
}

void GetTASTE3S(QString& value) {
    value = PortKey(&PortKeyDSS, 3, 1);
}

void GetTASTEL(QString& value) {
    value = NextFreePortKey(&PortKeyDSS);
}

// --- Port numbers ---

void GetBSPORT(QString& value) {
    const int port = CurrentRes().Port;
    int n = port;
    if (port > 23) n = Program().IsSwitchSet(Switch::PortsAbove151) && port > 215 ? port - 128 : port + 64;
    value = TwoDigits(n);
}

void GetBSPORTLAGE(QString& value) {
    value = TwoDigits(CurrentRes().Port);
}

void GetBSSLAVEPORT(QString& value) {
    value = QString::number(CurrentRes().Port + 80);
}

void GetBSNUM(QString& value) {
    const int port = CurrentRes().Port;
    value = TwoDigits(port < 216 ? port : port - 216);
}

void GetBSTRACERPORT(QString& value) {
    const QString port = BoardField(QStringLiteral("BS_DATA_PORT"));
    const bool set = !port.isEmpty() && BoardNumber(QStringLiteral("BS_DATA_PORT")) > 87;
    value = Hex(set ? port : QStringLiteral("FF"), 1);
}

void GetB_KANAL_MNT(QString& value) {
    const QString port = BoardField(QStringLiteral("B_KANAL_PORT"));
    value = !port.isEmpty() && port != QLatin1String("0") ? Hex(port, 1) : QStringLiteral("FF");
}

void GetPORTVON(QString& value) {
    value = TwoDigits(CurrentRes().PortFrom);
}

void GetPORTBIS(QString& value) {
    value = TwoDigits(CurrentRes().PortTo);
}

void GetTRANSPOW(QString& value) {
    const int port = CurrentRes().Port;
    const int n = Program().IsSwitchSet(Switch::PortsAbove151) && port > 215 ? port - 215 : port + 1;
    value = BoardField(QStringLiteral("TRANS_POW") + QString::number(n)) == QLatin1String("1")
                ? QStringLiteral("01")
                : QStringLiteral("00");
}

void GetFBASE(QString& value) {
    const int port = CurrentRes().Port;
    const QString id = BoardField(QStringLiteral("ID") + QString::number(port + 1));
    if (id.isEmpty())
        value = QStringLiteral("01-") + Hex(QString::number(port), 1);
    else
        value = ZeroFill(id, 2) + QLatin1Char('-') +
                Hex(BoardField(QStringLiteral("IBS") + QString::number(port + 1)), 1);
}

void GetPROP(QString& value) {
    const int port = CurrentRes().Port;
    const QString v =
        port > 15 ? QStringLiteral("00000") : BoardField(RowField() + QString::number(port + 1));
    value = Hex(ZeroFill(v, 5), 2);
}

namespace {
void LineProperty(QString& value) {
    value = ZeroFill(BoardField(RowField()), 5);
}
} // namespace

void GetPROP1(QString& value) {
    LineProperty(value);
}
void GetPROP2(QString& value) {
    LineProperty(value);
}
void GetPROP3(QString& value) {
    LineProperty(value);
}
void GetPROP4(QString& value) {
    LineProperty(value);
}
void GetPROP5(QString& value) {
    LineProperty(value);
}
void GetPROP6(QString& value) {
    LineProperty(value);
}
void GetPROP7(QString& value) {
    LineProperty(value);
}
void GetPROP8(QString& value) {
    LineProperty(value);
}
void GetPROP9(QString& value) {
    LineProperty(value);
}
void GetPROP10(QString& value) {
    LineProperty(value);
}
void GetPROP11(QString& value) {
    LineProperty(value);
}
void GetPROP12(QString& value) {
    LineProperty(value);
}
void GetPROP13(QString& value) {
    LineProperty(value);
}
void GetPROP14(QString& value) {
    LineProperty(value);
}
void GetPROP15(QString& value) {
    LineProperty(value);
}
void GetPROP16(QString& value) {
    LineProperty(value);
}

// --- Board identity and number blocks ---

void GetLTG(QString& value) {
    value = BoardField(RowField());
}

void GetLTU(QString& value) {
    value = BoardField(RowField());
}

void GetSLOT(QString& value) {
    value = BoardField(RowField());
}

void GetLAGE(QString& value) {
    value = BoardField(QStringLiteral("LTG")) + QLatin1Char('-') + BoardField(QStringLiteral("LTU")) +
            QLatin1Char('-') + BoardField(QStringLiteral("SLOT"));
}

void GetPREF(QString& value) {
    value = BoardField(QStringLiteral("PREFIX"));
}

void GetPREFIX(QString& value) {
    value = BoardField(QStringLiteral("PREFIX"));
}

void GetKRMB(QString& value) {
    value = BoardField(QStringLiteral("PREFIX"));
}

void GetKRMB1(QString& value) {
    value = BoardField(QStringLiteral("SPREFIX"));
}

void GetKRMBNR(QString& value) {
    value = Hex(ZeroFill(BoardField(QStringLiteral("KRMB")), 3), 2);
}

void GetSAKENNZ(QString& value) {
    value = HuntCode();
}

void GetSAKZMWI(QString& value) {
    value = HuntCodePlusOne();
}

void GetVLVD(QString& value) {
    value = BoardField(QStringLiteral("SPREFIX")) + QString::number(CurrentRes().DataLinkNumber);
}

void GetVV_END(QString& value) {
    value = GlobalFieldInt(QStringLiteral("QMX_VERS")) != 0
                ? QString::number(BoardNumber(QStringLiteral("VV_Anz")) + 23)
                : QStringLiteral("63");
    if (value == QLatin1String("23")) value = QStringLiteral("63");
}

void GetPortAnz(QString& value) {
    value = BoardField(QStringLiteral("Comm_Anz"));
    if (value == QLatin1String("152")) {
        value = QStringLiteral("153");
    } else if (value.isEmpty()) {
        const bool small =
            BoardNumber(QStringLiteral("BRQ_TYPE")) < 4 || GlobalFieldInt(QStringLiteral("PEXON_VERS")) < 6;
        value = small ? QStringLiteral("152") : QStringLiteral("216");
    }
}

void GetBRQ_VERS(QString& value) {
    switch (BoardNumber(QStringLiteral("BRQ_TYPE"))) {
    case 0:
        value = QStringLiteral("M7310-X");
        break;
    case 1:
        value = QStringLiteral("M7310-X100");
        break;
    case 2:
        value = QStringLiteral("M7310-X200");
        break;
    case 4:
        value = QStringLiteral("M7322-X200");
        break;
    case 5:
        value = QStringLiteral("M7385-X");
        break;
    case 6:
        value = QStringLiteral("M7425-X200");
        break;
    case 7:
        value = QStringLiteral("M7397-X");
        break;
    case 8:
        value = QStringLiteral("M7409-X");
        break;
    default:
        value = QStringLiteral("M7310-X300");
    }
}

void GetPEXON_TYPE(QString& value) {
    const qint64 type = BoardNumber(QStringLiteral("BRQ_TYPE"));
    value = type == 5 ? QString() : type == 7 || type == 8 ? QStringLiteral("4") : QStringLiteral("7");
}

void GetBRQ24_COUNT(QString& value) {
    RecordSet* boards = CurrentRes().TableKRMB;
    value = QString::number(boards ? boards->RecordCount() : 0);
}

void GetIC_DATA_CONN(QString& value) {
    value = Hex(ZeroFill(QString::number(BoardNumber(QStringLiteral("Daten_VLV_Anz")) % 100), 2), 1);
}

void GetDEREGNR(QString& value) {
    if (BoardNumber(QStringLiteral("Comm_Anz")) < 152) {
        value = FillBytes(7, QStringLiteral("FF"));
        return;
    }
    QString number = BoardField(QStringLiteral("DEREG_NR"));
    if (VirtualNumbering()) number = StripBoardNumber(number);
    value = Dec(ZeroFill(number, 7), 7);
}

void GetSW10(QString& value) {
    value = BoardByte(QStringLiteral("Hidden_Errors"), QStringLiteral("0"));
}

void GetMAC_ADDR(QString& value) {
    value = BoardField(QStringLiteral("MAC"));
    if (value == QLatin1String("  -  -  -  -  -")) value.clear();
    value = CommandSafeText(value);
}

void GetVNR_DPLN(QString& value) {
    value = UsesBoardWabe() ? BoardField(QStringLiteral("WABE_VV")) : QString();
}

void GetDisconnCalls_OutputMode(QString& value) {
    value = BoardByte(QStringLiteral("DisconnCalls_OutputMode"), QStringLiteral("0"));
}

void GetBS_Overload_OutputMode(QString& value) {
    value = BoardByte(QStringLiteral("BS_Overload_OutputMode"), QStringLiteral("0"));
}

void GetBS_Overload_Max_Threshold(QString& value) {
    value = BoardByte(QStringLiteral("BS_Overload_Max_Threshold"), QStringLiteral("0"));
}

void GetBS_Overload_Min_Threshold(QString& value) {
    value = BoardByte(QStringLiteral("BS_Overload_Min_Threshold"), QStringLiteral("0"));
}

void GetDisconnCalls_TimeInterval(QString& value) {
    value = BoardByte(QStringLiteral("DisconnCalls_TimeInterval"), QStringLiteral("FF"));
}

void GetBS_Overload_TimeInterval(QString& value) {
    value = BoardByte(QStringLiteral("BS_Overload_TimeInterval"), QStringLiteral("FF"));
}

void GetPNAME(QString& value) {
    value = CommandSafeText(BaseStationField(QStringLiteral("PNAME")));
}

// --- Number blocks without the virtual-node access code, and their dial-plan lists ---

void GetEXTPREF(QString& value) {
    value = StripBoardNumber(BoardField(QStringLiteral("PREFIX")));
}

void GetEXTKRMB1(QString& value) {
    value = StripBoardNumber(BoardField(QStringLiteral("SPREFIX")));
}

void GetEXTSAKENNZ(QString& value) {
    value = StripBoardNumber(HuntCode());
}

void GetEXTSAKZMWI(QString& value) {
    value = StripBoardNumber(HuntCodePlusOne());
}

void GetWABEPREF(QString& value) {
    value = WabeOfBoardNumber(BoardField(QStringLiteral("PREFIX")));
}

void GetWABESAKENNZ(QString& value) {
    value = WabeOfBoardNumber(HuntCode());
}

void GetWABESAKZMWI(QString& value) {
    value = WabeOfBoardNumber(HuntCodePlusOne());
}

// --- Node of the board ---

void GetNODENO(QString& value) {
    const QString own = BoardField(QStringLiteral("BRQ_OWN_NODE_ID"));
    if (!(Program().IsSwitchSet(Switch::ShelfNodes) && !own.isEmpty())) {
        value = Hex(ZeroFill(GlobalField(RowField()), 3), 2);
        return;
    }
    // The board's own node id: a refused value names the board's field, not the node's.
    QString fault;
    value = CardBytes(ZeroFill(own, 3), 2, CardHex, fault);
    if (!fault.isEmpty())
        throw PlaceholderValueError(RefusedValueText(
            {QStringLiteral("KRMB"), QStringLiteral("BRQ_OWN_NODE_ID"), BoardRowName()}, own, fault));
}

void GetKN_NAME(QString& value) {
    bool isNumber = false;
    const int node = BoardField(QStringLiteral("BRQ_OWN_NODE_ID")).trimmed().toInt(&isNumber);
    QString name;
    if (isNumber) {
        RecordSet* nodes = CurrentRes().TableBRQNode;
        name = nodes ? NodeNameFromTable(*nodes, node) : GetNodeName(BoardFolder(), node);
    }
    value = CharCodeBytes(name, 30, QStringLiteral("FF"));
}

void GetUNITYVER(QString& value) {
    qint64 n = std::max<qint64>(GlobalFieldInt(QStringLiteral("PEXON_VERS")) - 5, 0);
    // The node row is looked up in a query of its own: the caller's node table keeps its filter and row.
    const TGenResourcen& res = CurrentRes();
    const QString folder = res.TableBRQNode ? TableFolder(res.TableBRQNode) : BoardFolder();
    bool isNumber = false;
    const int node = BoardField(QStringLiteral("BRQ_OWN_NODE_ID")).trimmed().toInt(&isNumber);
    if (isNumber && !folder.isEmpty()) {
        FolderDatabase db(folder);
        Query q(db, QStringLiteral("SELECT ClockOutput FROM BRQNode WHERE NodeNr = ?"));
        q.SetParams({node});
        q.Open();
        if (!q.IsEmpty()) {
            const qint64 clock = q.FieldByName("ClockOutput").AsInteger();
            n += clock == 2 ? 32 : clock == 1 ? 16 : 0;
        }
    }
    value = Hex(ZeroFill(QString::number(n), 2), 2);
}

void GetISSTRIGGERS(QString& value) {
    const std::pair<int, int> lowest = LowestBoardsOf(BoardFolder());
    const qint64 board = BoardNumber(QStringLiteral("KRMB"));
    const bool upgradeRun =
        Program().IsSwitchSet(Switch::SingleUpgradeRun) || Program().IsSwitchSet(Switch::NetUpgradeRun);
    if (!upgradeRun || (board != lowest.first && board != lowest.second))
        value = Dec(QStringLiteral("1000000"), 7);
    else
        value = Dec(BoardField(QStringLiteral("ISS_Triggers")), 7);
}

} // namespace cordavo
