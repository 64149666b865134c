#include "gui/link/FormAMO.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Settings.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/base/MainWindowItems.h"
#include "gui/base/TranslateControls.h"
#include "platform/files/TextFile.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormAMO.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTextStream>
#include <QTimer>

namespace cordavo {

namespace {
constexpr int kDefaultWidth = 450;
constexpr int kDefaultHeight = 330;
// How often the window asks the server how far its macro came.
constexpr int kMacroFollowMs = 100;
// How often the answers of a direct run reach the window.
constexpr int kFeedMs = 50;

bool OutputToFile(const MainWindowRef& main) {
    const QAction* file = main ? main->Action("mnuFile") : nullptr;
    return file && file->isChecked();
}
} // namespace

TFormAMO::TFormAMO(QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormAMO>()), link_(link ? link : ProgramLink()) {
    ui->setupUi(this);
    ui->LblWait->hide();
    ui->MemoPexon->hide();
    ui->MemoHlp->hide();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->BtnAMOFile, &QPushButton::clicked, this, &TFormAMO::BtnSetAMOClick);
    connect(ui->BtnStart, &QPushButton::clicked, this, &TFormAMO::BtnStartClick);
    connect(ui->BtnStop, &QPushButton::clicked, this, &TFormAMO::BtnStopClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TFormAMO::BtnCloseClick);
    connect(ui->BtnStandard, &QPushButton::clicked, this, &TFormAMO::BtnStandardClick);
    connect(ui->CbxPolling, &QCheckBox::clicked, this, &TFormAMO::CbxPollingClick);
    connect(ui->CBxStapelAlsMakro, &QCheckBox::toggled, this, &TFormAMO::CBxStapelAlsMakroClick);
    connect(ui->edtPollingWait, &QLineEdit::textChanged, this, &TFormAMO::EdtPollingWaitChange);
    connect(ui->edtPollingCount, &QLineEdit::textChanged, this, &TFormAMO::EdtPollingCountChange);
    // The up-down controls drive their read-only fields.
    connect(ui->updWait, &QSpinBox::valueChanged, this,
            [this](int v) { ui->edtPollingWait->setText(QString::number(v)); });
    connect(ui->UpdCount, &QSpinBox::valueChanged, this,
            [this](int v) { ui->edtPollingCount->setText(QString::number(v)); });
    // The list takes what the window gives; the user can move the split.
    ui->splitList->setStretchFactor(0, 1);
    ui->splitList->setStretchFactor(1, 0);
    ui->splitList->setSizes({kDefaultWidth * 2 / 3, kDefaultWidth / 3});
    // The up-downs are arrows beside their fields, as wide as their arrows.
    for (QSpinBox* spin : {ui->updWait, ui->UpdCount}) {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_SpinBoxUp;
        const QRect arrows =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
        spin->setFixedWidth(arrows.width() + 2 * spin->style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth) +
                            2);
    }
}

TFormAMO::~TFormAMO() {
    // A run of this window still going on the link thread ends at its next line; a macro's wait ends.
    if (running_) link_->Stop = true;
    if (macroWait_) macroWait_->quit();
}

void TFormAMO::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormAMO::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TFormAMO::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormAMO::FormShow() {
    TranslateControls(this);
    if (Program().IsSwitchSet(Switch::Trace))
        TraceLine(QString("TFormAMO") + ".FormShow: TranslateControls done");
    ui->BtnAMOFile->setEnabled(true);
    ui->BtnClose->setEnabled(true);
    ui->BtnStart->setEnabled(false);
    ui->BtnStop->setEnabled(false);
    BtnStandardClick();
    ui->CbxPolling->setChecked(Program().Settings().ReadBool("Pexon", "Polling"));
    QRect screen(0, 0, 1920, 1080);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
    resize(FitWindowSize(Program().Settings().ReadInteger("Pexon", "PEXON_W"),
                         Program().Settings().ReadInteger("Pexon", "PEXON_H"),
                         QSize(kDefaultWidth, kDefaultHeight), screen));
    move(screen.center() - rect().center());
    const bool developer = Program().IsSwitchSet(Switch::Developer);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->edtPollingWait, ui->edtPollingCount, ui->updWait,
                                                      ui->UpdCount}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base,
                   developer ? palette().color(QPalette::Window) : palette().color(QPalette::Button));
        w->setPalette(p);
        w->setEnabled(developer);
    }
    if (ui->CbxPolling->isChecked() && Data_Sync.isEmpty()) Data_Sync = "130";
    CbxPollingClick();
    const QString workDir = GetWorkDir();
    // Another copy's macro may be waiting for its marker: only a free working directory is tidied.
    const BatchWorkLock lock;
    if (lock.IsHeld()) QFile::remove(workDir + kMacroEndMarkerFile);
}

