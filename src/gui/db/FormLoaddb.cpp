/*
 * Loads node databases from a folder, either single nodes (page 0) or a complete store (page 1).
 * Both pages share one folder tree, FolderPath and FoundNodes, so each change of folder or page
 * evaluates the folder anew for the visible page. Load runs inside the dialog, with loading_
 * blocking a second start and closing; it closes with accept() if it succeeded and with reject()
 * if not. Only after acceptance does LoadNodeDatabases() process what was staged, using the same
 * dtm.
 */
#include "gui/db/FormLoaddb.h"

#include "core/base/MainSession.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/db/DbUpdate.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/FolderTree.h"
#include "gui/db/FormNewName.h"
#include "gui/db/ShownRun.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormLoaddb.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QTreeWidget>

namespace cordavo {

TfrmLoaddb::TfrmLoaddb(TdtmDBUpdate& dtm, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLoaddb>()), dtm_(dtm) {
    ui->setupUi(this);
    // Built in code and not in the form, because pgeLoadChange() moves it between the two pages.
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeViewDir"));
    tree_->setHeaderHidden(true);
    folders_ = std::make_unique<FolderTree>(tree_);
    ui->treeHolderOne->addWidget(tree_);
    ui->btnLoad->setEnabled(false);
    connect(ui->pgeLoad, &QTabWidget::currentChanged, this, [this](int i) { pgeLoadChange(i); });
    // Both drive boxes lead to the same handler, which picks the box by the visible page.
    connect(ui->cbxDrive, &QComboBox::activated, this, [this](int i) { cbxDriveChange(i); });
    connect(ui->cbxDBDrive, &QComboBox::activated, this, [this](int i) { cbxDriveChange(i); });
    connect(tree_, &QTreeWidget::itemClicked, this, [this] { TreeViewDirClick(); });
    connect(tree_, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { folders_->ExpandFolder(item); });
    connect(ui->lstNode, &QListWidget::itemSelectionChanged, this, [this] { lstNodeClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui->btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    // The asker is program-wide and captures this dialog, so the destructor must withdraw it; a
    // later call would otherwise use a destroyed object. On Cancel it returns false and leaves the
    // name as it was.
    SetNewNameAsker([this](const QString& message, QString& name, const QStringList& taken) {
        TfrmNewName dialog(this);
        dialog.lblMessage()->setText(message);
        dialog.edtNewName()->setText(name);
        dialog.lstNames()->addItems(taken);
        if (dialog.exec() != QDialog::Accepted) return false;
        name = dialog.edtNewName()->text();
        return true;
    });
}

TfrmLoaddb::~TfrmLoaddb() {
    SetNewNameAsker({});
    // Written whether the load succeeded or was cancelled, unless no folder was ever set.
    if (!FolderPath.isEmpty())
        Program().Settings().WriteString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"),
                                         FolderPath);
}

QTreeWidget* TfrmLoaddb::TreeViewDir() const {
    return tree_;
}

void TfrmLoaddb::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Setup happens once. Later show events, such as a restore from the task bar, must not reset
    // the chosen folder.
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmLoaddb::FormShow() {
    TranslateControls(this);
    ui->LblInfo1->clear();
    ui->LblInfo2->clear();
    const QStringList roots = DriveRoots();
    ui->cbxDrive->clear();
    ui->cbxDrive->addItems(roots);
    ui->cbxDBDrive->clear();
    ui->cbxDBDrive->addItems(roots);
    // A folder set before the showing takes precedence over the stored one, and the current
    // directory is the last resort.
    if (FolderPath.isEmpty())
        FolderPath =
            Program().Settings().ReadString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"));
    if (FolderPath.isEmpty()) FolderPath = QDir::currentPath();
    DrivePath = RootOf(FolderPath, roots);
    ui->cbxDrive->setCurrentIndex(int(roots.indexOf(DrivePath)));
    // Both boxes are preset because either page may be visible, and switching pages does not set
    // them.
    ui->cbxDBDrive->setCurrentIndex(int(roots.indexOf(DrivePath)));
    folders_->ResetFolderTree(DrivePath);
    SelectFolder(FolderPath);
}

void TfrmLoaddb::SelectFolder(const QString& path) {
    // If the tree cannot select the path, FolderPath keeps its value but nothing is evaluated.
    if (folders_->SelectFolder(path)) {
        DrivePath = folders_->DrivePath;
        TreeViewDirClick();
    }
}

void TfrmLoaddb::cbxDriveChange(int index) {
    if (index < 0) return;
    auto* box = ui->pgeLoad->currentIndex() == 0 ? ui->cbxDrive : ui->cbxDBDrive;
    DrivePath = WithTrailingSlash(box->itemText(index));
    FolderPath = DrivePath;
    folders_->ResetFolderTree(DrivePath);
    if (ui->pgeLoad->currentIndex() == 1) ShowCompleteStoreInfo();
}

bool TfrmLoaddb::IsLiveStore(const QString& folder) const {
    // The text comparison ignores case and a trailing slash. The canonical paths also catch a
    // folder that reaches the store by another route, such as a symbolic link or "..".
    return WithTrailingSlash(folder).compare(WithTrailingSlash(dtm_.DbDataDir), Qt::CaseInsensitive) == 0 ||
           QDir(folder).canonicalPath() == QDir(dtm_.DbDataDir).canonicalPath();
}

void TfrmLoaddb::TreeViewDirClick() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node) return;
    BusyCursor busy;
    FolderPath = folders_->SelectedPath();
    if (ui->pgeLoad->currentIndex() == 1) {
        ui->EdtPath1->setText(WithTrailingSlash(FolderPath));
        ShowCompleteStoreInfo();
        return;
    }
    ui->LblInfo1->clear();
    ui->mmoNode->clear();
    ui->EdtPath->setText(WithTrailingSlash(FolderPath));
    ui->lstNode->clear();
    // Emptied together with lstNode, because the rows serve as indexes into FoundNodes.
    FoundNodes.Clear();
    // The store in use is not searched, so it cannot be loaded into itself: FoundNodes stays empty
    // and the button below is disabled.
    if (!IsLiveStore(FolderPath)) {
        QStringList names, dirs;
        Feedback fb = UserFeedback();
        FoundNodes.Search(FolderPath, false, names, dirs, TSuchKnotenList::Nodes, fb);
        ui->lstNode->addItems(FoundNodes.DialogNames());
        FoundNodes.MarkAll();
        if (FoundNodes.Count() > 1) ui->LblInfo1->setText(Translate("Mehrere Knoten sind selektierbar"));
    }
    ui->btnLoad->setEnabled(FoundNodes.Count() > 0);
}

