/*
 * Two modal table editors for a node: one for its virtual nodes, one for the access codes assigned
 * to its boards. Both load rows into a grid, collect the cells again on save, pass them to core
 * routines and refill the grid from the store. The virtual node editor also tracks changes:
 * loading_ is set while code writes cells, so that only the user's edits enable Save. It can also
 * fetch the table from the PBX. Store errors are caught in the handlers and shown as messages.
 */
#include "gui/boards/FormVirtualNodes.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/boards/ShelfUploads.h"
#include "core/boards/VirtualNodeGrid.h"
#include "core/db/NodeSession.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/GridEdit.h"
#include "platform/store/StoreError.h"
#include "ui_FormVNRAssign.h"
#include "ui_FormVirtualNodes.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace cordavo {

namespace {

// Column of the default mark, which is set by double click and not by typing.
constexpr int kColDefault = 3;

// The grid holds the mark as translated text, and MarkOf turns it back on save. Both must use the
// same words, and the language must not change between filling and saving.
QString MarkText(VirtualNodeGridRow::Mark mark) {
    switch (mark) {
    case VirtualNodeGridRow::Default:
        return Translate("Ja");
    case VirtualNodeGridRow::NotDefault:
        return Translate("Nein");
    case VirtualNodeGridRow::NoMark:
        break;
    }
    return QString();
}

VirtualNodeGridRow::Mark MarkOf(const QString& text) {
    if (text.isEmpty()) return VirtualNodeGridRow::NoMark;
    // Any text other than the word for yes counts as not default; only an empty cell means no
    // mark.
    return text == Translate("Ja") ? VirtualNodeGridRow::Default : VirtualNodeGridRow::NotDefault;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Virtual nodes

TFormVirtualNodes::TFormVirtualNodes(QWidget* owner, NodeSession& session)
    : QDialog(owner), ui(std::make_unique<Ui::TFormVirtualNodes>()), nodeDir_(session.Path()),
      readOnly_(session.ReadOnly()) {
    ui->setupUi(this);
    QTableWidget* grid = ui->GrdVirtualNodes;
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    for (auto [column, width] : {std::pair{0, 64}, {1, 39}, {2, 191}, {3, 36}})
        grid->setColumnWidth(column, width);
    // The filter sees key presses before the grid does, which GrdVirtualNodesKeyDown needs.
    grid->installEventFilter(this);
    if (readOnly_) grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { GrdVirtualNodesDblClick(row, column); });
    // itemChanged also fires when code sets an item, hence the test of loading_.
    connect(grid, &QTableWidget::itemChanged, this, [this] {
        if (!loading_) EnableSave();
    });
    connect(ui->BtnAddNode, &QToolButton::clicked, this, [this] { BtnAddNodeClick(); });
    connect(ui->BtnDelNode, &QToolButton::clicked, this, [this] { BtnDelNodeClick(); });
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { ui->GrdVirtualNodes->setFocus(); });
    connect(ui->BtnUpload, &QPushButton::clicked, this, [this] { BtnUploadClick(); });
    ui->BtnUpload->setEnabled(!readOnly_);
    ui->BtnAddNode->setEnabled(!readOnly_);
    ui->BtnDelNode->setEnabled(!readOnly_);
}

TFormVirtualNodes::~TFormVirtualNodes() = default;

void TFormVirtualNodes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormVirtualNodes::FormShow() {
    TranslateControls(this);
    ui->BtnSave->setText(Translate("Übernehmen"));
    ui->GrdVirtualNodes->setHorizontalHeaderLabels(
        {Translate("VNID"), Translate("VNAC"), Translate("WABE"), Translate("Def.")});
    // FillGrid loads before it touches the grid, so a failed load leaves the grid as the form set
    // it up.
    try {
        FillGrid();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    ui->GrdVirtualNodes->setFocus();
    ui->ChkOffline->setVisible(Program().IsSwitchSet(Switch::Developer));
    // Freshly shown rows hold nothing to store, so Save waits for the first change.
    ui->BtnSave->setEnabled(false);
}

// Puts a new item into each of the four columns, with empty text where cells is shorter. Other
// methods call item() on these cells without a null test, so every row added to the grid has to
// pass through here.
void TFormVirtualNodes::SetRow(int row, const QStringList& cells) {
    QTableWidget* grid = ui->GrdVirtualNodes;
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(c < cells.size() ? cells[c] : QString());
        if (c == kColDefault) {
            // Typing could produce two defaults or an unknown word, so the cell is locked and
            // coloured like a button.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setBackground(grid->palette().button());
        }
        grid->setItem(row, c, item);
    }
}

