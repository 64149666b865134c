/*
 * Shows the subscribers of a node in a sortable grid and prints them or writes them to a file.
 * FormShow builds the SubscriberOverview from the folder that OpenNode took over, and the overview
 * does the reading, sorting, cell texts and printing. The model is a thin adapter over it and
 * feeds two table views, the grid and a narrow one laid over its first columns. After the
 * overview's contents change, FillGrid has to run so that both views drop their old rows. While
 * printing_ is set, the window cannot be closed.
 */
#include "gui/views/FormShowUser.h"

#include "core/base/CommandResult.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/views/ListFile.h"
#include "gui/base/FormPrintStatus.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/PagePrinter.h"
#include "gui/base/TranslateControls.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormShowUser.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>

namespace cordavo {

namespace {

// Used by both views; with different heights the frozen columns would no longer line up with their
// rows.
constexpr int kRowHeight = 17;
constexpr int kFrozenColumns = 2;

// The save dialog says what the file holds.
QString ChooseSaveFile(const QString& folder, const QString& fileName) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Speichern") + " - " + Translate("Die Datei enthält PINs.");
    request.directory = folder;
    // The name offered in the dialog, which the user may change; it is empty when no file has been
    // written from this window yet.
    request.fileName = fileName;
    request.filter = Translate("Alle Dateien") + " (*)";
    return Ui().ChooseFile(request);
}

// Falls back to the working folder as long as no folder is stored under the key.
QString SavedFolder(const char* key) {
    const QString stored = Program().Settings().ReadString("SavePath", key);
    return stored.isEmpty() ? GetWorkingDir() : stored;
}

} // namespace

// --- Model ---

void SubscriberOverviewModel::Show(const SubscriberOverview* overview) {
    // The reset makes both views forget rows and columns together. The overview is borrowed, not
    // owned, and must outlive its use here. The captions are copied at this point, so a change in
    // the columns shows up after another call.
    beginResetModel();
    overview_ = overview;
    captions_ = overview ? overview->Captions() : QStringList();
    endResetModel();
}

// Zero below a valid parent, as Qt expects of a flat table, and zero as long as there is no
// overview.
int SubscriberOverviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !overview_ ? 0 : int(overview_->GridRows().size());
}

int SubscriberOverviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !overview_ ? 0 : overview_->ColumnCount();
}

QVariant SubscriberOverviewModel::data(const QModelIndex& index, int role) const {
    // Supplies texts alone; for other roles the empty value lets the views use their own defaults
    // for font, colour and alignment.
    if (role != Qt::DisplayRole || !overview_ || !index.isValid()) return {};
    return overview_->Cell(index.row(), index.column());
}

QVariant SubscriberOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The copied captions set the limit here, so a section beyond them yields an empty value and
    // not an access past the list's end.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= captions_.size())
        return {};
    return captions_[section];
}

// --- Window ---

