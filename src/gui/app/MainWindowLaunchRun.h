#pragma once
#include "core/app/LaunchRun.h"
#include "gui/app/MainStart.h"

#include <QObject>
#include <memory>

namespace cordavo {

class RunningCopies;
class TFormMain;

// The unattended run's hooks of the main window: placement, hiding, closing, the node database and the
// single-node generation. The network generation and the editors are plugged in as they exist.
LaunchRunHooks MainWindowLaunchHooks(TFormMain* form);
// Installs the run as the main window's handler of its first-show message. startMessages: what the program
// said before the run; outcome receives the run's result (both may be null).
void InstallLaunchRun(TFormMain* form, const QStringList* startMessages = nullptr,
                      LaunchRunResult* outcome = nullptr);

// An unattended run: the start-up work without a window, then the launch file. The main window is made only
// when the run needs it (the file places it, an editor is opened, the batch goes to the PBX through the
// runner), at that moment and with the start-up work taken over as done; a run that needs none makes none.
class LaunchRunHost : public QObject {
    Q_OBJECT
public:
    // startMessages: what the program said before the run; outcome receives the run's result (both may be
    // null, and must outlive the host).
    LaunchRunHost(const QStringList* startMessages, LaunchRunResult* outcome);
    ~LaunchRunHost() override;
    // The first show's work; the run follows from the event loop.
    void Start();
    // The main window, null until the run needed it.
    TFormMain* Window() const { return window_.get(); }
    TFormMain* NeedWindow();
    LaunchRunHooks Hooks();

Q_SIGNALS:
    // The run is over and the state saved: the program ends.
    void Closed();

private:
    void run();
    void close();
    void received(int command);

    MainStart start_;
    std::unique_ptr<TFormMain> window_;
    // Until the window listens itself.
    std::unique_ptr<RunningCopies> copies_;
    const QStringList* startMessages_;
    LaunchRunResult* outcome_;
    bool closed_ = false;
    // What the node opening showed before there was a window.
    struct MdcShown {
        bool known = false;
        int version = 0, mdc = 0, config = 0;
    } mdc_;
};

} // namespace cordavo
