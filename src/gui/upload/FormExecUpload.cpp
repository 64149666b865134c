/*
 * Runs the read-back of a node's configuration in a worker and shows its status lines and progress
 * in a fixed-size dialog. One of the two setup calls must come before the window is shown, because
 * it fills the request and the session without which showing starts nothing. The first show queues
 * the run; the worker's reports come back through the application thread, and the outcome then
 * updates the session and the caller's result list. A busy flag spans the time from that first
 * show to the end of the run and blocks closing. An unattended run closes the dialog itself, an
 * interactive one waits for the user.
 */
#include "gui/upload/FormExecUpload.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/CenterForm.h"
#include "gui/environment/FormQMXConfig.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cordavo {

TfrmExecUpload::TfrmExecUpload(QWidget* owner) : QDialog(owner), worker_(std::make_unique<WorkerRun>()) {
    setObjectName("frmExecUpload");
    setWindowTitle("Konfiguration zurücklesen");
    setFixedSize(639, 539);
    auto* layout = new QVBoxLayout(this);
    auto* statusRow = new QHBoxLayout;
    auto* label = new QLabel("Status:", this);
    label->setObjectName("LblStatus");
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("Gauge");
    // Fixed at 0 to 100 because the run reports whole percentages.
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    statusRow->addWidget(label);
    statusRow->addWidget(gauge_, 1);
    layout->addLayout(statusRow);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Statusmemo");
    memo_->setReadOnly(true);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo_, 1);
    auto* buttons = new QHBoxLayout;
    btnClose_ = new QPushButton("Schließen", this);
    btnClose_->setObjectName("btnClose");
    btnStop_ = new QPushButton("Abbrechen", this);
    btnStop_->setObjectName("BtnStop");
    btnSaveLog_ = new QPushButton("Protokoll speichern", this);
    btnSaveLog_->setObjectName("BtnSaveLog");
    auto* help = new QPushButton("Hilfe", this);
    help->setObjectName("BtnHelp");
    buttons->addWidget(btnClose_);
    buttons->addWidget(btnStop_);
    buttons->addWidget(btnSaveLog_);
    buttons->addStretch(1);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(btnClose_, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnStop_, &QPushButton::clicked, this, [this] { BtnStopClick(); });
    connect(btnSaveLog_, &QPushButton::clicked, this, [this] { BtnSaveLogClick(); });
    connect(help, &QPushButton::clicked, this, [this] { memo_->setFocus(); });
}

TfrmExecUpload::~TfrmExecUpload() = default;

// Keeps pointers to session and resultList, so both must live until the run has ended. Bit 0 of
// mode decides who is watching: 3 gives an unattended run, 2 an interactive one.
void TfrmExecUpload::SetupUpload(NodeSession& session, int mode, int uploadType, QStringList* resultList) {
    session_ = &session;
    request_ = NodeUploadRequest{};
    request_.NodeFolder = session.Path();
    // The one-board flag is masked out since this request carries no board position.
    request_.UploadType = uploadType & ~kUploadOneBoard;
    request_.Unattended = (mode & 1) != 0;
    request_.Link = link_;
    request_.Build = &Program().Profile();
    resultList_ = resultList;
    // Interactive: the link asks for the connection in its own dialog.
    if (!request_.Unattended) ProgramLink()->SetConnectionName(QString());
}

// Unlike SetupUpload it passes uploadType on unchanged, flag included.
void TfrmExecUpload::SetupUploadOneBoard(NodeSession& session, int mode, int uploadType, const QString& ltg,
                                         const QString& ltu, const QString& slot, int boardNumber,
                                         QStringList* resultList) {
    session_ = &session;
    request_ = NodeUploadRequest{};
    request_.NodeFolder = session.Path();
    request_.UploadType = uploadType;
    request_.Unattended = (mode & 1) != 0;
    request_.Link = link_;
    request_.Build = &Program().Profile();
    // Without the flag the position arguments are ignored and the request keeps its defaults.
    if (uploadType & kUploadOneBoard) {
        request_.Ltg = ltg;
        request_.Ltu = ltu;
        request_.Slot = slot;
        request_.BoardNumber = boardNumber;
    }
    resultList_ = resultList;
}

