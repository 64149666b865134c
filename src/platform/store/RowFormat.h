#pragma once
#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <bit>
#include <cstring>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace cordavo::store_detail {

// One stored value of a row (internal to the store). Text and blob bytes lie behind the row's cells; their
// position is kept relative to the cell itself, so a packed row can be copied as one block.
struct Cell {
    enum Kind : quint8 { Null, Int, Float, Text, Blob };
    union {
        qint64 i;
        double d;
        qint64 rel; // Text, Blob: bytes at (char*)this + rel
    };
    quint32 len;
    Kind kind;
    Cell() : i(0), len(0), kind(Null) {}
    const char* Bytes() const { return reinterpret_cast<const char*>(this) + rel; }
};
static_assert(sizeof(Cell) == 16);

// A stored row holds only its non-blank values, so that blank fields cost nothing: a bit mask of the columns
// that hold a value (MaskWords(columns) words), then one cell for each of them in column order, then the
// bytes of their texts and blobs.
inline int MaskWords(int columns) {
    return (columns + 63) / 64;
}
inline const Cell& NullCell() {
    static const Cell null;
    return null;
}
// The cell of a column of a stored row (a blank cell for a column without a value).
inline const Cell& CellIn(const quint64* row, int maskWords, int column) {
    const int word = column >> 6;
    const quint64 bit = quint64(1) << (column & 63);
    if (!(row[word] & bit)) return NullCell();
    int index = std::popcount(row[word] & (bit - 1));
    for (int w = 0; w < word; ++w)
        index += std::popcount(row[w]);
    return reinterpret_cast<const Cell*>(row + maskWords)[index];
}
// Does a packed row of size bytes (at any alignment) hold its mask and the cells the mask names?
inline bool RowSizeFits(const char* row, size_t size, int maskWords) {
    if (size < size_t(maskWords) * 8) return false;
    size_t cells = 0;
    for (int w = 0; w < maskWords; ++w) {
        quint64 mask = 0;
        std::memcpy(&mask, row + size_t(w) * 8, 8);
        cells += size_t(std::popcount(mask));
    }
    return size >= size_t(maskWords) * 8 + cells * sizeof(Cell);
}

// Where cordavo_row writes the rows a record set reads: straight into the set's own memory. The function
// then returns the row's number in the order written, and the reader takes the row from the sink.
class RowSink {
public:
    // Memory for one packed row of bytes bytes, 8-byte aligned, kept by the sink; number is the row's
    // number in the order written (what cordavo_row returns).
    virtual char* AllocRow(size_t bytes, qint64& number) = 0;

protected:
    ~RowSink() = default;
};

// Builds one row in the stored format; columns are set in any order, Data() lays the row out.
class RowPacker {
public:
    void Begin(int columns);
    void SetInt(int column, qint64 value);
    void SetFloat(int column, double value);
    void SetBytes(int column, const char* data, size_t size, bool blob);
    void SetValue(int column, sqlite3_value* value);
    void SetVariant(int column, const QVariant& value); // typed values as the record set stores them
    const char* Data();
    size_t Size();

    // While a sink is set, cordavo_row on this packer's connection writes into the sink (see RowSink).
    RowSink* sink = nullptr;

private:
    void Finish();
    std::vector<Cell> cells_; // Text, Blob: rel is the offset in bytes_
    std::vector<char> bytes_;
    std::vector<quint64> buffer_; // 8-byte aligned
    size_t size_ = 0;
    bool finished_ = false;
};

// Registers the SQL function cordavo_row(a, b, ...) on a connection: it returns its arguments packed into one
// blob in the stored row format, so reading a table row costs one value instead of one per column. With a
// sink set on the returned packer (owned by the connection) it packs into the sink instead.
RowPacker* RegisterRowFunction(sqlite3* db);
inline constexpr const char* kRowFunction = "cordavo_row";
inline constexpr int kRowFunctionMaxColumns = 120;

// A table wider than that is read in parts of kRowPartColumns columns, one cordavo_part(a, b, ...) value each
// (its arguments packed as a row of their own, a value SQLite copies), which JoinRowParts joins into one row:
// a part's mask is one word of the row's mask.
inline constexpr const char* kRowPartFunction = "cordavo_part";
inline constexpr int kRowPartColumns = 64;
// The select list that packs these (quoted) columns: one cordavo_row value, or one cordavo_part value per
// part for a wider table; parts receives the number of parts (0 for the one cordavo_row value).
QString PackedSelectList(const QStringList& quotedColumns, int& parts);
// The size in bytes of the row of columns columns joined from count part values, or 0 when a part is no
// packed row of its columns.
size_t JoinedRowSize(const char* const* parts, const size_t* sizes, int count, int columns);
// Writes that joined row to out (JoinedRowSize bytes, 8-byte aligned).
void JoinRowParts(const char* const* parts, const size_t* sizes, int count, char* out);

} // namespace cordavo::store_detail
