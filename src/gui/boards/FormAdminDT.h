#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAdminDT;
}

class QLineEdit;

namespace cordavo {

class NodeSession;

// The dummy pool of the node: free dummies added singly or as a block, free ones deleted. On a node another
// copy holds, it only shows the pool.
class TfrmAdminDT : public QDialog {
    Q_OBJECT
public:
    TfrmAdminDT(QWidget* owner, NodeSession& session);
    ~TfrmAdminDT() override;
    Ui::TfrmAdminDT& Form() const { return *ui; }

    void FillGrid();
    void EnterCheck(QLineEdit* edit);
    void btnNewDummyClick();
    void btnNewDummyBlockClick();
    void btnDelDummyClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmAdminDT> ui;
    QString nodeDir_;
    bool readOnly_ = false;
    bool virtualNumbering_ = false;
};

// Opens the administration on the session's node modally with owner as parent and frees it afterwards.
void ShowAdminDT(QWidget* owner, NodeSession& session);

} // namespace cordavo
