#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormPrintStatus;
}

class QLabel;

namespace cordavo {

// "Drucke:" and what is being printed; the print routines show it while they print.
class TFormPrintStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrintStatus(QWidget* parent = nullptr);
    ~TFormPrintStatus() override;
    QLabel* Text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TFormPrintStatus> ui;
};

} // namespace cordavo
