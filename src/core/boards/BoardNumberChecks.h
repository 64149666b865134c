#pragma once
#include "core/boards/BoardCheckReport.h"
#include "core/boards/BoardCheckSnapshot.h"

#include <QVector>

namespace cordavo {

// The checks of a board's number fields while they are edited: the base-station block (EditPhone1), the
// extension-link block (EditPhone2) and the deregistration number (EditDereg) against the other numbers of
// the node's plan, and the register of the blocks the editor keeps while it is open.

// false when number n (WABE group wn) lies in block blk (WABE group wb): the block followed by 00..23 for
// "editphone1", 24..87 for "editphone2" (field names compared in lower case; any other never clashes).
bool NumberInBlock(const BoardCheckSnapshot& s, const QString& n, const QString& wn, const QString& blk,
                   const QString& fieldName, const QString& wb);
// false when another board's block o (group wo) and the edited block e (group we) collide.
bool BlocksCollide(const BoardCheckSnapshot& s, const QString& o, const QString& wo, const QString& e,
                   const QString& fieldName, const QString& we);

// May the value of EditPhone1, EditPhone2 or EditDereg (field) stay? Always on a read-only node.
CheckReport CheckBlockField(const BoardCheckSnapshot& s, const BoardCheckEdits& e, const QString& field);

// The deregistration number of EditDereg (asked only when the port count is above 151).
CheckReport ValidateDeregNumber(const BoardCheckSnapshot& s, const BoardCheckEdits& e);

// The register of the node's number blocks: one line per block, kind 0 a base-station block, 1 an
// extension-link block. Filled with the grid, changed only by CheckIn.
class BlockRegister {
public:
    struct Line {
        int kind = 0;
        QString board;
        QString block;
        QString Block() const { return block.left(10); }
    };

    void Clear() { lines_.clear(); }
    void Add(int kind, const QString& board, const QString& block) { lines_.append({kind, board, block}); }
    // Two lines per board: its PREFIX and its SPREFIX.
    void Fill(const QVector<CheckedBoard>& boards);
    const QVector<Line>& Lines() const { return lines_; }

    // Registers block of kind for board, or refuses it (the box "Rufnummernblock ist schon vergeben!" with
    // the focus on the block's edit).
    CheckReport CheckIn(int kind, const QString& board, const QString& block, int qmxVers, bool virtualBoard);
    // The first board that lacks its extension-link block while the node has several boards: 0 when none.
    CheckReport CheckBlockLength(int brqConfig) const;

private:
    QVector<Line> lines_;
};

// The hint below the hunting code: its number + 1 is taken too; empty when the code is no whole number.
QString HuntingCodeHint(const QString& code, int language);

// What leaving EditPhone1 (kind 0) or EditPhone2 (kind 1) checks; the register takes the block when it
// passes. report.applyAcceptRule asks the editor to apply its accept rule.
CheckReport BlockExitCheck(const BoardCheckSnapshot& s, const BoardCheckEdits& e, int kind,
                           BlockRegister& reg);

} // namespace cordavo
