/*
 * Connects the global-settings and planning-data commands of the main window to their dialogs,
 * handing the settings dialog a callback that refreshes the window's MDC menu.
 */
#include "gui/app/GlobalSettingsCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/environment/FormImportPlandor.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireGlobalSettingsCommands(TFormMain* main) {
    const auto open = [main] {
        // Asked at each click, not at wiring, so the command follows the node open then.
        NodeSession* session = CurrentNode();
        if (!session) return;
        ShowGlobalSettings(main, *session,
                           [main](int qmx, int mdc, int config) { main->UpdateMdcMenu(qmx, mdc, config); });
    };
    main->WireCommand(main->Form().mnuGlobal, open);
    main->WireCommand(main->Form().BtnGlobal, open);
    main->WireCommand(main->Form().mnuPlandor, [main] {
        if (NodeSession* session = CurrentNode()) ShowImportPlandor(main, *session);
    });
}

} // namespace cordavo
