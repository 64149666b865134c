#include "gui/app/FormMain.h"

#include "core/app/HelpGidCleanup.h"
#include "core/app/MainSession.h"
#include "core/app/Switches.h"
#include "core/app/WorkingDir.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormInit.h"
#include "gui/app/FormStart.h"
#include "gui/app/MainServices.h"
#include "gui/app/ToolIcons.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "ui_FormMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace cordavo {

TFormMain* FormMain = nullptr;
QPointer<TFormInit> FormInit;
QPointer<TFormInfo> FormInfo;
QPointer<TFormStart> FormStart;

namespace {
constexpr int kWmRunLaunchFileDelay = 0;

void trace(const QString& text) {
    if (IsSwitchSet(13)) TraceLine(text);
}

QRect screenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QString iniFile() { return WorkDir + "ZDV.INI"; }

// Commands of the enabling table by state: start, no database, database selected, read-only database.
// -1 leaves the command as it is.
struct EnablingRow {
    QStringList names;
    int start, noDb, db, readOnly;
};

const QList<EnablingRow>& enablingTable() {
    static const QList<EnablingRow> rows = {
        {{"MenuQMX", "BtnQMXConfig", "BtnGlobal", "BtnBasestations", "BtnUser", "BtnShowBRQ", "BtnShowBasestations",
          "BtnShowUser", "BtnStatistic"},
         0, 0, 1, 1},
        {{"BtnUpload", "BtnGenerateNew", "BtnGenerateDelta"}, 0, 0, 1, 0},
        {{"mnuGenerateNew", "mnuGenerateDelta", "mnuUpgrade", "mnuUpload", "UndoUpgradeV30V201"}, -1, 0, 1, 0},
        {{"DBUpgradeMnu", "mnuAnmeld"}, -1, 0, 1, 1},
        {{"mnuGruppe"}, 1, -1, 1, 1},
        {{"mnuConfigBSTrace", "mnuConfigTrace", "BtnConfigTrace"}, 0, 0, 1, 1},
        {{"mnuNetConfig"}, -1, -1, 1, 0},
    };
    return rows;
}

enum class EnablingState { Start, NoDatabase, Database, ReadOnly };

int stateValue(const EnablingRow& row, EnablingState state) {
    switch (state) {
    case EnablingState::Start: return row.start;
    case EnablingState::NoDatabase: return row.noDb;
    case EnablingState::Database: return row.db;
    case EnablingState::ReadOnly: return row.readOnly;
    }
    return -1;
}
} // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFormMain>()) {
    ui->setupUi(this);
    if (!FormMain) FormMain = this;
    setWindowIcon(QIcon(ProgramLogo(64)));
    ui->mnuOutput->menuAction()->setVisible(false);
    ui->itmBothUser->menuAction()->setVisible(false);
    ui->Bevel1->installEventFilter(this);

    for (QToolButton* b : ui->Bevel1->findChildren<QToolButton*>()) {
        b->setIcon(ToolButtonIcon(b->objectName()));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(27, 27);
    }
    // Hover pairs: the highlighted button replaces the normal one while the pointer is over it.
    for (QToolButton* b : {ui->BtnLogonOpen, ui->BtnLogonClose, ui->BtnLogoffOpen, ui->BtnLogoffClose})
        b->installEventFilter(this);

    // Every command starts in the state of the form description; it is enabled on screen only once wired.
    for (const QString& name : CommandNames()) {
        const QObject* o = command(name);
        if (const auto* a = qobject_cast<const QAction*>(o))
            commandOn_[name] = a->isEnabled();
        else if (const auto* w = qobject_cast<const QWidget*>(o))
            commandOn_[name] = w->isEnabled();
    }
    for (const QString& name : CommandNames()) applyCommand(name);

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1500);
    connect(Timer, &QTimer::timeout, this, &TFormMain::TimerTimer);

    WireCommand("mnuEnd", [this] { mnuEndClick(); });
    WireCommand("mnuInfo", [this] { ShowAbout(); });
    WireCommand("BtnInfo", [this] { ShowAbout(); });
    WireCommand("mnuStart", [this] { ShowIntroduction(); });

    FormCreate();
}

