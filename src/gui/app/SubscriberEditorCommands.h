#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's subscriber editor commands (menu items and tool button): each opens a new
// editor on the open node, modally, and frees it afterwards.
void WireSubscriberEditorCommands(TFormMain* main);

} // namespace cordavo
