/*
 * Turns member and network numbers into folder paths and finds the highest board number among a
 * network's members. Both path functions validate through PositiveWholeNumber, and
 * CalculateMaxBRQNUmber uses the member path to reach each node's GLOBAL table.
 */
#include "core/network/NetBoardNumber.h"

#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <algorithm>

namespace cordavo {

int PositiveWholeNumber(const QString& text) {
    const QString t = text.trimmed();
    // Nine digits reach at most 999999999, which fits an int, so toInt cannot overflow.
    if (t.isEmpty() || t.size() > 9) return 0;
    // Signs fail here too: "-5" and "+5" give 0.
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return 0;
    return t.toInt();
}

namespace {

QString DataFolder(const char* kind, const QString& number) {
    const int n = PositiveWholeNumber(number);
    if (n <= 0) return QString();
    // Built from the parsed number, so " 007 " leads to User7.DB.
    return ResolvePath(GetWorkDir() + "Data/" + kind + QString::number(n) + ".DB");
}

} // namespace

QString MemberNodeFolder(const QString& nodeCount) {
    return DataFolder("User", nodeCount);
}

QString NetworkFolder(const QString& netNumber) {
    return DataFolder("Net", netNumber);
}

int CalculateMaxBRQNUmber(const QString& netFolder) {
    FolderDatabase net(netFolder);
    RecordSet nodes(net, "NETNODE");
    nodes.Open();
    int highest = -1;
    for (nodes.First(); !nodes.Eof(); nodes.Next()) {
        // Lifts -1 to 0 at the first row, even if that member is then skipped.
        highest = std::max(highest, 0);
        const QString folder = MemberNodeFolder(nodes.FieldByName("NodeCount").AsString());
        if (folder.isEmpty() || !FolderDatabase::Exists(folder)) continue;
        try {
            FolderDatabase member(folder);
            const QVariant value = member.QueryValue("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL");
            highest = std::max(highest, value.isValid() ? value.toInt() : 0);
        } catch (const StoreError&) {
            // Left out like a missing member: the others still give the network's highest number.
        }
    }
    return highest;
}

} // namespace cordavo
