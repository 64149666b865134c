#pragma once

#include "platform/store/ResultSet.h"

#include <QSet>

#include <QVariantList>
#include <string>
#include <unordered_map>

namespace cordavo {

class SqlStatement;

// One table of a folder database, with the cursor vocabulary of the old engine:
//
//   RecordSet rs(db, "USER");              // "USER.DB" and "user" name the same table
//   rs.SetFilter("Status < ? AND Port = ?", {16384, 88});   // optional, SQL with bound values
//   rs.Open();
//   Field number = rs.FieldByName("Rufnummer");
//   while (!rs.Eof()) { use(number.AsString()); rs.Next(); }
//
//   if (rs.FindKey({"4711"})) { rs.Edit(); rs.FieldByName("Name").SetAsString("Meier"); rs.Post(); }
//   rs.Append(); rs.FieldByName("Rufnummer").SetAsString("4712"); rs.Post();
//
// Table order is primary-key order (insertion order for a table without key), or the order of the index
// chosen with SetIndexName. Rows are read when opened; own changes keep the rows in order. Moving to another
// row posts a pending edit. Rows changed elsewhere are seen after Refresh(). A filter limits the rows read;
// a row edited or appended here stays in the set until the next Refresh() even when it no longer matches.
// After a rolled-back transaction, Refresh() the record sets that wrote in it.
// Errors raise StoreError (missing table or field, key violation, bad value, writing a read-only database).
class RecordSet : public ResultSet {
public:
    RecordSet(FolderDatabase& db, const QString& table);
    // Bound to a folder and table by name; the folder's database is opened by Open().
    RecordSet(const QString& folder, const QString& table, bool readOnly = false);
    RecordSet(); // bind later
    ~RecordSet() override;

    // Binds the set to another folder and table (closes it first); Open() opens the folder's database.
    void Bind(const QString& folder, const QString& table, bool readOnly = false);
    // The folder (database name) and table name as bound or given.
    QString DatabaseName() const { return db_.IsOpen() ? db_.Folder() : folder_; }
    QString RequestedTable() const { return requested_; }

    // WHERE clause (SQL from code, values only as '?' parameters); set before Open.
    void SetFilter(const QString& where, const QVariantList& params = {});
    // Orders by a secondary index of the table; empty = primary key.
    void SetIndexName(const QString& indexName);
    // Orders by fields, "KRMB;Port;Master".
    void SetIndexFieldNames(const QString& fields);

    void Open();
    void Close() override;
    // Reads the rows again and keeps the current row when it still exists.
    void Refresh();

    QString TableName() const { return table_; }
    const TableDef& Definition() const { return def_; }
    bool IsReadOnly() const { return db_.IsReadOnly(); }
    bool IsEditing() const { return state_ != State::Browse; }
    bool IsAppending() const { return state_ == State::Insert; }

    // Finds the row with these primary-key values (in key order); false (position unchanged) when none.
    bool FindKey(const QVariantList& keyValues);
    // The rowids of the stored rows that meet the condition (SQL from code, values only as '?' parameters),
    // read in one statement: the read rows may be older than the table (rows written by plain statements
    // since).
    QSet<qint64> StoredRowsWhere(const QString& condition, const QVariantList& params = {});

    void Append(); // a new blank row; Post() stores it
    void Insert() { Append(); }
    void Edit();   // edit the current row
    void Post();   // store the edited or appended row
    void Cancel(); // drop pending changes
    void Delete(); // delete the current row; the next row becomes current

protected:
    void BeforeMove() override;
    void SetFieldValue(int column, const QVariant& value) override;

private:
    void Load(qint64 keepRowid);
    void PlaceRow(Row row);
    bool RowLess(const Row& a, const Row& b) const;
    void CheckWritable() const;

    FolderDatabase db_;
    QString folder_;
    bool readOnlyRequest_ = false;
    QString requested_;
    QString table_;
    TableDef def_;
    QString filter_;
    QVariantList filterParams_;
    QStringList order_; // order fields as given
    std::vector<int> sortColumns_;
    bool orderByKey_ = true;
    std::vector<int> keyColumns_;
    std::vector<int> autoincColumns_;
    // The statements' texts: they are prepared once per connection (its statement cache), not per set.
    QString insertSql_;
    QString columnList_; // the quoted columns in table order
    QString packedList_; // the select list that packs them (see PackedSelectList)
    int parts_ = 0;
    // An edit writes only the fields set since Edit(): one UPDATE per set of fields, keyed by a '0'/'1' per
    // column. Other fields keep what the row holds in the table, even when another handle changed them
    // meanwhile (this set shows that after Refresh()).
    const QString& updateFor(const std::string& changedKey);
    // Whether the table still has the row (an update that changed nothing may have found it so).
    bool rowExists(qint64 rowid);
    // Whether the row as read holds every value the edit sets (so that it need not be packed again).
    bool holdsEdit(const Row& row) const;
    std::unordered_map<std::string, QString> updates_;
    QString existsSql_; // an edit that sets no field still checks the row is there
    QString deleteSql_;
    QString loadSql_;
};

} // namespace cordavo
