/*
 * Shows the base-station ports of the node's boards in a grid and changes their states through the
 * PortDistribution that the opener passes in. The grid holds no state of its own: assign, release
 * and toggle all end in ApplyToCell, which changes the distribution first and then redraws that
 * cell and the used count from it. Since the distribution is the opener's own object, Cancel
 * undoes nothing here; the dialog result tells the opener which way the user left. RunDirectBatch
 * has to be set before the dialog is shown, because FormShow decides then whether the batch button
 * is enabled.
 */
#include "gui/boards/PortDistributionDialog.h"

#include "core/base/CommandResult.h"
#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "ui_PortDistributionDialog.h"

#include <QHeaderView>
#include <QMenu>

namespace cordavo {

// The distribution is kept as a reference, so it must outlive the dialog. The selection works on
// single cells, so a range can cover a few ports of several boards.
TfmPortDist::TfmPortDist(PortDistribution& distribution, const QString& nodeDir, bool readOnly,
                         QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmPortDist>()), d_(distribution), nodeDir_(nodeDir),
      readOnly_(readOnly) {
    ui->setupUi(this);
    QTableWidget* grid = ui->gridPorts;
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, &TfmPortDist::ShowPopup);
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TfmPortDist::gridPortsDblClick);
    connect(ui->BtnBelegen, &QPushButton::clicked, this, [this] { BtnBelegenClick(); });
    connect(ui->BtnLoeschen, &QPushButton::clicked, this, [this] { BtnLoeschenClick(); });
    connect(ui->BtnToggeln, &QPushButton::clicked, this, [this] { BtnToggelnClick(); });
    connect(ui->mnuBelegen, &QAction::triggered, this, [this] { BtnBelegenClick(); });
    connect(ui->mnuLoeschen, &QAction::triggered, this, [this] { BtnLoeschenClick(); });
    connect(ui->mnuToggeln, &QAction::triggered, this, [this] { BtnToggelnClick(); });
    connect(ui->btnDeltaPorts, &QPushButton::clicked, this, [this] { btnDeltaPortsClick(); });
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

TfmPortDist::~TfmPortDist() = default;

void TfmPortDist::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Rebuilds the grid from the distribution on every show event, so the items of an earlier showing
// are replaced. Grid row and column are used directly as board row and port index in the
// distribution.
void TfmPortDist::FormShow() {
    TranslateControls(this);
    for (QWidget* w : {static_cast<QWidget*>(ui->BtnOK), static_cast<QWidget*>(ui->btnDeltaPorts),
                       static_cast<QWidget*>(ui->BtnBelegen), static_cast<QWidget*>(ui->BtnLoeschen),
                       static_cast<QWidget*>(ui->BtnToggeln)})
        w->setEnabled(!readOnly_);
    // Has to follow the loop above, which enables this button too when the dialog is writable;
    // without a callback it must end up disabled.
    if (!RunDirectBatch) ui->btnDeltaPorts->setEnabled(false);
    QTableWidget* grid = ui->gridPorts;
    grid->clear();
    grid->setRowCount(d_.BoardCount());
    grid->setColumnCount(d_.PortColumnCount);
    QStringList ports;
    // Columns count from 0 and the label shows the index itself: column 3 reads "Port 3" and
    // column 12 "Port12", both six characters long.
    for (int p = 0; p < d_.PortColumnCount; ++p)
        ports << (p < 10 ? QStringLiteral("Port %1") : QStringLiteral("Port%1")).arg(p);
    grid->setHorizontalHeaderLabels(ports);
    QStringList boards;
    for (const TBRQType& row : d_.BoardRows)
        boards << QStringLiteral("BRQ %1").arg(row.BoardNumber);
    grid->setVerticalHeaderLabels(boards);
    grid->setCornerButtonEnabled(true);
    grid->setToolTip(QString());
    const QString hint = Translate("Doppelklick zum Toggeln");
    for (int row = 0; row < d_.BoardCount(); ++row)
        for (int p = 0; p < d_.PortColumnCount; ++p) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            // Only cells with a port get the hint, in line with gridPortsDblClick, which ignores a
            // double click on the others.
            if (d_.HasPort(row, p)) item->setToolTip(hint);
            // The item has to be in the grid before ShowCell runs, because ShowCell looks it up
            // there and does nothing when it finds none.
            grid->setItem(row, p, item);
            ShowCell(row, p);
        }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ShowUsedCount();
}

