#include "gui/app/TraceCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/trace/FormBSTracer.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireTraceCommands(TFormMain* main) {
    main->WireCommand(main->Form().mnuConfigBSTrace, [main] {
        if (NodeSession* node = CurrentNode()) ShowBSTracer(main, node->Path());
    });
}

} // namespace cordavo
