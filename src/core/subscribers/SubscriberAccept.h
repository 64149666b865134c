#pragma once
#include "core/subscribers/SubscriberContext.h"
#include "core/subscribers/SubscriberNumberPlan.h"
#include "core/subscribers/SubscriberRecords.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class FolderDatabase;

// The subscriber editor's controls as values: what the user sees and may store.
struct SubscriberEdits {
    QString number;      // the subscriber shown
    QString board;       // StaticOnKrmb, else the board combo's text ("Alle" for all boards)
    QString port;        // StaticPort
    bool master = false; // the port role reads "Master"
    QString name, msn;
    QString cordlessPin; // edtCPIN
    QString pbxPin;      // edtXPin
    QString regPin;      // StaticCordlessPIN
    int regType = -1;    // RegType, -1 none
    QString authClass;
    int dataService = 0; // CmbStnoConfig, -1 none
    int handset = -1;
    int missedCalls = 0;
    int diagnosis = 0; // CmbBKanal
    QString cos1, cos2, lcoss1, lcoss2, lcosd1, lcosd2, rngz2, wabe, vbz;
    QString rngi; // the number edit's text, or the yes/no index as text
    int rngz1 = -1;
    int templateId = -1; // the template the values match or that was chosen, -1 for none ("keine")
    QString ptCap;       // StaticPtCap
    // The board's base-station data entry names a subscriber that does not exist: it is emptied.
    bool dropStaleDataPort = false;
};

// What storing gave. Not stored: message (translated) for a warning titled with the editor's caption and the
// control to focus, or listLines for the error list; the row is as it was.
struct AcceptOutcome {
    bool stored = false;
    QString message;
    QString focus;         // objectName of the field at fault; empty when none
    QStringList listLines; // findings of the whole-table checks, heading first
    // The dial-plan conflict under virtual numbering, for ShowNumberConflict.
    std::optional<NumberConflict> conflict;
    bool error = false; // message is an error (a database or journal failure), not a refusal
    // Stored: the PINs as they are now stored, for the edits.
    QString cordlessPin, pbxPin;
};

// AcceptChanges: the checks for the shown subscriber (UserAccept), then, in one transaction with the node's
// DELTA.ZDV lines, the data-subscriber change, the row (new rows stay new, a generated one gets Status 2 and
// its board 8), the data-port roles of its board with their journal templates, the number-plan and PIN
// checks over the table, and the node's GLOBAL flag 2. Any refusal or failure leaves rows and journal as they
// were. Refused on a read-only node.
AcceptOutcome AcceptSubscriber(const SubscriberAcceptContext& context, const SubscriberEdits& edits);

// CheckNumberOverlaps for the subscriber of the edits in its place (port, master or slave): one line per
// conflict, empty when none.
QStringList NumberPlanConflicts(const SubscriberAcceptContext& context, const SubscriberEdits& edits);

// The store of a new subscriber inside the caller's transaction: the row of edits.number (which USER must
// not hold) appended with Status 0, the registration values and the service values of the edits (those of
// edits.templateId when that template exists), its board flag 8 and GLOBAL flag 2. No checks: the caller
// has run them. Gives the lines of the data-port roles for the journal and the PINs as stored. Raises
// StoreError.
QStringList AppendNewSubscriberRow(FolderDatabase& db, const SubscriberAcceptContext& context,
                                   const SubscriberEdits& edits, QString& cordlessPin, QString& pbxPin);

} // namespace cordavo
