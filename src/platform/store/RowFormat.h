#pragma once
#include <QByteArray>
#include <QVariant>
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

// Builds one row in the stored format: n cells, then the bytes of its texts and blobs.
class RowPacker {
public:
    void Begin(int columns);
    void SetInt(int column, qint64 value);
    void SetFloat(int column, double value);
    void SetBytes(int column, const char* data, size_t size, bool blob);
    void SetValue(int column, sqlite3_value* value);
    void SetVariant(int column, const QVariant& value); // typed values as the record set stores them
    const char* Data() const { return reinterpret_cast<const char*>(buffer_.data()); }
    size_t Size() const { return size_; }

private:
    Cell* CellAt(int column) { return reinterpret_cast<Cell*>(buffer_.data()) + column; }
    std::vector<quint64> buffer_; // 8-byte aligned
    size_t size_ = 0;
};

// Registers the SQL function cordavo_row(a, b, ...) on a connection: it returns its arguments packed into one
// blob in the stored row format, so reading a table row costs one value instead of one per column.
void RegisterRowFunction(sqlite3* db);
inline constexpr const char* kRowFunction = "cordavo_row";
inline constexpr int kRowFunctionMaxColumns = 120;

} // namespace cordavo::store_detail
