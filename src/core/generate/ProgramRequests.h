#pragma once

namespace cordavo {

class TVer;

// Program-wide state the generation area reads, kept together in this one place until the program context
// holds it. None of it belongs to a node or to one generation: the main window, the upgrade dialog and a
// launch-file run set it for whatever generation comes next.

// Set by the upgrade dialog before it starts the generation of a node that belongs to a network: the board
// section then writes the network node table and dial plan in place of the node's own table. The board
// section clears it once it has used it, so later generations of the run write their own node table.
extern bool GenerateForUpgrade;

// Generated batches start with the link's macro prompt while they run as link macros (the main window's
// batch mode; kept here so that core reads the setting, not a menu item).
extern bool BatchesRunAsLinkMacro;

// A first generation started from a launch file with v3ToV7=True also writes the upgrade batch. Never
// cleared.
extern bool V3ToV7Requested;

// The version names and lists the dialogs offer: created when the main window is first shown, freed at the
// end.
extern TVer* VersionLists;

} // namespace cordavo
