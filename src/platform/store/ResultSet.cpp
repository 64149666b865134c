/*
 * Holds the rows of a table or query in memory and serves them through a cursor and Field handles.
 * LoadRows() steps a statement and leaves one packed row per result row in blocks that Alloc()
 * hands out, while rows_ keeps the rowids and pointers into them. Field accessors read the cell at
 * cur_ directly while browsing, and go through CurrentValue() during an edit or append.
 * SetColumns() has to come before loading, because the name index, the packed row check and the
 * unpacked read depend on it. Blocks and row arrays return to a pool of the thread on closing, so
 * rows_ is emptied before the blocks go.
 */
#include "platform/store/ResultSet.h"

#include "platform/store/SqlStatement.h"
#include "platform/store/StoreError.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <sqlite3.h>
#include <type_traits>

namespace cordavo {

namespace {

// One code unit of a name view (Latin-1/UTF-8 bytes or UTF-16).
template <typename Ch> char16_t Unit(Ch ch) {
    // A plain char may be signed, so bytes pass through unsigned char: 0xE4 becomes 0x00E4 and not
    // 0xFFE4. Without that, the same Latin-1 letter would hash differently from its UTF-16 unit.
    if constexpr (std::is_same_v<std::decay_t<Ch>, QChar>)
        return ch.unicode();
    else
        return char16_t(static_cast<unsigned char>(ch));
}

// Case-folded hash of an ASCII-ish name without allocating (FNV-1a).
quint32 NameHash(QAnyStringView name) {
    quint32 h = 2166136261u;
    name.visit([&h](auto view) {
        for (auto ch : view) {
            char16_t c = Unit(ch);
            if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
            h ^= c;
            h *= 16777619u;
        }
    });
    return h;
}

// Case-insensitive equality for ASCII names without allocating; other names go the slow way.
bool SameName(QAnyStringView name, const QString& column) {
    // Lengths count code units, so a UTF-8 name with an umlaut can be longer than the equal UTF-16
    // column name and needs the full comparison. Equal lengths also keep col[i++] below within the
    // column name.
    if (name.size() != column.size()) return QAnyStringView::compare(name, column, Qt::CaseInsensitive) == 0;
    bool ascii = true, equal = true;
    const QChar* col = column.constData();
    name.visit([&](auto view) {
        qsizetype i = 0;
        for (auto ch : view) {
            char16_t a = Unit(ch);
            char16_t b = col[i++].unicode();
            // The return leaves just the lambda. The flag then sends the whole name to the full
            // comparison, because one unit here need not stand for one character.
            if (a >= 0x80 || b >= 0x80) {
                ascii = false;
                return;
            }
            if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
            if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
            if (a != b) {
                equal = false;
                return;
            }
        }
    });
    if (!ascii) return QAnyStringView::compare(name, column, Qt::CaseInsensitive) == 0;
    return equal;
}

// Reads a whole number first and otherwise a decimal with comma or point, rounded half away from
// zero: "2,5" gives 3 and "-2,5" gives -3. The variable out is overwritten even when the result is
// false, so callers must test the result before using it.
bool ParseInteger(const QString& text, qint64& out) {
    const QString t = text.trimmed();
    bool ok = false;
    out = t.toLongLong(&ok);
    if (ok) return true;
    double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && std::isfinite(d)) {
        out = std::llround(d);
        return true;
    }
    return false;
}

// Takes a decimal comma as well as a point. Grouped digits are not understood: "1.234,5" turns
// into "1.234.5" and is refused.
bool ParseFloat(const QString& text, double& out) {
    bool ok = false;
    out = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

QString FloatText(double d) {
    // Whole values print without exponent or fraction, 3.0 as "3". The bound keeps the cast within
    // qint64 and sends infinity to the line below; NaN gets there too because it equals nothing.
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 shows as "0.3".
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QDate ParseDate(const QString& text) {
    // The first ten characters are enough for an ISO date, so "2024-03-05 12:30:00" yields its
    // date. The German form must match as a whole, and an invalid QDate comes back when neither
    // fits.
    QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return d;
}

QTime ParseTime(const QString& text) {
    QTime t = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    if (!t.isValid()) t = QTime::fromString(text, QStringLiteral("hh:mm"));
    return t;
}

QDateTime ParseDateTime(const QString& text) {
    // The form that ConvertForColumn() writes is tried first, then ISO, then a date alone, which
    // means midnight: "05.03.2024" becomes 2024-03-05 00:00:00. The result is invalid when none of
    // them fits.
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        QDate d = ParseDate(text);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// Being noreturn, it may stand as the last statement of a function that returns a value, as in
// AsBoolean().
[[noreturn]] void BadValue(const QString& value, const QString& field, const char* kind) {
    throw StoreError(
        QStringLiteral("'%1' is not a valid %2 value for field %3").arg(value, QLatin1String(kind), field));
}

// Bool counts as a number here, so true converts to 1 in number fields and matches 1 in Locate().
// Types outside the list are handled by way of their text.
bool IsNumericKind(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- Field ---

QString Field::Name() const {
    // A Field without a set, as FindField() returns for an unknown name, answers Name(), Type()
    // and Size() with neutral values. Value(), AsString() and SetValue() raise StoreError for it.
    return set_ ? set_->columns_[column_].name : QString();
}
FieldType Field::Type() const {
    return set_ ? set_->columns_[column_].type : FieldType::Memo;
}
int Field::Size() const {
    return set_ ? set_->columns_[column_].size : 0;
}

QVariant Field::Value() const {
    if (!set_) throw StoreError(QStringLiteral("Field does not exist"));
    return set_->CurrentValue(column_);
}

bool Field::IsNull() const {
    // Fast path: the stored cell tells without building its value.
    if (set_ && set_->state_ == ResultSet::State::Browse)
        return set_->rows_.empty() ||
               set_->CellAt(set_->rows_[set_->cur_], column_).kind == ResultSet::Cell::Null;
    // Reached during an edit or append, where the value may be in the buffer, and for a Field
    // without a set, which raises in Value().
    return Value().isNull();
}

QString Field::AsString() const {
    if (!set_) throw StoreError(QStringLiteral("Field does not exist"));
    // Fast path: read the stored row without building a QVariant.
    if (set_->state_ == ResultSet::State::Browse) {
        if (set_->rows_.empty()) return QString();
        const ResultSet::Cell& c = set_->CellAt(set_->rows_[set_->cur_], column_);
        switch (c.kind) {
        case ResultSet::Cell::Null:
            return QString();
        case ResultSet::Cell::Text:
        case ResultSet::Cell::Blob:
            return QString::fromUtf8(c.Bytes(), c.len);
        case ResultSet::Cell::Int:
            // A logical cell is stored as a number, so the column type decides between "True" and
            // "1".
            if (set_->columns_[column_].type == FieldType::Logical)
                return c.i ? QStringLiteral("True") : QStringLiteral("False");
            return QString::number(c.i);
        case ResultSet::Cell::Float:
            return FloatText(c.d);
        }
    }
    // From here on a row is being edited or appended. Bool and Double are handled before
    // toString(), which would give "true" in lower case and other digits, so that a value reads
    // the same before and after it is posted.
    QVariant v = Value();
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double) return FloatText(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Hands out the raw cell without conversion or copy. False means there is no set or a row is being
// edited, and the caller has to use the other accessors. The bytes belong to the row memory, so
// the view must not be used after the set is closed or loaded again.
bool Field::Stored(StoredView& view) const {
    if (!set_ || set_->state_ != ResultSet::State::Browse) return false;
    view = StoredView();
    view.type = set_->columns_[size_t(column_)].type;
    // An empty set reads as a blank field.
    if (set_->rows_.empty()) return true;
    const ResultSet::Cell& c = set_->CellAt(set_->rows_[size_t(set_->cur_)], column_);
    switch (c.kind) {
    case ResultSet::Cell::Null:
        // A null cell leaves the freshly reset view alone and so looks the same as a field of an
        // empty set.
        break;
    case ResultSet::Cell::Int:
        view.kind = StoredView::Whole;
        view.bits = c.i;
        break;
    case ResultSet::Cell::Float:
        view.kind = StoredView::Floating;
        // The bit pattern is copied, not the number: 1.0 arrives as 0x3FF0000000000000. A reader
        // has to copy the bits back into a double when the kind is Floating.
        std::memcpy(&view.bits, &c.d, sizeof view.bits);
        break;
    case ResultSet::Cell::Text:
    case ResultSet::Cell::Blob:
        view.kind = c.kind == ResultSet::Cell::Text ? StoredView::Text : StoredView::Bytes;
        view.bytes = c.Bytes();
        view.length = c.len;
        break;
    }
    return true;
}

// Null and blank text give 0, fractions round half away from zero (2.5 gives 3), and text that is
// no number raises StoreError. Whole numbers and nulls are answered from the cell; floats and
// texts take the longer way below.
qint64 Field::AsInteger() const {
    if (set_ && set_->state_ == ResultSet::State::Browse && !set_->rows_.empty()) {
        const ResultSet::Cell& c = set_->CellAt(set_->rows_[set_->cur_], column_);
        if (c.kind == ResultSet::Cell::Int) return c.i;
        if (c.kind == ResultSet::Cell::Null) return 0;
    }
    QVariant v = Value();
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    if (IsNumericKind(v)) return v.toLongLong();
    qint64 n = 0;
    const QString text = v.toString();
    if (text.trimmed().isEmpty()) return 0;
    if (!ParseInteger(text, n)) BadValue(text, Name(), "integer");
    return n;
}

double Field::AsFloat() const {
    if (set_ && set_->state_ == ResultSet::State::Browse && !set_->rows_.empty()) {
        const ResultSet::Cell& c = set_->CellAt(set_->rows_[set_->cur_], column_);
        if (c.kind == ResultSet::Cell::Float) return c.d;
        if (c.kind == ResultSet::Cell::Null) return 0;
        // A logical field reads as True or False, which is no number.
        if (c.kind == ResultSet::Cell::Int && set_->columns_[column_].type != FieldType::Logical)
            return double(c.i);
    }
    // A typed logical cell arrives as Bool, which IsNumericKind() accepts, so it comes out as 1 or
    // 0.
    QVariant v = Value();
    if (v.isNull()) return 0;
    if (IsNumericKind(v)) return v.toDouble();
    double d = 0;
    const QString text = v.toString();
    if (text.trimmed().isEmpty()) return 0;
    if (!ParseFloat(text, d)) BadValue(text, Name(), "floating point");
    return d;
}

bool Field::AsBoolean() const {
    // Numbers are true when not zero, so 0.5 is true. For text the first letter decides: "Ja" and
    // "yes" are true, "nein" is false, "X" raises. ConvertForColumn() tests the same letters for
    // logical fields; change both together, or a text would be read differently from how it is
    // stored.
    QVariant v = Value();
    if (v.isNull()) return false;
    if (IsNumericKind(v)) return v.toDouble() != 0;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return false;
    const QChar c = t[0].toUpper();
    if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('J') || c == QLatin1Char('1'))
        return true;
    if (c == QLatin1Char('F') || c == QLatin1Char('N') || c == QLatin1Char('0')) return false;
    BadValue(t, Name(), "Boolean");
}

QDate Field::AsDate() const {
    // Text that is no date gives an invalid QDate without raising, unlike the number accessors, so
    // callers check isValid().
    QVariant v = Value();
    if (v.isNull()) return QDate();
    return ParseDate(v.toString());
}

QTime Field::AsTime() const {
    QVariant v = Value();
    if (v.isNull()) return QTime();
    const QString t = v.toString();
    // A plain time is tried first. The fallback takes the time out of a full timestamp, so
    // "2024-03-05 07:45:00" gives 07:45.
    QTime time = ParseTime(t);
    return time.isValid() ? time : ParseDateTime(t).time();
}

QDateTime Field::AsDateTime() const {
    QVariant v = Value();
    if (v.isNull()) return QDateTime();
    return ParseDateTime(v.toString());
}

QByteArray Field::AsBytes() const {
    // Blobs come back unchanged, other values as the UTF-8 bytes of their text: the number 12
    // gives the two characters "12".
    QVariant v = Value();
    if (v.isNull()) return QByteArray();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().toUtf8();
}

void Field::SetValue(const QVariant& value) const {
    if (!set_) throw StoreError(QStringLiteral("Field does not exist"));
    // A Field is just a handle, so setting is const here. The virtual SetFieldValue() decides
    // whether the set can be written: the one in this class raises, RecordSet overrides it.
    set_->SetFieldValue(column_, value);
}
void Field::SetAsString(const QString& value) const {
    SetValue(value);
}
void Field::SetAsInteger(qint64 value) const {
    SetValue(QVariant(qlonglong(value)));
}
void Field::SetAsFloat(double value) const {
    SetValue(QVariant(value));
}
void Field::SetAsBoolean(bool value) const {
    SetValue(QVariant(value));
}
void Field::SetAsDate(const QDate& value) const {
    // An invalid date is passed on as a null value, the same as Clear(), so it does not end up as
    // a bad date text.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}
void Field::SetAsDateTime(const QDateTime& value) const {
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}
void Field::Clear() const {
    SetValue(QVariant());
}

// --- ResultSet ---

ResultSet::~ResultSet() {
    // The memory steps of Close() are repeated here, since a virtual call in a destructor would
    // not reach a derived class. The order matters: the rows point into the blocks.
    KeepRowArray();
    FreeBlocks();
}

void ResultSet::Close() {
    // Empties rows_ before FreeBlocks() gives away the memory the rows point to. The columns stay,
    // so names can still be looked up on a closed set and its fields read as blank.
    KeepRowArray();
    FreeBlocks();
    buffer_.clear();
    state_ = State::Browse;
    open_ = false;
    cur_ = 0;
    bof_ = eof_ = true;
}

void ResultSet::CheckOpen() const {
    if (!open_) throw StoreError(QStringLiteral("The record set is not open"));
}

// An empty set is at both ends at once and still has cur_ at 0, so code that reads rows_[cur_]
// must test rows_.empty() first.
void ResultSet::ResetPosition() {
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void ResultSet::First() {
    CheckOpen();
    BeforeMove();
    ResetPosition();
}

void ResultSet::Next() {
    CheckOpen();
    // In a RecordSet this may post a pending edit, which can put the row elsewhere in the order.
    // Hence cur_ and the number of rows are looked at only afterwards.
    BeforeMove();
    if (cur_ + 1 < int(rows_.size())) {
        ++cur_;
        bof_ = false;
        eof_ = false;
    } else {
        // The cursor stays on the last row and its fields remain readable; just the flag changes.
        // With three rows cur_ goes 0, 1, 2, and the third Next() sets eof_. A Prior() after that
        // goes to row 1, not back to row 2.
        eof_ = true;
    }
}

void ResultSet::Prior() {
    CheckOpen();
    BeforeMove();
    if (cur_ > 0) {
        --cur_;
        bof_ = false;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void ResultSet::Last() {
    CheckOpen();
    BeforeMove();
    cur_ = rows_.empty() ? 0 : int(rows_.size()) - 1;
    // The end flag is set at once, before a further Next(), so a loop backwards from here has to
    // test for the beginning and not for the end.
    eof_ = true;
    bof_ = rows_.empty();
}

bool ResultSet::MoveTo(int recNo) {
    CheckOpen();
    // Record numbers count from 1. The check comes before BeforeMove(), so a refused number leaves
    // a pending edit as it is.
    if (recNo < 1 || recNo > int(rows_.size())) return false;
    BeforeMove();
    cur_ = recNo - 1;
    bof_ = eof_ = false;
    return true;
}

QStringList ResultSet::FieldNames() const {
    QStringList names;
    for (const Column& c : columns_)
        names << c.name;
    return names;
}

// The name index and the key slots hold column numbers, so both are renewed with the columns. Rows
// already held are not repacked and must be loaded again to fit the new columns.
void ResultSet::SetColumns(std::vector<Column> columns) {
    columns_ = std::move(columns);
    maskWords_ = store_detail::MaskWords(int(columns_.size()));
    BuildNameIndex();
    keySlots_.clear();
}

void ResultSet::BuildNameIndex() {
    // The size is a power of two, so that a mask can replace the modulo, and at least twice the
    // number of columns: 20 columns need 40 and get 64 slots. The free slots are what ends the
    // probing loops here and in FieldIndex().
    size_t size = 8;
    while (size < columns_.size() * 2)
        size *= 2;
    nameSlots_.assign(size, 0);
    nameHashes_.assign(size, 0);
    for (size_t i = 0; i < columns_.size(); ++i) {
        quint32 h = NameHash(columns_[i].name);
        size_t slot = h & (size - 1);
        while (nameSlots_[slot] != 0)
            slot = (slot + 1) & (size - 1);
        // Slots hold the column number plus one, because 0 marks a free slot. When two columns
        // share an ASCII name, the first one entered lies earlier on the probe path and is the one
        // found.
        nameSlots_[slot] = int(i) + 1;
        nameHashes_[slot] = h;
    }
}

int ResultSet::FieldIndex(QAnyStringView name) const {
    // Without this test, a lookup before SetColumns() would build its mask from size 0 and read a
    // slot that does not exist.
    if (nameSlots_.empty()) return -1;
    const quint32 h = NameHash(name);
    const size_t mask = nameSlots_.size() - 1;
    for (size_t slot = h & mask; nameSlots_[slot] != 0; slot = (slot + 1) & mask) {
        // The stored hash rules out nearly all other names without touching their text. A name
        // that is not found goes through the loop over the columns below as well, so a miss costs
        // more than a hit.
        if (nameHashes_[slot] != h) continue;
        const int col = nameSlots_[slot] - 1;
        if (SameName(name, columns_[col].name)) return col;
    }
    // Names outside ASCII hash differently per encoding: compare them one by one.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (QAnyStringView::compare(name, columns_[i].name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Field ResultSet::FindField(QAnyStringView name) {
    int i = FieldIndex(name);
    // An unknown name gives a Field without a set rather than an error; FieldByName() is the one
    // that raises.
    return i < 0 ? Field() : Field(this, i);
}

Field ResultSet::FieldByKey(FieldKey key) {
    // The cache is keyed by the address of the literal, not by its text. The same name written in
    // two places may therefore take two entries, which is harmless because both lead to the same
    // column.
    const char* literal = key.LiteralName();
    if (!literal) return FieldByName(key.View());
    // Literals lie side by side in memory: a multiplicative hash spreads them over pairs of slots. Two names
    // of one pair read in turn (row after row) both stay; the one read last is kept in front.
    constexpr int kPairBits = 7;
    // Made on first use, after SetColumns() has emptied it: 2 << 7 gives 256 slots, which are 128
    // pairs. The top seven bits of the product choose the pair, and doubling that number gives its
    // first slot.
    if (keySlots_.empty()) keySlots_.resize(size_t(2) << kPairBits);
    KeySlot* pair =
        &keySlots_[2 * ((quint64(quintptr(literal)) * 0x9E3779B97F4A7C15ull) >> (64 - kPairBits))];
    if (pair[0].name != literal) {
        if (pair[1].name == literal) {
            std::swap(pair[0], pair[1]);
        } else {
            const int column = FieldIndex(QLatin1StringView(literal));
            // An unknown name leaves the cache untouched, so a column of -1 is never kept.
            if (column < 0) return FieldByName(QLatin1StringView(literal)); // raises
            // The entry used least recently of the pair drops out: the front one moves back and
            // the new one takes its place.
            pair[1] = pair[0];
            pair[0] = {literal, column};
        }
    }
    return Field(this, pair[0].column);
}

Field ResultSet::FieldByName(QAnyStringView name) {
    int i = FieldIndex(name);
    if (i < 0) throw StoreError(QStringLiteral("Field '%1' not found").arg(name.toString()));
    return Field(this, i);
}

Field ResultSet::Fields(int index) {
    if (index < 0 || index >= int(columns_.size()))
        throw StoreError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

namespace {
// Blocks of one standard size, kept for reuse by the next set of this thread once a set is closed: opening
// tables again and again is the common pattern, and fresh memory costs a page fault per page. They stay
// below the size at which the C library maps fresh memory.
constexpr size_t kBlock = 12 * 1024; // quint64, 96 KB
constexpr size_t kPoolLimit = 256;   // 24 MB

// The row array of the largest set closed is kept too (up to this many rows): a fresh one grows again and
// again, each time into fresh memory.
constexpr size_t kRowsKept = size_t(1) << 20;

// Set when the thread's pool is gone (at exit): a set closed later, by a static object, frees its memory.
thread_local bool poolGone = false;
} // namespace

// One pool per thread, so no lock is needed. A set closed in another thread than the one that
// loaded it leaves its blocks to the closing thread. The array in rows is kept for its capacity
// and holds no rows.
struct ResultSet::Pool {
    std::vector<std::unique_ptr<quint64[]>> free;
    std::vector<Row> rows;
    ~Pool() { poolGone = true; }
};

ResultSet::Pool* ResultSet::ThreadPool() {
    // The flag has to be tested before the static below is touched, since the pool may already be
    // destroyed. A plain bool has no destructor and can still be read then.
    if (poolGone) return nullptr;
    static thread_local Pool pool;
    return &pool;
}

void ResultSet::KeepRowArray() {
    Pool* pool = ThreadPool();
    // Clearing keeps the capacity, which is what gets passed on. The swap leaves the smaller array
    // of the pool in this set, and arrays above kRowsKept stay out so that one huge table does not
    // hold its memory for good.
    rows_.clear();
    if (pool && rows_.capacity() > pool->rows.capacity() && rows_.capacity() <= kRowsKept)
        rows_.swap(pool->rows);
}

// The larger of the two arrays ends up here and the other in the pool. A second set opened
// meanwhile finds the smaller one and grows it if needed.
void ResultSet::TakeRowArray() {
    Pool* pool = ThreadPool();
    rows_.clear();
    if (pool && pool->rows.capacity() > rows_.capacity()) rows_.swap(pool->rows);
}

void* ResultSet::Alloc(size_t bytes) {
    // Sizes are rounded up to whole 8-byte words, so that rows start aligned for quint64. A row of
    // 100 bytes takes 13 words; 945 such rows fit in a standard block and its last 3 words stay
    // unused.
    const size_t n = (bytes + 7) / 8;
    if (n > left_) {
        // A row larger than a standard block gets a block of exactly its size, which never comes
        // from the pool or goes into it.
        const size_t size = std::max(n, kBlock);
        Pool* pool = size == kBlock ? ThreadPool() : nullptr;
        if (pool && !pool->free.empty()) {
            blocks_.push_back(std::move(pool->free.back()));
            pool->free.pop_back();
        } else {
            // Plain new leaves the words unset, where make_unique would first write zeros over the
            // whole block.
            blocks_.push_back(std::unique_ptr<quint64[]>(new quint64[size]));
        }
        // Runs parallel to blocks_: FreeBlocks() tells standard blocks by it, and BlockSink::Row()
        // checks offsets against it.
        blockSizes_.push_back(size);
        next_ = blocks_.back().get();
        left_ = size;
    }
    void* p = next_;
    next_ += n;
    left_ -= n;
    return p;
}

// Pointers to rows are invalid after this, so callers empty rows_ first. Just blocks of the
// standard size may enter the pool, because Alloc() takes them out without asking their size; the
// others are freed by clear().
void ResultSet::FreeBlocks() {
    Pool* pool = ThreadPool();
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (pool && blockSizes_[i] == kBlock && pool->free.size() < kPoolLimit)
            pool->free.push_back(std::move(blocks_[i]));
    blocks_.clear();
    blockSizes_.clear();
    left_ = 0;
    next_ = nullptr;
}

// Copies the bytes because the source, the packer's buffer or a blob of the current result row, is
// overwritten by the next row.
ResultSet::Row ResultSet::StoreRow(qint64 rowid, const char* packed, size_t size) {
    Row row;
    row.rowid = rowid;
    void* p = Alloc(size);
    std::memcpy(p, packed, size);
    row.data = static_cast<const quint64*>(p);
    return row;
}

// Rows the row function packs straight into a set's blocks while the set reads; they come out of the
// statement by their number, the block and the word in it (in a sorted read not in the order packed).
class ResultSet::BlockSink final : public store_detail::RowSink {
public:
    BlockSink(store_detail::RowPacker* packer, ResultSet& set) : packer_(packer), set_(set) {
        if (packer_) {
            // The sink that was set before is remembered and put back by the destructor, also when
            // reading raises, so the packer is not left with a pointer to a dead sink.
            previous_ = packer_->sink;
            packer_->sink = this;
        }
    }
    ~BlockSink() {
        if (packer_) packer_->sink = previous_;
    }
    BlockSink(const BlockSink&) = delete;
    BlockSink& operator=(const BlockSink&) = delete;
    char* AllocRow(size_t bytes, qint64& number) override {
        auto* p = static_cast<quint64*>(set_.Alloc(bytes));
        // Alloc() may have begun a new block, so the number is formed after it, and the row is in
        // the last block. The upper 32 bits hold the block and the lower ones the word: block 2,
        // word 13 gives 8589934605.
        number = qint64(set_.blocks_.size() - 1) << 32 | qint64(p - set_.blocks_.back().get());
        return reinterpret_cast<char*>(p);
    }
    const quint64* Row(qint64 number) const {
        const quint64 block = quint64(number) >> 32, word = quint64(number) & 0xffffffffu;
        // The number has been through SQL, so it is checked before it becomes a pointer.
        if (number < 0 || block >= set_.blocks_.size() || word >= set_.blockSizes_[block])
            throw StoreError(QStringLiteral("Damaged row read"));
        return set_.blocks_[block].get() + word;
    }

private:
    store_detail::RowPacker* packer_;
    ResultSet& set_;
    store_detail::RowSink* previous_ = nullptr;
};

// Rows arrive in one of four forms: blobs in several parts, a number from BlockSink, one packed
// blob, or plain columns that are packed here. With withRowid the rowid is column 0 and the data
// starts at column 1; otherwise rows are numbered from 1. The cursor and the open flag are left to
// the caller.
void ResultSet::LoadRows(SqlStatement& st, bool withRowid, bool packed, store_detail::RowPacker* rowPacker,
                         int parts) {
    // Empties rows_, so that no row is left pointing into the blocks freed next.
    TakeRowArray();
    FreeBlocks();
    sqlite3_stmt* s = st.Handle();
    const int first = withRowid ? 1 : 0;
    const int n = int(columns_.size());
    if (packed && parts > 0) {
        if (parts != maskWords_) throw StoreError(QStringLiteral("Damaged row read"));
        std::vector<const char*> part(static_cast<size_t>(parts));
        std::vector<size_t> sizes(static_cast<size_t>(parts));
        while (st.Step()) {
            for (int p = 0; p < parts; ++p) {
                part[size_t(p)] = static_cast<const char*>(sqlite3_column_blob(s, first + p));
                // The size is asked after the blob, so that it belongs to the form just returned.
                // SQLite keeps these pointers valid only until the next step, which is why the
                // parts are joined within this pass.
                sizes[size_t(p)] = size_t(sqlite3_column_bytes(s, first + p));
            }
            const size_t size = store_detail::JoinedRowSize(part.data(), sizes.data(), parts, n);
            if (size == 0) throw StoreError(QStringLiteral("Damaged row read"));
            auto* data = static_cast<char*>(Alloc(size));
            store_detail::JoinRowParts(part.data(), sizes.data(), parts, data);
            const qint64 rowid = withRowid ? sqlite3_column_int64(s, 0) : qint64(rows_.size()) + 1;
            rows_.push_back(Row{rowid, reinterpret_cast<const quint64*>(data)});
        }
        st.Reset();
        return;
    }
    // Must stand after FreeBlocks(), because the numbers it gives out count the blocks of this
    // read, and before the first Step(), during which rows are packed.
    const BlockSink sink(packed ? rowPacker : nullptr, *this);
    while (st.Step()) {
        const qint64 rowid = withRowid ? sqlite3_column_int64(s, 0) : qint64(rows_.size()) + 1;
        // An integer is the number of a row that already lies in the blocks, so nothing is copied.
        // If the column holds no integer, it is taken as the packed row itself and checked for
        // size before it is copied.
        if (packed && rowPacker && sqlite3_column_type(s, first) == SQLITE_INTEGER) {
            rows_.push_back(Row{rowid, sink.Row(sqlite3_column_int64(s, first))});
        } else if (packed) {
            const char* blob = static_cast<const char*>(sqlite3_column_blob(s, first));
            const size_t size = size_t(sqlite3_column_bytes(s, first));
            if (!store_detail::RowSizeFits(blob, size, maskWords_))
                throw StoreError(QStringLiteral("Damaged row read"));
            rows_.push_back(StoreRow(rowid, blob, size));
        } else {
            packer_.Begin(n);
            for (int c = 0; c < n; ++c)
                packer_.SetValue(c, sqlite3_column_value(s, c + first));
            rows_.push_back(StoreRow(rowid, packer_.Data(), packer_.Size()));
        }
    }
    st.Reset();
}

ResultSet::Row ResultSet::MakeRow(qint64 rowid, const std::vector<QVariant>& values) {
    packer_.Begin(int(values.size()));
    for (size_t c = 0; c < values.size(); ++c)
        packer_.SetVariant(int(c), values[c]);
    return StoreRow(rowid, packer_.Data(), packer_.Size());
}

// Fields set in the edit come from values, the rest straight from the base row. Copying cells
// instead of variants keeps their stored kind. The new row gets fresh space, and that of the old
// row is not reused before the blocks are freed.
ResultSet::Row ResultSet::MakeEditedRow(qint64 rowid, const Row& base, const std::vector<QVariant>& values) {
    packer_.Begin(int(values.size()));
    for (size_t c = 0; c < values.size(); ++c) {
        if (changed_[c]) {
            packer_.SetVariant(int(c), values[c]);
            continue;
        }
        const Cell& cell = CellAt(base, int(c));
        switch (cell.kind) {
        case Cell::Null:
            break;
        case Cell::Int:
            packer_.SetInt(int(c), cell.i);
            break;
        case Cell::Float:
            packer_.SetFloat(int(c), cell.d);
            break;
        case Cell::Text:
        case Cell::Blob:
            packer_.SetBytes(int(c), cell.Bytes(), cell.len, cell.kind == Cell::Blob);
            break;
        }
    }
    return StoreRow(rowid, packer_.Data(), packer_.Size());
}

void ResultSet::SortRows(const QList<RowOrder>& order) {
    CheckOpen();
    // Posts a pending edit first, since the cell pointers gathered below must belong to the final
    // rows.
    BeforeMove();
    std::vector<std::pair<int, bool>> keys;
    for (const RowOrder& o : order) {
        const int column = FieldIndex(o.field);
        if (column < 0) throw StoreError(QStringLiteral("Field '%1' not found").arg(o.field));
        keys.emplace_back(column, o.descending);
    }
    // The cells compared are found once per row, not once per comparison.
    const size_t n = rows_.size(), k = keys.size();
    std::vector<const Cell*> cells(n * k);
    // The cell of row r for key j is at r * k + j. Sorting moves row numbers and not rows, so
    // these pointers stay valid throughout.
    for (size_t r = 0; r < n; ++r)
        for (size_t j = 0; j < k; ++j)
            cells[r * k + j] = &CellAt(rows_[r], keys[j].first);
    std::vector<size_t> sequence(n);
    std::iota(sequence.begin(), sequence.end(), size_t(0));
    // Keys that hold only whole numbers and blanks (boards, ports and the like) are compared as plain
    // numbers side by side: the same order, without looking at the cells' kinds in every comparison.
    const bool wholeNumbers = std::all_of(cells.begin(), cells.end(), [](const Cell* c) {
        return c->kind == Cell::Int || c->kind == Cell::Null;
    });
    // Small whole numbers of every key fit into one number together (as boards, ports and flags do): rows are
    // then ordered by that number and their rowid, without looking at the keys one by one.
    std::vector<quint64> span(k), low(k);
    int bits = 0;
    if (wholeNumbers) {
        for (size_t j = 0; j < k && bits <= 64; ++j) {
            // A column with nothing but blanks keeps 0 for both ends and gets a span of 2, which
            // costs one bit.
            qint64 lo = 0, hi = 0;
            bool any = false;
            for (size_t r = 0; r < n; ++r) {
                const Cell* c = cells[r * k + j];
                if (c->kind != Cell::Int) continue;
                lo = any ? std::min(lo, c->i) : c->i;
                hi = any ? std::max(hi, c->i) : c->i;
                any = true;
            }
            low[j] = quint64(lo);
            // Ports from 1 to 88 give a span of 89: code 0 for blank and 1 to 88 for the values,
            // which fits in 7 bits. The subtraction is unsigned because the distance can exceed
            // qint64; the widest ranges wrap to 0 or 1 and are caught below.
            span[j] = quint64(hi) - quint64(lo) + 2; // the values and the blank below them
            if (span[j] < 2 || span[j] > (quint64(1) << 62))
                bits = 65; // wrapped or too wide
            else
                bits += std::bit_width(span[j] - 1);
        }
    }
    if (wholeNumbers && bits <= 64) {
        struct Packed {
            quint64 key;
            qint64 rowid;
            size_t row;
        };
        std::vector<Packed> packed(n);
        for (size_t r = 0; r < n; ++r) {
            quint64 key = 0;
            for (size_t j = 0; j < k; ++j) {
                const Cell* c = cells[r * k + j];
                quint64 code = c->kind == Cell::Int ? quint64(c->i) - low[j] + 1 : 0;
                // Mirrors the code for descending order, which also moves blanks from first to
                // last: with a span of 89, blank becomes 88 and the highest value becomes 0.
                if (keys[j].second) code = span[j] - 1 - code;
                // The first key ends in the highest bits and so outweighs the later ones. With
                // codes 3 and 2 and a second key 3 bits wide, the result is 3 * 8 + 2 = 26.
                key = (key << std::bit_width(span[j] - 1)) | code;
            }
            packed[r] = {key, rows_[r].rowid, r};
        }
        std::sort(packed.begin(), packed.end(), [](const Packed& a, const Packed& b) {
            // std::sort does not keep equal elements in order, so the rowid settles ties and the
            // outcome is repeatable. An empty order list makes the keys equal and sorts by rowid
            // alone.
            return a.key != b.key ? a.key < b.key : a.rowid < b.rowid;
        });
        for (size_t i = 0; i < n; ++i)
            sequence[i] = packed[i].row;
    } else if (wholeNumbers) {
        struct Key {
            qint64 value;
            bool blank;
        };
        std::vector<Key> flat(n * k);
        // Blanks get the value 0, so two of them tie and the next key decides.
        for (size_t i = 0; i < n * k; ++i)
            flat[i] = {cells[i]->kind == Cell::Int ? cells[i]->i : 0, cells[i]->kind == Cell::Null};
        std::sort(sequence.begin(), sequence.end(), [&](size_t a, size_t b) {
            for (size_t j = 0; j < k; ++j) {
                const Key& x = flat[a * k + j];
                const Key& y = flat[b * k + j];
                if (x.blank != y.blank) return keys[j].second ? y.blank : x.blank;
                if (x.value != y.value) return keys[j].second ? x.value > y.value : x.value < y.value;
            }
            return rows_[a].rowid < rows_[b].rowid;
        });
    } else {
        std::sort(sequence.begin(), sequence.end(), [&](size_t a, size_t b) {
            for (size_t j = 0; j < k; ++j) {
                const int r = CompareCells(*cells[a * k + j], *cells[b * k + j]);
                if (r != 0) return keys[j].second ? r > 0 : r < 0;
            }
            return rows_[a].rowid < rows_[b].rowid;
        });
    }
    std::vector<Row> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = rows_[sequence[i]];
    // Copied back instead of swapped, so that rows_ keeps its large array. The cursor then goes to
    // the first row and does not follow the row it was on.
    std::copy(sorted.begin(), sorted.end(), rows_.begin());
    ResetPosition();
}

// SQLite's order for the BINARY collation: NULL, numbers, text, blobs.
int ResultSet::CompareCells(const Cell& ca, const Cell& cb) {
    auto rank = [](Cell::Kind k) {
        return k == Cell::Null ? 0 : (k == Cell::Int || k == Cell::Float) ? 1 : k == Cell::Text ? 2 : 3;
    };
    const int ra = rank(ca.kind), rb = rank(cb.kind);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return 0;
    if (ra == 1) {
        // Two whole numbers are compared as such, because a double cannot tell 9007199254740993
        // from 9007199254740992. A mixed pair is compared as doubles.
        if (ca.kind == Cell::Int && cb.kind == Cell::Int) return ca.i < cb.i ? -1 : ca.i > cb.i ? 1 : 0;
        const double x = ca.kind == Cell::Int ? double(ca.i) : ca.d;
        const double y = cb.kind == Cell::Int ? double(cb.i) : cb.d;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Bytes decide up to the shorter length, then the shorter value comes first: "ab" before
    // "abc".
    const size_t n = std::min(ca.len, cb.len);
    const int r = n ? std::memcmp(ca.Bytes(), cb.Bytes(), n) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
    return ca.len < cb.len ? -1 : ca.len > cb.len ? 1 : 0;
}

QVariant ResultSet::CellValue(const Row& row, int column) const {
    const Cell& c = CellAt(row, column);
    switch (c.kind) {
    case Cell::Null:
        return QVariant();
    case Cell::Int:
        // Only a typed logical column gives a Bool; otherwise the stored number is returned as it
        // is.
        if (columns_[column].type == FieldType::Logical && columns_[column].typed) return QVariant(c.i != 0);
        return QVariant(qlonglong(c.i));
    case Cell::Float:
        return QVariant(c.d);
    case Cell::Text:
        return QVariant(QString::fromUtf8(c.Bytes(), c.len));
    case Cell::Blob:
        return QVariant(QByteArray(c.Bytes(), c.len));
    }
    return QVariant();
}

QVariant ResultSet::CurrentValue(int column) const {
    // During an edit the buffer counts just for fields marked as changed, the others still come
    // from the stored row. An appended row has no stored row behind it and is read from the buffer
    // alone.
    if (state_ == State::Edit && !changed_[column]) return CellValue(rows_[cur_], column);
    if (state_ != State::Browse) return buffer_[column];
    if (rows_.empty()) return QVariant();
    return CellValue(rows_[cur_], column);
}

void ResultSet::SetFieldValue(int, const QVariant&) {
    throw StoreError(QStringLiteral("The result of a query cannot be changed"));
}

// Brings a value into the form its column stores. Null and empty text become null whatever the
// type, and a value that cannot be converted raises StoreError naming the field.
QVariant ResultSet::ConvertForColumn(int column, const QVariant& value) const {
    const Column& col = columns_[column];
    if (!value.isValid() || value.isNull()) return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    if (isText && text.isEmpty()) return QVariant();
    switch (col.type) {
    case FieldType::Alpha:
    case FieldType::Memo: {
        QString s;
        if (value.typeId() == QMetaType::Bool)
            s = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (value.typeId() == QMetaType::Double)
            s = FloatText(value.toDouble());
        else if (value.typeId() == QMetaType::QDate)
            s = value.toDate().toString(Qt::ISODate);
        else
            s = value.toString();
        // Text that is too long is cut without an error: with size 5, "Meier-Schulz" is stored as
        // "Meier". A Memo has no limit.
        if (col.type == FieldType::Alpha && col.size > 0 && s.size() > col.size) s.truncate(col.size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: {
        qint64 n = 0;
        if (value.typeId() == QMetaType::Double) {
            n = std::llround(value.toDouble());
        } else if (IsNumericKind(value)) {
            n = value.toLongLong();
        } else {
            const QString t = value.toString();
            if (t.trimmed().isEmpty()) return QVariant();
            if (!ParseInteger(t, n)) BadValue(t, col.name, "integer");
        }
        // The lower bound is one further from zero: Short takes -32768 to 32767, the other two
        // -2147483648 to 2147483647.
        const qint64 limit = col.type == FieldType::Short ? 32767 : 2147483647;
        if (n > limit || n < -limit - 1)
            throw StoreError(QStringLiteral("Value %1 out of range for field %2").arg(n).arg(col.name));
        return QVariant(qlonglong(n));
    }
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD: {
        // Whole numbers become doubles too, so these fields hold one kind of value; FloatText()
        // still shows 12.0 as "12".
        if (IsNumericKind(value)) return QVariant(value.toDouble());
        double d = 0;
        const QString t = value.toString();
        if (t.trimmed().isEmpty()) return QVariant();
        if (!ParseFloat(t, d)) BadValue(t, col.name, "floating point");
        return QVariant(d);
    }
    case FieldType::Logical: {
        if (IsNumericKind(value)) return QVariant(value.toDouble() != 0);
        const QString t = value.toString().trimmed();
        if (t.isEmpty()) return QVariant();
        const QChar c = t[0].toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('J') || c == QLatin1Char('1'))
            return QVariant(true);
        if (c == QLatin1Char('F') || c == QLatin1Char('N') || c == QLatin1Char('0')) return QVariant(false);
        BadValue(t, col.name, "Boolean");
    }
    case FieldType::Date: {
        QDate d = value.typeId() == QMetaType::QDate       ? value.toDate()
                  : value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                           : ParseDate(value.toString());
        if (!d.isValid()) BadValue(value.toString(), col.name, "date");
        // Dates are kept as ISO text, whose byte order is the order of the dates, so
        // CompareCells() sorts them correctly. "05.03.2024" is stored as "2024-03-05".
        return QVariant(d.toString(Qt::ISODate));
    }
    case FieldType::Time: {
        QTime t = value.typeId() == QMetaType::QTime       ? value.toTime()
                  : value.typeId() == QMetaType::QDateTime ? value.toDateTime().time()
                                                           : ParseTime(value.toString());
        // Text of nothing but spaces is refused here, as for dates and timestamps, while number
        // and logical fields turn it into null.
        if (!t.isValid()) BadValue(value.toString(), col.name, "time");
        return QVariant(t.toString(QStringLiteral("hh:mm:ss")));
    }
    case FieldType::Timestamp: {
        QDateTime dt = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                       : value.typeId() == QMetaType::QDate   ? QDateTime(value.toDate(), QTime(0, 0))
                                                              : ParseDateTime(value.toString());
        if (!dt.isValid()) BadValue(value.toString(), col.name, "date and time");
        return QVariant(dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    case FieldType::Blob:
    case FieldType::Bytes: {
        QByteArray b =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        // Bytes fields are cut to their size like Alpha fields, Blob fields are not. An empty
        // array is stored as null.
        if (col.type == FieldType::Bytes && col.size > 0 && b.size() > col.size) b.truncate(col.size);
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    }
    return value;
}

bool ResultSet::Locate(const QString& field, const QVariant& value, int options) {
    return Locate(QStringList{field}, QVariantList{value}, options);
}

bool ResultSet::Locate(const QStringList& fields, const QVariantList& values, int options) {
    CheckOpen();
    if (fields.size() != values.size())
        throw StoreError(
            QStringLiteral("Locate: %1 fields, %2 values").arg(fields.size()).arg(values.size()));
    // One wanted value, worked out once before the scan so that it is not converted again for each
    // row.
    struct Want {
        int column;
        bool null;
        bool numeric;
        double number;
        QString text;
    };
    std::vector<Want> wants;
    for (int i = 0; i < fields.size(); ++i) {
        Want w;
        w.column = FieldByName(fields[i]).column_;
        const QVariant& v = values[i];
        // An empty string looks for blank fields, in keeping with ConvertForColumn(), which stores
        // it as null.
        w.null = !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        w.numeric = false;
        w.number = 0;
        if (!w.null) {
            if (IsNumericKind(v)) {
                w.numeric = true;
                w.number = v.toDouble();
            } else {
                w.text = v.toString();
                const Column& col = columns_[w.column];
                // In typed columns other than Alpha and Memo, text that reads as a number is
                // compared by value, so "0088" finds 88. A date such as "2024-03-05" is no number
                // and stays a text comparison.
                if (col.typed && col.type != FieldType::Alpha && col.type != FieldType::Memo &&
                    ParseFloat(w.text, w.number))
                    w.numeric = true;
            }
            if (w.numeric && !w.text.isEmpty() && columns_[w.column].type == FieldType::Alpha)
                w.numeric = false;
        }
        wants.push_back(w);
    }
    const Qt::CaseSensitivity cs =
        (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & LocatePartialKey;
    // Has to run before the scan, since posting an edit can move rows. The scan then starts at the
    // first row, not at the current one, and without a match the cursor is not moved.
    BeforeMove();
    for (size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        bool match = true;
        for (const Want& w : wants) {
            const Cell& c = CellAt(row, w.column);
            if (w.null) {
                match = c.kind == Cell::Null || (c.kind == Cell::Text && c.len == 0);
            } else if (c.kind == Cell::Null) {
                match = false;
            } else if (w.numeric && (c.kind == Cell::Int || c.kind == Cell::Float)) {
                // LocatePartialKey has no effect on this comparison: 47 does not find 4711 in a
                // number cell.
                match = (c.kind == Cell::Int ? double(c.i) : c.d) == w.number;
            } else {
                // Compares texts, with number cells written out. The number 4711 finds the text
                // "4711" but not "04711", and a partial search for "47" finds both "47" and
                // "4711".
                QString have = c.kind == Cell::Int     ? QString::number(c.i)
                               : c.kind == Cell::Float ? FloatText(c.d)
                                                       : QString::fromUtf8(c.Bytes(), c.len);
                QString want = w.text.isEmpty() && w.numeric ? FloatText(w.number) : w.text;
                match = partial ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
            }
            if (!match) break;
        }
        if (match) {
            cur_ = int(r);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

} // namespace cordavo
