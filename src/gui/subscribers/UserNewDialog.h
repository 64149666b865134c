#pragma once
#include "core/subscribers/SubscriberBulk.h"
#include "core/subscribers/SubscriberTemplates.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

namespace Ui {
class TfrmUserNew;
}

namespace cordavo {

class TFormUser;

// "Neue Teilnehmer": creates subscribers on one board in one run, by count from a start number or by a
// number range, with the service values of a template or of the subscriber the editor shows. Each subscriber
// is added whole on its own; a run that stops part-way says how many it created.
class TfrmUserNew : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserNew(TFormUser& editor);
    ~TfrmUserNew() override;

    // FormShow: fills the dialog from the editor and the node. False (reported) on a database error.
    bool ShowForm();
    Ui::TfrmUserNew& Form() const { return *ui; }
    // lstRufNummer: the call numbers of the next run, in creation order.
    const QStringList& Numbers() const { return numbers_; }
    // What the last run gave (nothing before a run).
    const BulkOutcome& LastRun() const { return lastRun_; }

    void SetFirstFreeUser();
    void NextFreeStartNumber();
    bool CheckFreeCapacity();

    // Handlers.
    void edtFromChange();
    void edtFromExit();
    void CheckStartNumber(); // posted after leaving the start number, and by OK after it was edited
    void edtAnzahlChange();
    void edtUntilChange();
    void edtUntilExit();
    void CheckNumberRange(); // posted after leaving the end number
    void rbCountClick();
    void rbRangeClick();
    void btnOKClick();
    void CreateSubscribers(); // posted by OK: the creation run
    void CmbSchabloneChange();
    void ChkNoTemplateClick();
    // The template dialog on the chosen template; the list is read again and shows the one it showed last.
    void btnEditTemplatesClick();
    void chkRandomClick(bool cordless);

    int NumberCount = 1;
    bool StartNumberEdited = false;
    bool StartNumberWasTaken = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Board() const;
    bool FocusGoesToCancel() const;
    void Error(const QString& germanText, QWidget* focus = nullptr);
    void SetCount(int count);
    void ShowServiceValues(const SubscriberEdits& v);
    void ShowSourceValues();
    void RememberReadOnlyIndexes();
    void FillTemplateList(const QString& selected);
    NewSubscriberSource Source() const;

    std::unique_ptr<Ui::TfrmUserNew> ui;
    TFormUser& editor_;
    QList<SubscriberTemplate> templates_;
    QList<int> templateIds_; // LstUserTemplID
    QStringList numbers_;
    BulkOutcome lastRun_;
    int stnoIndex_ = 0, handsetIndex_ = 0, missedIndex_ = 0;
    bool inCountChange_ = false;
};

} // namespace cordavo
