/*
 * Keeps the trace settings of a board, the whole node or the whole network in the tables TR_GLB,
 * TR_TF, TR_SF and TR_STAT, all keyed by BRQ. FixTraceRows creates the rows a key needs; the Write
 * and Clear functions only update, so without those rows they change nothing. Edits set Status to
 * 0, while new rows and values read back get Status 1. For a read-back, ReadTraceArea decodes a
 * binary container into column maps and StoreTraceReadBack writes these to the tables. The hex
 * helpers bring typed values into the stored form "aa bb ..." and back.
 */
#include "core/trace/TraceTables.h"

#include "core/trace/TracePoints.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QVariantList>
#include <algorithm>

namespace cordavo {

namespace {

// In the order of the two-byte fields at the start of a filter area, which ReadFilterArea relies
// on. Location is not among them because the container holds it as a trace point number.
const char* const kFilterFields[] = {"FeatureID", "Event",        "DstUnit",
                                     "SrcUnit",   "TraceID_Type", "TraceID_Number"};

// An invalid QVariant stands for "no value", so an empty field is not stored as an empty text.
QVariant Blank(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The reverse of the reading in ReadTraceGlobal, where a null code becomes -1.
QVariant BlankCode(int code) {
    return code < 0 ? QVariant() : QVariant(code);
}

// Column name of one part of stop condition j, counted from 0: (0, "Type") gives
// "PosValAry_0_Type".
QString ConditionField(int j, const char* part) {
    return QStringLiteral("PosValAry_%1_%2").arg(j).arg(QLatin1String(part));
}

int Count(FolderDatabase& db, const char* table, int key) {
    return db
        .QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BRQ = ?").arg(QLatin1String(table)), {key})
        .toInt();
}

// Filter_Index runs from 0 to rows - 1, the same numbering the read-back uses.
void AddIndexedRows(FolderDatabase& db, const char* table, int key, int rows) {
    for (int i = 0; i < rows; ++i)
        db.Exec(QStringLiteral("INSERT INTO %1 (BRQ, Filter_Index, Status) VALUES (?, ?, 1)")
                    .arg(QLatin1String(table)),
                {key, i});
}

// Bytes "aa bb ..." of a stored hex text; empty when it is not such a text.
QList<int> StoredBytes(const QString& text) {
    QList<int> bytes;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int b = part.toInt(&ok, 16);
        // One bad part rejects the whole text, so a caller never gets a shortened list: "0A 1"
        // gives 10 and 1, "0A 123" gives nothing.
        if (!ok || part.size() > 2) return {};
        bytes << b;
    }
    return bytes;
}

// The stored form: two upper-case digits a byte with one blank between, so 10 and 255 become "0A
// FF".
QString BytesText(const QList<int>& bytes) {
    QStringList parts;
    for (int b : bytes)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u' ');
}

void ReadFilterInto(RecordSet& rs, TraceFilterValues& v) {
    v.Location = rs.FieldByName("Location").AsString();
    v.FeatureId = rs.FieldByName("FeatureID").AsString();
    v.Event = rs.FieldByName("Event").AsString();
    v.DstUnit = rs.FieldByName("DstUnit").AsString();
    v.SrcUnit = rs.FieldByName("SrcUnit").AsString();
    v.IdType = rs.FieldByName("TraceID_Type").AsString();
    v.IdNumber = rs.FieldByName("TraceID_Number").AsString();
}

// Must keep the order of the placeholders in kFilterSet; the key and index for the WHERE clause
// are appended behind these seven values.
QVariantList FilterParams(const TraceFilterValues& v) {
    return {Blank(v.Location), Blank(v.FeatureId), Blank(v.Event),   Blank(v.DstUnit),
            Blank(v.SrcUnit),  Blank(v.IdType),    Blank(v.IdNumber)};
}

const QString kFilterSet = QStringLiteral("Location = ?, FeatureID = ?, Event = ?, DstUnit = ?, SrcUnit = ?, "
                                          "TraceID_Type = ?, TraceID_Number = ?");

// --- Read-back ---
class AreaReader {
public:
    // Keeps a reference, not a copy: the container has to outlive the reader.
    explicit AreaReader(const QByteArray& c) : c_(c) {}
    bool Has(int offset, int bytes) const { return offset >= 0 && offset + bytes <= c_.size(); }
    // The cast to quint8 matters where char is signed: without it a byte FF would be -1 and the
    // comparisons with 0xFF would fail. The offset is not checked here, so callers test it with
    // Has or Taken first.
    int At(int offset) const { return quint8(c_[offset]); }
    QList<int> Bytes(int offset, int n) const {
        QList<int> b;
        for (int i = 0; i < n; ++i)
            b << At(offset + i);
        return b;
    }
    // A first byte of FF marks a field as unset. An area that ends too early counts as unset too,
    // so a short container yields blanks.
    bool Taken(int offset, int n) const { return Has(offset, n) && At(offset) != 0xFF; }
    QVariant Number(int offset) const { return Taken(offset, 1) ? QVariant(At(offset)) : QVariant(); }
    // Big-endian; raw: taken also when the first byte is FF.
    QVariant Word(int offset, bool raw = false) const {
        if (!Has(offset, 2) || (!raw && At(offset) == 0xFF)) return {};
        return At(offset) * 256 + At(offset + 1);
    }
    // The bytes as the tables store them; all 00 is blank.
    QVariant Hex(int offset, int n) const {
        if (!Taken(offset, n)) return {};
        const QList<int> b = Bytes(offset, n);
        if (std::all_of(b.cbegin(), b.cend(), [](int x) { return x == 0; })) return {};
        return BytesText(b);
    }
    // One digit per byte (0d), "F" fillers dropped; anything else is no number.
    QVariant Digits(int offset, int n) const {
        if (!Taken(offset, n)) return {};
        QString digits;
        for (int b : Bytes(offset, n)) {
            // Fillers are dropped wherever they stand: 05 03 0F gives "53". A first byte of FF has
            // already made the whole field blank, through Taken.
            if (b == 0xFF || (b & 0x0F) == 0x0F) continue;
            if (b > 9) return {};
            digits += QChar(u'0' + b);
        }
        return Blank(digits);
    }

private:
    const QByteArray& c_;
};

void ReadFilterArea(const AreaReader& r, int at, QVariantMap& row) {
    for (int f = 0; f < 6; ++f)
        row[QLatin1String(kFilterFields[f])] = r.Hex(at + 2 * f, 2);
    // Read raw because the table decides what is a valid number: one that no loaded trace point
    // has leaves Location blank. LoadTracePoints must therefore have run before a read-back, or
    // every Location comes out blank.
    const QVariant number = r.Word(at + 12, true);
    const QString name = number.isValid() ? TracePointName(number.toInt()) : QString();
    row[QStringLiteral("Location")] = Blank(name);
}

// Inserts the row if it is missing, then updates it. The map's keys go into the SQL as column
// names, so they must match the table. Invalid values are written as well and replace what was
// stored, while columns absent from the map, such as Command in TR_GLB, keep their content. A
// negative index means a table without Filter_Index.
void WriteRow(FolderDatabase& db, const char* table, int key, int index, const QVariantMap& row) {
    const QString t = QLatin1String(table);
    const bool indexed = index >= 0;
    const QString where =
        indexed ? QStringLiteral("BRQ = ? AND Filter_Index = ?") : QStringLiteral("BRQ = ?");
    QVariantList keyParams{key};
    if (indexed) keyParams << index;
    if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(t, where), keyParams).toInt() ==
        0)
        db.Exec(indexed ? QStringLiteral("INSERT INTO %1 (BRQ, Filter_Index) VALUES (?, ?)").arg(t)
                        : QStringLiteral("INSERT INTO %1 (BRQ) VALUES (?)").arg(t),
                keyParams);
    QStringList sets;
    QVariantList params;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << it.value();
    }
    // Also keeps the SET list from being empty when the map has no entries.
    sets << QStringLiteral("Status = 1");
    // The values of the SET list come before the key values, as their placeholders do in the
    // statement.
    db.Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t, sets.join(QStringLiteral(", ")), where),
            params + keyParams);
}

} // namespace

