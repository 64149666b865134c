/*
 * Connects the overview commands of the main window to the windows that show them. Each handler
 * asks for the open node when it is clicked, not when it is wired, so the wiring can be done
 * before a node is open and follows a later change of node.
 */
#include "gui/app/OverviewCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "gui/views/FormISS.h"
#include "gui/views/FormShowBase.h"
#include "gui/views/FormShowPorts.h"
#include "gui/views/FormShowUser.h"
#include "gui/views/FormStat.h"
#include "ui_FormMain.h"

namespace cordavo {

// A menu item and its tool button share one handler, so they cannot drift apart.
void WireOverviewCommands(TFormMain* main) {
    // ShowUserOverview
    const auto users = [main] {
        // Without an open node the command silently does nothing.
        if (NodeSession* session = CurrentNode()) ShowUserOverview(main, *session);
    };
    main->WireCommand(main->Form().mnuViewUser, users);
    main->WireCommand(main->Form().BtnShowUser, users);
    // ShowBoardOverview
    const auto boards = [main] {
        if (NodeSession* session = CurrentNode()) ShowBoardOverview(main, *session);
    };
    main->WireCommand(main->Form().mnuViewBRQ, boards);
    main->WireCommand(main->Form().BtnShowBRQ, boards);
    // mnISSClick
    main->WireCommand(main->Form().mnISS, [main] {
        if (NodeSession* session = CurrentNode()) ShowIssOverview(main, *session);
    });
    // ShowBaseStationOverview
    const auto ports = [main] {
        // The session is also captured by the delta command handed to the overview, so the node
        // must stay open as long as that callback can be called.
        if (NodeSession* session = CurrentNode())
            ShowPortsOverview(main, *session,
                              [main, session] { return RunBSStandortDeltaCommand(main, session); });
    };
    main->WireCommand(main->Form().mnuViewBasestations, ports);
    main->WireCommand(main->Form().BtnShowBasestations, ports);
    // ShowStatistics
    const auto statistics = [main] {
        if (NodeSession* session = CurrentNode()) ShowStatistics(main, *session);
    };
    main->WireCommand(main->Form().mnuStat, statistics);
    main->WireCommand(main->Form().BtnStatistic, statistics);
}

} // namespace cordavo