TFormShowUser::TFormShowUser(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormShowUser>()) {
    ui->setupUi(this);
    model_ = new SubscriberOverviewModel(this);
    ui->Grid->setModel(model_);
    ui->Grid->verticalHeader()->hide();
    ui->Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ui->Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->Grid->horizontalHeader()->setHighlightSections(false);
    // A table view receives its mouse presses through the viewport, so the filter has to sit there
    // and not on the grid itself.
    ui->Grid->viewport()->installEventFilter(this);

    // The frozen columns: a second view over the first two columns, scrolled with the grid.
    frozen_ = new QTableView(ui->Grid);
    frozen_->setObjectName("GridFixedColumns");
    frozen_->setModel(model_);
    // With one shared selection, a row selected in either view is marked in both. Qt accepts this
    // only if both views already have the same model, so setModel must come first.
    frozen_->setSelectionModel(ui->Grid->selectionModel());
    // Keeps the keyboard with the grid, so that the arrow keys move through its columns and not
    // through the narrow view.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->horizontalHeader()->setHighlightSections(false);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The two scroll bars exchange raw values below, and these mean the same position only if both
    // views scroll in the same unit, by rows or by pixels.
    frozen_->setVerticalScrollMode(ui->Grid->verticalScrollMode());
    frozen_->setStyleSheet("QTableView { border: none; }");
    // The frozen view is a child of the grid like the viewport, and must lie above it to cover the
    // first columns.
    ui->Grid->viewport()->stackUnder(frozen_);
    // Connected in both directions. This does not run in circles, because setValue sends no signal
    // when the value stays the same.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, ui->Grid->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(ui->Grid->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Dragging a column border in the grid passes the new width on to the frozen copy and then
    // fits the overlay to the new total.
    connect(ui->Grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section < kFrozenColumns) frozen_->setColumnWidth(section, size);
                placeFrozenColumns();
            });

    connect(ui->BtnSort, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnSortClick(); }); });
    connect(ui->cbxSort, &QComboBox::activated, this, [this] { cbxSortChange(); });
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnPrint, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnPrintClick(); }); });
    connect(ui->BtnExportCsv, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnExportCsvClick(); }); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    // The older build's wider grid: a variant of the program, not of its mode.
    resize(Program().Profile().IsOlderBuild() ? 842 : 612, 523);
}

TFormShowUser::~TFormShowUser() = default;

// Must be called before the window is shown; with an empty folder FormShow leaves the grid empty.
void TFormShowUser::OpenNode(NodeSession& session) {
    folder_ = session.Path();
    pexonVersion_ = session.PexonVersion;
}

// Reads through the model, as the views do, so the result matches the display: the captions first,
// then one list per row.
QList<QStringList> TFormShowUser::GridTexts() const {
    QList<QStringList> rows;
    QStringList captions;
    for (int c = 0; c < model_->columnCount(); ++c)
        captions << model_->headerData(c, Qt::Horizontal).toString();
    rows << captions;
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model_->columnCount(); ++c)
            cells << model_->index(r, c).data().toString();
        rows << cells;
    }
    return rows;
}

void TFormShowUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The overview itself serves as the mark for "already loaded". If it could not be created, the
    // next show tries again.
    if (!event->spontaneous() && !overview_) FormShow();
}

// Loads in three steps with different results on a database error. Without the overview nothing
// can be shown and the method ends; a failure on the boards is reported and loading goes on; a
// failure on the first list still fills the grid with what the overview holds.
void TFormShowUser::FormShow() {
    TranslateControls(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.x() + (r.width() - frameGeometry().width()) / 2,
             r.y() + (r.height() - frameGeometry().height()) / 2);
    }
    if (folder_.isEmpty()) return; // no node: nothing to list
    OverviewOptions options;
    options.olderBuild = Program().Profile().IsOlderBuild();
    options.language = Program().LanguageIndex;
    options.pexonVersion = pexonVersion_;
    try {
        // If the constructor throws, overview_ stays null, and the handlers for sorting, printing
        // and export return at once.
        overview_ = std::make_unique<SubscriberOverview>(folder_, options);
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler!") + ": " + folder_ + " GLOBAL.DB", MessageKind::Error, BtnOk,
                false);
        return;
    }
    ui->cbxSort->clear();
    // The entries keep the order of SortEntries, because BtnSortClick passes the bare list index
    // to ReadSorted.
    for (const SortEntry& e : overview_->SortEntries())
        ui->cbxSort->addItem(e.caption);
    ui->cbxSort->setCurrentIndex(0);
    try {
        overview_->ReadBoards();
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler!") + ": " + folder_ + " KRMB.DB", MessageKind::Error, BtnOk,
                false);
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        overview_->ReadFirstList();
    } catch (const StoreError&) {
        // The wait cursor is taken back before the message appears, as it would otherwise lie over
        // the message box too.
        QGuiApplication::restoreOverrideCursor();
        FillGrid();
        ShowMsg(Translate("Datenbankfehler!"), MessageKind::Error, BtnOk, false);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    FillGrid();
}

