#include "platform/ui/UserInterface.h"

#include "platform/ui/RuleUserInterface.h"

namespace cordavo {

namespace {
UserInterface* g_ui = nullptr;
}

UserInterface& Ui() {
    if (g_ui) return *g_ui;
    static RuleUserInterface fallback;
    return fallback;
}

void InstallUserInterface(UserInterface* ui) { g_ui = ui; }

bool AskYesNo(const QString& caption, const QString& text) {
    MessageRequest r;
    r.kind = MessageKind::Confirmation;
    r.caption = caption;
    r.text = text;
    r.buttons = BtnYes | BtnNo;
    r.defaultButton = BtnYes;
    return Ui().ShowMessage(r) == BtnYes;
}

} // namespace cordavo
