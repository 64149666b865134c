#pragma once

class QWidget;

namespace cordavo {

// Turns the texts of a form from the language they were last shown in into the current UI language
// (RetranslateText): the window title (not of the main window and the batch runner), and of every widget and
// action the form holds: tool tips, texts of buttons, check and radio boxes and labels, group-box titles, tab
// titles, menu item texts and status tips. Edit contents, list, combo and grid items are left to the dialogs.
// Every dialog calls it when it is shown; SetLanguage's caller calls it for the main window.
void TranslateControls(QWidget* form);

} // namespace cordavo
