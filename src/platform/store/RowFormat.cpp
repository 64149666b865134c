/*
 * Packs the values of a row into one block: mask words with a bit for each non-blank column, a
 * cell for each of those columns, then the text and blob bytes. A text or blob cell holds the
 * distance from itself to its bytes, so a packed row can be copied as a whole without changing it.
 * SQLite calls the row function, which writes into the packer's sink when one is set and otherwise
 * returns a blob from the packer's own buffer. Rows too wide for one call come back as parts;
 * JoinedRowSize must accept these before JoinRowParts merges them.
 */
#include "platform/store/RowFormat.h"

#include <bit>
#include <new>
#include <sqlite3.h>

namespace cordavo::store_detail {

// Every column starts blank, so a column that is never set stays NULL; SetValue and SetVariant
// rely on this when they skip NULL. The setters don't check the column, which must be below the
// number given here.
void RowPacker::Begin(int columns) {
    cells_.assign(size_t(columns), Cell());
    bytes_.clear();
    finished_ = false;
}

void RowPacker::SetInt(int column, qint64 value) {
    Cell& cell = cells_[size_t(column)];
    cell.kind = Cell::Int;
    cell.i = value;
    // Makes the next Data() or Size() pack again.
    finished_ = false;
}

void RowPacker::SetFloat(int column, double value) {
    Cell& cell = cells_[size_t(column)];
    cell.kind = Cell::Float;
    cell.d = value;
    finished_ = false;
}

void RowPacker::SetBytes(int column, const char* data, size_t size, bool blob) {
    Cell& cell = cells_[size_t(column)];
    cell.kind = blob ? Cell::Blob : Cell::Text;
    cell.len = quint32(size);
    // For now an offset into bytes_; Finish turns it into the distance from the cell, which is
    // known only once the non-blank cells are counted.
    cell.rel = qint64(bytes_.size());
    bytes_.insert(bytes_.end(), data, data + size);
    finished_ = false;
}

// Reads cells_ and bytes_ without changing them, so it can run again after a further Set call.
void RowPacker::Finish() {
    const int columns = int(cells_.size());
    const int words = MaskWords(columns);
    int count = 0;
    for (const Cell& cell : cells_)
        count += cell.kind != Cell::Null;
    const size_t cellsAt = size_t(words) * 8;
    const size_t bytesAt = cellsAt + size_t(count) * sizeof(Cell);
    size_ = bytesAt + bytes_.size();
    // Rounded up to whole words, while size_ stays exact: 41 bytes take 6 words and size_ remains
    // 41.
    buffer_.assign((size_ + 7) / 8, 0);
    char* base = reinterpret_cast<char*>(buffer_.data());
    Cell* out = reinterpret_cast<Cell*>(base + cellsAt);
    for (int c = 0; c < columns; ++c) {
        const Cell& cell = cells_[size_t(c)];
        if (cell.kind == Cell::Null) continue;
        // Column 70 is bit 6 of word 1.
        buffer_[size_t(c >> 6)] |= quint64(1) << (c & 63);
        *out = cell;
        // With S = sizeof(Cell) and texts of 3 and 5 bytes in a two-column row, the bytes start at
        // 8 + 2S. The second cell lies at 8 + S and its text at 8 + 2S + 3, so its rel is S + 3.
        if (cell.kind == Cell::Text || cell.kind == Cell::Blob)
            out->rel = qint64(bytesAt + size_t(cell.rel)) - qint64(reinterpret_cast<char*>(out) - base);
        ++out;
    }
    if (!bytes_.empty()) std::memcpy(base + bytesAt, bytes_.data(), bytes_.size());
    finished_ = true;
}

// Packs on demand. The pointer holds only until the packer packs again.
const char* RowPacker::Data() {
    if (!finished_) Finish();
    return reinterpret_cast<const char*>(buffer_.data());
}

size_t RowPacker::Size() {
    if (!finished_) Finish();
    return size_;
}

void RowPacker::SetValue(int column, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        SetInt(column, sqlite3_value_int64(value));
        break;
    case SQLITE_FLOAT:
        SetFloat(column, sqlite3_value_double(value));
        break;
    case SQLITE_TEXT: {
        // The text must be fetched before its size: this call may convert the value to UTF-8, and
        // sqlite3_value_bytes then gives the length of that form.
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        SetBytes(column, p, size_t(sqlite3_value_bytes(value)), false);
        break;
    }
    case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_value_blob(value));
        SetBytes(column, p, size_t(sqlite3_value_bytes(value)), true);
        break;
    }
    default:
        break;
    }
}

