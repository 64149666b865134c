#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormVirtualNodes;
class TFormVNRAssign;
} // namespace Ui

namespace cordavo {

class NodeSession;

// The virtual nodes of the open node (VirtualNodes) in a grid: identifier, access code, dial-plan groups and
// the default mark. Stored whole on "Übernehmen" after the grid passed its checks; on a node another copy
// holds, it only shows the table.
class TFormVirtualNodes : public QDialog {
    Q_OBJECT
public:
    TFormVirtualNodes(QWidget* owner, NodeSession& session);
    ~TFormVirtualNodes() override;
    Ui::TFormVirtualNodes& Form() const { return *ui; }

    void FormShow();
    void FillGrid();
    void BtnAddNodeClick();
    void BtnDelNodeClick();
    void GrdVirtualNodesDblClick(int row, int column);
    void GrdVirtualNodesKeyDown(int key);
    void BtnSaveClick();
    void BtnUploadClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetRow(int row, const QStringList& cells);
    void EnableSave();

    std::unique_ptr<Ui::TFormVirtualNodes> ui;
    QString nodeDir_;
    bool readOnly_ = false;
    bool loading_ = false;
};

// Assigns to every board of the node the access code of its virtual node (KRMB.VNAC). Closes on OK only when
// every row was stored; on a node another copy holds, it only shows the codes.
class TFormVNRAssign : public QDialog {
    Q_OBJECT
public:
    TFormVNRAssign(QWidget* owner, NodeSession& session);
    ~TFormVNRAssign() override;
    Ui::TFormVNRAssign& Form() const { return *ui; }

    void FormShow();
    void FillGrid();
    void BtnSaveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormVNRAssign> ui;
    QString nodeDir_;
    bool readOnly_ = false;
};

// Each opens its dialog on the session's node modally with owner as parent and frees it afterwards.
void ShowVirtualNodes(QWidget* owner, NodeSession& session);
void ShowVNRAssign(QWidget* owner, NodeSession& session);

} // namespace cordavo
