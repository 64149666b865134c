#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormDeleteNet;
}

class QListWidget;

namespace cordavo {

class TFormNet;
class TdtmNet;

// "Netzdatenbank löschen": OK deletes the selected network after asking (its members leave it first); the
// network window forgets a deleted network it shows. Cancelling the question keeps the dialog open.
class TFormDeleteNet : public QDialog {
    Q_OBJECT
public:
    explicit TFormDeleteNet(TFormNet* net);
    ~TFormDeleteNet() override;

    QListWidget* ListBoxNet() const;
    bool BtnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillList();
    TFormNet* net_;
    std::unique_ptr<TdtmNet> data_;
    std::unique_ptr<Ui::TFormDeleteNet> ui;
};

} // namespace cordavo