void TfrmLoaddb::lstNodeClick() {
    if (ui->lstNode->currentItem()) ShowNodeInfo();
}

namespace {

// A line of a node's info file in the current language: the notes and labels this program writes there are
// German; names and dates stay as they are.
QString InfoLine(const QString& line) {
    // TrNoop marks the texts for translation without translating them here, since a static table
    // would otherwise keep the language of the first call.
    static const char* const kKnown[] = {TrNoop("Datenbank ist eine Kopie der Datenbank"),
                                         TrNoop("Datenbank wurde neu angelegt"), TrNoop("Datum :")};
    for (const char* german : kKnown) {
        const QString text = QString::fromUtf8(german);
        // Just the known beginning is translated and the rest is appended unchanged: "Datum : x"
        // becomes the translated label followed by " x".
        if (line.startsWith(text)) return Translate(text) + line.mid(text.size());
    }
    return line;
}

} // namespace

void TfrmLoaddb::ShowNodeInfo() {
    ui->mmoNode->clear();
    int selected = 0;
    for (int i = 0; i < ui->lstNode->count(); ++i) {
        if (!ui->lstNode->item(i)->isSelected()) continue;
        const TSuchKnoten* e = FoundNodes.At(i);
        // Skips a row without a matching entry, and such a row does not count as selected either.
        if (!e) continue;
        ++selected;
        ui->mmoNode->appendPlainText("Name        : " + e->Name);
        ui->mmoNode->appendPlainText("Create Date : " + InfoLine(e->DateLine));
        ui->mmoNode->appendPlainText("Node Version: " + QString::number(e->DbVersion));
        ui->mmoNode->appendPlainText(InfoLine(e->Note));
        ui->mmoNode->appendPlainText("Source Dir  : " + e->SourceDir);
        ui->mmoNode->appendPlainText(e->NetInfo);
        ui->mmoNode->appendPlainText(QString(100, QLatin1Char('*')));
    }
    // The bar is shown from two selected nodes on, when several blocks stand below each other;
    // with none or one it is hidden.
    ui->mmoNode->setVerticalScrollBarPolicy(selected >= 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TfrmLoaddb::ShowCompleteStoreInfo() {
    ui->lstdbNodes->clear();
    FoundNodes.Clear();
    ui->LblInfo2->clear();
    const QString folder = WithTrailingSlash(FolderPath);
    // For the store in use the method stops before RestoreMissingCatalogues(), so neither that
    // step nor the searches touch it.
    if (IsLiveStore(folder)) {
        ui->btnLoad->setEnabled(false);
        return;
    }
    Feedback fb = UserFeedback();
    // Has to run before the searches and the table check below, so that both see the folder with
    // its restored catalogues.
    RestoreMissingCatalogues(folder, Program().IsSwitchSet(Switch::TerminalServer), fb);
    QStringList names, dirs;
    // Both searches get the same lists; the loop below tells networks from nodes by the folder
    // name.
    FoundNodes.Search(folder, true, names, dirs, TSuchKnotenList::Networks, fb);
    FoundNodes.Search(folder, true, names, dirs, TSuchKnotenList::Nodes, fb);
    // Sorted, networks first (their lines begin with "_").
    QStringList nets, nodes;
    // Names and folders belong together by index, and the double bound guards against lists of
    // different length. A folder "net3" with the name "Halle" becomes "_Netz: Halle" in German, a
    // folder with another beginning shows the bare name.
    for (int i = 0; i < names.size() && i < dirs.size(); ++i) {
        if (dirs[i].startsWith(QLatin1String("net"), Qt::CaseInsensitive))
            nets << "_" + Translate("Netz") + ": " + names[i];
        else
            nodes << names[i];
    }
    nets.sort(Qt::CaseInsensitive);
    nodes.sort(Qt::CaseInsensitive);
    // These lines are for display. Sorting breaks their match with FoundNodes, which does no harm
    // because the load takes the whole folder and not a selection.
    ui->lstdbNodes->addItems(nets + nodes);
    bool complete = false;
    try {
        if (FolderDatabase::Exists(folder)) {
            // Opened read-only, since this is just a look at a folder the user may still reject.
            // Both tables must exist before Load is offered.
            FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
            complete = db.TableExists(QStringLiteral("ZDV")) && db.TableExists(QStringLiteral("NET"));
        }
    } catch (const StoreError&) {
        complete = false; // a folder whose catalogues cannot be read offers nothing to load
    }
    ui->btnLoad->setEnabled(complete);
    // The hint also needs at least one listed line, while the button depends on the catalogues
    // alone.
    if (complete && ui->lstdbNodes->count() > 0)
        ui->LblInfo2->setText(Translate("Alle Knoten werden geladen (ggf. einschließlich Netz-DBs)"));
}

// Adding the tree to the other page's layout takes it out of the first one, so it is moved and not
// duplicated.
void TfrmLoaddb::pgeLoadChange(int index) {
    // One folder tree serves both pages.
    (index == 1 ? ui->treeHolderAll : ui->treeHolderOne)->addWidget(tree_);
    if (index == 1) {
        ui->EdtPath1->setText(WithTrailingSlash(FolderPath));
        ShowCompleteStoreInfo();
    } else {
        // The other page has refilled FoundNodes, so the folder is searched again for this one.
        // The path is set once more below because the click handler returns early when the tree
        // has no current item.
        TreeViewDirClick();
        ui->EdtPath->setText(WithTrailingSlash(FolderPath));
    }
}

void TfrmLoaddb::reject() {
    if (!loading_) QDialog::reject();
}

void TfrmLoaddb::btnLoadClick() {
    // The copies run beside this window, which keeps painting meanwhile but takes no input and stays open.
    if (loading_) return;
    loading_ = true;
    // Disabling the window blocks its buttons, tree and lists while the load lets events through;
    // loading_ in addition stops closing through reject().
    setEnabled(false);
    const bool ok = loadChosen();
    setEnabled(true);
    // Must be cleared before the calls below, because reject() does nothing while it is set.
    loading_ = false;
    if (ok)
        accept();
    else
        reject();
}

bool TfrmLoaddb::loadChosen() {
    bool ok = true;
    if (ui->pgeLoad->currentIndex() == 0) {
        LoadSelectedNodes();
        // LoadSelectedNodes() returns nothing and reports a failure through this dynamic property,
        // which it resets at each start.
        ok = !property("loadFailed").toBool();
    } else {
        // Tells LoadNodeDatabases() through MergedStore() that a whole store was merged and not
        // single nodes.
        merged_ = true;
        ShownRun run;
        const LoadResult r = MergeCompleteDb(dtm_, FolderPath, run.watch);
        if (!r.ok) {
            ok = false;
            // A failed merge without messages closes the dialog silently, but still as not
            // accepted.
            if (!r.failures.isEmpty()) {
                MessageRequest box;
                box.kind = MessageKind::Error;
                box.caption = Translate("ZDV DB Konvert");
                box.text = r.failures.join(QStringLiteral("\n"));
                Ui().ShowMessage(box);
            }
        }
    }
    return ok;
}

void TfrmLoaddb::LoadSelectedNodes() {
    setProperty("loadFailed", false);
    for (int i = 0; i < ui->lstNode->count(); ++i)
        if (ui->lstNode->item(i)->isSelected()) NodesToLoad.Add(FoundNodes.Take(i));
    // LoadMarked() works on marks, so everything just collected has to be marked first.
    NodesToLoad.MarkAll();
    try {
        // Lives inside the try block, so the run display is gone before the error message appears.
        ShownRun run;
        NodesToLoad.LoadMarked(dtm_, run.watch);
    } catch (const std::exception&) {
        MessageRequest box;
        box.kind = MessageKind::Plain;
        box.caption = Translate("ZDV DB Konvert");
        box.text = Translate("Konvertierung fehlgeschlagen !");
        Ui().ShowMessage(box);
        setProperty("loadFailed", true);
    }
}

void LoadNodeDatabases(QWidget* parent, int page) {
    try {
        // Declared before the dialog, which keeps a reference to it and so must be destroyed
        // first.
        TdtmDBUpdate dtm(Program().Profile());
        TfrmLoaddb dialog(dtm, parent);
        // Pages are 0 and 1; any other number leaves the page set in the form. Choosing it before
        // exec() lets FormShow() evaluate the folder for the right page.
        if (page >= 0 && page < 2)
            dialog.findChild<QTabWidget*>(QStringLiteral("pgeLoad"))->setCurrentIndex(page);
        if (dialog.exec() != QDialog::Accepted) return;
        BusyCursor busy;
        ShownRun run;
        // The dialog is closed but still exists here, so its question for a new name stays
        // installed during this step.
        LoadStagedDatabases(dtm, dialog.MergedStore(), run.watch);
    } catch (const StoreError& e) {
        MessageRequest box;
        box.kind = MessageKind::Error;
        box.caption = Translate("Datenbank Konvertierung");
        box.text = e.Message();
        Ui().ShowMessage(box);
    }
}

} // namespace cordavo