const QStringList& TraceCommandNames() {
    static const QStringList names{"NO_COMMAND",      "FREEZE",       "CLEAR_PASSIVE", "STOP_OUTPUT",
                                   "ONLINE_TRACE_WH", "ONLINE_TRACE", "PASSIVE_TRACE"};
    return names;
}

// List position and code differ: V24 is third with code 4, BCHANNEL fourth with code 2. Translate
// a stored code with TraceInterfaceIndex, which gives 2 for code 4 and -1 for a blank or unknown
// code.
const std::array<TraceInterfaceName, 4>& TraceInterfaceNames() {
    static const std::array<TraceInterfaceName, 4> names{
        {{"OFF", 0}, {"HISTA", 1}, {"V24", 4}, {"BCHANNEL", 2}}};
    return names;
}

int TraceInterfaceIndex(int code) {
    const auto& names = TraceInterfaceNames();
    for (int i = 0; i < int(names.size()); ++i)
        if (names[i].Code == code) return i;
    return -1;
}

// The codes have gaps, so a position in this list cannot stand in for the code.
const std::array<std::pair<const char*, int>, 3>& StatusTypeNames() {
    static const std::array<std::pair<const char*, int>, 3> names{
        {{"STB_STATUS_TYP_BS_DATA", 2}, {"STB_STATUS_TYP_MEMORY", 4}, {"STB_STATUS_TYP_READ_BLOCK", 7}}};
    return names;
}

