#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's menu command and tool button of the global settings, and the planning-data
// import.
void WireGlobalSettingsCommands(TFormMain* main);

} // namespace cordavo
