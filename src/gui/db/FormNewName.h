#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmNewName;
}

class QLabel;
class QLineEdit;
class QListWidget;

namespace cordavo {

// "Neuer Knotenname": asks for a name that the list of taken names does not hold (compared without regard to
// case). The caller sets the message, the preset name and the list, and reads edtNewName after OK.
class TfrmNewName : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewName(QWidget* parent = nullptr);
    ~TfrmNewName() override;

    QLabel* lblMessage() const;
    QLineEdit* edtNewName() const;
    QListWidget* lstNames() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void btnOKClick();
    std::unique_ptr<Ui::TfrmNewName> ui;
};

} // namespace cordavo
