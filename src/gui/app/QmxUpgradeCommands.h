#pragma once
#include "core/base/Feedback.h"
#include "core/db/QMXDatabaseUpgrade.h"

namespace cordavo {

class NodeSession;
class TFormMain;

// Connects the main window's card-data format commands: the upgrade ("DB-Upgrade"), its undo and the
// card-data command optimiser.
void WireQmxUpgradeCommands(TFormMain* main);

// The "DB-Upgrade" command: says when the database is current already, then checks and offers the upgrade; an
// unusable database returns the main window to the no-database state.
void DBUpgradeMnuClick(TFormMain* main);

// The card-data format check of an open node as the windows run it (after a node was chosen, from the
// menu): asks and shows through the user interface; true when the database must not be used.
bool CheckNodeDatabaseVersion(const NodeSession& node);

// What the windows hand the upgrade and its undo for node: the program's link, the UI language, the
// developer switch, the batch folder and the save dialog.
QmxUpgradeRequest QmxUpgradeRequestFor(const NodeSession& node);
// The windows' feedback for the upgrade and its undo: the user's, with the method and target choices asked
// in a box whose buttons carry their own captions (ChoiceDialog).
Feedback QmxUpgradeFeedback();

// A message with caller-given button captions: buttons (MessageButton bits) in the dialog's order (Yes, No,
// OK, Cancel, ...) take the captions one by one. Returns the button pressed; closing the window counts as
// Cancel.
MessageButton ChoiceDialog(const QString& message, MessageKind kind, int buttons,
                           const QStringList& captions);

} // namespace cordavo
