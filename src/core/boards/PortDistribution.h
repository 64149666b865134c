#pragma once
#include "core/base/CommandResult.h"

#include <QList>
#include <QString>
#include <array>

namespace cordavo {

// Base-station port states SD1..SD24 of a board (port n - 1 is SDn).
enum PortState : int {
    PortFree = 0,
    PortPresent = 1, // set up in the PBX
    PortRemove = 2,  // set up in the PBX, to be removed
    PortCreate = 3,  // to be set up or changed
    PortAbsent = 99, // the board has no such port
};
inline constexpr int kBaseStationPorts = 24;

// One row of the port distribution: a board of the node.
struct TBRQType {
    int BoardNumber = 0; // KRMB
    int BoardType = 0;   // BRQ_TYPE; below 4: 16 ports
    QString BsBlock;     // PREFIX; empty: no base station can be assigned
};

// The port distribution of all boards of a node: one row per board in key order, one column per port.
class PortDistribution {
public:
    enum class Action { Assign, Release, Toggle };
    enum class Outcome { Unchanged, Changed, NoBlock };

    QList<TBRQType> BoardRows;
    QList<std::array<int, kBaseStationPorts>> PortStates; // PortStates[row][port]
    int PortColumnCount = 16;                             // 24 when any board has 24 ports
    int BsPortLimit = 0;                                  // GLOBAL BS_PORTS

    int BoardCount() const { return int(BoardRows.size()); }
    int State(int row, int port) const { return PortStates[row][port]; }
    // Ports in state 1 or 3 over all boards.
    int UsedPortCount() const;
    // The board of the row has the port (ports 16..23 only on boards of type 4 and above).
    bool HasPort(int row, int port) const;
    // "bel." for an assigned port (translated), "-" for a port the board has not, else "".
    QString CellText(int row, int port) const;
    // The transition of one cell: assigning needs the board's base-station block, and so does toggling a
    // free port or one marked for removal. A cell of a port the board has not stays as it is.
    Outcome Apply(Action action, int row, int port);
    // After the direct batch: what was to be set up is present, what was to be removed is free.
    void Settle();
    // The row of a board; -1 when it has none.
    int RowOfBoard(int boardNumber) const;
};

// The boards of the node folder in key order with their states (a stored 99 on a port the board has reads
// as free; ports beyond the board's 16 read as 99), and GLOBAL BS_PORTS. Raises StoreError.
PortDistribution LoadPortDistribution(const QString& nodeDir);

// OK of the distribution: SD1..SD24 of every board of the distribution (found by its number) := its states;
// a board with a port to be set up or removed gets the status flag 8. One unit; refused on a read-only
// database.
CommandResult StorePortDistribution(const QString& nodeDir, const PortDistribution& distribution);

// The ports to be set up or removed (states 3 and 2) into SD1..SD24; changed tells whether there was any.
// One unit; refused on a read-only database.
CommandResult StorePendingPortStates(const QString& nodeDir, const PortDistribution& distribution,
                                     bool& changed);

} // namespace cordavo
