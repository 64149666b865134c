// Placeholders of the subscriber being generated: call numbers, PINs, handset and registration data.
#include "core/base/BuildProfile.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

// Tells a run over the node's rows from work on a single subscriber. Several functions below
// choose by it between the row's stored value and the one the caller set in the resources.
bool WholeNodeContext(const PlaceholderContext& c) {
    const quint8 context = c.Res().Context;
    return context == ContextGeneration || context == ContextNetwork;
}

// The folder passed to the prefix and dial-plan helpers is that of the subscriber table, not of
// the board table.
QString UserFolder(const PlaceholderContext& c) {
    return TableFolder(c.Res().TableUser);
}

// The portable-part type code of a type t before the version comparison.
QString TypeCode(qint64 t, const char* other) {
    // Types 0 to 3 have fixed codes; the caller supplies the text for anything else, as it differs
    // by case.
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

// --- Families ---

ValueFunction SubscriberText(const char* field) {
    return FieldText(&PlaceholderContext::Subscriber, field);
}

ValueFunction SubscriberByte(const char* field, const char* blank) {
    return FieldByte(&PlaceholderContext::Subscriber, field, blank);
}

ValueFunction SubscriberHex(const char* field) {
    return FieldValue{
        &PlaceholderContext::Subscriber, field,
        [](const PlaceholderContext& c, const QString& text, const char*) { return c.Hex(text, 1); }};
}

ValueFunction SubscriberIdentity(const char* field) {
    return FieldValue{&PlaceholderContext::Subscriber, field,
                      [](const PlaceholderContext& c, const QString& text, const char*) {
                          // A blank identity becomes 13 FF bytes, so the field keeps its length; a
                          // stored one is written digit by digit.
                          return text.isEmpty() ? FillBytes(13, QStringLiteral("FF")) : c.Dec(text, 13);
                      }};
}

ValueFunction SubscriberNumberWabe(ValueFunction number) {
    return [number = std::move(number)](const PlaceholderContext& c) {
        return CompressWabeList(GetNumberWabe(UserFolder(c), number(c), c.VirtualNumbering()));
    };
}

// --- Call numbers ---

namespace {

// While the whole node is generated the number is the current row's, else the one the caller set.
bool NumberOfRow(const PlaceholderContext& c) {
    // A master placed on a free port is left out even in a whole-node run: its number is the one
    // set in the resources, not the row's.
    return WholeNodeContext(c) && !c.Res().FreeMasterPort;
}

QString NumberGiven(const PlaceholderContext& c) {
    return c.Res().Number;
}

} // namespace

QString GetRUFNU(const PlaceholderContext& c) {
    return NumberOfRow(c) ? c.SubscriberField("Rufnummer") : NumberGiven(c);
}

ValueFunction SubscriberCallNumber() {
    // The same choice as GetRUFNU in the form of a field value: the column is read while
    // NumberOfRow holds, otherwise NumberGiven answers. A change to the rule must keep both in
    // step.
    return FieldValue{
        &PlaceholderContext::Subscriber, "Rufnummer", nullptr, nullptr, &NumberOfRow, &NumberGiven};
}

QString GetRUFNU7(const PlaceholderContext& c) {
    // Unlike GetRUFNU, this does not look at FreeMasterPort, and the row key says which number
    // column is read.
    QString number = WholeNodeContext(c) ? c.SubscriberField(c.RowKey()) : c.Res().Number;
    // Strip first, then fill: zeros put in front earlier would hide the prefix. The number 4711 is
    // filled to 0004711 and becomes 00-00-00-04-07-01-01.
    if (c.VirtualNumbering()) number = StripVirtualNodePrefix(UserFolder(c), number);
    return c.Dec(ZeroFill(number, 7), 7);
}

QString GetRUFNU7S(const PlaceholderContext& c) {
    // Gives plain digits, not bytes, and uses the caller's number in every context.
    return ZeroFill(c.Res().Number, 7);
}

QString GetEXTRUFNU(const PlaceholderContext& c) {
    return StripVirtualNodePrefix(UserFolder(c), GetRUFNU(c));
}

QString GetEXTMSNNU(const PlaceholderContext& c) {
    return StripVirtualNodePrefix(UserFolder(c), c.SubscriberField("MSN"));
}

QString GetEXTOLDRUFNU(const PlaceholderContext& c) {
    const QString old = c.Res().OldNumber;
    return c.VirtualNumbering() ? StripVirtualNodePrefix(UserFolder(c), old) : old;
}

QString GetPP_VNAC(const PlaceholderContext& c) {
    QString code;
    // The code stays empty without virtual numbering, and six FF bytes result.
    if (c.VirtualNumbering()) GetVirtualNodePrefix(UserFolder(c), GetRUFNU(c), code);
    const QString bytes = code.isEmpty() ? QString() : c.Dec(code, int(code.size()));
    // Bytes are counted by their separators, so an empty text needs its own case or it would count
    // as one.
    const int count = bytes.isEmpty() ? 0 : int(bytes.count(u'-')) + 1;
    QString value = bytes;
    // The fill goes in front, so the code ends at the last byte: code 49 gives FF-FF-FF-FF-04-09.
    // The first FF on an empty value takes no separator. A code of more than six digits is not
    // shortened.
    for (int i = count; i < 6; ++i)
        value = value.isEmpty() ? QStringLiteral("FF") : QStringLiteral("FF-") + value;
    return value;
}

// --- Plain fields ---

QString GetNAME(const PlaceholderContext& c) {
    return CommandSafeText(c.SubscriberField(c.RowKey()));
}

ValueFunction SubscriberPort() {
    // The port of a master placed on a free port is the one chosen for it, else the row's Port.
    return FieldValue{&PlaceholderContext::Subscriber,
                      "PORT",
                      nullptr,
                      nullptr,
                      [](const PlaceholderContext& c) { return !c.Res().FreeMasterPort; },
                      [](const PlaceholderContext& c) { return QString::number(c.Res().Port); }};
}

QString GetAUTHCAT(const PlaceholderContext& c) {
    const QString value = c.SubscriberField("PP_AuthorityClass");
    return value.isEmpty() ? QStringLiteral("0") : value;
}

// --- PINs (they reach the batch and nothing else: no function here logs) ---

QString GetQMXPIN(const PlaceholderContext& c) {
    const Field field = c.Subscriber().FieldByKey("QMX_PIN");
    // A PIN stored as a number of up to 8 digits (nearly all) gives its bytes straight away; anything else
    // is read as text, checked and refused as ever.
    qint64 number = 0;
    // The limits keep to what DecimalBytes accepts for eight digits: not negative and no longer
    // than that. 1234 gives 00-00-00-00-01-02-03-04.
    if (PlainNumber(field, number) && number >= 0 && number <= 99999999) return DecimalBytes(number, 8);
    const QString pin = field.AsString();
    // Called for its check alone, so the result is not used; the bytes are made from the text.
    c.SubscriberNumber("QMX_PIN");
    return c.Dec(ZeroFill(pin, 8), 8);
}

QString GetPIN1(const PlaceholderContext& c) {
    const QString pin = c.SubscriberField("Pexon_PIN");
    // A negative length is raised to 0, because QString::right returns the whole text for a
    // negative count.
    const int length = int(std::max<qint64>(c.GlobalNumber("PIN_LAE"), 0));
    // The PIN is cut from the left or filled with zeros in front: with length 4, 123456 gives 3456
    // and 12 gives 0012.
    return ZeroFill(pin.size() > length ? pin.right(length) : pin, length);
}

QString GetPP_Anmelde_PIN(const PlaceholderContext& c) {
    const QString pin = c.SubscriberField("PP_ANMELDE_PIN");
    if (pin.isEmpty()) return QStringLiteral("0B-00-00-00-00-00-00-00");
    const int n = int(pin.size());
    QString value = c.Dec(pin, n);
    if (n < 8) {
        // A PIN shorter than eight digits is closed by 0B and then filled with 00: 1234 gives
        // 01-02-03-04-0B-00-00-00. The single digit 0 is closed by 00 instead, so all eight bytes
        // are 00. From eight digits on there is no closing byte.
        value += value == QLatin1String("00") ? QStringLiteral("-00") : QStringLiteral("-0B");
        value = AppendFillBytes(value, 8, QStringLiteral("00"));
    }
    return value;
}

// --- Handset and registration data ---

QString GetECHO_PAR(const PlaceholderContext& c) {
    // In a whole-node run the value is fixed and OK_FLAG is not read.
    if (WholeNodeContext(c)) return QStringLiteral("01");
    const QString v = c.SubscriberField("OK_FLAG");
    return c.Hex(v.isEmpty() ? QStringLiteral("0") : v, 1);
}

namespace {

// cordavo3's upgrade generation (a launch file's single-node upgrade) writes the defaults whatever the
// subscribers hold.
bool CapacityDefaultsOnly(const PlaceholderContext& c) {
    return c.Gen().Profile().IsOlderBuild() && c.Res().Switches.SingleUpgradeRun;
}

} // namespace

QString GetPT_CAP(const PlaceholderContext& c) {
    // An empty text stands for "use the default", so a forced default and a blank field take the
    // same path: 999 here, 0 in GetBRQ_CAP.
    const QString cap = CapacityDefaultsOnly(c) ? QString() : c.SubscriberField("PT_CAP");
    return c.Hex(cap.isEmpty() ? QStringLiteral("999") : cap, 2);
}

QString GetBRQ_CAP(const PlaceholderContext& c) {
    const QString cap = CapacityDefaultsOnly(c) ? QString() : c.SubscriberField("BRQ_CAP");
    return c.Hex(cap.isEmpty() ? QStringLiteral("0") : cap, 2);
}

QString GetPP_LOC(const PlaceholderContext& c) {
    QString loc = c.SubscriberField("PP_LOC");
    if (loc.isEmpty()) loc = QStringLiteral("0");
    // Editing keeps only a location that is not a multiple of 16.
    if (!WholeNodeContext(c) && c.SubscriberNumber("PP_LOC") % 16 == 0) loc = QStringLiteral("0");
    return c.Hex(loc, 2);
}

QString GetPP_UAK(const PlaceholderContext& c) {
    const QString key = c.SubscriberField("PP_UAK");
    if (key.isEmpty()) return FillBytes(16, QStringLiteral("FF"));
    // A short key is filled with "F" as the unset digits.
    const QString digits = key.leftJustified(32, u'F', true);
    QStringList bytes;
    for (int i = 0; i < 32; i += 2)
        bytes << digits.mid(i, 2);
    return bytes.join(u'-');
}

QString GetPP_DEV_NAME(const PlaceholderContext& c) {
    const QString name = c.SubscriberField("PP_DEV_NAME");
    // A blank name is 18 bytes of FF, while a stored name passes 20, the code of a blank, as its
    // fill.
    return name.isEmpty() ? FillBytes(18, QStringLiteral("FF"))
                          : c.CharCodeBytes(name, 18, QStringLiteral("20"));
}

QString GetPP_TYPE(const PlaceholderContext& c) {
    const TGenResourcen& res = c.Res();
    const qint64 t = c.SubscriberNumber("PP_TYPE");
    QString value;
    if (WholeNodeContext(c) || res.Context == ContextBoardEditor) {
        // Here the versions do not matter; unknown types count as 016.
        value = TypeCode(t, "016");
    } else {
        // Otherwise the code depends on the direction of the version change. Type 2 gives 000 with
        // equal versions, 016 when going up, 000 when going down to 1 or later, and 001 when going
        // down below 1. Type 3 is 032 in all four cases.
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
        // Needed for the types outside 0 to 3, which keep their own number when the versions are
        // equal: 7 becomes 007.
        value = ZeroFill(value, 3);
    }
    return c.Hex(value, 1);
}

// --- Words ---

QString GetDIGODIS(const PlaceholderContext& c) {
    const bool english = c.GlobalFieldInt("AMO_LANG") == 1;
    // Handset 1 is the "no" case; every other value gives "yes".
    const bool no = c.SubscriberNumber("Handset") == 1;
    return english ? (no ? QStringLiteral("N") : QStringLiteral("Y"))
                   : (no ? QStringLiteral("NEIN") : QStringLiteral("JA"));
}

QString GetGETLNNU(const PlaceholderContext& c) {
    const bool english = c.GlobalFieldInt("AMO_LANG") == 1;
    // Values 0 and 1 are plain yes and no, 2 and 3 have words of their own in each language, and
    // anything else leaves the placeholder blank.
    switch (c.SubscriberNumber("SECR_PHONE")) {
    case 0:
        return c.YesNoWord(true);
    case 1:
        return c.YesNoWord(false);
    case 2:
        return english ? QStringLiteral("ONLYEXT") : QStringLiteral("NUREXT");
    case 3:
        return english ? QStringLiteral("ONLYEX0") : QStringLiteral("NUREXT0");
    default:
        return QString();
    }
}

QString GetRNGI(const PlaceholderContext& c) {
    const qint64 rngi = c.SubscriberNumber("RNGI");
    if (c.GlobalFieldInt("PEXON_VERS") < 6) return c.YesNoWord(rngi == 0);
    // From PEXON_VERS 6 on only 0, 10, 20 and 30 are passed on, and any other value, such as 5,
    // becomes 10. Earlier versions get a yes for 0 and a no for the rest.
    return rngi == 0 || rngi == 10 || rngi == 20 || rngi == 30 ? QString::number(rngi) : QStringLiteral("10");
}

QString GetRNGZ1(const PlaceholderContext& c) {
    // The reverse of GetRNGZ2: here only zero is written and other values leave a blank, while
    // there "0" is blanked and the rest is written.
    return c.SubscriberFieldInt("RNGZ1") == 0 ? QStringLiteral("0") : QString();
}

QString GetRNGZ2(const PlaceholderContext& c) {
    const QString value = c.SubscriberField("RNGZ2");
    return value == QLatin1String("0") ? QString() : value;
}

} // namespace cordavo
