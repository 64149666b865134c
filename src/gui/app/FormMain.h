#pragma once
#include <QMainWindow>
#include <memory>

namespace Ui {
class TFormMain;
}

namespace cordavo {

// The main window: holds the session state and opens every other window.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    QString ProgramTitle;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TFormMain> ui;
    bool FirstShowDone = false;
};

} // namespace cordavo
