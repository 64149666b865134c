/*
 * Turns a node folder's GLOBAL, BRQNode and KRMB tables into one snapshot in memory and derives
 * from it what the board editor shows. LoadBoardSnapshot copies the values out through a read-only
 * database, so everything after it works without the tables. ApplyShowDefaults then fills gaps in
 * that copy, and the caller needs it before relying on node, deregistration number or per-board
 * WABE. The functions on board types share one list, in which position and type number are tied by
 * a fixed offset.
 */
#include "core/boards/BoardTable.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

// Trimmed so that padding in the table does not make a value differ from the same text in an edit.
QString Text(RecordSet& rs, const char* field) {
    return rs.FieldByName(field).AsString().trimmed();
}

int Number(RecordSet& rs, const char* field) {
    return int(rs.FieldByName(field).AsInteger());
}

// For columns a node's GLOBAL may lack: an absent column reads as blank, just like an empty one.
QString OptionalText(RecordSet& rs, const char* field) {
    const Field f = rs.FindField(field);
    return f.IsValid() ? f.AsString().trimmed() : QString();
}

BoardRecord ReadBoard(RecordSet& rs) {
    BoardRecord b;
    b.krmb = Number(rs, "KRMB");
    b.ltg = Text(rs, "LTG");
    b.ltu = Text(rs, "LTU");
    b.slot = Text(rs, "SLOT");
    b.type = Text(rs, "BRQ_TYPE");
    b.ports = Text(rs, "Comm_Anz");
    b.prefix = Text(rs, "PREFIX");
    b.sprefix = Text(rs, "SPREFIX");
    b.sakennz = Text(rs, "SAKENNZ");
    b.deregNr = Text(rs, "DEREG_NR");
    b.vvAnz = Text(rs, "VV_Anz");
    b.dataLinks = Text(rs, "Daten_VLV_Anz");
    b.wabeVV = Text(rs, "WABE_VV");
    b.vnac = Text(rs, "VNAC");
    b.nodeId = Text(rs, "BRQ_OWN_NODE_ID");
    for (int i = 0; i < 24; ++i)
        b.sd[i] = int(rs.FieldByName(QStringLiteral("SD%1").arg(i + 1)).AsInteger());
    for (int i = 0; i < 16; ++i) {
        b.transPow[i] = rs.FieldByName(QStringLiteral("TRANS_POW%1").arg(i + 1)).AsString();
        b.lineDelay[i] = rs.FieldByName(QStringLiteral("LTG%1").arg(i + 1)).AsString();
    }
    // The table drops trailing blanks: an empty MAC reads back as the mask text.
    b.mac = rs.FieldByName("MAC").AsString();
    if (b.mac.trimmed().isEmpty() || b.mac == QLatin1String(kEmptyMac).trimmed()) b.mac = kEmptyMac;
    b.bsDataPort = Number(rs, "BS_DATA_PORT");
    b.bsDataNumber = Text(rs, "BS_DATA_RUFNR");
    b.overloadMode = Number(rs, "BS_Overload_OutputMode");
    b.overloadMax = Text(rs, "BS_Overload_Max_Threshold");
    b.overloadMin = Text(rs, "BS_Overload_Min_Threshold");
    b.overloadInterval = Text(rs, "BS_Overload_TimeInterval");
    b.disconnMode = Number(rs, "DisconnCalls_OutputMode");
    b.disconnInterval = Text(rs, "DisconnCalls_TimeInterval");
    b.status = Number(rs, "Status");
    return b;
}

} // namespace

int BoardRecord::OccupiedBaseStationPorts() const {
    int n = 0;
    for (int state : sd)
        if (state == 1 || state == 3) ++n;
    return n;
}

// The modulo strips the generated count kept in the hundreds: 312 means 3 generated and 12
// configured, so the result is 12.
int BoardRecord::ConfiguredDataLinks() const {
    const int value = dataLinks.toInt();
    return value > 0 ? value % 100 : 0;
}

QString BoardRecord::PositionText() const {
    return ltg + " - " + ltu + " - " + slot;
}

