#pragma once
#include "core/subscribers/SubscriberAccept.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class FolderDatabase;
class JournalLines;
class TGenerateParam;
struct UsedPins;

// Deleting subscribers: one (with the slave of a master), all of a board, or all of the node. A deleted row
// keeps its data with 16384 added to Status and the negated number until the delta generation has sent the
// delete commands journalled here (only for rows the PBX knows); each deletion is one unit of rows and
// journal lines.

enum class DeleteKind {
    None,            // no live row of that number
    Registration,    // refused: the node's registration subscriber
    Deregistration,  // refused: a board's deregistration subscriber
    MasterOfDereg,   // refused: its slave is the board's deregistration subscriber
    Slave,           //
    Master,          // a master alone on its port
    MasterWithSlave, // the slave goes with it
};

// What deleting number would do: the refusal or the confirmation question (translated).
struct DeletePlan {
    DeleteKind kind = DeleteKind::None;
    QString number;
    int board = 0;
    int port = 0;
    QString slaveNumber; // MasterWithSlave
    QString refusal;
    QString question;
    bool Refused() const { return !refusal.isEmpty(); }
};
DeletePlan PlanSubscriberDelete(const SubscriberAcceptContext& node, const QString& number);

struct DeletedSubscribers {
    bool deleted = false;
    QString message;     // the failure (nothing changed then)
    QStringList numbers; // the numbers that left the list
};

// Deletes what the plan names (after the user confirmed it): the board record 1 -> 8, the delete commands of
// the rows the PBX knows (a slave's before its master's), the deletion marks, a dummy master the slave leaves
// behind, the board's base-station data or B-channel trace role the subscriber held, GLOBAL flag 2. registry,
// when given, has the PINs released.
DeletedSubscribers DeleteSubscriber(const SubscriberAcceptContext& context, const DeletePlan& plan,
                                    UsedPins* registry = nullptr);

// WriteBoardDeleteCommands and the marks of every live row of the board, then the board's last-port line
// (template 64). GLOBAL flag 2; the board records keep their Status.
DeletedSubscribers DeleteBoardSubscribers(const SubscriberAcceptContext& context, int board);

// WriteDeleteCommandsAll and the marks of every live row of the node; the registration subscriber's row goes;
// the last-port line of every board. GLOBAL flag 2.
DeletedSubscribers DeleteAllSubscribers(const SubscriberAcceptContext& context);

// DeleteRegUserAMO onto lines: the registration subscriber's delete command (47; with virtual numbering 48,
// or 49 when its dial-plan station row went with it) for gen's current number.
void DeleteRegUserAMO(JournalLines& lines, TGenerateParam& gen, const QString& nodeFolder);

} // namespace cordavo
