#pragma once
#include "platform/store/FieldDef.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RowFormat.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <vector>

namespace cordavo {

class ResultSet;

// One field of the current row of a RecordSet or Query; a light handle, cheap to copy and to keep across
// Next(). A blank field is NULL: read as text it is "", as a number 0, as a Boolean false.
class Field {
public:
    Field() = default;
    bool IsValid() const { return set_ != nullptr; }
    QString Name() const;
    FieldType Type() const;
    int Size() const;

    bool IsNull() const;
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QVariant Value() const; // invalid QVariant for NULL

    // The value as it lies in the current row, without a copy, for callers that keep what they made of a
    // value and make it again only when the value differs: two views alike in type, kind, bits and bytes
    // hold one value of one field type, so every As... reads the same from both. False while the set has
    // unposted changes. The bytes live until the set changes.
    struct StoredView {
        enum Kind : quint8 { Blank, Whole, Floating, Text, Bytes };
        FieldType type = FieldType::Memo;
        Kind kind = Blank;
        qint64 bits = 0; // the number, or the floating point number's bits
        const char* bytes = nullptr;
        quint32 length = 0;
    };
    bool Stored(StoredView& view) const;

    // Writing needs the record set in Edit or Append state. Values are converted to the field's type (a text
    // that is no number raises for a number field); Alpha text is cut to the field's width; "" stores NULL.
    void SetAsString(const QString& value) const;
    void SetAsInteger(qint64 value) const;
    void SetAsFloat(double value) const;
    void SetAsBoolean(bool value) const;
    void SetAsDate(const QDate& value) const;
    void SetAsDateTime(const QDateTime& value) const;
    void SetValue(const QVariant& value) const;
    void Clear() const; // NULL

private:
    friend class ResultSet;
    Field(ResultSet* set, int column) : set_(set), column_(column) {}
    ResultSet* set_ = nullptr;
    int column_ = -1;
};

// The name of a field as code writes it, for lookups made again and again (once per row or per value): a
// name given as a literal (or with Literal) is resolved once per set and layout and then found by its
// address; a name given as a text is looked up by name every time.
class FieldKey {
public:
    consteval FieldKey(const char* literal) : literal_(literal) {}
    FieldKey(const QString& name) : text_(&name) {}
    // A name that stays where it is for the program's run (a literal passed on as a pointer).
    static FieldKey Literal(const char* name) {
        FieldKey key;
        key.literal_ = name;
        return key;
    }
    const char* LiteralName() const { return literal_; }
    QString Text() const { return literal_ ? QString::fromLatin1(literal_) : *text_; }
    QAnyStringView View() const { return literal_ ? QAnyStringView(literal_) : QAnyStringView(*text_); }

private:
    FieldKey() = default;
    const char* literal_ = nullptr;
    const QString* text_ = nullptr;
};

// One field of an order of rows (SortRows).
struct RowOrder {
    QString field;
    bool descending = false;
};

// Options of Locate.
enum LocateOption { LocateCaseInsensitive = 0x1, LocatePartialKey = 0x2 };

// Rows of a table or of a SELECT, read once when opened and then walked in memory: the database is not held
// while the rows are in use. Base of RecordSet and Query.
//
// Navigation follows the old cursor rules: after Open and First the first row is current and Bof() is true;
// Next() past the last row leaves the last row current and sets Eof(); Last() makes the last row current and
// sets Eof(); Prior() before the first row sets Bof(). An empty set is Bof() and Eof() at once.
class ResultSet {
public:
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;
    virtual ~ResultSet();

    bool IsOpen() const { return open_; }
    virtual void Close();

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rows_.empty(); }
    int RecordCount() const { return int(rows_.size()); }
    // 1-based number of the current row, 0 when empty.
    int RecNo() const { return rows_.empty() ? 0 : cur_ + 1; }
    // Makes row recNo (1-based) current; false when out of range.
    bool MoveTo(int recNo);
    // The table's rowid of the current row; 0 when there is none, the row is new, or the rows were not read
    // from one table with their rowids.
    qint64 RowId() const { return rows_.empty() || state_ == State::Insert ? 0 : rows_[size_t(cur_)].rowid; }

    int FieldCount() const { return int(columns_.size()); }
    QStringList FieldNames() const;
    // The field of that name (without regard to case); raises StoreError when the set has no such field.
    Field FieldByName(QAnyStringView name);
    // As FieldByName, but an invalid Field when missing.
    Field FindField(QAnyStringView name);
    // As FieldByName, for names read again and again.
    Field FieldByKey(FieldKey key);
    Field Fields(int index);