TFormMain::~TFormMain() {
    StopHelpGidCleanup();
    if (FormMain == this) FormMain = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Commands

QObject* TFormMain::command(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    if (QAction* a = findChild<QAction*>(name)) return a;
    if (QMenu* m = findChild<QMenu*>(name)) return m->menuAction();
    if (QToolButton* b = findChild<QToolButton*>(name)) return b;
    return nullptr;
}

QStringList TFormMain::CommandNames() const {
    QStringList names;
    for (const QMenu* m : findChildren<QMenu*>())
        if (m->menuAction()->isVisible() || m == ui->mnuOutput) names << m->objectName();
    for (const QAction* a : findChildren<QAction*>())
        if (!a->objectName().isEmpty() && !a->isSeparator() && !a->menu()) names << a->objectName();
    for (const QToolButton* b : ui->Bevel1->findChildren<QToolButton*>()) names << b->objectName();
    names.removeDuplicates();
    return names;
}

QAction* TFormMain::Action(const QString& name) const {
    if (QMenu* m = findChild<QMenu*>(name)) return m->menuAction();
    return findChild<QAction*>(name);
}

QToolButton* TFormMain::Button(const QString& name) const { return findChild<QToolButton*>(name); }

void TFormMain::WireCommand(const QString& name, std::function<void()> handler) {
    QObject* o = command(name);
    if (!o || !handler) return;
    if (auto* a = qobject_cast<QAction*>(o))
        connect(a, &QAction::triggered, this, [handler] { handler(); });
    else if (auto* b = qobject_cast<QToolButton*>(o))
        connect(b, &QToolButton::clicked, this, [handler] { handler(); });
    wired_.insert(name);
    applyCommand(name);
}

bool TFormMain::IsCommandWired(const QString& name) const {
    if (wired_.contains(name)) return true;
    // Menus and sub-menus only open; they need no handler.
    const auto* a = qobject_cast<const QAction*>(command(name));
    return a && a->menu();
}

bool TFormMain::IsCommandEnabled(const QString& name) const {
    const QObject* o = command(name);
    if (const auto* a = qobject_cast<const QAction*>(o)) return a->isEnabled();
    if (const auto* w = qobject_cast<const QWidget*>(o)) return w->isEnabled();
    return false;
}

void TFormMain::setCommandOn(const QString& name, bool on) {
    commandOn_[name] = on;
    applyCommand(name);
}

void TFormMain::applyCommand(const QString& name) {
    const bool enabled = commandOn_.value(name, true) && IsCommandWired(name);
    QObject* o = command(name);
    if (auto* a = qobject_cast<QAction*>(o))
        a->setEnabled(enabled);
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(enabled);
}

void TFormMain::setSeparatorVisible(bool visible) { ui->mnuSeperator1->setVisible(visible); }

// ---------------------------------------------------------------------------------------------------------
// Enabling states

void TFormMain::ZDVInit() {
    for (const EnablingRow& row : enablingTable()) {
        const int v = stateValue(row, EnablingState::Start);
        if (v >= 0)
            for (const QString& name : row.names) setCommandOn(name, v == 1);
    }
    CurrentDbPath.clear();
    SplashPending = true;
    const bool older = IsSwitchSet(18);
    setCommandOn("BtnExecZdvQmx7V0", older);
    setCommandOn("mnuExecZdvQmx7V0", older);
    setCommandOn("BtnExecZdvQmx3V0", !older);
    setCommandOn("mnuExecZdvQmx3V0", !older);

    IniFile ini(iniFile());
    if (!ini.SectionExists("PinRandom")) {
        ini.WriteBool("PinRandom", "CPIN", true);
        ini.WriteBool("PinRandom", "XPIN", true);
    }
    if (!ini.SectionExists("User")) ini.WriteInteger("User", "MaxAnz", 127);
    ini.UpdateFile();
}

void TFormMain::SetNoDatabaseState() {
    ui->edtDB->setText(MainTr("(keine)"));
    setWindowTitle(ProgramTitle);
    CurrentDbPath.clear();
    for (const EnablingRow& row : enablingTable()) {
        const int v = stateValue(row, EnablingState::NoDatabase);
        if (v >= 0)
            for (const QString& name : row.names) setCommandOn(name, v == 1);
    }
    setSeparatorVisible(false);
}

void TFormMain::SetDatabaseState(bool selected) {
    const bool readOnly = MainIsReadOnlyDb();
    if (selected) {
        ui->edtDB->setText(CurrentDbName);
        setWindowTitle(ProgramTitle + ": " + CurrentDbName);
        const EnablingState state = readOnly ? EnablingState::ReadOnly : EnablingState::Database;
        for (const EnablingRow& row : enablingTable()) {
            const int v = stateValue(row, state);
            if (v >= 0)
                for (const QString& name : row.names) setCommandOn(name, v == 1);
        }
        setSeparatorVisible(true);
    }
    setCommandOn("mnuNetConfig", !readOnly);
}

// ---------------------------------------------------------------------------------------------------------
// PBX session buttons

bool TFormMain::PbxSessionOpen() const {
    return ui->BtnLogoffOpen->isEnabled() || ui->BtnLogoffClose->isEnabled();
}

void TFormMain::SetSessionOpenedState() {
    setCommandOn("VerbindungOeffnen", false);
    setCommandOn("VerbindungSchliessen", true);
    setCommandOn("BtnLogonOpen", false);
    setCommandOn("BtnLogonClose", false);
    ui->BtnLogoffOpen->show();
    setCommandOn("BtnLogoffOpen", true);
    ui->BtnLogoffClose->hide();
    setCommandOn("BtnLogoffClose", false);
    setCommandOn("BtnTerminal", false);
}

void TFormMain::VerbindungSchliessenClick() {
    setCommandOn("VerbindungOeffnen", true);
    setCommandOn("VerbindungSchliessen", false);
    ui->BtnLogonOpen->show();
    setCommandOn("BtnLogonOpen", true);
    ui->BtnLogonClose->hide();
    setCommandOn("BtnLogonClose", false);
    ui->BtnLogoffOpen->show();
    setCommandOn("BtnLogoffOpen", false);
    ui->BtnLogoffClose->hide();
    setCommandOn("BtnLogoffClose", false);
    setCommandOn("BtnTerminal", true);
    activateWindow();
}

void TFormMain::swapHoverButtons(QToolButton* from, QToolButton* to) {
    // Only a pair whose visible button is enabled swaps; a disabled button never becomes enabled this way.
    if (!from->isVisible() || !from->isEnabled()) return;
    from->hide();
    setCommandOn(from->objectName(), false);
    to->show();
    setCommandOn(to->objectName(), true);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Bevel1 && event->type() == QEvent::Paint && SplashPending) {
        QTimer::singleShot(0, this, [this] { FormPaint(); });
    } else if (event->type() == QEvent::Enter) {
        if (watched == ui->BtnLogonOpen) swapHoverButtons(ui->BtnLogonOpen, ui->BtnLogonClose);
        if (watched == ui->BtnLogoffOpen) swapHoverButtons(ui->BtnLogoffOpen, ui->BtnLogoffClose);
    } else if (event->type() == QEvent::Leave) {
        if (watched == ui->BtnLogonClose) swapHoverButtons(ui->BtnLogonClose, ui->BtnLogonOpen);
        if (watched == ui->BtnLogoffClose) swapHoverButtons(ui->BtnLogoffClose, ui->BtnLogoffOpen);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Output and batch modes

void TFormMain::SetOutputMode(bool toFile) {
    ui->mnuPexon->setChecked(!toFile);
    ui->mnuFile->setChecked(toFile);
    if (!toFile) {
        ui->mnuVonZDV->setChecked(true);
        return;
    }
    const IniFile ini(iniFile());
    const bool direct = ini.ReadInteger("Properties", "AMOSTAPEL", -1) == 1;
    ui->mnuVonLinkora->setChecked(!direct);
    ui->mnuVonZDV->setChecked(direct);
}

void TFormMain::ChangeSendAMO(bool direct) {
    ui->mnuVonLinkora->setChecked(!direct);
    ui->mnuVonZDV->setChecked(direct);
    IniFile ini(iniFile());
    ini.WriteInteger("Properties", "AMOSTAPEL", ui->mnuVonLinkora->isChecked() ? 0 : 1);
    ini.UpdateFile();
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
    ui->LabelStat->setText(MainTr(text) + suffix);
    if (position != -1) ui->Gauge->setValue(position);
    ui->Bevel1->repaint();
}

void TFormMain::HideProgress() {
    repaint();
    ui->LabelStat1->hide();
    ui->LabelStat->hide();
    ui->Gauge->hide();
    repaint();
}

void TFormMain::ShowGeneratedNode(const QString& nodeName) {
    ui->lblStaticGenNode->show();
    ui->edtGenNode->show();
    ui->edtGenNode->setText(nodeName);
    ui->Gauge->setValue(0);
    ui->Bevel1->repaint();
}

void TFormMain::HideGeneratedNode() {
    ui->lblStaticGenNode->hide();
    ui->edtGenNode->hide();
}

void TFormMain::ShowBilingualMsg(const QString& germanText, const QString& englishText, MessageKind kind) {
    const int language = MainLanguage();
    if (language != 0 && language != 1) return;
    static const char* const captions[2][4] = {{"Warnung", "Fehler", "Information", "Bestätigung"},
                                               {"Warning", "Error", "Information", "Confirmation"}};
    MessageRequest r;
    r.kind = kind;
    const int k = static_cast<int>(kind);
    if (k >= 0 && k <= 3) r.caption = QString::fromUtf8(captions[language][k]);
    r.text = language == 0 ? germanText : englishText;
    r.buttons = BtnOk;
    Ui().ShowMessage(r);
}

// ---------------------------------------------------------------------------------------------------------
// Settings file

void TFormMain::LoadLanguageSetting() {
    const IniFile ini(iniFile());
    const int value = ini.ReadInteger("Properties", "LANGUAGE", -1);
    if (value == 0 || value == 1)
        MainSetLanguage(value);
    else
        MainSetLanguage(IsSwitchSet(10) ? 1 : 0);
}

void TFormMain::ReadIni() {
    const IniFile ini(iniFile());
    ui->mnuPexon->setChecked(ini.ReadInteger("Properties", "OUTPUT", -1) == 0);
    ui->mnuFile->setChecked(!ui->mnuPexon->isChecked());
    const bool direct = ini.ReadInteger("Properties", "AMOSTAPEL", -1) == 1;
    ui->mnuVonLinkora->setChecked(!direct);
    ui->mnuVonZDV->setChecked(direct);

    const QRect screen = screenRect();
    int w = ini.ReadInteger("Desktop", "MW_W", -1);
    if (w < 0 || w > screen.width()) w = screen.width();
    int h = ini.ReadInteger("Desktop", "MW_H", -1);
    if (h < 0 || h > screen.height()) h = toolBarHeight();
    resize(w, h);
    FormResize();
    int l = ini.ReadInteger("Desktop", "MW_L", -1);
    if (l < 0) l = 0;
    if (l + width() > screen.width()) l = screen.width() - width();
    int t = ini.ReadInteger("Desktop", "MW_T", -1);
    if (t < 0) t = 0;
    if (t + height() > screen.height()) t = screen.height() - height();
    move(screen.x() + l, screen.y() + t);

    auto within = [](int v, int def, int limit) { return v < 0 || v > limit ? def : v; };
    pexonW_ = within(ini.ReadInteger("Pexon", "PEXON_W", -1), 400, screen.width());
    pexonH_ = within(ini.ReadInteger("Pexon", "PEXON_H", -1), 330, screen.height());
    termW_ = ini.ReadInteger("Terminal", "TERM_W", 409);
    termH_ = ini.ReadInteger("Terminal", "TERM_H", 330);
    splitH_ = ini.ReadInteger("Terminal", "SPLIT_H", -1);
    if (splitH_ < 23) splitH_ = 100;
    editW_ = ini.ReadInteger("Editor", "EDIT_W", 400);
    editH_ = ini.ReadInteger("Editor", "EDIT_H", 330);

    infoSetting_ = ini.ReadBool("Desktop", "Info", true);
    if (FormStart) FormStart->CheckBoxStart()->setChecked(infoSetting_);

    ResetWorkingDirCache();
    BatchDir = GetWorkingDir();
}

void TFormMain::WriteIni() {
    IniFile ini(iniFile());
    ini.WriteInteger("Properties", "LANGUAGE", MainLanguage() == 1 ? 1 : 0);
    ini.WriteInteger("Properties", "OUTPUT", ui->mnuPexon->isChecked() ? 0 : 1);
    ini.WriteInteger("Properties", "AMOSTAPEL", ui->mnuVonLinkora->isChecked() ? 0 : 1);
    ini.WriteInteger("Desktop", "MW_W", width());
    ini.WriteInteger("Desktop", "MW_H", height());
    ini.WriteInteger("Desktop", "MW_L", x());
    ini.WriteInteger("Desktop", "MW_T", y());
    ini.WriteInteger("Terminal", "TERM_W", termW_);
    ini.WriteInteger("Terminal", "TERM_H", termH_);
    ini.WriteInteger("Terminal", "SPLIT_H", splitH_);
    ini.WriteInteger("Pexon", "PEXON_W", pexonW_);
    ini.WriteInteger("Pexon", "PEXON_H", pexonH_);
    ini.WriteInteger("Editor", "EDIT_W", editW_);
    ini.WriteInteger("Editor", "EDIT_H", editH_);
    ini.WriteBool("Desktop", "Info", FormStart ? FormStart->CheckBoxStart()->isChecked() : infoSetting_);
    ini.WriteBool("Sync", "Resetstat", true);
    ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle

void TFormMain::FormCreate() {
    StateSaved = false;
    GenerateForUpgrade = false;
    if (IsSwitchSet(13)) {
        GetWorkingDir();
        TraceLogFile = WorkDir + "zdvlog23.txt";
        QFile f(TraceLogFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QDateTime now = QDateTime::currentDateTime();
            f.write(("Start " + QCoreApplication::applicationFilePath() + " - " +
                     now.toString("dd.MM.yyyy") + " " + now.toString("HH:mm:ss") + "\r\n")
                        .toUtf8());
            f.close();
        }
        trace("TFormMain.FormCreate");
        trace(windowTitle() + "  Application.Handle = " + QString::number(QCoreApplication::applicationPid()));
    }
    LoadLanguageSetting();
    ui->mnuExecZdvQmx2V3->setText("Start Cordavo-QMXV2.3");
    ui->mnuExecZdvQmx3V0->setText("Start Cordavo-QMXV3.0");
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Restoring a minimised window is no new show.
    if (!event->spontaneous()) FormShow();
}

void TFormMain::FormShow() {
    trace("TFormMain.FormShow, FormMain23.Handle=" + QString::number(quintptr(winId())));
    if (FirstShowDone) {
        ReadIni();
        raise();
        activateWindow();
        return;
    }
    GenerateForUpgrade = false;
    MaxBoardNumber = 511;
    MinBoardNumber = 1;
    QmxV23OrHigher = false;
    ZDVInit();
    trace("TFormMain.ZDVInit done");
    ReadIni();
    trace("TFormMain.ReadIni done");
    QDir().mkdir(GetWorkingDir() + "/PRTKL");
    trace("MakePrtklDir done");
    ui->itmPexonVerbindung->menuAction()->setEnabled(true);
    ui->itmDevOnly->setVisible(IsSwitchSet(1));
    ui->itmUser->setVisible(!IsSwitchSet(3));
    ui->itmBothUser->menuAction()->setVisible(IsSwitchSet(3));
    DebugLogEnabled = false;

    QString error;
    if (IsSwitchSet(2) && !PathExists(WorkDataDir())) {
        ui->LabelStat->setText(
            MainTr("Erstaufruf der benutzereigenen Cordavo-Datenbank mit WTS.Datenbank wird eingerichtet."));
        ui->LabelStat->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const DataFolderSeed seeded = SeedUserDataFolder(error);
        QApplication::restoreOverrideCursor();
        ui->LabelStat->clear();
        ui->LabelStat->hide();
        if (seeded == DataFolderSeed::CreateFailed || seeded == DataFolderSeed::CopyFailed) {
            MessageRequest r;
            r.kind = MessageKind::Error;
            r.caption = ProgramTitle.isEmpty() ? QString(kStartupCaption) : ProgramTitle;
            r.text = error;
            Ui().ShowMessage(r);
            return;
        }
    } else if (!IsSwitchSet(2)) {
        HandleFirstRunMarker();
    }

    ui->mnuExecZdvQmx7V0->setText("Start Cordavo-QMXV7.0");
    if (IsSwitchSet(18)) {
        ProgramTitle = "Cordavo-QMXV3.0";
        ui->mnuExecZdvQmx3V0->setText("Start Cordavo-QMXV3.0");
    } else {
        ProgramTitle = "Cordavo-QMXV7.0";
    }
    setWindowTitle(ProgramTitle);
    ChangeSendAMO(false);
    trace("TFormMain.ChangeSendAMO done");
    raise();
    FirstShowDone = true;
    trace("TFormMain.FormShow done");
    QTimer::singleShot(kWmRunLaunchFileDelay, this, [this] { WmRunLaunchFile(); });
    StartHelpGidCleanup();
}

void TFormMain::WmRunLaunchFile() {
    if (RunLaunchFileHandler) RunLaunchFileHandler();
}

void TFormMain::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (SplashPending) FormPaint();
}

void TFormMain::FormPaint() {
    if (!SplashPending) return;
    SplashPending = false;
    if (FormInit) {
        FormInit->close();
        delete FormInit.data();
    }
    if (IsSwitchSet(12) || !FormInfo) return;
    const QRect screen = screenRect();
    const bool withIntro = FormStart && FormStart->CheckBoxStart()->isChecked();
    FormInfo->adjustSize();
    if (withIntro) {
        FormInfo->move(screen.x() + screen.width() / 2 - FormInfo->width() - 10,
                       screen.y() + (screen.height() - FormInfo->height()) / 2);
        FormStart->move(screen.x() + screen.width() / 2 + 5, screen.y() + (screen.height() - FormStart->height()) / 2);
    } else {
        FormInfo->move(screen.x() + (screen.width() - FormInfo->width()) / 2,
                       screen.y() + (screen.height() - FormInfo->height()) / 2);
    }
    FormInfo->show();
    if (withIntro) FormStart->show();
    Timer->start();
}

void TFormMain::TimerTimer() {
    if (FormInfo) FormInfo->close();
    Timer->stop();
}

int TFormMain::toolBarHeight() const { return ui->Bevel1->sizeHint().height(); }

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFormMain::FormResize() {
    // Always exactly one tool bar high below the menu.
    const int wanted = menuBar()->sizeHint().height() + toolBarHeight();
    if (height() != wanted) resize(width(), wanted);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    Q_EMIT Closed();
}

void TFormMain::FormClose() {
    trace("FormClose");
    if (!StateSaved) {
        StateSaved = true;
        SaveStateOnExit();
    }
    StopHelpGidCleanup();
}

void TFormMain::SaveStateOnExit() {
    StateSaved = true;
    WriteIni();
    if (GetProgramDir() == WithTrailingSlash(GetWorkingDir())) SaveDBZdvNet();
}

void TFormMain::mnuEndClick() { close(); }

// ---------------------------------------------------------------------------------------------------------
// Help menu

void TFormMain::ShowAbout() {
    if (!FormInfo) return;
    Timer->stop();
    FormInfo->hide();
    FormInfo->adjustSize();
    const QRect screen = screenRect();
    FormInfo->move(screen.center() - FormInfo->rect().center());
    FormInfo->exec();
}

void TFormMain::ShowIntroduction() {
    if (!FormStart) return;
    const QRect screen = screenRect();
    FormStart->move(screen.center() - FormStart->rect().center());
    FormStart->show();
    FormStart->raise();
}

} // namespace cordavo
