#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's cordless environment command (menu item and tool button) to the environment
// dialog of the open node, with the main window's output mode and batch runner for the key standard set-up.
void WireEnvironmentCommands(TFormMain* main);

} // namespace cordavo