// Zero padding makes the text order equal the numeric order: LTG 1, LTU 2, SLOT 31 gives
// "0102031", which sorts before LTU 10 ("0110031"). Text that is not a number counts as 0.
QString BoardRecord::PositionSortKey() const {
    return QString::asprintf("%2.2d%2.2d%3.3d", ltg.toInt(), ltu.toInt(), slot.toInt());
}

// The pointer leads into the boards list and holds only as long as that list is not changed; null
// when no board has the number.
const BoardRecord* BoardSnapshot::Find(int krmb) const {
    for (const BoardRecord& b : boards)
        if (b.krmb == krmb) return &b;
    return nullptr;
}

// Iterating the non-const list detaches it from copies of the snapshot, so changes made through
// the pointer stay in this one.
BoardRecord* BoardSnapshot::Find(int krmb) {
    for (BoardRecord& b : boards)
        if (b.krmb == krmb) return &b;
    return nullptr;
}

const ShelfNode* BoardSnapshot::FindNode(const QString& number) const {
    for (const ShelfNode& n : nodes)
        if (n.number == number) return &n;
    return nullptr;
}

// A blank type converts to 0, so it is skipped before the comparison; otherwise asking for type 0
// would find boards without a type.
bool BoardSnapshot::HasBoardOfType(int type) const {
    for (const BoardRecord& b : boards)
        if (!b.type.isEmpty() && b.TypeCode() == type) return true;
    return false;
}

BoardSnapshot LoadBoardSnapshot(const QString& nodeFolder) {
    BoardSnapshot s;
    s.folder = nodeFolder;
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    {
        // The block closes GLOBAL before the next table is opened. Its fields are read where Open
        // leaves the record set, without a loop, as the table is taken to hold one row.
        RecordSet global(db, QStringLiteral("GLOBAL"));
        global.Open();
        BoardGlobals& g = s.global;
        g.qmxVersion = Number(global, "QMX_VERS");
        g.pexonVersion = Number(global, "PEXON_VERS");
        g.amoLang = Number(global, "AMO_LANG");
        g.dectSys = Text(global, "DECT_SYS");
        g.bsPorts = Number(global, "BS_PORTS");
        g.boardConfig = Number(global, "BRQ_CONFIG");
        g.mdcSwitch = Number(global, "MDC_Global_Switch");
        g.nodeNr = Text(global, "NODE_NR");
        g.regNr = Text(global, "BRQ_REGNR");
        g.vlvCos = OptionalText(global, "VLV_COS");
        g.vlvLcoss = OptionalText(global, "VLV_LCOSS");
        g.vlvLcosd = OptionalText(global, "VLV_LCOSD");
        g.vlvWabe = OptionalText(global, "VLV_WABE");
        g.vlvVbz = OptionalText(global, "VLV_VBZ");
        g.zandLw = Text(global, "ZAND_LW");
        g.qdcl = Text(global, "QDCL");
        g.configFlags = Number(global, "CONFIG_FLAGS");
    }
    // A missing table leaves the node list empty; nodeTableExists lets the caller tell that from a
    // table without rows.
    s.nodeTableExists = db.TableExists(QStringLiteral("BRQNode"));
    if (s.nodeTableExists) {
        RecordSet nodes(db, QStringLiteral("BRQNode"));
        nodes.Open();
        for (nodes.First(); !nodes.Eof(); nodes.Next())
            s.nodes.append({Text(nodes, "NodeNr"), Text(nodes, "NodeName"), Text(nodes, "ExtShelf"),
                            Text(nodes, "ShelfType")});
    }
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    for (boards.First(); !boards.Eof(); boards.Next())
        s.boards.append(ReadBoard(boards));
    return s;
}

// With hand assignment and two or more nodes the choice belongs to the user, so nothing is preset.
// A single node leaves no choice and is given even then.
QString DefaultNodeFor(const BoardSnapshot& snapshot, const BoardEditorMode& mode) {
    if (mode.jt6100 && mode.nodeIdentification && snapshot.nodes.size() > 1) return QString();
    return snapshot.nodes.isEmpty() ? QString() : snapshot.nodes.first().number;
}

