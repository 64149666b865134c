/*
 * Prepares one SQL statement, fills its parameters from QVariants and reads result rows back as
 * QVariants. The usual order is construct, Bind, then Step with Value after each true; Reset must
 * come before binding again, because SQLite refuses to bind on a statement that is mid-run.
 * CheckSqlite turns SQLite error codes into StoreError. The object owns the statement handle but
 * merely borrows the connection, which has to stay open as long as the statement lives.
 */
#include "platform/store/SqlStatement.h"

#include "platform/store/StoreError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlite3.h>

namespace cordavo {

void CheckSqlite(sqlite3* db, int rc, const QString& what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    // With no connection there is no specific message, so the generic text for the code is used.
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte is the primary result code. An extended code such as 517 (SQLITE_BUSY_SNAPSHOT)
    // becomes 5, which StoreError::IsBusy recognises.
    throw StoreError(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg, rc & 0xff);
}

SqlStatement::SqlStatement(sqlite3* db, const QString& sql) : db_(db) {
    QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        stmt_ = nullptr;
        CheckSqlite(db, rc, QStringLiteral("SQL error in \"%1\"").arg(sql));
    }
    // SQLite reports success but yields no statement for text that is blank or holds nothing but
    // comments.
    if (!stmt_) throw StoreError(QStringLiteral("Empty SQL statement"));
    // One statement per call: a second one would otherwise be dropped without notice.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        // The destructor does not run when a constructor throws, so the handle has to be finalized
        // here.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw StoreError(QStringLiteral("More than one SQL statement in \"%1\"").arg(sql));
    }
}

SqlStatement::~SqlStatement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // Leaves the source empty, so its destructor does not finalize the handle a second time.
    other.stmt_ = nullptr;
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void SqlStatement::Bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt_, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            QByteArray b = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy during the call; b is gone before
            // the statement runs. The same holds for the temporary texts below.
            rc = sqlite3_bind_blob64(stmt_, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = sqlite3_bind_text(stmt_, index, value.toDate().toString(Qt::ISODate).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QTime:
            rc = sqlite3_bind_text(stmt_, index,
                                   value.toTime().toString(QStringLiteral("hh:mm:ss")).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            // Stored to the second without zone or fraction: 14:07:09.250 on 5 March 2024 becomes
            // "2024-03-05 14:07:09". Such texts sort in time order.
            rc = sqlite3_bind_text(
                stmt_, index,
                value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8().constData(), -1,
                SQLITE_TRANSIENT);
            break;
        default: {
            QByteArray t = value.toString().toUtf8();
            if (t.isEmpty())
                rc = sqlite3_bind_null(stmt_, index);
            else
                rc = sqlite3_bind_text64(stmt_, index, t.constData(), sqlite3_uint64(t.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc == SQLITE_RANGE)
        throw StoreError(QStringLiteral("Parameter %1 does not exist in the statement").arg(index), rc);
    CheckSqlite(db_, rc, QStringLiteral("Bind"));
}

void SqlStatement::BindAll(const QVariantList& values) {
    // Checked before anything is bound, so a list of the wrong length leaves the earlier bindings
    // untouched.
    if (values.size() != ParameterCount())
        throw StoreError(QStringLiteral("The statement takes %1 parameters, %2 given")
                             .arg(ParameterCount())
                             .arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values[i]);
}

void SqlStatement::Bind(const QString& name, const QVariant& value) {
    // The name includes its prefix character. Indexes start at 1, so 0 means no match.
    int index = sqlite3_bind_parameter_index(stmt_, name.toUtf8().constData());
    if (index == 0)
        throw StoreError(QStringLiteral("Parameter %1 does not exist in the statement").arg(name));
    Bind(index, value);
}

int SqlStatement::ParameterCount() const {
    // This is the largest parameter index, not the number of placeholders: with ?1 and ?3 it is 3,
    // and BindAll then wants three values.
    return sqlite3_bind_parameter_count(stmt_);
}

bool SqlStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Puts the statement back to its start so it can run again after the caller catches the error.
    // The connection keeps the error message, which CheckSqlite reads next.
    sqlite3_reset(stmt_);
    CheckSqlite(db_, rc, QString());
    return false;
}

void SqlStatement::Reset() {
    // The result is ignored because it repeats the failure of the last step, which Step has
    // already thrown.
    sqlite3_reset(stmt_);
}
void SqlStatement::ClearBindings() {
    sqlite3_clear_bindings(stmt_);
}

int SqlStatement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

QString SqlStatement::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QVariant SqlStatement::Value(int column) const {
    // The type is that of the value in the current row, not the declared column type, so one
    // column may give different QVariant types from row to row.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                          sqlite3_column_bytes(stmt_, column)));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(stmt_, column);
        // Copies the bytes, since SQLite's pointer is valid no longer than the next step or reset.
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, column)));
    }
    default:
        // NULL becomes an invalid QVariant, which Bind turns back into NULL.
        return QVariant();
    }
}

} // namespace cordavo
