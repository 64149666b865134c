#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's card-data format commands: the upgrade ("DB-Upgrade"), its undo and the
// card-data command optimiser.
void WireQmxUpgradeCommands(TFormMain* main);

// The "DB-Upgrade" command: says when the database is current already, then checks and offers the upgrade; an
// unusable database returns the main window to the no-database state.
void DBUpgradeMnuClick(TFormMain* main);

} // namespace cordavo
