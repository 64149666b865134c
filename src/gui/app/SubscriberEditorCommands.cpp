/*
 * Ties three main window controls to one handler that opens the subscriber editor. The node is
 * looked up at the click, and without one nothing happens.
 */
#include "gui/app/SubscriberEditorCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireSubscriberEditorCommands(TFormMain* main) {
    const auto open = [main] {
        if (NodeSession* session = CurrentNode()) ShowUserEditor(main, *session);
    };
    main->WireCommand(main->Form().itmUser, open);
    main->WireCommand(main->Form().itmUserV23, open);
    main->WireCommand(main->Form().BtnUser, open);
}

} // namespace cordavo
