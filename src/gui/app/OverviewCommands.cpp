#include "gui/app/OverviewCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "gui/views/FormShowPorts.h"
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
    // ShowBaseStationOverview
    const auto ports = [main] {
        if (NodeSession* session = CurrentNode())
            ShowPortsOverview(main, *session,
                              [main, session] { return RunBSStandortDeltaCommand(main, session); });
    };
    main->WireCommand(main->Form().mnuViewBasestations, ports);
    main->WireCommand(main->Form().BtnShowBasestations, ports);
}

} // namespace cordavo
