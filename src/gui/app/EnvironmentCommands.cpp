#include "gui/app/EnvironmentCommands.h"

#include "core/db/NodeSession.h"
#include "core/environment/EnvironmentSettings.h"
#include "core/generate/GenerationDriver.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "gui/environment/FormQMXConfig.h"
#include "gui/environment/FormUpgrade.h"
#include "gui/link/FormAMO.h"
#include "platform/store/StoreError.h"
#include "ui_FormMain.h"

#include <QPointer>
#include <QScreen>

namespace cordavo {

namespace {

void OpenEnvironment(TFormMain* main) {
    NodeSession* session = CurrentNode();
    if (!session) return;
    KeyStandardOutput output;
    output.toPbx = main->Form().mnuPexon->isChecked();
    const QPointer<TFormMain> window(main);
    // The batch runner, centred on the screen, runs zdv.tmp and is closed afterwards.
    output.sendTempBatch = [window]() -> int {
        if (!window) return 1;
        TFormAMO* runner = window->Windows().Get<TFormAMO>();
        if (const QScreen* screen = runner->screen()) {
            const QRect area = screen->geometry();
            runner->move(qMax(1, (area.width() - runner->width()) / 2),
                         qMax(1, (area.height() - runner->height()) / 2));
        }
        const int answer = runner->ExecuteTempBatchWithResult();
        runner->close();
        return answer;
    };
    if (!ShowEnvironmentDialog(main, *session, output)) return;
    try {
        const EnvironmentValues stored = LoadEnvironment(session->Path());
        main->UpdateMdcMenu(stored.qmxCode, stored.mdcSwitch, stored.boardConfig);
    } catch (const StoreError&) {
        // The menu keeps its state; the dialog has reported what it stored.
    }
}

// "Upgrade ...": the dialog on the open node, shown modally.
void ShowUpgrade(TFormMain* main) {
    NodeSession* session = CurrentNode();
    if (!session || session->ReadOnly()) return;
    TFormUpgrade dialog(main, *session);
    // Its changes stand once the generation commits them: sent whole, or kept by the user after a send
    // that did not go through.
    dialog.RunFirstGeneration = [main, session] {
        TGenerationDriver& driver = NodeGenerationDriver(*session);
        bool committed = false;
        const auto afterCommit = driver.AfterCommit;
        driver.AfterCommit = [&committed, afterCommit](const QString& batch) {
            committed = true;
            if (afterCommit) afterCommit(batch);
        };
        RunGenerationCommand(main, session, false);
        driver.AfterCommit = afterCommit;
        return committed;
    };
    dialog.AfterUpgrade = [main] {
        main->LoadVersionLimits();
        main->SetNoDatabaseState();
    };
    dialog.ReleaseNode = [] { SetCurrentNode(nullptr); };
    dialog.exec();
}

} // namespace

void WireEnvironmentCommands(TFormMain* main) {
    const auto open = [main] { OpenEnvironment(main); };
    main->WireCommand(main->Form().mnuQMXConfig, open);
    main->WireCommand(main->Form().BtnQMXConfig, open);
    main->WireCommand(main->Form().mnuUpgrade, [main] { ShowUpgrade(main); });
}

} // namespace cordavo
