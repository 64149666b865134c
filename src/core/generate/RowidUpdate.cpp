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
    sql_ = "UPDATE " + table + " SET " + change + " WHERE rowid IN (" + places + ")" +
           (condition.isEmpty() ? QString() : " AND " + condition);
}

void RowidUpdate::Flush() {
    // Emptied first: a failed group is not tried again with the next flush.
    std::vector<qint64> rows = std::exchange(rows_, {});
    std::sort(rows.begin(), rows.end());
    std::optional<StoreError> failed;
    QVariantList group;
    for (size_t i = 0; i < rows.size(); i += kGroup) {
        group.clear();
        for (size_t j = i; j < std::min(rows.size(), i + kGroup); ++j)
            group.append(rows[j]);
        while (group.size() < kGroup)
            group.append(QVariant());
        try {
            db_.Exec(sql_, group);
        } catch (const StoreError& e) {
            if (!failed) failed = e;
        }
    }
    if (failed) throw *failed;
}

} // namespace cordavo
