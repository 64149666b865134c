#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's overview commands (menu items and tool buttons): each opens its overview on the
// open node, modally.
void WireOverviewCommands(TFormMain* main);

} // namespace cordavo
