// Placeholders of the subscriber being generated: call numbers, PINs, handset and registration data.
#include "core/boards/VirtualNodes.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

bool WholeNodeContext() {
    const quint8 context = CurrentRes().Context;
    return context == ContextGeneration || context == ContextNetwork;
}

// While the whole node is generated the current row's number, in the editing contexts the one the caller set.
QString SubscriberNumberText() {
    const TGenResourcen& res = CurrentRes();
    return WholeNodeContext() && !res.FreeMasterPort ? SubscriberField(QStringLiteral("Rufnummer"))
                                                     : res.Number;
}

QString UserFolder() {
    return TableFolder(CurrentRes().TableUser);
}

QString WabeOfSubscriberNumber(const QString& number) {
    return CompressWabeList(GetNumberWabe(UserFolder(), number));
}

// A subscriber field as one card byte, with the value taken when the field is blank.
QString SubscriberByte(const QString& field, const QString& blank) {
    const QString v = SubscriberField(field);
    return Hex(v.isEmpty() ? blank : v, 1);
}

QString PlainSubscriberField() {
    return SubscriberField(RowField());
}

// The portable-part type code of a type t before the version comparison.
QString TypeCode(qint64 t, const char* other) {
    switch (t) {
    case 0:
        return QStringLiteral("001");
    case 1:
        return QStringLiteral("016");
    case 2:
        return QStringLiteral("000");
    case 3:
        return QStringLiteral("032");
    default:
        return QLatin1String(other);
    }
}

} // namespace

// --- Call numbers ---

void GetRUFNU(QString& value) {
    value = SubscriberNumberText();
}

void GetMRUFNU(QString& value) {
    value = CurrentRes().MasterNumber;
}

void GetOLDRUFNU(QString& value) {
    value = CurrentRes().OldNumber;
}

void GetBASENO(QString& value) {
    value = CurrentRes().BaseNumber;
}

void GetRUFNU7(QString& value) {
    QString number = WholeNodeContext() ? SubscriberField(RowField()) : CurrentRes().Number;
    if (VirtualNumbering()) number = StripVirtualNodePrefix(UserFolder(), number);
    value = Dec(ZeroFill(number, 7), 7);
}

void GetRUFNU7S(QString& value) {
    value = ZeroFill(CurrentRes().Number, 7);
}

void GetEXTRUFNU(QString& value) {
    value = StripVirtualNodePrefix(UserFolder(), SubscriberNumberText());
}

void GetEXTMSNNU(QString& value) {
    value = StripVirtualNodePrefix(UserFolder(), SubscriberField(QStringLiteral("MSN")));
}

void GetEXTOLDRUFNU(QString& value) {
    const QString old = CurrentRes().OldNumber;
    value = VirtualNumbering() ? StripVirtualNodePrefix(UserFolder(), old) : old;
}

void GetWABERUFNU(QString& value) {
    value = WabeOfSubscriberNumber(SubscriberNumberText());
}

void GetWABEMSNNU(QString& value) {
    value = WabeOfSubscriberNumber(SubscriberField(QStringLiteral("Rufnummer")));
}

void GetWABEOLDRUFNU(QString& value) {
    value = WabeOfSubscriberNumber(CurrentRes().OldNumber);
}

void GetPP_VNAC(QString& value) {
    QString code;
    if (VirtualNumbering()) GetVirtualNodePrefix(UserFolder(), SubscriberNumberText(), code);
    const QString bytes = code.isEmpty() ? QString() : Dec(code, int(code.size()));
    const int count = bytes.isEmpty() ? 0 : int(bytes.count(u'-')) + 1;
    value = bytes;
    for (int i = count; i < 6; ++i)
        value = value.isEmpty() ? QStringLiteral("FF") : QStringLiteral("FF-") + value;
}

// --- Plain fields ---

void GetNAME(QString& value) {
    value = CommandSafeText(PlainSubscriberField());
}

void GetPORT(QString& value) {
    const TGenResourcen& res = CurrentRes();
    value = res.FreeMasterPort ? QString::number(res.Port) : PlainSubscriberField();
}

