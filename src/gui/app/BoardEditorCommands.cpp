#include "gui/app/BoardEditorCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/boards/BoardEditor.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireBoardEditorCommands(TFormMain* main) {
    const auto open = [main] {
        if (NodeSession* session = CurrentNode()) ShowBoardEditor(main, *session);
    };
    main->WireCommand(main->Form().mnuBasestations, open);
    main->WireCommand(main->Form().BtnBasestations, open);
}

} // namespace cordavo