void TFormAMO::FormResize() {
    SetPositions();
}

// The layouts place the controls and give the memo what the window leaves.
void TFormAMO::SetPositions() {}

bool TFormAMO::chooseFile(bool load) {
    const QString folder = GetBatchDir();
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.caption = Translate("AMO-Stapel selektieren");
    request.directory = folder;
    request.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*.*)";
    const QString chosen = Ui().ChooseFile(request);
    if (chosen.isEmpty()) return false;
    Program().Settings().WriteString("SavePath", "Stapel", QFileInfo(chosen).absolutePath() + "/");
    batchFile_ = chosen;
    setWindowTitle("AMO     " + chosen);
    if (!load) return true;
    ui->LblWait->show();
    ui->LblWait->repaint();
    QStringList lines;
    ReadTextLines(chosen, lines);
    ui->MemoPexon->setPlainText(lines.join('\n'));
    ui->MemoPexon->show();
    ui->LblWait->hide();
    ui->BtnStart->setEnabled(true);
    ui->BtnStart->setFocus();
    SetPositions();
    return true;
}

void TFormAMO::BtnSetAMOClick() {
    chooseFile(true);
}

bool TFormAMO::macroMode() const {
    return ui->CBxStapelAlsMakro->isChecked();
}

void TFormAMO::bringMainToFront() {
    if (const MainWindowRef main(this); main) main->BringToFront();
}

void TFormAMO::setRunButtons(Buttons kind, bool running) {
    ui->BtnClose->setEnabled(!running);
    if (kind == Buttons::TempResultRun) return;
    // A file loaded into the list during a prepared batch's run would mix with its answers.
    if (kind == Buttons::TempRun) ui->BtnAMOFile->setEnabled(!running);
    ui->BtnStart->setEnabled(!running);
    ui->BtnStop->setEnabled(running && !(kind == Buttons::FileRun && macroMode()));
}

bool TFormAMO::runFiles(const QString& inputFile, const QString& logFile, const TAnswerClassifier& classifier,
                        QPlainTextEdit* echo, bool echoCommands, bool polling, quint8& result) {
    result = kAnswerError;
    // Until the run says otherwise, nothing of the batch reached the PBX.
    link_->LastRun = TBatchRunReport{.Total = CountBatchCommandLines(inputFile)};
    showProgress();
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        return false;
    }
    QFile in;
    QFile log;
    if (!OpenTextFile(inputFile, FileRead, in)) return false;
    // The log takes the PBX's answers, run after run: for the owner's eyes only.
    if (!OpenRunLog(logFile, log)) return false;
    link_->Stop = false;
    if (!link_->Active) link_->SetActive(true);
    if (!link_->Active) {
        ShowMsg(link_->IsNotAvailable() ? Translate("Komponente Linkora ist nicht verfügbar!")
                                        : Translate("Fehler beim Öffnen von Komponente Linkora"),
                MessageKind::Error, BtnOk, false);
        return false;
    }
    // The run goes line by line on the link thread; the window takes the answers and the count from a
    // feed as they come and stays free for the stop button.
    struct Feed {
        QMutex mutex;
        QStringList answers;
        TBatchRunReport report;
        bool fresh = false;
    } feed;
    QStringList commands;
    QStringList answers; // the run's own, read here only when it has ended
    qsizetype fed = 0;
    auto flush = [&feed, echo, this] {
        QStringList lines;
        TBatchRunReport report;
        {
            QMutexLocker lock(&feed.mutex);
            if (!feed.fresh) return;
            feed.fresh = false;
            lines.swap(feed.answers);
            report = feed.report;
        }
        if (!lines.isEmpty()) echo->appendPlainText(lines.join('\n'));
        ui->LblProgress->setText(BatchProgressText(report));
    };
    QTimer flusher;
    flusher.setInterval(kFeedMs);
    connect(&flusher, &QTimer::timeout, this, flush);
    flusher.start();
    QTextStream input(&in);
    QTextStream output(&log);
    int syncState = kSyncNoFinalAnswer;
    TLinkora* link = link_;
    const QString dataSync = Data_Sync;
    const QPointer<TFormAMO> self(this);
    running_ = true;
    RunOnLinkThread([&] {
        link->OnBatchLine = [&](const QString&, const QString&) {
            QMutexLocker lock(&feed.mutex);
            for (; fed < answers.size(); ++fed)
                feed.answers << answers[fed];
            feed.report = link->LastRun;
            feed.fresh = true;
        };
        link->ExecuteBatch(ProtocolStartWriter, ProtocolEndWriter, classifier, result, input, output,
                           echoCommands ? &commands : nullptr, &answers, polling, false, dataSync, syncState);
        link->OnBatchLine = nullptr;
    });
    // The window may have gone meanwhile: then nothing of it is touched.
    if (!self) return false;
    running_ = false;
    flusher.stop();
    flush();
    for (; fed < answers.size(); ++fed)
        echo->appendPlainText(answers[fed]);
    showProgress();
    if (closePending_) {
        closePending_ = false;
        releaseLink();
    }
    // A run that ended before the end of the batch (stopped) did not send all of it.
    if (result == kAnswerCompleted && !input.atEnd()) result = kAnswerError;
    // In macro mode the commands go to the hidden memo too.
    if (echoCommands) echo->appendPlainText(commands.join('\n'));
    // The list ends with the run's counts; a run that ended early says so, with how far it came.
    if (!echoCommands) {
        echo->appendPlainText(BatchRunSummary(link_->LastRun).replace("\r\n", "\n"));
        if (link_->LastRun.Stopped)
            echo->appendPlainText(BatchRunEndedEarlyText(link_->LastRun).replace("\r\n", "\n"));
    }
    Program().LastBatchResult = result;
    return true;
}