// Boards come first, then the whole node in every case, and the whole network only when the first
// GLOBAL record has a NETZ that is not blank.
QList<TraceBoardEntry> TraceBoardEntries(FolderDatabase& db) {
    QList<TraceBoardEntry> entries;
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    for (boards.First(); !boards.Eof(); boards.Next()) {
        const int board = int(boards.FieldByName("KRMB").AsInteger());
        entries << TraceBoardEntry{QString::number(board), board};
    }
    entries << TraceBoardEntry{QLatin1String(kWholeNodeText), kNodeKey};
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    global.First();
    if (!global.IsEmpty() && !global.FieldByName("NETZ").AsString().trimmed().isEmpty())
        entries << TraceBoardEntry{QLatin1String(kWholeNetworkText), kNetworkKey};
    return entries;
}

// Returns the number of rows added. A table is filled only when it has no row at all for the key;
// existing rows are neither changed nor added to, so a repeated call with the same entries adds
// nothing.
int FixTraceRows(FolderDatabase& db, const QList<TraceBoardEntry>& entries) {
    int added = 0;
    Transaction tx(db);
    for (const TraceBoardEntry& e : entries) {
        if (Count(db, "TR_GLB", e.Key) == 0) {
            db.Exec(
                QStringLiteral(
                    "INSERT INTO TR_GLB (BRQ, TraceLevel, CrashTrace_Dest, Status) VALUES (?, '2', 1, 1)"),
                {e.Key});
            ++added;
        }
        const struct {
            const char* table;
            int rows;
        } indexed[] = {
            {"TR_TF", kTraceFilterCount}, {"TR_SF", kStopFilterCount}, {"TR_STAT", kStatusRequestCount}};
        for (const auto& t : indexed)
            if (Count(db, t.table, e.Key) == 0) {
                AddIndexedRows(db, t.table, e.Key, t.rows);
                added += t.rows;
            }
    }
    tx.Commit();
    return added;
}

