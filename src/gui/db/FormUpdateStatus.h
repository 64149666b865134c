#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmUpdateStatus;
}

class QLabel;
class QProgressBar;

namespace cordavo {

// "Update Status": progress of long database work. Workers show it without waiting, set its caption,
// lblStatus and the bar, and let events be processed after each change.
class TfrmUpdateStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpdateStatus(QWidget* parent = nullptr);
    ~TfrmUpdateStatus() override;

    QLabel* lblStatus() const;
    QProgressBar* barStatus() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TfrmUpdateStatus> ui;
};

} // namespace cordavo
