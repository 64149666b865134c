#pragma once
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class TFormTerminal;
}

namespace cordavo {

class TLinkora;

// Interactive terminal to the PBX: one command at a time through the link, the answers shown and written to
// ZDVTERM.LOG of the working directory, earlier commands recalled from the history.
class TFormTerminal : public QDialog {
    Q_OBJECT
public:
    explicit TFormTerminal(QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormTerminal() override;

    static constexpr const char* kLogFile = "ZDVTERM.LOG";

    bool ProtocolStarted = false;
    bool LogOpen = false;
    QFile LogFile;

    void FormShow();
    void FormClose();
    void btnPexonClick();
    void BtnEndClick();
    void EnableInput(bool enabled);
    void SendLine(const QString& command);
    void StartProtocol();
    void EndProtocol();
    void FormResize();
    void ListBoxAMOClick();
    void ListBoxAMODblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeLog(const QString& line);
    // Logs on unless logged on; a failure is shown at once with its reason. True when logged on.
    bool logOn();
    void showFailure();
    void showLinkState();
    void historyStep(int direction);
    void releaseLink();
    // Runs work on the link thread while the window waits with its input locked; false when the window
    // went away or was closed meanwhile (then nothing more is done for it).
    bool onLink(const std::function<void()>& work);

    std::unique_ptr<Ui::TFormTerminal> ui;
    TLinkora* link_;
    bool busy_ = false;         // link work of this window goes on
    bool closePending_ = false; // closed meanwhile: the link is given up when it has ended
    bool closedMeanwhile_ = false;
};

} // namespace cordavo
