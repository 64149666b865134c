#pragma once
#include "core/base/Feedback.h"
#include "core/boards/BoardChange.h"
#include "core/generate/BaseStationSettings.h"
#include "core/subscribers/SubscriberContext.h"

#include <QString>
#include <optional>

namespace cordavo {

class BoardCommandWriter;
class TLinkora;

// What the board editor's change step needs besides the board and its edits.
struct BoardApplyOptions {
    bool range = false;               // one board of a range selection
    bool quietPortsHint = false;      // the focus is on the port-distribution button
    bool everyBoardDataLinks = false; // "Für jede BRQ" ticked: the data-link count goes to every board
    // A moved board asks first (-1; nobody there to ask: No); a range asks for its top row only and passes
    // that answer (BtnYes or BtnNo) for the others.
    int moveAnswer = -1;
    // The program's rules for the special subscribers a change makes (the window takes them from the program).
    SubscriberRules subscriberRules;
    // The base stations' transmit powers and delays as the editor shows them, when they differ from the
    // board's (one board only): a moved board stores them before it is set up again, any other board gets
    // them with their change lines.
    std::optional<BaseStationSettings> baseStations;
    // The link a moved board's subscribers have their handset data read through first (the program's when
    // none is given).
    TLinkora* link = nullptr;
    // The "Offline" choice of the last handset command: the moved board's handset data is read from the
    // protocol files an earlier run left, nothing is sent.
    bool dualModeOffline = false;
};

struct BoardApplyOutcome {
    bool result = true;          // false: a check refused (the follow-up steps still ran)
    int moveAnswer = -1;         // the answer to the question of a moved board, -1 when none was asked
    bool diagPortFailed = false; // the diagnostic port could not be set up: the editor clears its box
};

// ApplyBoardChanges: classifies the edits of board krmb against its record, checks them, stores them and,
// for a board the PBX has (Status 1 or more), writes the commands of the change kind and of the follow-up
// steps to DELTA.ZDV, all as one unit: a refused value or a failing step leaves rows and journal as they
// were (told to fb). Never writes on a read-only node. Its hints and the question of a moved board go to fb.
BoardApplyOutcome ApplyBoardChangeCommands(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                                           const BoardEditorMode& mode, const BoardApplyOptions& options,
                                           Feedback& fb);

// NextFreeNumber: a call number near start that no subscriber and no dummy number of the node holds: from
// start - 1 downward (down to 1, then upward from start + 1), or from start - 1 upward. "" when start is no
// whole number.
QString NextFreeNumber(const QString& nodeFolder, const QString& start, bool downward);

// The master port of board krmb that its diagnostic data subscriber would get (searched upward from 88);
// none free: fb is told and nothing is returned. Raises StoreError on a database error.
std::optional<int> FreeDiagnosticPort(const QString& nodeFolder, int krmb, int pexonVersion, Feedback& fb);

// The MAC line of the writer's board ("" and refused when a stored value does not fit its command).
QString MacLine(BoardCommandWriter& writer);

// The two-byte card value of a clock output mode (1 board master, 2 central clock) for the PBX version.
QString ClockOutputCardValue(int pexonVersion, int mode);

} // namespace cordavo
