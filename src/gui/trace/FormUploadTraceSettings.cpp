/*
 * Runs one trace read-back inside a dialog: the first showing starts it, its status lines go into
 * the memo, and its outcome is kept when it returns. The flags started_, running_ and cancelled_
 * tie the events together. Cancelling or closing during the run merely sets cancelled_, and the
 * dialog is rejected after the run has returned.
 */
#include "gui/trace/FormUploadTraceSettings.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/MemoFile.h"
#include "gui/base/TranslateControls.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormUploadTraceSettings.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QTimer>

namespace cordavo {

TFormUploadTraceSettings::TFormUploadTraceSettings(const TraceReadBackRequest& request, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormUploadTraceSettings>()), request_(request) {
    ui->setupUi(this);
    ui->Statusmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    TranslateControls(this);
    setWindowTitle(Translate("Upload Trace Einstellungen"));
}

TFormUploadTraceSettings::~TFormUploadTraceSettings() = default;

void TFormUploadTraceSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    // The read-back starts once the window is on screen.
    QTimer::singleShot(0, this, [this] { ReadBackTraceSettings(); });
}

void TFormUploadTraceSettings::ReadBackTraceSettings() {
    // The run's event loop can deliver further calls while it waits; a second one ends here
    // instead of starting a nested run.
    if (running_) return;
    running_ = true;
    cancelled_ = false;
    ui->BtnClose->setEnabled(false);
    // The PBX run waits in a local event loop: the memo paints and "Abbrechen" answers meanwhile.
    const QPointer<TFormUploadTraceSettings> self(this);
    // The callbacks go into a copy, so request_ stays as it was passed in. They hold a guarded
    // pointer because the dialog can be destroyed during the run; the status line is then dropped
    // and Cancelled answers false.
    TraceReadBackRequest request = request_;
    request.OnStatus = [self](const QString& line) {
        if (self) self->ui->Statusmemo->appendPlainText(line);
    };
    request.Cancelled = [self] { return self && self->cancelled_; };
    Feedback fb = UserFeedback();
    const TraceReadBackOutcome outcome = cordavo::ReadBackTraceSettings(request, fb);
    // Once the dialog is gone no member may be touched, not even to clear running_.
    if (!self) return;
    outcome_ = outcome;
    running_ = false;
    ui->BtnClose->setEnabled(true);
    ui->BtnClose->setFocus();
    // Cancel and the window's close button leave their request for this point, as neither ends the
    // dialog while running_ is set.
    if (cancelled_) reject();
}

QStringList TFormUploadTraceSettings::MemoLines() const {
    // An empty memo gives a list with one empty line, not an empty list.
    return ui->Statusmemo->toPlainText().split('\n');
}

void TFormUploadTraceSettings::BtnSaveClick() {
    SaveMemoLines(MemoLines());
}

void TFormUploadTraceSettings::BtnCancelClick() {
    cancelled_ = true;
    if (!running_) reject();
}

void TFormUploadTraceSettings::closeEvent(QCloseEvent* event) {
    // Closed while the run goes on, it ends as Cancel does: once the read-back has finished.
    if (running_) {
        cancelled_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace cordavo
