/*
 * Sends commands typed by the user to the PBX and shows the answers, logging them as well.
 * Commands come from the input field or from a double click in the history and meet in SendLine,
 * which logs on first where needed. Link work runs through onLink, which locks the input and
 * afterwards finds out whether the window was deleted or closed in the meantime. Closing during
 * such work leaves the link active until the work has ended. The log is opened on showing, and the
 * protocol frame around the commands starts with the first one sent.
 */
#include "gui/link/FormTerminal.h"

#include "core/base/ProtocolFiles.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/LinkMessages.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/base/MainWindowItems.h"
#include "gui/base/TranslateControls.h"
#include "ui_FormTerminal.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QHideEvent>
#include <QShowEvent>
#include <QTextStream>

namespace cordavo {

namespace {
QString Stamp() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + " - " +
           locale.toString(now.time(), QLocale::LongFormat);
}

void TellMainWindow(const QWidget* window, bool shown) {
    const MainWindowRef main(window);
    if (main) main->SetTerminalShown(shown);
}
} // namespace

TFormTerminal::TFormTerminal(QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormTerminal>()), link_(link ? link : ProgramLink()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The answers can be scrolled, never selected or edited.
    ui->MemoIn->setTextInteractionFlags(Qt::NoTextInteraction);
    // Extra height goes to the upper pane; the lower one keeps the height that FormShow restores
    // from SPLIT_H.
    ui->Splitter->setStretchFactor(0, 1);
    ui->Splitter->setStretchFactor(1, 0);
    connect(ui->btnPexon, &QPushButton::clicked, this, &TFormTerminal::btnPexonClick);
    connect(ui->BtnEnd, &QPushButton::clicked, this, &TFormTerminal::BtnEndClick);
    connect(ui->ListBoxAMO, &QListWidget::itemClicked, this, &TFormTerminal::ListBoxAMOClick);
    connect(ui->ListBoxAMO, &QListWidget::itemDoubleClicked, this, &TFormTerminal::ListBoxAMODblClick);
    // Enter and the arrow keys have to be caught before the field and the dialog handle them; see
    // eventFilter.
    ui->EditAMO->installEventFilter(this);
}

TFormTerminal::~TFormTerminal() {
    if (LogOpen) LogFile.close();
}

void TFormTerminal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormTerminal::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Escape hides the dialog without closing it; either way the main window's commands come back.
    if (!event->spontaneous()) TellMainWindow(this, false);
}

void TFormTerminal::closeEvent(QCloseEvent* event) {
    // Runs before the base class handles the event, while the window still has the size to be
    // stored.
    FormClose();
    QDialog::closeEvent(event);
}

void TFormTerminal::FormShow() {
    TranslateControls(this);
    TellMainWindow(this, true);
    // Without a connection the input starts locked; btnPexonClick unlocks it.
    EnableInput(link_->Active && link_->IsConnected());
    showLinkState();
    ui->EditAMO->clear();
    ui->ListBoxAMO->clear();
    ui->MemoIn->clear();
    ProtocolStarted = false;
    // Still open if the window was last hidden without being closed, since hiding does not run
    // FormClose.
    if (LogOpen) LogFile.close();
    const QString workDir = GetWorkDir();
    // It takes the PBX's answers: for the owner's eyes only.
    LogOpen = OpenPrivateTextFile(workDir + kLogFile, FileRewrite, LogFile);
    QRect screen(0, 0, 1920, 1080);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
    resize(FitWindowSize(Program().Settings().ReadInteger("Terminal", "TERM_W"),
                         Program().Settings().ReadInteger("Terminal", "TERM_H"), QSize(409, 330), screen));
    move(screen.center() - rect().center());
    const int split = Program().Settings().ReadInteger("Terminal", "SPLIT_H");
    const int total = ui->Splitter->height();
    // With a height of 400 and a stored 120 the panes get 280 and 120. A stored value below 23,
    // such as 0 when nothing useful was saved, gives the lower pane 100. QSplitter scales the
    // sizes to the room it has, so they need not add up; qMax keeps the first above zero.
    ui->Splitter->setSizes({qMax(1, total - split), split >= 23 ? split : 100});
}

