/*
 * Takes a name for a new network, filters it while it is typed, and creates and opens the network
 * on OK. accepted_ holds the text to fall back to when an edit brings in a character that is not
 * allowed. BtnOKClick decides whether the dialog closes: it returns true only after the network
 * window has been given the new folder.
 */
#include "gui/network/FormNetNew.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/db/DbRoutines.h"
#include "core/db/NetAdmin.h"
#include "gui/base/TranslateControls.h"
#include "gui/network/FormNet.h"
#include "ui_FormNetNew.h"

#include <QApplication>
#include <QShowEvent>

namespace cordavo {

TFormNetNew::TFormNetNew(TFormNet* net) : QDialog(net), net_(net), ui(std::make_unique<Ui::TFormNetNew>()) {
    ui->setupUi(this);
    connect(ui->EditName, &QLineEdit::textEdited, this, [this] { EditNameChange(); });
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] {
        if (BtnOKClick()) accept();
    });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormNetNew::~TFormNetNew() = default;

QLineEdit* TFormNetNew::EditName() const {
    return ui->EditName;
}

void TFormNetNew::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    TranslateControls(this);
    ui->EditName->clear();
    // Cleared together with the field, so that a rejected first character cannot bring back a name
    // from an earlier show.
    accepted_.clear();
    ui->EditName->setFocus();
    ui->BtnOK->setEnabled(false);
}

void TFormNetNew::EditNameChange() {
    const QString text = ui->EditName->text();
    if (text.isEmpty()) {
        ui->BtnOK->setEnabled(false);
        accepted_.clear();
        return;
    }
    ui->BtnOK->setEnabled(true);
    int bad = 0;
    if (CheckNameChars(text, bad)) {
        accepted_ = text;
        return;
    }
    // Back to the last good text, the caret where the rejected character was typed.
    const int caret = ui->EditName->cursorPosition();
    // setText does not emit textEdited, so this does not call the method again. Example: a
    // rejected character typed between A and B leaves the caret at 2; "AB" comes back with the
    // caret at 1.
    ui->EditName->setText(accepted_);
    ui->EditName->setCursorPosition(caret > 1 && caret - 1 <= accepted_.size() ? caret - 1
                                                                               : int(accepted_.size()));
}

bool TFormNetNew::BtnOKClick() {
    const QString name = ui->EditName->text();
    // OK can be enabled over an empty field, after a rejected first character was taken back.
    if (name.isEmpty()) return false;
    net_->CurrentNetName = name;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Feedback fb = UserFeedback();
    fb.OnNotice = {}; // shown below, after the hourglass
    const NetCreation made = CreateNetwork(name, Program().LanguageIndex == 1, fb);
    QApplication::restoreOverrideCursor();
    ShowNotices(fb);
    if (!made.created) {
        ui->EditName->selectAll();
        ui->EditName->setFocus();
        return false;
    }
    net_->SetOpenNetwork(name, made.folder);
    return true;
}

} // namespace cordavo
