#include "gui/app/UploadCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/upload/FormUpload.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireUploadCommands(TFormMain* main) {
    const auto upload = [main] {
        if (NodeSession* node = CurrentNode()) ShowUploadDialog(main, *node);
    };
    main->WireCommand(main->Form().mnuUpload, upload);
    main->WireCommand(main->Form().BtnUpload, upload);
}

} // namespace cordavo
