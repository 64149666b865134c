#pragma once
#include "core/trace/TraceTables.h"
#include "core/tracesend/StatusRequests.h"
#include "core/tracesend/TraceSubscribers.h"
#include "platform/store/FolderDatabase.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmTraceSettings;
}

namespace cordavo {

class FolderDatabase;
class TLinkora;
class TSubscriberTRID;

// The line-card trace settings of the open node, one board key at a time (a board, the whole node, the whole
// network): the global block, the trace filters, the stop filters and the status requests, each group saved
// by its own button, the first and delta trace batches, and the read-back of the cards. Made fresh for every
// opening.
class TfrmTraceSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTraceSettings(QWidget* parent = nullptr);
    ~TfrmTraceSettings() override;

    // Binds the node (FormShow): default rows, the board selector on its first entry, its values. False
    // (told) when the node's trace tables cannot be read.
    bool OpenNode(const QString& nodeFolder, const QString& nodeName, bool readOnly);

    // The batch runner, opened by "AMOs ausführen"; unset, the button is disabled.
    std::function<void()> RunBatches;
    // The link the read-back goes through; unset, the program's.
    TLinkora* Link = nullptr;

    int SelectedBoardKey() const;
    const QList<TraceSubscriber>& SubscriberList() const { return subscribers_; }
    // Whether a Save button is enabled.
    bool CheckWhetherSomethingChanged() const;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum Group { GlobalGroup, TraceFilterGroup, StopFilterGroup, StatusRequestGroup };

    void FillLists();
    bool FixDBs();
    void CmbBRQNoChange();
    void LoadValuesFromDb();
    void LoadGLobalDb();
    void LoadTraceFilter(int index);
    void LoadStopFilter(int index);
    void IndexChange(Group group, int index);

    bool SaveGroup(Group group, bool check);
    bool SaveAll(bool check);
    void BtnTFResetClick();
    void BtnSFResetClick();
    void ResetAll(Group group);
    void ActivationClicked(Group group);
    void SaveTraceControlEverywhere();

    void CmbTFLocationChange();
    void CmbTFIdTypeChange();
    void CmbTFIdNumberChange();
    void ChkEnhancedTPClick();
    void ChangeValueBox(int j);
    void ToggleTraceFilter(bool on);
    void ToggleStopFilter(bool on);
    bool CheckForTriggerRequestLocation(bool traceFilters, bool stopFilters);
    void BtnGenClick(bool delta);
    void BtnUploadClick();
    void BtnTFIdNumberClick();

    // --- The status requests ---
    struct EntrySlot {
        QLabel* Caption;
        QComboBox* List;
        QLineEdit* Edit;
        QLabel* Fixed;
    };
    EntrySlot Slot(int i) const;
    void PrepareStatusRequests();
    void LoadStatusRequests(int index);
    void FillStatusTypes(int component);
    void CmbSRComponentChange();
    void CmbSRStatusTypeChange();
    void BuildEntrySlots();
    void SetAdditionalDigitsInvisible();
    void CmbRequestTypeChange();
    void BtnSRResetClick();
    const TypeStatusRequest* ChosenStatusType() const;
    StatusRequestValues StatusRequestShown() const;
    StatusRequestContext SRContext() const;

    // Runs a database step; a store error is shown and false returned, the dialog stays as it was.
    bool Guarded(const std::function<void()>& step);
    // Writes into the shown key's rows: the open node, or for the network every member (outcome shown).
    bool WriteKey(const std::function<void(FolderDatabase&)>& write);
    bool Writable();
    void Changed(Group group);
    QPushButton* SaveButton(Group group) const;
    int TraceIdTypeIndex() const;
    QString ChosenLocation(const QComboBox* list) const;
    int BufferedCode(const QComboBox* list) const;
    int TraceControl() const;
    void ShowHelp();

    std::unique_ptr<Ui::TfrmTraceSettings> ui;
    FolderDatabase db_;
    QString folder_;
    QString nodeName_;
    bool readOnly_ = false;
    QList<TraceBoardEntry> entries_;
    QList<TraceSubscriber> subscribers_;
    int shownKey_ = 0;
    int shownEntry_ = 0;
    int previous_[4] = {0, 0, 0, 0};
    QString srStored_; // Additional_Digits of the shown status request
    std::unique_ptr<TSubscriberTRID> trid_;
    bool loading_ = false; // values shown by the dialog itself: nothing changed, nothing written
    int traceAmoLanguage_ = 0;
};

// Opens the trace settings on the open node modally; runBatches opens the batch runner.
void ShowTraceSettings(QWidget* owner, const QString& nodeFolder, const QString& nodeName, bool readOnly,
                       std::function<void()> runBatches);

} // namespace cordavo
