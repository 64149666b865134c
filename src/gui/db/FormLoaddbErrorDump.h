#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmLoaddbErrorDump;
}

class QPlainTextEdit;

namespace cordavo {

// "Netz Laden - Fehlerausgabe": the error report of a network that cannot be loaded; the caller puts the
// report into mmoError and shows the window modally.
class TfrmLoaddbErrorDump : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoaddbErrorDump(QWidget* parent = nullptr);
    ~TfrmLoaddbErrorDump() override;

    QPlainTextEdit* mmoError() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmLoaddbErrorDump> ui;
};

} // namespace cordavo
