#include "gui/generate/GenerationCommands.h"

#include "core/app/MainSession.h"
#include "core/app/Translation.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormMain.h"
#include "gui/link/FormAMO.h"
#include "gui/link/LinkConnectionDialog.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormMain.h"

#include <QAction>
#include <QApplication>
#include <QObject>
#include <QScreen>
#include <memory>

namespace cordavo {

namespace {

TGenerationDriver* g_driver = nullptr;

// Owns the driver for the main window's lifetime, so its tables close before the program's ends.
class DriverHolder : public QObject {
public:
    explicit DriverHolder(QObject* parent) : QObject(parent), driver(std::make_unique<TGenerationDriver>()) {
        driver->Sections = NodeGenerationSections();
        g_driver = driver.get();
    }
    ~DriverHolder() override {
        if (g_driver == driver.get()) g_driver = nullptr;
    }
    std::unique_ptr<TGenerationDriver> driver;
};

// The batch runner, centred on the screen, sends zdv.tmp; its answers go to its list and the log. True only
// when the whole batch went out: otherwise the driver tells the user where the batch is.
bool RunTempBatch(TFormMain* main) {
    TFormAMO* runner = main->Windows().Get<TFormAMO>();
    if (const QScreen* screen = runner->screen()) {
        const QRect area = screen->geometry();
        runner->move(qMax(1, (area.width() - runner->width()) / 2),
                     qMax(1, (area.height() - runner->height()) / 2));
    }
    return runner->ExecuteTempBatch() == kAnswerCompleted;
}

// A first generation rebuilds the node's whole cordless set-up in the PBX: the user confirms which node goes
// to which connection. The connection is the one the link uses, else the one chosen last; when neither is
// known yet, the runner asks for it when it connects.
bool ConfirmFirstSend() {
    QString connection = ProgramLink()->ConnectionName;
    if (connection.isEmpty()) connection = LastChosenConnection();
    if (connection.isEmpty()) connection = Translate("wird beim Verbinden gewählt");
    const QString node = CurrentDbName.isEmpty() ? CurrentDbPath : CurrentDbName + " (" + CurrentDbPath + ")";
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.buttons = BtnYes | BtnNo;
    request.defaultButton = BtnNo;
    request.text = Translate("Die Erstgenerierung an die Anlage senden?") + "\r\n" + Translate("Knoten:") +
                   " " + node + "\r\n" + Translate("Verbindung:") + " " + connection;
    return Ui().ShowMessage(request) == BtnYes;
}

// A launch file already asked for the run, so an unattended run sends without the person's confirmation.
bool RunGeneration(TFormMain* main, bool delta, bool askBeforeFirstSend) {
    if (!g_driver) return false;
    TGenerationDriver& driver = *g_driver;
    driver.OutputToPbx = main->Form().mnuPexon->isChecked();
    if (!delta && driver.OutputToPbx && askBeforeFirstSend && !ConfirmFirstSend()) return false;
    BatchesRunAsLinkMacro = main->Form().mnuVonLinkora->isChecked();
    driver.OnShowProgress = [main] { main->ShowProgress(); };
    driver.OnSetProgress = [main](const QString& text, int position) {
        main->SetProgress(text, QString(), position);
    };
    driver.OnHideProgress = [main] { main->HideProgress(); };
    driver.ExecuteTempBatch = [main, &driver](const QString&) {
        const bool sent = RunTempBatch(main);
        driver.SendReport = main->Windows().Get<TFormAMO>()->LastReport();
        return sent;
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = delta ? driver.StartDeltaGeneration() : driver.StartFirstGeneration();
    QApplication::restoreOverrideCursor();
    return done;
}

} // namespace

bool RunGenerationCommand(TFormMain* main, bool delta) {
    return RunGeneration(main, delta, false);
}

TGenerationDriver* MainGenerationDriver() {
    return g_driver;
}

void WireGenerationCommands(TFormMain* main) {
    new DriverHolder(main);
    // Core reads the batch mode from the session, kept in step with the menu item.
    const Ui::TFormMain& form = main->Form();
    BatchesRunAsLinkMacro = form.mnuVonLinkora->isChecked();
    QObject::connect(form.mnuVonLinkora, &QAction::toggled, main,
                     [](bool on) { BatchesRunAsLinkMacro = on; });
    main->WireCommand(form.mnuGenerateNew, [main] { RunGeneration(main, false, true); });
    main->WireCommand(form.BtnGenerateNew, [main] { RunGeneration(main, false, true); });
    main->WireCommand(form.mnuGenerateDelta, [main] { RunGeneration(main, true, true); });
    main->WireCommand(form.BtnGenerateDelta, [main] { RunGeneration(main, true, true); });
}

} // namespace cordavo
