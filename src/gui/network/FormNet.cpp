/*
 * Drives the network window: it opens, creates, deletes, loads and backs up network databases,
 * edits the members and numbering of the open one, and starts the actions passed in by the caller.
 * CurrentNetDir is the shared state: the sub-dialogs read it, and while it is empty ShowNodes,
 * UpdateNGlob and MarkNetworkForRegeneration do nothing. Handlers usually store the numbering with
 * UpdateNGlob first, do their work, then call ShowNodes to rebuild the list and button states.
 * FormShow sets up each showing and FormClose ends it.
 */
#include "gui/network/FormNet.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DiskInterface.h"
#include "core/db/NetAdmin.h"
#include "core/network/NetTables.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/CenterForm.h"
#include "gui/db/FormLoadNet.h"
#include "gui/network/FormAddNode.h"
#include "gui/network/FormDeleteNet.h"
#include "gui/network/FormNetAdminPorts.h"
#include "gui/network/FormNetNew.h"
#include "gui/network/FormSelectNet.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormNet.h"

#include <QApplication>
#include <QShowEvent>

namespace cordavo {

namespace {

// Compared with MemberQmxVersion: the node table of marked nodes is offered only if every marked
// node has this version.
constexpr int kOwnGeneration = 7;

QString netDbError() {
    return Translate("Fehler beim Öffnen der Netzdatenbank.");
}

} // namespace

TFormNet::TFormNet(QWidget* parent, NetWindowActions actions)
    : QDialog(parent), actions_(std::move(actions)), netData_(std::make_unique<TdtmNet>()),
      ui(std::make_unique<Ui::TFormNet>()) {
    ui->setupUi(this);
    connect(ui->ListBoxNodes, &QListWidget::itemSelectionChanged, this, [this] { ListBoxNodesClick(); });
    connect(ui->BtnAddNode, &QPushButton::clicked, this, [this] { BtnAddNodeClick(); });
    connect(ui->BtnDelNode, &QPushButton::clicked, this, [this] { BtnDelNodeClick(); });
    connect(ui->BtnQuer, &QPushButton::clicked, this, [this] { BtnQuerClick(); });
    for (QRadioButton* r : {ui->RbNumOffen, ui->RbNumVerdeckt, ui->RbNumIndividuell})
        connect(r, &QRadioButton::clicked, this, [this] { RadioGroupNumClick(); });
    connect(ui->BtnNew, &QPushButton::clicked, this, [this] { BtnNewClick(); });
    connect(ui->BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(); });
    connect(ui->BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(ui->BtnLaden, &QPushButton::clicked, this, [this] { BtnLadenClick(); });
    connect(ui->BtnSichern, &QPushButton::clicked, this, [this] { BtnSichernClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    connect(ui->BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    // The last argument tells whether the numbering on screen is stored before the action runs, so
    // that the action finds the current choice in the database.
    wire(ui->BtnCheck, &NetWindowActions::Check, true);
    wire(ui->BtnGenerate, &NetWindowActions::Generate, true);
    wire(ui->BtnGenerateDelta, &NetWindowActions::GenerateDelta, true);
    wire(ui->BtnTlnDelta, &NetWindowActions::TlnDelta, true);
    wire(ui->BtnNodeTable, &NetWindowActions::NodeTable, true);
    wire(ui->BtnMarkedDelta, &NetWindowActions::MarkedDelta, true);
    wire(ui->BtnGenSingleNode, &NetWindowActions::GenSingleNode, true);
    wire(ui->BtnMarkedNodeTable, &NetWindowActions::MarkedNodeTable, true);
    wire(ui->BtnCancel, &NetWindowActions::CancelGeneration, false);
    wire(ui->btnNetzUpload, &NetWindowActions::NetUpload, false);
    // This button has its own handler, which also clears the error lines, so it is not wired; the
    // property is still needed for enable() to know whether there is an action.
    ui->BtnQuer->setProperty("netAction", bool(actions_.Quer));
    ui->RadioGroupNum->setEnabled(false);
}

// After a normal close done() has already cleaned up; this covers a window destroyed without
// passing through it.
TFormNet::~TFormNet() {
    if (!closed_) FormClose();
}

// Takes a pointer to the member of NetWindowActions, so one function serves all action buttons.
// Whether the action exists is noted as a property on the button, where enable() finds it later.
void TFormNet::wire(QPushButton* button, std::function<void(TFormNet&)> NetWindowActions::*action,
                    bool storeFirst) {
    button->setProperty("netAction", bool(actions_.*action));
    connect(button, &QPushButton::clicked, this, [this, action, storeFirst, button] {
        if (!(actions_.*action)) return;
        if (storeFirst) UpdateNGlob();
        (actions_.*action)(*this);
        // The upload configuration wrote into the members: the list is read again.
        if (button == ui->btnNetzUpload) ShowNodes();
    });
}

// A button with an action property can be switched on only if its action exists; a button without
// the property follows "on" alone. For example, enable(BtnCheck, true) leaves the button off when
// no Check action was passed, while BtnExit is simply switched on.
void TFormNet::enable(QPushButton* button, bool on) {
    const QVariant built = button->property("netAction");
    button->setEnabled(on && (!built.isValid() || built.toBool()));
}

TFormSelectNet* TFormNet::FormSelectNet() const {
    return formSelectNet_;
}
TFormNetNew* TFormNet::FormNetNew() const {
    return formNetNew_;
}
TFormDeleteNet* TFormNet::FormDeleteNet() const {
    return formDeleteNet_;
}
TFormAddNode* TFormNet::FormAddNode() const {
    return formAddNode_;
}
TFormNetAdminPorts* TFormNet::FormNetAdminPorts() const {
    return formNetAdminPorts_;
}

// The label is also where other code reads the shown network's name, such as the delete dialog
// when it compares the name to be deleted.
QString TFormNet::NetNameLabel() const {
    return ui->LabelNetName->text();
}

QListWidget* TFormNet::ListBoxNodes() const {
    return ui->ListBoxNodes;
}

QStringList TFormNet::SelectedNodes() const {
    QStringList names;
    for (int i = 0; i < ui->ListBoxNodes->count(); ++i)
        if (ui->ListBoxNodes->item(i)->isSelected()) names << ui->ListBoxNodes->item(i)->text();
    return names;
}

// Gives -1 while no item is chosen, which UpdateNGlob takes as nothing to store.
int TFormNet::NumberingIndex() const {
    if (ui->RbNumOffen->isChecked()) return NumberingOpen;
    if (ui->RbNumVerdeckt->isChecked()) return NumberingHidden;
    if (ui->RbNumIndividuell->isChecked()) return NumberingIndividual;
    return -1;
}

// An index that matches no item, such as -1, clears all three. Setting the items from code does
// not emit clicked, so RadioGroupNumClick does not run and callers set the caption of BtnQuer
// themselves.
void TFormNet::SetNumberingIndex(int index) {
    const QList<QRadioButton*> items = {ui->RbNumOffen, ui->RbNumVerdeckt, ui->RbNumIndividuell};
    for (int i = 0; i < items.size(); ++i) {
        // No item at all needs the exclusivity off for a moment.
        items[i]->setAutoExclusive(false);
        items[i]->setChecked(i == index);
        items[i]->setAutoExclusive(true);
    }
}

// For -1 the caption stays as it is.
void TFormNet::setQuerCaption(int numbering) {
    if (numbering == NumberingOpen)
        ui->BtnQuer->setText(Translate("Querwahlen"));
    else if (numbering == NumberingHidden)
        ui->BtnQuer->setText(Translate("Zielknoten"));
    else if (numbering == NumberingIndividual)
        ui->BtnQuer->setText(Translate("Nummerierung, Zielknotennummern und Querwahlen"));
}

void TFormNet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, but a spontaneous one; running
    // FormShow then would drop the open network.
    if (!event->spontaneous()) FormShow();
}

// Accepting and rejecting both end here, so the tables and sub-dialogs are released however the
// dialog is left.
void TFormNet::done(int result) {
    if (!closed_) FormClose();
    QDialog::done(result);
}

void TFormNet::createSubDialogs() {
    // Clears away a former set first, so a repeated show does not pile up dialogs under this
    // parent.
    freeSubDialogs();
    formSelectNet_ = new TFormSelectNet(this);
    formNetNew_ = new TFormNetNew(this);
    formAddNode_ = new TFormAddNode(this);
    formDeleteNet_ = new TFormDeleteNet(this);
    formNetAdminPorts_ = new TFormNetAdminPorts(this);
}

void TFormNet::freeSubDialogs() {
    delete formSelectNet_.data();
    delete formNetNew_.data();
    delete formAddNode_.data();
    delete formDeleteNet_.data();
    delete formNetAdminPorts_.data();
}

// Puts the window back to "no network open": the list is empty, the numbering is unset and the
// buttons that need a network are off. The sub-dialogs are made anew for each showing and freed in
// FormClose.
void TFormNet::FormShow() {
    closed_ = false;
    CopyAbort = false;
    createSubDialogs();
    // Translating is needed only when the program language has changed since this window was last
    // translated.
    if (ShownLanguage != Program().LanguageIndex) {
        TranslateControls(this);
        ShownLanguage = Program().LanguageIndex;
    }
    CurrentNetDir.clear();
    ui->ListBoxNodes->clear();
    for (QPushButton* b :
         {ui->BtnCheck, ui->BtnGenerate, ui->BtnNodeTable, ui->BtnGenerateDelta, ui->BtnTlnDelta,
          ui->BtnAddNode, ui->BtnDelNode, ui->BtnMarkedDelta, ui->BtnGenSingleNode, ui->BtnMarkedNodeTable,
          ui->btnNetzUpload, ui->BtnQuer, ui->BtnCancel})
        b->setEnabled(false);
    ui->CbxCheckNet->setEnabled(false);
    ui->BtnQuer->setText(Translate("Zielknoten"));
    SetNumberingIndex(-1);
    ui->RadioGroupNum->setEnabled(false);
    updateCatalogueButtons();
    Feedback fb = UserFeedback();
    ReconcileNetworks(fb);
}

// Opening and deleting need at least one network. A store that is missing or cannot be read counts
// as having none, so both buttons go off and no error reaches the caller.
void TFormNet::updateCatalogueButtons() {
    bool any = false;
    try {
        any = MissingNetStorePath().isEmpty() && !NetworkNames().isEmpty();
    } catch (const StoreError&) {
        any = false;
    }
    ui->BtnOpen->setEnabled(any);
    ui->BtnDelete->setEnabled(any);
}

void TFormNet::FormClose() {
    // Set first, so that done() and the destructor do not close a second time.
    closed_ = true;
    CurrentNetDir.clear();
    for (int kind : {TdtmNet::Global, TdtmNet::Global2, TdtmNet::Krmb, TdtmNet::Vlv, TdtmNet::Node2})
        netData_->CloseTable(kind);
    freeSubDialogs();
}

// Only records the network and empties the list; the caller follows with ShowNodes, which reads
// the members from CurrentNetDir.
void TFormNet::SetOpenNetwork(const QString& name, const QString& dir) {
    CurrentNetName = name;
    CurrentNetDir = dir;
    ui->LabelNetName->setText(name);
    ui->ListBoxNodes->clear();
}

// Used after the shown network was deleted. With CurrentNetDir empty, a later UpdateNGlob or
// ShowNodes returns at once and does not reach for the deleted folder.
void TFormNet::ForgetNetwork() {
    CurrentNetDir.clear();
    ui->LabelNetName->clear();
    ui->ListBoxNodes->clear();
    for (QPushButton* b :
         {ui->BtnCheck, ui->BtnGenerate, ui->BtnAddNode, ui->BtnDelNode, ui->BtnGenSingleNode, ui->BtnQuer})
        b->setEnabled(false);
    SetNumberingIndex(-1);
    ui->RadioGroupNum->setEnabled(false);
    for (int kind : {TdtmNet::Global, TdtmNet::Global2, TdtmNet::Node2})
        netData_->CloseTable(kind);
}

bool TFormNet::IsActiveMember(const QString& name) const {
    try {
        return ActiveMemberNames(CurrentNetDir).contains(name);
    } catch (const StoreError&) {
        // If the members cannot be read, the name counts as a member.
        return true;
    }
}

// Rebuilds the member list, numbering and button states from the database. Since the list is
// refilled, any selection is lost, so callers that need the marked names must take them before.
void TFormNet::ShowNodes() {
    if (CurrentNetDir.isEmpty()) return;
    ui->ListBoxNodes->clear();
    // Both upgrades come before the first read, so the members and the numbering are read from
    // upgraded tables.
    UpgradeQuerTable(CurrentNetDir);
    UpgradeNetNodeTable(CurrentNetDir);
    QStringList members;
    try {
        members = ActiveMemberNames(CurrentNetDir);
    } catch (const StoreError&) {
        ShowMsg(netDbError(), MessageKind::Error, BtnOk, false);
        // The list stays empty here, and the buttons keep the state they had before.
        return;
    }
    ui->RadioGroupNum->setEnabled(true);
    // Without a record the item stays as it was; storing makes the record.
    if (const std::optional<int> numbering = ReadNumbering(CurrentNetDir)) {
        SetNumberingIndex(*numbering);
        setQuerCaption(*numbering);
    }
    ui->ListBoxNodes->addItems(members);
    const bool any = !members.isEmpty();
    for (QPushButton* b : {ui->BtnQuer, ui->BtnCheck, ui->BtnGenerate, ui->BtnNodeTable, ui->BtnGenerateDelta,
                           ui->btnNetzUpload})
        enable(b, any);
    // The check option belongs to generating, so it needs both a member and a Generate action.
    ui->CbxCheckNet->setEnabled(any && actions_.Generate);
    bool subscriberDeleted = false;
    // The changes are looked up only if there are members, because && stops at the first false;
    // otherwise subscriberDeleted stays false. Any pending board change keeps this button off.
    enable(ui->BtnTlnDelta, any && !HasPendingBoardChanges(0, subscriberDeleted));
    BoardSubscriberDeleted = subscriberDeleted;
    ui->BtnAddNode->setEnabled(true);
    // The first four work on marked nodes and the fresh list has none marked; ListBoxNodesClick
    // switches them on. Cancelling makes sense only while a generation runs.
    for (QPushButton* b :
         {ui->BtnDelNode, ui->BtnMarkedDelta, ui->BtnGenSingleNode, ui->BtnMarkedNodeTable, ui->BtnCancel})
        b->setEnabled(false);
    ui->CbxCheckNet->setChecked(true);
}

// Stores the numbering chosen on screen for the open network. Handlers call it before they switch
// networks or start work, because clicking a numbering item by itself writes nothing.
void TFormNet::UpdateNGlob() {
    if (CurrentNetDir.isEmpty()) return;
    const int numbering = NumberingIndex();
    if (numbering < 0) return; // nothing chosen yet: nothing to store
    try {
        StoreNumbering(CurrentNetDir, numbering);
    } catch (const StoreError&) {
        ShowMsg(netDbError(), MessageKind::Error, BtnOk, false);
    }
}

// Locks or releases the window as a whole. BtnCancel is left out because SetGenerationRunning
// switches it the opposite way.
void TFormNet::EnableButtons(bool on) {
    ui->RadioGroupNum->setEnabled(on);
    ui->CbxCheckNet->setEnabled(on && actions_.Generate);
    for (QPushButton* b :
         {ui->BtnCheck, ui->BtnGenerate, ui->BtnNodeTable, ui->BtnGenerateDelta, ui->BtnTlnDelta,
          ui->BtnAddNode, ui->BtnDelNode, ui->btnNetzUpload, ui->BtnQuer, ui->BtnExit, ui->BtnHelp,
          ui->BtnNew, ui->BtnOpen, ui->BtnDelete, ui->BtnLaden, ui->BtnSichern})
        enable(b, on);
    const bool marked = !SelectedNodes().isEmpty();
    // Switching off applies in any case, switching on only with a selection: with on = true and
    // nothing marked, these three are left untouched.
    for (QPushButton* b : {ui->BtnMarkedDelta, ui->BtnGenSingleNode, ui->BtnMarkedNodeTable})
        if (!on || marked) enable(b, on);
}

void TFormNet::SetGenerationRunning(bool running) {
    EnableButtons(!running);
    enable(ui->BtnCancel, running);
}

bool TFormNet::HasPendingBoardChanges(int mode, bool& subscriberDeleted) {
    Feedback fb = UserFeedback();
    // The namespace is needed: the member function of the same name hides the free one, and an
    // unqualified call would look only at the member.
    return cordavo::HasPendingBoardChanges(CurrentNetDir, mode, SelectedNodes(), subscriberDeleted, fb);
}

void TFormNet::MarkNetworkForRegeneration() {
    if (CurrentNetDir.isEmpty()) return;
    Feedback fb = UserFeedback();
    cordavo::MarkNetworkForRegeneration(CurrentNetDir, fb);
    // Marking may change what the buttons depend on, so their states are worked out again.
    ShowNodes();
}

QCheckBox* TFormNet::CbxCheckNet() const {
    return ui->CbxCheckNet;
}

void TFormNet::ShowErrorList() {
    Ui().ShowList(Translate("Fehlerliste"), ErrorLines);
}

void TFormNet::ShowHelpFor(QWidget* window) {
    auto* help = new THelpWindow(window);
    // Nobody keeps a pointer to the help window, so it deletes itself on closing; if it is still
    // open when its parent goes, the parent deletes it.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

void TFormNet::BtnOpenClick() {
    UpdateNGlob();
    // Kept in a member because BtnSichernClick calls this handler and must know whether a network
    // was chosen. A missing dialog counts as cancelled.
    SelectResult = formSelectNet_ ? formSelectNet_->exec() : int(QDialog::Rejected);
    if (SelectResult != QDialog::Accepted) return;
    ShowNodes();
    OpenedNetName = ui->LabelNetName->text();
    MarkNetworkForRegeneration();
}

void TFormNet::BtnNewClick() {
    UpdateNGlob();
    if (!formNetNew_ || formNetNew_->exec() != QDialog::Accepted) return;
    ShowNodes();
    updateCatalogueButtons();
    // From here on the new network's start state replaces what ShowNodes set: hidden numbering is
    // preselected, and RadioGroupNumClick sets the caption and enables BtnQuer only if there are
    // nodes. The preset is written by the next UpdateNGlob, not here.
    ui->BtnQuer->setEnabled(false);
    ui->BtnQuer->setText(Translate("Zielknoten"));
    ui->RadioGroupNum->setEnabled(true);
    SetNumberingIndex(NumberingHidden);
    RadioGroupNumClick();
}

void TFormNet::BtnDeleteClick() {
    UpdateNGlob();
    if (formDeleteNet_) formDeleteNet_->exec();
    // The last network may be gone now, which switches opening and deleting off.
    updateCatalogueButtons();
}

void TFormNet::BtnAddNodeClick() {
    UpdateNGlob();
    if (formAddNode_) formAddNode_->exec();
    // Runs whatever the dialog returned, because a double click there adds nodes even if the
    // dialog is then cancelled.
    ShowNodes();
}

void TFormNet::BtnDelNodeClick() {
    UpdateNGlob();
    const QStringList selected = SelectedNodes();
    if (selected.isEmpty()) return;
    if (ShowMsg(Translate("Sind Sie sicher, dass Sie die ausgewählten Knoten entfernen möchten?"),
                MessageKind::Confirmation, BtnYes | BtnNo, false) != BtnYes)
        return;
    Feedback fb = UserFeedback();
    RemoveMembers(CurrentNetDir, selected, fb);
    ShowNodes();
}

void TFormNet::BtnQuerClick() {
    UpdateNGlob();
    // Lines of an earlier run would otherwise show up among those of this one.
    ErrorLines.clear();
    if (actions_.Quer) actions_.Quer(*this);
}

void TFormNet::RadioGroupNumClick() {
    enable(ui->BtnQuer, ui->ListBoxNodes->count() > 0);
    setQuerCaption(NumberingIndex());
}

void TFormNet::BtnExitClick() {
    UpdateNGlob();
    accept();
}

void TFormNet::ListBoxNodesClick() {
    const QStringList selected = SelectedNodes();
    for (QPushButton* b : {ui->BtnDelNode, ui->BtnMarkedDelta, ui->BtnGenSingleNode, ui->BtnMarkedNodeTable})
        enable(b, !selected.isEmpty());
    // Starts true only with a selection, and one node of another version or one that cannot be
    // read turns it off. With versions 7, 7 and 6 the third node sets it to false, so the last
    // enable() switches BtnMarkedNodeTable off again although nodes are marked.
    bool own = !selected.isEmpty();
    for (const QString& name : selected) {
        try {
            if (MemberQmxVersion(CurrentNetDir, name) != kOwnGeneration) own = false;
        } catch (const StoreError&) {
            own = false;
        }
        if (!own) break;
    }
    enable(ui->BtnMarkedNodeTable, own);
}

// Backing up begins by opening a network through BtnOpenClick, so the network saved is the one
// chosen there, and it stays open afterwards.
void TFormNet::BtnSichernClick() {
    SelectResult = QDialog::Accepted;
    BtnOpenClick();
    if (SelectResult != QDialog::Accepted) return;
    const QString name = ui->LabelNetName->text();
    // A network without members is not backed up.
    if (name.isEmpty() || ui->ListBoxNodes->count() == 0) return;
    ProgramSettings& settings = Program().Settings();
    // Suggests the folder used last, or the working directory when none is stored.
    QString stored = settings.ReadString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"));
    if (stored.isEmpty()) stored = GetWorkingDir();
    const QString chosen = Ui().ChooseFolder(Translate("Netz Datenbank sichern"), stored);
    if (chosen.isEmpty()) return;
    const QString target = WithoutTrailingSlash(chosen);
    // Compared without case and trailing slash, so "D:\Save\" and "d:\save" count as the same
    // folder and the setting is not rewritten. Accepting the suggested working directory stores
    // nothing either.
    if (target.toUpper() != WithoutTrailingSlash(stored).toUpper())
        settings.WriteString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"), target);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Feedback fb = UserFeedback();
    fb.OnNotice = {}; // shown after the hourglass
    SaveNetDatabase(Program(), name, target, fb);
    QApplication::restoreOverrideCursor();
    ShowNotices(fb);
}

void TFormNet::BtnLadenClick() {
    UpdateNGlob();
    LoadNetDatabases(this);
    updateCatalogueButtons();
    // The open network may be among those loaded, so its members are read again; with none open
    // this does nothing.
    ShowNodes();
}

void ShowNetWindow(QWidget* parent, NetWindowActions actions) {
    // The window lives on the stack and exec() blocks until it is closed, so the actions need to
    // stay valid only for the length of this call.
    TFormNet window(parent, std::move(actions));
    CenterForm(&window);
    window.exec();
}

} // namespace cordavo
