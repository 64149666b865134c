#pragma once
#include "core/db/LoadDatabases.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmLoadNet;
}

namespace cordavo {

class FolderTree;
class TdtmDBUpdate;

// "Netz Laden": the networks a folder offers (or the first medium of a network spread over media), with
// their completeness report; Lade hands the selected ones to LoadNetDatabases.
class TfrmLoadNet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoadNet(QWidget* parent = nullptr);
    ~TfrmLoadNet() override;

    QString LoadNetDrive;  // root of the chosen drive, with trailing '/'
    QString LoadNetFolder; // the chosen folder, kept in SavePath/ZdvDBFiles

    // The networks of the last scan (null before the first) and the lines the user selected, in list order.
    const TNetNodeList* Networks() const { return list_.get(); }
    QList<int> SelectedLines() const;
    // Selects the folder in the tree and scans it.
    void SelectFolder(const QString& path);
    void ScanFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void cbxDriveChange(int index);
    void TreeViewDirClick();
    void lstNetClick();
    void enableLoad();

    std::unique_ptr<Ui::TfrmLoadNet> ui;
    std::unique_ptr<FolderTree> folders_;
    std::unique_ptr<TNetNodeList> list_;
    bool shown_ = false;
};

// The network window's load command: the dialog, then for every selected network in list order the
// reassembly (when spread over media), the check, the merge, the conversion and the registration. A network
// that fails its check is reported with its report in the error window; a failed reassembly ends the load.
void LoadNetDatabases(QWidget* parent);
// The part after the dialog closed with Lade.
void LoadChosenNetworks(TdtmDBUpdate& dtm, TfrmLoadNet& dialog);

} // namespace cordavo
