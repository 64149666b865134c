/*
 * Reads NETNODE from first to last row into plain values, so callers need no record set of their
 * own; removed members are included with active false and are left for the caller to filter.
 */
#include "core/network/NetMembers.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

QList<NetMemberRow> NetMemberRows(FolderDatabase& net) {
    QList<NetMemberRow> rows;
    RecordSet nodes(net, QStringLiteral("NETNODE"));
    nodes.Open();
    for (nodes.First(); !nodes.Eof(); nodes.Next())
        rows.append({nodes.FieldByName("NodeName").AsString(),
                     int(nodes.FieldByName("NodeCount").AsInteger()),
                     nodes.FieldByName("NodeStatus").AsInteger() != 2});
    return rows;
}

} // namespace cordavo
