#include "gui/app/UploadCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/upload/FormUpload.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireUploadCommands(TFormMain* main) {
    const auto upload = [main] {
        NodeSession* node = CurrentNode();
        if (!node) return;
        ShowUploadDialog(main, *node);
        // The upload may have opened a new node and changed the versions: caption, limits and the
        // generated flag follow the node that is open now.
        if (NodeSession* now = CurrentNode()) {
            now->UpdateNodeGenerated();
            main->LoadVersionLimits();
            main->SetDatabaseState(true);
        }
    };
    main->WireCommand(main->Form().mnuUpload, upload);
    main->WireCommand(main->Form().BtnUpload, upload);
}

} // namespace cordavo
