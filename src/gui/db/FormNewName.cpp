/*
 * Asks for a new name next to a list of names already taken. The caller fills the fields through
 * the accessors before exec() and reads edtNewName() after acceptance.
 */
#include "gui/db/FormNewName.h"

#include "core/base/Translation.h"
#include "ui_FormNewName.h"

#include <QShowEvent>

namespace cordavo {

TfrmNewName::TfrmNewName(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmNewName>()) {
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNewName::~TfrmNewName() = default;

QLabel* TfrmNewName::lblMessage() const {
    return ui->lblMessage;
}
QLineEdit* TfrmNewName::edtNewName() const {
    return ui->edtNewName;
}
QListWidget* TfrmNewName::lstNames() const {
    return ui->lstNames;
}

void TfrmNewName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Translates title and buttons one by one, because translating all controls could alter the
// caller's texts.
void TfrmNewName::FormShow() {
    // Message, name and list stay as the caller set them.
    setWindowTitle(Translate(windowTitle()));
    ui->btnOK->setText(Translate(ui->btnOK->text()));
    ui->btnCancel->setText(Translate(ui->btnCancel->text()));
}

void TfrmNewName::btnOKClick() {
    const QString name = ui->edtNewName->text();
    // A listed name is refused without a message and the dialog stays open. Case is ignored, so
    // "HALLE" is refused when "Halle" is listed.
    for (int i = 0; i < ui->lstNames->count(); ++i)
        if (ui->lstNames->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) return;
    accept();
}

} // namespace cordavo
