#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormAddNode;
}

class QListWidget;

namespace cordavo {

class TFormNet;
class TdtmNet;

// "Knoten hinzufügen": the nodes the open network may take in, and for information the nodes of other
// networks. OK (or a double click, which keeps the dialog open) adds the selected ones.
class TFormAddNode : public QDialog {
    Q_OBJECT
public:
    explicit TFormAddNode(TFormNet* net);
    ~TFormAddNode() override;

    QListWidget* ListBoxNodes() const;
    QListWidget* ListBoxOtherNets() const;
    void FillLists();
    void AddSelected();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ListClick();
    TFormNet* net_;
    std::unique_ptr<TdtmNet> data_;
    std::unique_ptr<Ui::TFormAddNode> ui;
};

} // namespace cordavo