void TFormTerminal::FormClose() {
    Program().Settings().WriteInteger("Terminal", "TERM_W", width());
    Program().Settings().WriteInteger("Terminal", "TERM_H", height());
    Program().Settings().WriteInteger("Terminal", "SPLIT_H", ui->PanelOut->height());
    // The closing line has to be written while the log is still open.
    if (ProtocolStarted) EndProtocol();
    if (LogOpen) {
        LogFile.close();
        LogOpen = false;
    }
    // A command still going on the link thread ends first; the link is given up after it.
    if (busy_)
        closePending_ = true;
    else
        releaseLink();
}

void TFormTerminal::releaseLink() {
    // A session the user holds from the main window stays open.
    const MainWindowRef main(this);
    // Without a main window, or without a session open there, the link is deactivated.
    if (!(main && main->PbxSessionOpen())) link_->SetActive(false);
}

bool TFormTerminal::onLink(const std::function<void()>& work) {
    // The window may be deleted while the work runs; after that not even busy_ may be touched, and
    // self is what tells.
    const QPointer<TFormTerminal> self(this);
    busy_ = true;
    // Remembered before locking, so that input which was locked beforehand does not end up
    // unlocked.
    const bool wasEnabled = ui->EditAMO->isEnabled();
    EnableInput(false); // one command at a time
    RunOnLinkThread(work);
    if (!self) return false;
    busy_ = false;
    EnableInput(wasEnabled);
    // FormClose found busy_ set and left the link alone, so it is given up here.
    if (closePending_) {
        closePending_ = false;
        // Stays set for callers further up: SendLine and btnPexonClick reach onLink through logOn,
        // whose false could also mean a refused log-on.
        closedMeanwhile_ = true;
        releaseLink();
        return false;
    }
    return true;
}

void TFormTerminal::btnPexonClick() {
    if (busy_) return;
    closedMeanwhile_ = false;
    const QPointer<TFormTerminal> self(this);
    link_->SetActive(true);
    // After a failed connection or a refused log-on the user chooses the connection again.
    if (link_->Failure != TLinkora::FailureNone && !link_->IsLoggedOn() &&
        !onLink([link = link_] { link->ConnectByDialog(); }))
        return;
    logOn();
    if (!self || closedMeanwhile_) return;
    // Unlocks even after a failed log-on, because SendLine tries to log on again by itself.
    EnableInput(true);
    raise();
    activateWindow();
}

bool TFormTerminal::logOn() {
    if (!link_->IsLoggedOn()) {
        // Emptied so that showFailure reports lines of this attempt and none from an earlier
        // command.
        link_->Response.clear();
        // The work captures the link pointer rather than the window, so it does not depend on the
        // window still existing. On false nothing more is touched here, as the window may be gone.
        if (!onLink([link = link_] { link->Logon(); })) return false;
        if (!link_->IsLoggedOn()) showFailure();
    }
    showLinkState();
    return link_->IsLoggedOn();
}

void TFormTerminal::showFailure() {
    // The log keeps the link's own words; the window says it in the user's.
    for (const QString& line : std::as_const(link_->Response))
        writeLog(line);
    if (!link_->FailureDetail.isEmpty()) writeLog(link_->FailureDetail);
    const QString reason = LinkFailureText(*link_);
    // Without a known reason the window falls back to the link's own lines, put into the user's
    // words.
    if (!reason.isEmpty()) {
        writeLog(reason);
        ui->MemoIn->appendPlainText(reason);
    } else {
        for (const QString& line : std::as_const(link_->Response))
            ui->MemoIn->appendPlainText(LinkTextForUser(line));
    }
    if (LogOpen) LogFile.flush();
}

void TFormTerminal::showLinkState() {
    ui->lblConnection->setText(LinkStateText(*link_));
}

