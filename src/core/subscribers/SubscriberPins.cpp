/*
 * Hands out cordless and PBX PINs that no live subscriber of a node uses yet. LoadUsedPins turns
 * the USER rows into two counted registries of padded PIN texts, and candidates are looked up
 * there: first the PIN derived from the call number when PINs are not random, then FreePin's
 * search. Stored, released and candidate PINs must go through the same padding, or a lookup
 * misses. The folder-based functions build fresh registries on each call; the others rely on a
 * registry the caller keeps up to date.
 */
#include "core/subscribers/SubscriberPins.h"

#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QRandomGenerator>

namespace cordavo {

namespace {

constexpr int kCordlessPinLength = 8;
// Random draws before the search walks the PINs in order; with a sparse registry the first draw is free.
constexpr int kRandomDraws = 101;
// Longer PBX PINs than this do not fit the 64-bit walk (and no PBX uses them).
constexpr int kLongestPin = 18;

qint64 PowerOfTen(int digits) {
    qint64 value = 1;
    for (int i = 0; i < digits; ++i)
        value *= 10;
    return value;
}

// Uniform digits from the system's secure source: a PIN must not be guessable from the time it was made.
QString RandomDigits(int count) {
    QString digits;
    digits.reserve(count);
    for (int i = 0; i < count; ++i)
        digits += QChar('0' + int(QRandomGenerator::system()->bounded(10)));
    return digits;
}

qint64 RandomBelow(qint64 bound) {
    return qint64(QRandomGenerator::system()->bounded(quint64(bound)));
}

// A free PIN of length digits: random draws first, then a walk upwards from a random start. The walk needs at
// most one step more than there are used PINs (or all PINs of that length), so it ends on a full registry
// too.
std::optional<QString> FreePin(const UsedPinList& used, int length) {
    if (length <= 0 || length > kLongestPin) return std::nullopt;
    for (int draw = 0; draw < kRandomDraws; ++draw) {
        const QString pin = RandomDigits(length);
        if (!used.Contains(pin)) return pin;
    }
    const qint64 space = PowerOfTen(length);
    // Consecutive candidates are distinct, so with n uses listed at least one of n + 1 is free
    // unless the whole space is used. Shared PINs count more than once, which only lengthens the
    // walk.
    const qint64 steps = std::min<qint64>(space, qint64(used.Count()) + 1);
    const qint64 start = RandomBelow(space);
    for (qint64 step = 0; step < steps; ++step) {
        // The modulo wraps at the end: for length 1 and start 8 the walk tries 8, 9, 0, 1. The sum
        // stays below 2 * 10^18 and cannot overflow.
        const QString pin = QString::number((start + step) % space).rightJustified(length, QLatin1Char('0'));
        if (!used.Contains(pin)) return pin;
    }
    return std::nullopt;
}

// Only ASCII digits count, and empty text is no number, so an empty call number is not turned into
// the PIN 00000000.
bool IsDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool RandomPinSetting(ProgramContext& program, const char* key) {
    const bool byDefault = !program.IsSwitchSet(Switch::FixedDefaultPins);
    return program.Settings().ReadBool(QStringLiteral("PinRandom"), QLatin1String(key), byDefault);
}

// A blank PIN_LAE reads as 0, and then no PBX PIN can be found, while cordless PINs are
// unaffected.
UsedPins UsedPinsOfNode(FolderDatabase& db) {
    return LoadUsedPins(db, db.QueryValue(QStringLiteral("SELECT PIN_LAE FROM GLOBAL")).toInt());
}

} // namespace

QString CordlessPinText(qint64 pin) {
    return QString::number(pin).rightJustified(kCordlessPinLength, QLatin1Char('0'));
}

// With length 4, 71234 gives 1234 and 12 gives 0012.
QString PbxPinText(const QString& pin, int pinLength) {
    if (pinLength <= 0) return QString();
    return pin.right(pinLength).rightJustified(pinLength, QLatin1Char('0'));
}

// The entry must go when its count reaches 0, because Contains asks only whether the key exists.
void UsedPinList::Remove(const QString& pin) {
    auto it = counts_.find(pin);
    if (it == counts_.end()) return;
    if (--it.value() == 0) counts_.erase(it);
}

int UsedPinList::total() const {
    int sum = 0;
    for (int count : counts_)
        sum += count;
    return sum;
}

UsedPins LoadUsedPins(FolderDatabase& db, int pinLength) {
    UsedPins used;
    used.pinLength = pinLength;
    RecordSet users(db, QStringLiteral("USER"));
    users.SetFilter(QStringLiteral("(Status < 16384 OR Status IS NULL) AND (Dummy IS NULL OR Dummy = 0)"));
    users.Open();
    const Field cordless = users.FieldByName("QMX_PIN");
    const Field pbx = users.FieldByName("Pexon_PIN");
    for (users.First(); !users.Eof(); users.Next()) {
        if (!cordless.IsNull()) used.cordless.Add(CordlessPinText(cordless.AsInteger()));
        const QString pin = pbx.AsString().trimmed();
        // Text that is not a number converts to 0 and is skipped like a 0. The cordless PIN has no
        // such test: a stored 0 is listed as 00000000.
        if (!pin.isEmpty() && pin.toLongLong() != 0) used.pbx.Add(PbxPinText(pin, pinLength));
    }
    return used;
}

// Mirrors the tests and the padding of LoadUsedPins, with the length kept in the registry, so that
// the key added there is found again.
void ReleasePins(UsedPins& used, const QString& cordlessPin, const QString& pbxPin) {
    if (!cordlessPin.trimmed().isEmpty())
        used.cordless.Remove(CordlessPinText(cordlessPin.trimmed().toLongLong()));
    if (!pbxPin.trimmed().isEmpty() && pbxPin.trimmed().toLongLong() != 0)
        used.pbx.Remove(PbxPinText(pbxPin.trimmed(), used.pinLength));
}

// The registry stays unchanged: a caller making several rows must add each returned PIN before
// asking for the next, or two rows may get the same one.
std::optional<QString> NewPbxPin(const UsedPins& used, const QString& number, int pinLength, bool random) {
    if (!random && pinLength > 0) {
        const QString pin = PbxPinText(number, pinLength);
        if (!used.pbx.Contains(pin)) return pin;
    }
    return FreePin(used.pbx, pinLength);
}

std::optional<QString> NewCordlessPin(const UsedPins& used) {
    return FreePin(used.cordless, kCordlessPinLength);
}

std::optional<QString> CordlessPinForNumber(const UsedPins& used, const QString& number, bool random) {
    if (!random && number.size() <= kCordlessPinLength && IsDigits(number)) {
        const QString pin = number.rightJustified(kCordlessPinLength, QLatin1Char('0'));
        if (!used.cordless.Contains(pin)) return pin;
    }
    return NewCordlessPin(used);
}

bool RandomCordlessPins(ProgramContext& program) {
    return RandomPinSetting(program, "CPIN");
}

bool RandomPbxPins(ProgramContext& program) {
    return RandomPinSetting(program, "XPIN");
}

void SetRandomPins(ProgramContext& program, bool cordless, bool pbx) {
    ProgramSettings& settings = program.Settings();
    settings.WriteBool(QStringLiteral("PinRandom"), QStringLiteral("CPIN"), cordless);
    settings.WriteBool(QStringLiteral("PinRandom"), QStringLiteral("XPIN"), pbx);
}

std::optional<QString> FreeCordlessPin(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return NewCordlessPin(UsedPinsOfNode(db));
}

// The subscriber's own stored PIN counts as used too, so asking again for a live row that already
// has its derived PIN gives another one.
std::optional<QString> FreePbxPin(const QString& nodeFolder, const QString& number, bool random) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const UsedPins used = UsedPinsOfNode(db);
    return NewPbxPin(used, number, used.pinLength, random);
}

QString NoFreePbxPinText() {
    return Translate("Es ist keine freie Pexon PIN mehr verfügbar.");
}

QString NoFreeCordlessPinText() {
    return Translate("Es ist keine freie Cordless PIN mehr verfügbar.");
}

} // namespace cordavo
