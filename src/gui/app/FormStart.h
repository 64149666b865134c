#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormStart;
}

class QCheckBox;

namespace cordavo {

// Introduction: what the program does, where the guide is, and the working directory.
class TFormStart : public QDialog {
    Q_OBJECT
public:
    explicit TFormStart(QWidget* parent = nullptr);
    ~TFormStart() override;

    // The in-memory copy of the setting Desktop/Info.
    QCheckBox* CheckBoxStart() const;
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TFormStart> ui;
};

} // namespace cordavo
