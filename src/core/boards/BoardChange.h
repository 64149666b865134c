#pragma once
#include "core/boards/BoardStore.h"

namespace cordavo {

// The kinds of change the edits make against the stored board, in the order that decides which wins.
enum class BoardChangeKind : int {
    None = 0,
    NumberFields = 1,   // base-station block, deregistration number, extension-link count
    Moved = 2,          // position, port count or node
    Type = 3,           // board type
    ExtensionBlock = 4, // SPREFIX
    HuntingCode = 5,    // SAKENNZ
    DataLinks = 6,      // configured data links
    ServiceValues = 7,  // the service values of all extension links
    DiagnosticPort = 8, // the base-station diagnostic port
    OverloadOutput = 9, // overload and disconnected-calls output
};

// What ClassifyBoardChange tells besides the kind.
struct BoardChange {
    BoardChangeKind kind = BoardChangeKind::None;
    bool serviceGroupChanged = false;
    bool dataLinkCountChanged = false;
    bool diagPortChanged = false;
    bool Any() const { return kind != BoardChangeKind::None; }
};

// ClassifyBoardChange: compares the edits of one board (or, with range, of each board of a range) with
// its stored record and GLOBAL.
BoardChange ClassifyBoardChange(const BoardSnapshot& snapshot, const BoardRecord& stored,
                                const BoardEdits& edits, const BoardEditorMode& mode, bool range);

// The overload or disconnected-calls output of the edits differs from the stored board's.
bool OverloadOutputChanged(const BoardRecord& stored, const BoardEdits& edits);
// The five service values of the group "Für alle VLV" differ from GLOBAL's (as text).
bool ServiceValuesChanged(const BoardGlobals& global, const BoardEdits& edits);
// The MAC edit differs from the stored MAC (a blank stored MAC equals the untouched mask).
bool MacAddressChanged(const BoardRecord& stored, const BoardEdits& edits);
// QMX_VERS 0: a line delay edit differs from the stored one. (The transmit powers of later versions are
// compared by their dialog.)
bool LineDelaysChanged(const BoardGlobals& global, const BoardRecord& stored, const BoardEdits& edits);

} // namespace cordavo
