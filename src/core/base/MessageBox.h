#pragma once
#include "core/base/Feedback.h"
#include "platform/ui/UserInterface.h"

#include <QString>

namespace cordavo {

// The central message box. buttons is a set of MessageButton bits, reduced to one of the classic button
// styles: Yes (+Cancel) gives Yes/No(/Cancel), else Cancel gives OK/Cancel, else Abort gives
// Abort/Retry/Ignore, anything else OK. Returns the button pressed; a box closed without one answers Cancel
// where it has it, else No, Abort or OK. The caption follows the kind and the UI language; with the English
// UI the text is first translated when translate is true. Texts over 999 characters are cut to 998. A kind
// other than Warning, Error, Information and Confirmation shows nothing and gives BtnCancel.
MessageButton ShowMsg(const QString& text, MessageKind kind, int buttons = BtnOk, bool translate = true);

// A Yes/No question through ShowMsg's box whose default answer is No; true for Yes.
bool AskMsgDefaultNo(const QString& text);

// germanText with the German UI, englishText with the English one, through ShowMsg with OK, untranslated.
void ShowBilingualMsg(const QString& germanText, const QString& englishText, MessageKind kind);

// The feedback of a window or a program start: every notice is shown at once through ShowMsg's box, every
// question asked there, lists go to the error list. Only the edges make it (windows, program start,
// launch-file run); core routines take the Feedback their caller hands in.
Feedback UserFeedback();

// Shows what a run kept in fb (its notices in order) through ShowMsg's box, for a run that had nobody to
// show them to while it ran (a worker's Feedback without OnNotice).
void ShowNotices(const Feedback& fb);

// Brings the program in front of whatever window has the focus.
void BringAppToFront();

// Text of a file error code (100..106 known, others "E/A-Error <code>").
QString IoErrorText(int code);

} // namespace cordavo
