#pragma once
#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TfrmToKRMB;
}

class QComboBox;
class QPushButton;

namespace cordavo {

// "Umzug nach KRMB": the board a subscriber moves to. "OK" is usable only while an item of the list is
// selected; a typed text selects the item of that text after the current event.
class TfrmToKRMB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmToKRMB(QWidget* parent = nullptr);
    ~TfrmToKRMB() override;

    QComboBox* cbxKRMB() const;
    QPushButton* btnOK() const;
    // The boards to choose from.
    void SetBoards(const QStringList& boards);
    // The chosen board; empty when none is selected.
    QString Chosen() const;

    // ChooseTargetBoard: the dialog over parent; nullopt when cancelled or nothing was selected.
    static std::optional<QString> Choose(QWidget* parent, const QStringList& boards);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void cbxKRMBChange();
    void SyncBoardChoice();
    void cbxKRMBClick();
    std::unique_ptr<Ui::TfrmToKRMB> ui;
};

} // namespace cordavo