void TFormShowUser::FillGrid() {
    // Called even if the overview is the same object, since the model's reset is what makes the
    // views fetch the cells again.
    model_->Show(overview_.get());
    if (!overview_) return;
    const QList<int> widths = overview_->Widths();
    // Set anew after each reset, because the number of columns may have changed. The frozen view
    // shares the full model and hides column 2 and those after it, leaving 0 and 1.
    for (int c = 0; c < widths.size(); ++c) {
        ui->Grid->setColumnWidth(c, widths[c]);
        frozen_->setColumnWidth(c, widths[c]);
        frozen_->setColumnHidden(c, c >= kFrozenColumns);
    }
    placeFrozenColumns();
}

// Lays the frozen view exactly over the grid's first two columns. Widths of 60 and 120 make it 180
// wide; without columns it is hidden. Its height is the header plus the viewport, so it ends above
// the horizontal scroll bar.
void TFormShowUser::placeFrozenColumns() {
    int width = 0;
    for (int c = 0; c < kFrozenColumns && c < model_->columnCount(); ++c)
        width += ui->Grid->columnWidth(c);
    frozen_->setVisible(width > 0);
    frozen_->setGeometry(ui->Grid->frameWidth(), ui->Grid->frameWidth(), width,
                         ui->Grid->viewport()->height() + ui->Grid->horizontalHeader()->height());
    // Equal header heights let the first row start at the same level in both views.
    frozen_->horizontalHeader()->setFixedHeight(ui->Grid->horizontalHeader()->height());
}

void TFormShowUser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeFrozenColumns();
}

// Switches between selecting cells and selecting rows, depending on the mouse button. The
// behaviour is set before the press reaches the grid, so it already applies to that click.
bool TFormShowUser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = ui->Grid->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::RightButton) {
            // Single cells, and the grid's right end in view.
            ui->Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
            // A right click beside the rows uses the current row; if there is none, the row is -1
            // and the grid does not scroll.
            const int row = at.isValid() ? at.row() : ui->Grid->currentIndex().row();
            if (row >= 0) ui->Grid->scrollTo(model_->index(row, model_->columnCount() - 1));
            // The press ends here, so a right click does not change the current selection.
            return true;
        }
        ui->Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Clicking a cell with another button brings the left end back into view.
        if (at.isValid()) ui->Grid->horizontalScrollBar()->setValue(0);
    }
    return QDialog::eventFilter(watched, event);
}

// Makes Enter carry out the new order; BtnSortClick gives the default back to OK afterwards.
void TFormShowUser::cbxSortChange() {
    ui->BtnSort->setDefault(true);
    ui->BtnOK->setDefault(false);
}

void TFormShowUser::BtnSortClick() {
    if (!overview_) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The error is just noted in the handler, so that the cursor is restored before the message
    // box opens.
    bool failed = false;
    try {
        overview_->ReadSorted(ui->cbxSort->currentIndex());
    } catch (const StoreError&) {
        failed = true;
    }
    QGuiApplication::restoreOverrideCursor();
    if (failed)
        ShowMsg(Program().LanguageIndex == 0
                    ? "Datenbankfehler: Auf die Datenbank konnte nicht zugegriffen werden: " + folder_
                    : "Database Error: No access to" + folder_ + " !",
                MessageKind::Error, BtnOk, false);
    // Runs after a failure as well, so the views match whatever the overview holds by then.
    FillGrid();
    ui->BtnOK->setDefault(true);
    ui->BtnSort->setDefault(false);
}

