#pragma once
#include "core/base/CommandResult.h"

#include <QString>

namespace cordavo {

// A subscriber gets a new call number: the row is renamed and, when the PBX knows the subscriber, the
// commands that rename it there go to the node's DELTA.ZDV with it, as one change.

// The new number as the dialog checks it before it closes. subscriberWabe: the editor's dial-plan group.
struct NewCallNumberVerdict {
    bool accepted = false;
    QString message;        // translated; empty when accepted
    bool clearEdit = false; // the edit is emptied (a number of value zero)
};
NewCallNumberVerdict CheckNewCallNumber(const QString& nodeFolder, const QString& text, bool virtualNumbering,
                                        const QString& subscriberWabe);

// The subscriber has a row and its board exists: only then is a new number asked for.
bool CanChangeCallNumber(const QString& nodeFolder, const QString& number);

struct CallNumberChange {
    QString oldNumber;
    QString newNumber;
    bool virtualNumbering = false; // the overlapping numbering plan: templates and station counts follow it
};

// What became of the change.
enum class CallNumberOutcome {
    Changed,
    NotFound, // the subscriber or its board is missing: nothing to do, nothing said
};

// Renames the subscriber: Rufnummer; with Status above 0 the journal templates (master 55, slave 60; under
// virtual numbering 56/61 when the new number's station row was made, 57/62, 58/63 when the old number's
// went) and the station counts; a deregistration subscriber's number also becomes its board's DEREG_NR;
// GLOBAL gets status 2 and a generated board 8. Refused on a read-only node; any failure leaves rows, counts
// and journal as they were; a new number that has a row already is refused with its message.
Result<CallNumberOutcome> ChangeCallNumber(const QString& nodeFolder, bool readOnly,
                                           const CallNumberChange& change);

} // namespace cordavo
