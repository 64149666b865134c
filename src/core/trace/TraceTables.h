#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <utility>

namespace cordavo {

class FolderDatabase;

// The line-card trace settings of a node: TR_GLB (one row per board key), TR_TF (20 trace filters), TR_SF
// (5 stop filters) and TR_STAT (20 status requests) per key. A key is a board number, kNodeKey (every board
// of the node) or kNetworkKey (every board of every member of the node's network). Status 1: in step with the
// cards; 0 or blank: to be sent by the next delta batch. Every value reaches SQL bound, never as filter text.

inline constexpr int kNodeKey = -1;
inline constexpr int kNetworkKey = -2;
inline constexpr int kTraceFilterCount = 20;
inline constexpr int kStopFilterCount = 5;
inline constexpr int kStatusRequestCount = 20;
inline constexpr int kStopConditions = 4;

// The trace commands in list order; the code is the index.
const QStringList& TraceCommandNames();
// The trace interfaces in list order with the code the tables store.
struct TraceInterfaceName {
    const char* Name;
    int Code;
};
const std::array<TraceInterfaceName, 4>& TraceInterfaceNames();
// The list index of an interface code; -1 for none.
int TraceInterfaceIndex(int code);
// The status-request type names the batches turn into their byte value.
const std::array<std::pair<const char*, int>, 3>& StatusTypeNames();

// One entry of the board selector.
struct TraceBoardEntry {
    QString Text;
    int Key = 0;
};
inline const char* const kWholeNodeText = "Whole QMX Node...";
inline const char* const kWholeNetworkText = "Whole QMX Network...";

// The board selector of the node: the KRMB numbers in table order, "Whole QMX Node...", and "Whole QMX
// Network..." when GLOBAL.NETZ is set. Raises StoreError.
QList<TraceBoardEntry> TraceBoardEntries(FolderDatabase& db);
// Adds the default rows each entry's key lacks, table by table; rows are never removed. The rows added.
// Raises StoreError.
int FixTraceRows(FolderDatabase& db, const QList<TraceBoardEntry>& entries);
// Stop-filter values as the dialog shows them: a 1-byte value read back right-aligned ("00 00 00 05") moves
// to the left ("05 00 00 00"), a 2-byte one likewise; Status is left as it is. The rows changed.
int NormaliseStopFilterValues(FolderDatabase& db);

// --- The values of one key ---
struct TraceGlobalValues {
    int Command = 0;
    QString CallNumber;       // Bch_Dest_Number
    QString Level;            // TraceLevel "0".."7", "" blank
    int OnlineInterface = -1; // codes; -1 blank
    int BufferedInterface = -1;
    bool TriggerTrace = false;
    QString FollowUpCount; // two hex bytes "aa bb"
    int TraceControl = -1; // bits: 0 trace filters, 1 stop filters, 2 buffered-trace mode; -1 blank
    int Status = 1;
};
struct TraceFilterValues {
    QString Location, FeatureId, Event, DstUnit, SrcUnit, IdType, IdNumber;
};
struct StopCondition {
    QString Type, Offset, Value;
};
struct StopFilterValues : TraceFilterValues {
    std::array<StopCondition, kStopConditions> Conditions;
};

// Reads raise StoreError; a missing row gives the defaults above.
TraceGlobalValues ReadTraceGlobal(FolderDatabase& db, int key);
TraceFilterValues ReadTraceFilter(FolderDatabase& db, int key, int index);
StopFilterValues ReadStopFilter(FolderDatabase& db, int key, int index);
// Every show and board change starts on "NO_COMMAND"; Status stays.
void ResetTraceCommand(FolderDatabase& db, int key);

// The saves of the dialog's groups; each sets Status 0 on what it writes. Raise StoreError.
void WriteTraceGlobal(FolderDatabase& db, int key, const TraceGlobalValues& v);
void WriteTraceFilter(FolderDatabase& db, int key, int index, const TraceFilterValues& v);
// The filter, then in the global row the follow-up count and the control bits.
void WriteStopFilter(FolderDatabase& db, int key, int index, const StopFilterValues& v,
                     const QString& followUpCount, int traceControl);
// TraceControl of the key's global row (when it exists).
void WriteTraceControl(FolderDatabase& db, int key, int traceControl);
// Every trace filter of the key emptied.
void ClearTraceFilters(FolderDatabase& db, int key);
// Every stop filter of the key emptied; the global row loses its follow-up count and takes traceControl.
void ClearStopFilters(FolderDatabase& db, int key, int traceControl);
// Status of every row of the key in the four tables.
void SetTraceKeyStatus(FolderDatabase& db, int key, int status);
// Whether a row of the key other than exceptIndex has that location (stopFilters: TR_SF, else TR_TF).
bool TraceLocationUsed(FolderDatabase& db, bool stopFilters, int key, int exceptIndex,
                       const QString& location);

// --- Values of the hex and digit fields ---
// The trace control bits as the dialog's check boxes and buffered-trace list give them.
inline int TraceControlBits(bool traceFilters, bool stopFilters, int bufferedMode) {
    return 4 * bufferedMode + 2 * (stopFilters ? 1 : 0) + (traceFilters ? 1 : 0);
}
// A hex field as typed: a..f upper-cased and cut before the first character that is not a blank, a digit or
// A..F; caret receives that cut's position (the text's end when nothing was cut).
QString CheckHexText(const QString& text, int* caret = nullptr);
// The characters before the first non-digit.
QString LeadingDigits(const QString& text);
// A hex field made up for storing: to the bytes of its mask (bytes two-digit groups separated by blanks),
// every blank digit position "0"; a blank text stays empty.
QString MakeUpHexField(const QString& text, int bytes = 2);
// A stop-filter value (1, 2 or 4 bytes by its type text) padded to four bytes; empty stays empty.
QString PadStopValue(const QString& value, const QString& typeText);
// The first 1, 2 or 4 bytes of a stored value by its type text; "0" or blank gives "".
QString StopValueShown(const QString& stored, const QString& typeText);

// --- Read-back of a card's trace area ---
// The fields one card's container bytes (offset 0 = container byte 0) give the four tables; a field whose
// first byte is FF stays blank (an invalid QVariant), Command is not read back. A container shorter than the
// trace area gives blanks for what it lacks.
struct TraceReadBack {
    QVariantMap Global;
    std::array<QVariantMap, kTraceFilterCount> TraceFilters;
    std::array<QVariantMap, kStopFilterCount> StopFilters;
    std::array<QVariantMap, kStatusRequestCount> StatusRequests;
};
TraceReadBack ReadTraceArea(const QByteArray& container);
// Writes the read-back into the key's rows (made when missing) with Status 1, all or nothing. Raises
// StoreError.
void StoreTraceReadBack(FolderDatabase& db, int key, const TraceReadBack& values);

} // namespace cordavo
