#pragma once
#include "core/boards/BoardCheckReport.h"
#include "core/boards/BoardCheckSnapshot.h"

namespace cordavo {

// Where boards sit: LTG (always 1 from the editor), LTU and SLOT.

// The highest LTU of the node's PBX version: 15 below version 6, else 99.
int MaxLtu(const BoardCheckSnapshot& s);

// Another board than boardKey sits at LTG 1 and the typed LTU and slot; false when either is empty.
bool PositionUsedByOtherBoard(const BoardCheckSnapshot& s, const QString& ltu, const QString& slot,
                              const QString& boardKey);

// The position check of the whole board table: incomplete, repeated and node-inconsistent positions. Not ok
// when it found a problem; report.board is the board to select and show (0: the shown one).
CheckReport checklage(const BoardCheckSnapshot& s, const BoardCheckEdits& e);

// The field checks of EditPos2 (LTU) and EditPos3 (slot) on every change; nothing while the edit has the
// focus and is empty.
CheckReport CheckLtuField(const BoardCheckSnapshot& s, const QString& ltu, bool focusedAndEmpty = false);
CheckReport CheckSlotField(const QString& slot, bool focusedAndEmpty = false);

} // namespace cordavo
