#pragma once
#include "core/base/CommandResult.h"
#include "core/subscribers/SubscriberContext.h"
#include "platform/ui/UserInterface.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace cordavo {

class FolderDatabase;
class JournalLines;
class TGenerateParam;
struct UsedPins;

// Moving a subscriber to another board. A port keeps at most one master and one slave: a master that leaves
// a slave behind is replaced by a dummy subscriber from the node's pool, a slave that leaves a dummy master
// takes the dummy with it, and a free port held by a dummy is taken over. Tables and journal lines of one
// move change as one unit.

// The two dialogs of a move, from the window that starts it.
struct MoveDialogs {
    // The target board among the candidates (the node's other boards); nullopt when the user cancelled.
    std::function<std::optional<QString>(const QStringList& boards)> chooseTargetBoard;
    // The first and last number of a new dummy block; nullopt when the user cancelled.
    std::function<std::optional<std::pair<QString, QString>>()> askDummyBlock;
};

// The node a move works on.
struct MoveNode {
    QString folder;
    bool readOnly = false;
    UsedPins* registry = nullptr; // the editor's used-PIN registries, kept up to date when given
    SubscriberRules rules;
};

// 1 master alone on its port, 2 slave alone (or its master is a dummy), 3 master with a slave, 4 slave of a
// real master, 0 none of these. Live rows only.
int ClassifyMoveCase(FolderDatabase& db, int port, const QString& number, int board);

// Something a move tells the user (translated): a note in a plain box titled with its caption, or, without
// a caption, a box of its kind.
struct MoveNote {
    MessageKind kind = MessageKind::Plain;
    QString caption;
    QString text;
};

// What a move did, for the editor's list, and what it has to tell, in order.
struct MoveOutcome {
    bool moved = false;
    QString deregNumber; // the target board's deregistration subscriber, when the move created it
    QList<MoveNote> notes;
};

// The move of the subscriber number on board and port: the target board is chosen, the case decides the
// steps; every refusal is a note of the outcome and leaves the node as it was (but a dummy block made for
// it). A pool without numbers asks for a block first; only a pool table made then is dropped again when no
// number came of it.
MoveOutcome MoveSubscriber(const MoveNode& node, int port, const QString& number, int board,
                           const MoveDialogs& dialogs);

// The subscriber number takes the master place of port on targetBoard that a dummy holds (a moved subscriber,
// or a new number of the bulk creation): one unit with its journal lines.
CommandResult ReplaceDummyByNewSubscriber(const MoveNode& node, int port, const QString& number,
                                          int targetBoard);

// Deletes the dummy that is the live master of board and port, if there is one, onto the caller's lines
// (template 46 through gen, whose resources are open on the node) and frees its number in the pool. False
// when a statement failed; what came before it stays for the caller's unit to undo.
bool DeleteDummySubscriber(JournalLines& lines, TGenerateParam& gen, FolderDatabase& db,
                           const QString& nodeFolder, int board, int port);

} // namespace cordavo