void TFormTerminal::BtnEndClick() {
    if (busy_) return;
    // False means the window was closed or deleted during the log-off, so there is nothing left to
    // close.
    if (!onLink([link = link_] { link->Logoff(); })) return;
    close();
}

void TFormTerminal::EnableInput(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui->EditAMO, ui->ListBoxAMO}) {
        w->setEnabled(enabled);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, palette().color(enabled ? QPalette::Base : QPalette::Button));
        w->setPalette(p);
    }
}

void TFormTerminal::writeLog(const QString& line) {
    if (!LogOpen) return;
    // The stream lives for one line and passes its text to LogFile when destroyed; the callers
    // flush the file after a whole answer.
    QTextStream out(&LogFile);
    out << line << "\r\n";
}

void TFormTerminal::StartProtocol() {
    // A running protocol gets its end line first, so start and end lines stay paired.
    if (ProtocolStarted) EndProtocol();
    ProtocolStarted = true;
    writeLog("***** Protocol start : " + Stamp() + " *****");
    writeLog(" ");
}

void TFormTerminal::EndProtocol() {
    writeLog(" ");
    writeLog("***** Protocol end : " + Stamp() + " *****");
    ProtocolStarted = false;
}

void TFormTerminal::SendLine(const QString& command) {
    if (busy_) return;
    closedMeanwhile_ = false;
    link_->SetActive(true);
    if (!link_->Active || link_->IsNotAvailable()) return;
    if (!ProtocolStarted) StartProtocol();
    QStringList lines;
    const QPointer<TFormTerminal> self(this);
    // Kept in a local variable because self has to be checked before any member is used again.
    const bool loggedOn = logOn();
    if (!self || closedMeanwhile_) return;
    if (loggedOn) {
        // lines and command are captured by reference, which works because onLink returns only
        // after the work is done.
        if (!onLink([&, link = link_] { link->ExecuteCommand(false, command, &lines, nullptr); })) return;
        for (const QString& line : std::as_const(lines)) {
            writeLog(line);
            ui->MemoIn->appendPlainText(LinkTextForUser(line));
        }
        showLinkState(); // the answer may have been the end of the session
    } else {
        // Nothing was sent: say so, never show an earlier answer.
        const QString text = Translate(kNoConnectionText);
        writeLog(text);
        ui->MemoIn->appendPlainText(text);
    }
    if (LogOpen) LogFile.flush();
}

// Moves by one row and stops at both ends: of three entries, Down on row 2 stays there and Up goes
// to row 1. With no current entry (-1), Down starts at row 0 and Up changes nothing.
void TFormTerminal::historyStep(int direction) {
    QListWidget* list = ui->ListBoxAMO;
    if (list->count() == 0) return;
    const int row = list->currentRow();
    if (direction < 0 && row > 0) list->setCurrentRow(row - 1);
    if (direction > 0 && row < list->count() - 1) list->setCurrentRow(row < 0 ? 0 : row + 1);
    if (list->currentRow() >= 0) ui->EditAMO->setText(list->currentItem()->text());
}

bool TFormTerminal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->EditAMO && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QString text = ui->EditAMO->text();
            SendLine(text);
            ui->ListBoxAMO->addItem(text);
            ui->EditAMO->clear();
            // Swallows the key; passed on, Enter could also press the dialog's default button.
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            historyStep(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormTerminal::ListBoxAMOClick() {
    const QListWidgetItem* item = ui->ListBoxAMO->currentItem();
    // An Enter on an empty field leaves an empty history entry, which has nothing to recall.
    if (!item || item->text().isEmpty()) return;
    ui->EditAMO->setText(item->text());
    ui->EditAMO->setFocus();
}

void TFormTerminal::ListBoxAMODblClick() {
    const QListWidgetItem* item = ui->ListBoxAMO->currentItem();
    if (!item || item->text().isEmpty()) return;
    SendLine(item->text());
    // The first click of the pair has already copied the command into the field through
    // ListBoxAMOClick.
    ui->EditAMO->clear();
}

void TFormTerminal::FormResize() {
    // The layout gives EditAMO the width of PanelEdit.
}

} // namespace cordavo
