/*
 * Runs the main window, whose menu items and tool buttons are governed by one state record,
 * state_. Methods that change the database, PBX session, language or hover state edit state_ and
 * then call applyCommands, which asks MainCommandState about each command in the table. The
 * constructor checks the names, wires the handlers and installs the node hooks before FormCreate;
 * the first show then runs the start-up steps through start_, while later shows only re-read the
 * settings. Long jobs run through work_, and meanwhile commands are refused and closing is put
 * off.
 */
#include "gui/app/FormMain.h"

#include "gui/app/CheckCommands.h"

#include "core/app/HelpGidCleanup.h"
#include "core/base/CommandResult.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Settings.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/Versions.h"
#include "core/link/LinkMessages.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "core/trace/TracePoints.h"
#include "gui/app/BoardEditorCommands.h"
#include "gui/app/BoardToolCommands.h"
#include "gui/app/CheckCommands.h"
#include "gui/app/DbSelectCommands.h"
#include "gui/app/EnvironmentCommands.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormInit.h"
#include "gui/app/FormStart.h"
#include "gui/app/GenerationCommands.h"
#include "gui/app/GlobalSettingsCommands.h"
#include "gui/app/LinkWindows.h"
#include "gui/app/MdcCommands.h"
#include "gui/app/NetworkCommands.h"
#include "gui/app/OverviewCommands.h"
#include "gui/app/QmxUpgradeCommands.h"
#include "gui/app/QtTranslations.h"
#include "gui/app/SubscriberEditorCommands.h"
#include "gui/app/ToolIcons.h"
#include "gui/app/TraceCommands.h"
#include "gui/app/UploadCommands.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/ReadOnlyMark.h"
#include "gui/base/TranslateControls.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "ui_FormMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

