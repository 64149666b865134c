#include "gui/app/TraceCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/app/LinkWindows.h"
#include "gui/trace/FormBSTracer.h"
#include "gui/trace/TraceSettingsDialog.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireTraceCommands(TFormMain* main) {
    main->WireCommand(main->Form().mnuConfigBSTrace, [main] {
        if (NodeSession* node = CurrentNode()) ShowBSTracer(main, node->Path());
    });
    const auto traceSettings = [main] {
        if (NodeSession* node = CurrentNode())
            ShowTraceSettings(main, node->Path(), node->Name(), node->ReadOnly(),
                              [main] { ShowBatchRunner(main); });
    };
    main->WireCommand(main->Form().mnuConfigTrace, traceSettings);
    main->WireCommand(main->Form().BtnConfigTrace, traceSettings);
}

} // namespace cordavo
