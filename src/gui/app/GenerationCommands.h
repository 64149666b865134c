#pragma once

namespace cordavo {

class NodeSession;
class TFormMain;

// Connects the main window's first- and delta-generation commands (menu items and tool buttons) to the
// single-node generation of the open node (its session's driver), with the main window's output mode, batch
// mode, progress display and batch runner.
void WireGenerationCommands(TFormMain* main);

// Runs the first (delta false) or delta generation of session's node as the main window's command does
// (upgradeBatch: a first generation also writes the upgrade batch); true when the batch was written and
// handed on (false without a session).
bool RunGenerationCommand(TFormMain* main, NodeSession* session, bool delta, bool upgradeBatch = false);

// The same generation of an unattended run that shows no window, its batch going to a file: it runs on the
// calling thread, shows no progress and answers every question by rule.
bool RunUnattendedGeneration(NodeSession* session, bool delta, bool upgradeBatch = false);

// Writes the direct batch of session's node (the base-station port commands of all boards) and sends it or
// saves it by the main window's output mode; true when it was written and handed on.
bool RunDirectBatchCommand(TFormMain* main, NodeSession* session);

// Writes the location batch of session's node (the base stations whose location changed) and sends it or
// saves it by the main window's output mode; true when it was written and handed on.
bool RunBSStandortDeltaCommand(TFormMain* main, NodeSession* session);

} // namespace cordavo
