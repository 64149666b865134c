#pragma once
#include "core/base/CommandResult.h"

#include <QString>
#include <array>

namespace cordavo {

class TGenerateParam;

// The signal delays and transmit powers of a board's first 16 base-station ports as the board editor shows
// them.
struct BaseStationSettings {
    bool delaysShown = false;            // the delay group is shown (QMX_VERS 0): the delays are stored
    std::array<QString, 16> lineDelay;   // EditLtg1..16, 0 to 99999
    std::array<int, 16> transmitPower{}; // the lists' entries: 0 = 250 mW, 1 = 25 mW, -1 = none chosen
};

// Transmit power entries of the lists and the values TRANS_POWn holds.
inline constexpr int kPowerNormal = 0;  // "250 mW (normal)"
inline constexpr int kPowerReduced = 1; // "25 mW (reduziert)"

// For every port n (1..16) of the board in state 1 or 3 whose delay or power differs from LTGn or
// TRANS_POWn, stores them (the delay only while the delay group is shown, the power only when an entry is
// chosen) and flags the board's status with 8; with journal, a port present in the PBX (state 1) also gets
// the base-station change commands, written to gen's open output. Runs inside a change that is one unit
// with its journal (ApplyGeneratedChange): gen's resources are open on the node (its board table is
// positioned on krmb afterwards). A delay that is not a whole number from 0 to 99999 is refused: raises
// StoreError (CommandValueError for a refused delay) with nothing of the board written.
void WriteBaseStationSettings(TGenerateParam& gen, int krmb, const BaseStationSettings& settings,
                              bool journal);

} // namespace cordavo