void GetMSNNU(QString& value) {
    value = SubscriberField(QStringLiteral("MSN"));
}

void GetWABE(QString& value) {
    value = PlainSubscriberField();
}

void GetVBZ(QString& value) {
    value = PlainSubscriberField();
}

void GetTCOS1(QString& value) {
    value = PlainSubscriberField();
}

void GetTCOS2(QString& value) {
    value = PlainSubscriberField();
}

void GetTLCOSD1(QString& value) {
    value = PlainSubscriberField();
}

void GetTLCOSD2(QString& value) {
    value = PlainSubscriberField();
}

void GetTLCOSS1(QString& value) {
    value = PlainSubscriberField();
}

void GetTLCOSS2(QString& value) {
    value = PlainSubscriberField();
}

void GetAUTHCAT(QString& value) {
    value = SubscriberField(QStringLiteral("PP_AuthorityClass"));
    if (value.isEmpty()) value = QStringLiteral("0");
}

// --- PINs (they reach the batch and nothing else: no procedure here logs) ---

void GetQMXPIN(QString& value) {
    const QString pin = SubscriberField(QStringLiteral("QMX_PIN"));
    SubscriberNumber(QStringLiteral("QMX_PIN"));
    value = Dec(ZeroFill(pin, 8), 8);
}

void GetPIN1(QString& value) {
    const QString pin = SubscriberField(QStringLiteral("Pexon_PIN"));
    const int length = int(std::max<qint64>(GlobalNumber(QStringLiteral("PIN_LAE")), 0));
    value = ZeroFill(pin.size() > length ? pin.right(length) : pin, length);
}

void GetPP_Anmelde_PIN(QString& value) {
    const QString pin = SubscriberField(QStringLiteral("PP_ANMELDE_PIN"));
    if (pin.isEmpty()) {
        value = QStringLiteral("0B-00-00-00-00-00-00-00");
        return;
    }
    const int n = int(pin.size());
    value = Dec(pin, n);
    if (n < 8) {
        value += value == QLatin1String("00") ? QStringLiteral("-00") : QStringLiteral("-0B");
        value = AppendFillBytes(value, 8, QStringLiteral("00"));
    }
}

// --- Handset and registration data ---

void GetIPUI_N(QString& value) {
    const QString ipui = SubscriberField(RowField());
    value = ipui.isEmpty() ? FillBytes(13, QStringLiteral("FF")) : Dec(ipui, 13);
}

void GetDATA_TYPE(QString& value) {
    value = Hex(SubscriberField(QStringLiteral("User_MDC_Config")), 1);
}

void GetDEREG_FLAG(QString& value) {
    value = SubscriberByte(QStringLiteral("DEREGFLAG"), QStringLiteral("1"));
}

void GetECHO_PAR(QString& value) {
    value = WholeNodeContext() ? QStringLiteral("01")
                               : SubscriberByte(QStringLiteral("OK_FLAG"), QStringLiteral("0"));
}

void GetMCL_DTB(QString& value) {
    value = Hex(SubscriberField(QStringLiteral("MCL_DTB")), 1);
}

void GetREG_CNT(QString& value) {
    value = SubscriberByte(QStringLiteral("REGCNT"), QStringLiteral("0"));
}

void GetAC_UAK_SELECT(QString& value) {
    value = Hex(SubscriberField(QStringLiteral("PP_AC_UAK_SELECT")), 1);
}

void GetPT_CAP(QString& value) {
    const QString cap = SubscriberField(QStringLiteral("PT_CAP"));
    value = Hex(cap.isEmpty() ? QStringLiteral("999") : cap, 2);
}

void GetBRQ_CAP(QString& value) {
    const QString cap = SubscriberField(QStringLiteral("BRQ_CAP"));
    value = Hex(cap.isEmpty() ? QStringLiteral("0") : cap, 2);
}

