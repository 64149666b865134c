#include "platform/store/RowFormat.h"

#include <new>
#include <sqlite3.h>

namespace cordavo::store_detail {

void RowPacker::Begin(int columns) {
    cells_.assign(size_t(columns), Cell());
    bytes_.clear();
    finished_ = false;
}

void RowPacker::SetInt(int column, qint64 value) {
    Cell& cell = cells_[size_t(column)];
    cell.kind = Cell::Int;
    cell.i = value;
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
    cell.rel = qint64(bytes_.size());
    bytes_.insert(bytes_.end(), data, data + size);
    finished_ = false;
}

void RowPacker::Finish() {
    const int columns = int(cells_.size());
    const int words = MaskWords(columns);
    int count = 0;
    for (const Cell& cell : cells_)
        count += cell.kind != Cell::Null;
    const size_t cellsAt = size_t(words) * 8;
    const size_t bytesAt = cellsAt + size_t(count) * sizeof(Cell);
    size_ = bytesAt + bytes_.size();
    buffer_.assign((size_ + 7) / 8, 0);
    char* base = reinterpret_cast<char*>(buffer_.data());
    Cell* out = reinterpret_cast<Cell*>(base + cellsAt);
    for (int c = 0; c < columns; ++c) {
        const Cell& cell = cells_[size_t(c)];
        if (cell.kind == Cell::Null) continue;
        buffer_[size_t(c >> 6)] |= quint64(1) << (c & 63);
        *out = cell;
        if (cell.kind == Cell::Text || cell.kind == Cell::Blob)
            out->rel = qint64(bytesAt + size_t(cell.rel)) - qint64(reinterpret_cast<char*>(out) - base);
        ++out;
    }
    if (!bytes_.empty()) std::memcpy(base + bytesAt, bytes_.data(), bytes_.size());
    finished_ = true;
}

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
    default: {
        const QByteArray b = v.toString().toUtf8();
        SetBytes(column, b.constData(), size_t(b.size()), false);
        break;
    }
    }
}

namespace {

// Packs the arguments straight into the sink's memory: one pass to learn the size, one to write.
void PackIntoSink(sqlite3_context* ctx, RowSink& sink, int argc, sqlite3_value** argv) {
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
    qint64 number = 0;
    char* base = sink.AllocRow(bytesAt + bytes, number);
    auto* mask = reinterpret_cast<quint64*>(base);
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
            out->rel = text - reinterpret_cast<char*>(out);
            if (sizes[i] > 0) std::memcpy(text, data[i], size_t(sizes[i]));
            text += sizes[i];
            break;
        }
        ++out;
    }
    sqlite3_result_int64(ctx, number);
}

void PackRow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    RowPacker* packer = static_cast<RowPacker*>(sqlite3_user_data(ctx));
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

void DeletePacker(void* p) {
    delete static_cast<RowPacker*>(p);
}

} // namespace

RowPacker* RegisterRowFunction(sqlite3* db) {
    auto* packer = new RowPacker;
    // On failure SQLite has deleted the packer already.
    const int rc = sqlite3_create_function_v2(db, kRowFunction, -1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, packer,
                                              PackRow, nullptr, nullptr, DeletePacker);
    return rc == SQLITE_OK ? packer : nullptr;
}

} // namespace cordavo::store_detail
