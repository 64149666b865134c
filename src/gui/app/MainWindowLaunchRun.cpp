#include "gui/app/MainWindowLaunchRun.h"

#include "core/app/HelpGidCleanup.h"
#include "core/app/LaunchFile.h"
#include "core/app/NetMemberGeneration.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/GenerationSwitches.h"
#include "gui/app/BoardEditorCommands.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "gui/db/ShownRun.h"
#include "platform/ipc/RunningCopies.h"
#include "platform/os/Clock.h"

#include <QApplication>

namespace cordavo {

namespace {

// The main window as the run reaches it: existing() may be null; need() makes it when missing.
struct RunWindow {
    std::function<TFormMain*()> existing;
    std::function<TFormMain*()> need;
    // Without a window: whether the batches go to the PBX, and how the run ends.
    std::function<bool()> outputToPbx;
    std::function<void()> closeWithout;
};

LaunchRunHooks launchHooks(const RunWindow& w) {
    LaunchRunHooks hooks;
    hooks.PlaceMainWindow = [w](int top, int left) {
        TFormMain* form = w.need();
        // Shown first: the first show places the window as the settings say.
        if (!form->isVisible()) form->show();
        form->move(left, top);
    };
    hooks.HideMainWindow = [w] {
        if (TFormMain* form = w.existing()) form->hide();
    };
    hooks.CloseMainWindow = [w] {
        if (TFormMain* form = w.existing())
            form->close();
        else
            w.closeWithout();
    };
    hooks.OpenNodeDatabase = [](const QString& name) {
        // A launch-file run has nobody at the screen: a missing node folder is told, its row kept.
        ShownRun run;
        return OpenNodeDatabase(Program(), {name, Ui().IsInteractive(), CurrentNode(), &run.watch}, run.fb);
    };
    hooks.Generate = [w](bool first, bool v3ToV7) {
        // The batch runner that sends to the PBX belongs to the main window.
        TFormMain* form = w.existing();
        if (!form && w.outputToPbx()) form = w.need();
        if (form) return RunGenerationCommand(form, CurrentNode(), !first, v3ToV7);
        return RunUnattendedGeneration(CurrentNode(), !first, v3ToV7);
    };
    hooks.GenerateNetwork = [](const QString& netName, const QString& databaseName, bool first,
                               const QString& fileName, bool wabeCommands) {
        GenerationRequest request;
        request.Fb = UserFeedback();
        request.Switches = GenerationSwitchesOf(Program());
        // The folder a whole-network run named; not the store, nor a file the program holds (the launch
        // file is the one this run's command line names).
        QString launchFile;
        GetSwitchValue("/SilentMode", launchFile);
        const QString refused =
            fileName.isEmpty() ? QString() : LaunchTargetRefusal(fileName, GetWorkDir() + launchFile, true);
        if (!refused.isEmpty()) {
            request.Fb.Error(refused, false);
            return false;
        }
        return SilentGenerateNetMember(Program(), netName, databaseName, first, fileName, wabeCommands,
                                       request)
            .ok;
    };
    // The other build does not know the network upload: its run ends with the unknown command.
    if (!Program().Profile().IsOlderBuild())
        hooks.UploadNetwork = [](const QString& netDir) {
            Feedback fb; // unattended: nothing is asked, every message is a line of the run
            return RunDueMembers(netDir, CurrentClock().Now(), fb);
        };
    hooks.OpenDialog = [w](const QString& name) {
        if (name == QLatin1String("MODULES")) return OpenBoardEditor(w.need());
        return false;
    };
    return hooks;
}

} // namespace

LaunchRunHooks MainWindowLaunchHooks(TFormMain* form) {
    const auto window = [form] { return form; };
    return launchHooks({window, window, [] { return true; }, [] {}});
}

void InstallLaunchRun(TFormMain* form, const QStringList* startMessages, LaunchRunResult* outcome) {
    form->RunLaunchFileHandler = [form, startMessages, outcome] {
        if (Program().IsSwitchSet(Switch::SilentMode))
            form->SplashPending = false; // no splash exists in this mode
        const LaunchRunResult result =
            RunLaunchFile(QApplication::arguments().mid(1), MainWindowLaunchHooks(form),
                          startMessages ? *startMessages : QStringList());
        if (outcome && result.ran) *outcome = result;
    };
}

LaunchRunHost::LaunchRunHost(const QStringList* startMessages, LaunchRunResult* outcome)
    : startMessages_(startMessages), outcome_(outcome) {
    start_.Create(QStringLiteral("ZDV"));
}

LaunchRunHost::~LaunchRunHost() {
    window_.reset();
    if (!closed_) InstallNodeDbWindow({});
}

void LaunchRunHost::Start() {
    copies_ = std::make_unique<RunningCopies>();
    copies_->Listen(
        [this](const QString& sender, int command) {
            if (!copies_ || sender == copies_->Id()) return;
            // Not inside the channel's own call: showing the window replaces the channel.
            QMetaObject::invokeMethod(
                this, [this, command] { received(command); }, Qt::QueuedConnection);
        },
        [](const QString& text) { StartTrace(text); });
    // The node opening tells the window what it opened; kept for a window made later.
    NodeDbWindow shown;
    shown.UpdateMdcMenu = [this](int version, int mdc, int config) { mdc_ = {true, version, mdc, config}; };
    InstallNodeDbWindow(shown);
    start_.FirstShow({}, [this] { run(); });
}

TFormMain* LaunchRunHost::NeedWindow() {
    if (window_) return window_.get();
    StartTrace("Launch: main window made");
    copies_.reset(); // the window listens itself
    InstallNodeDbWindow({});
    window_ = std::make_unique<TFormMain>(start_);
    connect(window_.get(), &TFormMain::Closed, this, [this] {
        closed_ = true;
        Q_EMIT Closed();
    });
    if (CurrentNode()) {
        window_->SetDatabaseState(true);
        if (mdc_.known) window_->UpdateMdcMenu(mdc_.version, mdc_.mdc, mdc_.config);
    }
    return window_.get();
}

LaunchRunHooks LaunchRunHost::Hooks() {
    return launchHooks({[this] { return Window(); }, [this] { return NeedWindow(); },
                        [this] { return start_.Settings().OutputToPbx; }, [this] { close(); }});
}

void LaunchRunHost::run() {
    const LaunchRunResult result =
        RunLaunchFile(Program().Arguments, Hooks(), startMessages_ ? *startMessages_ : QStringList());
    if (outcome_ && result.ran) *outcome_ = result;
}

void LaunchRunHost::close() {
    if (window_) {
        window_->close();
        return;
    }
    if (closed_) return;
    closed_ = true;
    StartTrace("FormClose");
    start_.SaveStateOnExit({});
    StopHelpGidCleanup();
    copies_.reset();
    InstallNodeDbWindow({});
    Q_EMIT Closed();
}

void LaunchRunHost::received(int command) {
    if (closed_) return;
    if (command == CopyShow) NeedWindow();
    if (window_)
        window_->HandleBroadcast(command);
    else if (command == CopyClose)
        close();
}

} // namespace cordavo
