/*
 * Reads the queued network members back one after another, unattended, each once its start time
 * has come. The first show builds the queue and starts a one-second timer; a tick that finds the
 * current member due stops the timer and posts the run to the event loop. The run's result
 * advances, requeues or drops the member, and the timer starts again until the queue has ended.
 * busy_ spans the time from the due tick to the evaluated result and holds off further ticks and
 * closing. Abort only marks the queue, which the next tick or the end of the running member then
 * acts on.
 */
#include "gui/upload/FormTimedUpload.h"

#include "core/base/Feedback.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/upload/FormExecUpload.h"
#include "platform/os/Clock.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace cordavo {

namespace {
// The tick is also the precision of the start: a member begins up to about a second after it falls
// due.
constexpr int kTickMs = 1000;
constexpr char kWaiting[] = "Warten auf Upload-Zeitpunkt";
// Two forms of the same message: with the full stop for the result text, without it for the status
// bar. Both are kept in German and translated where they are shown.
constexpr char kAbortedLine[] = "Bearbeitung abgebrochen.";
constexpr char kAborted[] = "Bearbeitung abgebrochen";
} // namespace

// Builds the controls only; queue and timer wait for the first show. An empty run is allowed and
// makes StartUpload use RunInWindow.
TfrmTimedUpload::TfrmTimedUpload(QWidget* owner, const QString& netDir, NodeUploadRunner run)
    : QDialog(owner), netDir_(netDir), run_(std::move(run)) {
    setObjectName("frmTimedUpload");
    setWindowTitle("Zeitgesteuerter Netzupload");
    resize(560, 480);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel("Zur Zeit bearbeiteter Knoten:", this);
    caption->setObjectName("Label1");
    lblNode_ = new QLabel(this);
    lblNode_->setObjectName("lblNode");
    QFont bold = lblNode_->font();
    bold.setBold(true);
    lblNode_->setFont(bold);
    auto* nodeRow = new QHBoxLayout;
    nodeRow->addWidget(caption);
    nodeRow->addWidget(lblNode_, 1);
    layout->addLayout(nodeRow);
    auto* progress = new QLabel("Gesamtfortschritt:", this);
    progress->setObjectName("Label2");
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName("ProgressBar1");
    // A range of 0 to 0 would make Qt show a moving busy bar, so the maximum is 1 until FormShow
    // knows the number of members.
    ProgressBar1_->setRange(0, 1);
    ProgressBar1_->setValue(0);
    layout->addWidget(progress);
    layout->addWidget(ProgressBar1_);
    auto* results = new QLabel("Uploadergebnisse:", this);
    results->setObjectName("Label3");
    OutputMemo_ = new QPlainTextEdit(this);
    OutputMemo_->setObjectName("OutputMemo");
    OutputMemo_->setReadOnly(true);
    OutputMemo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(results);
    layout->addWidget(OutputMemo_, 1);
    auto* buttons = new QHBoxLayout;
    btnClose = new QPushButton("Schließen", this);
    btnClose->setObjectName("btnClose");
    btnAbort = new QPushButton("Abbrechen", this);
    btnAbort->setObjectName("btnAbort");
    BtnSaveLog = new QPushButton("Ergebnis speichern", this);
    BtnSaveLog->setObjectName("BtnSaveLog");
    auto* help = new QPushButton("Hilfe", this);
    help->setObjectName("btnHelp");
    buttons->addWidget(btnClose);
    buttons->addWidget(btnAbort);
    buttons->addWidget(BtnSaveLog);
    buttons->addStretch(1);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    StatusBar1_ = new QStatusBar(this);
    StatusBar1_->setObjectName("StatusBar1");
    StatusBar1_->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1_);
    Timer1 = new QTimer(this);
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The button is enabled only where the timer is not running, so nothing has to be stopped
    // here.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (!busy_) done(1);
    });
    connect(btnAbort, &QPushButton::clicked, this, [this] { btnAbortClick(); });
    connect(BtnSaveLog, &QPushButton::clicked, this, [this] { BtnSaveLogClick(); });
    connect(help, &QPushButton::clicked, this, [this] {
        auto* window = new THelpWindow(this);
        // Each click creates a new help window, which frees itself when closed instead of piling
        // up until this dialog goes.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->ShowContents();
    });
}

