#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TFormInit;
}

namespace cordavo {

// Splash window: a bare caption at the screen centre while the program starts.
class TFormInit : public QWidget {
    Q_OBJECT
public:
    explicit TFormInit(QWidget* parent = nullptr);
    ~TFormInit() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TFormInit> ui;
};

} // namespace cordavo
