#pragma once
#include "core/base/Feedback.h"
#include "core/boards/BoardStore.h"

namespace cordavo {

// The checks of the OK and accept path before a board is stored. Returns the object name of the first
// control whose value is refused (its check has told fb why), empty when the board may be stored.
QString ValidateBoardEdits(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                           const BoardEditorMode& mode, bool range, Feedback& fb);

// CheckKlxRestrictions: on a shelf of the small branch system (frame type "VORKAN") the board types "BRQ24"
// and "KRMB" are refused, and the shelf holds one "KLX BRQ" or "KLX BRQ-M" boards, never both. Every refusal
// is told to fb; false then.
bool CheckKlxRestrictions(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits, Feedback& fb);

// A MAC as the board's commands carry it: six pairs of hexadecimal digits joined by "-", or none (the
// empty mask).
bool IsStorableMac(const QString& mac);
// LTU and slot go into commands as numbers: digits only (their ranges are the position checks').
bool IsStorablePosition(const QString& value);

} // namespace cordavo
