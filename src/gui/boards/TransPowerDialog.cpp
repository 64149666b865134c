/*
 * Finds the sixteen pairs of list and label by their object names and offers them to the board
 * editor through two arrays.
 */
#include "gui/boards/TransPowerDialog.h"

#include "ui_TransPowerDialog.h"

namespace cordavo {

TfrmTransPower::TfrmTransPower(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTransPower>()) {
    ui->setupUi(this);
    for (int n = 1; n <= 16; ++n) {
        // Number n goes to index n - 1, so cbxTPBS16 is entry 15; a name that is not found leaves
        // null.
        TransPowerBox[n - 1] = findChild<QComboBox*>(QStringLiteral("cbxTPBS%1").arg(n));
        TransPowerLabel[n - 1] = findChild<QLabel*>(QStringLiteral("lblTPBS%1").arg(n));
    }
    // Closing keeps the choices: the editor reads them afterwards.
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

TfrmTransPower::~TfrmTransPower() = default;

void TfrmTransPower::BtnCancelClick() {
    accept();
}

} // namespace cordavo