    // Makes the first row (in the set's order) current whose fields equal the values; false (position
    // unchanged) when none does. A blank value matches a blank field. Numbers compare as numbers.
    bool Locate(const QStringList& fields, const QVariantList& values, int options = 0);
    bool Locate(const QString& field, const QVariant& value, int options = 0);

protected:
    ResultSet() = default;

    // Rows are packed (the mask of non-blank columns, their cells, then their bytes; see RowFormat.h) into
    // blocks owned by the set, so reading a table costs no allocation per row and nothing is copied as the
    // set grows. A row is its rowid and where its packed form starts.
    using Cell = store_detail::Cell;
    struct Row {
        qint64 rowid = 0;
        const quint64* data = nullptr;
    };
    struct Column {
        QString name;
        FieldType type = FieldType::Memo;
        int size = 0;
        bool typed = false; // type known (table column)
    };
    enum class State { Browse, Edit, Insert };

    // Reads all rows of a prepared statement; column 0 is the rowid when withRowid. packed: column 1 is
    // the whole row packed by the row function of the statement's connection, given as rowPacker (the rows
    // are then packed straight into this set's memory), or with parts > 0 the columns from 1 on are the
    // row's parts (see PackedSelectList, rowPacker unused); else every column is one value.
    void LoadRows(class SqlStatement& st, bool withRowid, bool packed = false,
                  store_detail::RowPacker* rowPacker = nullptr, int parts = 0);
    void SetColumns(std::vector<Column> columns);
    void ResetPosition();
    // Orders the rows by the fields as ORDER BY does with the BINARY collation; rows equal in them keep the
    // order of their rowid. The first row becomes current.
    void SortRows(const QList<RowOrder>& order);
    void CheckOpen() const;
    // Called before every navigation (a record set posts pending edits).
    virtual void BeforeMove() {}
    virtual void SetFieldValue(int column, const QVariant& value);

    // Stores a row of typed values in the set's blocks (not yet placed in rows_).
    Row MakeRow(qint64 rowid, const std::vector<QVariant>& values);
    // The same for an edited row: the columns marked in changed_ from values, the others copied from base.
    Row MakeEditedRow(qint64 rowid, const Row& base, const std::vector<QVariant>& values);
    // Copies a packed row into the set's blocks.
    Row StoreRow(qint64 rowid, const char* packed, size_t size);
    const Cell& CellAt(const Row& row, int column) const {
        return store_detail::CellIn(row.data, maskWords_, column);
    }
    static int CompareCells(const Cell& a, const Cell& b);
    void* Alloc(size_t bytes);
    void FreeBlocks();
    // The row array goes to the thread's pool when the set closes and comes from it when the set reads.
    void KeepRowArray();
    void TakeRowArray();
    // Value of a column converted for storage by the column's type (raises on a bad value).
    QVariant ConvertForColumn(int column, const QVariant& value) const;
    QVariant CellValue(const Row& row, int column) const;

    std::vector<Column> columns_;
    int maskWords_ = 0; // of a stored row, from the number of columns
    std::vector<Row> rows_;
    std::vector<std::unique_ptr<quint64[]>> blocks_;
    std::vector<size_t> blockSizes_; // in quint64
    size_t left_ = 0;                // quint64 left in the last block
    quint64* next_ = nullptr;
    store_detail::RowPacker packer_;
    int cur_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool open_ = false;
    State state_ = State::Browse;
    // The row being edited or appended. An edit holds only the columns set (marked in changed_); the others
    // are read from the current row.
    std::vector<QVariant> buffer_;
    std::vector<char> changed_;

private:
    friend class Field;
    struct Pool;
    class BlockSink;
    static Pool* ThreadPool(); // null once the thread's pool is gone (at exit)
    int FieldIndex(QAnyStringView name) const;
    QVariant CurrentValue(int column) const;
    void BuildNameIndex();
    std::vector<int> nameSlots_; // open-addressed: column + 1, 0 = empty
    std::vector<quint32> nameHashes_;
    // Columns of literal names by their address (two ways per slot), made empty with every new layout.
    struct KeySlot {
        const char* name = nullptr;
        int column = -1;
    };
    std::vector<KeySlot> keySlots_;
};

} // namespace cordavo
