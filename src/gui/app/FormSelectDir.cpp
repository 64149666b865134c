/*
 * Fills a folder tree from the file system step by step and wraps it in a dialog that yields one
 * folder path. Showing the dialog settles RootDir, rebuilds the tree and tries to select StartDir;
 * opening a node fetches its subfolders, and choosing one writes its path into the edit box. OK
 * works on that box alone: it checks the text, offers to create an absent folder and leaves the
 * final path there for the caller. Node texts are bare folder names, so paths are rebuilt by
 * walking up the parents.
 */
#include "gui/app/FormSelectDir.h"

#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "platform/files/Paths.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormSelectDir.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QShowEvent>
#include <QTreeWidget>

namespace cordavo {

namespace {

QString homeRoot() {
    return WithTrailingSlash(QDir::homePath());
}

// A null parent means the top level. The comparison is case-sensitive, so names that differ only
// in case stay separate nodes.
QTreeWidgetItem* childNamed(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name) {
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0) == name) return item;
    }
    return nullptr;
}

// path must not end in '/', since fileName() would then be empty, and childNamed() and NodePath()
// both rely on the text being the folder's name.
void setNodeDisplay(QTreeWidgetItem* node, const QString& path) {
    static const QFileIconProvider icons;
    node->setText(0, QFileInfo(path).fileName());
    node->setIcon(0, icons.icon(QFileInfo(path)));
}

} // namespace

void ResetFolderTree(QTreeWidget* tree, const QString& root) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tree->setUpdatesEnabled(false);
    tree->clear();
    FillFolderTree(tree, root, root, 2, nullptr);
    tree->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void FillFolderTree(QTreeWidget* tree, const QString& root, const QString& folder, int depth,
                    QTreeWidgetItem* parent) {
    if (depth < 1) return;
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (name.startsWith(u'.')) continue;
        // The single child added earlier for the expand mark is found again here, so opening its
        // parent completes the level without a duplicate.
        QTreeWidgetItem* node = childNamed(tree, parent, name);
        const QString path = JoinPath(WithoutTrailingSlash(folder), name);
        if (!node) {
            node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
            setNodeDisplay(node, path);
            if (depth == 1) return; // one child is enough for the expand mark
        }
        // At depth 2 this looks into the node at depth 1, which adds one missing subfolder and
        // returns. At depth 1 it is reached for an existing node only, and the call with depth 0
        // ends at once.
        FillFolderTree(tree, root, path, depth - 1, node);
    }
}

void ExpandFolder(QTreeWidget* tree, const QString& root, QTreeWidgetItem* node) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FillFolderTree(tree, root, JoinPath(WithoutTrailingSlash(root), NodePath(node, "/")), 2, node);
    QApplication::restoreOverrideCursor();
}

QString NodePath(const QTreeWidgetItem* node, const QString& separator) {
    QStringList parts;
    for (; node; node = node->parent())
        parts.prepend(node->text(0));
    return parts.join(separator);
}

bool SelectFolder(QTreeWidget* tree, const QString& root, const QString& path) {
    const QString base = WithTrailingSlash(root);
    // The closing '/' on both sides keeps "/home/ab" from passing as a folder below "/home/a".
    const QString full = WithTrailingSlash(QDir::cleanPath(path));
    if (!full.startsWith(base)) return false;
    const QStringList parts = full.mid(base.size()).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return false;
    QTreeWidgetItem* node = nullptr;
    for (const QString& part : parts) {
        // Until its parent is opened, a level may hold just its expand-mark child, so it must be
        // filled before the search. For "a/b" below the root, a is found at the top level, filled,
        // then searched for b.
        if (node) ExpandFolder(tree, root, node);
        node = childNamed(tree, node, part);
        if (!node) return false;
        if (node->parent()) node->parent()->setExpanded(true);
    }
    // In the dialog this fires currentItemChanged, which puts the path into the edit box.
    tree->setCurrentItem(node);
    tree->setFocus();
    return true;
}

