/*
 * Asks for a board number, for a new board or to change an existing one. DialogMode, which this
 * code reads but does not set, decides the title, the location fields and the checks. FormShow
 * prepares the fields, each text change updates NumberEdited and the OK button, and BtnOKClick
 * runs the checks that apply. Refuse reports a fault and returns false, which keeps the dialog
 * open.
 */
#include "gui/boards/NewModuleDialog.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/boardchanges/BoardSetCommands.h"
#include "core/db/NodeSession.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/CenterForm.h"
#include "platform/store/StoreError.h"
#include "ui_NewModuleDialog.h"

#include <QShowEvent>

namespace cordavo {

TFormNewModule::TFormNewModule(NodeSession* session, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormNewModule>()), session_(session) {
    ui->setupUi(this);
    connect(ui->EditNewModule, &QLineEdit::textChanged, this, [this] { EditNewModuleChange(); });
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

TFormNewModule::~TFormNewModule() = default;

void TFormNewModule::SetLocation(const QString& location) {
    ui->TxtBgLage->setText(location);
}

QString TFormNewModule::Number() const {
    return ui->EditNewModule->text().trimmed();
}

void TFormNewModule::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example after restoring; they must
    // not clear a number being typed.
    if (!event->spontaneous()) FormShow();
}

void TFormNewModule::FormShow() {
    CenterForm(this);
    const bool position = DialogMode == 3;
    ui->LblBgLage->setVisible(position);
    ui->TxtBgLage->setVisible(position);
    if (DialogMode == 2) {
        setWindowTitle(Translate("Baugruppennummer ändern"));
    } else {
        setWindowTitle(Translate("Neue Baugruppe"));
        ui->EditNewModule->clear();
        ui->BtnOK->setEnabled(false);
    }
    // Text set before the showing has already set NumberEdited through textChanged. The reset
    // makes a pre-filled number count as untouched, so OK accepts it unchecked in mode 2.
    NumberEdited = false;
    TranslateControls(this);
    ui->EditNewModule->setFocus();
    if (DialogMode == 2) ui->EditNewModule->selectAll();
    if (session_) {
        try {
            session_->LoadVersionLimits();
        } catch (const StoreError&) {
            // The limits of the last reading stay.
        }
    }
}

void TFormNewModule::EditNewModuleChange() {
    const bool some = !ui->EditNewModule->text().isEmpty();
    ui->BtnOK->setEnabled(some);
    ui->BtnOK->setDefault(some);
    NumberEdited = some;
}

bool TFormNewModule::Refuse(const QString& message) {
    ShowMsg(message, MessageKind::Error, BtnOk, false);
    ui->EditNewModule->setFocus();
    ui->EditNewModule->selectAll();
    return false;
}

bool TFormNewModule::ValidateBoardNumber(const QString& text) {
    // Without a session the bounds are 1 and 511, with 7 in place of QmxVersion.
    const int minBoard = session_ ? session_->MinBoardNumber : 1;
    const int maxBoard = session_ ? session_->MaxBoardNumber : 511;
    const int qmx = session_ ? session_->QmxVersion : 7;
    const QString fault = BoardNumberFault(text, minBoard, maxBoard, qmx);
    return fault.isEmpty() || Refuse(fault);
}

bool TFormNewModule::ValidateNotVisitorNumber(const QString& text) {
    const QString fault = NotVisitorNumberFault(text, session_ ? session_->QmxVersion : 7);
    return fault.isEmpty() || Refuse(fault);
}

void TFormNewModule::BtnOKClick() {
    if (!NumberEdited) {
        accept(); // a pre-filled number accepted as it is
        return;
    }
    const QString text = ui->EditNewModule->text();
    bool ok = true;
    if (DialogMode == 1) {
        ok = ValidateBoardNumber(text);
    } else {
        bool visitor = false;
        for (const auto& range : kVisitorRanges)
            visitor |= OldNumber >= range[0] && OldNumber <= range[1];
        // The second check runs only after the first passed, so one input brings at most one
        // message. An OldNumber inside a visitor range, ends included, skips both.
        if (!visitor) ok = ValidateBoardNumber(text) && ValidateNotVisitorNumber(text);
    }
    if (ok) accept();
}

void TFormNewModule::BtnCancelClick() {
    // Cleared first, so Number returns an empty string after this button.
    ui->EditNewModule->clear();
    reject();
}

} // namespace cordavo
