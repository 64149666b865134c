// The board editor's three board buttons: a new board, deleting one, a new number for one.
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/boardchanges/BoardSetCommands.h"
#include "core/boards/BoardStore.h"
#include "core/subscribers/ReservedSubscribers.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/NewModuleDialog.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_BoardEditor.h"
#include "ui_NewModuleDialog.h"

#include <QLineEdit>

namespace cordavo {

// Deleting and renumbering act on exactly one board, so both need a single selection whose row
// holds a board number. Renumbering also needs a boardConfig above 0.
void TFormBasestations::UpdateBoardSetButtons() {
    const bool writable = !mode_.readOnly;
    const bool oneBoard = !MultiSelect && BoardOfRow(CurrentRow) > 0;
    ui->BtnNewBRQ->setEnabled(writable);
    ui->BtnDelBRQ->setEnabled(writable && oneBoard);
    ui->BtnUpdateBRQNr->setEnabled(writable && oneBoard && snapshot_.global.boardConfig > 0);
}

// Adding and renumbering share this one dialog, which keeps its state between uses. Callers
// therefore set DialogMode before each exec.
TFormNewModule& TFormBasestations::NewModuleDialog() {
    if (!newModule_) newModule_ = new TFormNewModule(session_, this);
    return *newModule_;
}

// A krmb above 0 decides the row, and the passed row then serves only as the value it replaces. If
// the node cannot be read again, the window stays as it was.
void TFormBasestations::ShowBoardAfterSetChange(int krmb, int row) {
    if (!Reload()) return;
    const bool wasShown = BoardShown;
    // With BoardShown off, the field checks in BoardEditorChecks skip the texts that change while
    // the grid and controls are refilled.
    BoardShown = false;
    FillBoardGrid(krmb);
    if (krmb > 0) row = RowOfBoard(krmb);
    // Without boards there is no row to select, so the controls are emptied and their groups
    // disabled. Adding a first board later comes through the other branch, which enables them
    // again.
    if (snapshot_.boards.isEmpty()) {
        CurrentRow = 0;
        SelectRows(0, 0);
        ClearKRMB();
        NothingShown = true;
        ui->GroupBoxKonfig->setEnabled(false);
        ui->GroupBox2->setEnabled(false);
        ui->GroupBoxAlleBG->setEnabled(false);
        ui->BtnOK->setEnabled(false);
    } else {
        // After deleting row 5 of 5, four boards remain and row 5 becomes 4. After deleting row 2
        // of 5, row 2 stays and now holds the following board.
        row = qBound(1, row, int(snapshot_.boards.size()));
        SelectRows(row, row);
        CurrentRow = row;
        MultiSelect = false;
        SetMultiSelectMode(false);
        ShowKRMB();
        ApplyVirtualBoardLock();
        ui->GroupBoxKonfig->setEnabled(true);
        ui->GroupBox2->setEnabled(true);
        ui->GroupBoxAlleBG->setEnabled(true);
        ui->BtnOK->setEnabled(!mode_.readOnly);
        // This stays false only when no board was shown before and ShowKRMB has left nothing shown
        // now.
        BoardShown = wasShown || !NothingShown;
    }
    // The controls have just been filled from the store, so there is nothing to accept yet.
    ui->btnAccept->setEnabled(false);
    UpdateBoardSetButtons();
}

void TFormBasestations::BtnNewBRQClick() {
    if (mode_.readOnly) return;
    if (BoardOfRow(CurrentRow) > 0 && !ConfirmLeavingBoard()) return;
    QString refusal;
    try {
        // The refusal is asked for before the dialog opens, so no number is typed in vain. A store
        // error takes the same way out as a refusal.
        refusal = NewBoardRefusal(snapshot_.folder, Program().LanguageIndex);
    } catch (const StoreError& e) {
        refusal = e.Message();
    }
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, MessageKind::Error, BtnOk, false);
        return;
    }
    TFormNewModule& dialog = NewModuleDialog();
    dialog.DialogMode = 1;
    if (dialog.exec() != QDialog::Accepted) return;
    const QString number = dialog.Number();
    // The new board goes to the node of the board shown before.
    QString node = NothingShown ? QString() : CollectEdits().nodeId;
    if (node.isEmpty()) node = DefaultNodeFor(snapshot_, mode_);
    Feedback fb = UserFeedback();
    if (!AddBoard(snapshot_.folder, number, node, mode_, fb)) return;
    // The new number picks the row; row 1 would count only if the number converted to 0.
    ShowBoardAfterSetChange(number.toInt(), 1);
    ui->EditPos2->setFocus();
}

void TFormBasestations::BtnDelBRQClick() {
    const int krmb = BoardOfRow(CurrentRow);
    if (krmb == 0 || CurrentRow < 1 || mode_.readOnly) return;
    // The row is kept because the board's number is gone after the deletion; the board that moves
    // up into this row is shown next.
    const int row = CurrentRow;
    Feedback fb = UserFeedback();
    if (DeleteBoard(snapshot_.folder, krmb, mode_, fb) != BoardDeletion::Deleted) return;
    ShowBoardAfterSetChange(0, row);
}

void TFormBasestations::BtnUpdateBRQNrClick() {
    const int krmb = BoardOfRow(CurrentRow);
    if (krmb == 0 || mode_.readOnly) return;
    Feedback fb = UserFeedback();
    // Only a Yes whose store fails stops the renumbering. After a No the edits are dropped, since
    // each way on from here rereads the node and refills the controls.
    if (HasUnsavedChanges()) {
        MessageRequest request;
        request.kind = MessageKind::Confirmation;
        request.caption = Translate("BRQ Baugruppe");
        request.text = Translate("Die BRQ-Daten wurden geändert. Wollen Sie die Änderung übernehmen?");
        request.buttons = BtnYes | BtnNo;
        // Yes stores the controls as they are: the regeneration marks of the renumbering cover the PBX.
        BoardStoreOptions options;
        options.createDeregSubscriber = DeregSubscriberMakerFor(SubscriberRulesOf(Program()));
        if (Ui().ShowMessage(request) == BtnYes &&
            !StoreBoard(snapshot_, krmb, CollectEdits(), mode_, fb, options))
            return;
    }
    TFormNewModule& dialog = NewModuleDialog();
    dialog.DialogMode = 2;
    dialog.OldNumber = krmb;
    dialog.Form().EditNewModule->setText(QString::number(krmb));
    // Even a cancelled dialog rereads the node: a Yes above has already stored edits, and a No has
    // left edits in the controls that were never stored.
    if (dialog.exec() != QDialog::Accepted) {
        ShowBoardAfterSetChange(krmb, CurrentRow);
        return;
    }
    const QString number = dialog.Number();
    // A refused renumbering leaves the board under its old number, so that number is used to find
    // its row again.
    if (!RenumberBoard(snapshot_.folder, krmb, number, mode_, fb)) {
        ShowBoardAfterSetChange(krmb, CurrentRow);
        return;
    }
    ShowBoardAfterSetChange(number.toInt(), CurrentRow);
}

} // namespace cordavo