// Moves values that stand at the right end of their four bytes to the left end, where PadStopValue
// puts them. Type 1 turns "00 00 00 2A" into "2A 00 00 00", type 2 turns "00 00 01 2C" into "01 2C
// 00 00"; type 4 fills all four bytes and needs no move. A moved value has zeros at its end, so a
// second run leaves it alone. The result counts rows, not conditions, and Status stays as it was.
int NormaliseStopFilterValues(FolderDatabase& db) {
    int changed = 0;
    RecordSet rs(db, QStringLiteral("TR_SF"));
    rs.Open();
    Transaction tx(db);
    for (rs.First(); !rs.Eof(); rs.Next()) {
        QVariantList params;
        QStringList sets;
        for (int j = 0; j < kStopConditions; ++j) {
            const QString type = rs.FieldByName(ConditionField(j, "Type")).AsString().trimmed();
            const QList<int> b = StoredBytes(rs.FieldByName(ConditionField(j, "Value")).AsString());
            // Blank, unreadable or shorter values are left as they are.
            if (b.size() != 4) continue;
            QString value;
            if (type == u"1" && b[3] != 0)
                value = BytesText({b[3], 0, 0, 0});
            else if (type == u"2" && (b[2] != 0 || b[3] != 0))
                value = BytesText({b[2], b[3], 0, 0});
            if (value.isEmpty()) continue;
            sets << ConditionField(j, "Value") + QStringLiteral(" = ?");
            params << value;
        }
        if (sets.isEmpty()) continue;
        params << rs.FieldByName("BRQ").AsInteger() << rs.FieldByName("Filter_Index").AsInteger();
        db.Exec(QStringLiteral("UPDATE TR_SF SET %1 WHERE BRQ = ? AND Filter_Index = ?").arg(sets.join(", ")),
                params);
        ++changed;
    }
    tx.Commit();
    return changed;
}

// Without a row for the key the defaults of TraceGlobalValues are returned. Null codes become -1,
// except Command, where null means 0.
TraceGlobalValues ReadTraceGlobal(FolderDatabase& db, int key) {
    TraceGlobalValues v;
    RecordSet rs(db, QStringLiteral("TR_GLB"));
    rs.SetFilter(QStringLiteral("BRQ = ?"), {key});
    rs.Open();
    if (rs.IsEmpty()) return v;
    rs.First();
    auto code = [&rs](const char* field) {
        const Field f = rs.FieldByName(field);
        return f.IsNull() ? -1 : int(f.AsInteger());
    };
    v.Command = std::max(0, code("Command"));
    v.CallNumber = rs.FieldByName("Bch_Dest_Number").AsString();
    v.Level = rs.FieldByName("TraceLevel").AsString();
    v.OnlineInterface = code("OnlineTraceInterface");
    v.BufferedInterface = code("CrashTrace_Dest");
    v.TriggerTrace = code("TriggerTrace") == 1;
    v.FollowUpCount = rs.FieldByName("StopTrigger_FollowUpCount").AsString();
    v.TraceControl = code("TraceControl");
    v.Status = code("Status");
    return v;
}

TraceFilterValues ReadTraceFilter(FolderDatabase& db, int key, int index) {
    TraceFilterValues v;
    RecordSet rs(db, QStringLiteral("TR_TF"));
    rs.SetFilter(QStringLiteral("BRQ = ? AND Filter_Index = ?"), {key, index});
    rs.Open();
    if (rs.IsEmpty()) return v;
    rs.First();
    ReadFilterInto(rs, v);
    return v;
}

StopFilterValues ReadStopFilter(FolderDatabase& db, int key, int index) {
    StopFilterValues v;
    RecordSet rs(db, QStringLiteral("TR_SF"));
    rs.SetFilter(QStringLiteral("BRQ = ? AND Filter_Index = ?"), {key, index});
    rs.Open();
    if (rs.IsEmpty()) return v;
    rs.First();
    ReadFilterInto(rs, v);
    for (int j = 0; j < kStopConditions; ++j) {
        v.Conditions[j].Type = rs.FieldByName(ConditionField(j, "Type")).AsString();
        v.Conditions[j].Offset = rs.FieldByName(ConditionField(j, "Offset")).AsString();
        v.Conditions[j].Value = rs.FieldByName(ConditionField(j, "Value")).AsString();
    }
    return v;
}