void RowPacker::SetVariant(int column, const QVariant& v) {
    if (v.isNull()) return;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        SetInt(column, v.toLongLong());
        break;
    case QMetaType::Double:
        SetFloat(column, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        SetBytes(column, b.constData(), size_t(b.size()), true);
        break;
    }
    // Types without a case of their own, unsigned integers among them, are stored as their UTF-8
    // text.
    default: {
        const QByteArray b = v.toString().toUtf8();
        SetBytes(column, b.constData(), size_t(b.size()), false);
        break;
    }
    }
}

namespace {

// Packs the arguments straight into the memory alloc(bytes) gives: one pass to learn the size, one to write.
template <typename Alloc> void PackArguments(int argc, sqlite3_value** argv, Alloc alloc) {
    // Fixed arrays, so callers check argc first. data and sizes are filled only for text and blob
    // arguments and read only for those.
    int types[kRowFunctionMaxColumns];
    const void* data[kRowFunctionMaxColumns];
    int sizes[kRowFunctionMaxColumns];
    size_t cells = 0, bytes = 0;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        types[i] = type;
        if (type == SQLITE_NULL) continue;
        ++cells;
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            data[i] = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                          : sqlite3_value_blob(argv[i]);
            sizes[i] = sqlite3_value_bytes(argv[i]);
            bytes += size_t(sizes[i]);
        }
    }
    const int words = MaskWords(argc);
    const size_t cellsAt = size_t(words) * 8;
    const size_t bytesAt = cellsAt + cells * sizeof(Cell);
    char* base = alloc(bytesAt + bytes);
    auto* mask = reinterpret_cast<quint64*>(base);
    // The memory from alloc may hold anything, and the bits below are only ever added.
    std::memset(mask, 0, cellsAt);
    Cell* out = reinterpret_cast<Cell*>(base + cellsAt);
    char* text = base + bytesAt;
    for (int i = 0; i < argc; ++i) {
        if (types[i] == SQLITE_NULL) continue;
        mask[i >> 6] |= quint64(1) << (i & 63);
        new (out) Cell;
        switch (types[i]) {
        case SQLITE_INTEGER:
            out->kind = Cell::Int;
            out->len = 0;
            out->i = sqlite3_value_int64(argv[i]);
            break;
        case SQLITE_FLOAT:
            out->kind = Cell::Float;
            out->len = 0;
            out->d = sqlite3_value_double(argv[i]);
            break;
        default:
            out->kind = types[i] == SQLITE_TEXT ? Cell::Text : Cell::Blob;
            out->len = quint32(sizes[i]);
            // For the arguments 7, NULL, 'abc' the mask is 5 and there are two cells. With S =
            // sizeof(Cell) the text's cell lies at 8 + S and its bytes at 8 + 2S, so rel is S.
            out->rel = text - reinterpret_cast<char*>(out);
            // SQLite gives a null pointer for an empty blob, which must not reach memcpy.
            if (sizes[i] > 0) std::memcpy(text, data[i], size_t(sizes[i]));
            text += sizes[i];
            break;
        }
        ++out;
    }
}

