#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's board editor commands (menu item and tool button): each opens a new editor on
// the open node, modally, and frees it afterwards.
void WireBoardEditorCommands(TFormMain* main);

// ShowBoardEditor of the main window: the editor on the open node, modally; false when no node is open.
bool OpenBoardEditor(TFormMain* main);

} // namespace cordavo