void ResetTraceCommand(FolderDatabase& db, int key) {
    db.Exec(QStringLiteral("UPDATE TR_GLB SET Command = 0 WHERE BRQ = ?"), {key});
}

// FollowUpCount, TraceControl and Status of v are not written: the first two are saved by
// WriteStopFilter, and Status becomes 0. In the parameters the buffered interface precedes the
// online one, following the column order of the statement.
void WriteTraceGlobal(FolderDatabase& db, int key, const TraceGlobalValues& v) {
    db.Exec(QStringLiteral(
                "UPDATE TR_GLB SET Command = ?, Bch_Dest_Number = ?, TraceLevel = ?, CrashTrace_Dest = ?, "
                "OnlineTraceInterface = ?, TriggerTrace = ?, Status = 0 WHERE BRQ = ?"),
            {v.Command, Blank(v.CallNumber), Blank(v.Level), BlankCode(v.BufferedInterface),
             BlankCode(v.OnlineInterface), v.TriggerTrace ? 1 : 0, key});
}

void WriteTraceFilter(FolderDatabase& db, int key, int index, const TraceFilterValues& v) {
    db.Exec(
        QStringLiteral("UPDATE TR_TF SET %1, Status = 0 WHERE BRQ = ? AND Filter_Index = ?").arg(kFilterSet),
        FilterParams(v) << key << index);
}

// The follow-up count and the trace control belong to the key and live in TR_GLB, not in the
// filter row, so saving any one stop filter sets them for all of the key's stop filters. One
// transaction spans the three updates.
void WriteStopFilter(FolderDatabase& db, int key, int index, const StopFilterValues& v,
                     const QString& followUpCount, int traceControl) {
    Transaction tx(db);
    QStringList sets{kFilterSet};
    QVariantList params = FilterParams(v);
    for (int j = 0; j < kStopConditions; ++j) {
        const StopCondition& c = v.Conditions[j];
        // Three columns a condition, in the same order as the three parameters below; changing one
        // without the other would put values into the wrong columns.
        sets << ConditionField(j, "Type") + " = ?" << ConditionField(j, "Offset") + " = ?"
             << ConditionField(j, "Value") + " = ?";
        params << Blank(c.Type) << Blank(c.Offset) << Blank(PadStopValue(c.Value, c.Type));
    }
    db.Exec(QStringLiteral("UPDATE TR_SF SET %1, Status = 0 WHERE BRQ = ? AND Filter_Index = ?")
                .arg(sets.join(", ")),
            params << key << index);
    db.Exec(QStringLiteral("UPDATE TR_GLB SET StopTrigger_FollowUpCount = ?, Status = 0 WHERE BRQ = ?"),
            {Blank(followUpCount), key});
    WriteTraceControl(db, key, traceControl);
    tx.Commit();
}

void WriteTraceControl(FolderDatabase& db, int key, int traceControl) {
    db.Exec(QStringLiteral("UPDATE TR_GLB SET TraceControl = ?, Status = 0 WHERE BRQ = ?"),
            {traceControl, key});
}

// The rows stay and only their values become NULL, because WriteTraceFilter needs a row to update
// for each index.
void ClearTraceFilters(FolderDatabase& db, int key) {
    db.Exec(QStringLiteral(
                "UPDATE TR_TF SET Location = NULL, FeatureID = NULL, Event = NULL, DstUnit = NULL, "
                "SrcUnit = NULL, TraceID_Type = NULL, TraceID_Number = NULL, Status = 0 WHERE BRQ = ?"),
            {key});
}

