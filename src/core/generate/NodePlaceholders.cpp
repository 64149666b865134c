// Placeholders of the node-wide cordless settings (GLOBAL).
#include "core/app/ProgramContext.h"
#include "core/app/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "platform/store/RecordSet.h"

#include <QStringList>

namespace cordavo {

namespace {

QString GlobalFolder() {
    return TableFolder(CurrentRes().TableGlobal);
}

// A number of the node without its virtual-node access code when virtual numbering is on.
QString NodeNumber(const QString& field) {
    const QString number = GlobalField(field);
    return VirtualNumbering() ? StripVirtualNodePrefix(GlobalFolder(), number) : number;
}

// A global field as one card byte, with the value taken when the field is blank.
QString GlobalByte(const QString& field, const QString& blank) {
    const QString v = GlobalField(field);
    return Hex(v.isEmpty() ? blank : v, 1);
}

// A switch of the line-card software: the field's own value on a cordless version above 0, else "0".
QString SoftwareSwitch(const QString& field) {
    const QString v = GlobalField(field);
    return GlobalFieldInt(QStringLiteral("QMX_VERS")) > 0 && !v.isEmpty() ? v : QStringLiteral("0");
}

QString EmcValue() {
    const QString field = RowField();
    GlobalNumber(field);
    return Hex(ZeroFill(GlobalField(field), 5), 2);
}

QString UpperHex(qint64 n, int digits) {
    return QStringLiteral("%1").arg(n, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// --- Defaults for subscribers ---

void GetCOS1(QString& value) {
    value = GlobalField(QStringLiteral("VLV_COS"));
}

void GetCOS2(QString& value) {
    value = GlobalField(QStringLiteral("VLV_COS"));
}

void GetVLVCOS(QString& value) {
    value = GlobalField(QStringLiteral("VLV_COS"));
}

void GetLCOSD1(QString& value) {
    value = GlobalField(QStringLiteral("VLV_LCOSD"));
}

void GetLCOSD2(QString& value) {
    value = GlobalField(QStringLiteral("VLV_LCOSD"));
}

void GetLCOSS1(QString& value) {
    value = GlobalField(QStringLiteral("VLV_LCOSS"));
}

void GetLCOSS2(QString& value) {
    value = GlobalField(QStringLiteral("VLV_LCOSS"));
}

void GetVBZGLOB(QString& value) {
    value = GlobalField(QStringLiteral("VLV_VBZ"));
}

void GetSA_ITR(QString& value) {
    value = GlobalField(QStringLiteral("VLV_VBZ"));
}

void GetWABEGLOB(QString& value) {
    const bool boardWabe = GlobalFieldInt(QStringLiteral("QMX_VERS")) > 4 &&
                           GlobalFieldInt(QStringLiteral("PEXON_VERS")) > 8 && VirtualNumbering();
    value = boardWabe ? BoardField(QStringLiteral("WABE_VV")) : GlobalField(QStringLiteral("VLV_WABE"));
}

void GetWABEVV(QString& value) {
    value = GlobalField(QStringLiteral("VLV_WABE"));
}

void GetGSNU(QString& value) {
    value = GlobalField(QStringLiteral("TAPRO"));
}

void GetSNU(QString& value) {
    value = GlobalField(QStringLiteral("TAPRO"));
}

void GetTAPRO(QString& value) {
    value = GlobalField(QStringLiteral("TAPRO"));
}

void GetPINART(QString& value) {
    value = QStringLiteral("PIN") + GlobalField(QStringLiteral("PIN_ART"));
}

void GetPINART_S(QString& value) {
    value = GlobalField(QStringLiteral("PIN_ART"));
}

// --- Numbers and identities ---

void GetDECTID(QString& value) {
    value = Dec(GlobalField(QStringLiteral("DECT_SYS")), 10);
}

void GetEMC1(QString& value) {
    value = EmcValue();
}

void GetEMC2(QString& value) {
    value = EmcValue();
}

void GetEMC3(QString& value) {
    value = EmcValue();
}

void GetEMC4(QString& value) {
    value = EmcValue();
}

void GetEMC5(QString& value) {
    value = EmcValue();
}

void GetEXT1(QString& value) {
    const QString number = NodeNumber(QStringLiteral("EXT_NR"));
    value = number.isEmpty() ? QStringLiteral("0B")
                             : AppendFillBytes(Dec(number, int(number.size())), 22, QStringLiteral("FF"));
}

void GetREGNR(QString& value) {
    value = Dec(ZeroFill(NodeNumber(QStringLiteral("BRQ_REGNR")), 7), 7);
}

void GetMAX_CARD(QString& value) {
    value = Hex(ZeroFill(GlobalField(QStringLiteral("BRQ_MAX_CARD_NUM")), 3), 2);
}

void GetLWVAR(QString& value) {
    value =
        GlobalFieldInt(QStringLiteral("BRQ_MAX_CARD_NUM")) < 128 ? QStringLiteral("4") : QStringLiteral("6");
}

void GetVERQMXDB(QString& value) {
    QString version = GlobalField(QStringLiteral("VERQMXDB")).trimmed();
    if (version.isEmpty()) version = QStringLiteral("5.00");
    const qsizetype dot = version.indexOf(u'.');
    const QString major = dot < 0 ? version : version.left(dot);
    const QString minor = dot < 0 ? QString() : version.mid(dot + 1);
    value = Hex(major, 1) + QLatin1Char('-') + Hex(minor, 1);
}

void GetHOP(QString& value) {
    value = QStringLiteral("02");
}

void GetTIMER2(QString& value) {
    value = Hex(QStringLiteral("010"), 1);
}

// --- Frequencies ---

void GetFREQ(QString& value) {
    bool ok = false;
    qint64 freq = GlobalField(QStringLiteral("FP_FREQ")).trimmed().toLongLong(&ok);
    if (!ok) freq = 1023;
    QString bits;
    for (int bit = 9; bit >= 0; --bit)
        bits += (freq >> bit) & 1 ? u'1' : u'0';
    value = Dec(bits, 10);
}

void GetFREQBAND(QString& value) {
    const qint64 band = GlobalFieldInt(QStringLiteral("BS_FREQ_BAND"));
    value = band == 1 || band == 2 ? QStringLiteral("01")
            : band == 3            ? QStringLiteral("02")
                                   : QStringLiteral("00");
}

// --- Switches and timers of the line-card software ---

void GetSW1(QString& value) {
    value = SoftwareSwitch(QStringLiteral("STORECALL"));
}

void GetSW2(QString& value) {
    value = SoftwareSwitch(QStringLiteral("SOFTKEY"));
}

void GetSW3(QString& value) {
    if (GlobalFieldInt(QStringLiteral("QMX_VERS")) < 1)
        value = QStringLiteral("00");
    else
        value = GlobalFieldInt(QStringLiteral("ENCRYPT")) == 0 ? QStringLiteral("01") : QStringLiteral("00");
}

void GetSW4(QString& value) {
    QString language = GlobalField(QStringLiteral("HS_LANG"));
    if (language.isEmpty()) language = QStringLiteral("02");
    const qint64 pbx = GlobalFieldInt(QStringLiteral("PEXON_VERS"));
    if (pbx >= 2 && pbx <= 5)
        language = QString::number(NumberOf(language, QStringLiteral("HS_LANG"), "GLOBAL") + 50);
    value = Hex(ZeroFill(language, 2), 1);
}

void GetSW6(QString& value) {
    value = GlobalByte(QStringLiteral("GAP"), QStringLiteral("1"));
}

void GetSW7(QString& value) {
    value = GlobalByte(QStringLiteral("Early_Roaming"), QStringLiteral("0"));
}

void GetSW8(QString& value) {
    value = GlobalByte(QStringLiteral("Post_Mortem"), QStringLiteral("0"));
}

void GetSW9(QString& value) {
    value = GlobalByte(QStringLiteral("MDC_Global_Switch"), QStringLiteral("0"));
}

void GetESC_SGL(QString& value) {
    value = GlobalByte(QStringLiteral("ESC_SIGNAL"), QStringLiteral("0"));
}

void GetMWI_SGL(QString& value) {
    value = GlobalByte(QStringLiteral("MWI_SIGNAL"), QStringLiteral("0"));
}

void GetDPS_DISABLE(QString& value) {
    value = GlobalByte(QStringLiteral("DPS_DISABLE"), QStringLiteral("1"));
}

void GetNOINTERHWLWID(QString& value) {
    value = GlobalByte(QStringLiteral("No_Inter_HW_LW_ID"), QStringLiteral("0"));
}

void GetMIRVANE(QString& value) {
    value = GlobalByte(QStringLiteral("Mirvane"), QStringLiteral("0"));
}

void GetDEV_CTRL(QString& value) {
    const QString v = GlobalField(QStringLiteral("Dev_Ctrl"));
    value = v == QLatin1String("0") ? QStringLiteral("FE") : QStringLiteral("FF");
}

void GetEnhanced_Sec(QString& value) {
    const QString v = GlobalField(QStringLiteral("Enhanced_Sec"));
    value = v.isEmpty() || v == QLatin1String("0") ? QStringLiteral("00") : QStringLiteral("01");
}

void GetEco_Mode(QString& value) {
    const QString v = GlobalField(QStringLiteral("Eco_Mode"));
    value = v.isEmpty() ? QStringLiteral("FF") : UpperHex(GlobalNumber(QStringLiteral("Eco_Mode")), 2);
}

void GetTIMER1(QString& value) {
    const QString v = GlobalField(QStringLiteral("EXT_TMR"));
    const QString n =
        v.isEmpty() ? QStringLiteral("0") : QString::number(GlobalNumber(QStringLiteral("EXT_TMR")) - 24);
    value = Hex(ZeroFill(n, 3), 1);
}

void GetTIMER3(QString& value) {
    value = Hex(ZeroFill(GlobalField(QStringLiteral("ACL_APPL")), 3), 1);
}

void GetQADPCM(QString& value) {
    QString v = GlobalField(QStringLiteral("QADPCM"));
    if (v.isEmpty() || v == QLatin1String("015") || v == QLatin1String("15")) v = QStringLiteral("010");
    v = ZeroFill(v, 3);
    qint64 digits[3];
    for (int i = 0; i < 3; ++i)
        digits[i] = NumberOf(v.mid(i, 1), QStringLiteral("QADPCM"), QStringLiteral("GLOBAL"));
    value = Hex(QString::number(digits[0] + 4 * digits[1] + 2 * digits[2]), 1);
}

void GetEasy_Services(QString& value) {
    const QStringList numbers = GlobalField(QStringLiteral("Easy_Services")).split(u' ', Qt::SkipEmptyParts);
    // Ten service numbers, then five reserved bytes; a service without a number is "FF" like the reserved
    // ones.
    QStringList items;
    for (int i = 0; i < 10; ++i)
        items << (i < numbers.size()
                      ? UpperHex(NumberOf(numbers[i], QStringLiteral("Easy_Services"), "GLOBAL"), 2)
                      : QStringLiteral("FF"));
    value = AppendFillBytes(items.join(u'-'), 15, QStringLiteral("FF"));
}

// --- Generation-wide values ---

void GetTRANSFER_TYPE(QString& value) {
    value = YesNoWord(CurrentGenerator && CurrentGenerator->Delta);
}

void GetDATA_SYNC(QString& value) {
    value = Program().IsSwitchSet(Switch::NetUpgradeRun) ? QStringLiteral("00-5B") : QStringLiteral("00-00");
}

} // namespace cordavo
