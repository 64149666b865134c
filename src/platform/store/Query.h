#pragma once
#include "platform/store/ResultSet.h"

#include <QHash>
#include <QVariantList>
#include <functional>

namespace cordavo {

// An SQL statement over the tables of one folder database, with values only as bound parameters:
//
//   Query q(db, "SELECT KRMB, count(*) AS n FROM USER WHERE Status < ? GROUP BY KRMB HAVING count(*) > ?");
//   q.SetParams({16384, 0});
//   q.Open();                                 // rows to walk like a record set (read-only)
//   while (!q.Eof()) { q.FieldByName("n").AsInteger(); q.Next(); }
//
//   Query u(db, "UPDATE USER SET Status = 1 WHERE Rufnummer = :nr");
//   u.Bind(":nr", "4711");
//   int changed = u.ExecSql();
class Query : public ResultSet {
public:
    explicit Query(FolderDatabase& db, const QString& sql = QString());
    ~Query() override;

    void SetSql(const QString& sql);
    QString Sql() const { return sql_; }
    // The folder of the database the statement runs on.
    QString DatabaseName() const { return db_.Folder(); }
    // Positional values for '?' (replaces earlier ones).
    void SetParams(const QVariantList& params);
    // A named value (":name").
    void Bind(const QString& name, const QVariant& value);
    void ClearParams();

    // Runs a statement that returns rows and reads them.
    void Open();
    // Runs a statement that returns rows and hands the stored values of each row (one per column, as
    // Field::Stored gives them) to visit as it is read, keeping none: for many rows read once. The views
    // live until visit returns; visit returns false to stop. The set stays closed.
    void Walk(const std::function<bool(const Field::StoredView* values)>& visit);
    // Reads the rows "SELECT * FROM table WHERE where" reads (params for its '?'), each row as one packed
    // value: far cheaper than column by column for many rows of a wide table. Ordered with SortRows, rows
    // equal in its fields keep the order of their rowid.
    void OpenTableRows(const QString& table, const QString& where, const QVariantList& params);
    using ResultSet::SortRows;
    // Runs a statement without result rows; returns the number of rows changed.
    int ExecSql();

private:
    void Prepare(class SqlStatement& st) const;
    // Closes the set and runs the statement's SQL with its parameters through use.
    void Run(const std::function<void(class SqlStatement&)>& use);
    static std::vector<Column> ColumnsOf(class SqlStatement& st);

    FolderDatabase db_;
    QString sql_;
    QVariantList params_;
    QList<QPair<QString, QVariant>> named_;
};

} // namespace cordavo
