#pragma once
#include "core/db/LoadDatabases.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmLoaddb;
}

class QTreeWidget;
class QTreeWidgetItem;

namespace cordavo {

class FolderTree;
class TdtmDBUpdate;

// "Datenbank (DB) laden": single nodes picked from a folder (first page) or a complete store (second page).
// Load copies nodes of the current structure into the store and stages everything else in the conversion's
// staging area; LoadNodeDatabases converts and registers what was staged.
class TfrmLoaddb : public QDialog {
    Q_OBJECT
public:
    TfrmLoaddb(TdtmDBUpdate& dtm, QWidget* parent = nullptr);
    ~TfrmLoaddb() override;

    TSuchKnotenList FoundNodes;
    TSuchKnotenList NodesToLoad;
    QString DrivePath;  // root of the chosen drive, with trailing '/'
    QString FolderPath; // the chosen folder

    // Selects the folder in the tree and evaluates it as a click does.
    void SelectFolder(const QString& path);
    QTreeWidget* TreeViewDir() const;
    bool MergedStore() const { return merged_; }
    // Refused while a load runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void pgeLoadChange(int index);
    void cbxDriveChange(int index);
    void TreeViewDirClick();
    void lstNodeClick();
    void btnLoadClick();
    bool loadChosen();
    void ShowNodeInfo();
    void LoadSelectedNodes();
    void ShowCompleteStoreInfo();
    bool IsLiveStore(const QString& folder) const;

    std::unique_ptr<Ui::TfrmLoaddb> ui;
    TdtmDBUpdate& dtm_;
    QTreeWidget* tree_ = nullptr;
    std::unique_ptr<FolderTree> folders_;
    bool merged_ = false;
    bool loading_ = false;
    bool shown_ = false;
};

// The administration's "Datenbanken laden": the dialog on the given page, then conversion and registration
// of what it staged.
void LoadNodeDatabases(QWidget* parent, int page);

} // namespace cordavo
