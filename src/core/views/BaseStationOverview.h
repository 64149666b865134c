#pragma once
#include "core/base/CommandResult.h"
#include "core/views/PageLayout.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cordavo {

class Feedback;
class TLinkora;

// The base-station overview of a node: per board the base stations on its ports with their states and
// versions (read from the PBX into STAT), the locations of BS (kept by hand or from a file), the port
// switching through the board's CDAC, the printout and the list file. Store errors raise StoreError unless
// a routine says otherwise.

inline constexpr int kPortLocationLength = 31; // BS.PNAME
inline constexpr int kDChannelPosition = 71;   // CDAC: one state byte per port from here

struct PortBoard {
    int number = 0;   // KRMB
    QString position; // "LTG-LTU-SLOT"
    int type = 0;     // BRQ_TYPE
    int ltu = 0;
    int slot = 0;
    // Boards above type 3 have 24 ports, the others 16.
    int Ports() const { return type > 3 ? 24 : 16; }
};

// The boards of the node in key order.
QList<PortBoard> ReadPortBoards(const QString& nodeFolder);

struct PortRow {
    QString baseStation; // IBSn
    bool dChannel = false;
    QString rpn; // (board mod 16) * 16 + base station, with the D-channel flag only
    QString location;
    QString state;
    bool hasStat = false; // a STAT row: state, versions and colour come from it
    bool alarm = false;   // with a STAT row: the state is no ready one (red and bold)
    QString hw, sw, fw;
};

struct PortBoardView {
    bool found = false;
    PortBoard board;
    int portCount = 16;        // rows shown
    bool needsUpgrade = false; // a 24-port board on a node below QMX V2.3: 16 rows and the information
    QList<PortRow> rows;       // always 24; the first portCount are shown
};

// The rows of one board as the window shows them (qmxV23OrHigher: a 24-port board shows 24 rows).
PortBoardView ReadPortBoardView(const QString& nodeFolder, int boardNumber, bool qmxV23OrHigher);
// All boards, for the printout and the list file.
QList<PortBoardView> ReadAllPortBoardViews(const QString& nodeFolder, bool qmxV23OrHigher);
// The information a 24-port board gives on a node below QMX V2.3 (enVariant: switch bit 8).
QString UpgradeNeededText(bool enVariant);

// --- Commands of a refresh and a switching

QString BsscCommand(int amoLang, int ltu, int slot);
// The older build reads the data without asking for the fill length first.
QStringList BsdcCommands(int amoLang, int ltu, int slot, bool olderBuild);
// 24 bytes "06" at CDAC 71: the board writes each port's D-channel state there.
QString DChannelRequestCommand(int amoLang, int ltu, int slot);
QString DChannelReadCommand(int amoLang, int ltu, int slot);
// The switching of a 24-port board on a node above QMX version 1: per port "03" (both marks: off and on),
// "02" (off), "01" (on), "00"; no line for any other board.
QStringList PortSwitchingCommands(int amoLang, int qmxVers, const PortBoard& board, const QList<bool>& on,
                                  const QList<bool>& off);

// The state a CDAC port byte gives: 4 "EIN", 5 "AUS", else empty.
QString PortStateText(int byte);
// Reads the CDAC answer of the board's location into its STAT rows (rows made where missing).
void ReadinLOG_QMXv30(class FolderDatabase& db, int amoLang, const PortBoard& board, const QString& file);
void StorePortState(class FolderDatabase& db, int board, int port, const QString& state);

struct PortRefreshRequest {
    QString nodeFolder;
    QList<int> boards;    // in this order
    bool offline = false; // nothing sent: the protocol files left by an earlier run are read
    bool olderBuild = false;
    TLinkora* link = nullptr; // the program's link when none is given
    // After the BSSC and BSDC reads of a board, before its D-channel request (a switching waits there for the
    // board to carry it out); empty: no wait.
    std::function<void()> waitBeforeState;
    std::function<bool()> stopRequested;
    std::function<void(const QString&)> onStatus; // "BRQ 3: ..." before each board
    QStringList* replies = nullptr;               // the link's answer lines
};

struct PortRefreshOutcome {
    QList<int> refreshed; // boards whose rows were replaced
    QList<int> failed;    // boards whose reads did not complete: their rows stayed
    bool stopped = false; // aborted, or the link went away
    bool linkMissing = false;
};

// Each board: the BSSC, BSDC, D-channel request and read go through the link into emptied protocol files;
// only when all of them completed are the board's STAT rows replaced by what they read (one transaction).
// A board that failed keeps its rows and is told once; a missing link is told once and nothing changes.
PortRefreshOutcome RefreshPortBoards(const PortRefreshRequest& request, Feedback& fb);

// Writes the switching of the board into the work file and sends it (offline: only writes it); false when
// it did not complete (told through fb).
bool SendPortSwitching(const QString& nodeFolder, int boardNumber, const QList<bool>& on,
                       const QList<bool>& off, bool offline, TLinkora* link, Feedback& fb);

// --- Locations

// Stores the first ports texts of the board into BS: rows made where missing, CHANGED set where PNAME
// changes. A text with a control character is refused (naming its port) and nothing is stored.
CommandResult SaveStandort(const QString& nodeFolder, int board, const QStringList& texts);

struct StandortImport {
    bool ok = true;  // no line refused
    QString message; // the refusal
    int stored = 0;  // lines stored (they stay stored after a later refusal)
};
// Imports "board;port;location" lines (see the format message); the first refused line ends it.
StandortImport ImportStandort(const QString& nodeFolder, const QString& fileName);
QString StandortFormatMessage();

// --- Printout and list file

struct PortsPrintHeader {
    QString nodeName;
    QDateTime printedAt;
    QString versionText;
};
inline constexpr PageGrid kPortsPrintGrid{94, 135};
// Two boards a page, each page a job of its own; the first failure ends the print.
CommandResult PrintPortsOverview(PageDrawer& drawer, const QList<PortBoardView>& views,
                                 const PortsPrintHeader& header, PageOrientation orientation);
// Semicolon layout when the file name's short extension is csv, else fixed width.
bool IsSemicolonListFile(const QString& fileName);
QStringList PortsListLines(const QList<PortBoardView>& views, bool semicolons);

} // namespace cordavo
