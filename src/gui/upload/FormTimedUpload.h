#pragma once
#include "core/app/NetUpload.h"
#include "core/app/NodeUpload.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace cordavo {

class TLinkora;

// "Zeitgesteuerter Netzupload": queues the included members of the network, waits on the program's clock for
// each member's start and reads it back unattended through the upload run window, one after another. A
// failed member goes to the end of the queue while the retry budget lasts. The members are read over a link
// of the window's own, so a PBX session the user holds stays as it is.
class TfrmTimedUpload : public QDialog {
    Q_OBJECT
public:
    // run: how one member is read back; by default the upload run window, unattended.
    TfrmTimedUpload(QWidget* owner, const QString& netDir, NodeUploadRunner run = {});
    ~TfrmTimedUpload() override;

    // One tick of the window's timer (every second while it waits).
    void Timer1Timer();
    // The due member's run (posted by the tick).
    void StartUpload();
    void btnAbortClick();
    void BtnSaveLogClick();

    // Closing waits for a member being read.
    void reject() override;
    bool Busy() const { return busy_; }
    QStringList OutputLines() const;
    QString NodeText() const;
    QString StatusText() const;
    const TimedUploadQueue* Queue() const { return queue_ ? &*queue_ : nullptr; }

    QTimer* Timer1 = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnAbort = nullptr;
    QPushButton* BtnSaveLog = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void Output(const QString& line);
    void SetStatus(const char* germanText);
    void Ended();
    NodeUploadOutcome RunInWindow(const NodeUploadRequest& request);

    QString netDir_;
    NodeUploadRunner run_;
    std::unique_ptr<TLinkora> link_;
    std::optional<TimedUploadQueue> queue_;
    bool busy_ = false;
    bool shown_ = false;
    QLabel* lblNode_ = nullptr;
    QProgressBar* ProgressBar1_ = nullptr;
    QPlainTextEdit* OutputMemo_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
};

} // namespace cordavo
