#pragma once
#include <QDialog>
#include <QString>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TfrmSelectDir;
}

namespace cordavo {

// The program's own folder choice: a list of the places the tree starts from (the file-system root and the
// user's home), a folder tree filled as it is opened, an editable path. A typed folder that does not exist
// is offered to be created, level by level. The caller sets RootDir and StartDir (and the caption when it
// wants another), shows the dialog and after OK reads ChosenFolder(), which ends with '/'.
class TfrmSelectDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectDir(QWidget* parent = nullptr);
    ~TfrmSelectDir() override;

    QString RootDir;  // where the tree starts, with a trailing '/'
    QString StartDir; // shown and selected when the dialog opens
    QString ChosenFolder() const;

    // The place of the list a folder lies under: the home when it is inside it, else the root.
    static QString RootFor(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void cbxDriveChange();
    void TreeViewDirChange();
    void TreeViewDirExpanding(QTreeWidgetItem* node);
    void btnOKClick();

    std::unique_ptr<Ui::TfrmSelectDir> ui;
};

// Folder-tree routines (shared with the other folder trees of the program). Node paths are relative to the
// tree's root folder and joined with separator.
void ResetFolderTree(QTreeWidget* tree, const QString& root);
// Adds the subfolders of folder under parent (the top level when parent is null), reusing nodes that exist;
// at depth 2 each new node gets at most one child, so an expand mark shows exactly where there are
// subfolders. Hidden folders ("." names) are left out; a folder that cannot be listed shows no children.
void FillFolderTree(QTreeWidget* tree, const QString& root, const QString& folder, int depth,
                    QTreeWidgetItem* parent);
void ExpandFolder(QTreeWidget* tree, const QString& root, QTreeWidgetItem* node);
QString NodePath(const QTreeWidgetItem* node, const QString& separator);
// Selects the node of path (below root); false when it is not in the tree.
bool SelectFolder(QTreeWidget* tree, const QString& root, const QString& path);

} // namespace cordavo
