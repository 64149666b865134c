/*
 * Shows the status text and the progress bar that callers fill through lblStatus and barStatus.
 */
#include "gui/db/FormUpdateStatus.h"

#include "core/base/Translation.h"
#include "ui_FormUpdateStatus.h"

#include <QShowEvent>

namespace cordavo {

TfrmUpdateStatus::TfrmUpdateStatus(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmUpdateStatus>()) {
    ui->setupUi(this);
}

TfrmUpdateStatus::~TfrmUpdateStatus() = default;

QLabel* TfrmUpdateStatus::lblStatus() const {
    return ui->lblStatus;
}
QProgressBar* TfrmUpdateStatus::barStatus() const {
    return ui->barStatus;
}

void TfrmUpdateStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmUpdateStatus::FormShow() {
    // The title is translated from its present text, so a caption set before the show passes
    // through Translate as well, while one set later stays as given.
    setWindowTitle(Translate(windowTitle()));
    ui->Label1->setText(Translate(ui->Label1->text()));
}

} // namespace cordavo
