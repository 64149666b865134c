#include "gui/app/ProgramMain.h"

#include "core/app/MainTables.h"
#include "core/base/Switches.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/link/LinkoraDataModule.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormInit.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/app/MainWindowLaunchRun.h"
#include "gui/app/QtUserInterface.h"
#include "gui/db/FormSaveNetDBState.h"
#include "gui/link/LinkConnectionDialog.h"
#include "linkserver/LinkServer.h"
#include "platform/ui/RuleUserInterface.h"

#include <QApplication>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

// The file version of every program file, found by the about box of any build in the program folder.
extern "C" {
[[gnu::used]] const char cordavoFileVersionMark[] = "CordavoFileVersion=" CORDAVO_VERSION ".0";
}

namespace cordavo {

namespace {
void traceCreated(const char* text) {
    if (Program().IsSwitchSet(Switch::Trace)) TraceLine(text);
}

void traceQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    TraceLine("Qt: " + text);
}

// Qt's font database, made with the application, reads the system's whole font configuration when it is
// destroyed if no text was laid out before. A run that laid out none hands it an empty configuration.
void dropUnreadFontConfiguration() {
    using Create = void* (*)();
    using SetCurrent = int (*)(void*);
    const auto create = reinterpret_cast<Create>(dlsym(RTLD_DEFAULT, "FcConfigCreate"));
    const auto setCurrent = reinterpret_cast<SetCurrent>(dlsym(RTLD_DEFAULT, "FcConfigSetCurrent"));
    if (!create || !setCurrent) return;
    if (void* empty = create()) setCurrent(empty);
}
} // namespace

int ProgramMain(int argc, char** argv, const BuildProfile& profile) {
    QStringList plainArguments;
    for (int i = 1; i < argc; ++i)
        plainArguments << QString::fromLocal8Bit(argv[i]);
    // Answered before any window or display is needed.
    if (IsHelpRequest(plainArguments)) {
        std::fputs(CommandLineHelp(QString::fromLatin1(profile.ProgramName)).toLocal8Bit().constData(),
                   stdout);
        return 0;
    }
    // What the program makes in the working directory (nodes, batches, logs, settings) is the user's alone.
    ::umask(0077);
    // An unattended run's standard error carries its one verdict line: what Qt says goes to the trace.
    const bool silent = IsSwitchArgument(plainArguments, "/SILENTMODE");
    if (silent) qInstallMessageHandler(traceQtMessage);
    // Switches, folders and language of this run; the scope ends after every window is gone.
    ProgramScope program(profile);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Velmora");
    QApplication::setApplicationName("Cordavo");
    QApplication::setApplicationDisplayName("Cordavo");

    QtUserInterface qtUi;
    InstallUserInterface(&qtUi);
    InstallLinkConnectionDialog();

    // Nobody answers an unattended run: from the first message on (working directory, first start, language
    // table, ...) every one is answered by rule and kept for the run's messages and the trace.
    RuleUserInterface silentUi;
    QStringList startMessages;
    LaunchRunResult launchOutcome;
    if (silent) {
        silentUi.SetSink([&startMessages](const QString& line) {
            startMessages << line;
            TraceLine("Start: " + line);
        });
        InstallUserInterface(&silentUi);
    } else {
        InstallSaveStateWindow();
    }

    ParseSwitches(QApplication::arguments().mid(1));
    SetupPrivateDir();

    // The main window owns the other start-up forms; they go with it. Its first paint closes the splash.
    // An unattended run shows neither the splash nor the about box and the introduction: they are not made,
    // nor the main window until the launch file needs it.
    const bool unattended = Program().IsSwitchSet(Switch::SilentMode);
    std::unique_ptr<LaunchRunHost> launchHost;
    std::unique_ptr<TFormMain> formMain;
    if (unattended)
        launchHost = std::make_unique<LaunchRunHost>(&startMessages, &launchOutcome);
    else
        formMain = std::make_unique<TFormMain>();
    if (!unattended) {
        formMain->Windows().Keep(new TFormInit)->show();
        formMain->Windows().Keep(new TFormInfo);
        traceCreated("TFormInfo.FormCreate done");
        formMain->Windows().Keep(new TFormStart);
        traceCreated("TFormStart.FormCreate done");
    }
    // Our link server stands in for the outside one: the link component finds it by name.
    linkserver::RegisterLinkServer();
    TdtmLinkora linkModule(&app);
    traceCreated("TdtmLinkora.FormCreate done");
    TdtmTools toolsModule;
    traceCreated("TdtmTools.FormCreate done");

    // Closing the main window ends the program, whatever other window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    if (unattended) {
        QObject::connect(launchHost.get(), &LaunchRunHost::Closed, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        launchHost->Start();
    } else {
        QObject::connect(formMain.get(), &TFormMain::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
        InstallLaunchRun(formMain.get(), &startMessages, &launchOutcome);
        formMain->show();
    }
    int rc = QApplication::exec();
    // The open node closes with the main window: its driver holds callbacks into the window.
    SetCurrentNode(nullptr);
    if (silent) {
        // Whoever started the run learns from the status and one line how it ended.
        const QString why = LaunchExitLine(launchOutcome);
        if (!why.isEmpty()) std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        if (rc == 0) rc = launchOutcome.ran ? int(launchOutcome.exit) : int(LaunchExit::CommandFailed);
    }
    formMain.reset();
    const bool windowless = launchHost && !launchHost->Window();
    launchHost.reset();
    if (windowless) dropUnreadFontConfiguration();
    // Closed here, not by static destruction, which would run after the store's connection registry is gone.
    CloseLanguageTable();
    InstallUserInterface(nullptr);
    return rc;
}

} // namespace cordavo
