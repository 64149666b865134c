/*
 * Mirrors the folders of one drive in a tree widget, reading two levels at a time. A path is
 * DrivePath plus the node texts joined with slashes, so DrivePath and the tree content must change
 * together, which ResetFolderTree does. SelectFolder ties the parts together: it finds the drive,
 * refills the tree if the drive changed and walks down, completing each level before searching it.
 */
#include "gui/db/FolderTree.h"

#include "platform/files/Paths.h"

#include <QApplication>
#include <QDir>
#include <QStorageInfo>
#include <QTreeWidget>

namespace cordavo {

// Override cursors are stacked, so nested objects each undo only their own.
BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

QStringList DriveRoots() {
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(WithTrailingSlash(volume.rootPath())))
            roots << WithTrailingSlash(volume.rootPath());
    return roots;
}

// The roots need their trailing slash. With "/" and "/mnt/usb/", the path "/mnt/usb" gets a slash
// and matches the second, while "/mnt/usb2" falls back to "/".
QString RootOf(const QString& path, const QStringList& roots) {
    QString best = QStringLiteral("/");
    for (const QString& root : roots)
        if (WithTrailingSlash(path).startsWith(root) && root.size() > best.size()) best = root;
    return best;
}

void FolderTree::ResetFolderTree(const QString& drive) {
    BusyCursor busy;
    DrivePath = WithTrailingSlash(drive);
    tree_->clear();
    FillFolderTree(DrivePath, 2, nullptr);
}

// Nodes already present are looked up by name and reused, so expanding a folder again makes no
// duplicates. A null parent means the top level of the tree.
void FolderTree::FillFolderTree(const QString& folder, int depth, QTreeWidgetItem* parent) {
    if (depth <= 0) return;
    const QStringList subs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subs) {
        if (sub.startsWith(QLatin1Char('.'))) continue;
        QTreeWidgetItem* item = nullptr;
        const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
        for (int i = 0; i < count && !item; ++i) {
            QTreeWidgetItem* child = parent ? parent->child(i) : tree_->topLevelItem(i);
            if (child->text(0) == sub) item = child;
        }
        const bool added = !item;
        if (added) item = parent ? new QTreeWidgetItem(parent, {sub}) : new QTreeWidgetItem(tree_, {sub});
        FillFolderTree(WithTrailingSlash(folder) + sub, depth - 1, item);
        // One level down only shows that there is more; the rest comes when the folder is expanded.
        if (depth == 1 && added) break;
    }
}

void FolderTree::ExpandFolder(QTreeWidgetItem* item) {
    FillFolderTree(DrivePath + NodePath(item), 2, item);
}

QString FolderTree::NodePath(QTreeWidgetItem* item) const {
    QStringList parts;
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(QLatin1Char('/'));
}

// Returns null for a missing folder and also when no path is left below the drive root, which has
// no node of its own.
QTreeWidgetItem* FolderTree::FindFolderNode(const QString& path) {
    QString rel = path;
    if (rel.startsWith(DrivePath)) rel = rel.mid(DrivePath.size());
    QTreeWidgetItem* node = nullptr;
    for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Perhaps only the first subfolder has been read so far, so the level is completed before
        // it is searched.
        if (node) ExpandFolder(node);
        QTreeWidgetItem* next = nullptr;
        const int count = node ? node->childCount() : tree_->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* child = node ? node->child(i) : tree_->topLevelItem(i);
            if (child->text(0) == part) next = child;
        }
        if (!next) return nullptr;
        if (node) node->setExpanded(true);
        node = next;
    }
    return node;
}

QTreeWidgetItem* FolderTree::SelectFolder(const QString& path) {
    const QString clean = WithoutTrailingSlash(QDir::cleanPath(path));
    const QString root = RootOf(clean, DriveRoots());
    if (root != DrivePath) ResetFolderTree(root);
    QTreeWidgetItem* node = FindFolderNode(clean);
    if (node) tree_->setCurrentItem(node);
    return node;
}

// Without a current node NodePath is empty and the result is the drive root.
QString FolderTree::SelectedPath() const {
    return DrivePath + NodePath(tree_->currentItem());
}

} // namespace cordavo
