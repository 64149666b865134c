/*
 * Carries the program from start to shutdown around one settings copy, with the window taking part
 * only through callbacks that may be empty. Create opens the trace and sets the language,
 * FirstShow then reads the settings and prepares folders, version lists and send mode, and
 * SaveStateOnExit writes everything back. Writing starts from the copy ReadIni filled, so reading
 * has to come first.
 */
#include "gui/app/MainStart.h"

#include "core/app/HelpGidCleanup.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/generate/Versions.h"
#include "core/trace/TracePoints.h"
#include "gui/app/LinkWindows.h"
#include "platform/files/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

namespace cordavo {

void StartTrace(const QString& text) {
    if (Program().IsSwitchSet(Switch::Trace)) TraceLine(text);
}

QRect MainScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024 by 768 area stands in, so size fitting still has bounds.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

namespace {

// Calls a callback only if it is set; calling an empty std::function would throw.
template <typename F, typename... Args> void step(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}
} // namespace

MainStart::MainStart() = default;

MainStart::~MainStart() {
    StopHelpGidCleanup();
}

void MainStart::Create(const QString& caption) {
    // A later window may call this again; the flag keeps the trace log from being started twice.
    if (created_) return;
    created_ = true;
    if (Program().IsSwitchSet(Switch::Trace)) {
        const QString workDir = GetWorkDir();
        const QDateTime now = QDateTime::currentDateTime();
        StartTraceLog(workDir + "zdvlog23.txt", "Start " + QCoreApplication::applicationFilePath() + " - " +
                                                    now.toString("dd.MM.yyyy") + " " +
                                                    now.toString("HH:mm:ss"));
        StartTrace("TFormMain.FormCreate");
        StartTrace(caption + "  Application.Handle = " + QString::number(QCoreApplication::applicationPid()));
    }
    Feedback fb = UserFeedback();
    SetLanguage(Program().Settings().LanguageSetting(), fb);
}

bool MainStart::FirstShow(const Window& window, const std::function<void()>& runLaunchFile) {
    StartTrace("TFormMain.FormShow, FormMain23.Handle=" + window.Handle);
    // Queued on the application object, so the launch file runs from the event loop after
    // FirstShow has returned.
    const auto queueRun = [runLaunchFile] {
        if (runLaunchFile) QMetaObject::invokeMethod(qApp, runLaunchFile, Qt::QueuedConnection);
    };
    step(window.StartState);
    Program().Settings().AddDefaults();
    StartTrace("TFormMain.ZDVInit done");
    // Comes after AddDefaults, so the read already finds the defaults in place.
    ReadIni(window.PlaceWindow);
    StartTrace("TFormMain.ReadIni done");
    MakePrtklDir();
    StartTrace("MakePrtklDir done");
    versionLists_ = std::make_unique<TVer>(Program());
    StartTrace("TVer.create done");

    QString error;
    // Three cases: a terminal server without a data folder seeds one, a terminal server that has
    // one does nothing here, and any other start handles the first-run marker.
    if (Program().IsSwitchSet(Switch::TerminalServer) && !PathExists(WorkDataDir())) {
        step(window.ShowStatus,
             Translate(
                 "Erstaufruf der benutzereigenen Cordavo-Datenbank mit WTS.Datenbank wird eingerichtet."));
        const DataFolderSeed seeded = SeedUserDataFolder(true, error);
        step(window.ShowStatus, QString());
        // Leaves before firstShown_ is set, so FirstShown() stays false after a failed set-up.
        if (seeded == DataFolderSeed::CreateFailed || seeded == DataFolderSeed::CopyFailed) {
            ShowMsg(error, MessageKind::Error, BtnOk, false);
            if (Program().IsSwitchSet(Switch::SilentMode)) queueRun();
            return false;
        }
    } else if (!Program().IsSwitchSet(Switch::TerminalServer)) {
        HandleFirstRunMarker();
    }

    // Older-generation mode is the switch's: the newer program started with /V30 has it too.
    programTitle_ = BuildProfile::TitleFor(Program().IsSwitchSet(Switch::OlderGeneration));
    step(window.ShowTitle, programTitle_);
    // The batches go out as a link macro until the user chooses otherwise.
    step(window.ShowSendMode);
    // The send mode is reset in three places, the settings copy, the running program and the
    // stored value, so that they agree at each start.
    settings_.SendDirect = false;
    Program().BatchesRunAsLinkMacro = true;
    Program().Settings().WriteInteger("Properties", "AMOSTAPEL", 0);
    StartTrace("TFormMain.ChangeSendAMO done");
    BringAppToFront();
    firstShown_ = true;
    StartTrace("TFormMain.FormShow done");
    // WM_RUN_LAUNCH_FILE: runs once the show has finished.
    queueRun();
    StartHelpGidCleanup();
    // The trace settings offer the line card's trace points of the program folder.
    QString traceError;
    // A message can come with a successful load too, so both are checked; neither stops the start.
    if (!LoadTracePoints(Program().ProgramFolder() + "TracePoints.txt", &traceError) || !traceError.isEmpty())
        ShowMsg(traceError, MessageKind::Error, BtnOk, false);
    return true;
}

void MainStart::ReadIni(const std::function<void(MainSettings&)>& apply) {
    settings_ = Program().Settings().ReadMain();
    step(apply, settings_);
    // Fitted after apply, so sizes changed by the callback are fitted as well.
    const QSize runner =
        FitWindowSize(settings_.BatchRunnerWidth, settings_.BatchRunnerHeight, {400, 330}, MainScreenRect());
    settings_.BatchRunnerWidth = runner.width();
    settings_.BatchRunnerHeight = runner.height();
    ReloadWorkingDir();
}

void MainStart::WriteIni(const std::function<void(MainSettings&)>& fromWindow) {
    // Without a window the sizes stay as they were read: nobody moved one.
    MainSettings s = settings_;
    // Only index 1 is stored as 1; an index of 2, for example, is written as 0.
    s.Language = Program().LanguageIndex == 1 ? 1 : 0;
    step(fromWindow, s);
    // Comes after fromWindow, so the sizes and polling last stored by the link windows replace the
    // older values in this copy, which would otherwise overwrite them.
    KeepLinkWindowSettings(s);
    Program().Settings().WriteMain(s);
}

void MainStart::SaveStateOnExit(const std::function<void(MainSettings&)>& fromWindow) {
    versionLists_.reset();
    WriteIni(fromWindow);
    // The slash is added before comparing because a folder with and without it would count as
    // different. The call is made only when the working directory is the program's own.
    if (GetProgramDir() == WithTrailingSlash(GetWorkingDir())) SaveDBZdvNet();
}

} // namespace cordavo
