#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TFormDB;
}

namespace cordavo {

// "Datenbanken verwalten": creates, copies, renames, deletes and backs up the node databases of the running
// generation and writes the batch that removes a node from the PBX. The work is done by the routines of
// core/db/DbAdmin; the dialog keeps the name field to the characters a name may hold and enables what the
// selection allows.
class TFormDB : public QDialog {
    Q_OBJECT
public:
    explicit TFormDB(QWidget* parent = nullptr);
    ~TFormDB() override;

    void FillDatabaseLists();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void ArrangeLayout();
    void EditDBChange();
    void ListBoxDBClick();
    void ListBoxDBMouseDown(const QPoint& position);
    void BtnDBNewClick();
    void BtnDBCopyClick();
    void BtnDBDelClick();
    void BtnDBRenameClick();
    void btnDelWithAmoClick();
    void BtnSaveToDiskClick();
    void BtnHelpClick();

    QStringList SelectedNames() const;
    // Not empty and no list entry equals it, ignoring case.
    bool NameIsFree(const QString& text) const;

    std::unique_ptr<Ui::TFormDB> ui;
    QString lastValidName_;
    bool inNameChange_ = false;
};

} // namespace cordavo
