// The board editor's base-station commands: the port distribution of all boards, the transmit powers of
// the shown board and the signal delays of the oldest cordless version.
#include "core/base/CommandResult.h"
#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/generate/BaseStationSettings.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/PortDistributionDialog.h"
#include "gui/boards/TransPowerDialog.h"
#include "platform/store/StoreError.h"
#include "ui_BoardEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace cordavo {

namespace {

// PortPresent and PortCreate count alike here, so a port in either state gets a usable power box
// and takes part in the change test.
bool Used(int state) {
    return state == PortPresent || state == PortCreate;
}

} // namespace

// An item's position is its meaning: BaseStationDataChanged compares the box index with the stored
// number, and ShownBaseStationSettings hands the index on. Reordering the two texts would swap the
// powers without any error.
void TFormBasestations::FillTransmitPowerChoices() {
    for (QComboBox* box : transPower_->TransPowerBox) {
        box->clear();
        box->addItems({Translate("250 mW (normal)"), Translate("25 mW (reduziert)")});
        box->setCurrentIndex(kPowerNormal);
    }
}

// When the current key finds no board, no port counts as used, so all sixteen boxes end up blank
// and disabled instead of keeping the previous board's powers.
void TFormBasestations::ShowTransmitPower() {
    const BoardRecord* board = snapshot_.Find(CurrentBoardKey.toInt());
    for (int n = 1; n <= 16; ++n) {
        QComboBox* box = transPower_->TransPowerBox[n - 1];
        const bool on = board && Used(board->sd[n - 1]);
        // Only the stored text "1", spaces trimmed, selects the reduced power; an empty or other
        // text shows as normal.
        box->setCurrentIndex(on && board->transPow[n - 1].trimmed() == QLatin1String("1") ? kPowerReduced
                                                                                          : kPowerNormal);
        if (!on) box->setCurrentIndex(-1); // a port without base station shows no power
        box->setEnabled(on);
        transPower_->TransPowerLabel[n - 1]->setEnabled(on);
    }
}

bool TFormBasestations::BaseStationDataChanged() const {
    if (Loading || mode_.readOnly || MultiSelect) return false;
    const BoardRecord* board = snapshot_.Find(CurrentBoardKey.toInt());
    if (!board) return false;
    // At version 0 only the delays are compared, and the power boxes are not looked at.
    if (snapshot_.global.qmxVersion == 0) return LineDelaysChanged(snapshot_.global, *board, CollectEdits());
    for (int n = 1; n <= 16; ++n) {
        const int chosen = transPower_->TransPowerBox[n - 1]->currentIndex();
        // Stored "1" with the box at index 0 is a change. An empty stored text converts to 0, so
        // index 0 then counts as unchanged.
        if (Used(board->sd[n - 1]) && chosen >= 0 && chosen != board->transPow[n - 1].trimmed().toInt())
            return true;
    }
    return false;
}

BaseStationSettings TFormBasestations::ShownBaseStationSettings() const {
    BaseStationSettings settings;
    // isVisibleTo asks whether the group would show along with the editor, so the answer also
    // holds while the editor window itself is hidden.
    settings.delaysShown = ui->GroupBox2->isVisibleTo(this);
    settings.lineDelay = CollectEdits().lineDelay;
    for (int n = 0; n < 16; ++n)
        settings.transmitPower[n] =
            snapshot_.global.qmxVersion > 0 ? transPower_->TransPowerBox[n]->currentIndex() : -1;
    return settings;
}

// Nothing is stored here. The choices stay in the dialog's boxes, where BaseStationDataChanged
// finds them, so the accept button is brought up to date once the modal dialog has closed.
void TFormBasestations::BtnTransPowerClick() {
    TranslateControls(transPower_);
    transPower_->setWindowTitle(Translate("Basisstationen der BRQ-Nr.") + " " + CurrentBoardKey);
    transPower_->exec();
    UpdateAcceptButton();
}

void TFormBasestations::BtnUpdateClick() {
    // The delays are stored with the board, after the board's checks.
    if (mode_.readOnly || NothingShown) return;
    AcceptBoardChanges();
}

void TFormBasestations::BtnBSPortsClick() {
    // Unsaved edits are settled first, because the node is read again at the end. A row without a
    // board number has nothing to ask about.
    if (BoardOfRow(CurrentRow) > 0 && !ConfirmLeavingBoard()) return;
    PortDistribution distribution;
    try {
        distribution = LoadPortDistribution(snapshot_.folder);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    TfmPortDist dialog(distribution, snapshot_.folder, mode_.readOnly, this);
    dialog.RunDirectBatch = RunDirectBatch;
    if (dialog.exec() == QDialog::Accepted && !mode_.readOnly)
        ReportFailure(StorePortDistribution(snapshot_.folder, distribution));
    // Whatever the outcome: the board shown with its ports as they are now stored.
    Reload();
    // The record is looked up only after Reload, so that the port count and the powers come from
    // the snapshot just read.
    if (const BoardRecord* board = snapshot_.Find(CurrentBoardKey.toInt())) {
        const bool wasLoading = Loading;
        // BaseStationDataChanged reports nothing while Loading is set. The earlier value is put
        // back, not a plain false, so that a load already in progress keeps its guard.
        Loading = true;
        ui->EditBSPorts->setText(QString::number(board->OccupiedBaseStationPorts()));
        Loading = wasLoading;
        ShowTransmitPower();
    }
}

} // namespace cordavo
