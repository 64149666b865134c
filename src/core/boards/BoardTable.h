#pragma once
#include <QList>
#include <QString>
#include <array>

namespace cordavo {

// A board with this many ports or more has a deregistration subscriber (on port 152).
inline constexpr int kDeregPortLimit = 152;
inline constexpr int kMinBoardPorts = 88;
inline constexpr int kMaxBoardPorts = 216;
// The first 24-port board type ("BRQ24"); the editor's type list index is the type minus this.
inline constexpr int kFirstListedBoardType = 4;
// MAC of a board without one: the edit mask's text with two blanks per byte.
inline constexpr const char* kEmptyMac = "  -  -  -  -  -  ";

// One KRMB row as the board editor works on it. Number fields that may be blank are kept as text ("" =
// blank), so that comparing them with the edits is the comparison of texts the editor relies on.
struct BoardRecord {
    int krmb = 0;
    QString ltg, ltu, slot;
    QString type;  // BRQ_TYPE
    QString ports; // Comm_Anz
    QString prefix, sprefix, sakennz, deregNr;
    QString vvAnz;     // VV_Anz
    QString dataLinks; // Daten_VLV_Anz: generated * 100 + configured
    QString wabeVV, vnac, nodeId;
    std::array<int, 24> sd{};          // SD1..SD24
    std::array<QString, 16> transPow;  // TRANS_POW1..16
    std::array<QString, 16> lineDelay; // LTG1..16
    QString mac;
    int bsDataPort = 0;
    QString bsDataNumber; // BS_DATA_RUFNR
    int overloadMode = 0;
    QString overloadMax, overloadMin, overloadInterval;
    int disconnMode = 0;
    QString disconnInterval;
    int status = 0;

    int TypeCode() const { return type.toInt(); }
    bool HasPorts() const { return !ports.isEmpty(); }
    int PortCount() const { return ports.toInt(); }
    bool HasDeregSubscriber() const { return HasPorts() && PortCount() >= kDeregPortLimit; }
    // Base-station ports set up or to be set up (state 1 or 3).
    int OccupiedBaseStationPorts() const;
    // The configured data-link count (Daten_VLV_Anz mod 100; 0 when blank or negative).
    int ConfiguredDataLinks() const;
    // Position "LTG - LTU - SLOT" as the grid shows it, and its sort key (LTG, LTU two digits, SLOT three).
    QString PositionText() const;
    QString PositionSortKey() const;
};

// One BRQNode row.
struct ShelfNode {
    QString number; // NodeNr
    QString name;
    QString extShelf;
    QString shelfType;
};

// The GLOBAL values the board editor reads and writes.
struct BoardGlobals {
    int qmxVersion = 0;
    int pexonVersion = 0;
    int amoLang = 0;
    QString dectSys;
    int bsPorts = 0;
    int boardConfig = 0; // BRQ_CONFIG: 0 one board, 1 several boards with extension links
    int mdcSwitch = 0;
    QString nodeNr; // NODE_NR
    QString regNr;  // BRQ_REGNR
    QString vlvCos, vlvLcoss, vlvLcosd, vlvWabe, vlvVbz;
    QString zandLw;
    QString qdcl;
    int configFlags = 0;
};

// What the board editor reads of a node: GLOBAL, the shelf nodes and the boards in key order. Reading
// writes nothing; the defaults that showing a board implies are applied in memory only (see
// ApplyShowDefaults) and written when the user stores.
struct BoardSnapshot {
    QString folder;
    BoardGlobals global;
    bool nodeTableExists = false;
    QList<ShelfNode> nodes;
    QList<BoardRecord> boards;
    // A shelf-node row that storing must append first (the node table was empty and GLOBAL has NODE_NR).
    bool nodeRowPending = false;

    const BoardRecord* Find(int krmb) const;
    BoardRecord* Find(int krmb);
    const ShelfNode* FindNode(const QString& number) const;
    bool HasBoardOfType(int type) const;
};

// Reads GLOBAL, BRQNode (absent reads as empty) and KRMB of the node folder. Raises StoreError.
BoardSnapshot LoadBoardSnapshot(const QString& nodeFolder);

// How the program runs this node, as far as showing and storing boards depends on it.
struct BoardEditorMode {
    bool nodeIdentification = false; // switch bit 9: boards are assigned to shelf nodes by a combo box
    bool jt6100 = false;             // JT6100Enabled of the node
    bool virtualNumbering = false;   // switch bit 23
    bool portsAbove151 = true;       // switch bit 15
    bool readOnly = false;           // another copy holds the node
    // cordavo3: its own board types ("TVQ BRQ" the only one with a MAC), no KLX rules, no virtual-board
    // rule, no clock source of a board's shelf node.
    bool olderBuild = false;
    // QMX_VERS above 4, PEXON_VERS above 8 and virtual numbering: every board has its own WABE.
    bool PerBoardWabe(const BoardGlobals& g) const {
        return g.qmxVersion > 4 && g.pexonVersion > 8 && virtualNumbering;
    }
};

// Applies in memory what showing the boards means for the stored values: a board below 152 ports has no
// deregistration number; an empty node table gets GLOBAL's NODE_NR as its node (nodeRowPending); a board
// without node gets the first node unless boards are assigned to several nodes by hand; a board without
// WABE_VV takes GLOBAL's VLV_WABE when every board has its own. False when a board has no node and none
// can be given (empty node table and no NODE_NR).
bool ApplyShowDefaults(BoardSnapshot& snapshot, const BoardEditorMode& mode);
// The node a board without one gets; empty when boards are assigned by hand or there is no node.
QString DefaultNodeFor(const BoardSnapshot& snapshot, const BoardEditorMode& mode);

// A visitor board (192..255 or 448..511).
bool IsVisitorBoard(int krmb);
// UpdateDefaultPortCount: 88 for a visitor board of QMX_VERS 5 or 7, else 216.
int DefaultPortCount(int krmb, int qmxVersion);

// The board type names of the editor's list for the node's QMX version: "BRQ24" from version 1, the
// further types from version 5 (four in cordavo7, "vBRQ" and "TVQ BRQ" in cordavo3); index i means type
// i + 4.
QStringList BoardTypeNames(int qmxVersion, bool olderBuild = false);
// The list index of the board's type; -1 when the list does not hold it.
int BoardTypeIndex(const BoardRecord& board, int qmxVersion, bool olderBuild = false);
// The list entry of a type, empty for the 16-port types or a type the list does not hold.
QString BoardTypeName(int type, int qmxVersion, bool olderBuild = false);
// The types that carry a MAC address: 6 and 8 in cordavo7, 6 ("TVQ BRQ") in cordavo3.
bool CarriesMac(int type, bool olderBuild);
bool CarriesMac(const QString& typeName, bool olderBuild);

} // namespace cordavo
