/*
 * Shows the nodes that the network open in the parent window may take in, next to the nodes of
 * other networks, and adds the marked free ones through AddNodesToNetwork. Only the first list
 * enables OK and is read when adding. The network comes from the parent's CurrentNetDir at the
 * moment of each call, so it must be set before the dialog is shown.
 */
#include "gui/network/FormAddNode.h"

#include "core/base/MessageBox.h"
#include "core/db/NetAdmin.h"
#include "core/network/NetTables.h"
#include "gui/base/TranslateControls.h"
#include "gui/network/FormNet.h"
#include "ui_FormAddNode.h"

#include <QApplication>
#include <QShowEvent>

namespace cordavo {

TFormAddNode::TFormAddNode(TFormNet* net)
    : QDialog(net), net_(net), ui(std::make_unique<Ui::TFormAddNode>()) {
    ui->setupUi(this);
    for (QListWidget* list : {ui->ListBoxNodes, ui->ListBoxOtherNets}) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { ListClick(); });
        // Reading the lists again shows what can still be added after the double click.
        connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            AddSelected();
            FillLists();
        });
    }
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] {
        AddSelected();
        accept();
    });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { TFormNet::ShowHelpFor(this); });
}

TFormAddNode::~TFormAddNode() = default;

QListWidget* TFormAddNode::ListBoxNodes() const {
    return ui->ListBoxNodes;
}
QListWidget* TFormAddNode::ListBoxOtherNets() const {
    return ui->ListBoxOtherNets;
}

void TFormAddNode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // refilling then would lose the selection.
    if (event->spontaneous()) return;
    TranslateControls(this);
    data_ = std::make_unique<TdtmNet>();
    FillLists();
}

void TFormAddNode::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) data_.reset();
}

void TFormAddNode::FillLists() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->BtnOK->setEnabled(false);
    ui->ListBoxNodes->clear();
    ui->ListBoxOtherNets->clear();
    Feedback fb = UserFeedback();
    // Without a handler the notices wait in fb until ShowNotices, so none pops up under the
    // hourglass.
    fb.OnNotice = {};
    const AddableNodes nodes = ListAddableNodes(net_->CurrentNetDir, fb);
    ui->ListBoxNodes->addItems(nodes.free);
    ui->ListBoxOtherNets->addItems(nodes.otherNets);
    QApplication::restoreOverrideCursor();
    ShowNotices(fb);
}

void TFormAddNode::ListClick() {
    ui->BtnOK->setEnabled(!ui->ListBoxNodes->selectedItems().isEmpty());
}

void TFormAddNode::AddSelected() {
    QStringList names;
    // Walking the rows gives the names in list order, whatever order they were marked in.
    for (int i = 0; i < ui->ListBoxNodes->count(); ++i)
        if (ui->ListBoxNodes->item(i)->isSelected()) names << ui->ListBoxNodes->item(i)->text();
    if (names.isEmpty()) return;
    Feedback fb = UserFeedback();
    AddNodesToNetwork(net_->CurrentNetDir, names, fb);
}

} // namespace cordavo