void TfmPortDist::ShowCell(int row, int port) {
    if (QTableWidgetItem* item = ui->gridPorts->item(row, port)) item->setText(d_.CellText(row, port));
}

void TfmPortDist::ShowUsedCount() {
    ui->edtDispPortsUsed->setText(QString::number(d_.UsedPortCount()));
}

// Returns false for a cell outside the grid and for a board without number block. Only the second
// case is reported to the user, and the cell and the count then stay as they are shown.
bool TfmPortDist::ApplyToCell(PortDistribution::Action action, int row, int port) {
    if (row < 0 || row >= d_.BoardCount() || port < 0 || port >= d_.PortColumnCount) return false;
    if (d_.Apply(action, row, port) == PortDistribution::Outcome::NoBlock) {
        ShowMsg(Translate("Rufnummerblock für BS ist für diese Baugruppe nicht eingetragen."),
                MessageKind::Error, BtnOk, false);
        return false;
    }
    ShowCell(row, port);
    ShowUsedCount();
    return true;
}

// Walks each selected rectangle with both ends included. The result of ApplyToCell is not used, so
// a refused cell does not stop the cells after it.
void TfmPortDist::ApplyToSelection(PortDistribution::Action action) {
    if (readOnly_) return;
    const QList<QTableWidgetSelectionRange> ranges = ui->gridPorts->selectedRanges();
    for (const QTableWidgetSelectionRange& r : ranges)
        for (int row = r.topRow(); row <= r.bottomRow(); ++row)
            for (int port = r.leftColumn(); port <= r.rightColumn(); ++port)
                ApplyToCell(action, row, port);
}

void TfmPortDist::BtnBelegenClick() {
    ApplyToSelection(PortDistribution::Action::Assign);
}

void TfmPortDist::BtnLoeschenClick() {
    ApplyToSelection(PortDistribution::Action::Release);
}

void TfmPortDist::BtnToggelnClick() {
    ApplyToSelection(PortDistribution::Action::Toggle);
}

void TfmPortDist::gridPortsDblClick(int row, int column) {
    // The row is checked before HasPort, so the distribution is not asked about a row it does not
    // have.
    if (readOnly_ || row < 0 || row >= d_.BoardCount() || !d_.HasPort(row, column)) return;
    ApplyToCell(PortDistribution::Action::Toggle, row, column);
}

// Adds up the areas of the rectangles: two rows by three columns plus one separate cell give 7.
int TfmPortDist::SelectedCellCount() const {
    int cells = 0;
    for (const QTableWidgetSelectionRange& r : ui->gridPorts->selectedRanges())
        cells += r.rowCount() * r.columnCount();
    return cells;
}

void TfmPortDist::ShowPopup(const QPoint& at) {
    // The menu belongs to a range; a single cell is toggled by a double click.
    if (readOnly_ || SelectedCellCount() <= 1) return;
    // The requested position is relative to the viewport, not to the grid with its headers, so the
    // viewport has to do the mapping.
    ui->PopupMenu1->popup(ui->gridPorts->viewport()->mapToGlobal(at));
}

// The order is store, run the batch, settle. A failed store or an unchanged distribution ends the
// command before a batch is started.
void TfmPortDist::btnDeltaPortsClick() {
    if (readOnly_ || !RunDirectBatch) return;
    bool changed = false;
    if (!ReportFailure(StorePendingPortStates(nodeDir_, d_, changed))) return;
    if (!changed) {
        ShowMsg(Translate("Anschlussverteilung wurde nicht geändert!"), MessageKind::Information, BtnOk,
                false);
        return;
    }
    // Only a batch that was written and handed on settles the states: otherwise they stay pending for the
    // next delta generation.
    if (!RunDirectBatch()) return;
    d_.Settle();
    // Settling concerns the whole distribution, so every cell is read again, whatever is selected.
    for (int row = 0; row < d_.BoardCount(); ++row)
        for (int p = 0; p < d_.PortColumnCount; ++p)
            ShowCell(row, p);
    ShowUsedCount();
}

void TfmPortDist::btnHelpClick() {
    auto* help = new THelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

} // namespace cordavo