QStringList TfrmExecUpload::StatusLines() const {
    return memo_->toPlainText().split('\n');
}

// One status may bring several lines; the copy is needed because replace changes the string in
// place.
void TfrmExecUpload::AddStatus(const QString& line) {
    memo_->appendPlainText(QString(line).replace("\r\n", "\n"));
}

// Both stored values must be negative for the window to be centred; a single negative one is
// raised to 0.
void TfrmExecUpload::PlaceWindow() {
    const int left = Program().Settings().ReadInteger("Upload", "Upload_L");
    const int top = Program().Settings().ReadInteger("Upload", "Upload_T");
    if (left < 0 && top < 0) return CenterForm(this);
    // A stored position that would reach past the screen's right or bottom edge ends at that edge.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = frameGeometry().size();
    // QRect::right() is the last column inside the area, hence the + 1. On a 1920 wide area
    // starting at 0, a 639 wide frame stored at 1500 moves to 1919 + 1 - 639 = 1281. The outer
    // qMax keeps the top left corner visible when the window is larger than the area.
    move(qMax(0, qMin(qMax(0, left), area.right() + 1 - size.width())),
         qMax(0, qMin(qMax(0, top), area.bottom() + 1 - size.height())));
}

// Accept, reject and the unattended end all pass through here, so the position is stored whichever
// way the dialog closes.
void TfrmExecUpload::done(int result) {
    Program().Settings().WriteInteger("Upload", "Upload_L", x());
    Program().Settings().WriteInteger("Upload", "Upload_T", y());
    QDialog::done(result);
}

void TfrmExecUpload::showEvent(QShowEvent* event) {
    if (!started_) PlaceWindow();
    QDialog::showEvent(event);
    // A window that was not set up has nothing to run.
    if (started_ || !session_) return;
    // A later show of the same window, such as after hiding it, must not start a second run.
    started_ = true;
    memo_->clear();
    // Set before Start is queued, so the window cannot be closed in the gap between the two.
    busy_ = true;
    TranslateControls(this);
    // The run starts once the window is up and painted.
    QMetaObject::invokeMethod(
        this, [this] { Start(); }, Qt::QueuedConnection);
}

void TfrmExecUpload::Start() {
    btnClose_->setEnabled(false);
    btnSaveLog_->setEnabled(false);
    btnStop_->setEnabled(true);
    const QPointer<TfrmExecUpload> window(this);
    // The callbacks go into a copy; request_ stays as the setup left it.
    NodeUploadRequest request = request_;
    // Called from the worker, so the line is handed to the application thread before a widget is
    // touched. The guarded pointer is tested there, as the window may be gone by then.
    request.OnStatus = [window](const QString& line) {
        RunOnAppThread([window, line] {
            if (window) window->AddStatus(line);
        });
    };
    request.OnProgress = [window](qsizetype line, qsizetype lines) {
        const int percent = lines > 0 ? int(line * 100 / lines) : 0;
        RunOnAppThread([window, percent] {
            if (window) window->gauge_->setValue(percent);
        });
    };
    WorkerRun* worker = worker_.get();
    request.StopRequested = [worker] { return worker->StopRequested(); };
    NodeUploadOutcome outcome;
    const bool unattended = request.Unattended;
    // The worker writes into the local outcome by reference, so the steps below rely on Run
    // returning only once the function has finished.
    worker_->Run([&outcome, request, unattended] {
        // A person watching gets the boxes; an unattended run's messages go into its result list.
        Feedback fb = unattended ? Feedback() : UserFeedback();
        try {
            // Whatever is thrown here is turned into a failed outcome with Result 2, so the steps
            // after the run still take place.
            outcome = RunNodeUpload(request, fb);
        } catch (...) {
            outcome.Result = 2;
            outcome.Error = Translate("Upload abgebrochen");
        }
    });
    // The window can be destroyed during Run; from here on members are used, so this test must
    // come first.
    if (!window) return;
    outcome_ = outcome;
    busy_ = false;
    gauge_->setValue(0);
    if (resultList_) *resultList_ << outcome.ResultList;
    if (outcome.Ok() && session_) {
        // What the PBX holds was generated: the next send is a delta; its versions set the limits.
        session_->UpdateNodeGenerated();
        // A store error ends these steps without failing the upload; VirtualNumbering then keeps
        // its former value.
        try {
            session_->LoadVersionLimits();
            session_->VirtualNumbering = FolderDatabase(session_->Path(), FolderDatabase::Mode::ReadOnly)
                                             .QueryValue("SELECT NUNP_ACTIVE FROM GLOBAL")
                                             .toInt() == 1;
        } catch (const StoreError&) {
        }
    }
    btnClose_->setEnabled(true);
    btnSaveLog_->setEnabled(true);
    btnStop_->setEnabled(false);
    if (unattended) {
        // Result 2 tells a failed run from the 0 that reject gives.
        done(outcome.Ok() ? 1 : 2);
        return;
    }
    if (!outcome.Ok())
        ShowMsg(Translate("Upload abgebrochen") + "\r\n" + outcome.Error, MessageKind::Information, BtnOk,
                false);
    btnClose_->setFocus();
}

