/*
 * Runs one SQL statement on a folder database with bound values and gives back loaded rows, a
 * row-by-row visit or a change count. Open, Walk and ExecSql share Run, which closes the set,
 * leases the prepared statement, checks that the handle may run it and binds the values before the
 * passed function steps it. OpenTableRows goes its own way: it builds its SELECT from the table
 * definition and ignores the stored SQL and parameters. The lease ends with each call, so rows
 * meant to last are loaded before it returns.
 */
#include "platform/store/Query.h"

#include "platform/store/FieldDef.h"
#include "platform/store/RowFormat.h"
#include "platform/store/SqlConnection.h"
#include "platform/store/SqlStatement.h"
#include "platform/store/StoreError.h"

#include <sqlite3.h>

#include <cstring>

namespace cordavo {

// db_ is a copy sharing the connection that db has at this moment. Nothing in this class opens it,
// so db must be open already.
Query::Query(FolderDatabase& db, const QString& sql) : db_(db), sql_(sql) {}

Query::~Query() = default;

void Query::SetSql(const QString& sql) {
    Close();
    sql_ = sql;
}

void Query::SetParams(const QVariantList& params) {
    params_ = params;
}

// Setting a name again replaces its value, so each name is held once. Names are compared exactly,
// including case.
void Query::Bind(const QString& name, const QVariant& value) {
    for (auto& p : named_) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    named_.append(qMakePair(name, value));
}

void Query::ClearParams() {
    params_.clear();
    named_.clear();
}

void Query::Prepare(SqlStatement& st) const {
    for (int i = 0; i < params_.size(); ++i)
        st.Bind(i + 1, params_[i]);
    for (const auto& p : named_)
        st.Bind(p.first, p.second);
}

std::vector<ResultSet::Column> Query::ColumnsOf(SqlStatement& st) {
    std::vector<Column> cols;
    for (int c = 0; c < st.ColumnCount(); ++c) {
        Column col;
        col.name = st.ColumnName(c);
        // SQLite gives a declared type only for a result column taken straight from a table
        // column; for an expression such as count(*) it is null and the column keeps its default
        // type.
        const char* decl = sqlite3_column_decltype(st.Handle(), c);
        if (decl) col.typed = FieldTypeFromSql(QString::fromUtf8(decl), col.type, col.size);
        cols.push_back(col);
    }
    return cols;
}

void Query::Run(const std::function<void(SqlStatement&)>& use) {
    Close();
    db_.CheckOpen();
    SqlConnection::Lease lease(*db_.Connection(), sql_);
    SqlStatement& st = *lease;
    db_.CheckMayRun(st);
    Prepare(st);
    use(st);
}

void Query::Open() {
    Run([this](SqlStatement& st) {
        SetColumns(ColumnsOf(st));
        LoadRows(st, false);
    });
    open_ = true;
    ResetPosition();
}

void Query::Walk(const std::function<bool(const Field::StoredView*)>& visit) {
    Run([&visit](SqlStatement& st) {
        const std::vector<Column> cols = ColumnsOf(st);
        const int n = int(cols.size());
        std::vector<Field::StoredView> values(cols.size());
        sqlite3_stmt* s = st.Handle();
        while (st.Step()) {
            for (int c = 0; c < n; ++c) {
                Field::StoredView& v = values[size_t(c)];
                // The array is reused from row to row, so each view is cleared first; a NULL takes
                // the default case and stays cleared.
                v = Field::StoredView();
                v.type = cols[size_t(c)].type;
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    v.kind = Field::StoredView::Whole;
                    v.bits = sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT: {
                    v.kind = Field::StoredView::Floating;
                    const double d = sqlite3_column_double(s, c);
                    // Copies the bit pattern of the double: 1.0 becomes 0x3FF0000000000000, not
                    // the whole number 1.
                    std::memcpy(&v.bits, &d, sizeof v.bits);
                    break;
                }
                case SQLITE_TEXT:
                    v.kind = Field::StoredView::Text;
                    v.bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    // The length is asked after the text, because fetching the text may convert
                    // the value and change its byte count.
                    v.length = quint32(sqlite3_column_bytes(s, c));
                    break;
                case SQLITE_BLOB:
                    v.kind = Field::StoredView::Bytes;
                    v.bytes = static_cast<const char*>(sqlite3_column_blob(s, c));
                    v.length = quint32(sqlite3_column_bytes(s, c));
                    break;
                default:
                    break;
                }
            }
            if (!visit(values.data())) break;
        }
    });
}

void Query::OpenTableRows(const QString& table, const QString& where, const QVariantList& params) {
    Close();
    db_.CheckOpen();
    // The columns from the table's definition (read once per process), not from a statement prepared for
    // them alone.
    const TableDef def = db_.ReadTableDef(table);
    const QString from = " FROM " + QuoteIdentifier(def.name) + " WHERE (" + where + ")";
    std::vector<Column> cols;
    cols.reserve(size_t(def.fields.size()));
    for (const FieldDef& f : def.fields)
        cols.push_back(Column{f.name, f.type, f.size, true});
    SqlConnection* connection = db_.Connection();
    const bool packed = connection->rowPacker != nullptr;
    QString select = QStringLiteral("SELECT rowid,*");
    int parts = 0;
    if (packed) {
        QStringList names;
        for (const Column& c : cols)
            names << QuoteIdentifier(c.name);
        select = QStringLiteral("SELECT rowid,") + store_detail::PackedSelectList(names, parts);
    }
    SqlConnection::Lease lease(*connection, select + from);
    SqlStatement& st = *lease;
    db_.CheckMayRun(st);
    st.BindAll(params);
    SetColumns(std::move(cols));
    // The first true matches the leading rowid in both forms of the SELECT; without a row packer,
    // parts is still 0.
    LoadRows(st, true, packed, packed ? connection->rowPacker : nullptr, parts);
    open_ = true;
    ResetPosition();
}

int Query::ExecSql() {
    Run([](SqlStatement& st) {
        while (st.Step()) {
        }
    });
    return sqlite3_changes(db_.Connection()->Db());
}

} // namespace cordavo
