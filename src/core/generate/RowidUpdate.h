#pragma once
#include <QString>
#include <vector>

namespace cordavo {

class FolderDatabase;

// One change to rows of a table named by their rowid, made a range of neighbouring rows or a hundred rows per
// statement: a statement per row costs as much as the rest of the work on the row. The rows are changed
// together, in rowid order (near rows share their pages), each once, when flushed. Unused places of a group
// stay NULL, which names no row, so every group runs the same prepared statement.
class RowidUpdate {
public:
    // change: what follows SET; condition: what a row must meet as well (empty for nothing).
    RowidUpdate(FolderDatabase& db, const QString& table, const QString& change,
                const QString& condition = {});
    RowidUpdate(const RowidUpdate&) = delete;
    RowidUpdate& operator=(const RowidUpdate&) = delete;

    void Add(qint64 rowid) { rows_.push_back(rowid); }
    // Before anything reads the rows again. Every group is tried; raises the first group's StoreError.
    void Flush();

private:
    static constexpr int kGroup = 100;
    static constexpr int kRun = 8; // neighbouring rows from which a range is cheaper than their places
    FolderDatabase& db_;
    QString sql_;
    QString rangeSql_;
    std::vector<qint64> rows_;
};

} // namespace cordavo
