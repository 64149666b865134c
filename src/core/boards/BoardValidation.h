#pragma once
#include "core/boards/BoardStore.h"

namespace cordavo {

// The checks of the OK and accept path before a board is stored. Returns the object name of the first
// control whose value is refused (its check has told the user why), empty when the board may be stored.
QString ValidateBoardEdits(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                           const BoardEditorMode& mode, bool range);

// A MAC as the board's commands carry it: six pairs of hexadecimal digits joined by "-", or none (the
// empty mask).
bool IsStorableMac(const QString& mac);
// LTU and slot go into commands as numbers: digits only (their ranges are the position checks').
bool IsStorablePosition(const QString& value);

} // namespace cordavo
