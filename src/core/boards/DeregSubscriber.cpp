/*
 * Creates the USER row of a board's deregistration subscriber. CreateDeregSubscriber reads the
 * board and GLOBAL, gathers the PINs in use, picks one PIN for the PBX and one for the cordless
 * system, and posts a single row. PINs are compared as zero-padded text throughout, so the used
 * sets and the candidates must have the same width.
 */
#include "core/boards/DeregSubscriber.h"

#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QRandomGenerator>

namespace cordavo {

namespace {

QString RandomDigits(int count) {
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar('0' + int(QRandomGenerator::global()->bounded(10)));
    return digits;
}

// Brings a number to exactly the given length: for 4 digits "12345" becomes "2345" and "12"
// becomes "0012".
QString PaddedTail(const QString& number, int length) {
    return number.right(length).rightJustified(length, QLatin1Char('0'));
}

// An empty text is no number; otherwise NewCordlessPin would pad it to eight zeros.
bool IsDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

// Collects PINs of real subscribers only: dummies and rows with a Status of 16384 or more do not
// block a PIN. Call it with the same pinLength as NewPbxPin, or the lookups miss.
UsedPins LoadUsedPins(FolderDatabase& db, int pinLength) {
    UsedPins used;
    RecordSet users(db, QStringLiteral("USER"));
    users.SetFilter(QStringLiteral("(Status < 16384 OR Status IS NULL) AND (Dummy IS NULL OR Dummy = 0)"));
    users.Open();
    const Field cordless = users.FieldByName("QMX_PIN");
    const Field pbx = users.FieldByName("Pexon_PIN");
    for (users.First(); !users.Eof(); users.Next()) {
        // QMX_PIN is stored as a number and has lost its leading zeros: 4711 must become
        // "00004711" to match a candidate.
        if (!cordless.IsNull()) used.cordless.insert(QString::asprintf("%.8lld", cordless.AsInteger()));
        const QString pin = pbx.AsString().trimmed();
        // A blank or zero PBX PIN means none is set and blocks nothing.
        if (!pin.isEmpty() && pin.toLongLong() != 0) used.pbx.insert(PaddedTail(pin, pinLength));
    }
    return used;
}

// Prefers the end of the subscriber's number, which is easy to remember, and draws at random when
// that is taken or random PINs are set. A PIN length of 0 gives no PIN.
QString NewPbxPin(const UsedPins& used, const QString& number, int pinLength, bool random) {
    if (pinLength <= 0) return QString();
    if (!random) {
        const QString pin = PaddedTail(number, pinLength);
        if (!used.pbx.contains(pin)) return pin;
    }
    QString pin;
    // The draws are limited because a short PIN length can be used up completely, with only ten
    // PINs of one digit. After 101 draws the last one is returned even if it is in use.
    for (int draw = 0; draw < 101; ++draw) {
        pin = RandomDigits(pinLength);
        if (!used.pbx.contains(pin)) break;
    }
    return pin;
}

// The number itself serves as PIN when it fits: "4711" gives "00004711". Numbers over eight digits
// or with other characters go straight to the random draw.
QString NewCordlessPin(const UsedPins& used, const QString& number, bool random) {
    if (!random && number.size() <= 8 && IsDigits(number)) {
        const QString pin = number.rightJustified(8, QLatin1Char('0'));
        if (!used.cordless.contains(pin)) return pin;
    }
    // The used PINs are a few thousand of 10^8: a free one comes at once.
    QString pin;
    do {
        pin = RandomDigits(8);
    } while (used.cordless.contains(pin));
    return pin;
}

void CreateDeregSubscriber(FolderDatabase& db, int krmb, const QString& number) {
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    // Also positions the record set on the board, whose Comm_Anz and WABE_VV are read below.
    // Failing here leaves USER untouched.
    if (!boards.FindKey({krmb}))
        throw StoreError(Translate("Die BRQ-Nr. existiert nicht") + ": " + QString::number(krmb));
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    auto g = [&global](const char* field) { return global.FieldByName(field).AsString().trimmed(); };
    const int pinLength = int(global.FieldByName("PIN_LAE").AsInteger());
    const int ports = int(boards.FieldByName("Comm_Anz").AsInteger());
    // Decides port and master together: 152 and 1 with the switch set or from 152 ports on,
    // otherwise 88 and 0.
    const bool onPort152 = Program().IsSwitchSet(Switch::PortsAbove151) || ports >= 152;

    // Loaded before the new row is appended, so its still empty PINs play no part.
    const UsedPins used = LoadUsedPins(db, pinLength);
    const bool randomCordless =
        Program().Settings().ReadBool(QStringLiteral("PinRandom"), QStringLiteral("CPIN"));
    const bool randomPbx = Program().Settings().ReadBool(QStringLiteral("PinRandom"), QStringLiteral("XPIN"));

    RecordSet users(db, QStringLiteral("USER"));
    users.Open();
    users.Append();
    auto set = [&users](const char* field, const QVariant& value) {
        users.FieldByName(field).SetValue(value);
    };
    set("Rufnummer", number);
    set("Name", Translate(kDeregSubscriberName));
    set("Port", onPort152 ? 152 : 88);
    set("Master", onPort152 ? 1 : 0);
    set("KRMB", krmb);
    set("Pexon_PIN", NewPbxPin(used, number, pinLength, randomPbx));
    set("QMX_PIN", NewCordlessPin(used, number, randomCordless).toLongLong());
    // These fields have the same name in GLOBAL and USER, so one name serves for reading and
    // writing.
    for (const char* field :
         {"TAPRO", "LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2", "RNGZ2", "RNGZ1", "VBZ", "COS1", "COS2"})
        set(field, g(field));
    set("WABE", boards.FieldByName("WABE_VV").AsString().trimmed());
    set("User_MDC_Config", 0);
    set("PP_TYPE", 0);
    set("SECR_PHONE", 1);
    set("RNGI", int(global.FieldByName("PEXON_VERS").AsInteger()) > 5 ? "10" : "1");
    set("Status", 0);
    set("Handset", 0);
    set("MCL_DTB", 0);
    set("DEREGFLAG", 1);
    set("PT_CAP", "000");
    set("BRQ_CAP", "00000");
    set("PP_ANMELDE_PIN", kDefaultRegistrationPin);
    set("PP_AC_UAK_SELECT", 0);
    set("PP_REGISTER_STATUS", 0);
    set("PP_AuthorityClass", 0);
    users.Post();
}

} // namespace cordavo
