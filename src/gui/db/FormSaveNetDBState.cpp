/*
 * Shows the progress of a backup or reassembly in a window while the work may run on another
 * thread. InstallSaveStateWindow registers a factory for WindowDisplay, whose constructor opens
 * the dialog and whose setters hand small functions to the application's thread through onWindow.
 * The dialog's CancelRequested flag links the two sides: the button sets it, and the work polls it
 * through the display. Finish either deletes the window or leaves it to the user, and in both
 * cases detaches the display from it.
 */
#include "gui/db/FormSaveNetDBState.h"

#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/WorkerRun.h"
#include "ui_FormSaveNetDBState.h"

#include <QApplication>
#include <QPointer>
#include <QShowEvent>
#include <functional>
#include <memory>

namespace cordavo {

TfrmSaveNetDBState::TfrmSaveNetDBState(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSaveNetDBState>()) {
    ui->setupUi(this);
    ShowLists(false);
    ShowCancel(false);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmSaveNetDBState::~TfrmSaveNetDBState() = default;

void TfrmSaveNetDBState::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    TranslateControls(this);
    // Each show by the program starts with no cancel pending; Finish has to save the flag around
    // its own hide and show because of this.
    CancelRequested = false;
}

void TfrmSaveNetDBState::ShowLists(bool show) {
    ui->pnlLists->setVisible(show);
    resize(show ? QSize(420, 280) : QSize(305, 100));
}

void TfrmSaveNetDBState::ShowCancel(bool show) {
    ui->btnCancel->setVisible(show);
}

void TfrmSaveNetDBState::SetLists(const QStringList& toCopy, const QStringList& copied) {
    ui->LstDBsForCopy->clear();
    ui->LstDBsForCopy->addItems(toCopy);
    ui->LstCopiedDBs->clear();
    ui->LstCopiedDBs->addItems(copied);
    ui->StaticCntDBForCopy->setText(QString::number(toCopy.size()));
    ui->StaticCntCopiedDB->setText(QString::number(copied.size()));
}

// The first click sets the flag and turns the button into "Schließen"; the window stays up while
// the work notices. With the flag already set, the next click closes the window.
void TfrmSaveNetDBState::btnCancelClick() {
    if (CancelRequested) {
        close();
        return;
    }
    CancelRequested = true;
    ui->btnCancel->setText(Translate("Schließen"));
}

namespace {

// The window as the display of the core's backup and reassembly work. The work may run on a worker thread:
// every touch of the window is handed to the application's thread, and the window stays where it is when the
// work gives up waiting for it (it then only holds what it needs).
class WindowDisplay : public SaveStateDisplay {
public:
    explicit WindowDisplay(bool withLists) {
        // The functions capture a copy of the shared holder, not this, so one that runs late still
        // finds valid memory even if the display is gone.
        auto window = window_;
        RunOnAppThread([window, withLists] {
            window->window = new TfrmSaveNetDBState(QApplication::activeWindow());
            // The rest of the program waits for the work: only this window takes input meanwhile.
            window->window->setWindowModality(Qt::ApplicationModal);
            window->window->ShowLists(withLists);
            window->window->ShowCancel(withLists);
            window->window->show();
        });
    }
    ~WindowDisplay() override {
        onWindow([](TfrmSaveNetDBState* w) { delete w; });
    }
    void SetCaption(const QString& caption) override {
        onWindow([caption](TfrmSaveNetDBState* w) { w->setWindowTitle(caption); });
    }
    void SetNetLabel(const QString& label) override {
        onWindow([label](TfrmSaveNetDBState* w) { w->Controls().lblNetCaption->setText(label); });
    }
    void SetNet(const QString& name) override {
        onWindow([name](TfrmSaveNetDBState* w) { w->Controls().lblNet->setText(name); });
    }
    void SetDiskLabel(const QString& label) override {
        onWindow([label](TfrmSaveNetDBState* w) { w->Controls().lblDiskCaption->setText(label); });
    }
    void SetDisk(const QString& text) override {
        onWindow([text](TfrmSaveNetDBState* w) { w->Controls().lblDisk->setText(text); });
    }
    void SetState(const QString& text) override {
        onWindow([text](TfrmSaveNetDBState* w) { w->Controls().lblState->setText(text); });
    }
    void SetBar(int position, int maximum) override {
        onWindow([position, maximum](TfrmSaveNetDBState* w) {
            // A negative maximum keeps the range and moves just the position. A maximum of 0
            // becomes the range 0 to 1, because QProgressBar shows a busy animation for the range
            // 0 to 0.
            if (maximum >= 0) w->Controls().barFiles->setRange(0, std::max(maximum, 1));
            w->Controls().barFiles->setValue(position);
        });
    }
    void SetLists(const QStringList& toCopy, const QStringList& copied) override {
        onWindow([toCopy, copied](TfrmSaveNetDBState* w) { w->SetLists(toCopy, copied); });
    }
    bool CancelRequested() override {
        // The answer starts as true and lives in shared memory: a window that is gone or a call
        // that was not carried out counts as cancelled, and a late call can still write its
        // result.
        auto cancel = std::make_shared<bool>(true);
        auto window = window_;
        if (!RunOnAppThread(
                [window, cancel] { *cancel = !window->window || window->window->CancelRequested; }))
            return true;
        return *cancel || WorkStopRequested();
    }
    bool AskForMedium(const QString& caption, const QString& text) override {
        return Ui().ShowMessage(MediumPrompt(caption, text)) == BtnOk;
    }
    void Finish(bool keepOpen) override {
        onWindow([keepOpen](TfrmSaveNetDBState* w) {
            if (!keepOpen) {
                delete w;
                return;
            }
            // Left for reading; it goes when the user closes it.
            w->setWindowModality(Qt::NonModal);
            w->setAttribute(Qt::WA_DeleteOnClose);
            // A window the user has already closed is not brought back.
            if (w->isVisible()) {
                // A change of modality takes effect with the next show, which would forget the cancel.
                const bool cancelled = w->CancelRequested;
                w->hide();
                w->show();
                w->CancelRequested = cancelled;
            }
        });
        // A fresh, empty holder detaches the display: later setters and the destructor find no
        // window, so one kept open for reading is not deleted with the display.
        window_ = std::make_shared<Window>();
    }

private:
    struct Window {
        QPointer<TfrmSaveNetDBState> window;
    };
    // The QPointer turns null when the window is deleted, and the touch is then dropped. The check
    // runs on the application's thread, right before the use.
    void onWindow(std::function<void(TfrmSaveNetDBState*)> touch) {
        auto window = window_;
        RunOnAppThread([window, touch] {
            if (window->window) touch(window->window);
        });
    }
    std::shared_ptr<Window> window_ = std::make_shared<Window>();
};

} // namespace

void InstallSaveStateWindow() {
    SetSaveStateDisplayFactory([](bool withLists) -> std::unique_ptr<SaveStateDisplay> {
        return std::make_unique<WindowDisplay>(withLists);
    });
}

} // namespace cordavo
