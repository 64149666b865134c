#pragma once

namespace cordavo {

class TFormMain;
class TGenerationDriver;

// Connects the main window's first- and delta-generation commands (menu items and tool buttons) to the
// single-node generation, with the main window's output mode, batch mode, progress display and batch runner.
void WireGenerationCommands(TFormMain* main);

// Runs the first (delta false) or delta generation as the main window's command does; true when the batch
// was written and handed on.
bool RunGenerationCommand(TFormMain* main, bool delta);

// The main window's generation driver (made by WireGenerationCommands).
TGenerationDriver* MainGenerationDriver();

} // namespace cordavo
