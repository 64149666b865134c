/*
 * Asks for the two ends of a number block in a modal dialog. Ask builds the dialog on the stack
 * and returns the pair only after OK. Every text change passes through ClearInvalid, so OK just
 * copies the two texts; an edit left empty comes back as an empty string.
 */
#include "gui/boards/DummyBlockDialog.h"

#include "core/db/DbRoutines.h"
#include "gui/base/TranslateControls.h"
#include "ui_DummyBlockDialog.h"

#include <QShowEvent>

namespace cordavo {

TfrmSetDummyBlock::TfrmSetDummyBlock(bool virtualNumbering, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSetDummyBlock>()), virtualNumbering_(virtualNumbering) {
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->edtVon, &QLineEdit::textChanged, this, [this] { ClearInvalid(ui->edtVon); });
    connect(ui->edtBis, &QLineEdit::textChanged, this, [this] { ClearInvalid(ui->edtBis); });
}

TfrmSetDummyBlock::~TfrmSetDummyBlock() = default;

QLineEdit* TfrmSetDummyBlock::edtVon() const {
    return ui->edtVon;
}

QLineEdit* TfrmSetDummyBlock::edtBis() const {
    return ui->edtBis;
}

void TfrmSetDummyBlock::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window, and
    // needs no new translation.
    if (!event->spontaneous()) FormShow();
}

void TfrmSetDummyBlock::FormShow() {
    TranslateControls(this);
}

void TfrmSetDummyBlock::ClearInvalid(QLineEdit* edit) {
    // clear() emits textChanged again; the empty text then fails the first test, which ends the
    // recursion.
    if (!edit->text().isEmpty() && !IsValidCallNumber(edit->text(), virtualNumbering_)) edit->clear();
}

void TfrmSetDummyBlock::btnOKClick() {
    block_ = {ui->edtVon->text(), ui->edtBis->text()};
    accept();
}

std::optional<std::pair<QString, QString>> TfrmSetDummyBlock::Ask(QWidget* parent, bool virtualNumbering) {
    TfrmSetDummyBlock dialog(virtualNumbering, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Block();
}

} // namespace cordavo
