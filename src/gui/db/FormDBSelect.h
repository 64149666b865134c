#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormDBSelect;
}

namespace cordavo {

// "Datenbank auswählen": lists the node databases of the running cordless generation and makes the chosen
// one current (OpenNodeDatabase). A failed opening keeps the dialog open with a refreshed list.
class TFormDBSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFormDBSelect(QWidget* parent = nullptr);
    ~TFormDBSelect() override;

    void FillDatabaseList();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void done(int result) override;
    void reject() override;

private:
    void FormShow();
    void FormClose();
    void ListBoxDBClick();
    void ListBoxDBDblClick();
    void BtnOKClick();
    void BtnCancelClick();
    void BtnHelpClick();
    void TxtDBCountClick();
    void SetLinkLook(bool hot);

    std::unique_ptr<Ui::TFormDBSelect> ui;
    QList<int> numbers_;
    // The close query's answer: true when shown and after Cancel, the opening's result after OK.
    bool allowClose_ = true;
};

} // namespace cordavo