TfrmSelectDir::TfrmSelectDir(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSelectDir>()) {
    ui->setupUi(this);
    ui->cbxDrv->addItems({QStringLiteral("/"), homeRoot()});
    connect(ui->cbxDrive, &QComboBox::activated, this, [this] { cbxDriveChange(); });
    connect(ui->TreeViewDir, &QTreeWidget::currentItemChanged, this, [this] { TreeViewDirChange(); });
    // Clicking the node that is already current changes no selection, yet must bring its path back
    // after the user has typed another.
    connect(ui->TreeViewDir, &QTreeWidget::itemClicked, this, [this] { TreeViewDirChange(); });
    connect(ui->TreeViewDir, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { TreeViewDirExpanding(node); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmSelectDir::~TfrmSelectDir() = default;

QString TfrmSelectDir::RootFor(const QString& folder) {
    const QString home = homeRoot();
    return WithTrailingSlash(QDir::cleanPath(folder)).startsWith(home) ? home : QStringLiteral("/");
}

QString TfrmSelectDir::ChosenFolder() const {
    return ui->edtCurrentDir->text();
}

void TfrmSelectDir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing;
    // rebuilding then would lose the opened nodes and the selection.
    if (!event->spontaneous()) FormShow();
}

void TfrmSelectDir::FormShow() {
    TranslateControls(this);
    ui->cbxDrive->clear();
    for (int i = 0; i < ui->cbxDrv->count(); ++i)
        ui->cbxDrive->addItem(ui->cbxDrv->itemText(i));
    if (RootDir.isEmpty()) RootDir = RootFor(StartDir.isEmpty() ? QDir::homePath() : StartDir);
    RootDir = WithTrailingSlash(RootDir);
    // A RootDir outside the list gives index -1 and leaves no entry selected, while the tree still
    // starts there. Setting the index does not emit activated, so cbxDriveChange() stays out of
    // this.
    ui->cbxDrive->setCurrentIndex(ui->cbxDrive->findText(RootDir));
    ResetFolderTree(ui->TreeViewDir, RootDir);
    SelectFolder(ui->TreeViewDir, RootDir, StartDir);
}

void TfrmSelectDir::cbxDriveChange() {
    if (ui->cbxDrive->currentIndex() < 0) return;
    RootDir = WithTrailingSlash(ui->cbxDrive->currentText());
    ResetFolderTree(ui->TreeViewDir, RootDir);
    ui->edtCurrentDir->setText(StartDir);
}

void TfrmSelectDir::TreeViewDirChange() {
    const QTreeWidgetItem* node = ui->TreeViewDir->currentItem();
    if (!node) return;
    ui->edtCurrentDir->setText(RootDir + NodePath(node, "/"));
}

void TfrmSelectDir::TreeViewDirExpanding(QTreeWidgetItem* node) {
    ExpandFolder(ui->TreeViewDir, RootDir, node);
}

void TfrmSelectDir::btnOKClick() {
    // An empty box stands for StartDir, for instance when StartDir is the root itself and thus has
    // no node to select.
    if (ui->edtCurrentDir->text().isEmpty()) ui->edtCurrentDir->setText(StartDir);
    const QString typed = ui->edtCurrentDir->text();
    const QString folder = WithoutTrailingSlash(QDir::cleanPath(typed));
    if (folder.isEmpty()) return;
    // A plain file of that name also gets here; creating the folder then fails and is reported.
    if (!QFileInfo(folder).isDir()) {
        MessageRequest ask;
        ask.kind = MessageKind::Plain;
        ask.caption = typed;
        ask.text = Translate("Das Verzeichnis existiert nicht. Soll es neu angelegt werden?");
        ask.buttons = BtnYes | BtnNo;
        if (Ui().ShowMessage(ask) != BtnYes) return;
        // Level by level, so that a level that cannot be made is the one named.
        const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
        // For "/a/b/c" with only "/a" present, the loop skips "/a/", then makes "/a/b/" and
        // "/a/b/c/". Levels made before a failure remain, and the dialog stays open.
        QString prefix = folder.startsWith(u'/') ? QStringLiteral("/") : QString();
        for (const QString& part : parts) {
            prefix += part + "/";
            if (QFileInfo(prefix).isDir()) continue;
            if (!QDir().mkdir(prefix)) {
                MessageRequest failed;
                failed.kind = MessageKind::Plain;
                failed.caption = typed;
                failed.text = Translate("Das Verzeichnis konnte nicht angelegt werden");
                Ui().ShowMessage(failed);
                return;
            }
        }
    }
    ui->edtCurrentDir->setText(WithTrailingSlash(folder));
    accept();
}

} // namespace cordavo
