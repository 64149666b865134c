#include "platform/store/Query.h"

#include "platform/store/SqlConnection.h"
#include "platform/store/SqlStatement.h"
#include "platform/store/StoreError.h"

#include <sqlite3.h>

namespace cordavo {

Query::Query(FolderDatabase& db, const QString& sql) : db_(db), sql_(sql) {}

Query::~Query() = default;

void Query::SetSql(const QString& sql) {
    Close();
    sql_ = sql;
}

void Query::SetParams(const QVariantList& params) {
    params_ = params;
}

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

void Query::Open() {
    Close();
    db_.CheckOpen();
    SqlConnection::Lease lease(*db_.Connection(), sql_);
    SqlStatement& st = *lease;
    db_.CheckMayRun(st);
    Prepare(st);
    std::vector<Column> cols;
    for (int c = 0; c < st.ColumnCount(); ++c) {
        Column col;
        col.name = st.ColumnName(c);
        const char* decl = sqlite3_column_decltype(st.Handle(), c);
        if (decl) col.typed = FieldTypeFromSql(QString::fromUtf8(decl), col.type, col.size);
        cols.push_back(col);
    }
    SetColumns(std::move(cols));
    LoadRows(st, false);
    open_ = true;
    ResetPosition();
}

int Query::ExecSql() {
    Close();
    db_.CheckOpen();
    SqlConnection::Lease lease(*db_.Connection(), sql_);
    SqlStatement& st = *lease;
    db_.CheckMayRun(st);
    Prepare(st);
    while (st.Step()) {
    }
    return sqlite3_changes(db_.Connection()->Db());
}

} // namespace cordavo
