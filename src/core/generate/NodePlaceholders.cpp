// Placeholders of the node-wide cordless settings (GLOBAL).
#include "core/base/BuildProfile.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "platform/store/RecordSet.h"

#include <QStringList>

namespace cordavo {

namespace {

// A number of the node without its virtual-node access code when virtual numbering is on.
QString NodeNumber(const PlaceholderContext& c, const QString& field) {
    const QString number = c.GlobalField(field);
    return c.VirtualNumbering() ? StripVirtualNodePrefix(TableFolder(c.Res().TableGlobal), number) : number;
}

// digits is a minimum width: 5 becomes "05", but a value above 255 with two digits gives three
// characters, not a shortened byte.
QString UpperHex(qint64 n, int digits) {
    return QStringLiteral("%1").arg(n, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// --- Families ---

ValueFunction Constant(const char* text) {
    // The text is copied into the returned function, so the pointer need not outlive this call.
    return [value = QString::fromLatin1(text)](const PlaceholderContext&) { return value; };
}

// Only the pointer to the member is stored. The text is read when the placeholder is expanded, so
// a later change of the resources shows in the output.
ValueFunction ResourceText(QString TGenResourcen::*member) {
    return [member](const PlaceholderContext& c) { return c.Res().*member; };
}

ValueFunction ResourceHex(QString TGenResourcen::*member, int bytes) {
    return [member, bytes](const PlaceholderContext& c) { return c.Hex(c.Res().*member, bytes); };
}

ValueFunction FieldText(FieldTable table, const char* field) {
    return FieldValue{table, field};
}

// blank replaces an empty field before the conversion. The test is for empty text only, so a
// stored "0" is converted as it is.
ValueFunction FieldByte(FieldTable table, const char* field, const char* blank) {
    return FieldValue{table, field,
                      [](const PlaceholderContext& c, const QString& text, const char* blank) {
                          return c.Hex(text.isEmpty() ? QString::fromLatin1(blank) : text, 1);
                      },
                      blank};
}

ValueFunction GlobalText(const char* field) {
    return FieldText(&PlaceholderContext::GlobalTable, field);
}

ValueFunction GlobalByte(const char* field, const char* blank) {
    return FieldByte(&PlaceholderContext::GlobalTable, field, blank);
}

// The field counts only when QMX_VERS is above 0; below that, or when it is empty, the switch
// reads "0" whatever else the row holds.
ValueFunction SoftwareSwitch(const char* field) {
    return [name = FieldKey::Literal(field)](const PlaceholderContext& c) {
        const QString v = c.GlobalField(name);
        return c.GlobalFieldInt("QMX_VERS") > 0 && !v.isEmpty() ? v : QStringLiteral("0");
    };
}

ValueFunction EmcValue(const char* field) {
    return [name = FieldKey::Literal(field)](const PlaceholderContext& c) {
        // The returned number is not used: the output is made from the field's text, filled up to
        // five digits and written as two bytes.
        c.GlobalNumber(name);
        return c.Hex(ZeroFill(c.GlobalField(name), 5), 2);
    };
}

// --- Defaults for subscribers ---

QString GetWABEGLOB(const PlaceholderContext& c) {
    // cordavo3 knows the board's numbering plan of its own generation only.
    const qint64 cordless = c.GlobalFieldInt("QMX_VERS");
    // An older build accepts only QMX_VERS 5, a newer one everything above 4. With QMX_VERS 6,
    // PEXON_VERS 9 and virtual numbering, the newer build takes the board's WABE_VV and the older
    // one the node's VLV_WABE.
    const bool ownGeneration = c.Gen().Profile().IsOlderBuild() ? cordless == 5 : cordless > 4;
    const bool boardWabe = ownGeneration && c.GlobalFieldInt("PEXON_VERS") > 8 && c.VirtualNumbering();
    return boardWabe ? c.BoardField("WABE_VV") : c.GlobalField("VLV_WABE");
}

QString GetPINART(const PlaceholderContext& c) {
    return QStringLiteral("PIN") + c.GlobalField("PIN_ART");
}

// --- Numbers and identities ---

QString GetDECTID(const PlaceholderContext& c) {
    return c.Dec(c.GlobalField("DECT_SYS"), 10);
}

// Emptiness is tested after the access code has been removed. An empty number gives the single
// byte "0B" without any fill, while a number of eight digits gives eight bytes followed by
// fourteen "FF", 22 in all.
QString GetEXT1(const PlaceholderContext& c) {
    const QString number = NodeNumber(c, QStringLiteral("EXT_NR"));
    return number.isEmpty() ? QStringLiteral("0B")
                            : AppendFillBytes(c.Dec(number, int(number.size())), 22, QStringLiteral("FF"));
}

QString GetREGNR(const PlaceholderContext& c) {
    // The access code is removed before the zeros are added; with zeros in front it would no
    // longer stand at the start of the number.
    return c.Dec(ZeroFill(NodeNumber(c, QStringLiteral("BRQ_REGNR")), 7), 7);
}

QString GetMAX_CARD(const PlaceholderContext& c) {
    return c.Hex(ZeroFill(c.GlobalField("BRQ_MAX_CARD_NUM"), 3), 2);
}

// The limit lies between 127, which still gives "4", and 128, which gives "6".
QString GetLWVAR(const PlaceholderContext& c) {
    return c.GlobalFieldInt("BRQ_MAX_CARD_NUM") < 128 ? QStringLiteral("4") : QStringLiteral("6");
}

QString GetVERQMXDB(const PlaceholderContext& c) {
    QString version = c.GlobalField("VERQMXDB").trimmed();
    if (version.isEmpty()) version = QStringLiteral("5.00");
    // The text is split at the first dot: "5.00" gives major "5" and minor "00". Without a dot the
    // whole text is the major part and the minor one is empty.
    const qsizetype dot = version.indexOf(u'.');
    const QString major = dot < 0 ? version : version.left(dot);
    const QString minor = dot < 0 ? QString() : version.mid(dot + 1);
    return c.Hex(major, 1) + QLatin1Char('-') + c.Hex(minor, 1);
}

QString GetTIMER2(const PlaceholderContext& c) {
    return c.Hex(QStringLiteral("010"), 1);
}

// --- Frequencies ---

ValueFunction NodeFrequency() {
    // The node's carrier as ten binary digits, a card byte each; all ten set when it is no number.
    return FieldValue{&PlaceholderContext::GlobalTable, "FP_FREQ",
                      [](const PlaceholderContext& c, const QString& text, const char*) {
                          bool ok = false;
                          qint64 freq = text.trimmed().toLongLong(&ok);
                          if (!ok) freq = 1023;
                          QString bits;
                          // Highest bit first, so a value of 5 gives "0000000101". Only the low
                          // ten bits are taken: 1025 comes out like 1.
                          for (int bit = 9; bit >= 0; --bit)
                              bits += (freq >> bit) & 1 ? u'1' : u'0';
                          return c.Dec(bits, 10);
                      }};
}

QString GetFREQBAND(const PlaceholderContext& c) {
    const qint64 band = c.GlobalFieldInt("BS_FREQ_BAND");
    return band == 1 || band == 2 ? QStringLiteral("01")
           : band == 3            ? QStringLiteral("02")
                                  : QStringLiteral("00");
}

// --- Switches and timers of the line-card software ---

QString GetSW3(const PlaceholderContext& c) {
    if (c.GlobalFieldInt("QMX_VERS") < 1) return QStringLiteral("00");
    // The sense is reversed: "01" stands for ENCRYPT 0, and a non-zero ENCRYPT gives the same "00"
    // as a node with QMX_VERS below 1.
    return c.GlobalFieldInt("ENCRYPT") == 0 ? QStringLiteral("01") : QStringLiteral("00");
}

QString GetSW4(const PlaceholderContext& c) {
    QString language = c.GlobalField("HS_LANG");
    if (language.isEmpty()) language = QStringLiteral("02");
    const qint64 pbx = c.GlobalFieldInt("PEXON_VERS");
    // PEXON_VERS 2 to 5 use language numbers raised by 50. The default is filled in earlier, so an
    // empty HS_LANG becomes 52 there and stays "02" for the other versions.
    if (pbx >= 2 && pbx <= 5)
        language = QString::number(NumberOf(language, QStringLiteral("HS_LANG"), "GLOBAL") + 50);
    return c.Hex(ZeroFill(language, 2), 1);
}

QString GetDEV_CTRL(const PlaceholderContext& c) {
    const QString v = c.GlobalField("Dev_Ctrl");
    // Only the exact text "0" gives "FE"; an empty field counts as switched on and gives "FF".
    return v == QLatin1String("0") ? QStringLiteral("FE") : QStringLiteral("FF");
}

QString GetEnhanced_Sec(const PlaceholderContext& c) {
    const QString v = c.GlobalField("Enhanced_Sec");
    return v.isEmpty() || v == QLatin1String("0") ? QStringLiteral("00") : QStringLiteral("01");
}

QString GetEco_Mode(const PlaceholderContext& c) {
    const QString v = c.GlobalField("Eco_Mode");
    // The field is read as a decimal number and written in hexadecimal, so 10 becomes "0A". The
    // empty case is handled apart, because "FF" differs from the "00" of a stored zero.
    return v.isEmpty() ? QStringLiteral("FF") : UpperHex(c.GlobalNumber("Eco_Mode"), 2);
}

QString GetTIMER1(const PlaceholderContext& c) {
    const QString v = c.GlobalField("EXT_TMR");
    // The stored time is reduced by 24: 30 is passed on as 6. An empty field gives 0, the same as
    // a stored 24.
    const QString n = v.isEmpty() ? QStringLiteral("0") : QString::number(c.GlobalNumber("EXT_TMR") - 24);
    return c.Hex(ZeroFill(n, 3), 1);
}

QString GetTIMER3(const PlaceholderContext& c) {
    return c.Hex(ZeroFill(c.GlobalField("ACL_APPL"), 3), 1);
}

// The three digits weigh 1, 4 and 2 from left to right, so "010" gives 4, "101" gives 3 and "111"
// gives 7. Zeros are filled in front first, so that "10" is read as "010" and each of the three
// positions exists. An empty field, "15" and "015" are replaced by "010" beforehand.
QString GetQADPCM(const PlaceholderContext& c) {
    QString v = c.GlobalField("QADPCM");
    if (v.isEmpty() || v == QLatin1String("015") || v == QLatin1String("15")) v = QStringLiteral("010");
    v = ZeroFill(v, 3);
    qint64 digits[3];
    for (int i = 0; i < 3; ++i)
        digits[i] = NumberOf(v.mid(i, 1), QStringLiteral("QADPCM"), QStringLiteral("GLOBAL"));
    return c.Hex(QString::number(digits[0] + 4 * digits[1] + 2 * digits[2]), 1);
}

QString GetEasy_Services(const PlaceholderContext& c) {
    const QStringList numbers = c.GlobalField("Easy_Services").split(u' ', Qt::SkipEmptyParts);
    // Ten service numbers, then five reserved bytes; a service without a number is "FF" like the reserved
    // ones.
    QStringList items;
    // The position in the list is the service's place, and numbers after the tenth are ignored. "5
    // 17" gives 05-11 and then "FF" up to byte 15. Since empty parts are skipped when splitting, a
    // double blank does not hold a place free for a service.
    for (int i = 0; i < 10; ++i)
        items << (i < numbers.size()
                      ? UpperHex(NumberOf(numbers[i], QStringLiteral("Easy_Services"), "GLOBAL"), 2)
                      : QStringLiteral("FF"));
    return AppendFillBytes(items.join(u'-'), 15, QStringLiteral("FF"));
}

// --- Generation-wide values ---

QString GetTRANSFER_TYPE(const PlaceholderContext& c) {
    return c.YesNoWord(c.Gen().Delta);
}

QString GetDATA_SYNC(const PlaceholderContext& c) {
    return c.Res().Switches.NetUpgradeRun ? QStringLiteral("00-5B") : QStringLiteral("00-00");
}

} // namespace cordavo
