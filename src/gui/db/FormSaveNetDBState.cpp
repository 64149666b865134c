#include "gui/db/FormSaveNetDBState.h"

#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "ui_FormSaveNetDBState.h"

#include <QApplication>
#include <QPointer>
#include <QShowEvent>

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

void TfrmSaveNetDBState::btnCancelClick() {
    if (CancelRequested) {
        close();
        return;
    }
    CancelRequested = true;
    ui->btnCancel->setText(Translate("Schließen"));
}

namespace {

// The window as the display of the core's backup and reassembly work, which runs on this thread: the window
// takes input whenever the work asks whether to stop.
class WindowDisplay : public SaveStateDisplay {
public:
    explicit WindowDisplay(bool withLists) : window_(new TfrmSaveNetDBState(QApplication::activeWindow())) {
        window_->ShowLists(withLists);
        window_->ShowCancel(withLists);
        window_->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WindowDisplay() override { delete window_.data(); }
    void SetCaption(const QString& caption) override { window_->setWindowTitle(caption); }
    void SetNetLabel(const QString& label) override { window_->Controls().lblNetCaption->setText(label); }
    void SetNet(const QString& name) override { window_->Controls().lblNet->setText(name); }
    void SetDiskLabel(const QString& label) override { window_->Controls().lblDiskCaption->setText(label); }
    void SetDisk(const QString& text) override { window_->Controls().lblDisk->setText(text); }
    void SetState(const QString& text) override {
        window_->Controls().lblState->setText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void SetBar(int position, int maximum) override {
        if (maximum >= 0) window_->Controls().barFiles->setRange(0, std::max(maximum, 1));
        window_->Controls().barFiles->setValue(position);
    }
    void SetLists(const QStringList& toCopy, const QStringList& copied) override {
        window_->SetLists(toCopy, copied);
    }
    bool CancelRequested() override {
        QApplication::processEvents();
        return !window_ || window_->CancelRequested;
    }
    void Finish(bool keepOpen) override {
        if (!window_) return;
        if (keepOpen) {
            // Left for reading; it goes when the user closes it.
            window_->setAttribute(Qt::WA_DeleteOnClose);
            window_ = nullptr;
        } else {
            delete window_.data();
        }
    }

private:
    QPointer<TfrmSaveNetDBState> window_;
};

} // namespace

void InstallSaveStateWindow() {
    SetSaveStateDisplayFactory([](bool withLists) -> std::unique_ptr<SaveStateDisplay> {
        return std::make_unique<WindowDisplay>(withLists);
    });
}

} // namespace cordavo
