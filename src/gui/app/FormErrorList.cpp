/*
 * Provides a list dialog that the caller fills through the accessors. Before each show it
 * translates its controls, takes a width of 600 pixels and asks to be the active window.
 */
#include "gui/app/FormErrorList.h"

#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "ui_FormErrorList.h"

namespace cordavo {

TFormErrorList::TFormErrorList(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormErrorList>()) {
    ui->setupUi(this);
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (parent) {
        // The geometry of the parent's top-level window is in screen coordinates; taking the
        // dialog's own centre from the owner's centre gives the top-left corner that centres it.
        const QRect owner = parent->window()->geometry();
        move(owner.center() - rect().center());
    }
}

TFormErrorList::~TFormErrorList() = default;

QListWidget* TFormErrorList::ListBox() const {
    return ui->ListBox;
}
QLabel* TFormErrorList::Label1() const {
    return ui->Label1;
}
QPushButton* TFormErrorList::BtnOK() const {
    return ui->BtnOK;
}

void TFormErrorList::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormErrorList::FormShow() {
    TranslateControls(this);
    resize(600, height());
    raise();
    activateWindow();
}

} // namespace cordavo
