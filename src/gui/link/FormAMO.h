#pragma once
#include <QDialog>
#include <QPointer>
#include <memory>

#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchRunReport.h"

namespace Ui {
class TFormAMO;
}

class QEventLoop;
class QPlainTextEdit;

namespace cordavo {

class TLinkora;

// The batch runner: runs a chosen batch against the PBX, sent line by line by the program (direct mode) or
// handed to the link server as one macro (macro mode), and shows every answer; the run methods serve the
// other windows' prepared batches (zdv.tmp).
class TFormAMO : public QDialog {
    Q_OBJECT
public:
    explicit TFormAMO(QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormAMO() override;

    // Data-sync code of every run; "130" when polling is on and nothing else was set.
    QString Data_Sync;
    // Code that wants direct mode sets this before unchecking the macro box.
    bool AsBatch = false;

    // Runs zdv.tmp of the working directory (log zdv.log) and shows the answers: a refused line is counted
    // and the run goes on; an answer that is none, the other command language or a restart stops it there
    // (ClassifyBatchReply). Returns whether the batch went out: 0 when every line was sent, 1 when nothing or
    // not all of it could be sent (no link, no log-on, lost connection, stopped run). Whoever writes zdv.tmp holds a
    // BatchWorkLock from writing it to the end of the run, so another copy sharing the working directory
    // cannot overwrite it in between.
    quint8 ExecuteTempBatch();
    // The same with ClassifyReply; the run's answer class, 1 when nothing could be sent.
    quint8 ExecuteTempBatchWithResult();
    void ExecuteBatchFile(const QString& inputFile, const QString& logFile);
    // Macro mode only: hands the macro call to the link server and waits until the end marker appears or
    // the run is stopped.
    void ExecuteMacroFile(const QString& inputFile, const QString& logFile);

    bool MacroStarted() const { return macroStarted_; }
    // What the last run did to the batch's lines.
    const TBatchRunReport& LastReport() const;
    // The batch chosen last (full path); empty before a choice.
    QString BatchFile() const { return batchFile_; }

    void FormShow();
    void FormResize();
    void SetPositions();
    void BtnSetAMOClick();
    void BtnStartClick();
    void BtnStopClick();
    void BtnCloseClick();
    void FormClose();
    void EdtPollingWaitChange();
    void EdtPollingCountChange();
    void CbxPollingClick();
    void BtnStandardClick();
    void CBxStapelAlsMakroClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Buttons { TempRun, TempResultRun, FileRun, MacroRun };
    bool chooseFile(bool load);
    // Opens the files, makes sure the link is active and runs; false when nothing could be run.
    bool runFiles(const QString& inputFile, const QString& logFile, const TAnswerClassifier& classifier,
                  QPlainTextEdit* echo, bool echoCommands, bool polling, quint8& result);
    void setRunButtons(Buttons kind, bool running);
    bool macroMode() const;
    void bringMainToFront();
    void showProgress();
    bool followMacro(qsizetype& shown);
    // Gives up the session and the link unless the user holds the session from the main window.
    void releaseLink();

    std::unique_ptr<Ui::TFormAMO> ui;
    TLinkora* link_;
    QString batchFile_;
    bool macroStarted_ = false;       // the link server took the last macro call
    bool macroEndedEarly_ = false;    // and ended it before its end marker
    bool running_ = false;            // a direct run goes on the link thread
    bool closePending_ = false;       // closed during that run: the link is given up at its end
    QEventLoop* macroWait_ = nullptr; // the wait for a macro's end, while it lasts
};

} // namespace cordavo
