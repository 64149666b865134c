#pragma once
#include "core/subscribers/SubscriberRecords.h"
#include "core/subscribers/SubscriberTemplates.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFormUser;
}

class QComboBox;
class QLineEdit;

namespace cordavo {

class NodeSession;
struct NumberConflict;
struct SubscriberAcceptContext;
struct SubscriberEdits;

// The subscriber editor: the subscribers of one board (or of all) in a list, one of them in the controls,
// stored on "Übernehmen". Showing never writes; what showing implies for a row is written with its next
// store. On a node another copy holds, nothing can be stored.
class TFormUser : public QDialog {
    Q_OBJECT
public:
    explicit TFormUser(QWidget* parent = nullptr);
    ~TFormUser() override;

    // FormShow: reads the node and fills the window. False (reported) when the editor cannot open on it.
    bool OpenNode(NodeSession& session);
    Ui::TFormUser& Form() const { return *ui; }
    const SubscriberNode& Node() const { return node_; }
    bool ReadOnly() const { return readOnly_; }
    NodeSession* Session() const { return session_; }
    // The node as the subscriber commands take it, with the program's rules as they are now.
    SubscriberAcceptContext Context() const;

    // --- The list and the subscriber shown ---
    void FillSubscriberList();
    void FillTemplateCombo();
    void ShowUser();
    void ShowUserTable(const QString& number);
    void ClearUserControls();
    void ClearAllControls();
    void UpdateDeleteButtons();
    void ShowSubscriberBoard();
    void ShowPortRole(int isMaster);
    void ShowCapabilityText();
    void UpdateDataPortLock();

    // --- Storing ---
    // The controls as values.
    SubscriberEdits CollectEdits() const;
    // Stores the shown subscriber; false (reported, the focus on the field at fault) when it was not stored.
    bool AcceptChanges();

    // The dial-plan conflict in a warning titled with the editor's caption, after the shown subscriber is
    // shown again as stored.
    void ShowNumberConflict(const NumberConflict& conflict);

    // --- Handlers ---
    void CmbUserChange();
    void CmbBRQChange();
    void BtnUpdateClick();
    void BtnCheckAllUsersClick();
    void BtnHelpClick();
    // "Teilnehmer einrichten...": the bulk creation dialog, when the node's defaults allow new subscribers.
    void btnEinrichtenClick();
    // "Teilnehmer löschen" and "ALLE Teilnehmer löschen".
    void BtnDelUserClick();
    void BtnDelUsersClick();
    // "Teilnehmer umziehen...": the shown subscriber moves to another board.
    void btnUmziehenClick();
    // "Dummys bearbeiten...": the node's dummy pool.
    void btnAdminDummyClick();
    // After a creation run: the board's subscribers listed, number (when given) shown.
    void ShowCreatedSubscribers(int board, const QString& number);
    // sender: the control whose change runs it (nullptr when the editor itself sets the configuration).
    void CmbStnoConfigChange(QObject* sender);
    void CmbHandsetChange();
    void CmbMissedCallsEnter();
    void CmbMissedCallsChange();
    void CmbBKanalChange();
    void ChkBKanalClick();
    // The exit check of an edit of the rule table (and of the MSN).
    void FieldExit(QLineEdit* edit);
    void BtnCordPinChangeClick();
    // "Rufnummer ändern...": the shown subscriber gets the number typed in TfrmNewCallNum.
    void btnCallNumChangeClick();
    void BtnXPinChangeClick();
    // "PP Daten aktualisieren": the handset data of the node from the PBX; "Capability Update": its window.
    void BtnPtCapClick();
    void btnDualModeClick();
    // Selects the template whose values the controls show ("keine" when none does).
    void MatchTemplate();
    // The template chosen in CmbSchablone goes into the controls (the missed calls excepted).
    void CmbSchabloneChange();
    // "Teilnehmerschablonen": the template dialog, then the combo filled again and matched.
    void btnSchabloneClick();
    // "Teilnehmerliste registrieren": the registration list, then the subscriber shown again.
    void BtnRegisterListClick();
    // A value of the shown subscriber changed: "Übernehmen" becomes usable (never on a read-only node).
    void ControlChange();

    // Editor state.
    QString SelectedNumber;
    QString GroupCaption;
    int LastBoardIndex = 0;
    int LastSubscriberIndex = 0;
    int PreviousStnoConfig = 0;
    int MissedCallsAtEnter = 0;
    int CurrentTemplateId = -1;
    bool BulkCreating = false;

    // Escape, "Schließen" and the window's close: pending changes are asked about first, as on switching;
    // Cancel keeps the editor open.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row shown, as read when it was shown; none when nothing is shown.
    const SubscriberRecord* Shown() const { return shown_ ? &*shown_ : nullptr; }
    const SubscriberBoard* BoardOfShown() const;
    // The row's board: the text of StaticOnKrmb, else of CmbBRQ, else the row's KRMB.
    int ShownBoardNumber() const;
    void SetCombo(QComboBox* combo, int index);
    void SetEditable(QLineEdit* edit, bool on);
    void SetServiceValues(const SubscriberRecord& row);
    void ShowDiagnosisRole(const SubscriberRecord& row);
    bool FocusGoesToCancel() const;
    // Asks whether pending changes are to be stored; false when the action must stop. offerCancel adds a
    // Cancel that stops the action with the changes kept.
    bool ConfirmPendingChanges(const std::function<void()>& beforeAccept = {}, bool offerCancel = false);
    void SelectNumber(const QString& number);
    void Reload();
    // A warning titled with the editor's caption (text translated); the focus then goes to focus.
    void Warn(const QString& text, QWidget* focus = nullptr);

    std::unique_ptr<Ui::TFormUser> ui;
    NodeSession* session_ = nullptr;
    SubscriberNode node_;
    std::optional<SubscriberRecord> shown_;
    QList<SubscriberTemplate> templates_;
    QList<int> templateIds_; // LstUserTemplID: the IDs of CmbSchablone's entries
    // The board's base-station data entry names no subscriber: dropped with the next store.
    bool dropStaleDataPort_ = false;
    bool readOnly_ = true;
    bool loading_ = true;
};

// Opens the editor on the session's node modally (ShowUserEditor); false when it could not open.
bool ShowUserEditor(QWidget* owner, NodeSession& session);

} // namespace cordavo
