/*
 * Lets the user pick a network by name and opens it in the network window. The list filling and
 * the button wiring are free functions that take their widgets as arguments and so do not depend
 * on this dialog. A show fills the list, a selection enables OK, and OK or a double click runs
 * BtnOKClick, whose result decides whether the dialog closes.
 */
#include "gui/network/FormSelectNet.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/db/NetAdmin.h"
#include "core/db/RunWatch.h"
#include "gui/base/TranslateControls.h"
#include "gui/network/FormNet.h"
#include "platform/store/StoreError.h"
#include "ui_FormSelectNet.h"

#include <QShowEvent>

namespace cordavo {

void FillNetworkList(QListWidget* list, QPushButton* ok) {
    // Disabled first, so that after a failed read the empty list cannot be confirmed.
    ok->setEnabled(false);
    list->clear();
    try {
        list->addItems(NetworkNames());
    } catch (const StoreError&) {
        ShowMsg(Translate("Fehler beim Öffnen der Netzdatenbank."), MessageKind::Error, BtnOk, false);
    }
}

// okClick is copied into the connections, so the caller may pass a temporary; what it captures
// must live as long as the dialog. Returning false keeps the dialog open for another choice.
void ConnectNetworkList(QDialog* dialog, QListWidget* list, QPushButton* ok, QPushButton* cancel,
                        QPushButton* help, const std::function<bool()>& okClick) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, dialog,
                     [list, ok] { ok->setEnabled(!list->selectedItems().isEmpty()); });
    const auto run = [dialog, okClick] {
        if (okClick()) dialog->accept();
    };
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, run);
    QObject::connect(ok, &QPushButton::clicked, dialog, run);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, dialog, [dialog] { TFormNet::ShowHelpFor(dialog); });
}

TFormSelectNet::TFormSelectNet(TFormNet* net)
    : QDialog(net), net_(net), ui(std::make_unique<Ui::TFormSelectNet>()) {
    ui->setupUi(this);
    ConnectNetworkList(this, ui->ListBoxNet, ui->BtnOK, ui->BtnCancel, ui->BtnHelp,
                       [this] { return BtnOKClick(); });
}

TFormSelectNet::~TFormSelectNet() = default;

QListWidget* TFormSelectNet::ListBoxNet() const {
    return ui->ListBoxNet;
}

void TFormSelectNet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    TranslateControls(this);
    FillList();
}

void TFormSelectNet::FillList() {
    FillNetworkList(ui->ListBoxNet, ui->BtnOK);
}

// Selects as a click would, so BtnOKClick can follow. An unknown name returns false and leaves the
// selection unchanged.
bool TFormSelectNet::SelectName(const QString& name) {
    const auto found = ui->ListBoxNet->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    ui->ListBoxNet->setCurrentItem(found.first());
    return true;
}

bool TFormSelectNet::BtnOKClick() {
    const auto selected = ui->ListBoxNet->selectedItems();
    if (selected.isEmpty()) return false;
    const QString name = selected.first()->text();
    Feedback fb = UserFeedback();
    RunWatch watch(fb);
    watch.ShowThrough(Ui);
    try {
        // The upgrade comes before SelectNetwork, so the network is looked up in databases already
        // brought up to date.
        UpgradeNetDatabases(Program().Profile(), watch);
        net_->CurrentNetName = name;
        const QString dir = SelectNetwork(name);
        // No folder means the network could not be selected. Reading the list again drops the
        // selection and disables OK until another name is chosen.
        if (dir.isEmpty()) {
            FillList();
            return false;
        }
        net_->SetOpenNetwork(name, dir);
        return true;
    } catch (const StoreError&) {
        ShowMsg(Translate("Fehler beim Öffnen der Netzdatenbank."), MessageKind::Error, BtnOk, false);
        return false;
    }
}

} // namespace cordavo
