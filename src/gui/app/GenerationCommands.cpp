#include "gui/app/GenerationCommands.h"

#include "core/base/CommandResult.h"
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/generate/BaseStationBatches.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormMain.h"
#include "gui/base/WindowGeneration.h"
#include "gui/link/FormAMO.h"
#include "gui/link/LinkConnectionDialog.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/WorkerRun.h"
#include "ui_FormMain.h"

#include <QAction>
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <functional>
#include <memory>
#include <optional>

namespace cordavo {

namespace {

// The batch runner, centred on the screen, sends zdv.tmp; its answers go to its list and the log. True only
// when the whole batch went out: otherwise the driver tells the user where the batch is.
bool RunTempBatch(TFormMain* main) {
    TFormAMO* runner = main->Windows().Get<TFormAMO>();
    // The user watches the lines and their answers go out and can stop them; an unattended run shows nothing.
    if (!Program().IsSwitchSet(Switch::SilentMode)) {
        runner->show();
        runner->raise();
    }
    if (const QScreen* screen = runner->screen()) {
        const QRect area = screen->geometry();
        runner->move(qMax(1, (area.width() - runner->width()) / 2),
                     qMax(1, (area.height() - runner->height()) / 2));
    }
    main->SetProgress("Der Stapel wird an die Anlage gesendet", QString(), -1);
    return runner->ExecuteTempBatch() == kAnswerCompleted;
}

// A first generation rebuilds the node's whole cordless set-up in the PBX: the user confirms which node goes
// to which connection. The connection is the one the link uses, else the one chosen last; when neither is
// known yet, the runner asks for it when it connects.
bool ConfirmFirstSend(const NodeSession& session) {
    QString connection = ProgramLink()->ConnectionName;
    if (connection.isEmpty()) connection = LastChosenConnection();
    if (connection.isEmpty()) connection = Translate("wird beim Verbinden gewählt");
    const QString node =
        session.Name().isEmpty() ? session.Path() : session.Name() + " (" + session.Path() + ")";
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.buttons = BtnYes | BtnNo;
    request.defaultButton = BtnNo;
    request.text = Translate("Die Erstgenerierung an die Anlage senden?") + "\r\n" + Translate("Knoten:") +
                   " " + node + "\r\n" + Translate("Verbindung:") + " " + connection;
    return Ui().ShowMessage(request) == BtnYes;
}

// Touches the main window from the generation's thread; nothing when the window has gone.
void OnMainWindow(const QPointer<TFormMain>& main, const std::function<void(TFormMain*)>& touch) {
    RunOnAppThread([main, touch] {
        if (main) touch(main);
    });
}

// The main window's output and batch mode, progress display and batch runner for the driver's next batch.
void PrepareDriver(TFormMain* main, TGenerationDriver& driver) {
    driver.OutputToPbx = main->Form().mnuPexon->isChecked();
    Program().BatchesRunAsLinkMacro = main->Form().mnuVonLinkora->isChecked();
    // The generation runs beside the window's thread: what it shows and sends is handed over to it.
    const QPointer<TFormMain> window(main);
    // An unattended run whose main window is not shown has nobody to show the progress to: the generation
    // does not wait for the window's thread to draw it.
    if (Program().IsSwitchSet(Switch::SilentMode) && !main->isVisible()) {
        driver.OnShowProgress = nullptr;
        driver.OnSetProgress = nullptr;
        driver.OnHideProgress = nullptr;
    } else {
        driver.OnShowProgress = [window] { OnMainWindow(window, [](TFormMain* m) { m->ShowProgress(); }); };
        driver.OnSetProgress = [window](const QString& text, int position) {
            OnMainWindow(window,
                         [text, position](TFormMain* m) { m->SetProgress(text, QString(), position); });
        };
        driver.OnHideProgress = [window] { OnMainWindow(window, [](TFormMain* m) { m->HideProgress(); }); };
    }
    driver.ExecuteTempBatch = [window, &driver](const QString&) {
        struct Outcome {
            bool sent = false;
            std::optional<TBatchRunReport> report;
        };
        auto outcome = std::make_shared<Outcome>();
        const bool ran = RunOnAppThread([window, outcome] {
            if (!window) return;
            outcome->sent = RunTempBatch(window);
            outcome->report = window->Windows().Get<TFormAMO>()->LastReport();
        });
        if (!ran) return false;
        driver.SendReport = outcome->report;
        return outcome->sent;
    };
}

// A launch file already asked for the run, so an unattended run sends without the person's confirmation.
bool RunGeneration(TFormMain* main, NodeSession* session, bool delta, bool askBeforeFirstSend,
                   bool upgradeBatch) {
    if (!session || main->LongWorkRunning()) return false;
    TGenerationDriver& driver = NodeGenerationDriver(*session);
    driver.OutputToPbx = main->Form().mnuPexon->isChecked();
    if (!delta && driver.OutputToPbx && askBeforeFirstSend && !ConfirmFirstSend(*session)) return false;
    PrepareDriver(main, driver);
    const QPointer<TFormMain> window(main);
    // A stop during the send stops the batch run; the generation then asks what to keep, as after any
    // incomplete send.
    main->OnStopLongWork = [window] {
        if (!window) return;
        if (TFormAMO* runner = window->Windows().Find<TFormAMO>()) runner->BtnStopClick();
    };
    GenerationRequest request = WindowGenerationRequest();
    request.UpgradeBatch = upgradeBatch;
    bool done = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    main->RunLongWork([&driver, &request, &done, delta] {
        RunCommand([&] {
            done = delta ? driver.StartDeltaGeneration(request) : driver.StartFirstGeneration(request);
        });
    });
    QApplication::restoreOverrideCursor();
    if (window) window->OnStopLongWork = nullptr;
    return done;
}

} // namespace

bool RunGenerationCommand(TFormMain* main, NodeSession* session, bool delta, bool upgradeBatch) {
    return RunGeneration(main, session, delta, false, upgradeBatch);
}

bool RunUnattendedGeneration(NodeSession* session, bool delta, bool upgradeBatch) {
    if (!session) return false;
    TGenerationDriver& driver = NodeGenerationDriver(*session);
    driver.OutputToPbx = false;
    // Nobody watches and nothing else runs meanwhile: no thread to hand the work to, no progress to draw.
    driver.OnShowProgress = nullptr;
    driver.OnSetProgress = nullptr;
    driver.OnHideProgress = nullptr;
    driver.ExecuteTempBatch = nullptr;
    GenerationRequest request = WindowGenerationRequest();
    request.UpgradeBatch = upgradeBatch;
    bool done = false;
    RunCommand(
        [&] { done = delta ? driver.StartDeltaGeneration(request) : driver.StartFirstGeneration(request); });
    return done;
}

namespace {

// A small batch of one node: written and handed on here, the runner showing every line of the send.
bool RunSmallBatch(TFormMain* main, NodeSession* session,
                   const std::function<bool(TGenerationDriver&, GenerationRequest&)>& write) {
    if (!session || main->LongWorkRunning()) return false;
    TGenerationDriver& driver = NodeGenerationDriver(*session);
    PrepareDriver(main, driver);
    bool done = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GenerationRequest request = WindowGenerationRequest();
    RunCommand([&] { done = write(driver, request); });
    QApplication::restoreOverrideCursor();
    return done;
}

} // namespace

bool RunDirectBatchCommand(TFormMain* main, NodeSession* session) {
    return RunSmallBatch(main, session, [](TGenerationDriver& driver, GenerationRequest& request) {
        return GenerateDirectBatch(driver, request, true);
    });
}

bool RunBSStandortDeltaCommand(TFormMain* main, NodeSession* session) {
    return RunSmallBatch(main, session, GenerateBSStandortDelta);
}

void WireGenerationCommands(TFormMain* main) {
    // Core reads the batch mode from the session, kept in step with the menu item.
    const Ui::TFormMain& form = main->Form();
    Program().BatchesRunAsLinkMacro = form.mnuVonLinkora->isChecked();
    QObject::connect(form.mnuVonLinkora, &QAction::toggled, main,
                     [](bool on) { Program().BatchesRunAsLinkMacro = on; });
    auto first = [main] { RunGeneration(main, CurrentNode(), false, true, false); };
    auto delta = [main] { RunGeneration(main, CurrentNode(), true, true, false); };
    main->WireCommand(form.mnuGenerateNew, first);
    main->WireCommand(form.BtnGenerateNew, first);
    main->WireCommand(form.mnuGenerateDelta, delta);
    main->WireCommand(form.BtnGenerateDelta, delta);
}

} // namespace cordavo
