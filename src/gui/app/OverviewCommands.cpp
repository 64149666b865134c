#include "gui/app/OverviewCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/views/FormISS.h"
#include "gui/views/FormShowUser.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireOverviewCommands(TFormMain* main) {
    // ShowUserOverview
    const auto users = [main] {
        if (NodeSession* session = CurrentNode()) ShowUserOverview(main, *session);
    };
    main->WireCommand(main->Form().mnuViewUser, users);
    main->WireCommand(main->Form().BtnShowUser, users);
    // mnISSClick
    main->WireCommand(main->Form().mnISS, [main] {
        if (NodeSession* session = CurrentNode()) ShowIssOverview(main, *session);
    });
}

} // namespace cordavo
