#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormInfo;
}

namespace cordavo {

// About box: product name, version, the variants served and the version of every program file.
class TFormInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormInfo(QWidget* parent = nullptr);
    ~TFormInfo() override;

    void AddModuleVersion(const QString& fileName);
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TFormInfo> ui;
};

} // namespace cordavo