// Clears all stop filters of the key, together with the follow-up count they share; traceControl
// is the value that applies afterwards.
void ClearStopFilters(FolderDatabase& db, int key, int traceControl) {
    Transaction tx(db);
    db.Exec(QStringLiteral("UPDATE TR_GLB SET StopTrigger_FollowUpCount = NULL, TraceControl = ?, Status = 0 "
                           "WHERE BRQ = ?"),
            {traceControl, key});
    QStringList sets{QStringLiteral("Location = NULL")};
    for (const char* f : kFilterFields)
        sets << QLatin1String(f) + QStringLiteral(" = NULL");
    for (int j = 0; j < kStopConditions; ++j)
        for (const char* part : {"Type", "Offset", "Value"})
            sets << ConditionField(j, part) + QStringLiteral(" = NULL");
    db.Exec(QStringLiteral("UPDATE TR_SF SET %1, Status = 0 WHERE BRQ = ?").arg(sets.join(", ")), {key});
    tx.Commit();
}

// Reaches each row of the key in the four tables, whatever its Filter_Index.
void SetTraceKeyStatus(FolderDatabase& db, int key, int status) {
    for (const char* table : {"TR_GLB", "TR_TF", "TR_SF", "TR_STAT"})
        db.Exec(QStringLiteral("UPDATE %1 SET Status = ? WHERE BRQ = ?").arg(QLatin1String(table)),
                {status, key});
}

// exceptIndex leaves out the filter being edited, which would otherwise collide with itself. Only
// the stored side is trimmed, so location must come without outer blanks. Rows with a NULL
// Location never match.
bool TraceLocationUsed(FolderDatabase& db, bool stopFilters, int key, int exceptIndex,
                       const QString& location) {
    return db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BRQ = ? AND Filter_Index <> ? AND "
                                        "TRIM(Location) = ?")
                             .arg(stopFilters ? QStringLiteral("TR_SF") : QStringLiteral("TR_TF")),
                         {key, exceptIndex, location})
               .toInt() > 0;
}

