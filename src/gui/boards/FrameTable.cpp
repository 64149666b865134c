/*
 * Lets the user edit a node's frame table in a grid. FormShow loads the rows through
 * LoadTableFromDb, edits by key, button or picker enable the accept button, and BtnAcceptClick
 * stores all rows at once and reads them back. changed_ carries an accepted edit to the end: a
 * successful node table batch clears it, otherwise done hands it to the delta generation. loading_
 * marks row changes made by loading, inserting or deleting, so that itemChanged ignores them, and
 * readOnly_ stops the edit, store, upload and delta paths.
 */
#include "gui/boards/FrameTable.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/boards/FrameTable.h"
#include "core/boards/ShelfUploads.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/NodeTableBatch.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/base/WindowGeneration.h"
#include "gui/boards/GridEdit.h"
#include "platform/store/StoreError.h"
#include "ui_FrameAndTypeSelect.h"
#include "ui_FrameTable.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace cordavo {

namespace {

constexpr int kColPartNo = 1;
constexpr int kColFrameType = 2;

// LTU, part number and frame type; the gateway columns only where the program has extended shelves.
int Columns() {
    return Program().Profile().FrameGatewayColumns ? 5 : 3;
}

// Gives every column of the row a new item. Missing cells become empty and surplus ones are
// dropped, so {} blanks a row and five cells passed to a three-column grid fill just the first
// three.
void SetRow(QTableWidget* grid, int row, const QStringList& cells) {
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(c < cells.size() ? cells[c] : QString()));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The picker

TFormFrameAndTypeSelect::TFormFrameAndTypeSelect(QWidget* owner, const QString& label,
                                                 const QStringList& items)
    : QDialog(owner, Qt::Tool), ui(std::make_unique<Ui::TFormFrameAndTypeSelect>()) {
    ui->setupUi(this);
    ui->Label1->setText(label);
    ui->LstType->addItems(items);
    connect(ui->LstType, &QListWidget::itemDoubleClicked, this, [this] { LstTypeDblClick(); });
}

// Defined here, where the Ui class is complete: unique_ptr needs the full type to delete it, and
// the header only forward-declares it.
TFormFrameAndTypeSelect::~TFormFrameAndTypeSelect() = default;

void TFormFrameAndTypeSelect::LstTypeDblClick() {
    // A double click beside the items chooses nothing.
    const QListWidgetItem* item = ui->LstType->currentItem();
    if (!item) return;
    choice_ = item->text();
    accept();
}

// ---------------------------------------------------------------------------------------------------------
// The frame table

TFrmFrameTable::TFrmFrameTable(QWidget* owner, NodeSession& session)
    : QDialog(owner), ui(std::make_unique<Ui::TFrmFrameTable>()), session_(session), nodeDir_(session.Path()),
      readOnly_(session.ReadOnly()) {
    ui->setupUi(this);
    PickEntry = [this](const QString& label, const QStringList& items) {
        TFormFrameAndTypeSelect picker(this, label, items);
        return picker.exec() == QDialog::Accepted ? picker.Choice() : QString();
    };
    QTableWidget* grid = ui->GridFrames;
    grid->setColumnCount(Columns());
    grid->verticalHeader()->hide();
    grid->installEventFilter(this);
    if (readOnly_) grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { GridFramesDblClick(row, column); });
    // itemChanged fires for items set by code as well, so loading_ keeps filling the grid from
    // enabling the accept button.
    connect(grid, &QTableWidget::itemChanged, this, [this] {
        if (!loading_) EnableAccept();
    });
    connect(ui->BtnInsertFrame, &QPushButton::clicked, this, [this] { GridFramesKeyDown(Qt::Key_Insert); });
    connect(ui->BtnDeleteFrame, &QPushButton::clicked, this, [this] { GridFramesKeyDown(Qt::Key_Delete); });
    connect(ui->BtnAccept, &QPushButton::clicked, this, [this] { BtnAcceptClick(); });
    connect(ui->BtnFirst, &QPushButton::clicked, this, [this] { BtnFirstClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(ui->BtnUpload, &QPushButton::clicked, this, [this] { BtnUploadClick(); });
    ui->BtnUpload->setEnabled(!readOnly_);
    ui->BtnInsertFrame->setEnabled(!readOnly_);
    ui->BtnDeleteFrame->setEnabled(!readOnly_);
}

TFrmFrameTable::~TFrmFrameTable() = default;

void TFrmFrameTable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFrmFrameTable::FormShow() {
    changed_ = false;
    closed_ = false;
    try {
        LoadTableFromDb();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    ui->GridFrames->setFocus();
    ui->BtnAccept->setEnabled(false);
    ui->ChkOffline->setVisible(Program().IsSwitchSet(Switch::Developer));
    SetCaptions();
}

void TFrmFrameTable::SetCaptions() {
    TranslateControls(this);
    setWindowTitle(Translate("Frametabelle"));
    ui->ChkOffline->setText(QStringLiteral("ChkOffline"));
}

void TFrmFrameTable::LoadTableFromDb() {
    QTableWidget* grid = ui->GridFrames;
    loading_ = true;
    grid->clearContents();
    grid->setHorizontalHeaderLabels(
        QStringList{Translate("LTU"), Translate("Sachnummer"), Translate("Frametyp"), "XGTXID", "XGTXSHLF"}
            .mid(0, grid->columnCount()));
    // Holds all five fields even when the grid shows three; BtnAcceptClick takes the hidden
    // gateway values from here.
    loaded_ = LoadFrameRows(nodeDir_);
    const QList<FrameRow>& rows = loaded_;
    // An empty table still gets one blank row, so there is a row to type into.
    grid->setRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < grid->rowCount(); ++r)
        SetRow(grid, r,
               r < rows.size() ? QStringList{rows[r].ltu, rows[r].partNo, rows[r].frameType, rows[r].xgtxId,
                                             rows[r].xgtxShlf}
                               : QStringList{});
    loading_ = false;
}

// Finds the row that Insert and Delete work on: the largest bottom row of all selected ranges,
// else the current row, else 0. With rows 1 to 2 and 4 to 5 selected it returns 5, so Delete
// removes row 5 alone and Insert adds row 6.
int TFrmFrameTable::SelectionBottom() const {
    int bottom = -1;
    for (const QTableWidgetSelectionRange& range : ui->GridFrames->selectedRanges())
        bottom = std::max(bottom, range.bottomRow());
    if (bottom < 0) bottom = ui->GridFrames->currentRow();
    return std::max(bottom, 0);
}

void TFrmFrameTable::EnableAccept() {
    ui->BtnAccept->setEnabled(!readOnly_);
}

bool TFrmFrameTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->GridFrames && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Delete and Insert end here, so the grid does not handle them as well. Edit keys travel
        // on to the grid and enable the accept button at the key press, before the cell editor
        // commits its text and itemChanged fires.
        if (key == Qt::Key_Delete || key == Qt::Key_Insert) {
            GridFramesKeyDown(key);
            return true;
        }
        if (IsGridEditKey(key)) EnableAccept();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmFrameTable::GridFramesKeyDown(int key) {
    if (readOnly_) return;
    QTableWidget* grid = ui->GridFrames;
    const int row = SelectionBottom();
    loading_ = true;
    if (key == Qt::Key_Delete) {
        // The grid keeps one data row, emptied when it was the last.
        if (grid->rowCount() > 1)
            grid->removeRow(row);
        else
            SetRow(grid, 0, {});
    } else if (key == Qt::Key_Insert) {
        grid->insertRow(row + 1);
        SetRow(grid, row + 1, {QString(), QString(), QString(), "0", "0"});
    }
    loading_ = false;
    if (key == Qt::Key_Delete || key == Qt::Key_Insert) EnableAccept();
    grid->setFocus();
}

void TFrmFrameTable::GridFramesDblClick(int row, int column) {
    if (readOnly_ || (column != kColPartNo && column != kColFrameType)) return;
    const bool part = column == kColPartNo;
    // The profile limits the part numbers to the first entries of the list; the frame types are
    // offered in full.
    const QString choice =
        PickEntry(Translate(part ? "Sachnummer auswählen:" : "Frametyp auswählen:"),
                  part ? FramePartNumbers().mid(0, Program().Profile().FramePartNumbers) : FrameTypeNames());
    if (choice.isEmpty()) return;
    ui->GridFrames->setItem(row, column, new QTableWidgetItem(choice));
    EnableAccept();
}

void TFrmFrameTable::BtnAcceptClick() {
    if (readOnly_) return;
    QTableWidget* grid = ui->GridFrames;
    QList<FrameRow> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.append({GridCell(grid, r, 0), GridCell(grid, r, 1), GridCell(grid, r, 2), GridCell(grid, r, 3),
                     GridCell(grid, r, 4)});
    // Without gateway columns GridCell returned empty strings for cells 3 and 4. They are filled
    // from loaded_ by trimmed LTU: if LTU 4 was loaded with XGTXID 7, a row with " 4" gets 7 back,
    // while a new or blank LTU keeps empty values.
    if (grid->columnCount() < 5)
        // Gateway values another program wrote stay with their LTU.
        for (FrameRow& row : rows)
            for (const FrameRow& old : loaded_)
                if (!row.ltu.trimmed().isEmpty() && old.ltu.trimmed() == row.ltu.trimmed()) {
                    row.xgtxId = old.xgtxId;
                    row.xgtxShlf = old.xgtxShlf;
                }
    QString error;
    try {
        GridWaitCursor wait;
        if (!StoreFrameRows(nodeDir_, rows, error)) {
            ShowMsg(error, MessageKind::Error, BtnOk, false);
            return;
        }
        LoadTableFromDb();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    // Remembered for the delta step at closing; a refused or failed store returns before this.
    changed_ = true;
    ui->BtnAccept->setEnabled(false);
}

void TFrmFrameTable::BtnFirstClick() {
    // Only a node table that was written makes the flagging of the boards unnecessary.
    GenerationRequest request = WindowGenerationRequest();
    if (GenerateNodeTableBatch(NodeGenerationDriver(session_), request)) changed_ = false;
}

void TFrmFrameTable::BtnHelpClick() {
    auto* help = new THelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

void TFrmFrameTable::GenerateDeltaForMultiBRQTable() {
    if (readOnly_) return;
    try {
        // The qualifier selects the namespace function; the plain name would find this method. It
        // is called even when changed_ is false, and a StoreError leaves changed_ as it was.
        cordavo::GenerateDeltaForMultiBRQTable(nodeDir_, changed_);
        changed_ = false;
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

void TFrmFrameTable::done(int result) {
    if (!closed_) {
        // accept, reject and closing the window all end in done. closed_ is set before the delta
        // step, so a second done, even while its error message is open, does not run it again;
        // FormShow clears it for the next showing.
        closed_ = true;
        GenerateDeltaForMultiBRQTable();
    }
    QDialog::done(result);
}

void ShowFrameTable(QWidget* owner, NodeSession& session) {
    TFrmFrameTable dialog(owner, session);
    dialog.exec();
}

// Reads the frame table back from the PBX into the node; a read that does not come through leaves the table
// and the grid as they were.
void TFrmFrameTable::BtnUploadClick() {
    if (readOnly_) return;
    ShelfUploadRequest request;
    request.Folder = nodeDir_;
    // The box counts only while it is visible, which FormShow allows with the developer switch
    // alone; a hidden check mark has no effect.
    request.Offline = ui->ChkOffline->isVisible() && ui->ChkOffline->isChecked();
    request.GatewayShelves = Program().Profile().FrameGatewayColumns;
    Feedback fb = UserFeedback();
    const CommandResult result = UploadFrameTable(request, fb);
    if (!result) {
        ShowMsg(result.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    // The rows read back replace the grid, edits not yet accepted included. changed_ keeps its
    // value.
    try {
        LoadTableFromDb();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

} // namespace cordavo
