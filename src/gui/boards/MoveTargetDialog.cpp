/*
 * Asks for one board from a list through an editable combo box. Choose fills the list, runs the
 * dialog and returns the result of Chosen. Typed text reaches the list index one event later
 * through cbxKRMBChange and SyncBoardChoice, while a picked item sets the OK button at once in
 * cbxKRMBClick.
 */
#include "gui/boards/MoveTargetDialog.h"

#include "gui/base/TranslateControls.h"
#include "ui_MoveTargetDialog.h"

#include <QLineEdit>
#include <QShowEvent>

namespace cordavo {

TfrmToKRMB::TfrmToKRMB(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmToKRMB>()) {
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cbxKRMB, &QComboBox::editTextChanged, this, [this] { cbxKRMBChange(); });
    connect(ui->cbxKRMB, &QComboBox::activated, this, [this] { cbxKRMBClick(); });
}

TfrmToKRMB::~TfrmToKRMB() = default;

QComboBox* TfrmToKRMB::cbxKRMB() const {
    return ui->cbxKRMB;
}

QPushButton* TfrmToKRMB::btnOK() const {
    return ui->btnOK;
}

void TfrmToKRMB::SetBoards(const QStringList& boards) {
    ui->cbxKRMB->clear();
    ui->cbxKRMB->addItems(boards);
    // Filling an empty combo box selects its first item; this undoes it so that no board is
    // preselected.
    ui->cbxKRMB->setCurrentIndex(-1);
    ui->cbxKRMB->setEditText(QString());
}

QString TfrmToKRMB::Chosen() const {
    const int index = ui->cbxKRMB->currentIndex();
    // The index can lag behind the text until the queued sync runs: with item "12" selected and
    // "123" typed, the result is empty.
    return index >= 0 && ui->cbxKRMB->itemText(index) == ui->cbxKRMB->currentText()
               ? ui->cbxKRMB->itemText(index)
               : QString();
}

void TfrmToKRMB::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmToKRMB::FormShow() {
    TranslateControls(this);
    ui->btnOK->setEnabled(!Chosen().isEmpty());
}

void TfrmToKRMB::cbxKRMBChange() {
    // Selecting an item while the text is being typed would move the caret: it follows after this event.
    QMetaObject::invokeMethod(
        this, [this] { SyncBoardChoice(); }, Qt::QueuedConnection);
}

void TfrmToKRMB::SyncBoardChoice() {
    const QString typed = ui->cbxKRMB->currentText();
    const int index = ui->cbxKRMB->findText(typed, Qt::MatchExactly);
    if (index != ui->cbxKRMB->currentIndex()) {
        // Changing the index rewrites the edit text, so the typed text is put back; the blocker
        // keeps both from queuing another sync.
        const QSignalBlocker block(ui->cbxKRMB);
        ui->cbxKRMB->setCurrentIndex(index);
        ui->cbxKRMB->setEditText(typed);
    }
    ui->btnOK->setEnabled(index >= 0);
}

void TfrmToKRMB::cbxKRMBClick() {
    ui->btnOK->setEnabled(ui->cbxKRMB->currentIndex() >= 0);
}

std::optional<QString> TfrmToKRMB::Choose(QWidget* parent, const QStringList& boards) {
    TfrmToKRMB dialog(parent);
    dialog.SetBoards(boards);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QString chosen = dialog.Chosen();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

} // namespace cordavo
