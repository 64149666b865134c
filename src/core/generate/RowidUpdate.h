#pragma once
#include <QString>
#include <QVariantList>

namespace cordavo {

class FolderDatabase;

// One change to rows of a table named by their rowid, made a hundred rows per statement: a statement per row
// costs as much as the rest of the work on the row. Unused places stay NULL, which names no row, so every
// group runs the same prepared statement.
class RowidUpdate {
public:
    // change: what follows SET; condition: what a row must meet as well (empty for nothing).
    RowidUpdate(FolderDatabase& db, const QString& table, const QString& change, const QString& condition = {});
    RowidUpdate(const RowidUpdate&) = delete;
    RowidUpdate& operator=(const RowidUpdate&) = delete;

    // Raises StoreError when the group it completes cannot be changed.
    void Add(qint64 rowid);
    // Before anything reads the rows again; raises StoreError.
    void Flush();

private:
    static constexpr int kGroup = 100;
    FolderDatabase& db_;
    QString sql_;
    QVariantList rows_;
};

} // namespace cordavo
