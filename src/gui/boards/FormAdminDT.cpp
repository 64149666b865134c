/*
 * Shows the node's dummy numbers in a grid and lets the user add one, add a block or delete the
 * selected one. Each action passes the node directory to a core routine and then calls FillGrid,
 * which reads the rows again, so the grid follows the stored state rather than being edited
 * itself. The directory and the read-only and numbering flags are taken from the session once, in
 * the constructor.
 */
#include "gui/boards/FormAdminDT.h"

#include "core/app/DummyAdmin.h"
#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/boards/DummyList.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "gui/base/TranslateControls.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormAdminDT.h"

#include <QHeaderView>

namespace cordavo {

namespace {

// The order must match the cells FillGrid builds for a row. The texts are only marked here and
// translated at each show.
const char* const kTitles[] = {TrNoop("Ersetzte Rufnummer"), TrNoop("Dummy Rufnummer"),
                               TrNoop("Aktuelle KRMB"), TrNoop("Dummy Status")};

void Tell(const char* caption, const char* text) {
    MessageRequest request;
    request.kind = MessageKind::Warning;
    request.caption = Translate(caption);
    request.text = Translate(text);
    Ui().ShowMessage(request);
}

} // namespace

TfrmAdminDT::TfrmAdminDT(QWidget* owner, NodeSession& session)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmAdminDT>()), nodeDir_(session.Path()),
      readOnly_(session.ReadOnly()), virtualNumbering_(session.VirtualNumbering) {
    ui->setupUi(this);
    ui->grdDummy->verticalHeader()->hide();
    // All three number edits share one check, run on typed and on programmatic changes alike.
    for (QLineEdit* edit : {ui->edtDuVon, ui->edtDuBis, ui->edtDuRufnummer})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EnterCheck(edit); });
    connect(ui->btnNewDummy, &QPushButton::clicked, this, [this] { btnNewDummyClick(); });
    connect(ui->btnNewDummyBlock, &QPushButton::clicked, this, [this] { btnNewDummyBlockClick(); });
    connect(ui->btnDelDummy, &QPushButton::clicked, this, [this] { btnDelDummyClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The handlers test readOnly_ again because they are public and can be called without the
    // buttons.
    for (QWidget* w : {static_cast<QWidget*>(ui->btnNewDummy), static_cast<QWidget*>(ui->btnNewDummyBlock),
                       static_cast<QWidget*>(ui->btnDelDummy)})
        w->setEnabled(!readOnly_);
}

TfrmAdminDT::~TfrmAdminDT() = default;

void TfrmAdminDT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TranslateControls(this);
    QStringList titles;
    for (const char* title : kTitles)
        titles << Translate(title);
    ui->grdDummy->setHorizontalHeaderLabels(titles);
    FillGrid();
}

void TfrmAdminDT::FillGrid() {
    // The list stays empty when loading throws, so after the message the grid is emptied instead
    // of keeping old rows.
    QList<DummyRow> rows;
    try {
        rows = LoadDummyRows(nodeDir_);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    QTableWidget* grid = ui->grdDummy;
    // Read before the grid is rebuilt, so the selection can be restored at the end.
    const int current = grid->currentRow();
    grid->clearContents();
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells{rows[r].lastNumber, rows[r].number, rows[r].board, rows[r].status};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Keeps the selection near its old place. After deleting the last of five rows current is 4
    // and four rows remain, so row 3 is selected; on the first fill current is -1 and row 0 is
    // taken. The guard is needed because clamp requires an upper bound not below the lower one.
    if (grid->rowCount() > 0) grid->selectRow(std::clamp(current, 0, grid->rowCount() - 1));
}

void TfrmAdminDT::EnterCheck(QLineEdit* edit) {
    const QString text = edit->text();
    // Clearing triggers this check once more, and the empty text stops it there.
    if (!text.isEmpty() && !IsValidCallNumber(text, virtualNumbering_)) edit->clear();
}

void TfrmAdminDT::btnNewDummyClick() {
    if (readOnly_) return;
    if (ui->edtDuRufnummer->text().isEmpty()) {
        Tell("Dummy hinzufügen", "Sie müssen zuerst die gewüntschte Dummyrufnummer angeben");
        return;
    }
    AddDummy(nodeDir_, ui->edtDuRufnummer->text());
    FillGrid();
}

void TfrmAdminDT::btnNewDummyBlockClick() {
    if (readOnly_) return;
    if (ui->edtDuVon->text().isEmpty() || ui->edtDuBis->text().isEmpty()) {
        Tell("Dummyblock hinzufügen", "Sie müssen zuerst die Blockgrenzen angeben");
        return;
    }
    AddDummyBlock(nodeDir_, ui->edtDuVon->text().toLongLong(), ui->edtDuBis->text().toLongLong());
    FillGrid();
}

void TfrmAdminDT::btnDelDummyClick() {
    if (readOnly_) return;
    // The dummy is identified by its grid row alone, so the grid must keep the order in which
    // LoadDummyRows delivered the rows. In an empty grid the current row is -1.
    DeleteDummy(nodeDir_, ui->grdDummy->currentRow());
    FillGrid();
}

void ShowAdminDT(QWidget* owner, NodeSession& session) {
    TfrmAdminDT dialog(owner, session);
    dialog.exec();
}

} // namespace cordavo
