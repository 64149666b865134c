#include "gui/app/OverviewCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/views/FormShowUser.h"
#include "gui/views/FormStat.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireOverviewCommands(TFormMain* main) {
    // ShowUserOverview
    const auto users = [main] {
        if (NodeSession* session = CurrentNode()) ShowUserOverview(main, *session);
    };
    main->WireCommand(main->Form().mnuViewUser, users);
    main->WireCommand(main->Form().BtnShowUser, users);
    // ShowStatistics
    const auto statistics = [main] {
        if (NodeSession* session = CurrentNode()) ShowStatistics(main, *session);
    };
    main->WireCommand(main->Form().mnuStat, statistics);
    main->WireCommand(main->Form().BtnStatistic, statistics);
}

} // namespace cordavo
