#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormErrorList;
}

class QLabel;
class QListWidget;
class QPushButton;

namespace cordavo {

// A list of errors that a check collected; the caller fills ListBox and shows it modally.
class TFormErrorList : public QDialog {
    Q_OBJECT
public:
    explicit TFormErrorList(QWidget* parent = nullptr);
    ~TFormErrorList() override;

    QListWidget* ListBox() const;
    QLabel* Label1() const;
    QPushButton* BtnOK() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TFormErrorList> ui;
};

} // namespace cordavo
