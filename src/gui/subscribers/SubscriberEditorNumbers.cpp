// The subscriber editor's change of a call number.
#include "core/base/MessageBox.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/CallNumberChange.h"
#include "gui/subscribers/NewCallNumberDialog.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "platform/store/StoreError.h"
#include "ui_SubscriberEditor.h"

namespace cordavo {

// Works in stages that each can end the change: permission, the new number from the dialog, the
// change in the store, and then the list and the editor. An empty selection or a number that may
// not be changed ends it without a message.
void TFormUser::btnCallNumChangeClick() {
    if (readOnly_) return;
    const QString oldNumber = ui->CmbUser->currentText();
    const bool virtualNumbering = session_ && session_->VirtualNumbering;
    try {
        if (oldNumber.isEmpty() || !CanChangeCallNumber(node_.folder, oldNumber)) return;
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    QString newNumber;
    {
        TfrmNewCallNum dialog(node_.folder, virtualNumbering, ui->EditWABE->text(), this);
        if (dialog.exec() != QDialog::Accepted) return;
        newNumber = dialog.Number();
    }
    const Result<CallNumberOutcome> done =
        ChangeCallNumber(node_.folder, readOnly_, {oldNumber, newNumber, virtualNumbering});
    if (!done) {
        ShowMsg(done.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    // An outcome other than Changed is not an error, so it leaves quietly and the combo box stays
    // as it was.
    if (done.Value() != CallNumberOutcome::Changed) return;
    // The list keeps its text order.
    ui->CmbUser->removeItem(ui->CmbUser->findText(oldNumber));
    int at = 0;
    // Numbers compare as text, character by character, so "1000" stands before "200". With 100,
    // 200 and 300 in the list, 250 stops at index 2, before 300.
    while (at < ui->CmbUser->count() && ui->CmbUser->itemText(at) < newNumber)
        ++at;
    ui->CmbUser->insertItem(at, newNumber);
    ui->CmbUser->setCurrentIndex(at);
    SelectedNumber = newNumber;
    try {
        Reload();
        ShowUser();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

} // namespace cordavo
