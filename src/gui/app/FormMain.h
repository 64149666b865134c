#pragma once
#include "core/app/DebugLog.h"
#include "core/app/MainCommands.h"
#include "core/base/Settings.h"
#include "gui/app/MainStart.h"
#include "gui/base/MainWindowItems.h"
#include "gui/base/WindowOwner.h"
#include "platform/ipc/RunningCopies.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/WorkerRun.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

namespace Ui {
class TFormMain;
}

class QAction;
class QTimer;
class QToolButton;

namespace cordavo {

class TFormInit;
class TFormInfo;
class TFormStart;
class TVer;
class THelpWindow;

// The main window: one tool bar high, with the main menu. It holds the session state, switches the enabling
// of every command between the start, no-database, database and read-only states, and opens every other
// window.
class TFormMain : public QMainWindow, public MainWindowItems {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    // A window made during a run whose start-up work (start) is done already: it shows the state of that
    // work and does not run it again. start outlives the window.
    explicit TFormMain(MainStart& start, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Enabling states: the window keeps its state and shows every command as the main command table says.
    void ZDVInit();
    void SetNoDatabaseState();
    void SetDatabaseState(bool selected);

    // The user holds a PBX session while either log-off button is enabled.
    bool PbxSessionOpen() const override;
    void VerbindungSchliessenClick();
    // Button states after the session was opened (the link part belongs to the log-on command).
    void SetSessionOpenedState();
    // The tool bar's connection text follows the link: shown while the link is active, the user holds a
    // session or the last one was lost.
    void ShowLinkState();

    // The MDC item of the main menu for the current database's GLOBAL values (boardConfig is not used).
    void UpdateMdcMenu(int cordlessVersion, int mdcSwitch, int boardConfig);
    // The terminal is shown or closed: sending and editing a batch are off meanwhile.
    void SetTerminalShown(bool shown) override;

    // The open node's version limits into its session; false (reported) on a database error.
    bool LoadVersionLimits();

    void SetOutputMode(bool toFile) override;
    void BringToFront() override;
    void ChangeSendAMO(bool direct);

    // Progress display in the tool bar.
    void ShowProgress();
    void SetProgress(const QString& text, const QString& suffix, int position);
    void HideProgress();
    void ShowGeneratedNode(const QString& nodeName);
    void HideGeneratedNode();

    // Long work of a command (a generation) beside the window's thread, one at a time. The window keeps
    // painting meanwhile and takes no other command; BtnStopWork asks the work to stop. Returns when the work
    // has ended (a local event loop): the caller checks that the window still exists. False, without
    // running it, while other work runs. Closing the window abandons the work and closes it when it ended.
    bool RunLongWork(const std::function<void()>& job);
    bool LongWorkRunning() const { return work_.IsRunning(); }
    void StopLongWork();
    // Runs too when the stop button is pressed (stops what the work waits for, such as a batch run).
    std::function<void()> OnStopLongWork;

    // Settings file.
    void ReadIni();
    void WriteIni();
    void LoadLanguageSetting();
    // Makes 0 (German) or 1 (English) the UI language and shows the main window in it.
    void SetLanguage(int language);

    void SaveStateOnExit();
    // True once the shutdown save has run or is about to run; it must run once per process.
    bool StateSaved = false;
    // The version names and lists the dialogs offer: from the first show to the shutdown save.
    const TVer* VersionLists() const { return start_->VersionLists(); }

    // Help and about.
    void ShowAbout();
    void ShowIntroduction();
    // The help system at its contents page.
    void ShowHelpContents();

    // Commands: a menu item or tool button is enabled when its state allows it and a handler is connected.
    // Commands whose windows are built elsewhere are connected by their owners through WireCommand with the
    // form's own members (Form().mnuX). Every handler runs through RunCommand: what it raises is reported.
    void WireCommand(QAction* item, std::function<void()> handler);
    void WireCommand(QToolButton* button, std::function<void()> handler);
    // The form's controls, for the owners that wire their commands.
    Ui::TFormMain& Form() const { return *ui; }
    bool IsCommandWired(const QString& name) const;
    // Every menu item and tool button that is a command, by object name (for tests and tracing).
    QStringList CommandNames() const;
    // The command of that name: its action (a menu's action) or tool button; null for an unknown name.
    QObject* Command(const QString& name) const;
    QAction* Action(const QString& name) const override;
    QToolButton* Button(const QString& name) const;
    // The names the command table and the tool icons use. Each must name a command of the form, and every
    // command of the form must be in the command table; the constructor refuses to build a window otherwise.
    static QStringList NamesInTables();
    // Throws std::logic_error naming each of names that is not a command of the form.
    void CheckCommandNames(const QStringList& names) const;
    // Whether the command's widget or item is enabled on screen.
    bool IsCommandEnabled(const QString& name) const;

    // Running copies and the other build.
    // A message of another running copy; this copy's own broadcast is dropped.
    void BroadcastReceived(const QString& sender, int command);
    // Show, hide or close this copy (CopyShow, CopyHide, CopyClose); other commands do nothing.
    void HandleBroadcast(int command);
    // Saves the state, starts the other build (exeName in the program folder) and closes this copy, whether
    // the start succeeded (true) or not.
    bool StartSiblingProgram(const QString& exeName);
    const RunningCopies& Copies() const { return copies_; }

    // Utility commands of the settings and PBX menus.
    void mnuWorkingDirClick();
    void mnuAnmeldClick();
    void PrinterSetup();
    void DebugLogClick();
    void mnuOptofflineClick();
    void mnuTestClick();
    // One line to the debug log while it is on.
    void DebugOut(const QString& text);
    // The developers' test window.
    void itmDevOnlyClick();

    QString LastCallNumber;
    bool DebugLogEnabled = false;
    bool OfflineMode = false;
    bool TestMode = false;
    bool SplashPending = false;
    // Run after the first show has finished (the launch-file run).
    std::function<void()> RunLaunchFileHandler;
    // An unattended run: the start-up work of the first show without showing the window; it is shown later
    // only when the launch file places it.
    void StartUnshown();

    QTimer* Timer = nullptr;

    // The secondary windows: made once, kept and released by the main window.
    WindowOwner& Windows() { return windows_; }

Q_SIGNALS:
    // The main window was closed: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormPaint();
    void FormResize();
    void FormClose();
    void TimerTimer();
    void WmRunLaunchFile();
    void mnuEndClick();
    void ListenToCopies();
    void WireUtilityCommands();
    void copyTrace(const QString& literal);

    // Shows every command as the command table says for the window's state.
    void applyCommands();
    void applyCommand(const QString& name);
    void setHover(bool& hover, bool on);
    int toolBarHeight() const;
    void wireCommand(QObject* command, std::function<void()> handler);
    // A command chosen while long work runs is refused with a beep.
    bool refusedDuringWork();

    std::unique_ptr<Ui::TFormMain> ui;
    std::unique_ptr<MainStart> ownStart_;
    MainStart* start_;
    bool FirstShowDone = false;
    TFormMain(MainStart* start, QWidget* parent);
    // What the window shows of the start-up work.
    void showStartState();
    void showLanguage();
    void showTitle(const QString& title);
    void showSendMode(bool direct);
    void applySettings(const MainSettings& settings);
    void shownSettings(MainSettings& settings) const;
    // The tool buttons' glyphs and the translated texts wait for the first show in an unattended run.
    bool decorationPending_ = false;
    void decorate();
    MainWindowState state_;
    QSet<QString> wired_;
    QPointer<THelpWindow> help_;
    RunningCopies copies_;
    DebugLogFile debugLog_;
    WindowOwner windows_{this};
    bool closeAfterWork_ = false;
    bool drivesNodeSelection_ = false; // this window installed the node selection's hooks
    // Last member: the work is abandoned and awaited before anything it may touch goes.
    WorkerRun work_;
};

} // namespace cordavo
