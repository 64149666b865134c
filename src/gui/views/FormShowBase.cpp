/*
 * Shows a node's global settings in labelled panels and its boards in a grid, with an optional
 * second grid for shelf nodes, and prints the overview or writes it to a list file. OpenNode()
 * must come before the window is shown, because the first show event runs FormShow(), which reads
 * the folder into overview_ and fills the widgets from it. Printing and the list file take their
 * content from overview_, not from the widgets. Both grids carry an extra last column of zero
 * width that can hold the current cell, so that nothing looks selected. While a page prints,
 * closing is refused.
 */
#include "gui/views/FormShowBase.h"

#include "core/base/CommandResult.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "core/generate/Versions.h"
#include "core/views/ListFile.h"
#include "gui/base/FormPrintStatus.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/PagePrinter.h"
#include "gui/base/TranslateControls.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cordavo {

namespace {

constexpr int kRowHeight = 17;
constexpr int kNodeRowHeight = 16;

QFrame* Panel(const char* name) {
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QTableWidget* StringGrid(const char* name, int rowHeight) {
    auto* grid = new QTableWidget;
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Fixed sections cannot be dragged by the user, so the sizes set in code stay as they are.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    return grid;
}

// The hidden last column of a row becomes the current cell, and nothing looks selected.
void SelectHidden(QTableWidget* grid, int row) {
    // The selection is cleared first, and NoUpdate then moves only the current cell, leaving the
    // selection empty. On a grid without rows the test fails for row 0 and nothing becomes
    // current.
    grid->clearSelection();
    if (row < grid->rowCount())
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, grid->columnCount() - 1),
                                                QItemSelectionModel::NoUpdate);
}

void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

// The captions come first, then the rows, with an empty string where a header or cell has no item.
// A grid that was never filled has no columns, so columns is -1, the loops do nothing and the
// result is one empty list.
QList<QStringList> Texts(const QTableWidget* grid) {
    QList<QStringList> rows;
    const int columns = grid->columnCount() - 1; // without the hidden one
    QStringList captions;
    for (int c = 0; c < columns; ++c)
        captions << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
    rows << captions;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells;
    }
    return rows;
}

} // namespace

