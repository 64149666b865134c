#pragma once
#include "core/subscribers/SubscriberAdd.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

// Bulk creation of subscribers on one board: the call numbers of a run (from a start number by count, or a
// range) and the run that adds them one by one, each a whole subscriber of its own.

// At most this many subscribers are created in one run.
inline constexpr int kMaxBulkCount = 127;

// The dialog's numbers are read from the node's tables (nodeFolder); each routine raises StoreError.

// Whether the node's GLOBAL holds every default new subscribers take (CheckGlobalDefaults): missing names
// what is not there; mdcOk, that only data-subscriber values are missing.
struct NodeDefaults {
    bool complete = false;
    bool mdcOk = false;
    QString missing;
};
NodeDefaults CheckNodeDefaults(const QString& nodeFolder);

// SetFirstFreeUser: the proposed start number. A node without live subscribers: "1", the board number as
// three digits (raised while a board's number block occurs in "1" + it) and "00"; else lastCreated, or the
// first live subscriber's number, raised until it is free (IsNumberFree).
QString FirstFreeStartNumber(const QString& nodeFolder, int board, const QString& lastCreated);

// NextFreeStartNumber: the first free number above start.
QString NextFreeStartNumber(const QString& nodeFolder, const QString& start);

// Count mode: adds k free numbers that the list does not hold yet, searching upward from until (a number
// counted up is left-padded with "0" to padWidth); until becomes the last one added.
void AddFreeNumbers(const QString& nodeFolder, QStringList& list, QString& until, int k, int padWidth);

// CheckFreeCapacity: whether count more subscribers fit the board's ports (Comm_Anz - 88, every row of the
// board with a number above 0 counted; with portsAbove151 port 152 stays the deregistration subscriber's).
// When they do not, free is what fits and message the information.
struct CapacityCheck {
    bool fits = true;
    int free = 0;
    QString message;
};
CapacityCheck CheckFreeCapacity(const QString& nodeFolder, int board, int count, bool portsAbove151);

// Range mode: the free numbers from start to end (without leading zeros), at most kMaxBulkCount; message
// (translated) when the range is refused or holds more free numbers than one run creates.
struct RangeNumbers {
    QStringList numbers;
    QString message;
    bool Ok() const { return message.isEmpty(); }
};
RangeNumbers NumbersOfRange(const SubscriberAcceptContext& node, int board, const QString& start,
                            const QString& end);

struct BulkRequest {
    SubscriberAcceptContext node;
    int board = 0;
    QStringList numbers;
    NewSubscriberSource source;
};

struct BulkOutcome {
    int created = 0;
    bool complete = false; // every number of the request was created
    bool error = false;    // the run stopped on a failure rather than a full board
    QString message;       // why the run stopped and how many were created; empty when complete
    QStringList createdNumbers;
};

// The creation run: for each number a free port of the board, a port held by a dummy taken over, else a new
// subscriber prepared and added (AddNewSubscriber). A number that cannot be added ends the run there; every
// subscriber created before it is complete (row, PINs, journal, node marked changed). progress(done) after
// each number.
BulkOutcome CreateSubscribers(const BulkRequest& request, const std::function<void(int)>& progress = {});

} // namespace cordavo