void TFormAMO::showProgress() {
    ui->LblProgress->setText(BatchProgressText(link_->LastRun));
}

const TBatchRunReport& TFormAMO::LastReport() const {
    return link_->LastRun;
}

quint8 TFormAMO::ExecuteTempBatch() {
    const QString workDir = GetWorkDir();
    setRunButtons(Buttons::TempRun, true);
    ui->MemoPexon->show();
    quint8 result = kAnswerError;
    const QPointer<TFormAMO> self(this);
    if (!runFiles(workDir + kTempBatchFile, workDir + kRunLogFile, ClassifyBatchReply, ui->MemoPexon, false,
                  ui->CbxPolling->isChecked(), result))
        result = kAnswerError;
    if (!self) return result;
    setRunButtons(Buttons::TempRun, false);
    bringMainToFront();
    return result;
}

quint8 TFormAMO::ExecuteTempBatchWithResult() {
    const QString workDir = GetWorkDir();
    setRunButtons(Buttons::TempResultRun, true);
    ui->MemoPexon->show();
    quint8 result = kAnswerError;
    const QPointer<TFormAMO> self(this);
    if (!runFiles(workDir + kTempBatchFile, workDir + kRunLogFile, ClassifyReply, ui->MemoPexon, false,
                  ui->CbxPolling->isChecked(), result))
        result = kAnswerError;
    if (!self) return result;
    setRunButtons(Buttons::TempResultRun, false);
    bringMainToFront();
    return result;
}

void TFormAMO::ExecuteBatchFile(const QString& inputFile, const QString& logFile) {
    setRunButtons(Buttons::FileRun, true);
    ui->MemoPexon->show();
    quint8 result = 0;
    const QPointer<TFormAMO> self(this);
    const bool ran = runFiles(inputFile, logFile, ClassifyBatchReply, ui->MemoPexon, false,
                              ui->CbxPolling->isChecked(), result);
    if (!self) return;
    if (ran && !macroMode()) {
        if (link_->LastRun.Stopped)
            ShowMsg(BatchRunEndedEarlyText(link_->LastRun), MessageKind::Warning, BtnOk, false);
        else
            ShowMsg(Translate("Generierung beendet"), MessageKind::Information, BtnOk, false);
    }
    setRunButtons(Buttons::FileRun, false);
    bringMainToFront();
}