void TFormShowUser::BtnPrintClick() {
    if (!overview_) return;
    const int columns = overview_->ColumnCount();
    overview_->ReadGlobal(); // "extended" as it stands now
    // ReadGlobal can change the number of columns; the grid is then rebuilt, so that the screen
    // agrees with what is printed or written.
    if (overview_->ColumnCount() != columns) FillGrid();
    const PrintTarget target = AskPrintTarget(Translate("Listendatei ..."));
    if (target == PrintTarget::Cancel) return;
    if (target == PrintTarget::File) {
        writeListFile();
        return;
    }
    SubscriberOverview::PrintRequest request;
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrintDialog(printer, this, true)) return;
    // The grid's selection when the dialog was confirmed, as grid rows from 1 (the current row without one).
    int first = ui->Grid->currentIndex().row(), last = first;
    const QModelIndexList rows = ui->Grid->selectionModel()->selectedRows();
    // The selected rows come in no promised order, so the smallest and largest are searched for.
    // Grid rows 4, 2 and 3 give 2 and 4, which the request carries as 3 and 5, counted from 1.
    if (!rows.isEmpty()) {
        first = last = rows.first().row();
        for (const QModelIndex& i : rows) {
            first = std::min(first, i.row());
            last = std::max(last, i.row());
        }
    }
    request.selection = printer.printRange() == QPrinter::Selection;
    request.selFirstRow = first + 1;
    request.selLastRow = last + 1;
    request.nodeName = PrintNodeName(folder_);
    request.printedAt = QDateTime::currentDateTime();
    request.versionText = GetVersionText();
    print(printer, request);
}

void TFormShowUser::print(QPrinter& printer, const SubscriberOverview::PrintRequest& request) {
    TFormPrintStatus status(parentWidget() ? parentWidget() : this);
    status.Text()->clear();
    status.show(); // placed 200 pixels from the top of the screen
    status.move(x() + (width() - status.width()) / 2, status.y());
    status.repaint();
    // Set for the whole job, because closeEvent and reject look at it: the window must not go away
    // while the job still uses its overview.
    printing_ = true;
    QtPageDrawer drawer(printer);
    CommandResult done = RunPrintJob(drawer, overview_->Job(), [&](PageDrawer& d) {
        overview_->Print(d, request, [&](const QString& text) {
            // Repainted directly, since the event loop gets no turn between two progress texts.
            status.Text()->setText(text);
            status.repaint();
        });
    });
    // Finish is called whether or not the job succeeded, and its error counts just when the job
    // itself reported none.
    if (!drawer.Finish() && done) done = CommandResult::Failure(drawer.ErrorText());
    printing_ = false;
    status.close();
    ReportFailure(done);
}

void TFormShowUser::writeListFile() {
    const QString name = ChooseSaveFile(SavedFolder("Usersovw"), QFileInfo(lastFileName_).fileName());
    if (name.isEmpty()) return;
    // Remembered so that the next list file is offered the same name; the folder goes into the
    // settings and outlasts the window.
    lastFileName_ = name;
    Program().Settings().WriteString("SavePath", "Usersovw",
                                     WithTrailingSlash(QFileInfo(name).absolutePath()));
    ReportFailure(WriteListFile(name, overview_->ListFileLines()));
}

void TFormShowUser::BtnExportCsvClick() {
    if (!overview_) return;
    // Starts in the batch folder with a fixed name and leaves the stored list-file folder as it
    // is. The chosen name does become the next suggestion for the list file.
    const QString name = ChooseSaveFile(GetBatchDir(), QStringLiteral("Subscribers_Overview.xls"));
    if (name.isEmpty()) return;
    lastFileName_ = name;
    ReportFailure(SaveAsExcelFile(overview_->GridTexts(), name)); // the grid shows these cells
}

void TFormShowUser::closeEvent(QCloseEvent* event) {
    if (printing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape and the cancel button arrive here and not at closeEvent, so the printing check is needed
// in both places.
void TFormShowUser::reject() {
    if (!printing_) QDialog::reject();
}

// The node is handed over before exec(), as the first show already reads from its folder.
void ShowUserOverview(QWidget* owner, NodeSession& session) {
    TFormShowUser window(owner);
    window.OpenNode(session);
    window.exec();
}

} // namespace cordavo
