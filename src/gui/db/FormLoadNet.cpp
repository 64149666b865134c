/*
 * Lets the user browse to a folder, lists the networks found there and loads the selected ones
 * into the store. A click in the tree or a new drive sets LoadNetFolder and leads to ScanFolder(),
 * which rebuilds list_ and the visible lines together, so that a line number is also an index into
 * list_. LoadNetDatabases() runs the dialog and then hands it to LoadChosenNetworks(), which reads
 * list and selection from the closed but still living dialog.
 */
#include "gui/db/FormLoadNet.h"

#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbUpdate.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/FolderTree.h"
#include "gui/db/FormLoaddbErrorDump.h"
#include "gui/db/ShownRun.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormLoadNet.h"

#include <QPlainTextEdit>
#include <QShowEvent>

namespace cordavo {

TfrmLoadNet::TfrmLoadNet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmLoadNet>()) {
    ui->setupUi(this);
    folders_ = std::make_unique<FolderTree>(ui->TreeViewDir);
    ui->btnLoad->setEnabled(false);
    // The signal activated is sent for a choice by the user, not for setCurrentIndex(), so
    // FormShow() can preset the drive without starting a scan.
    connect(ui->cbxDrive, &QComboBox::activated, this, [this](int i) { cbxDriveChange(i); });
    connect(ui->TreeViewDir, &QTreeWidget::itemClicked, this, [this] { TreeViewDirClick(); });
    connect(ui->TreeViewDir, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { folders_->ExpandFolder(item); });
    connect(ui->lstNet, &QListWidget::itemSelectionChanged, this, [this] { lstNetClick(); });
    connect(ui->btnAbort, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui->btnLoad, &QPushButton::clicked, this, [this] { accept(); });
}

TfrmLoadNet::~TfrmLoadNet() {
    // The folder is stored after Cancel too. It is empty if the dialog was never shown and no
    // caller set it, and then the stored value is kept. The node loading dialog uses the same key,
    // so both start in the folder used last.
    if (!LoadNetFolder.isEmpty())
        Program().Settings().WriteString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"),
                                         LoadNetFolder);
}

void TfrmLoadNet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The setup runs for the first showing only; a later one keeps folder, list and selection.
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmLoadNet::FormShow() {
    TranslateControls(this);
    const QStringList roots = DriveRoots();
    ui->cbxDrive->clear();
    ui->cbxDrive->addItems(roots);
    // A folder set by the caller before the showing wins, then the stored one, then the working
    // directory.
    if (LoadNetFolder.isEmpty())
        LoadNetFolder =
            Program().Settings().ReadString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"));
    if (LoadNetFolder.isEmpty()) LoadNetFolder = GetWorkingDir();
    LoadNetDrive = RootOf(LoadNetFolder, roots);
    // A root missing from the list gives index -1, which leaves the box without a choice.
    ui->cbxDrive->setCurrentIndex(int(roots.indexOf(LoadNetDrive)));
    folders_->ResetFolderTree(LoadNetDrive);
    SelectFolder(LoadNetFolder);
}

void TfrmLoadNet::SelectFolder(const QString& path) {
    if (!folders_->SelectFolder(path)) return;
    LoadNetDrive = folders_->DrivePath;
    // Selecting in code sends no itemClicked, so the click handler is called directly to scan the
    // folder.
    TreeViewDirClick();
}

void TfrmLoadNet::cbxDriveChange(int index) {
    // Index -1 means that no drive is chosen, and itemText() would give an empty path.
    if (index < 0) return;
    LoadNetDrive = WithTrailingSlash(ui->cbxDrive->itemText(index));
    LoadNetFolder = LoadNetDrive;
    folders_->ResetFolderTree(LoadNetDrive);
    ui->EdtSelNode->setText(LoadNetDrive);
    ScanFolder(LoadNetFolder);
    enableLoad();
}

void TfrmLoadNet::TreeViewDirClick() {
    if (!ui->TreeViewDir->currentItem()) return;
    BusyCursor busy;
    LoadNetFolder = folders_->SelectedPath();
    ui->EdtSelNode->setText(LoadNetFolder);
    ScanFolder(LoadNetFolder);
    enableLoad();
}