void TFormAMO::ExecuteMacroFile(const QString& inputFile, const QString& logFile) {
    macroStarted_ = false;
    setRunButtons(Buttons::MacroRun, true);
    if (!macroMode()) {
        // Direct mode sends nothing here; the files are only opened and closed.
        QFile in;
        QFile log;
        OpenTextFile(inputFile, FileRead, in);
        OpenTextFile(logFile, FileRewrite, log);
        setRunButtons(Buttons::MacroRun, false);
        return;
    }
    const QString workDir = GetWorkDir();
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        setRunButtons(Buttons::MacroRun, false);
        return;
    }
    // A marker left by an earlier run must not end this run's wait.
    const QString marker = workDir + kMacroEndMarkerFile;
    QFile::remove(marker);
    ui->MemoHlp->clear();
    quint8 result = 0;
    const QPointer<TFormAMO> self(this);
    const bool ran = runFiles(inputFile, logFile, ProtocolLineFilter, ui->MemoHlp, true, false, result);
    if (!self) return;
    macroStarted_ =
        ran && result == kAnswerCompleted && ui->MemoHlp->toPlainText().split('\n').contains("MACRO STARTED");
    macroEndedEarly_ = false;
    if (macroStarted_) {
        link_->LastRun = TBatchRunReport{.Total = CountMacroCommandLines(inputFile)};
        showProgress();
        qsizetype shown = 0;
        // The server runs the macro by itself; the window looks in on it until the end marker appears,
        // the server ended it or the user stopped the wait.
        QEventLoop wait;
        macroWait_ = &wait;
        QTimer follow;
        follow.setSingleShot(true);
        connect(&follow, &QTimer::timeout, this, [&] {
            const bool running = followMacro(shown);
            if (QFile::exists(marker)) {
                wait.quit();
            } else if (!running) {
                // The server ended the macro before its end marker: the session went away or a line
                // broke the macro's rules. Waiting longer would wait for ever.
                macroEndedEarly_ = true;
                wait.quit();
            } else {
                follow.start(kMacroFollowMs);
            }
        });
        if (!link_->Stop) {
            follow.start(0);
            wait.exec();
        }
        if (!self) return;
        macroWait_ = nullptr;
        followMacro(shown);
    }
    BringAppToFront();
    setRunButtons(Buttons::MacroRun, false);
    if (macroEndedEarly_) {
        TBatchRunReport& report = link_->LastRun;
        report.Stopped = true;
        const QString why = link_->MacroProgress().value_or(TLinkora::MacroState{}).Error;
        report.ConnectionLost = why.contains("session", Qt::CaseInsensitive);
        QString text = BatchRunEndedEarlyText(report);
        if (!why.isEmpty()) text += "\r\n" + why;
        ui->MemoPexon->appendPlainText(QString(text).replace("\r\n", "\n"));
        ShowMsg(text + "\r\n" + Translate("Protokoll:") + " " + logFile, MessageKind::Error, BtnOk, false);
    }
}

// Shows the lines the server's macro answered since the last call; false once the macro no longer runs
// (true while the server cannot say, as before: then only the end marker ends the wait).
bool TFormAMO::followMacro(qsizetype& shown) {
    const auto progress = link_->MacroProgress();
    if (!progress) return true;
    for (; shown < progress->Lines.size(); ++shown) {
        const QString& line = progress->Lines[shown];
        const QString& answer = progress->Answers[shown];
        ui->MemoPexon->appendPlainText(QString(answer).replace("\r\n", "\n"));
        // The line whose answer never came (the session went away) did not reach the PBX for sure.
        const bool answered = !answer.startsWith("CONNECTION LOST") && !answer.startsWith("TIME OUT");
        if (IsBatchCommandLine(line) && answered)
            link_->LastRun.AddAnswered(line, answer, ClassifyReply(answer) == kAnswerCompleted);
    }
    showProgress();
    return progress->Running;
}

