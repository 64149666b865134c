/*
 * Opens the two trace windows for the node that is current at the click and hands them callbacks
 * for work done elsewhere, such as the ports overview and the batch runner. Without a node a click
 * does nothing.
 */
#include "gui/app/TraceCommands.h"

#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "gui/app/LinkWindows.h"
#include "gui/trace/FormBSTracer.h"
#include "gui/trace/TraceSettingsDialog.h"
#include "gui/views/FormShowPorts.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireTraceCommands(TFormMain* main) {
    main->WireCommand(main->Form().mnuConfigBSTrace, [main] {
        NodeSession* node = CurrentNode();
        if (!node) return;
        // The tracer's overview: one modeless window of its own, brought back by the next click.
        auto overview = std::make_shared<QPointer<TFormShowPorts>>();
        // The window pointer is shared so that copies of this callback find the same overview, and
        // the QPointer turns null once that window is destroyed. The callback asks for the current
        // node again, as it may have changed since the tracer was opened.
        ShowBSTracer(main, node->Path(), [main, overview](QWidget* tracer) {
            if (NodeSession* open = CurrentNode())
                ShowPortsOverviewModeless(tracer, *overview, *open,
                                          [main] { return RunBSStandortDeltaCommand(main, CurrentNode()); });
        });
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
