#pragma once
#include "core/environment/EnvironmentSettings.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class TFormQMXConfig;
}

class QLineEdit;

namespace cordavo {
class FieldExitChecks;
}

namespace cordavo {

class NodeSession;

// How the key standard set-up reaches the PBX: whether the main window's output goes to the PBX, and the
// runner that sends the working directory's zdv.tmp and returns its answer class (0: completed).
struct KeyStandardOutput {
    bool toPbx = false;
    std::function<int()> sendTempBatch;
};

// The cordless environment of the open node: defaults of new subscribers, PIN, command language, versions,
// node number or shelf nodes, key standard and overlapping numbering plan. Everything is stored by OK as one
// unit (nothing by Cancel, nothing on a node another copy holds); the numbering plan takes effect when it is
// stored. Opened after an upload (Mode::Upload), it confirms itself on the shown values and closes.
class TFormQMXConfig : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Default, Upload };
    TFormQMXConfig(QWidget* owner, NodeSession& session, const KeyStandardOutput& output = {},
                   Mode mode = Mode::Default);
    ~TFormQMXConfig() override;
    Ui::TFormQMXConfig& Form() const { return *ui; }

    void FormShow();
    void BtnOKClick();
    void BtnCancelClick();
    // The check of an edit when the focus leaves it (not for the Cancel button); a refusal is shown after the
    // focus change and the edit selected again.
    void EditExit(QLineEdit* edit);
    void lstPexonChange();
    void lstQMXChange();
    void chkNUNClick();
    // cordavo3's cPCI box: the marker to write and the clock sources it implies.
    void ChkCPCIClick();
    // cordavo3's JT6100 box is offered from PBX version index 4 on.
    void SetJT6100Availability(int pexonCode);
    void btnVirtualNodeClick();
    void EditKeyStdChange();
    void ButtonSetKeyStdClick();
    void ButtonEditKeyStdClick();
    void GridBRQNodeDblClick(int row, int column);
    void editNodeCountChanging(int count);

    // The grid's rows as edited (without the header).
    QList<ShelfNodeRow> NodeRows() const;
    bool MarkerStarred() const { return markerStarred_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The checked edits with their GLOBAL fields.
    QList<std::pair<QLineEdit*, const char*>> EditFields() const;
    void LoadCordlessVersionList(int pbxCode);
    void FillPinTypes(int pbxCode);
    void SelectPexon(int code);
    int SelectedPexonCode() const; // -1 when none is selected
    int SelectedQmxCode() const;   // -1 when none is selected
    void ShowMissedCalls(int qmxCode);
    void LoadNodeGrid(const QList<ShelfNodeRow>& rows);
    void SetNodeRow(int row, const ShelfNodeRow& values);
    void LayoutNodeGrid();
    void Refuse(int pexonCode, const QString& qmxName, const QString& text);
    bool NodeGenerated();

    std::unique_ptr<Ui::TFormQMXConfig> ui;
    NodeSession& session_;
    KeyStandardOutput output_;
    Mode mode_;
    EnvironmentValues values_; // as read when shown
    bool readOnly_ = false;
    bool shown_ = false;
    bool loading_ = false;
    int storedPexon_ = 0;
    int acceptedPexonCode_ = 0;
    int acceptedQmxCode_ = 0;
    int acceptedQmxIndex_ = 0;
    bool keyStdSetUp_ = false;
    bool keyStdModified_ = false;
    bool pinLengthModified_ = false;
    bool markerStarred_ = false;
    FieldExitChecks* checks_;
};

// Opens the dialog on session's node modally with owner as parent and frees it; true when it was accepted.
bool ShowEnvironmentDialog(QWidget* owner, NodeSession& session, const KeyStandardOutput& output);

} // namespace cordavo
