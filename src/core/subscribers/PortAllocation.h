#pragma once
#include <QString>

namespace cordavo {

class FolderDatabase;

// The highest port subscribers may use on a board, and the board's type (BRQ_TYPE): 215 on a board of type 4
// or more with 152 ports or more (portsAbove151, PEXON_VERS 6 or more), else Comm_Anz - 1, at least 151 when
// that is below 89.
struct BoardPortLimit {
    int maxPort = 151;
    int boardType = 0;
};
BoardPortLimit GetMaxPortBRQType(FolderDatabase& db, int board, bool portsAbove151);

// The port for the next new subscriber of a board: a port a dummy holds first, then the first free master
// port from 88 up (152 is never offered), then, unless the board takes no slaves, the first free slave port.
struct FreePort {
    bool found = false;
    int port = 0; // one above maxPort when nothing was found
    bool isMaster = false;
    bool dummyReused = false; // the port is held by a dummy whose place the new subscriber takes
};
FreePort GetFreePort(FolderDatabase& db, int board, const BoardPortLimit& limit);

} // namespace cordavo
