/*
 * Keeps a sorted copy of a table's rows in memory and writes edits through to SQLite one row at a
 * time. Open resolves the table, works out key, sort and autoincrement columns and builds the SQL
 * texts, then Load fills rows_. Append or Edit starts a buffer, SetFieldValue fills it and marks
 * the columns set, and Post writes them and puts the row at its sorted place without reading the
 * table again. FindKey, Append and Refresh post a pending edit first, while Close and Cancel drop
 * it. Load's ORDER BY and RowLess must describe the same order, since Post relies on it.
 */
#include "platform/store/RecordSet.h"

#include "platform/store/SqlConnection.h"
#include "platform/store/SqlStatement.h"
#include "platform/store/StoreError.h"

#include <algorithm>
#include <sqlite3.h>

namespace cordavo {

RecordSet::RecordSet(FolderDatabase& db, const QString& table) : db_(db), requested_(table) {}

RecordSet::RecordSet() = default;

// Only notes the folder; the database is opened by the first Open or SetIndexName that finds the
// handle closed.
RecordSet::RecordSet(const QString& folder, const QString& table, bool readOnly)
    : folder_(folder), readOnlyRequest_(readOnly), requested_(table) {}

void RecordSet::Bind(const QString& folder, const QString& table, bool readOnly) {
    Close();
    db_.Close();
    folder_ = folder;
    readOnlyRequest_ = readOnly;
    requested_ = table;
    order_.clear();
    filter_.clear();
    filterParams_.clear();
}

RecordSet::~RecordSet() = default;

// Rows already loaded stay as they are; the new condition counts from the next Open or Refresh.
// Emptying loadSql_ makes Load build its text again.
void RecordSet::SetFilter(const QString& where, const QVariantList& params) {
    filter_ = where.trimmed();
    filterParams_ = params;
    loadSql_.clear();
}

// Opens the database if need be, since the index's fields come from the table definition. An empty
// name goes back to key order. Open turns order_ into sort columns, so a set already open keeps
// its order until it is opened again.
void RecordSet::SetIndexName(const QString& indexName) {
    order_.clear();
    if (indexName.isEmpty()) return;
    if (!db_.IsOpen() && !folder_.isEmpty()) db_.Open(folder_, readOnlyRequest_);
    db_.CheckOpen();
    const TableDef def = db_.ReadTableDef(requested_);
    for (const IndexDef& index : def.indexes) {
        if (index.name.compare(indexName, Qt::CaseInsensitive) == 0) {
            order_ = index.fields;
            return;
        }
    }
    throw StoreError(QStringLiteral("Index %1 of table %2 does not exist").arg(indexName, def.name));
}

void RecordSet::SetIndexFieldNames(const QString& fields) {
    order_ = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& f : order_)
        f = f.trimmed();
}

void RecordSet::Open() {
    Close();
    if (!db_.IsOpen() && !folder_.isEmpty()) db_.Open(folder_, readOnlyRequest_);
    db_.CheckOpen();
    table_ = db_.ResolveTable(requested_);
    if (table_.isEmpty())
        throw StoreError(QStringLiteral("Table %1 does not exist in %2").arg(requested_, db_.Folder()));
    def_ = db_.ReadTableDef(table_);

    std::vector<Column> cols;
    keyColumns_.clear();
    autoincColumns_.clear();
    for (int i = 0; i < def_.fields.size(); ++i) {
        const FieldDef& f = def_.fields[i];
        cols.push_back(Column{f.name, f.type, f.size, true});
        if (f.type == FieldType::Autoinc) autoincColumns_.push_back(i);
    }
    for (const QString& k : def_.primaryKey)
        keyColumns_.push_back(def_.FieldIndex(k));
    SetColumns(std::move(cols));

    sortColumns_.clear();
    // FindKey may use a binary search only when the rows are sorted by the primary key; an
    // explicit order switches it to a scan.
    orderByKey_ = order_.isEmpty();
    const QStringList& order = order_.isEmpty() ? def_.primaryKey : order_;
    for (const QString& f : order) {
        int i = def_.FieldIndex(f);
        if (i < 0) throw StoreError(QStringLiteral("Field '%1' not found in %2").arg(f, table_));
        sortColumns_.push_back(i);
    }

    QStringList names;
    QStringList marks;
    for (const FieldDef& f : def_.fields) {
        names << QuoteIdentifier(f.name);
        marks << QStringLiteral("?");
    }
    // Quoted once for the insert and every load: a board row has well over a hundred columns.
    columnList_ = names.join(QLatin1Char(','));
    packedList_ = store_detail::PackedSelectList(names, parts_);
    const QString table = QuoteIdentifier(table_);
    insertSql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, columnList_, marks.join(QLatin1Char(',')));
    updates_.clear();
    existsSql_ = QStringLiteral("SELECT 1 FROM %1 WHERE rowid=?").arg(table);
    deleteSql_ = QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(table);
    loadSql_.clear();
    open_ = true;
    Load(0);
}