// Cuts at the first character that is neither a hex digit nor a blank, even if valid ones follow:
// "1a g2" gives "1A " and caret 3, the length of what was kept.
QString CheckHexText(const QString& text, int* caret) {
    QString out;
    for (QChar c : text) {
        const QChar u = c.toUpper();
        if (!(u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F'))) break;
        out += u;
    }
    if (caret) *caret = int(out.size());
    return out;
}

// Only ASCII digits count, since isDigit alone also accepts those of other scripts: "12a3" gives
// "12".
QString LeadingDigits(const QString& text) {
    qsizetype n = 0;
    while (n < text.size() && text[n].isDigit() && text[n].unicode() < 128)
        ++n;
    return text.left(n);
}

// Lays the text over a fixed grid of two digits and a blank, bytes * 3 - 1 characters long.
// Missing or invalid digits become 0, so for two bytes "1" gives "10 00". Each third character is
// replaced by the blank, so digits typed without gaps lose one: "1234" gives "12 40".
QString MakeUpHexField(const QString& text, int bytes) {
    if (text.trimmed().isEmpty()) return QString();
    QString out;
    for (int i = 0; i < bytes * 3 - 1; ++i) {
        if (i % 3 == 2) {
            out += u' ';
            continue;
        }
        const QChar c = i < text.size() ? text[i].toUpper() : QChar(u' ');
        out += (c.isDigit() || (c >= u'A' && c <= u'F')) ? c : QChar(u'0');
    }
    return out;
}

// Types 1, 2 and 4 are also the number of bytes compared, and the rest up to four bytes is filled
// with 00: "12 34" with type 2 gives "12 34 00 00". With another type the value passes unchanged.
QString PadStopValue(const QString& value, const QString& typeText) {
    if (value.trimmed().isEmpty()) return QString();
    const int type = typeText.trimmed().toInt();
    if (type != 1 && type != 2 && type != 4) return value;
    QString padded = MakeUpHexField(value, type);
    for (int i = type; i < 4; ++i)
        padded += QStringLiteral(" 00");
    return padded;
}

// Undoes the padding of PadStopValue: type 2 shows the first five characters, so "12 34 00 00"
// appears as "12 34". With another type nothing is shown.
QString StopValueShown(const QString& stored, const QString& typeText) {
    const int type = typeText.trimmed().toInt();
    if (type != 1 && type != 2 && type != 4) return QString();
    return stored.left(type * 3 - 1);
}

// Works on fixed byte offsets and needs no minimum length, as fields beyond the end come out
// blank. The map keys are column names for WriteRow. Command is not filled, so storing the result
// keeps the command in the table.
TraceReadBack ReadTraceArea(const QByteArray& container) {
    const AreaReader r(container);
    TraceReadBack out;
    QVariantMap& g = out.Global;
    g["TriggerTrace"] = r.Number(52);
    g["Bch_Dest_Number"] = r.Digits(102, 20);
    g["TraceLevel"] = r.Taken(122, 1) ? QVariant(QString::number(r.At(122))) : QVariant();
    g["CrashTrace_Dest"] = r.Number(123);
    g["OnlineTraceInterface"] = r.Number(124);
    g["TraceControl"] = r.Number(125);
    g["StopTrigger_FollowUpCount"] = r.Hex(126, 2);
    // Filters take 14 bytes each, and the 280 bytes before offset 408 have room for 20; a larger
    // count would read into the stop filters.
    for (int i = 0; i < kTraceFilterCount; ++i)
        ReadFilterArea(r, 128 + 14 * i, out.TraceFilters[i]);
    for (int i = 0; i < kStopFilterCount; ++i) {
        // A stop filter is 14 bytes of filter fields plus 8 bytes a condition, so 46 bytes hold
        // four conditions. The 230 bytes up to offset 638 hold five such filters.
        const int at = 408 + 46 * i;
        QVariantMap& row = out.StopFilters[i];
        ReadFilterArea(r, at, row);
        for (int j = 0; j < kStopConditions; ++j) {
            // Within a condition the type takes two bytes, the offset two and the value four. The
            // type is read raw, so FF FF becomes 65535 and is dropped by the limit of 9.
            const int c = at + 14 + 8 * j;
            const QVariant type = r.Word(c, true);
            // The field holds one digit: anything wider was no type the dialog offers.
            row[ConditionField(j, "Type")] =
                type.isValid() && type.toInt() <= 9 ? QVariant(QString::number(type.toInt())) : QVariant();
            row[ConditionField(j, "Offset")] = r.Hex(c + 2, 2);
            row[ConditionField(j, "Value")] = r.Hex(c + 4, 4);
        }
    }
    for (int i = 0; i < kStatusRequestCount; ++i) {
        // Twelve bytes a request: period two, component one, type one, digits eight. A period of
        // 01 2C is stored as the text "300".
        const int at = 638 + 12 * i;
        QVariantMap& row = out.StatusRequests[i];
        const QVariant period = r.Word(at);
        row["Period"] = period.isValid() ? QVariant(QString::number(period.toInt())) : QVariant();
        row["Component"] = r.Number(at + 2);
        row["Type"] = r.Taken(at + 3, 1) ? QVariant(QString::number(r.At(at + 3))) : QVariant();
        const QVariant digits = r.Hex(at + 4, 8);
        // Eight bytes become 16 digits in a row, trailing zeros included; eight zero bytes are
        // blank.
        row["Additional_Digits"] = digits.isValid() ? QVariant(digits.toString().remove(u' ')) : QVariant();
    }
    return out;
}

// The maps replace the stored values of the key in all four tables within one transaction. Missing
// rows are created on the way, so FixTraceRows need not have run for this key.
void StoreTraceReadBack(FolderDatabase& db, int key, const TraceReadBack& values) {
    Transaction tx(db);
    WriteRow(db, "TR_GLB", key, -1, values.Global);
    for (int i = 0; i < kTraceFilterCount; ++i)
        WriteRow(db, "TR_TF", key, i, values.TraceFilters[i]);
    for (int i = 0; i < kStopFilterCount; ++i)
        WriteRow(db, "TR_SF", key, i, values.StopFilters[i]);
    for (int i = 0; i < kStatusRequestCount; ++i)
        WriteRow(db, "TR_STAT", key, i, values.StatusRequests[i]);
    tx.Commit();
}

} // namespace cordavo
