/*
 * Picks the port a new subscriber gets on a board. GetMaxPortBRQType comes first and turns the
 * board's KRMB row into an upper limit; GetFreePort then searches the board's USER rows within
 * that limit, masters before slaves. Both only read and reserve nothing, so a port found here
 * stays open to other callers until the new row is stored.
 */
#include "core/subscribers/PortAllocation.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QList>

namespace cordavo {

namespace {

constexpr int kFirstSubscriberPort = 88;
constexpr int kDeregPort = 152;

int PexonVersion(FolderDatabase& db) {
    return db.QueryValue(QStringLiteral("SELECT PEXON_VERS FROM GLOBAL")).toInt();
}

// The ports of the board's live rows with the given Master value, in port order.
QList<int> TakenPorts(FolderDatabase& db, int board, int master) {
    // Rows with a Status of 16384 or more do not count, so their ports are offered again; a NULL
    // Status counts as live.
    Query rows(db,
               QStringLiteral("SELECT Port FROM USER WHERE KRMB = ? AND Master = ? AND (Status < 16384 OR "
                              "Status IS NULL) AND Port IS NOT NULL ORDER BY Port"));
    rows.SetParams({board, master});
    rows.Open();
    QList<int> ports;
    for (rows.First(); !rows.Eof(); rows.Next())
        ports << int(rows.FieldByName("Port").AsInteger());
    return ports;
}

// The first port from 88 up to maxPort (152 left out) that no row holds; maxPort + 1 when none.
int FirstGap(const QList<int>& taken, int maxPort) {
    // With 88, 89 and 91 taken the result is 90. With 88 to 151 taken and maxPort 151 it is 152,
    // which callers recognise as "none" because it exceeds maxPort.
    for (int p = kFirstSubscriberPort; p <= maxPort; ++p)
        if (p != kDeregPort && !taken.contains(p)) return p;
    return maxPort + 1;
}

} // namespace

BoardPortLimit GetMaxPortBRQType(FolderDatabase& db, int board, bool portsAbove151) {
    Query row(db, QStringLiteral("SELECT Comm_Anz, BRQ_TYPE FROM KRMB WHERE KRMB = ?"));
    row.SetParams({board});
    row.Open();
    BoardPortLimit limit;
    // A board without a KRMB row counts as 0 ports of type 0 and so ends up with the limit 151.
    const int ports = row.IsEmpty() ? 0 : int(row.FieldByName("Comm_Anz").AsInteger());
    limit.boardType = row.IsEmpty() ? 0 : int(row.FieldByName("BRQ_TYPE").AsInteger());
    if (portsAbove151 && limit.boardType >= 4 && PexonVersion(db) >= 6 && ports >= kDeregPort) {
        limit.maxPort = 215;
        return limit;
    }
    // Comm_Anz 90 gives 89, which is kept; Comm_Anz 89 gives 88, which is below 89 and becomes
    // 151.
    limit.maxPort = ports - 1 < 89 ? 151 : ports - 1;
    return limit;
}

FreePort GetFreePort(FolderDatabase& db, int board, const BoardPortLimit& limit) {
    FreePort result;
    const QVariant dummyPort =
        db.QueryValue(QStringLiteral("SELECT Port FROM USER WHERE KRMB = ? AND Master = 1 AND Dummy = 1 AND "
                                     "(Status < 16384 OR Status IS NULL) ORDER BY Port LIMIT 1"),
                      {board});
    // This has to come before the gap search: the dummy is a live master row, so TakenPorts would
    // report its port as taken.
    if (dummyPort.isValid() && !dummyPort.isNull()) {
        result.found = result.isMaster = result.dummyReused = true;
        result.port = dummyPort.toInt();
        return result;
    }
    result.port = FirstGap(TakenPorts(db, board, 1), limit.maxPort);
    if (result.port <= limit.maxPort) {
        result.found = result.isMaster = true;
        return result;
    }
    // With the limit 215 no slave port is tried: found stays false and port stays 216. A limit of
    // 151 goes on to the slaves.
    if (limit.boardType >= 4 && PexonVersion(db) >= 6 && limit.maxPort >= kDeregPort) return result;
    // Only slave rows are looked at here, so a port that a master holds can still be given to a
    // slave.
    result.port = FirstGap(TakenPorts(db, board, 0), limit.maxPort);
    result.found = result.port <= limit.maxPort;
    return result;
}

} // namespace cordavo
