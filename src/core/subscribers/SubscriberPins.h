#pragma once
#include <QHash>
#include <QString>

#include <optional>

namespace cordavo {

class FolderDatabase;
class ProgramContext;

// PINs as they are compared: a cordless PIN as eight digits with leading zeros, a PBX PIN as its last
// pinLength characters left-padded with "0".
QString CordlessPinText(qint64 pin);
QString PbxPinText(const QString& pin, int pinLength);

// The PINs in use, counted: two subscribers may share a PIN (an upload brings what the PBX has), and
// releasing one of them must leave the PIN in use.
class UsedPinList {
public:
    void Add(const QString& pin) { ++counts_[pin]; }
    // Removes one use of pin; nothing when it is not listed.
    void Remove(const QString& pin);
    bool Contains(const QString& pin) const { return counts_.contains(pin); }
    // Uses listed, duplicates counted.
    int Count() const { return total(); }
    void Clear() { counts_.clear(); }

private:
    int total() const;
    QHash<QString, int> counts_;
};

// The used-PIN registries of one node: cordless PINs and PBX PINs of the live subscribers that are no dummy.
struct UsedPins {
    UsedPinList cordless;
    UsedPinList pbx;
    int pinLength = 0;
};

// Rebuilds both registries from the node's USER table: every live (Status below 16384 or empty), non-dummy
// row's cordless PIN when it has one, and its PBX PIN when it is set and not numerically 0.
UsedPins LoadUsedPins(FolderDatabase& db, int pinLength);
// One subscriber's PINs, as stored, are free again (one use each); an empty PIN releases nothing.
void ReleasePins(UsedPins& used, const QString& cordlessPin, const QString& pbxPin);

// A PBX PIN of pinLength digits for number: its last pinLength digits (left-padded with "0") when PINs are
// not random and those are free, else a random free one. Empty when no free PIN exists: a PIN in use is never
// handed out.
std::optional<QString> NewPbxPin(const UsedPins& used, const QString& number, int pinLength, bool random);
// A random cordless PIN of eight digits that is not in use; empty when none is free.
std::optional<QString> NewCordlessPin(const UsedPins& used);
// The cordless PIN of a new row for number: the number left-padded with "0" to eight digits when PINs are not
// random, the number is digits of at most eight and that PIN is free; else NewCordlessPin.
std::optional<QString> CordlessPinForNumber(const UsedPins& used, const QString& number, bool random);

// Whether new PINs are random (ZDV.INI section PinRandom, keys CPIN and XPIN); /QMXPINDEF turns the default
// to derived PINs.
bool RandomCordlessPins(ProgramContext& program);
bool RandomPbxPins(ProgramContext& program);
// Stores the two choices for the next runs.
void SetRandomPins(ProgramContext& program, bool cordless, bool pbx);

// The subscriber editor's PIN buttons: a random cordless PIN, or a PBX PIN for number, that no live
// subscriber of the node uses; empty when none is free. Raise StoreError.
std::optional<QString> FreeCordlessPin(const QString& nodeFolder);
std::optional<QString> FreePbxPin(const QString& nodeFolder, const QString& number, bool random);

// Texts for a node whose PINs are all in use.
QString NoFreePbxPinText();
QString NoFreeCordlessPinText();

} // namespace cordavo
