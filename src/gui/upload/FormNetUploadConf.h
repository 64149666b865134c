#pragma once
#include "core/app/NetUpload.h"
#include "core/app/NodeUpload.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimeEdit;

namespace cordavo {

// "Konfiguration des Netzuploads": for every member of the open network whether, what and when it is read
// back in the network upload, with its connection, user and password (stored sealed in the member's GLOBAL).
// The grid lists the members, the panel shows the selected one; settings are copied from one member onto
// several through the grid's context menu. "Aktivieren" runs the timed upload.
class TfrmNetUploadConf : public QDialog {
    Q_OBJECT
public:
    // openTimedUpload: what "Aktivieren" shows (by default the timed upload window, modal).
    TfrmNetUploadConf(QWidget* owner, const QString& netDir,
                      std::function<void(QWidget*)> openTimedUpload = {});
    ~TfrmNetUploadConf() override;

    // The members as loaded, in NETNODE order.
    const QList<UplRec>& Records() const { return recs_; }
    int SelectedRow() const { return row_; }
    // Shows the record of the row (0-based), asking first when the shown settings were changed.
    void SelectRow(int row);
    void btnAcceptClick();
    void BtnExitClick();
    void btnTimedUploadClick();
    // The context menu's items on the row (0-based) right-clicked; paste goes to the selected rows.
    void CopyRow(int row);
    void PasteSelected();

    QTableWidget* GridNodes = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblCopy = nullptr;
    QRadioButton* rbNoUpload = nullptr;
    QRadioButton* rbImmediate = nullptr;
    QRadioButton* rbTimed = nullptr;
    QRadioButton* rbConfig = nullptr;
    QRadioButton* rbConfigStat = nullptr;
    QRadioButton* rbStat = nullptr;
    QCheckBox* ckStatisticReset = nullptr;
    QCheckBox* ckOffline = nullptr;
    QGroupBox* grpStart = nullptr;
    QDateEdit* ctrlDate = nullptr;
    QTimeEdit* ctrlTime = nullptr;
    QPushButton* btnNow = nullptr;
    QGroupBox* RGrDBCreate = nullptr;
    QRadioButton* rbOverwrite = nullptr;
    QRadioButton* rbNewDb = nullptr;
    QLineEdit* EditDB = nullptr;
    QComboBox* cbxConnName = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QComboBox* cbxPexonPIN = nullptr;
    QPushButton* btnAccept = nullptr;
    QPushButton* BtnExit = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnTimedUpload = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void LoadRecords();
    void FillNodeGrid();
    void ShowRecord(int index);
    void ShowValues(const UplRec& rec, bool copyLook);
    void Changed();
    void InclusionClicked();
    void SetStartNow();
    void DbChoiceClicked();
    UplInclusion Inclusion() const;
    // The completeness check of the shown settings; tells the user and puts the focus on what is missing.
    bool CheckComplete();
    // Stores the shown settings for the record's member; false when nothing was stored.
    bool AcceptFor(int index, bool pasting);
    // A pending change: the user is asked whether it is to be stored first.
    void OfferPending();
    bool Ask(const QString& text);
    void GridContextMenu(const QPoint& pos);
    // Several rows marked: no copy and no OK; with a copy its source is shown.
    void SelectionChanged();

    QString netDir_;
    std::function<void(QWidget*)> openTimedUpload_;
    QList<UplRec> recs_;
    UplRec copy_; // the copy buffer; NodeName empty when none
    int copySource_ = -1;
    int row_ = 0;
    bool loading_ = false;
    bool shown_ = false;
    QString baseCaption_;
};

} // namespace cordavo
