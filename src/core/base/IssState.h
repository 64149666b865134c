#pragma once
#include <QString>
#include <array>

namespace cordavo {

// What was read of one master board of the synchronisation overview. Texts are as the grid shows them; an
// empty text was never read.
struct IssMasterData {
    int board = 0; // KRMB number; 0: no such master
    QString ltu, slot, location;
    QString controlDigits;                                  // one character "0".."9" per byte of CDAC 62..68
    QString gpsAlarms, brqsmAlarms, gpsStatus, brqsmStatus; // "0"/"1" per byte
    QString krmbStatus;                                     // three digits
    QString transmToBrqsm, transmFromBrqsm;                 // four digits each
    std::array<QString, 12> versionParts; // GPS FW, GPS HW, BRQSM FW, BRQSM HW, three parts each

    QString Version(int i) const {
        return versionParts[size_t(3 * i)] + versionParts[size_t(3 * i + 1)] +
               versionParts[size_t(3 * i + 2)];
    }
    bool DigitsRead() const { return !controlDigits.isEmpty(); }
};

// The two masters; the program context holds them, so a read stays until a later one overwrites it.
struct IssState {
    std::array<IssMasterData, 2> masters;
    int masterCount = 0;
};

} // namespace cordavo
