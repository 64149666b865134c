#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's board editor commands (menu item and tool button): each opens a new editor on
// the open node, modally, and frees it afterwards.
void WireBoardEditorCommands(TFormMain* main);

} // namespace cordavo
