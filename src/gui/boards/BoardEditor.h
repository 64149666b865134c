#pragma once
#include "core/boards/BoardChange.h"
#include "core/generate/BaseStationSettings.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

namespace Ui {
class TFormBasestations;
}

class QLineEdit;
class QTableWidgetItem;

namespace cordavo {

class BoardEditorChecks;
class NodeSession;
class TFormNewModule;
class TfrmTransPower;

// The board editor: the boards of the open node in a grid, one board (or a range of boards) in the
// controls, stored on accept or OK. Reading and showing never write; what showing implies for the tables is
// written with the first store (see ApplyShowDefaults). On a node another copy holds, nothing can be stored.
class TFormBasestations : public QDialog {
    Q_OBJECT
public:
    explicit TFormBasestations(QWidget* parent = nullptr);
    ~TFormBasestations() override;

    // FormShow: reads the node and fills the window. False (reported) when the editor cannot open on it.
    bool OpenNode(NodeSession& session);
    Ui::TFormBasestations& Form() const { return *ui; }

    // --- The board shown ---
    void ShowKRMB();
    void ClearKRMB();
    void SetupBoardGrid();
    // Fills one row per board; the row (1-based) of selectBoard, 1 when it is not there.
    int FillBoardGrid(int selectBoard);
    // Reorders the rows by the sort column (an index of CmbSortierung); the row that was selectRow stays
    // current.
    void SortBoardGrid(int sortColumn, int selectRow);
    void SetMultiSelectMode(bool multi);
    bool ApplyVirtualBoardLock();
    // The controls as values.
    BoardEdits CollectEdits() const;
    // The shown board differs from its record in something the accept button stores.
    bool HasUnsavedChanges() const;
    void UpdateAcceptButton();

    // --- Storing ---
    // Stores the shown board or the selected range and refreshes the grid; false when a step refused.
    bool AcceptBoardChanges();
    // The checks before a board is stored: the first refused control gets the focus; false then.
    bool ValidateBoardChanges(int krmb);
    // The change step of one board: stores its edits (and the service values of all extension links).
    bool ApplyBoardChanges(int krmb);

    // --- Handlers ---
    void BtnOKClick();
    void btnAcceptClick();
    void BtnHelpClick();
    void BtnFrameTypeClick();
    void CmbSortierungChange(int index);
    void CmbBRQTypeChange();
    void CmbNodeNrChange();
    void EditPortAnzExit();
    void edtDatenVLVExit();
    void EditMACaddrChange();
    void ChkRK7DataPortClick();
    // OnChange of EditDereg and EditBSData: the accept rule, and a diagnostic number proposed when none is
    // typed.
    void EditDeregChange();
    void ProposeDiagnosticNumber(const QString& from);
    void ChkBSOverloadEnableClick();
    void ChkDisconnCallsEnableClick();
    void OutputEditExit(QLineEdit* edit, int max);
    // The board buttons (BoardEditorBoards.cpp).
    void BtnNewBRQClick();
    void BtnDelBRQClick();
    void BtnUpdateBRQNrClick();
    void UpdateBoardSetButtons();
    TFormNewModule& NewModuleDialog();

    // --- Base-station ports, transmit powers and signal delays (BoardEditorBaseStations.cpp) ---
    void BtnBSPortsClick();
    void BtnTransPowerClick();
    void BtnUpdateClick();
    void FillTransmitPowerChoices();
    void ShowTransmitPower();
    // The transmit powers (QMX_VERS above 0) or the signal delays (QMX_VERS 0) shown differ from the board's.
    bool BaseStationDataChanged() const;
    // The delays and powers shown for the current board, as the change step stores them.
    BaseStationSettings ShownBaseStationSettings() const;
    TfrmTransPower& TransPowerDialog() const { return *transPower_; }
    // Writes and hands on the node's direct batch; set by the opener. Unset: the port distribution sends
    // nothing.
    std::function<bool()> RunDirectBatch;

    // Editor state.
    QString CurrentBoardKey;
    int CurrentRow = 0; // 1-based grid row of the board shown, 0 = none
    int SelTop = 0, SelBottom = 0;
    bool MultiSelect = false;
    bool BoardShown = false;
    bool Loading = true;
    bool NothingShown = true;
    QString BoardGroupCaption;
    // Grid columns; -1 when absent.
    int ColBoard = 0, ColPosition = 1, ColType = 2, ColPorts = 3, ColNode = -1, ColPrefix = 4, ColDereg = 5,
        ColDataLinks = -1, ColBSData = -1, ColSortKey = 6;

    const BoardSnapshot& Snapshot() const { return snapshot_; }
    // Used by the board checks.
    int RowOfBoard(int krmb) const;
    void SelectRows(int top, int bottom);
    // Reads the node again (after a store).
    bool Reload();
    // Shows message for field after the running event and gives the field the focus back.
    void ReportInputError(QLineEdit* field, const QString& message);
    const BoardEditorMode& Mode() const { return mode_; }

    // Escape, "Abbrechen" and the window's close: unsaved changes are asked about first, as on switching
    // boards; Cancel keeps the editor open.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selection of the grid has settled (mouse released, key moved it).
    void SelectionDone();
    void ShowRange();
    QList<int> SelectedBoards() const;
    int BoardOfRow(int row) const; // 0 when the row's board cell is no number
    // The unsaved-changes question; false when the pending action must stop. offerCancel adds a Cancel that
    // stops it with the changes kept.
    bool ConfirmLeavingBoard(bool offerCancel = false);
    // Enables a button that writes: never on a read-only node, never before its command exists.
    void SetWriteButton(QWidget* button, bool on);
    void SetEditEnabled(QLineEdit* edit, bool on);
    bool FocusGoesToCancel() const;
    void ShowNode(const QString& nodeId);
    void UpdateDuplicatePositionLabel();
    // Reads the node again after a board was added, deleted or renumbered and shows krmb (0: the board now
    // at row).
    void ShowBoardAfterSetChange(int krmb, int row);

    std::unique_ptr<Ui::TFormBasestations> ui;
    BoardEditorChecks* checks_ = nullptr; // owned as a child
    NodeSession* session_ = nullptr;
    TFormNewModule* newModule_ = nullptr;  // owned as a child, made on first use
    TfrmTransPower* transPower_ = nullptr; // owned as a child
    int rangeMoveAnswer_ = -1;             // the range's top row's answer to moving its boards
    BoardSnapshot snapshot_;
    BoardEditorMode mode_;
    bool inputErrorPending_ = false;
    bool selecting_ = false;
    QList<int> shownBoards_; // the boards of the selection shown
};

// Opens the editor on the session's node modally (ShowBoardEditor); false when it could not open.
// runDirectBatch writes and hands on the node's direct batch (the port distribution's batch button).
bool ShowBoardEditor(QWidget* owner, NodeSession& session, const std::function<bool()>& runDirectBatch = {});

} // namespace cordavo