TFormShowBase::TFormShowBase(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormShowBase");
    setWindowTitle("Übersicht: Baugruppen");
    auto* layout = new QVBoxLayout(this);
    auto* panels = new QHBoxLayout;
    layout->addLayout(panels);
    // The frame is made without a parent; adding it to panels, which already belongs to the
    // dialog's layout, gives it one. The returned grid layout leads back to its frame through
    // parentWidget().
    const auto panel = [&](const char* name) {
        QFrame* frame = Panel(name);
        panels->addWidget(frame, 0, Qt::AlignTop);
        auto* grid = new QGridLayout(frame);
        grid->setVerticalSpacing(2);
        return grid;
    };
    QGridLayout* p1 = panel("Panel1");
    auto* eic = new QLabel("EIC-Kennung:");
    eic->setObjectName("LblEIC");
    p1->addWidget(eic, 0, 0);
    // These pairs start in column 1 because the heading label stands in column 0.
    addValue(p1, 0, "(dec)", "ValDectDec", 1);
    addValue(p1, 1, "(hex)", "ValDectHex", 1);
    addValue(p1, 2, "Pexon Version:", "ValPexonVersion");
    addValue(p1, 3, "AMO-Sprache:", "ValAmoLanguage");
    addValue(p1, 4, "Version der QMX-Datenbasis:", "ValQmxDbVersion");
    QGridLayout* p2 = panel("Panel2");
    addValue(p2, 0, "Registriernummer:", "ValRegNr");
    addValue(p2, 1, "Tastenstandard:", "ValTapro");
    addValue(p2, 2, "PIN-Länge:", "ValPinLength");
    QGridLayout* p5 = panel("Panel5");
    addValue(p5, 0, "COS1:", "ValCos1");
    addValue(p5, 1, "COS2:", "ValCos2");
    addValue(p5, 2, "LCOSS1:", "ValLcoss1");
    addValue(p5, 3, "LCOSS2:", "ValLcoss2");
    addValue(p5, 4, "LCOSD1:", "ValLcosd1");
    addValue(p5, 5, "LCOSD2:", "ValLcosd2");
    QGridLayout* p3 = panel("Panel3");
    auto* emc = new QLabel("EMC-Codes:");
    emc->setObjectName("LblEmcCodes");
    p3->addWidget(emc, 0, 0);
    static const char* const kEmc[] = {"ValEmc1", "ValEmc2", "ValEmc3", "ValEmc4", "ValEmc5"};
    static const char* const kEmcCaption[] = {"EMC1:", "EMC2:", "EMC3:", "EMC4:", "EMC5:"};
    for (int i = 0; i < 5; ++i)
        addValue(p3, i, kEmcCaption[i], kEmc[i], 1);
    addValue(p3, 5, "Menüsprache Mobilteil:", "ValHandsetLanguage");
    addValue(p3, 6, "Position Softkeytaste:", "ValSoftkey");
    addValue(p3, 7, "Externes Ansagegerät:", "ValExtNr");
    addValue(p3, 8, "Rufweiterschaltung in s:", "ValExtTmr");
    QGridLayout* p6 = panel("Panel6");
    // Kept so that fillPanels() can enable or grey the whole frame at once.
    extendedPanel_ = p6->parentWidget();
    addValue(p6, 0, "MDC Schalter:", "ValMdcSwitch");
    addValue(p6, 1, "ACL Appl. Abschaltung (Sek.)", "ValAclAppl");
    addValue(p6, 2, "Early Roaming", "ValEarlyRoaming");
    addValue(p6, 3, "Post Mortem Dump", "ValPostMortem");
    QGridLayout* p4 = panel("Panel4");
    addValue(p4, 0, "Anzahl BRQ:", "ValBoardCount");
    addValue(p4, 1, "Anzahl Teilnehmer:", "ValSubscriberCount");
    auto* incl = new QLabel("(inkl. Reg. Nr.)");
    incl->setObjectName("LblInklRegNr");
    p4->addWidget(incl, 2, 0);
    panels->addStretch();

    extNodes_ = new QGroupBox("BRQ-Knotenidentifikation");
    extNodes_->setObjectName("GrpExtNodes");
    auto* nodeLayout = new QVBoxLayout(extNodes_);
    nodeGrid_ = StringGrid("GridBRQNode", kNodeRowHeight);
    // 6 * 16 = 96 pixels must hold the header as well as the rows, so longer lists scroll.
    nodeGrid_->setFixedHeight(6 * kNodeRowHeight);
    nodeLayout->addWidget(nodeGrid_);
    layout->addWidget(extNodes_);

    grid_ = StringGrid("Grid", kRowHeight);
    // Mouse presses arrive at the viewport, not at the table itself, so the filter goes there.
    grid_->viewport()->installEventFilter(this);
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK");
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    auto* printButton = new QPushButton("Drucken");
    printButton->setObjectName("BtnPrint");
    auto* help = new QPushButton("Hilfe");
    help->setObjectName("BtnHelp");
    buttons->addWidget(ok);
    buttons->addWidget(printButton);
    buttons->addStretch();
    buttons->addWidget(help);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(printButton, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnPrintClick(); }); });
    connect(help, &QPushButton::clicked, this, [this] {
        auto* window = new THelpWindow(this);
        // Closing the help window frees it; without this each click would leave one alive until
        // the dialog goes.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->ShowContents();
    });
    // A click on a shelf node keeps the hidden column selected.
    connect(nodeGrid_, &QTableWidget::cellClicked, this,
            [this](int row, int) { nodeGrid_->setCurrentCell(row, nodeGrid_->columnCount() - 1); });
    resize(900, 560);
}

