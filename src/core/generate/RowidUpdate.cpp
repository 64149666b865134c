#include "core/generate/RowidUpdate.h"

#include "platform/store/FolderDatabase.h"

namespace cordavo {

RowidUpdate::RowidUpdate(FolderDatabase& db, const QString& table, const QString& change,
                         const QString& condition)
    : db_(db) {
    QString places = QStringLiteral("?");
    for (int i = 1; i < kGroup; ++i)
        places += QStringLiteral(", ?");
    sql_ = "UPDATE " + table + " SET " + change + " WHERE rowid IN (" + places + ")" +
           (condition.isEmpty() ? QString() : " AND " + condition);
    rows_.reserve(kGroup);
}

void RowidUpdate::Add(qint64 rowid) {
    rows_.append(rowid);
    if (rows_.size() == kGroup) Flush();
}

void RowidUpdate::Flush() {
    if (rows_.isEmpty()) return;
    while (rows_.size() < kGroup)
        rows_.append(QVariant());
    // Emptied first: a failed group is not tried again with the next one.
    const QVariantList rows = std::exchange(rows_, QVariantList());
    rows_.reserve(kGroup);
    db_.Exec(sql_, rows);
}

} // namespace cordavo
