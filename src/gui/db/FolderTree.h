#pragma once
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace cordavo {

// The hourglass while a folder is read or a load runs.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Roots the user can choose as "drives": the file system root and every mounted volume.
QStringList DriveRoots();
// The longest root that the path lies in.
QString RootOf(const QString& path, const QStringList& roots);

// The folder tree of the load dialogs on one drive, read lazily: a folder shows an expand button as soon as
// it has one subfolder, the rest is read when it is expanded.
class FolderTree {
public:
    explicit FolderTree(QTreeWidget* tree) : tree_(tree) {}
    QString DrivePath; // root of the chosen drive, with trailing '/'

    void ResetFolderTree(const QString& drive);
    void FillFolderTree(const QString& folder, int depth, QTreeWidgetItem* parent);
    void ExpandFolder(QTreeWidgetItem* item);
    QString NodePath(QTreeWidgetItem* item) const;
    QTreeWidgetItem* FindFolderNode(const QString& path);
    // Selects the folder (changing the drive when it lies on another); null when it is not in the tree.
    QTreeWidgetItem* SelectFolder(const QString& path);
    // DrivePath + the path of the selected node.
    QString SelectedPath() const;

private:
    QTreeWidget* tree_;
};

} // namespace cordavo
