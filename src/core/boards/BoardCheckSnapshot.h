#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace cordavo {

class FolderDatabase;

// What the board checks read of a node, loaded once per check run: the boards in key order, the subscribers
// in key order, the node's global numbers, the shelf nodes, the frame table and the virtual nodes, plus the
// run-time flags that steer the rules. The checks themselves are pure functions over it (and over the edits
// of the board being shown), so they run without a window and the subscriber editor can reuse them.

struct CheckedBoard {
    int krmb = 0;
    QString ltg, ltu, slot; // text; "" when blank
    int type = 0;           // BRQ_TYPE (blank reads 0)
    QString commAnz;        // Comm_Anz as text; "" when blank
    QString prefix, sprefix, sakennz, deregNr, wabeVv, bsDataRufnr, nodeId;
    QString status; // Status as text; "" when blank

    QString Key() const { return QString::number(krmb); }
    // Types 0 to 3 have 16 base-station ports, 4 and above 24.
    bool Is24Port() const { return type >= 4; }
    // Stored Status, compared as text, above "0": the board exists in the PBX.
    bool Generated() const { return status.compare(QLatin1String("0")) > 0; }
};

struct CheckedSubscriber {
    QString number; // Rufnummer
    QString board;  // KRMB as text; "" when blank
    int port = 0;
    QString master; // Master as text
    QString wabe;
    qint64 status = 0;
    bool statusBlank = true;

    bool Live() const { return statusBlank || status < 16384; }
};

struct CheckedShelfNode {
    QString nodeNr, extShelf, shelfType;
};

struct CheckedVirtualNode {
    QString vnid, vnac, wabe;
};

struct BoardCheckSnapshot {
    // GLOBAL
    QString regNr;   // BRQ_REGNR
    QString wabe;    // WABE of the registration number
    QString extNr;   // EXT_NR
    QString vlvWabe; // VLV_WABE
    QString vlvCos, vlvLcoss, vlvLcosd, vlvVbz;
    int brqConfig = 0;
    int qmxVers = 0; // also the editor's QMX version of the hunting-code ranges
    int pexonVers = 0;
    bool qdclOn = false; // QDCL is not 1: the frame table is in use

    // Run-time state of the program and the node.
    bool virtualNumbering = false; // switch bit 23
    bool ports152 = true;          // switch bit 15
    bool jt6100Enabled = false;
    bool readOnly = false;   // another copy holds the node's lock
    int language = 0;        // 0 German, 1 English
    bool olderBuild = false; // cordavo3: no shelf types, one LTU on every remote shelf

    QVector<CheckedBoard> boards;           // key order
    QVector<CheckedSubscriber> subscribers; // key order
    QHash<QString, int> subscriberIndex;
    QVector<CheckedShelfNode> shelfNodes;     // BRQNode, table order
    QHash<QString, QString> frameTypes;       // LTU -> Frame_Type
    QVector<CheckedVirtualNode> virtualNodes; // key order

    // --- Look-ups ---
    const CheckedBoard* Board(const QString& key) const;
    int BoardIndex(const QString& key) const; // -1 when none
    const CheckedSubscriber* Subscriber(const QString& number) const;
    bool HasLiveSubscriber() const;
    // Frame_Type of the LTU while the frame table is in use; "" otherwise or without a row.
    QString FrameType(const QString& ltu) const;

    // --- Virtual nodes (the rules of the node's lookups, on the loaded rows) ---
    const CheckedVirtualNode* VirtualNodeOf(const QString& number) const;
    bool HasAccessCode(const QString& number) const { return VirtualNodeOf(number) != nullptr; }
    QString AccessCode(const QString& number) const;
    QString VirtualNodeId(const QString& number) const;
    // The number without its access code; unchanged when none matches.
    QString StripCode(const QString& number) const;
    bool NodeHasWabe(const QString& vnid, const QString& group) const;
    // X' of the rules: stripped under virtual numbering, as it is otherwise.
    QString Bare(const QString& number) const { return virtualNumbering ? StripCode(number) : number; }
    bool SameAccessCode(const QString& a, const QString& b) const { return AccessCode(a) == AccessCode(b); }

    void IndexSubscribers();
    // What showing the boards implies, in memory: a board below 152 ports has no deregistration number and
    // the subscriber row of its former one is gone.
    void ClearDeregOfSmallBoards();
};

// Which run-time flags a snapshot is loaded with.
struct BoardCheckFlags {
    bool virtualNumbering = false;
    bool ports152 = true;
    bool jt6100Enabled = false;
    bool readOnly = false;
    int language = 0;
    bool olderBuild = false;
    bool withSubscribers = true; // the position checks need none
};

// Reads the node folder's tables (missing BRQNode, Frames or VirtualNodes tables read as empty). Raises
// StoreError.
BoardCheckSnapshot LoadBoardCheckSnapshot(FolderDatabase& db, const BoardCheckFlags& flags);
BoardCheckSnapshot LoadBoardCheckSnapshot(const QString& nodeFolder, const BoardCheckFlags& flags);

// --- The number terms of the rules ---
// b begins with a; an empty a begins nothing.
bool IsNumberPrefix(const QString& a, const QString& b);
// a begins b or b begins a (equality included).
bool PrefixesEitherWay(const QString& a, const QString& b);
// The last two characters read as an integer; 10 when they are not one.
int LastTwoDigits(const QString& number);
// The number plus one as a 64-bit integer in decimal; "" when it is no whole number.
QString PlusOne(const QString& number);

} // namespace cordavo