void TfrmExecUpload::btnCloseClick() {
    if (busy_) return;
    // The older generation's program only closes: no dereg check, no environment dialog.
    if (!Program().Profile().FollowsUploadWithEnvironment) {
        accept();
        return;
    }
    // The report needs a successful upload of more than statistics. If the store cannot be read it
    // stays empty and closing goes on without a box.
    if (request_.UploadType != kUploadStatistics && outcome_.Ok()) {
        QString report;
        try {
            report = MissingDeregNumbersReport(request_.NodeFolder);
        } catch (const StoreError&) {
        }
        if (!report.isEmpty()) ShowMsg(report, MessageKind::Warning, BtnOk, false);
    }
    // Closes this dialog first; the environment dialog therefore gets the parent as its owner.
    accept();
    if (confirmEnvironment_ && outcome_.Ok() && session_ && !request_.Unattended) {
        TFormQMXConfig environment(parentWidget(), *session_, {}, TFormQMXConfig::Mode::Upload);
        environment.exec();
    }
}

// Asks both sides to stop: the link, the request's own or else the program's, and the worker,
// whose flag the run polls through StopRequested. While busy this only asks; the window stays
// until the run returns.
void TfrmExecUpload::BtnStopClick() {
    if (TLinkora* link = request_.Link ? request_.Link : ProgramLink()) link->SetStop(true);
    worker_->RequestStop();
    if (!busy_) {
        reject();
        return;
    }
    btnClose_->setEnabled(true);
}

void TfrmExecUpload::BtnSaveLogClick() {
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                      Translate("Textdateien") + " (*.txt);;" +
                                                          Translate("Alle Dateien") + " (*)");
    if (file.isEmpty()) return;
    // A name without a dot gets .txt: "log" becomes "log.txt", "log.csv" stays.
    QFile f(file.endsWith(".txt", Qt::CaseInsensitive) || file.contains('.') ? file : file + ".txt");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowMsg(Translate("Fehler beim Öffnen der Datei") + " " + f.fileName(), MessageKind::Error, BtnOk,
                false);
        return;
    }
    // The memo's text has bare line feeds. The file is opened without text mode, so Qt does not
    // convert the line ends a second time.
    f.write(memo_->toPlainText().replace("\n", "\r\n").toUtf8());
}

void TfrmExecUpload::closeEvent(QCloseEvent* event) {
    // The run must end first: a stop asked for ends it at its next command.
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape ends up here rather than in closeEvent, so it needs its own busy test.
void TfrmExecUpload::reject() {
    if (busy_) return;
    QDialog::reject();
}

} // namespace cordavo