void TFormVirtualNodes::FillGrid() {
    // Must stay ahead of loading_ = true: if it throws, the flag is still false and the old rows
    // are still there.
    const QList<VirtualNodeGridRow> rows = LoadVirtualNodeGridRows(nodeDir_);
    QTableWidget* grid = ui->GrdVirtualNodes;
    loading_ = true;
    grid->clearContents();
    // A node without virtual nodes gets one blank row to type into.
    grid->setRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < grid->rowCount(); ++r)
        SetRow(r, r < rows.size()
                      ? QStringList{rows[r].vnid, rows[r].vnac, rows[r].wabe, MarkText(rows[r].mark)}
                      : QStringList{});
    loading_ = false;
}

void TFormVirtualNodes::EnableSave() {
    // The one place that turns Save on, so a read-only node never gets it enabled.
    ui->BtnSave->setEnabled(!readOnly_);
}

void TFormVirtualNodes::BtnAddNodeClick() {
    if (readOnly_) return;
    QTableWidget* grid = ui->GrdVirtualNodes;
    // Creating the cells is not an edit by the user; Save is enabled explicitly below, once the
    // row is complete.
    loading_ = true;
    grid->setRowCount(grid->rowCount() + 1);
    SetRow(grid->rowCount() - 1, {QString(), QString(), QString(), Translate("Nein")});
    loading_ = false;
    EnableSave();
    grid->setFocus();
}

void TFormVirtualNodes::BtnDelNodeClick() {
    if (readOnly_) return;
    QTableWidget* grid = ui->GrdVirtualNodes;
    // Finds the lowest selected row. With rows 2 to 4 and row 6 selected, bottom becomes 6 and
    // only row 6 is removed.
    int bottom = -1;
    for (const QTableWidgetSelectionRange& range : grid->selectedRanges())
        bottom = std::max(bottom, range.bottomRow());
    // Without a selection the current row is taken, or row 0 when there is no current row.
    if (bottom < 0) bottom = std::max(grid->currentRow(), 0);
    loading_ = true;
    // The grid keeps one data row, emptied when it was the last.
    if (grid->rowCount() > 1)
        grid->removeRow(bottom);
    else
        SetRow(0, {});
    loading_ = false;
    EnableSave();
    grid->setFocus();
}

void TFormVirtualNodes::GrdVirtualNodesDblClick(int row, int column) {
    QTableWidget* grid = ui->GrdVirtualNodes;
    // A double click on the row that is already the default does nothing, so the mark can be moved
    // here but not taken away.
    if (column == kColDefault && !readOnly_ && GridCell(grid, row, column) != Translate("Ja")) {
        loading_ = true;
        // Every row is set to no before the clicked one is set to yes, which leaves exactly one
        // default. Empty marks become no as well.
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->item(r, kColDefault)->setText(Translate("Nein"));
        grid->item(row, kColDefault)->setText(Translate("Ja"));
        loading_ = false;
        EnableSave();
    }
    grid->setFocus();
}

bool TFormVirtualNodes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->GrdVirtualNodes && event->type() == QEvent::KeyPress)
        GrdVirtualNodesKeyDown(static_cast<QKeyEvent*>(event)->key());
    // The filter only watches; the key still goes on to the grid and does its normal work there.
    return QDialog::eventFilter(watched, event);
}

void TFormVirtualNodes::GrdVirtualNodesKeyDown(int key) {
    // itemChanged comes only when a cell editor commits its text, so the key enables Save while
    // the user is still typing.
    if (IsGridEditKey(key)) EnableSave();
}

