/*
 * Shows the outcome of a check in a header label and a memo that callers fill through the
 * accessors. The texts are translated as the dialog appears, and the help button opens a separate
 * help window.
 */
#include "gui/base/FrmCheckResult.h"

#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "ui_FrmCheckResult.h"

#include <QShowEvent>

namespace cordavo {

TfrmCheckResult::TfrmCheckResult(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCheckResult>()) {
    ui->setupUi(this);
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        // The guide's page of the window the check ran for.
        auto* help = new THelpWindow(parentWidget() ? parentWidget() : this);
        // Each click creates a new help window, so it must delete itself when closed or they would
        // pile up under their parent.
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
}

TfrmCheckResult::~TfrmCheckResult() = default;

QLabel* TfrmCheckResult::lblResultHeader() const {
    return ui->lblResultHeader;
}
QPlainTextEdit* TfrmCheckResult::Memo1() const {
    return ui->Memo1;
}

void TfrmCheckResult::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as on restoring a minimized
    // window, and need no new translation.
    if (!event->spontaneous()) TranslateControls(this);
}

} // namespace cordavo
