#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's commands of the board tools that need no editor around them (the overload
// analysis of history files).
void WireBoardToolCommands(TFormMain* main);

} // namespace cordavo