TfrmTimedUpload::~TfrmTimedUpload() = default;

// An empty memo gives a list with one empty string, not an empty list.
QStringList TfrmTimedUpload::OutputLines() const {
    return OutputMemo_->toPlainText().split('\n');
}

QString TfrmTimedUpload::NodeText() const {
    return lblNode_->text();
}

QString TfrmTimedUpload::StatusText() const {
    return StatusBar1_->currentMessage();
}

// appendPlainText starts a new paragraph by itself, so a line passed with a trailing "\n" leaves a
// blank line after it. "a\r\nb" becomes two lines.
void TfrmTimedUpload::Output(const QString& line) {
    OutputMemo_->appendPlainText(QString(line).replace("\r\n", "\n"));
}

void TfrmTimedUpload::SetStatus(const char* germanText) {
    StatusBar1_->showMessage(Translate(germanText));
}

void TfrmTimedUpload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event again whenever a hidden dialog reappears; without the flag the queue
    // would be rebuilt and the progress lost.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmTimedUpload::FormShow() {
    TranslateControls(this);
    btnClose->setEnabled(false);
    btnAbort->setEnabled(true);
    SetStatus(kWaiting);
    QList<UploadQueueEntry> entries;
    // After a store error the entries stay empty, so the message goes to the results and the code
    // below takes the path for no configured member.
    try {
        entries = BuildUploadQueue(netDir_);
    } catch (const StoreError& e) {
        Output(e.Message());
    }
    // From here on queue_ has a value; the tick and the abort button test for it because both can
    // be called before the first show.
    queue_.emplace(entries);
    ProgressBar1_->setValue(0);
    if (queue_->IsEmpty()) {
        lblNode_->setText(Translate("Kein Knoten konfiguriert"));
        btnAbort->setEnabled(false);
        BtnSaveLog->setEnabled(false);
        btnClose->setEnabled(true);
        btnClose->setFocus();
        return;
    }
    lblNode_->setText(queue_->Current().Name);
    // One step per member read back: with 5 members the bar runs from 0 to 5, and a failed attempt
    // does not move it.
    ProgressBar1_->setMaximum(int(queue_->Count()));
    Timer1->start();
}

void TfrmTimedUpload::Timer1Timer() {
    if (busy_ || !queue_) return;
    if (queue_->Aborted() || queue_->IsEmpty()) {
        Timer1->stop();
        btnClose->setEnabled(true);
        btnClose->setFocus();
        btnAbort->setEnabled(false);
        Output(Translate(kAbortedLine));
        SetStatus(kAborted);
        return;
    }
    // Not due yet: the timer keeps running and the next tick asks again.
    if (queue_->Finished() || !IsUploadDue(queue_->Current(), CurrentClock().Now())) return;
    // Set before the run is posted, so that the window cannot be closed between this tick and
    // StartUpload.
    busy_ = true;
    SetStatus("Upload ausführen");
    Timer1->stop();
    // Queued, so the timer's handler returns before the run opens its modal window with an event
    // loop of its own. The timer is already stopped and cannot tick inside that loop.
    QMetaObject::invokeMethod(
        this, [this] { StartUpload(); }, Qt::QueuedConnection);
}

NodeUploadOutcome TfrmTimedUpload::RunInWindow(const NodeUploadRequest& request) {
    // The member's own session, beside the main window's node, which stays as it is.
    NodeSession session(Program(), 0, queue_->Current().Name, request.NodeFolder);
    // Created for the first member and reused for the later ones; it must outlive the run window,
    // which gets only a plain pointer.
    if (!link_) link_ = std::make_unique<TLinkora>();
    TfrmExecUpload window(this);
    window.SetLink(link_.get());
    window.SetupUpload(session, 1, request.UploadType, nullptr);
    window.SetConfirmEnvironment(false);
    // Blocks in a nested event loop until the run window closes; the outcome is read while that
    // window still exists.
    window.exec();
    return window.Outcome();
}

