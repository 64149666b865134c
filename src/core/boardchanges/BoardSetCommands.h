#pragma once
#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"
#include "core/boards/BoardTable.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class BoardCommandWriter;

// Adding, deleting and renumbering the boards of a node. A new board is only stored (Status 0: the next
// generation creates it); deleting or renumbering a board the PBX has writes its commands to DELTA.ZDV in
// the same unit as the rows and marks every board for regeneration. Nothing is written on a read-only node.
// What they have to say (refusals, hints, the question before a deletion) goes to the Feedback handed in.

// Visitor boards: 192..255 and 448..511.
inline constexpr int kVisitorRanges[2][2] = {{192, 255}, {448, 511}};

// How many boards the node may hold: 1 with one board (BRQ_CONFIG 0), else 150, or 4 with QMX_VERS 0.
int BoardLimit(int boardConfig, int qmxVersion);

// The number dialog's checks: "" when text passes (an empty text passes), else the message.
QString BoardNumberFault(const QString& text, int minBoard, int maxBoard, int qmxVersion);
QString NotVisitorNumberFault(const QString& text, int qmxVersion);

// No board of the node, or of any live node of its network (NETZ), has the number (compared as text);
// tells a clash, a board table or network table that cannot be opened, and the restart hint for a free
// number below BRQ_MAX_CARD_NUM.
bool CheckBoardNumberFree(const QString& nodeFolder, const QString& number, Feedback& fb);

// Why no board can be added now ("" when one can): the board limit and GLOBAL's DECT_SYS, PIN_LAE, TAPRO.
// language: the user interface's (the limit text is composed by it).
QString NewBoardRefusal(const QString& nodeFolder, int language);
// Stores board number as a new row of Status 0 with the defaults of emptied controls (node: nodeId), marks
// GLOBAL, updates BRQ_MAX_CARD_NUM and lays down BRQFLAG.zdv. Refuses (tells) a number other than 1 with
// one board, a number in use here or in the network. Rows changed only when the result is good.
CommandResult AddBoard(const QString& nodeFolder, const QString& number, const QString& nodeId,
                       const BoardEditorMode& mode, Feedback& fb);

// DeleteKRMB: the removal of the writer's current board (its extension links and hunt groups, its
// base-station ports and dial-plan entries) onto the writer's output.
void DeleteKRMB(BoardCommandWriter& writer, const BoardEditorMode& mode);
// JournalDimensionChange: the dimensioning template.
void JournalDimensionChange(BoardCommandWriter& writer);

enum class BoardDeletion {
    Deleted,
    Refused, // live subscribers, or the user said No
    Failed,  // told; nothing changed
};
// BtnDelBRQClick's work on board krmb: refused while live subscribers are on it, asks fb, then deletes the
// row, its base-station rows and (for a generated board) journals its removal, all as one unit.
BoardDeletion DeleteBoard(const QString& nodeFolder, int krmb, const BoardEditorMode& mode, Feedback& fb);

// The card data of the board identification a renumbered board gets ("" and reported when a value does not
// fit a command).
QStringList BoardIdentificationLines(int language, const QString& ltu, const QString& slot,
                                     const QString& data);

// BtnUpdateBRQNrClick's work: board oldNumber becomes newNumber with its subscribers, statistics and
// base-station rows; for a generated board the identification lines and the regeneration marks. False
// (told) when nothing was changed.
bool RenumberBoard(const QString& nodeFolder, int oldNumber, const QString& newNumber,
                   const BoardEditorMode& mode, Feedback& fb);

// CreateBRQFlag: the empty flag file BRQFLAG.zdv of the node; false when it cannot be written.
bool CreateBRQFlag(const QString& nodeFolder);

} // namespace cordavo