void RecordSet::Load(qint64 keepRowid) {
    // One packed value per row (or per part of a wide row) instead of one value per column keeps reading a
    // table cheap.
    if (loadSql_.isEmpty()) {
        QString sql = QStringLiteral("SELECT rowid,%1 FROM %2").arg(packedList_, QuoteIdentifier(table_));
        if (!filter_.isEmpty()) sql += QStringLiteral(" WHERE (%1)").arg(filter_);
        QStringList order;
        for (int c : sortColumns_)
            order << QuoteIdentifier(def_.fields[c].name);
        order << QStringLiteral("rowid");
        loadSql_ = sql + QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    }
    SqlConnection::Lease lease(*db_.Connection(), loadSql_);
    SqlStatement& st = *lease;
    st.BindAll(filterParams_);
    LoadRows(st, true, true, db_.Connection()->rowPacker, parts_);
    ResetPosition();
    // 0 means no row to return to. If the row is no longer among those loaded, the position stays
    // where ResetPosition put it.
    if (keepRowid) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].rowid == keepRowid) {
                cur_ = int(i);
                bof_ = eof_ = false;
                break;
            }
        }
    }
}

void RecordSet::Close() {
    if (open_ && state_ != State::Browse) Cancel();
    updates_.clear();
    ResultSet::Close();
}

void RecordSet::Refresh() {
    CheckOpen();
    BeforeMove();
    Load(rows_.empty() ? 0 : rows_[cur_].rowid);
}

// Two different rows never compare as equal, because the rowid settles ties: with equal sort
// fields, rowid 7 comes before rowid 9.
bool RecordSet::RowLess(const Row& a, const Row& b) const {
    for (int c : sortColumns_) {
        int r = CompareCells(CellAt(a, c), CellAt(b, c));
        if (r != 0) return r < 0;
    }
    return a.rowid < b.rowid;
}

// Expects rows_ to be sorted and without an old copy of the row. The filter is not applied here,
// so a posted row that does not match it stays in the set until the next load.
void RecordSet::PlaceRow(Row row) {
    auto pos = std::lower_bound(rows_.begin(), rows_.end(), row,
                                [this](const Row& a, const Row& b) { return RowLess(a, b); });
    cur_ = int(pos - rows_.begin());
    rows_.insert(pos, row);
    bof_ = eof_ = false;
}

// Asks the table itself, so the result can hold rows the filter keeps out of rows_ and does not
// reflect an edit not yet posted.
QSet<qint64> RecordSet::StoredRowsWhere(const QString& condition, const QVariantList& params) {
    CheckOpen();
    SqlConnection::Lease lease(
        *db_.Connection(),
        QStringLiteral("SELECT rowid FROM %1 WHERE (%2)").arg(QuoteIdentifier(table_), condition));
    SqlStatement& st = *lease;
    st.BindAll(params);
    QSet<qint64> rows;
    while (st.Step())
        rows.insert(st.Value(0).toLongLong());
    return rows;
}

