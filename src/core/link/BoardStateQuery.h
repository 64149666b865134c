#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class TLinkora;

inline constexpr const char* kBoardStateLogFile = "zdv.log"; // in the protocol folder

struct BoardState {
    QString ltg, ltu, slot, state;
};

// The cordless boards' states in a board state answer: the state column comes from the first line naming a
// state word; board lines in table form (shelf under the "LTG" heading) and in group form (after a line
// naming LTG and LTU) are both read; the other board type (BRQSM) is left out. An answer without a state
// word gives no board at all, so nothing is stored from it.
QList<BoardState> ParseBoardStates(const QStringList& lines);

// Asks the PBX for its board state table (or, offline, reads the answer log of the last query) and stores
// each cordless board's state in ZUSTAND of the node's board table. Only for a node with a PBX version.
// keepConnection leaves a link activated here active afterwards.
void QueryBoardStates(const QString& nodeFolder, bool offline, bool keepConnection, TLinkora* link = nullptr);

} // namespace cordavo
