#pragma once
#include <QSet>
#include <QString>

namespace cordavo {

class FolderDatabase;

// The registration PIN new subscriber rows start with.
inline constexpr const char* kDefaultRegistrationPin = "7315";
// Names of a board's deregistration subscriber (the German one is translated when it is written).
inline constexpr const char* kDeregSubscriberName = "DEREGISTRIERTEILNEHMER";
inline constexpr const char* kDeregSubscriberNameEnglish = "DEREGISTRATION NUMBER";

// The PINs the node's live, non-dummy subscribers use: cordless PINs as eight digits, PBX PINs as their
// last pinLength digits, left-padded with "0".
struct UsedPins {
    QSet<QString> cordless;
    QSet<QString> pbx;
};
UsedPins LoadUsedPins(FolderDatabase& db, int pinLength);

// A PBX PIN of pinLength digits for number: its last digits when PINs are not random and those are free,
// else random ones not in use (after 101 draws the last is taken even when used).
QString NewPbxPin(const UsedPins& used, const QString& number, int pinLength, bool random);
// A cordless PIN of eight digits: the number left-padded with "0" when PINs are not random, the number has
// at most eight digits and that PIN is free, else a random free one.
QString NewCordlessPin(const UsedPins& used, const QString& number, bool random);

// Appends the board's deregistration subscriber: number on port 152 as master when switch bit 15 is set or
// the board has 152 ports or more, else on port 88 as slave; PINs, classes of service and the rest from
// GLOBAL and the board. Raises StoreError (no board row, the number already exists, ...); the caller reports
// and rolls back.
void CreateDeregSubscriber(FolderDatabase& db, int krmb, const QString& number);

} // namespace cordavo
