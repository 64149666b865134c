#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormAddUserToRegistrationList;
}

class QTableWidget;

namespace cordavo {

class TFormRegistrationList;

// "Teilnehmer zur Registierungsliste hinzufügen": subscribers of one registration type (or registered ones)
// moved from the candidates to the numbers for the list; OK puts them on the list.
class TFormAddUserToRegistrationList : public QDialog {
    Q_OBJECT
public:
    explicit TFormAddUserToRegistrationList(TFormRegistrationList& list);
    ~TFormAddUserToRegistrationList() override;

    Ui::TFormAddUserToRegistrationList& Form() const { return *ui; }

    void FillCandidateList(int type, const QString& board);
    void RegTypeChange();
    void ChkRegisteredUsersClick();
    void BtnAddToListClick();
    void BtnRemoveFromListClick();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    int SelectedType() const;
    static QStringList GridNumbers(QTableWidget* grid);
    static void SetGridNumbers(QTableWidget* grid, const QStringList& numbers);
    static void MoveSelected(QTableWidget* from, QTableWidget* to);

    std::unique_ptr<Ui::TFormAddUserToRegistrationList> ui;
    TFormRegistrationList& list_;
};

} // namespace cordavo
