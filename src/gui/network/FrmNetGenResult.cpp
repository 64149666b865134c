/*
 * Hands its text control to the caller through RichEdit1 and closes on OK; each show by the
 * program, unlike one from the window system, translates the controls and moves the focus to OK.
 */
#include "gui/network/FrmNetGenResult.h"

#include "gui/base/TranslateControls.h"
#include "ui_FrmNetGenResult.h"

#include <QShowEvent>

namespace cordavo {

TfrmNetGenResult::TfrmNetGenResult(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmNetGenResult>()) {
    ui->setupUi(this);
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmNetGenResult::~TfrmNetGenResult() = default;

QTextEdit* TfrmNetGenResult::RichEdit1() const {
    return ui->RichEdit1;
}

void TfrmNetGenResult::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    TranslateControls(this);
    ui->BtnOK->setFocus();
}

} // namespace cordavo