void TFormAMO::BtnStartClick() {
    if (windowTitle().size() < 4 || batchFile_.isEmpty()) chooseFile(false);
    if (windowTitle().size() <= 3 || batchFile_.isEmpty()) return;
    if (CountBatchCommands(batchFile_) <= 0) {
        ShowMsg(Translate("Die AMO-Datei ist leer!"), MessageKind::Error, BtnOk, false);
        return;
    }
    const QString workDir = GetWorkDir();
    const BatchWorkLock lock; // amobatch.amo, macro.amo and the marker belong to this run until its end
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        return;
    }
    const QPointer<TFormAMO> self(this);
    const MainWindowRef main(this);
    const bool toFile = OutputToFile(main);
    if (toFile) main->SetOutputMode(false);
    ui->BtnAMOFile->setEnabled(false);
    auto restore = [&] {
        ui->BtnAMOFile->setEnabled(true);
        if (toFile && main) main->SetOutputMode(true);
        QApplication::restoreOverrideCursor();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!link_->Active) {
        link_->SetActive(true);
        if (!link_->Active) {
            ShowMsg(link_->IsNotAvailable() ? Translate("Komponente Linkora ist nicht verfügbar!")
                                            : Translate("Fehler beim Öffnen von Komponente Linkora"),
                    MessageKind::Error, BtnOk, false);
            restore();
            return;
        }
        link_->Stop = false;
        link_->ConnectByDialog();
        if (!link_->IsConnected()) {
            // Going on would only open the connection dialog a second time: the run ends here.
            ShowMsg(Translate("Fehler beim Öffnen von Komponente Linkora"), MessageKind::Error, BtnOk, false);
            link_->SetActive(false);
            restore();
            return;
        }
    }
    const bool macro = macroMode();
    if (macro) {
        const QString copy = workDir + kMacroCopyFile;
        const QString call = workDir + kMacroCallFile;
        if (!WriteMacroBatch(batchFile_, copy, workDir + kMacroEndMarkerFile,
                             Translate("Ende des AMO-Stapels"), ui->CbxPolling->isChecked()) ||
            !WriteMacroCall(call, copy)) {
            ShowMsg(Translate("Fehler beim Öffnen der Datei") + " " + copy, MessageKind::Error, BtnOk, false);
            restore();
            return;
        }
        ExecuteMacroFile(call, workDir + kRunLogFile);
    } else {
        ExecuteBatchFile(batchFile_, workDir + kRunLogFile);
    }
    if (!self) {
        if (toFile && main) main->SetOutputMode(true);
        QApplication::restoreOverrideCursor();
        return;
    }
    restore();
    raise();
    activateWindow();
    BringAppToFront();
    if (macro && !macroStarted_) {
        // The server never took the batch (no log-on, no connection): the log says why.
        ShowMsg(Translate("Der AMO-Stapel konnte nicht gestartet werden. Details stehen im Protokoll") + " " +
                    workDir + kRunLogFile,
                MessageKind::Error, BtnOk, false);
    } else if (macro && !macroEndedEarly_ && !QFile::exists(workDir + kMacroEndMarkerFile)) {
        const bool held = main && main->PbxSessionOpen();
        QString text = Translate("Nach Ablauf des AMO-Stapels quittieren.");
        if (!held) text += "\n" + Translate("Dabei wird das Linkora-Fenster geschlossen.");
        ShowMsg(text, MessageKind::Information, BtnOk, false);
        close();
    }
    setWindowTitle(windowTitle() + "  >>" + Translate("ausgeführt").toUpper() + "<<");
}

void TFormAMO::BtnStopClick() {
    link_->Stop = true;
    if (macroWait_) macroWait_->quit();
    ui->BtnClose->setEnabled(true);
}

void TFormAMO::BtnCloseClick() {
    close();
}

void TFormAMO::FormClose() {
    link_->Stop = true;
    if (macroWait_) macroWait_->quit();
    // A run on the link thread still uses the link: it is given up when the run has ended.
    if (running_)
        closePending_ = true;
    else
        releaseLink();
    Program().Settings().WriteInteger("Pexon", "PEXON_W", width());
    Program().Settings().WriteInteger("Pexon", "PEXON_H", height());
    Program().Settings().WriteBool("Pexon", "Polling", ui->CbxPolling->isChecked());
}

void TFormAMO::releaseLink() {
    const MainWindowRef main(this);
    const bool held = main ? main->PbxSessionOpen() : link_->SessionHeld;
    if (!held) {
        link_->ReleaseSession();
        link_->SetActive(false);
    }
}

void TFormAMO::EdtPollingWaitChange() {
    link_->SetPollingWait(ui->edtPollingWait->text().toInt() * 1000);
}

void TFormAMO::EdtPollingCountChange() {
    link_->SetPollingCount(ui->edtPollingCount->text().toInt());
}

void TFormAMO::CbxPollingClick() {
    const bool on = ui->CbxPolling->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->lblPolling_Wait, ui->LblCount, ui->edtPollingWait,
                                         ui->edtPollingCount, ui->updWait, ui->UpdCount, ui->BtnStandard})
        w->setEnabled(on);
}

void TFormAMO::BtnStandardClick() {
    ui->updWait->setValue(30);
    ui->UpdCount->setValue(10);
    // Set the fields as well: the handlers run even when the up-downs already stood there.
    ui->edtPollingWait->setText("30");
    ui->edtPollingCount->setText("10");
    EdtPollingWaitChange();
    EdtPollingCountChange();
}

void TFormAMO::CBxStapelAlsMakroClick() {
    if (ui->CBxStapelAlsMakro->isChecked() || AsBatch) return;
    const QSignalBlocker block(ui->CBxStapelAlsMakro);
    ui->CBxStapelAlsMakro->setChecked(true);
    ShowMsg(Translate("Only MACRO possible"), MessageKind::Information, BtnOk, false);
}

} // namespace cordavo
