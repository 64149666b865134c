#pragma once
#include "core/base/CommandResult.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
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

// One board line of the board table as the read-back reads it.
struct BoardTableEntry {
    QString ltg, ltu, slot;   // trimmed; a part the line does not give stays empty
    QString type;             // "BRQ16", "BRQ24" or "KRMB"
    QString state;            // the eight characters at the state column, trimmed; the whole line without one
    bool stateKnown = false;  // a state column was found in the answer
    bool distributed = false; // on a distributed (RXNA) shelf
    QString mac;              // from the two lines after the boards that report one; empty otherwise
    int line = 0;             // index of the board line in the answer

    bool HasLocation() const { return !ltg.isEmpty() && !ltu.isEmpty() && !slot.isEmpty(); }
    QString Location() const { return ltg + "-" + ltu + "-" + slot; }
};

// The loadware and board-table answers as the read-back reads them: the first loadware line of the older
// kinds ("SC16 = 0", "BRQ0 = 0" .. "BRQ0 = 6") and of the BRQ2 kind, the state column updated by every line
// naming a state word, shelves named by "LTG n LTU m" lines (slot in the first four columns) or, under a
// heading with the IP address, distributed shelves with the location at the "LTG" column; board lines name
// BRQ16, BRQ24 or KRMB (never BRQSM). amoLang picks the key of the MAC address line. A program without KRMB
// boards (krmbBoards false) takes only BRQ16 and BRQ24 lines, typed by the first "BRQ".
struct BoardTable {
    QString loadware;      // the older kinds' line found, or empty
    QString loadwareBrq2;  // "BRQ2 = 4" or "BRQ2 = 6" when the answer names it
    int loadwareLine = -1; // the indexes of the lines that named them (-1: none)
    int loadwareBrq2Line = -1;
    QList<BoardTableEntry> boards;
    bool qmxV23OrHigher = false; // a BRQ24 or KRMB board is listed
};
BoardTable ParseBoardTable(const QStringList& lines, int amoLang, bool krmbBoards = true);

// What asking for the board table did.
struct BoardStateAnswer {
    bool ran = false;          // the PBX was asked (not offline)
    quint8 answerClass = 1;    // of the run; offline 0 when the kept answer was read
    bool answered = false;     // lines hold an answer of this run (or, offline, the kept one)
    bool disconnected = false; // the link lost its connection: it was deactivated
    QStringList lines;
};

struct BoardStateRequest {
    QString nodeFolder;
    int amoLang = 0;
    bool offline = false;        // read the answer the last query kept; nothing is sent
    bool withLoadware = false;   // ask for the loadware before the table (the read-back's pair)
    bool strict = false;         // classify every answer: the first not carried out stops the run
    bool keepConnection = false; // a link activated here stays active afterwards
    TLinkora* link = nullptr;    // the program's link when none is given
    QStringList* echo = nullptr; // gets the lines sent
};

// Writes the query batch (zdv.tmp of the working directory) and runs it through the link into the answer
// log (zdv.log of the protocol folder). The log of an earlier query is removed first and the new one read
// only when the run completed (strict: class 0, or 4 after the other language answered), so no earlier
// answer passes for this one. Offline the kept log is read and nothing is sent. A missing link or file is
// told through fb.
BoardStateAnswer AskBoardStates(const BoardStateRequest& request, Feedback& fb);

// Asks the PBX for its board state table (or, offline, reads the answer log of the last query) and stores
// each cordless board's state in ZUSTAND of the node's board table. Only for a node with a PBX version.
CommandResult QueryBoardStates(const BoardStateRequest& request, Feedback& fb);

} // namespace cordavo
