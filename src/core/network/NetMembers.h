#pragma once
#include <QList>
#include <QString>

namespace cordavo {

class FolderDatabase;

// One row of a network's member table (NETNODE) as the numbering and the checks walk it.
struct NetMemberRow {
    QString name;
    int nodeCount = 0;
    bool active = true; // NodeStatus is not 2 (removed)
};

// The members in table order; raises StoreError when the table cannot be read.
QList<NetMemberRow> NetMemberRows(FolderDatabase& net);

} // namespace cordavo
