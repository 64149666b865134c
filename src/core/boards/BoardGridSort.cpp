/*
 * Turns cell texts into keys whose plain text order is the wanted grid order, then sorts row
 * indexes by those keys; a numeric 42 becomes 000000000042 and so precedes 000000000100.
 */
#include "core/boards/BoardGridSort.h"

#include <algorithm>

namespace cordavo {

QString BoardSortValue(const QString& cell, bool numeric) {
    if (!numeric) return cell;
    bool ok = false;
    const qint64 n = cell.trimmed().toLongLong(&ok);
    // Text that is no number stays raw and is ordered as text among the padded numbers.
    if (!ok) return cell;
    // Negative values sort before every number ('-' before '0').
    return (n < 0 ? QStringLiteral("-") : QString()) +
           QStringLiteral("%1").arg(qAbs(n), 12, 10, QLatin1Char('0'));
}

QList<int> SortedBoardRows(const QStringList& values) {
    QStringList keys;
    for (int r = 0; r < values.size(); ++r)
        keys << values[r] + QStringLiteral("##") + QString::asprintf("%3.3d", r + 1);
    QList<int> order(values.size());
    for (int r = 0; r < values.size(); ++r)
        order[r] = r;
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return QString::compare(keys[a], keys[b], Qt::CaseInsensitive) < 0;
    });
    return order;
}

} // namespace cordavo
