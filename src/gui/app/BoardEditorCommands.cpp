/*
 * Opens the board editor on the current node from a menu item and a tool button. The editor gets a
 * callback that runs the direct batch command on the same session.
 */
#include "gui/app/BoardEditorCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "gui/boards/BoardEditor.h"
#include "ui_FormMain.h"

namespace cordavo {

bool OpenBoardEditor(TFormMain* main) {
    NodeSession* session = CurrentNode();
    if (!session) return false;
    ShowBoardEditor(main, *session, [main, session] { return RunDirectBatchCommand(main, session); });
    return true;
}

void WireBoardEditorCommands(TFormMain* main) {
    const auto open = [main] { OpenBoardEditor(main); };
    main->WireCommand(main->Form().mnuBasestations, open);
    main->WireCommand(main->Form().BtnBasestations, open);
}

} // namespace cordavo