// The pending node must be added before the default node is asked for, since it may be the only
// one: with no nodes and NODE_NR "7", node "7" is added and each board without a node gets "7".
// Applying the defaults again to the same snapshot changes nothing more.
bool ApplyShowDefaults(BoardSnapshot& snapshot, const BoardEditorMode& mode) {
    bool allHaveNode = true;
    if (snapshot.nodes.isEmpty() && !snapshot.global.nodeNr.isEmpty()) {
        snapshot.nodes.append({snapshot.global.nodeNr, QString(), QStringLiteral("0"), QString()});
        snapshot.nodeRowPending = true;
    }
    const QString defaultNode = DefaultNodeFor(snapshot, mode);
    for (BoardRecord& b : snapshot.boards) {
        // A blank port count also counts as below the limit: 151 or blank clears the number, 152
        // keeps it.
        if (!b.HasDeregSubscriber()) b.deregNr.clear();
        if (b.nodeId.isEmpty()) {
            // Only a missing node list makes the result false. A board left blank for assignment
            // by hand still counts as fine here.
            if (snapshot.nodes.isEmpty()) allHaveNode = false;
            b.nodeId = defaultNode;
        }
        if (mode.PerBoardWabe(snapshot.global) && b.wabeVV.isEmpty()) b.wabeVV = snapshot.global.vlvWabe;
    }
    return allHaveNode;
}

bool IsVisitorBoard(int krmb) {
    return (krmb >= 192 && krmb <= 255) || (krmb >= 448 && krmb <= 511);
}

// Board 200 gets 88 ports with version 5 but 216 with version 6.
int DefaultPortCount(int krmb, int qmxVersion) {
    if ((qmxVersion == 5 || qmxVersion == 7) && IsVisitorBoard(krmb)) return kMinBoardPorts;
    return kMaxBoardPorts;
}

// The order is binding, because callers compute the type from the position: with version 5 "KLX
// BRQ" stands at index 2 and is type 6, "KLX BRQ-M" at index 4 is type 8. A new name may only go
// at the end.
QStringList BoardTypeNames(int qmxVersion, bool olderBuild) {
    QStringList names;
    if (qmxVersion > 0) names << QStringLiteral("BRQ24");
    if (qmxVersion > 4 && olderBuild)
        names << QStringLiteral("vBRQ") << QStringLiteral("TVQ BRQ");
    else if (qmxVersion > 4)
        names << QStringLiteral("vBRQ") << QStringLiteral("KLX BRQ") << QStringLiteral("KRMB")
              << QStringLiteral("KLX BRQ-M");
    return names;
}

// Type 8 gives index 4, which the older build's list of three does not reach, so the result there
// is -1; a 16-port type such as 3 gives a negative index and also -1.
int BoardTypeIndex(const BoardRecord& board, int qmxVersion, bool olderBuild) {
    if (board.type.isEmpty()) return -1;
    const int index = board.TypeCode() - kFirstListedBoardType;
    return index >= 0 && index < BoardTypeNames(qmxVersion, olderBuild).size() ? index : -1;
}

// value() returns an empty string for an index outside the list, negative ones included, so no
// range check is needed.
QString BoardTypeName(int type, int qmxVersion, bool olderBuild) {
    return BoardTypeNames(qmxVersion, olderBuild).value(type - kFirstListedBoardType);
}

bool CarriesMac(int type, bool olderBuild) {
    return type == 6 || (type == 8 && !olderBuild);
}

// Must agree with the overload by number: the names here are those that BoardTypeNames puts at
// types 6 and 8.
bool CarriesMac(const QString& typeName, bool olderBuild) {
    if (olderBuild) return typeName == QLatin1String("TVQ BRQ");
    return typeName == QLatin1String("KLX BRQ") || typeName == QLatin1String("KLX BRQ-M");
}

} // namespace cordavo