void TFormVirtualNodes::BtnSaveClick() {
    if (readOnly_) return;
    GridWaitCursor wait;
    QTableWidget* grid = ui->GrdVirtualNodes;
    QList<VirtualNodeGridRow> rows;
    // Rows are collected in grid order, so the index of an entry in rows is also its grid row when
    // the texts are written back.
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.append({GridCell(grid, r, 0), GridCell(grid, r, 1), GridCell(grid, r, 2),
                     MarkOf(GridCell(grid, r, kColDefault))});
    // The check works on rows itself and changes its texts, which is why they are copied back into
    // the grid even when it reports an error.
    const QString error = ValidateGrid(rows);
    // The cells show what was checked: trimmed.
    loading_ = true;
    for (int r = 0; r < grid->rowCount(); ++r) {
        grid->item(r, 0)->setText(rows[r].vnid);
        grid->item(r, 1)->setText(rows[r].vnac);
        grid->item(r, 2)->setText(rows[r].wabe);
    }
    loading_ = false;
    if (!error.isEmpty()) {
        ShowMsg(Translate("Invalid Input:") + "\n" + error, MessageKind::Error, BtnOk, false);
        return;
    }
    try {
        StoreVirtualNodeGridRows(nodeDir_, rows);
        // Reading the rows back shows what was really stored. If storing or reading throws, the
        // return below leaves Save enabled for another try.
        FillGrid();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    ui->BtnSave->setEnabled(false);
    grid->setFocus();
}

void ShowVirtualNodes(QWidget* owner, NodeSession& session) {
    TFormVirtualNodes dialog(owner, session);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------------------------
// Access codes of the boards

TFormVNRAssign::TFormVNRAssign(QWidget* owner, NodeSession& session)
    : QDialog(owner), ui(std::make_unique<Ui::TFormVNRAssign>()), nodeDir_(session.Path()),
      readOnly_(session.ReadOnly()) {
    ui->setupUi(this);
    QTableWidget* grid = ui->GrdVirtualNodes;
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, 64);
    grid->setColumnWidth(1, 52);
    if (readOnly_) grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This form does not track changes: Save is available from the start unless the node is
    // read-only.
    ui->BtnSave->setEnabled(!readOnly_);
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormVNRAssign::~TFormVNRAssign() = default;

void TFormVNRAssign::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormVNRAssign::FormShow() {
    TranslateControls(this);
    ui->BtnClose->setText(Translate("Schließen"));
    ui->GrdVirtualNodes->setHorizontalHeaderLabels({Translate("BRQ"), Translate("VNAC")});
    try {
        FillGrid();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    ui->GrdVirtualNodes->setFocus();
}

void TFormVNRAssign::FillGrid() {
    // Loaded first, so an exception leaves the grid as it was.
    const QList<VnacAssignment> rows = LoadVnacAssignments(nodeDir_);
    QTableWidget* grid = ui->GrdVirtualNodes;
    grid->clearContents();
    grid->setRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto* board = new QTableWidgetItem(r < rows.size() ? rows[r].board : QString());
        // The board tells which row an access code belongs to, so only the code can be edited.
        board->setFlags(board->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 0, board);
        grid->setItem(r, 1, new QTableWidgetItem(r < rows.size() ? rows[r].vnac : QString()));
    }
}

// Passes all rows on at once, reports each refused board by its own message, then reloads the
// grid. The dialog closes only when nothing was refused and the reload succeeded.
void TFormVNRAssign::BtnSaveClick() {
    if (readOnly_) return;
    QTableWidget* grid = ui->GrdVirtualNodes;
    QList<VnacAssignment> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.append({GridCell(grid, r, 0), GridCell(grid, r, 1)});
    QList<VnacRefusal> refused;
    try {
        // An exception ends the save here with the typed codes still in the grid; a refusal comes
        // back as a list entry and lets the method go on.
        refused = AssignVnacs(nodeDir_, rows);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    for (const VnacRefusal& r : refused)
        ShowMsg("BRQ: " + r.board + " :" + r.message, MessageKind::Error, BtnOk, false);
    try {
        // Runs after refusals too, so the user goes on from the stored codes and not from the
        // refused input.
        FillGrid();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    // With a refusal the dialog stays open so that the code can be entered again.
    if (refused.isEmpty()) accept();
}

void ShowVNRAssign(QWidget* owner, NodeSession& session) {
    TFormVNRAssign dialog(owner, session);
    dialog.exec();
}

// Reads the virtual nodes back from the PBX into the node; a read that does not come through leaves the table
// and the grid as they were.
void TFormVirtualNodes::BtnUploadClick() {
    if (readOnly_) return;
    ShelfUploadRequest request;
    request.Folder = nodeDir_;
    // The box is shown only with the developer switch, so a tick counts only while it is visible.
    request.Offline = ui->ChkOffline->isVisible() && ui->ChkOffline->isChecked();
    Feedback fb = UserFeedback();
    const CommandResult result = UploadVirtualNodes(request, fb);
    if (!result) {
        ShowMsg(result.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    try {
        // Replaces all cells with the table as read from the node, including edits not yet saved.
        FillGrid();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

} // namespace cordavo