void TfrmLoadNet::ScanFolder(const QString& folder) {
    ui->LblInfo->clear();
    ui->lstNet->clear();
    // Cleared after the list on purpose: dropping a selection can reach lstNetClick(), which
    // writes a report here while list_ still exists.
    ui->mmoNet->clear();
    // Dropped before the scan, so Networks() is null whenever the scan fails or finds nothing, and
    // no old network can be loaded.
    list_.reset();
    QStringList dirs;
    try {
        dirs = ScanNetworkFolder(WithTrailingSlash(folder));
    } catch (const StoreError& e) {
        ui->mmoNet->setPlainText(e.Message());
        return;
    }
    if (dirs.isEmpty()) return;
    list_ = std::make_unique<TNetNodeList>(WithTrailingSlash(folder), dirs);
    QStringList names;
    list_->DisplayNames(names);
    ui->lstNet->addItems(names);
    // Shows the first report without selecting a line. Reading entry 0 relies on the return above
    // for an empty result.
    ui->mmoNet->setPlainText(list_->At(0).Info.join(QLatin1Char('\n')));
    ui->LblInfo->setText(Translate("Mehrfachselektion ist möglich"));
}

void TfrmLoadNet::lstNetClick() {
    // With several lines selected the report is that of the current line, the one touched last.
    const int row = ui->lstNet->currentRow();
    if (list_ && row >= 0 && row < list_->Count())
        ui->mmoNet->setPlainText(list_->At(row).Info.join(QLatin1Char('\n')));
    enableLoad();
}

void TfrmLoadNet::enableLoad() {
    ui->btnLoad->setEnabled(ui->lstNet->count() > 0 && !ui->lstNet->selectedItems().isEmpty());
}

QList<int> TfrmLoadNet::SelectedLines() const {
    QList<int> lines;
    for (int i = 0; i < ui->lstNet->count(); ++i)
        if (ui->lstNet->item(i)->isSelected()) lines << i;
    return lines;
}

namespace {

// While networks load, a name taken in the store or breaking the name rules is asked for again in a prompt.
struct NamePrompt {
    // The asker is program-wide, so it is installed for the duration of one load and withdrawn by
    // the destructor, also when the load throws. The list of taken names is not shown in this
    // prompt.
    NamePrompt() {
        SetNewNameAsker([](const QString& message, QString& name, const QStringList&) {
            return Ui().PromptText(Translate("Neuer Knotenname"), message, name);
        });
    }
    ~NamePrompt() { SetNewNameAsker({}); }
    // A copy would withdraw the asker with its own destructor while the original is still in use.
    NamePrompt(const NamePrompt&) = delete;
    NamePrompt& operator=(const NamePrompt&) = delete;
};

} // namespace

void LoadChosenNetworks(TdtmDBUpdate& dtm, TfrmLoadNet& dialog) {
    const TNetNodeList* list = dialog.Networks();
    if (!list) return;
    BusyCursor busy;
    NamePrompt prompt;
    for (int line : dialog.SelectedLines()) {
        if (line >= list->Count()) continue;
        // Each network gets a fresh run display and watch.
        ShownRun run;
        const LoadResult result = LoadNetwork(dtm, list->At(line), run.watch, dialog.LoadNetFolder);
        // Abort is tested first: it ends the whole loop without an error window, whereas a
        // defective network shows its report and the next one follows.
        if (result.aborted) break;
        if (result.defective) {
            TfrmLoaddbErrorDump dump(&dialog);
            dump.mmoError()->setPlainText(result.failures.join(QLatin1Char('\n')));
            dump.exec();
        }
    }
}

void LoadNetDatabases(QWidget* parent) {
    try {
        // Declared outside the dialog's exec() so that one update object serves all selected
        // networks. A StoreError from any of them lands in the handler below and the remaining
        // networks are not loaded.
        TdtmDBUpdate dtm(Program().Profile());
        TfrmLoadNet dialog(parent);
        if (dialog.exec() != QDialog::Accepted) return;
        LoadChosenNetworks(dtm, dialog);
    } catch (const StoreError& e) {
        MessageRequest box;
        box.kind = MessageKind::Error;
        box.caption = Translate("Datenbank laden");
        box.text = e.Message();
        Ui().ShowMessage(box);
    }
}

} // namespace cordavo