bool RecordSet::FindKey(const QVariantList& keyValues) {
    CheckOpen();
    if (keyColumns_.empty()) throw StoreError(QStringLiteral("Table %1 has no primary key").arg(table_));
    if (keyValues.size() != int(keyColumns_.size()))
        throw StoreError(QStringLiteral("Table %1 has %2 key fields, %3 values given")
                             .arg(table_)
                             .arg(keyColumns_.size())
                             .arg(keyValues.size()));
    BeforeMove();
    // The probe holds the key fields alone (in key order), not a row of the table's width.
    const size_t keys = keyColumns_.size();
    store_detail::RowPacker packer;
    packer.Begin(int(keys));
    for (size_t i = 0; i < keys; ++i)
        packer.SetVariant(int(i), ConvertForColumn(keyColumns_[i], keyValues[int(i)]));
    const auto* probe = reinterpret_cast<const quint64*>(packer.Data());
    const int probeWords = store_detail::MaskWords(int(keys));
    // <0, 0, >0 as the row's key is before, equal to or after the probe's.
    auto compareKey = [&](const Row& r) {
        for (size_t i = 0; i < keys; ++i) {
            const int c =
                CompareCells(CellAt(r, keyColumns_[i]), store_detail::CellIn(probe, probeWords, int(i)));
            if (c != 0) return c;
        }
        return 0;
    };
    auto keyEqual = [&](const Row& r) { return compareKey(r) == 0; };
    // With keys 3, 5 and 9, a search for 5 stops at index 1 and matches; a search for 6 stops at
    // index 2, finds 9 and returns false. A miss does not move the position.
    if (orderByKey_) {
        // Rows are in key order: binary search on the key fields.
        auto pos =
            std::partition_point(rows_.begin(), rows_.end(), [&](const Row& r) { return compareKey(r) < 0; });
        if (pos != rows_.end() && keyEqual(*pos)) {
            cur_ = int(pos - rows_.begin());
            bof_ = eof_ = false;
            return true;
        }
        return false;
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (keyEqual(rows_[i])) {
            cur_ = int(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

void RecordSet::CheckWritable() const {
    CheckOpen();
    db_.CheckWritable();
}

void RecordSet::BeforeMove() {
    if (state_ != State::Browse) Post();
}

// Nothing enters rows_ or the table until Post. Fields not set by then are written as NULL, apart
// from autoincrement fields, which Post fills.
void RecordSet::Append() {
    CheckWritable();
    BeforeMove();
    buffer_.assign(columns_.size(), QVariant());
    changed_.assign(columns_.size(), 0);
    state_ = State::Insert;
}

void RecordSet::Edit() {
    CheckWritable();
    if (state_ != State::Browse) return;
    if (rows_.empty()) {
        Append();
        return;
    }
    buffer_.assign(columns_.size(), QVariant()); // the columns not set are read from the row
    changed_.assign(columns_.size(), 0);
    state_ = State::Edit;
}

void RecordSet::SetFieldValue(int column, const QVariant& value) {
    CheckOpen();
    if (state_ == State::Browse)
        throw StoreError(QStringLiteral("Table %1 is not in edit or append mode").arg(table_));
    QVariant v = ConvertForColumn(column, value);
    if (v.typeId() == QMetaType::Bool) v = QVariant(qlonglong(v.toBool() ? 1 : 0));
    buffer_[column] = v;
    changed_[column] = 1;
}

// changedKey has one character per column, '1' where it was set. For columns A, B, C and "101" the
// text sets A=?1 and C=?2 and takes the rowid as ?3. Numbered parameters let each value be bound
// once though it appears twice. Use the returned reference before the next call, which may clear
// the cache.
const QString& RecordSet::updateFor(const std::string& changedKey) {
    auto it = updates_.find(changedKey);
    if (it != updates_.end()) return it->second;
    // Few distinct sets of fields are edited in practice; a runaway variety only costs building the text.
    if (updates_.size() >= 64) updates_.clear();
    // A row that already holds every value is left as it is: nothing is written or journalled for it.
    // The values are compared as the column stores them (its affinity) but byte for byte (no collation).
    QStringList sets, differs;
    int n = 0;
    for (size_t c = 0; c < changedKey.size(); ++c) {
        if (changedKey[c] != '1') continue;
        const QString column = QuoteIdentifier(columns_[c].name);
        const QString value = QStringLiteral("?%1").arg(++n);
        sets << column + QLatin1Char('=') + value;
        // IS NOT treats NULL as a value: a change from NULL to 5 counts as different, where <>
        // would give NULL and the row would be skipped.
        differs << column + QStringLiteral(" IS NOT ") + value + QStringLiteral(" COLLATE BINARY");
    }
    return updates_
        .emplace(changedKey, QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3 AND (%4)")
                                 .arg(QuoteIdentifier(table_), sets.join(QLatin1Char(',')))
                                 .arg(n + 1)
                                 .arg(differs.join(QStringLiteral(" OR "))))
        .first->second;
}

// Tells whether the loaded row already shows the buffered values. False can also mean not
// compared: a text field set to its own text gives false, and Post then just builds the row again.
bool RecordSet::holdsEdit(const Row& row) const {
    for (size_t c = 0; c < changed_.size(); ++c) {
        if (!changed_[c]) continue;
        const Cell& cell = CellAt(row, int(c));
        const QVariant& v = buffer_[c];
        // Whole numbers and empty values only: anything else is packed anew.
        if (v.isNull() ? cell.kind != Cell::Null
                       : !(cell.kind == Cell::Int &&
                           (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) &&
                           v.toLongLong() == cell.i))
            return false;
    }
    return true;
}

bool RecordSet::rowExists(qint64 rowid) {
    SqlConnection::Lease lease(*db_.Connection(), existsSql_);
    lease->Bind(1, QVariant(qlonglong(rowid)));
    return lease->Step();
}

void RecordSet::Post() {
    if (state_ == State::Browse) return;
    CheckWritable();
    // A column an edit did not set holds what the row holds.
    auto isNull = [this](int c) {
        return state_ == State::Edit && !changed_[c] ? CellAt(rows_[cur_], c).kind == Cell::Null
                                                     : buffer_[c].isNull();
    };
    // Filled before the check for required fields, so an empty autoincrement field passes it. The
    // maximum comes from the whole table, not the loaded rows: 7 gives 8, an empty table gives 1.
    for (int c : autoincColumns_) {
        if (isNull(c)) {
            buffer_[c] = db_.QueryValue(QStringLiteral("SELECT coalesce(max(%1),0)+1 FROM %2")
                                            .arg(QuoteIdentifier(columns_[c].name), QuoteIdentifier(table_)));
            changed_[c] = 1;
        }
    }
    for (int c = 0; c < int(columns_.size()); ++c) {
        if (def_.fields[c].required && isNull(c))
            throw StoreError(QStringLiteral("Field '%1' must have a value").arg(columns_[c].name));
    }
    const int n = int(columns_.size());
    const QString* sql = &insertSql_;
    std::string key;
    if (state_ == State::Edit) {
        key.assign(size_t(n), '0');
        for (int c = 0; c < n; ++c)
            if (changed_[c]) key[size_t(c)] = '1';
        sql = key.find('1') == std::string::npos ? &existsSql_ : &updateFor(key);
    }
    SqlConnection::Lease lease(*db_.Connection(), *sql);
    SqlStatement& st = *lease;
    int bound = 0;
    // Parameters are numbered in column order, as insertSql_ and updateFor lay them out: with two
    // fields changed the values are 1 and 2 and the rowid is 3; with none changed the rowid is 1.
    for (int c = 0; c < n; ++c)
        if (state_ == State::Insert || changed_[c]) st.Bind(++bound, buffer_[c]);
    sqlite3* db = db_.Connection()->Db();
    qint64 rowid = 0;
    bool rowFound = true;
    try {
        if (state_ == State::Edit) {
            rowid = rows_[cur_].rowid;
            st.Bind(bound + 1, QVariant(qlonglong(rowid)));
        }
        rowFound = st.Step();
        st.Reset();
    } catch (const StoreError& e) {
        // State and buffer are left alone, so after a failure the edit can be corrected and posted
        // again, or cancelled.
        st.Reset();
        if (e.Code() == SQLITE_CONSTRAINT)
            throw StoreError(QStringLiteral("Key violation in table %1: %2").arg(table_, e.Message()),
                             e.Code());
        throw;
    }
    bool untouched = false; // an edit the table's row already held
    // An update that changes nothing has two causes: the row already holds the values, or it is
    // gone. rowExists tells them apart, and only a missing row raises.
    if (state_ == State::Insert) {
        rowid = sqlite3_last_insert_rowid(db);
    } else if (sql == &existsSql_ ? !rowFound : (untouched = sqlite3_changes(db) == 0) && !rowExists(rowid)) {
        throw StoreError(QStringLiteral("The row of table %1 was deleted by another user").arg(table_));
    }
    // When holdsEdit cannot confirm the match, for example because the table got the same values
    // through another handle after loading, the loaded row is rebuilt below although nothing was
    // written.
    if (untouched && holdsEdit(rows_[cur_])) {
        state_ = State::Browse;
        buffer_.clear();
        changed_.clear();
        bof_ = eof_ = false;
        return;
    }
    const Row row =
        state_ == State::Edit ? MakeEditedRow(rowid, rows_[cur_], buffer_) : MakeRow(rowid, buffer_);
    // An edited row that keeps its place is replaced where it is: moving the rows behind it costs as much
    // as the table is long.
    bool inPlace = false;
    // With sort values 10, 20, 30, changing 20 to 25 still fits between its neighbours and stays
    // in place; changing it to 35 does not, so the row is taken out and inserted again at index 2.
    if (state_ == State::Edit) {
        inPlace =
            std::none_of(sortColumns_.begin(), sortColumns_.end(), [this](int c) { return changed_[c]; });
        if (!inPlace)
            inPlace = (cur_ == 0 || RowLess(rows_[cur_ - 1], row)) &&
                      (cur_ + 1 == int(rows_.size()) || RowLess(row, rows_[cur_ + 1]));
    }
    const State was = state_;
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
    if (inPlace) {
        rows_[cur_] = row;
        bof_ = eof_ = false;
        return;
    }
    // The old copy goes first: PlaceRow searches a sorted list, and leaving it would keep the same
    // row twice.
    if (was == State::Edit) rows_.erase(rows_.begin() + cur_);
    PlaceRow(row);
}

void RecordSet::Cancel() {
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
}

// A row still being appended is just dropped, as the table does not have it yet. During an edit
// the changes are dropped and the stored row is deleted.
void RecordSet::Delete() {
    CheckWritable();
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    Cancel();
    if (rows_.empty()) throw StoreError(QStringLiteral("Table %1 is empty").arg(table_));
    {
        SqlConnection::Lease st(*db_.Connection(), deleteSql_);
        st->Bind(1, QVariant(qlonglong(rows_[cur_].rowid)));
        st->Step();
    }
    rows_.erase(rows_.begin() + cur_);
    if (rows_.empty()) {
        ResetPosition();
    } else if (cur_ >= int(rows_.size())) {
        // Deleting the last row leaves the position on the new last row with eof_ set: of 3 rows,
        // deleting index 2 gives index 1. In the other case cur_ already points at the row that
        // followed the deleted one.
        cur_ = int(rows_.size()) - 1;
        eof_ = true;
    } else {
        eof_ = false;
    }
}

} // namespace cordavo