void PackIntoSink(sqlite3_context* ctx, RowSink& sink, int argc, sqlite3_value** argv) {
    // The row's bytes go to the sink; the SQL result is just this number.
    qint64 number = 0;
    PackArguments(argc, argv, [&](size_t bytes) { return sink.AllocRow(bytes, number); });
    sqlite3_result_int64(ctx, number);
}

void PackRow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    RowPacker* packer = static_cast<RowPacker*>(sqlite3_user_data(ctx));
    // The result is an integer on this path and a blob on the other, so the reader must know which
    // one was taken. More arguments than PackArguments has room for go through the packer's
    // growing buffer.
    if (packer->sink && argc <= kRowFunctionMaxColumns) {
        PackIntoSink(ctx, *packer->sink, argc, argv);
        return;
    }
    packer->Begin(argc);
    for (int i = 0; i < argc; ++i)
        packer->SetValue(i, argv[i]);
    // The reader copies the row before the statement steps again, which is when this buffer is reused.
    sqlite3_result_blob64(ctx, packer->Data(), sqlite3_uint64(packer->Size()), SQLITE_STATIC);
}

// Called by SQLite, which owns the packer from registration on.
void DeletePacker(void* p) {
    delete static_cast<RowPacker*>(p);
}

// One part of a wide row, as a value of its own: SQLite copies it, so the parts of one row may share the
// buffer.
void PackPart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The reader expects a single 8-byte mask word in each part.
    if (argc > kRowPartColumns) {
        sqlite3_result_error(ctx, "too many columns for one part of a row", -1);
        return;
    }
    auto* buffer = static_cast<std::vector<quint64>*>(sqlite3_user_data(ctx));
    size_t size = 0;
    PackArguments(argc, argv, [&](size_t bytes) {
        size = bytes;
        buffer->assign((bytes + 7) / 8, 0);
        return reinterpret_cast<char*>(buffer->data());
    });
    // The exact size, not the rounded buffer: JoinedRowSize counts everything after the cells as
    // text bytes, so padding would end up in the joined row.
    sqlite3_result_blob64(ctx, buffer->data(), sqlite3_uint64(size), SQLITE_TRANSIENT);
}

void DeletePartBuffer(void* p) {
    delete static_cast<std::vector<quint64>*>(p);
}

// A part's mask and the number of its cells, when its value holds them.
bool PartCells(const char* part, size_t size, int columns, quint64& mask, size_t& cells) {
    if (!part || size < 8) return false;
    std::memcpy(&mask, part, 8);
    // Refuses mask bits beyond the part's columns: with 6 columns left, only bits 0 to 5 may be
    // set. A full part skips the test, as shifting by 64 is undefined.
    if (columns < 64 && (mask >> columns) != 0) return false;
    cells = size_t(std::popcount(mask));
    return size >= 8 + cells * sizeof(Cell);
}

} // namespace

// The names go into the SQL as given, so they must be quoted already. parts is 0 for a single
// call; otherwise, at 64 columns a part, 130 columns give calls of 64, 64 and 2 and parts is 3.
QString PackedSelectList(const QStringList& quotedColumns, int& parts) {
    const int n = int(quotedColumns.size());
    if (n <= kRowFunctionMaxColumns) {
        parts = 0;
        return QStringLiteral("%1(%2)").arg(QLatin1String(kRowFunction),
                                            quotedColumns.join(QLatin1Char(',')));
    }
    QStringList values;
    for (int first = 0; first < n; first += kRowPartColumns)
        values << QStringLiteral("%1(%2)").arg(
            QLatin1String(kRowPartFunction),
            quotedColumns.mid(first, kRowPartColumns).join(QLatin1Char(',')));
    parts = int(values.size());
    return values.join(QLatin1Char(','));
}

