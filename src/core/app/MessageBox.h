#pragma once
#include "platform/ui/UserInterface.h"

#include <QString>

namespace cordavo {

// Kinds of the central message box.
enum MsgKind : int { MsgWarning = 0, MsgError = 1, MsgInformation = 2, MsgConfirmation = 3 };

// Button codes ShowMsg returns (the classic message-box codes every caller compares with).
enum MsgResult : int { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

// The central message box. buttons is a set of MessageButton bits, reduced to one of the classic button
// styles: Yes (+Cancel) gives Yes/No(/Cancel), else Cancel gives OK/Cancel, else Abort gives
// Abort/Retry/Ignore, anything else OK. The caption follows the kind and the UI language; with the English UI
// the text is first translated when translate is true. Texts over 999 characters are cut to 998. A kind
// outside 0..3 shows nothing and gives IdCancel.
int ShowMsg(const QString& text, int kind, int buttons = BtnOk, bool translate = true);

// A Yes/No question through ShowMsg's box whose default answer is No; true for Yes.
bool AskMsgDefaultNo(const QString& text);

// germanText with the German UI, englishText with the English one, through ShowMsg with OK, untranslated.
void ShowBilingualMsg(const QString& germanText, const QString& englishText, int kind);

// Brings the program in front of whatever window has the focus.
void BringAppToFront();

// Text of a file error code (100..106 known, others "E/A-Error <code>").
QString IoErrorText(int code);

} // namespace cordavo
