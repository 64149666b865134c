#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormNetNew;
}

class QLineEdit;

namespace cordavo {

class TFormNet;

// "Neues Netz": a name for the new network, held to the name characters as it is typed. OK creates the
// network and opens it in the network window; a name taken already is refused and the dialog stays.
class TFormNetNew : public QDialog {
    Q_OBJECT
public:
    explicit TFormNetNew(TFormNet* net);
    ~TFormNetNew() override;

    QLineEdit* EditName() const;
    bool BtnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EditNameChange();
    TFormNet* net_;
    QString accepted_; // the last text that passed the name characters
    std::unique_ptr<Ui::TFormNetNew> ui;
};

} // namespace cordavo