// Returns 0 when the parts don't fit the column count or one is malformed. JoinRowParts checks
// nothing itself and depends on this.
size_t JoinedRowSize(const char* const* parts, const size_t* sizes, int count, int columns) {
    if (count != MaskWords(columns)) return 0;
    size_t cells = 0, bytes = 0;
    for (int p = 0; p < count; ++p) {
        quint64 mask = 0;
        size_t n = 0;
        if (!PartCells(parts[p], sizes[p], columns - p * kRowPartColumns, mask, n)) return 0;
        // Every text lies inside its part's bytes.
        const size_t bytesAt = 8 + n * sizeof(Cell);
        for (size_t c = 0; c < n; ++c) {
            Cell cell;
            // Copied out because a part's memory need not be aligned for a Cell.
            std::memcpy(static_cast<void*>(&cell), parts[p] + 8 + c * sizeof(Cell), sizeof(Cell));
            if (cell.kind > Cell::Blob) return 0;
            if (cell.kind != Cell::Text && cell.kind != Cell::Blob) continue;
            // Position of the text within its part. It must not start before the byte area, nor
            // end beyond the part.
            const qint64 at = qint64(8 + c * sizeof(Cell)) + cell.rel;
            if (at < qint64(bytesAt) || quint64(at) + cell.len > sizes[p]) return 0;
        }
        cells += n;
        bytes += sizes[p] - bytesAt;
    }
    return size_t(count) * 8 + cells * sizeof(Cell) + bytes;
}

// out must have room for the size JoinedRowSize returned. The first pass copies the masks and
// counts all cells, since the text area begins only after the last part's cells.
void JoinRowParts(const char* const* parts, const size_t* sizes, int count, char* out) {
    size_t cells = 0;
    for (int p = 0; p < count; ++p) {
        quint64 mask = 0;
        std::memcpy(&mask, parts[p], 8);
        std::memcpy(out + size_t(p) * 8, &mask, 8);
        cells += size_t(std::popcount(mask));
    }
    const size_t cellsAt = size_t(count) * 8;
    size_t cell = 0;
    size_t text = cellsAt + cells * sizeof(Cell);
    for (int p = 0; p < count; ++p) {
        quint64 mask = 0;
        std::memcpy(&mask, parts[p], 8);
        const size_t n = size_t(std::popcount(mask));
        const size_t partBytesAt = 8 + n * sizeof(Cell);
        for (size_t c = 0; c < n; ++c, ++cell) {
            char* to = out + cellsAt + cell * sizeof(Cell);
            std::memcpy(to, parts[p] + 8 + c * sizeof(Cell), sizeof(Cell));
            auto* joined = reinterpret_cast<Cell*>(to);
            if (joined->kind == Cell::Text || joined->kind == Cell::Blob) {
                // The text keeps its place within its part's bytes, but the distance changes. With
                // S = sizeof(Cell) and two parts holding one text each, 'ab' and 'xyz', the second
                // text moves to 16 + 2S + 2 and its cell to 16 + S, so rel goes from S to S + 2.
                const qint64 inPart = qint64(8 + c * sizeof(Cell)) + joined->rel - qint64(partBytesAt);
                joined->rel = qint64(text) + inPart - qint64(cellsAt + cell * sizeof(Cell));
            }
        }
        std::memcpy(out + text, parts[p] + partBytesAt, sizes[p] - partBytesAt);
        text += sizes[p] - partBytesAt;
    }
}

// The returned packer belongs to the connection: it must not be deleted by the caller or used
// after the connection closes. Null means that a registration failed.
RowPacker* RegisterRowFunction(sqlite3* db) {
    auto* packer = new RowPacker;
    // On failure SQLite has deleted the packer already.
    const int rc = sqlite3_create_function_v2(db, kRowFunction, -1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, packer,
                                              PackRow, nullptr, nullptr, DeletePacker);
    if (rc != SQLITE_OK) return nullptr;
    // If this one fails, the first function stays registered and SQLite still frees its packer.
    if (sqlite3_create_function_v2(
            db, kRowPartFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
            new std::vector<quint64>, PackPart, nullptr, nullptr, DeletePartBuffer) != SQLITE_OK)
        return nullptr;
    return packer;
}

} // namespace cordavo::store_detail