void GetPP_LOC(QString& value) {
    QString loc = SubscriberField(QStringLiteral("PP_LOC"));
    if (loc.isEmpty()) loc = QStringLiteral("0");
    // Editing keeps only a location that is not a multiple of 16.
    if (!WholeNodeContext() && SubscriberNumber(QStringLiteral("PP_LOC")) % 16 == 0)
        loc = QStringLiteral("0");
    value = Hex(loc, 2);
}

void GetPP_UAK(QString& value) {
    const QString key = SubscriberField(QStringLiteral("PP_UAK"));
    if (key.isEmpty()) {
        value = FillBytes(16, QStringLiteral("FF"));
        return;
    }
    // A short key is filled with "F" as the unset digits.
    const QString digits = key.leftJustified(32, u'F', true);
    QStringList bytes;
    for (int i = 0; i < 32; i += 2)
        bytes << digits.mid(i, 2);
    value = bytes.join(u'-');
}

void GetPP_DEV_NAME(QString& value) {
    const QString name = SubscriberField(QStringLiteral("PP_DEV_NAME"));
    value =
        name.isEmpty() ? FillBytes(18, QStringLiteral("FF")) : CharCodeBytes(name, 18, QStringLiteral("20"));
}

void GetPP_CMD(QString& value) {
    value = QStringLiteral("00-00");
}

void GetPP_TYPE(QString& value) {
    const TGenResourcen& res = CurrentRes();
    const qint64 t = SubscriberNumber(QStringLiteral("PP_TYPE"));
    if (WholeNodeContext() || res.Context == ContextBoardEditor) {
        value = TypeCode(t, "016");
    } else {
        const qint32 s = res.SourceQmxVersion;
        const qint32 d = res.TargetQmxVersion;
        if (s == d)
            value = t >= 0 && t <= 3 ? TypeCode(t, "") : QString::number(t);
        else if (s < d)
            value = t == 0 ? QStringLiteral("001") : t == 3 ? QStringLiteral("032") : QStringLiteral("016");
        else if (d >= 1)
            value = TypeCode(t, "016");
        else
            value = t == 1 ? QStringLiteral("000") : t == 3 ? QStringLiteral("032") : QStringLiteral("001");
        if (value.isEmpty()) value = QStringLiteral("016");
        value = ZeroFill(value, 3);
    }
    value = Hex(value, 1);
}

// --- Words ---

void GetDIGODIS(QString& value) {
    const bool english = GlobalFieldInt(QStringLiteral("AMO_LANG")) == 1;
    const bool no = SubscriberNumber(QStringLiteral("Handset")) == 1;
    value = english ? (no ? QStringLiteral("N") : QStringLiteral("Y"))
                    : (no ? QStringLiteral("NEIN") : QStringLiteral("JA"));
}

void GetGETLNNU(QString& value) {
    const bool english = GlobalFieldInt(QStringLiteral("AMO_LANG")) == 1;
    switch (SubscriberNumber(QStringLiteral("SECR_PHONE"))) {
    case 0:
        value = YesNoWord(true);
        break;
    case 1:
        value = YesNoWord(false);
        break;
    case 2:
        value = english ? QStringLiteral("ONLYEXT") : QStringLiteral("NUREXT");
        break;
    case 3:
        value = english ? QStringLiteral("ONLYEX0") : QStringLiteral("NUREXT0");
        break;
    default:
        break;
    }
}

void GetRNGI(QString& value) {
    const qint64 rngi = SubscriberNumber(QStringLiteral("RNGI"));
    if (GlobalFieldInt(QStringLiteral("PEXON_VERS")) < 6)
        value = YesNoWord(rngi == 0);
    else
        value = rngi == 0 || rngi == 10 || rngi == 20 || rngi == 30 ? QString::number(rngi)
                                                                    : QStringLiteral("10");
}

void GetRNGZ1(QString& value) {
    value = SubscriberFieldInt(QStringLiteral("RNGZ1")) == 0 ? QStringLiteral("0") : QString();
}

void GetRNGZ2(QString& value) {
    value = SubscriberField(QStringLiteral("RNGZ2"));
    if (value == QLatin1String("0")) value.clear();
}

} // namespace cordavo
