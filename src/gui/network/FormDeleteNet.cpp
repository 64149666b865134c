/*
 * Lists the networks and deletes the selected one through DeleteNetwork, then brings the list and
 * the parent network window up to date. The parent is touched only when the deleted network is the
 * one its name label shows.
 */
#include "gui/network/FormDeleteNet.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/db/NetAdmin.h"
#include "core/network/NetTables.h"
#include "gui/base/TranslateControls.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormSelectNet.h"
#include "platform/store/StoreError.h"
#include "ui_FormDeleteNet.h"

#include <QShowEvent>

namespace cordavo {

TFormDeleteNet::TFormDeleteNet(TFormNet* net)
    : QDialog(net), net_(net), ui(std::make_unique<Ui::TFormDeleteNet>()) {
    ui->setupUi(this);
    // BtnOKClick answers false when nothing was selected or the question was cancelled, and true
    // once a deletion was tried.
    ConnectNetworkList(this, ui->ListBoxNet, ui->BtnOK, ui->BtnCancel, ui->BtnHelp,
                       [this] { return BtnOKClick(); });
}

TFormDeleteNet::~TFormDeleteNet() = default;

QListWidget* TFormDeleteNet::ListBoxNet() const {
    return ui->ListBoxNet;
}

void TFormDeleteNet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    TranslateControls(this);
    data_ = std::make_unique<TdtmNet>();
    fillList();
}

void TFormDeleteNet::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) data_.reset();
}

void TFormDeleteNet::fillList() {
    FillNetworkList(ui->ListBoxNet, ui->BtnOK);
}

bool TFormDeleteNet::BtnOKClick() {
    const auto selected = ui->ListBoxNet->selectedItems();
    if (selected.isEmpty()) return false;
    const QString name = selected.first()->text();
    // The window lets go of the network's tables before its folder goes.
    const bool shown = name == net_->NetNameLabel();
    Feedback fb = UserFeedback();
    const NetDeletion done = DeleteNetwork(name, fb);
    // Leaves before the list is refilled, so the selection survives a cancelled question.
    if (done == NetDeletion::Cancelled) return false;
    // With any result other than Deleted the parent keeps its network, since its data may still be
    // there.
    if (shown && done == NetDeletion::Deleted) net_->ForgetNetwork();
    fillList();
    return true;
}

} // namespace cordavo
