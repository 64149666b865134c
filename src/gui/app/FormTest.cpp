/*
 * Lets a developer try core functions by hand: each button or list click reads the input fields,
 * calls a core function and puts the result back into the dialog or into a file. Choosing a list
 * row fills in the key-file path, which the write button then uses with the same row. The two
 * destination buttons are a pair, one building a command text from the fields and the other taking
 * that text apart into them. The loaded administration data stays in the dialog's own object for
 * as long as the dialog lives.
 */
#include "gui/app/FormTest.h"

#include "core/base/MessageBox.h"
#include "core/base/WorkingDir.h"
#include "core/generate/PortKeyTables.h"
#include "core/link/LiteralCommands.h"
#include "platform/files/Paths.h"
#include "ui_FormTest.h"

namespace cordavo {

TfrmTest::TfrmTest(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTest>()), qmxVer_(std::make_unique<TQMXVer>()) {
    ui->setupUi(this);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnCiao, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnGO, &QPushButton::clicked, this, &TfrmTest::btnGOClick);
    connect(ui->lstQMXVer, &QListWidget::itemClicked, this, &TfrmTest::lstQMXVerClick);
    connect(ui->btnPP, &QPushButton::clicked, this, &TfrmTest::btnPPClick);
    connect(ui->btnComma, &QPushButton::clicked, this, &TfrmTest::btnCommaClick);
    connect(ui->btnZiel, &QPushButton::clicked, this, &TfrmTest::btnZielClick);
    connect(ui->btnZielReverse, &QPushButton::clicked, this, &TfrmTest::btnZielReverseClick);
    // The dual-mode batch is not part of this program.
    ui->Button1->setEnabled(false);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TfrmTest::~TfrmTest() = default;

void TfrmTest::btnGOClick() {
    QString error;
    if (!qmxVer_->LoadFromIni(GetProgramDir() + ui->edtFile->text(), ui->edtSection->text(), &error))
        ShowMsg(error, MessageKind::Error, BtnOk, false);
}

void TfrmTest::lstQMXVerClick() {
    // The key file goes into the working directory.
    const QString name = ui->lstQMXVer->currentRow() == 2 ? "V23.txt" : "V2x.txt";
    ui->edtPP->setText(WithTrailingSlash(GetWorkingDir()) + name);
}

void TfrmTest::btnPPClick() {
    const int row = ui->lstQMXVer->currentRow();
    // currentRow() is -1 while no row is chosen. Row 2 writes with kind 2 and every other row with
    // 0, the same split that picks V23.txt or V2x.txt; the path may have been edited since.
    if (row < 0 || ui->edtPP->text().isEmpty()) return;
    if (!WritePortKeyFile(row == 2 ? 2 : 0, ui->edtPP->text()))
        ShowMsg(ui->edtPP->text(), MessageKind::Error, BtnOk, false);
}

void TfrmTest::btnCommaClick() {
    ui->lstComma->clear();
    ui->lstComma->addItems(SplitCommaText(ui->edtComma->text()));
}

void TfrmTest::btnZielClick() {
    const int language = ui->rdgZIEL1->isChecked() ? 1 : 0;
    // The second form joins the first two fields without a separator, so "12" and "34" go in as
    // "1234"; the remaining fields and the combo box are ignored.
    if (ui->rdgEinrReg0->isChecked())
        ui->Edit7->setText(BuildDestinationCommand(ui->Edit1->text(), ui->Edit2->text(), ui->Edit3->text(),
                                                   language, ui->cbxZIEL->currentIndex(), false,
                                                   ui->Edit6->text(), ui->Edit5->text(), ui->Edit4->text()));
    else
        ui->Edit7->setText(BuildDestinationRegCommand(ui->Edit1->text() + ui->Edit2->text(), language));
}

void TfrmTest::btnZielReverseClick() {
    QString prefix, suffix, key, digits, group, level;
    // Each part returns to the field btnZielClick reads it from. The language, the form and the
    // combo box choice are not set back.
    ParseDestinationCommand(ui->Edit7->text(), prefix, suffix, key, digits, group, level);
    ui->Edit1->setText(prefix);
    ui->Edit2->setText(suffix);
    ui->Edit3->setText(key);
    ui->Edit4->setText(digits);
    ui->Edit5->setText(group);
    ui->Edit6->setText(level);
}

} // namespace cordavo
