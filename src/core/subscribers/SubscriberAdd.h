#pragma once
#include "core/base/CommandResult.h"
#include "core/subscribers/PortAllocation.h"
#include "core/subscribers/SubscriberAccept.h"

#include <QString>
#include <optional>

namespace cordavo {

class FolderDatabase;
struct UsedPins;

// Adding one subscriber: the checks of a new number, its first values and its row. A new row has Status 0
// and no journal line: the next delta generation creates it in the PBX.

// CreateRegUser: the node's registration subscriber (number GLOBAL.BRQ_REGNR, no board, no port), appended
// when no row holds that number yet (nothing when BRQ_REGNR is blank). Gives the number when it was made.
// Works in the caller's transaction; registry, when given, receives its PBX PIN. Raises StoreError.
QString CreateRegUser(FolderDatabase& db, UsedPins* registry = nullptr);

// UserAccept(1), the checks of a new number on the edits' board: the board checks of the store, the number
// plan (boards' blocks, special numbers, hunting codes, under virtual numbering its virtual node), and no
// live subscriber whose number begins with the new one or that the new one begins with. Empty when the number
// may be added, else the message (translated). Raises StoreError.
QString NewNumberRefusal(const SubscriberAcceptContext& context, const SubscriberEdits& edits);

struct AddOutcome {
    bool added = false;
    bool error = false; // message tells of a database or journal failure, not of a refusal
    QString message;
    QString registrationNumber;  // the registration subscriber made with this one
    QString deregNumber;         // the board's deregistration subscriber made with this one
    QString cordlessPin, pbxPin; // as stored
};

// bAddNewUser: NewNumberRefusal, then as one unit the registration subscriber when the node has none, the new
// row (AppendNewSubscriberRow) and, for the first subscriber of a board with more than 151 ports, the board's
// deregistration subscriber. A refusal or failure leaves the node as it was. Refused on a read-only node.
// registry, when given, receives the new PINs.
AddOutcome AddNewSubscriber(const SubscriberAcceptContext& context, const SubscriberEdits& edits,
                            UsedPins* registry = nullptr);

// Where new subscribers take their values from.
struct NewSubscriberSource {
    int templateId = -1;     // a template of UserTempl; -1: the values of current
    SubscriberEdits current; // the subscriber the editor shows, for its service values
    int dataService = 0;     // the service configuration of new masters (data subscribers switched on)
    int regType = 0;         // registration: 0 dynamic, 1 static
    QString regPin;          // static registration PIN
    bool randomCordlessPins = true;
    bool randomPbxPins = true;
};

// The service values every new subscriber of a run starts from: the template's (refused with "Die
// Schablonen-Daten existieren nicht." when the node's templates do not hold it), else the current
// subscriber's when they are complete, else the node's defaults of GLOBAL. The bulk creation dialog shows its
// source through this too, so that it shows what the run gives. Raises StoreError.
Result<SubscriberEdits> NewSubscriberValues(FolderDatabase& db, const NewSubscriberSource& source);
Result<SubscriberEdits> NewSubscriberValues(const QString& nodeFolder, const NewSubscriberSource& source);

// PrepareNewSubscriber: the edits of number on board and the free port, from the run's values, with a new
// cordless and PBX PIN that used does not hold (derived from the number when the source asks for derived
// PINs and that PIN is free). Empty with reason when no PIN is left.
std::optional<SubscriberEdits> PrepareNewSubscriber(const SubscriberEdits& values, const QString& number,
                                                    int board, const FreePort& port, const UsedPins& used,
                                                    const NewSubscriberSource& source, int pinLength,
                                                    QString& reason);

} // namespace cordavo
