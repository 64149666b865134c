#include "core/generate/RowidUpdate.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QVariantList>
#include <algorithm>
#include <optional>
#include <utility>

namespace cordavo {

RowidUpdate::RowidUpdate(FolderDatabase& db, const QString& table, const QString& change,
                         const QString& condition)
    : db_(db) {
    QString places = QStringLiteral("?");
    for (int i = 1; i < kGroup; ++i)
        places += QStringLiteral(", ?");
    const QString head = "UPDATE " + table + " SET " + change + " WHERE rowid ";
    const QString tail = condition.isEmpty() ? QString() : " AND " + condition;
    sql_ = head + "IN (" + places + ")" + tail;
    rangeSql_ = head + "BETWEEN ? AND ?" + tail;
}

void RowidUpdate::Flush() {
    // Emptied first: a failed group is not tried again with the next flush.
    std::vector<qint64> rows = std::exchange(rows_, {});
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::optional<StoreError> failed;
    const auto run = [this, &failed](const QString& sql, const QVariantList& params) {
        try {
            db_.Exec(sql, params);
        } catch (const StoreError& e) {
            if (!failed) failed = e;
        }
    };
    // Runs of neighbouring rows (rows added in bulk mostly lie side by side) go as one range; the rest a
    // hundred to a statement.
    QVariantList group;
    const auto flushGroup = [&] {
        if (group.isEmpty()) return;
        while (group.size() < kGroup)
            group.append(QVariant());
        run(sql_, group);
        group.clear();
    };
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        if (end - i >= size_t(kRun)) {
            run(rangeSql_, {rows[i], rows[end - 1]});
        } else {
            for (size_t j = i; j < end; ++j) {
                group.append(rows[j]);
                if (group.size() == kGroup) flushGroup();
            }
        }
        i = end;
    }
    flushGroup();
    if (failed) throw *failed;
}

} // namespace cordavo
