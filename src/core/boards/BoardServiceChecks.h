#pragma once
#include "core/boards/BoardCheckReport.h"
#include "core/boards/BoardCheckSnapshot.h"
#include "core/boards/BoardNumberChecks.h"

namespace cordavo {

// The remaining field checks of the board editor, the check every apply of a board change runs first, and
// the checks OK runs over the whole board table.

// The five service values of all extension links (EditCOS, EditLCOSS, EditLCOSD 1..1000; the visible WABE
// edit and EditVBZ 0..15), each failing edit reported; empty edits fail.
CheckReport ValidateServiceValues(const BoardCheckEdits& e);
// Leaving one service-value edit (field is its control name).
CheckReport CheckServiceValueField(const QString& field, const QString& text);
// A data-link count (edtDatenVLV) of 0..64; an empty edit is not checked.
CheckReport CheckDataLinkCount(const QString& text);
// A line delay EditLtg<n> of 0..99999.
CheckReport CheckLineDelay(int n, const QString& text);
// Leaving EditDereg or EditBSData: the deregistration number is not the registration number, and with more
// than 151 ports it passes ValidateDeregNumber.
CheckReport CheckDeregExit(const BoardCheckSnapshot& s, const BoardCheckEdits& e);

// Boards of type 0 on a node whose cordless version has none: a warning naming them, refused (an error) when
// the board being edited is one of them.
CheckReport CheckBoardTypes(const BoardCheckSnapshot& s, const BoardCheckEdits& e);

// The check before a board change is applied; runs to the end (except after an invalid extension-link
// block). report.setTexts carries the default port count for an empty port-count edit.
CheckReport ValidateBeforeApply(const BoardCheckSnapshot& s, const BoardCheckEdits& e);

// OK before anything is stored: the typed position is another board's.
CheckReport CheckOkPosition(const BoardCheckSnapshot& s, const BoardCheckEdits& e);
// OK after the shown board was stored: position, block lengths, number plan, hunting codes and board types
// over the whole table, the first failure ends it (report.board: the board to select).
CheckReport CheckBoardTable(const BoardCheckSnapshot& s, const BoardCheckEdits& e, const BlockRegister& reg);

} // namespace cordavo