namespace cordavo {

namespace {

QRect screenRect() {
    return MainScreenRect();
}
} // namespace

TFormMain::TFormMain(QWidget* parent) : TFormMain(nullptr, parent) {}

TFormMain::TFormMain(MainStart& start, QWidget* parent) : TFormMain(&start, parent) {}

// Both public constructors end here. Without a MainStart from the caller the window creates and
// owns one in ownStart_; otherwise it only borrows the caller's, which must outlive the window.
// start_ is initialised from ownStart_, so ownStart_ has to be declared before it in the class.
TFormMain::TFormMain(MainStart* start, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFormMain>()),
      ownStart_(start ? nullptr : std::make_unique<MainStart>()), start_(start ? start : ownStart_.get()) {
    ui->setupUi(this);
    setWindowIcon(QIcon(ProgramLogo(64)));
    // The filter lets eventFilter see the tool bar's paint events, one of the two triggers that
    // end the splash phase.
    ui->Bevel1->installEventFilter(this);

    for (QToolButton* b : ui->Bevel1->findChildren<QToolButton*>()) {
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(27, 27);
    }
    // An unattended run may never show the window: what only the eye needs is made when it is shown.
    decorationPending_ = Program().IsSwitchSet(Switch::SilentMode);
    if (!decorationPending_)
        for (QToolButton* b : ui->Bevel1->findChildren<QToolButton*>())
            b->setIcon(ToolButtonIcon(b->objectName()));
    // Hover pairs: the highlighted button replaces the normal one while the pointer is over it.
    for (QToolButton* b : {ui->BtnLogonOpen, ui->BtnLogonClose, ui->BtnLogoffOpen, ui->BtnLogoffClose})
        b->installEventFilter(this);

    // Every command starts in the state of the form description; it is enabled on screen only once wired. A
    // command missing from the command table would escape the enabling rules: no window is built then.
    CheckCommandNames(NamesInTables());
    for (const QString& name : CommandNames())
        if (!MainCommandNames().contains(name))
            throw std::logic_error("Main window command not in the command table: " + name.toStdString());
    state_.olderBuild = Program().IsSwitchSet(Switch::OlderGeneration);
    // Nothing is wired yet, so this pass leaves plain items and buttons disabled, whatever the
    // state allows. Each WireCommand call below then re-applies the state of its own command.
    applyCommands();

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    // Gives the about box 1.5 seconds on screen at start-up; FormPaint starts the timer and
    // TimerTimer closes the box.
    Timer->setInterval(1500);
    connect(Timer, &QTimer::timeout, this, &TFormMain::TimerTimer);

    connect(ui->BtnStopWork, &QPushButton::clicked, this, &TFormMain::StopLongWork);
    WireCommand(ui->mnuEnd, [this] { mnuEndClick(); });
    WireCommand(ui->mnuInfo, [this] { ShowAbout(); });
    WireCommand(ui->BtnInfo, [this] { ShowAbout(); });
    WireCommand(ui->mnuStart, [this] { ShowIntroduction(); });
    WireCommand(ui->mnuContents, [this] { ShowHelpContents(); });
    WireCommand(ui->BtnHelp, [this] { ShowHelpContents(); });
    WireCommand(ui->mnuGerman, [this] { SetLanguage(0); });
    WireCommand(ui->BtnGerman, [this] { SetLanguage(0); });
    WireCommand(ui->mnuEnglish, [this] { SetLanguage(1); });
    WireCommand(ui->BtnEnglish, [this] { SetLanguage(1); });
    WireUtilityCommands();
    WireLinkCommands(this);
    WireGenerationCommands(this);
    WireBoardEditorCommands(this);
    WireBoardToolCommands(this);
    WireGlobalSettingsCommands(this);
    WireSubscriberEditorCommands(this);
    WireMdcCommands(this);
    WireEnvironmentCommands(this);
    WireTraceCommands(this);
    WireUploadCommands(this);
    WireCheckCommands(this);
    WireOverviewCommands(this);
    WireNetworkCommands(this);

    // What opening a node database does to the main window.
    NodeDbWindow hooks;
    // These hooks capture this, so they must not stay installed longer than the window lives; the
    // destructor takes them out again.
    hooks.SetDatabaseState = [this](bool selected) { SetDatabaseState(selected); };
    hooks.SetNoDatabaseState = [this] { SetNoDatabaseState(); };
    hooks.LoadVersionLimits = [this] { return LoadVersionLimits(); };
    hooks.CloseLinkSession = [this] { VerbindungSchliessenClick(); };
    hooks.UpdateMdcMenu = [this](int version, int mdc, int config) { UpdateMdcMenu(version, mdc, config); };
    // The first main window drives node selection; another one (a test's second window) leaves it alone.
    if (!InstalledNodeDbWindow().SetDatabaseState) {
        InstallNodeDbWindow(hooks);
        drivesNodeSelection_ = true;
    }
    WireDatabaseSelection(this);
    WireQmxUpgradeCommands(this);
    WireDatabaseAdministration(this);
    ListenToCopies();

    FormCreate();
}

TFormMain::~TFormMain() {
    StopHelpGidCleanup();
    // Only the window that installed the hooks replaces them with empty ones. A second window
    // doing so would cut the first one off from node selection.
    if (drivesNodeSelection_) InstallNodeDbWindow({});
}

// ---------------------------------------------------------------------------------------------------------
// Commands

QObject* TFormMain::Command(const QString& name) const {
    // findChild takes a null name as a match for any child of the type, so an empty name is turned
    // away first.
    if (name.isEmpty()) return nullptr;
    if (QAction* a = findChild<QAction*>(name)) return a;
    // A menu is represented by its menuAction, because that action carries the menu's enabled and
    // visible state.
    if (QMenu* m = findChild<QMenu*>(name)) return m->menuAction();
    if (QToolButton* b = findChild<QToolButton*>(name)) return b;
    return nullptr;
}

QStringList TFormMain::CommandNames() const {
    QStringList names;
    // Menus are listed under their own names. The pass over the actions therefore leaves out those
    // that open a menu, along with separators and unnamed actions.
    for (const QMenu* m : findChildren<QMenu*>())
        names << m->objectName();
    for (const QAction* a : findChildren<QAction*>())
        if (!a->objectName().isEmpty() && !a->isSeparator() && !a->menu()) names << a->objectName();
    for (const QToolButton* b : ui->Bevel1->findChildren<QToolButton*>())
        names << b->objectName();
    names.removeDuplicates();
    return names;
}

QAction* TFormMain::Action(const QString& name) const {
    if (QMenu* m = findChild<QMenu*>(name)) return m->menuAction();
    return findChild<QAction*>(name);
}

QToolButton* TFormMain::Button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

void TFormMain::WireCommand(QAction* item, std::function<void()> handler) {
    wireCommand(item, std::move(handler));
}

void TFormMain::WireCommand(QToolButton* button, std::function<void()> handler) {
    wireCommand(button, std::move(handler));
}

void TFormMain::wireCommand(QObject* o, std::function<void()> handler) {
    // A null object or an empty handler is ignored, so the command stays unwired and disabled.
    if (!o || !handler) return;
    QString name = o->objectName();
    if (auto* a = qobject_cast<QAction*>(o)) {
        // The action of a menu is recorded under the menu's name, the name by which Command()
        // finds it again.
        if (a->menu()) name = a->menu()->objectName();
        // The test for running work is made at each trigger, not at wiring time. Every call adds a
        // connection, so wiring the same item twice would run both handlers.
        connect(a, &QAction::triggered, this, [this, handler] {
            if (!refusedDuringWork()) RunCommand(handler);
        });
    } else if (auto* b = qobject_cast<QToolButton*>(o)) {
        connect(b, &QToolButton::clicked, this, [this, handler] {
            if (!refusedDuringWork()) RunCommand(handler);
        });
    }
    wired_.insert(name);
    applyCommand(name);
}

QStringList TFormMain::NamesInTables() {
    QStringList names;
    names << MainCommandNames() << ToolIconNames();
    names.removeDuplicates();
    return names;
}

void TFormMain::CheckCommandNames(const QStringList& names) const {
    // All unknown names are gathered before throwing, so that one exception reports the complete
    // list.
    QStringList unknown;
    for (const QString& name : names)
        if (!Command(name)) unknown << name;
    if (!unknown.isEmpty())
        throw std::logic_error("Main window has no command named " + unknown.join(", ").toStdString());
}

bool TFormMain::IsCommandWired(const QString& name) const {
    if (wired_.contains(name)) return true;
    // Menus and sub-menus only open; they need no handler.
    const auto* a = qobject_cast<const QAction*>(Command(name));
    return a && a->menu();
}

bool TFormMain::IsCommandEnabled(const QString& name) const {
    const QObject* o = Command(name);
    if (const auto* a = qobject_cast<const QAction*>(o)) return a->isEnabled();
    if (const auto* w = qobject_cast<const QWidget*>(o)) return w->isEnabled();
    return false;
}

void TFormMain::applyCommand(const QString& name) {
    // Enabling needs both the state's consent and a handler, while visibility follows the state
    // alone. A command that is visible but not wired is therefore shown greyed. An unknown name
    // fails both casts below and changes nothing.
    const CommandState st = MainCommandState(name, state_);
    QObject* o = Command(name);
    if (auto* a = qobject_cast<QAction*>(o)) {
        // A menu or separator needs no handler; an item does.
        a->setEnabled(st.enabled() && (a->menu() || a->isSeparator() || IsCommandWired(name)));
        a->setVisible(st.visible);
    } else if (auto* b = qobject_cast<QToolButton*>(o)) {
        b->setEnabled(st.enabled() && IsCommandWired(name));
        b->setVisible(st.visible);
    }
}

void TFormMain::applyCommands() {
    for (const QString& name : MainCommandNames())
        applyCommand(name);
}

// ---------------------------------------------------------------------------------------------------------
// Enabling states

void TFormMain::ZDVInit() {
    showStartState();
    Program().Settings().AddDefaults();
}

void TFormMain::showStartState() {
    // Only the start-up fields are set here. The session, MDC, hover and read-only values in
    // state_ keep what they had.
    state_.db = MainDbState::Start;
    state_.olderBuild = Program().IsSwitchSet(Switch::OlderGeneration);
    state_.developer = Program().IsSwitchSet(Switch::Developer);
    state_.bothSubscriberEditors = Program().IsSwitchSet(Switch::BothSubscriberEditors);
    applyCommands();
}

void TFormMain::SetNoDatabaseState() {
    ui->edtDB->setText(Translate("(keine)"));
    // The bare title removes the node name that SetDatabaseState appended.
    setWindowTitle(start_->Title());
    state_.db = MainDbState::NoDatabase;
    applyCommands();
}

void TFormMain::SetDatabaseState(bool selected) {
    const NodeSession* node = CurrentNode();
    // The read-only flag is recalculated even when selected is false, and is false without a
    // current node. In that case the name field, the title and state_.db stay as they are, and
    // only the commands are refreshed.
    state_.readOnly = node && node->ReadOnly();
    if (selected) {
        const QString name = node ? node->Name() : QString();
        ui->edtDB->setText(name);
        setWindowTitle(ReadOnlyTitle(start_->Title() + ": " + name, state_.readOnly));
        state_.db = MainDbState::Database;
    }
    applyCommands();
}

void TFormMain::SetTerminalShown(bool shown) {
    state_.terminalShown = shown;
    applyCommands();
}

// ---------------------------------------------------------------------------------------------------------
// PBX session buttons

bool TFormMain::PbxSessionOpen() const {
    // The answer is read from the buttons, not from state_. Either one of the hover pair may be
    // the one in use, so both are asked.
    return ui->BtnLogoffOpen->isEnabled() || ui->BtnLogoffClose->isEnabled();
}

void TFormMain::SetSessionOpenedState() {
    state_.pbxSession = true;
    // The hover flags belong to the buttons shown before the session opened, so they start afresh.
    state_.hoverLogon = state_.hoverLogoff = false;
    applyCommands();
    ShowLinkState();
}

void TFormMain::ShowLinkState() {
    const TLinkora* link = ProgramLink();
    // A lost session keeps the label visible even when the link is no longer active. The text is
    // only renewed while the label is to be shown; a hidden label keeps its old text.
    const bool shown = link->Active || link->SessionLost || state_.pbxSession;
    if (shown) ui->lblConnection->setText(LinkStateText(*link));
    ui->lblConnection->setVisible(shown);
}

void TFormMain::VerbindungSchliessenClick() {
    TLinkora* link = ProgramLink();
    if (link->Active) {
        link->ReleaseSession();
        link->SetActive(false);
    }
    state_.pbxSession = false;
    state_.hoverLogon = state_.hoverLogoff = false;
    applyCommands();
    if (link) link->SetActive(false);
    ShowLinkState();
    activateWindow();
}

void TFormMain::setHover(bool& hover, bool on) {
    // The reference points to one of the hover fields in state_. Repeated events with the same
    // value end here, without going through the whole command table again.
    if (hover == on) return;
    hover = on;
    applyCommands();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Bevel1 && event->type() == QEvent::Paint && SplashPending) {
        // The zero timer lets FormPaint run from the event loop, not in the middle of the tool
        // bar's painting. Several paints may queue several calls; the first clears SplashPending
        // and the others return at once.
        QTimer::singleShot(0, this, [this] { FormPaint(); });
    } else if (event->type() == QEvent::Enter) {
        // A disabled button gets no pointer events, so only an enabled pair swaps to its highlighted image.
        const auto* button = qobject_cast<QToolButton*>(watched);
        if (watched == ui->BtnLogonOpen && button->isEnabled()) setHover(state_.hoverLogon, true);
        if (watched == ui->BtnLogoffOpen && button->isEnabled()) setHover(state_.hoverLogoff, true);
    } else if (event->type() == QEvent::Leave) {
        // Leaving is taken from the highlighted button, since that one lies under the pointer
        // after the swap. Reacting to the normal button's own leave event could swap the pair back
        // as soon as it is hidden.
        if (watched == ui->BtnLogonClose) setHover(state_.hoverLogon, false);
        if (watched == ui->BtnLogoffClose) setHover(state_.hoverLogoff, false);
    }
    // The event is passed on in every case: the filter watches but swallows nothing.
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Tables of the current database

void TFormMain::UpdateMdcMenu(int cordlessVersion, int mdcSwitch, int /*boardConfig*/) {
    QAction* item = ui->MenuMdcEinschalten;
    item->setCheckable(true);
    // Only the value 1 counts as switched on. With version 2 and switch 0, for example, mdcShown
    // becomes true and mdcOn false, and the item offers to switch MDC on; with version 1 mdcShown
    // is false.
    const bool on = mdcSwitch == 1;
    item->setChecked(on);
    item->setText(on ? Translate("&MDC ist eingeschaltet") : Translate("&MDC einschalten"));
    state_.mdcShown = cordlessVersion > 1;
    state_.mdcOn = on;
    if (const NodeSession* node = CurrentNode()) state_.readOnly = node->ReadOnly();
    applyCommands();
}

bool TFormMain::LoadVersionLimits() {
    // The last call number is dropped before the node is looked up, so it is cleared even when the
    // method then returns false.
    LastCallNumber.clear();
    NodeSession* node = CurrentNode();
    if (!node) return false;
    try {
        node->LoadVersionLimits();
        return true;
    } catch (const StoreError& e) {
        // A store error ends here with a message; the caller learns of it only through the false
        // result.
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Output and batch modes

void TFormMain::BringToFront() {
    raise();
    activateWindow();
}

void TFormMain::SetOutputMode(bool toFile) {
    ui->mnuPexon->setChecked(!toFile);
    ui->mnuFile->setChecked(toFile);
    // The stored AMOSTAPEL value matters for file output only. Output to the PBX selects mnuVonZDV
    // and leaves before the setting is read.
    if (!toFile) {
        ui->mnuVonZDV->setChecked(true);
        return;
    }
    // A stored 1 selects mnuVonZDV, any other value mnuVonLinkora.
    const bool direct = Program().Settings().ReadInteger("Properties", "AMOSTAPEL") == 1;
    ui->mnuVonLinkora->setChecked(!direct);
    ui->mnuVonZDV->setChecked(direct);
}

void TFormMain::ChangeSendAMO(bool direct) {
    showSendMode(direct);
    // Uses the coding that SetOutputMode reads back: direct leaves mnuVonLinkora unchecked and
    // stores 1, otherwise 0 is stored.
    Program().Settings().WriteInteger("Properties", "AMOSTAPEL", ui->mnuVonLinkora->isChecked() ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------------------
// Progress display

void TFormMain::ShowProgress() {
    ui->LabelStat1->show();
    ui->LabelStat->clear();
    ui->LabelStat->show();
    ui->Gauge->setRange(0, 100);
    ui->Gauge->setValue(0);
    ui->Gauge->show();
    repaint();
}

void TFormMain::SetProgress(const QString& text, const QString& suffix, int position) {
    // Only the text goes through translation; the suffix is appended as it is, which suits names
    // and numbers.
    ui->LabelStat->setText(Translate(text) + suffix);
    // A position of -1 changes the text and leaves the gauge where it stands.
    if (position != -1) ui->Gauge->setValue(position);
    // repaint() draws at once, so progress shows even if the caller does not return to the event
    // loop.
    ui->Bevel1->repaint();
}

void TFormMain::HideProgress() {
    repaint();
    ui->LabelStat1->hide();
    ui->LabelStat->hide();
    ui->Gauge->hide();
    repaint();
}

bool TFormMain::RunLongWork(const std::function<void()>& job) {
    // False means that another job is still running and this one was not started; it says nothing
    // about how a job ended.
    if (work_.IsRunning()) return false;
    // Events are handled while the job runs, so the window can be destroyed before Run returns.
    // The guarded pointer detects this, and no member may be touched afterwards.
    const QPointer<TFormMain> self(this);
    ui->BtnStopWork->setEnabled(true);
    ui->BtnStopWork->show();
    LoadTranslations(); // the work translates from memory, never through this thread's connection
    work_.Run(job);
    if (!self) return true;
    ui->BtnStopWork->hide();
    if (closeAfterWork_) {
        closeAfterWork_ = false;
        // Carries out the close that closeEvent put off. It is queued so that the caller of
        // RunLongWork can return before the window closes.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return true;
}

void TFormMain::StopLongWork() {
    if (!work_.IsRunning()) return;
    work_.RequestStop();
    // One request is enough, so the button is disabled after it; RunLongWork enables it again for
    // the next job.
    ui->BtnStopWork->setEnabled(false);
    if (OnStopLongWork) OnStopLongWork();
}

bool TFormMain::refusedDuringWork() {
    // The window still receives clicks and shortcuts during a long job. wireCommand asks here
    // before each handler, and a true result means the command was dropped with a beep.
    if (!work_.IsRunning()) return false;
    QApplication::beep();
    return true;
}

void TFormMain::ShowGeneratedNode(const QString& nodeName) {
    ui->lblStaticGenNode->show();
    ui->edtGenNode->show();
    ui->edtGenNode->setText(nodeName);
    // The gauge starts again from zero for each node shown.
    ui->Gauge->setValue(0);
    ui->Bevel1->repaint();
}

void TFormMain::HideGeneratedNode() {
    ui->lblStaticGenNode->hide();
    ui->edtGenNode->hide();
}

// ---------------------------------------------------------------------------------------------------------
// Settings file

void TFormMain::LoadLanguageSetting() {
    SetLanguage(Program().Settings().LanguageSetting());
}

void TFormMain::SetLanguage(int language) {
    Feedback fb = UserFeedback();
    // The qualified name reaches the namespace function; unqualified lookup would stop at this
    // member. showLanguage then reads the language from Program(), so the menu shows what was
    // really set, not what was asked for.
    cordavo::SetLanguage(language, fb);
    showLanguage();
}

void TFormMain::showLanguage() {
    InstallQtTranslations(Program().LanguageIndex);
    // Index 1 is shown as English and any other index as German, so exactly one of the two items
    // is checked.
    const bool english = Program().LanguageIndex == 1;
    ui->mnuGerman->setChecked(!english);
    ui->mnuEnglish->setChecked(english);
    state_.language = english ? 1 : 0;
    applyCommands();
    // While the decoration is still pending, translating the controls is left to decorate().
    if (!decorationPending_) TranslateControls(this);
    ShowLinkState();
}

void TFormMain::ReadIni() {
    start_->ReadIni([this](const MainSettings& settings) { applySettings(settings); });
}

void TFormMain::applySettings(const MainSettings& settings) {
    ui->mnuPexon->setChecked(settings.OutputToPbx);
    ui->mnuFile->setChecked(!settings.OutputToPbx);
    ui->mnuVonLinkora->setChecked(!settings.SendDirect);
    ui->mnuVonZDV->setChecked(settings.SendDirect);

    const QRect screen = screenRect();
    const int menuHeight = menuBar()->sizeHint().height();
    // The height that the window system's frame adds to the window; it counts towards the
    // placement but not towards resize(), which takes the size without a frame.
    const int frame = frameGeometry().height() - geometry().height();
    const MainWindowPlacement p = PlaceMainWindow(settings, screen, toolBarHeight(), menuHeight + frame);
    // The width lasts, but FormResize directly afterwards replaces the height if it is not exactly
    // the menu plus one tool bar.
    resize(p.width, p.clientHeight + menuHeight);
    FormResize();
    move(p.left, p.top);
    if (TFormStart* start = windows_.Find<TFormStart>())
        start->CheckBoxStart()->setChecked(settings.ShowInfo);
}

void TFormMain::shownSettings(MainSettings& s) const {
    // The counterpart of applySettings. x() and y() include the window frame, just as move()
    // expects on the next start, while width() and height() leave it out, as resize() does.
    s.OutputToPbx = ui->mnuPexon->isChecked();
    s.SendDirect = !ui->mnuVonLinkora->isChecked();
    s.MainWidth = width();
    s.MainHeight = height();
    s.MainLeft = x();
    s.MainTop = y();
    // Without the introduction window ShowInfo keeps the value already in s.
    if (const TFormStart* start = windows_.Find<TFormStart>())
        s.ShowInfo = start->CheckBoxStart()->isChecked();
}

void TFormMain::WriteIni() {
    start_->WriteIni([this](MainSettings& s) { shownSettings(s); });
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle

void TFormMain::FormCreate() {
    StateSaved = false;
    start_->Create(windowTitle());
    showLanguage();
    if (start_->FirstShown()) {
        // Made after the run's start-up work: the window shows its outcome, as after a first show of its own.
        showStartState();
        applySettings(start_->Settings());
        showTitle(start_->Title());
        showSendMode(false);
        // With this set, the coming show only re-reads the settings and does not run the start-up
        // steps again.
        FirstShowDone = true;
    }
    ui->mnuExecZdvQmx2V3->setText("Start Cordavo-QMXV2.3");
    ui->mnuExecZdvQmx3V0->setText("Start Cordavo-QMXV3.0");
}

void TFormMain::decorate() {
    // Makes up once for the icons and translation that the constructor skipped in silent mode; in
    // a normal run nothing is pending and it returns here.
    if (!decorationPending_) return;
    decorationPending_ = false;
    for (QToolButton* b : ui->Bevel1->findChildren<QToolButton*>())
        b->setIcon(ToolButtonIcon(b->objectName()));
    TranslateControls(this);
}

void TFormMain::StartUnshown() {
    // Runs the first-show steps without a visible window. decorate() is not called, so an
    // unattended run does without icons and translated controls.
    FormShow();
}

void TFormMain::showEvent(QShowEvent* event) {
    decorate();
    QMainWindow::showEvent(event);
    // Restoring a minimised window is no new show.
    if (!event->spontaneous()) FormShow();
}

void TFormMain::FormShow() {
    // Later shows only read the settings again and bring the window forward; the start-up steps
    // below belong to the first show.
    if (FirstShowDone) {
        StartTrace("TFormMain.FormShow, FormMain23.Handle=" + QString::number(quintptr(winId())));
        ReadIni();
        BringAppToFront();
        return;
    }
    MainStart::Window steps;
    steps.Handle = QString::number(quintptr(winId()));
    steps.StartState = [this] {
        showStartState();
        // From here on the next paint of the window or its tool bar closes the splash window.
        SplashPending = true;
    };
    steps.PlaceWindow = [this](const MainSettings& settings) { applySettings(settings); };
    steps.ShowStatus = [this](const QString& text) {
        if (!text.isEmpty()) {
            ui->LabelStat->setText(text);
            ui->LabelStat->show();
            // Qt stacks override cursors, so each non-empty text must be followed by exactly one
            // empty text. Two texts in a row would leave the wait cursor standing after a single
            // restore.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        QApplication::restoreOverrideCursor();
        ui->LabelStat->clear();
        ui->LabelStat->hide();
    };
    steps.ShowTitle = [this](const QString& title) { showTitle(title); };
    steps.ShowSendMode = [this] { showSendMode(false); };
    DebugLogEnabled = false;
    // The result decides whether the next show counts as a first one again. The callback holds a
    // guarded pointer because it may run after the window is gone.
    FirstShowDone = start_->FirstShow(steps, [self = QPointer<TFormMain>(this)] {
        if (self) self->WmRunLaunchFile();
    });
}

void TFormMain::showTitle(const QString& title) {
    ui->mnuExecZdvQmx7V0->setText("Start Cordavo-QMXV7.0");
    if (Program().IsSwitchSet(Switch::OlderGeneration))
        ui->mnuExecZdvQmx3V0->setText("Start Cordavo-QMXV3.0");
    setWindowTitle(title);
}

void TFormMain::showSendMode(bool direct) {
    ui->mnuVonLinkora->setChecked(!direct);
    ui->mnuVonZDV->setChecked(direct);
}

void TFormMain::WmRunLaunchFile() {
    if (RunLaunchFileHandler) RunLaunchFileHandler();
}

void TFormMain::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // This paint and the tool bar's can come in either order; SplashPending lets only the first
    // one act.
    if (SplashPending) FormPaint();
}

void TFormMain::FormPaint() {
    TFormInfo* info = windows_.Find<TFormInfo>();
    TFormStart* start = windows_.Find<TFormStart>();
    if (!SplashPending) return;
    // Cleared before any window is closed or shown, since that can cause another paint and bring
    // control back here.
    SplashPending = false;
    if (TFormInit* splash = windows_.Find<TFormInit>()) {
        splash->close();
        windows_.Release<TFormInit>();
    }
    if (Program().IsSwitchSet(Switch::NoInfo) || !info) return;
    const QRect screen = screenRect();
    const bool withIntro = start && start->CheckBoxStart()->isChecked();
    info->adjustSize();
    if (withIntro) {
        // Places the two windows side by side around the screen centre. On a screen 1920 wide at x
        // = 0, an about box 400 wide goes to 960 - 400 - 10 = 550 and ends at 950; the
        // introduction starts at 965.
        info->move(screen.x() + screen.width() / 2 - info->width() - 10,
                   screen.y() + (screen.height() - info->height()) / 2);
        start->move(screen.x() + screen.width() / 2 + 5,
                    screen.y() + (screen.height() - start->height()) / 2);
    } else {
        info->move(screen.x() + (screen.width() - info->width()) / 2,
                   screen.y() + (screen.height() - info->height()) / 2);
    }
    info->show();
    if (withIntro) start->show();
    // The timer closes the about box only; the introduction stays until it is closed.
    Timer->start();
}

void TFormMain::TimerTimer() {
    TFormInfo* info = windows_.Find<TFormInfo>();
    if (info) info->close();
    // A QTimer repeats by default, so it is stopped after its first timeout.
    Timer->stop();
}

int TFormMain::toolBarHeight() const {
    return ui->Bevel1->sizeHint().height();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFormMain::FormResize() {
    // Always exactly one tool bar high below the menu.
    const int wanted = menuBar()->sizeHint().height() + toolBarHeight();
    // resize() leads back here through resizeEvent, and the comparison ends that loop. With a menu
    // of 22 and a tool bar of 33 pixels, a window dragged to a height of 300 returns to 55 and
    // keeps its width.
    if (height() != wanted) resize(width(), wanted);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (work_.IsRunning()) {
        // Nobody waits for the work's questions any more; the window closes once it has ended.
        work_.Abandon();
        // RunLongWork finds this flag once the job has returned and queues a new close, which then
        // takes the path below.
        closeAfterWork_ = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // Sent only for a close that really happens, after the state has been saved.
    Q_EMIT Closed();
}

void TFormMain::FormClose() {
    StartTrace("FormClose");
    // Keeps the state from being saved twice, whether the window is closed again or
    // SaveStateOnExit was already called directly; that method sets the flag too.
    if (!StateSaved) {
        StateSaved = true;
        SaveStateOnExit();
    }
    StopHelpGidCleanup();
}

void TFormMain::SaveStateOnExit() {
    StateSaved = true;
    start_->SaveStateOnExit([this](MainSettings& s) { shownSettings(s); });
    if (DebugLogEnabled) debugLog_.Close();
}

void TFormMain::mnuEndClick() {
    close();
}

// ---------------------------------------------------------------------------------------------------------
// Help menu

void TFormMain::ShowAbout() {
    TFormInfo* info = windows_.Find<TFormInfo>();
    if (!info) return;
    // A start-up timeout still running would otherwise close the box while the user reads it.
    Timer->stop();
    // The box may still be open modeless from the start-up; it is hidden so that exec() can show
    // it modally.
    info->hide();
    info->adjustSize();
    const QRect screen = screenRect();
    // On a 1920 x 1080 screen a box of 400 x 300 goes to (959 - 199, 539 - 149) = (760, 390).
    info->move(screen.center() - info->rect().center());
    info->exec();
}

void TFormMain::ShowIntroduction() {
    TFormStart* start = windows_.Find<TFormStart>();
    if (!start) return;
    const QRect screen = screenRect();
    start->move(screen.center() - start->rect().center());
    start->show();
    // show() does nothing for a window already open, so raise() brings it out from behind others.
    start->raise();
}

} // namespace cordavo

namespace cordavo {

void TFormMain::ShowHelpContents() {
    // Created on first use and reused afterwards; as a child of the main window it is destroyed
    // with it.
    if (!help_) help_ = new THelpWindow(this);
    help_->ShowContents();
}

} // namespace cordavo