TFormShowBase::~TFormShowBase() = default;

QLabel* TFormShowBase::addValue(QGridLayout* grid, int row, const char* caption, const char* name,
                                int column) {
    auto* label = new QLabel(QString::fromUtf8(caption));
    // The caption label takes the value's name with the first three characters replaced: "ValEmc1"
    // gives "LblEmc1". A name must therefore have at least three characters. The value names are
    // also the keys that fillPanels() and PanelValue() search by.
    label->setObjectName(QString("Lbl") + (name + 3));
    auto* value = new QLabel;
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(label, row, column);
    grid->addWidget(value, row, column + 1);
    return value;
}

// Only takes over what FormShow() needs later. No table is read here, so a call on a window
// already shown does not refresh its panels or grids.
void TFormShowBase::OpenNode(NodeSession& session) {
    folder_ = session.Path();
    readOnly_ = session.ReadOnly();
    jt6100_ = session.JT6100Enabled;
}

QString TFormShowBase::PanelValue(const QString& name) const {
    const auto* label = findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

QList<QStringList> TFormShowBase::GridTexts() const {
    return Texts(grid_);
}

QList<QStringList> TFormShowBase::ShelfGridTexts() const {
    return Texts(nodeGrid_);
}

void TFormShowBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // shown_ keeps a later hide and show from reading the node again.
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFormShowBase::FormShow() {
    TranslateControls(this);
    BoardOverviewOptions options;
    options.build = &Program().Profile();
    options.language = Program().LanguageIndex;
    // Both the program switch and the node's own flag must be set; otherwise the shelf group is
    // hidden and its grid stays unfilled.
    options.nodeIdentification = Program().IsSwitchSet(Switch::ShelfNodes) && jt6100_;
    options.pbxVersions = TVer(Program()).PbxVersions;
    // Made even for an empty folder, since the fill methods below use it without a test.
    overview_ = std::make_unique<BoardOverview>(folder_, options);
    extNodes_->setVisible(options.nodeIdentification);
    QString error;
    if (!folder_.isEmpty()) {
        try {
            // The window never writes: a node that may not be written keeps its tables as they are.
            if (!readOnly_) EnsureBrqNodeAndBsTables(folder_);
            overview_->Read();
        } catch (const StoreError& e) {
            error = e.Message();
        }
    }
    fillPanels();
    fillGrid();
    if (options.nodeIdentification) FillGridBRQNode();
    // The error is told last, so a failed read still leaves the panels and the grid filled with
    // whatever overview_ holds.
    if (!error.isEmpty())
        ShowMsg(Translate("Datenbankfehler!") + "\n" + error, MessageKind::Error, BtnOk, false);
}

void TFormShowBase::fillPanels() {
    const BoardOverviewGlobals& g = overview_->Globals();
    // The names must match those given to addValue() in the constructor; one without a label is
    // passed over silently. Three of the values feed two labels each, as vlvCos does for COS1 and
    // COS2.
    const std::pair<const char*, QString> values[] = {
        {"ValDectDec", g.dectDecimal},
        {"ValDectHex", g.dectHex},
        {"ValPexonVersion", g.pexonVersion},
        {"ValAmoLanguage", g.amoLanguage},
        {"ValQmxDbVersion", g.qmxDbVersion},
        {"ValRegNr", g.regNr},
        {"ValTapro", g.tapro},
        {"ValPinLength", g.pinLength},
        {"ValCos1", g.vlvCos},
        {"ValCos2", g.vlvCos},
        {"ValLcoss1", g.vlvLcoss},
        {"ValLcoss2", g.vlvLcoss},
        {"ValLcosd1", g.vlvLcosd},
        {"ValLcosd2", g.vlvLcosd},
        {"ValEmc1", g.emc[0]},
        {"ValEmc2", g.emc[1]},
        {"ValEmc3", g.emc[2]},
        {"ValEmc4", g.emc[3]},
        {"ValEmc5", g.emc[4]},
        {"ValHandsetLanguage", g.handsetLanguage},
        {"ValSoftkey", g.softkey},
        {"ValExtNr", g.extNr},
        {"ValExtTmr", g.extTmr},
        {"ValMdcSwitch", g.mdcSwitch},
        {"ValAclAppl", g.aclAppl},
        {"ValEarlyRoaming", g.earlyRoaming},
        {"ValPostMortem", g.postMortem},
        {"ValBoardCount", g.boardCount},
        {"ValSubscriberCount", g.subscriberCount},
    };
    for (const auto& [name, text] : values)
        if (auto* label = findChild<QLabel*>(name)) label->setText(text);
    extendedPanel_->setEnabled(overview_->Extended());
}

void TFormShowBase::fillGrid() {
    const QStringList captions = overview_->Captions();
    const QList<int> widths = overview_->Widths();
    const int columns = int(captions.size());
    const int rows = int(overview_->Rows().size());
    grid_->setUpdatesEnabled(false);
    grid_->clear();
    // clear() has dropped the header items too, so the labels are set anew, with an empty one for
    // the hidden column.
    grid_->setColumnCount(columns + 1);
    grid_->setRowCount(rows);
    grid_->setHorizontalHeaderLabels(captions + QStringList{QString()});
    int sum = 0;
    // The widths were made for a smaller system font: a caption that would be cut widens its column.
    const QFontMetrics metrics(grid_->horizontalHeader()->font());
    for (int c = 0; c < columns; ++c) {
        // A width of 50 with a caption 60 pixels wide gives 72; with a caption of 30 pixels the 50
        // stay.
        const int width = std::max(widths[c], metrics.horizontalAdvance(captions[c]) + 12);
        grid_->setColumnWidth(c, width);
        sum += width;
    }
    grid_->setColumnWidth(columns, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            SetCell(grid_, r, c, overview_->Cell(r, c));
    grid_->setUpdatesEnabled(true);
    grid_->setMinimumWidth(sum + 24);
    // The window only grows: columns summing to 1000 make it at least 1060 wide, while a sum of
    // 500 leaves a window of 900 alone.
    resize(std::max(width(), sum + 60), height());
    SelectHidden(grid_, 0);
}

void TFormShowBase::FillGridBRQNode() {
    const QList<QStringList> rows = overview_->ShelfTexts();
    nodeGrid_->clear();
    nodeGrid_->setColumnCount(4);
    // At least one row is kept, so an empty shelf list shows a blank line and SelectHidden() has a
    // row to work on.
    nodeGrid_->setRowCount(std::max(1, int(rows.size())));
    nodeGrid_->setHorizontalHeaderLabels(
        {Translate("Knoten-Nr"), Translate("Shelf abgesetzt"), Translate("Knoten-Name"), QString()});
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            SetCell(nodeGrid_, r, c, rows[r][c]);
    const QFontMetrics metrics(nodeGrid_->horizontalHeader()->font());
    const int first =
        std::max(60, metrics.horizontalAdvance(nodeGrid_->horizontalHeaderItem(0)->text()) + 12);
    // The second column is at least one and a half times the first: 60 gives 90.
    const int second =
        std::max(first * 3 / 2, metrics.horizontalAdvance(nodeGrid_->horizontalHeaderItem(1)->text()) + 12);
    nodeGrid_->setColumnWidth(0, first);
    nodeGrid_->setColumnWidth(1, second);
    const int room = rows.size() >= 4 ? 24 : 6; // the vertical scroll bar
    // The name column takes what is left, but no less than 60. In a viewport of 800 pixels with 60
    // and 90 taken, 800 - 60 - 90 - 6 gives 644, or 626 when four or more rows reserve the wider
    // margin.
    nodeGrid_->setColumnWidth(2, std::max(60, nodeGrid_->viewport()->width() - first - second - room));
    nodeGrid_->setColumnWidth(3, 0);
    SelectHidden(nodeGrid_, 0);
}

// Handles mouse presses on the board grid itself; returning true keeps the table from applying its
// own selection afterwards. A press outside the rows with a button other than the right one goes
// on to the default handling.
bool TFormShowBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = grid_->rowAt(int(mouse->position().y()));
        if (mouse->button() == Qt::RightButton) {
            // Row selection off: nothing looks selected.
            grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
            // rowAt() gives -1 outside the rows; the current row is used then, or row 0 when there
            // is none.
            SelectHidden(grid_, row >= 0 ? row : std::max(0, grid_->currentRow()));
            return true;
        }
        // A right click may have left SelectItems set, and with single selection selectRow() would
        // then do nothing.
        grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
        if (row >= 0) {
            grid_->setCurrentCell(row, 1);
            grid_->selectRow(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormShowBase::BtnPrintClick() {
    if (!overview_) return;
    BoardOverview::PrintRequest request;
    request.nodeName = PrintNodeName(folder_);
    // Taken before the dialogs open, so the page carries the time of the click.
    request.printedAt = QDateTime::currentDateTime();
    request.versionText = GetVersionText();
    const PrintTarget target = AskPrintTarget(Translate("Listendatei ..."));
    if (target == PrintTarget::Cancel) return;
    if (target == PrintTarget::File) {
        writeListFile();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrintDialog(printer, this, false)) return;
    print(printer, request);
}

void TFormShowBase::print(QPrinter& printer, const BoardOverview::PrintRequest& request) {
    TFormPrintStatus status(parentWidget() ? parentWidget() : this);
    status.Text()->setText(Translate("Seite 1 von 1"));
    status.show();
    status.move(x() + (width() - status.width()) / 2, y() + (height() - status.height()) / 2);
    // Painted at once, since the job starts before control returns to the event loop.
    status.repaint();
    // From here closeEvent() and reject() refuse, because the drawing uses overview_, which
    // belongs to this window.
    printing_ = true;
    // cordavo7 lays the page out as the printer stands now; the job keeps it so.
    const PrintJob job = overview_->Job(printer.pageLayout().orientation() == QPageLayout::Landscape);
    QtPageDrawer drawer(printer);
    CommandResult done = RunPrintJob(drawer, job, [&](PageDrawer& d) { overview_->Print(d, job, request); });
    // Finish() stands first in the test so that it runs even after a failed job. Its error is
    // taken over only when the job itself succeeded, so the earlier failure is the one reported.
    if (!drawer.Finish() && done) done = CommandResult::Failure(drawer.ErrorText());
    printing_ = false;
    status.close();
    ReportFailure(done);
}

void TFormShowBase::writeListFile() {
    const QString stored = Program().Settings().ReadString("SavePath", "Baseovw");
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Speichern");
    request.directory = stored.isEmpty() ? GetWorkingDir() : stored;
    request.filter = Translate("Alle Dateien") + " (*)";
    const QString name = Ui().ChooseFile(request);
    // An empty name means no file was chosen; neither the setting nor a file is written then.
    if (name.isEmpty()) return;
    // The dialog starts in the working directory next time too, whatever folder was chosen now.
    Program().Settings().WriteString("SavePath", "Baseovw", GetWorkingDir());
    ReportFailure(WriteListFile(name, overview_->ListFileLines()));
}

void TFormShowBase::closeEvent(QCloseEvent* event) {
    if (printing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormShowBase::reject() {
    // Escape reaches this method without a close event, so the guard of closeEvent() is repeated
    // here.
    if (!printing_) QDialog::reject();
}

void ShowBoardOverview(QWidget* owner, NodeSession& session) {
    TFormShowBase window(owner);
    // Must precede exec(), whose show event starts FormShow() with the folder and flags set here.
    // exec() returns only when the dialog is finished, so the window can live on the stack.
    window.OpenNode(session);
    window.exec();
}

} // namespace cordavo
