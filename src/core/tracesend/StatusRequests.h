#pragma once
#include "core/tracesend/TraceSubscribers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace cordavo {

class FolderDatabase;

// The status requests of a line card: the catalogue of its software components, the request types each
// offers and the additional entries a type needs (a subscriber, a memory address, a data-base selector),
// with the readers that show the 8 stored additional bytes and the writers that encode them again.

// How an entry is shown: 0 none, 1 list, 2..6 hex field of 8, 7, 4, 2 or 1 bytes, 7 text field, 8 fixed
// value.
enum EntryKind : int {
    EntryNone = 0,
    EntryList = 1,
    EntryHex8 = 2,
    EntryHex7 = 3,
    EntryHex4 = 4,
    EntryHex2 = 5,
    EntryHex1 = 6,
    EntryText = 7,
    EntryFixed = 8,
};

// The reader and writer pair of an entry.
enum class EntryProc {
    None,
    Hex,
    Text,
    FeiDataBases,
    DataBaseIds,
    PmidDataBases,
    FeiTypes,
    InstanceTypes,
    DiagnosisRequests,
    MemorySubTypes,
    IwuSubscriber,
    PpSubscriber,
    PpSubscriberHex,
    HomeBoardHex,  // shows the board key, writes its number in hex
    HomeBoardText, // shows the board key, writes it as characters
    Fixed,         // shows the constant, writes it as characters
    BsNumber,
};

struct TypeAdditionalEntries {
    QString Caption;
    int FirstByte = 0, LastByte = 0; // 1..8
    int Kind = EntryNone;
    int MaxLength = 0; // of a text field
    EntryProc Proc = EntryProc::None;
    QString Fixed; // the constant of a fixed value
    int Bytes() const { return LastByte - FirstByte + 1; }
};

inline constexpr int kAdditionalEntries = 8;
inline constexpr int kEntrySlots = 4;

struct TypeStatusRequest {
    QString Name; // may be empty
    int Code = 0;
    std::array<TypeAdditionalEntries, kAdditionalEntries> Entries;
    // Name, or NO SYMBOLIC NAME, and the code, as the type list shows it.
    QString ListText() const;
};

struct TypeLWComponent {
    QString Name;
    int Code = 0;
    QList<TypeStatusRequest> StatusRequests;
    int Count() const { return int(StatusRequests.size()); }
};

// The 11 components in catalogue order; constant for the whole run.
const QList<TypeLWComponent>& StatusRequestCatalogue();
// The catalogue index of the first component with this code; -1 for none.
int StatusComponentIndex(int code);
// The type of a stored row: the first of the component's types with this code, but among types that share
// a code the one whose fixed value the stored bytes hold (they differ only in it). -1 for none.
int StatusTypeIndex(const TypeLWComponent& component, int code, const QString& additionalDigits);

// A value list of the list entries: caption and two-digit hex value.
struct EntryListValue {
    const char* Caption;
    const char* Value;
};
QList<EntryListValue> EntryValueList(EntryProc proc);

// What the entries read and write beside the stored bytes: the subscribers of the shown key and the key.
struct StatusRequestContext {
    QList<TraceSubscriber> Subscribers;
    int BoardKey = 0;
};

// An entry as shown: the list's items and its selection (-1 none), or the text of the edit or the label.
struct EntryShown {
    QStringList Items;
    int Selected = -1;
    QString Text;
};

// PpNumber: (port - 88) * 2 + 1 up to port 151, (port - 152) * 2 from port 152 on.
int PpNumber(int port);

// The two-byte trace id of a trace filter of type USER for the first subscriber with this call number: its
// board and PpNumber(port) in hex ("05 03"); empty when there is none or a number does not fit its byte.
QString SubscriberTraceId(const QList<TraceSubscriber>& subscribers, const QString& number);

// The 2 x (last - first + 1) hex digits of bytes first..last of the stored digits (fewer when shorter).
QString ReadDataFromSRDb(const QString& additionalDigits, int first, int last);
// The reader: the entry as its control shows the stored bytes.
EntryShown ReadEntry(const TypeAdditionalEntries& entry, const QString& additionalDigits,
                     const StatusRequestContext& context);
// The writer: the control's value (selection or text) as 2 x n hex digits.
QString WriteEntry(const TypeAdditionalEntries& entry, const EntryShown& value,
                   const StatusRequestContext& context);
// The 16 stored digits of the type's entries (kind-0 entries give FF, the rest F up to 16; all F is empty).
QString AdditionalDigitsOf(const TypeStatusRequest& type, const QList<EntryShown>& values,
                           const StatusRequestContext& context);

// --- TR_STAT rows ---
struct StatusRequestValues {
    QString Component; // code, empty when not in use
    QString Type;
    QString Period;
    QString AdditionalDigits;
};
// Raises StoreError; a missing row gives empty values.
StatusRequestValues ReadStatusRequest(FolderDatabase& db, int key, int index);
// The row of the key and index with Status 0.
void WriteStatusRequest(FolderDatabase& db, int key, int index, const StatusRequestValues& v);
// Period, Component, Type and Additional_Digits of the key's 20 rows emptied, Status 0.
void ClearStatusRequests(FolderDatabase& db, int key);

} // namespace cordavo
