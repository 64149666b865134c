#pragma once
#include "core/app/NodeUpload.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace cordavo {

class NodeSession;
class TLinkora;
class WorkerRun;

// The upload run window: shown, it starts the run by itself (a queued call), shows the run's status lines
// and progress while the run goes on beside it, and at the end waits for "Schließen" (interactive) or
// closes with result 1 or 2 (unattended). "Abbrechen" stops the run at its next command. Closed after a
// run, it opens the cordless environment dialog, which confirms itself on the uploaded node (not in the
// older generation's program, whose window only closes).
class TfrmExecUpload : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExecUpload(QWidget* owner = nullptr);
    ~TfrmExecUpload() override;

    // The whole node; unattended (mode bit 0) takes the node's own log-on, interactive clears the link's
    // connection so that the link asks for it.
    void SetupUpload(NodeSession& session, int mode, int uploadType, QStringList* resultList);
    // One board: the location and, for statistics, its number; the link's connection is left as it is.
    void SetupUploadOneBoard(NodeSession& session, int mode, int uploadType, const QString& ltg,
                             const QString& ltu, const QString& slot, int boardNumber,
                             QStringList* resultList);
    // "Als Netzknoten lesen" of the upload dialog.
    void SetReadAsNetworkNode(bool network) { request_.ReadAsNetworkNode = network; }
    // The upload dialog's PIN type and start values, written into the run's copy (0: none).
    void SetPinArt(int pinArt) { request_.PinArt = pinArt; }
    // The link the run goes over (nullptr: the program's); kept by later set-ups.
    void SetLink(TLinkora* link) { link_ = link; }
    // The environment dialog after closing (off for the unattended network upload and some tests).
    void SetConfirmEnvironment(bool confirm) { confirmEnvironment_ = confirm; }

    void btnCloseClick();
    void BtnStopClick();
    void BtnSaveLogClick();
    bool Busy() const { return busy_; }
    const NodeUploadOutcome& Outcome() const { return outcome_; }
    QStringList StatusLines() const;
    void AddStatus(const QString& line);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Every way of closing keeps the window's position in the settings ("Upload").
    void done(int result) override;

private:
    void Start();
    // The stored position, kept on the screen; none stored: centred.
    void PlaceWindow();

    NodeSession* session_ = nullptr;
    NodeUploadRequest request_;
    QStringList* resultList_ = nullptr;
    NodeUploadOutcome outcome_;
    bool busy_ = false;
    bool started_ = false;
    bool confirmEnvironment_ = true;
    TLinkora* link_ = nullptr;
    std::unique_ptr<WorkerRun> worker_;
    QPlainTextEdit* memo_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QPushButton* btnStop_ = nullptr;
    QPushButton* btnSaveLog_ = nullptr;
};

} // namespace cordavo
