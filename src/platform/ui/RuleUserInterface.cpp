/*
 * Stands in for a person: it records each request as a line of text, passes the line to the sink
 * if one is set, and returns a fixed answer. RuleAnswer is static and keeps no state, so other
 * code can use the rule without recording anything.
 */
#include "platform/ui/RuleUserInterface.h"

namespace cordavo {

int RuleUserInterface::RuleAnswer(const MessageRequest& request) {
    if (!request.customButtons.isEmpty()) return 0;
    // A default that is not among the offered buttons is ignored.
    if (request.defaultButton != NoButton && (request.buttons & request.defaultButton)) return request.defaultButton;
    for (int b : {BtnOk, BtnCancel, BtnNo, BtnAbort, BtnIgnore})
        if (request.buttons & b) return b;
    // Takes the lowest remaining bit: Yes with Retry (0x24) gives Yes (0x4).
    for (int b = 1; b <= BtnHelp; b <<= 1)
        if (request.buttons & b) return b;
    return BtnOk;
}

void RuleUserInterface::record(const QString& line) {
    messages_ << line;
    if (sink_) sink_(line);
}

int RuleUserInterface::ShowMessage(const MessageRequest& request) {
    record(request.caption.isEmpty() ? request.text : request.caption + ": " + request.text);
    return RuleAnswer(request);
}

QString RuleUserInterface::ChooseFile(const FileRequest& request) {
    record("file choice cancelled: " + request.caption);
    return QString();
}

QString RuleUserInterface::ChooseFolder(const QString& caption, const QString&) {
    record("folder choice cancelled: " + caption);
    return QString();
}

bool RuleUserInterface::PromptText(const QString& caption, const QString& label, QString& value, bool) {
    record("prompt answered empty: " + caption + (label.isEmpty() ? QString() : " - " + label));
    value.clear();
    return false;
}

} // namespace cordavo
