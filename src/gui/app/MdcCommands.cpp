/*
 * Handles one command of the PBX menu: the node is looked up at each click, SwitchMdcOn does the
 * work on it, and its outcome is carried back into the main window's menu.
 */
#include "gui/app/MdcCommands.h"

#include "core/base/MessageBox.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/MdcSwitch.h"
#include "gui/app/FormMain.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireMdcCommands(TFormMain* main) {
    main->WireCommand(main->Form().MenuMdcEinschalten, [main] {
        NodeSession* session = CurrentNode();
        if (!session) return;
        Feedback shown = UserFeedback();
        const MdcSwitchOutcome outcome = SwitchMdcOn(*session, shown);
        // The menu changes only when the switch succeeded.
        if (outcome.switchedOn) main->UpdateMdcMenu(outcome.cordlessVersion, 1, outcome.boardConfig);
    });
}

} // namespace cordavo