void TfrmTimedUpload::StartUpload() {
    if (!queue_ || queue_->Ended() || queue_->IsEmpty()) {
        busy_ = false;
        return;
    }
    // The run processes events, so this dialog may be destroyed before it returns. After the run
    // no member may be touched until this pointer has been tested.
    const QPointer<TfrmTimedUpload> alive(this);
    // A copy, because the queue can be changed by the abort button while the member is being read.
    const UploadQueueEntry entry = queue_->Current();
    lblNode_->setText(entry.Name);
    Feedback fb; // unattended: every message of the run is a line of its result
    const NodeUploadRunner run =
        run_ ? run_
             : NodeUploadRunner([this](const NodeUploadRequest& r, Feedback&) { return RunInWindow(r); });
    const MemberUploadResult result = RunQueuedMember(netDir_, entry, CurrentClock().Now(), fb, run);
    if (!alive) return;
    for (const QString& line : result.Lines)
        Output(line);
    // A missing member leaves the queue without moving the bar, a successful one moves it by one
    // step, and a true return from Failed() is reported as an abort.
    if (result.Missing) {
        queue_->Drop();
    } else if (result.Ok) {
        ProgressBar1_->setValue(ProgressBar1_->value() + 1);
        queue_->Succeeded();
    } else if (queue_->Failed()) {
        Output(Translate(kAbortedLine) + "\n");
        SetStatus(kAborted);
    }
    // Cleared before the close button can be enabled below, since its handler does nothing while
    // busy_ is set.
    busy_ = false;
    raise();
    activateWindow();
    const bool stopped = link_ && link_->Stop;
    if (queue_->Ended()) {
        Ended();
    } else {
        Timer1->start();
        lblNode_->setText(queue_->Current().Name);
        SetStatus(kWaiting);
    }
    if (queue_->Finished() && !stopped) {
        Output(Translate("Upload vollständig bearbeitet.") + "\n");
        SetStatus("Upload vollständig bearbeitet");
    } else if (queue_->Aborted() || stopped) {
        Output(Translate(kAbortedLine) + "\n");
        SetStatus(kAborted);
    }
}

void TfrmTimedUpload::Ended() {
    Timer1->stop();
    btnClose->setEnabled(true);
    btnClose->setFocus();
    btnAbort->setEnabled(false);
}

void TfrmTimedUpload::btnAbortClick() {
    // Ends the waiting at the next tick; a member being read finishes first.
    if (queue_) queue_->Abort();
}

void TfrmTimedUpload::BtnSaveLogClick() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Ergebnis speichern");
    request.filter = Translate("Textdateien") + " (*.txt *.TXT);;" + Translate("Alle Dateien") + " (*)";
    QString name = Ui().ChooseFile(request);
    if (name.isEmpty()) return;
    // "result" becomes "result.txt", while "result.csv" stays as typed.
    if (QFileInfo(name).suffix().isEmpty()) name += ".txt";
    QFile file(name);
    // The file is opened without text mode, so the line ends are converted by hand. The flush
    // brings out errors that buffered writing would hide until the file closes; all three failures
    // give the same message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(OutputMemo_->toPlainText().replace("\n", "\r\n").toUtf8()) < 0 || !file.flush()) {
        ShowMsg(Translate("Fehler beim Öffnen der Datei") + " " + name, MessageKind::Error, BtnOk, false);
    }
}

void TfrmTimedUpload::closeEvent(QCloseEvent* event) {
    // A member being read finishes first.
    if (busy_) {
        event->ignore();
        return;
    }
    Timer1->stop();
    QDialog::closeEvent(event);
}

// Escape reaches this method without a close event, so the busy test is needed here as well as in
// closeEvent.
void TfrmTimedUpload::reject() {
    if (busy_) return;
    Timer1->stop();
    QDialog::reject();
}

} // namespace cordavo
