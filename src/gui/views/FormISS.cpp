/*
 * Shows and changes the ISS data of a node in an overview window, with a detail dialog for single
 * grid cells and a second window for CHO counters. The overview works on the program's shared
 * IssState: the masters are found first, a read then fills the state, and the check boxes and grid
 * are redrawn from it. Writing goes the other way, from the boxes into one set of switches. The
 * CHO window keeps its own rows, but its reset also uses the shared state. Both windows print
 * through one routine, to paper or to a text file.
 */
#include "gui/views/FormISS.h"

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

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace cordavo {

namespace {

// In pixels. The minimum grid sizes are computed from it, so row height and window size change
// together.
constexpr int kRowHeight = 18;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    // Button() finds the widget by this name, so a changed name must be changed in those calls
    // too.
    b->setObjectName(QString::fromLatin1(name));
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    return b;
}

QCheckBox* MakeBox(QWidget* parent, const char* name) {
    auto* b = new QCheckBox(parent);
    // Callers use the result of Box() directly, so the names given here must match the strings and
    // name lists in the methods below.
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* caption) {
    return new QLabel(QString::fromUtf8(caption), parent);
}

void FixGrid(QTableWidget* grid) {
    // With both headers hidden, the captions sit in ordinary cells. Row 0 and column 0 therefore
    // hold labels, and data starts at row 1, column 1.
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
}

void SetCell(QTableWidget* grid, int row, int column, const QString& text, bool centred) {
    // item() is null until a cell is set for the first time. Later calls change the text of the
    // same item, which the grid owns.
    auto* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    item->setTextAlignment(centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
}

QString DateTimeText() {
    // The format follows the system's locale, not the language chosen in the program.
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

void ShowHelp(QWidget* window) {
    auto* help = new THelpWindow(window);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

} // namespace

// The page arrives in two forms: report holds finished lines and is used only for a file, while
// job, pageText and layout serve the printer. Cancelling the target, file or print dialog ends the
// call without output. Failures on both routes end in ReportFailure.
void PrintIssPage(QWidget* window, const PrintJob& job, const QString& pageText,
                  const std::function<void(PageDrawer&)>& layout, const QStringList& report) {
    const PrintTarget target = AskPrintTarget(Translate("Textdatei ..."));
    if (target == PrintTarget::Cancel) return;
    if (target == PrintTarget::File) {
        const QString stored = Program().Settings().ReadString("SavePath", "ISS-Stat");
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.caption = Translate("Speichern");
        request.directory = stored.isEmpty() ? GetWorkingDir() : stored;
        request.fileName = QStringLiteral("ISS.TXT");
        request.filter = Translate("Textdateien") + " (*.TXT *.txt);;" + Translate("Alle Dateien") + " (*)";
        const QString name = Ui().ChooseFile(request);
        if (name.isEmpty()) return;
        // The folder is stored before the file is written, so it is remembered even when the write
        // fails.
        Program().Settings().WriteString("SavePath", "ISS-Stat",
                                         WithTrailingSlash(QFileInfo(name).absolutePath()));
        ReportFailure(WriteListFile(name, report));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrintDialog(printer, window, false)) return;
    TFormPrintStatus status(window);
    status.Text()->setText(pageText);
    status.show();
    // Centres the status over the window: with the window at x 100 and 800 wide, a status 300 wide
    // goes to 100 + (800 - 300) / 2 = 350.
    status.move(window->x() + (window->width() - status.width()) / 2,
                window->y() + (window->height() - status.height()) / 2);
    // repaint() draws at once instead of queueing an update, so the page text is on screen before
    // the job starts.
    status.repaint();
    QtPageDrawer drawer(printer);
    CommandResult done = RunPrintJob(drawer, job, layout);
    // Finish() stands first in the condition because it must run even after a failed job. Its
    // error is taken only when the job itself succeeded, so the earlier cause is the one told.
    if (!drawer.Finish() && done) done = CommandResult::Failure(drawer.ErrorText());
    status.close();
    ReportFailure(done);
}

// --- TFormISS

TFormISS::TFormISS(QWidget* parent, NodeSession& session)
    : QDialog(parent), session_(session), folder_(session.Path()),
      olderBuild_(Program().Profile().IsOlderBuild()) {
    setObjectName("FormISS");
    setWindowTitle(QString::fromUtf8("ISS Übersicht"));
    auto* top = new QVBoxLayout(this);

    auto* upper = new QHBoxLayout;
    auto* nodeGroup = new QGroupBox(QString::fromUtf8("BRQ Knoten Nummer"), this);
    nodeGroup->setObjectName("grpBRQNodeNumber");
    nodes_ = new QComboBox(nodeGroup);
    nodes_->setObjectName("cmbBRQNode");
    // The filter sees the focus arrive, before the user changes the node; the activated signal
    // comes only after the change and could no longer tell the previous entry.
    nodes_->installEventFilter(this);
    (new QVBoxLayout(nodeGroup))->addWidget(nodes_);
    upper->addWidget(nodeGroup);
    auto* locGroup = new QGroupBox(QString::fromUtf8("Lagen der Masterbaugruppen"), this);
    auto* locLayout = new QGridLayout(locGroup);
    for (int m = 0; m < 2; ++m) {
        locLayout->addWidget(new QLabel(QStringLiteral("Master%1:").arg(m + 1), locGroup), m, 0);
        locations_[m] = new QLabel(locGroup);
        locations_[m]->setObjectName(QStringLiteral("lblMaster%1").arg(m + 1));
        locLayout->addWidget(locations_[m], m, 1);
    }
    upper->addWidget(locGroup);
    top->addLayout(upper);

    auto* middle = new QHBoxLayout;
    auto* switchGroup = new QGroupBox(QString::fromUtf8("ISS Schalter"), this);
    auto* sl = new QGridLayout(switchGroup);
    QLabel* swM1 = MakeLabel(switchGroup, "M1");
    QLabel* swM2 = MakeLabel(switchGroup, "M2");
    QLabel* issOn = MakeLabel(switchGroup, "ISS Ein");
    QLabel* kestoOn = MakeLabel(switchGroup, "KESTO Debug Ein");
    QCheckBox* m1Iss = MakeBox(switchGroup, "cb_M1_ISSOnOff");
    QCheckBox* m2Iss = MakeBox(switchGroup, "cb_M2_ISSOnOff");
    QCheckBox* kesto = MakeBox(switchGroup, "cb_KESTOOnOff");
    sl->addWidget(swM1, 0, 1);
    sl->addWidget(swM2, 0, 2);
    sl->addWidget(issOn, 1, 0);
    sl->addWidget(m1Iss, 1, 1);
    sl->addWidget(m2Iss, 1, 2);
    sl->addWidget(kestoOn, 2, 0);
    sl->addWidget(kesto, 2, 1);
    middle->addWidget(switchGroup);
    auto* triggerGroup = new QGroupBox(QString::fromUtf8("ISS Trigger"), this);
    auto* tl = new QGridLayout(triggerGroup);
    QLabel* trM1 = MakeLabel(triggerGroup, "M1");
    QLabel* trM2 = MakeLabel(triggerGroup, "M2");
    QLabel* resetHw = MakeLabel(triggerGroup, "BRQSM HW Rücksetzen");
    QLabel* resetTe = MakeLabel(triggerGroup, "Transm. Errors Rücksetzen");
    QLabel* sync = MakeLabel(triggerGroup, "ISS Synchronisieren");
    QLabel* resetCho = MakeLabel(triggerGroup, "CHO Zähler Rücksetzen");
    QCheckBox* m1Reset = MakeBox(triggerGroup, "cb_M1_ResetBRQSM");
    QCheckBox* m2Reset = MakeBox(triggerGroup, "cb_M2_ResetBRQSM");
    QCheckBox* m1Te = MakeBox(triggerGroup, "cb_M1_TransmErrors");
    QCheckBox* m2Te = MakeBox(triggerGroup, "cb_M2_TransmErrors");
    QCheckBox* syncBox = MakeBox(triggerGroup, "cbSyncMasters");
    QCheckBox* choBox = MakeBox(triggerGroup, "cbResetCHO");
    tl->addWidget(trM1, 0, 1);
    tl->addWidget(trM2, 0, 2);
    tl->addWidget(resetHw, 1, 0);
    tl->addWidget(m1Reset, 1, 1);
    tl->addWidget(m2Reset, 1, 2);
    tl->addWidget(resetTe, 2, 0);
    tl->addWidget(m1Te, 2, 1);
    tl->addWidget(m2Te, 2, 2);
    tl->addWidget(sync, 3, 0);
    tl->addWidget(syncBox, 3, 1);
    tl->addWidget(resetCho, 4, 0);
    tl->addWidget(choBox, 4, 1);
    middle->addWidget(triggerGroup);
    top->addLayout(middle);

    QLabel* general = MakeLabel(this, "Allgemeine ISS Daten");
    top->addWidget(general);
    grid_ = new QTableWidget(kIssGridRows, 3, this);
    grid_->setObjectName("gridISSGenData");
    FixGrid(grid_);
    // Without tracking, move events come only while a mouse button is held, and the tool tip
    // depends on them. They are delivered to the viewport, so the filter sits there and not on the
    // grid.
    grid_->setMouseTracking(true);
    grid_->viewport()->installEventFilter(this);
    grid_->setColumnWidth(0, 130);
    grid_->setColumnWidth(1, 200);
    grid_->setColumnWidth(2, 200);
    // The three columns take 130 + 200 + 200 = 530 of the 540 pixels; the height follows from the
    // fixed number of rows.
    grid_->setMinimumSize(540, kIssGridRows * kRowHeight + 4);
    top->addWidget(grid_);

    auto* row = new QHBoxLayout;
    QPushButton* update = MakeButton(this, "btnUpdate", "ISS auslesen", "ISS Daten aus der Pexon auslesen");
    QPushButton* write = MakeButton(this, "btnWriteISS", "ISS schreiben",
                                    "ISS Einstellungen (Schalter u. Trigger) an die Pexon übertragen");
    QPushButton* cho =
        MakeButton(this, "btnReadCHO", "CHO Statistik", "Neue Maske mit CHO Statistikdaten öffnen");
    QPushButton* print = MakeButton(this, "btnPrint", "Drucken");
    QPushButton* close = MakeButton(this, "OKBtn", "Schließen");
    QPushButton* help = MakeButton(this, "HelpBtn", "Hilfe");
    for (QPushButton* b : {update, write, cho, print, close, help})
        row->addWidget(b);
    top->addLayout(row);
    buttons_ = {update, write, cho, print, close, help};
    boxes_ = {m1Iss, m2Iss, kesto, m1Reset, m2Reset, m1Te, m2Te, syncBox, choBox};

    // These go off together when no master is found. The node list and the print, close and help
    // buttons are left out, so the user can still pick another node or leave.
    masterControls_ = {switchGroup, issOn, kestoOn,  sync,    swM1, trM1,  resetHw, resetTe,
                       swM2,        trM2,  resetCho, general, cho,  write, update,  grid_};
    for (QCheckBox* b : std::as_const(boxes_))
        masterControls_ << b;
    master2Controls_ = {swM2, m2Iss, m2Reset, m2Te};

    connect(update, &QPushButton::clicked, this, &TFormISS::BtnUpdateClick);
    connect(write, &QPushButton::clicked, this, &TFormISS::BtnWriteIssClick);
    connect(cho, &QPushButton::clicked, this, &TFormISS::BtnReadChoClick);
    connect(print, &QPushButton::clicked, this, &TFormISS::BtnPrintClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this); });
    connect(m1Iss, &QCheckBox::clicked, this, &TFormISS::checkEnableTrigger);
    connect(m2Iss, &QCheckBox::clicked, this, &TFormISS::checkEnableTrigger);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TFormISS::GridDoubleClick);
    // activated is emitted only for a choice by the user, so filling the list and selecting an
    // entry in open() do not run NodeChange. It also comes when the current entry is chosen again.
    connect(nodes_, &QComboBox::activated, this, &TFormISS::NodeChange);
}

TFormISS::~TFormISS() = default;

QCheckBox* TFormISS::Box(const QString& name) const {
    // The search descends into the group boxes; an unknown name gives null.
    return findChild<QCheckBox*>(name);
}
QPushButton* TFormISS::Button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

void TFormISS::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Start-up work belongs to the first show only; a second pass would append the nodes to the
    // list again and replace the session.
    if (!opened_) {
        opened_ = true;
        open();
    }
}

void TFormISS::open() {
    TranslateControls(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IssState& state = Program().Iss();
    // An empty state is enough for the captions. They are written once here, while showIssData
    // fills in the values after each read.
    const IssGrid cells = IssGridCells(IssState{});
    for (int r = 0; r < kIssGridRows; ++r)
        SetCell(grid_, r, 0, cells[size_t(r)][0], IssIsValueRow(r));
    SetCell(grid_, 0, 1, cells[0][1], true);
    SetCell(grid_, 0, 2, cells[0][2], true);
    try {
        amoLang_ = ReadIssCommandLanguage(folder_);
        boards_ = ReadIssBoards(folder_);
        nodes_->addItems(ReadIssShelfNodes(folder_));
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler: Auf die Datenbank konnte nicht zugegriffen werden: ") + folder_,
                MessageKind::Error, BtnOk, false);
        // The node read can fail after boards_ has been filled. Clearing it keeps findMasters from
        // working with boards whose nodes are not in the list.
        boards_.clear();
    }
    // The whole-node entry must stay last, because findMasters recognises it by its position and
    // not by its text. Selecting the last entry makes it the default on an older build. With an
    // empty list the index is -1, which means no selection.
    if (olderBuild_) nodes_->addItem(QString::fromLatin1(kIssWholeNode));
    nodes_->setCurrentIndex(nodes_->count() - 1);
    rememberedNode_ = nodes_->currentText();
    findMasters();
    // Without a master no session is opened and link_ stays null, which closeEvent allows for.
    // This exit has to restore the cursor itself.
    if (state.masterCount == 0) {
        disableControls(0);
        QApplication::restoreOverrideCursor();
        showIssData();
        return;
    }
    if (state.masterCount == 1) disableControls(1);
    link_ = std::make_unique<TerminalSession>();
    link_->Connect();
    // Restored before the first read, since BtnUpdateClick sets a wait cursor of its own through
    // setBusy.
    QApplication::restoreOverrideCursor();
    BtnUpdateClick();
    raise();
    activateWindow();
}

void TFormISS::findMasters() {
    IssState& state = Program().Iss();
    const bool whole = olderBuild_ && nodes_->currentIndex() == nodes_->count() - 1;
    const QList<IssBoard> masters = FindMasterBoards(boards_, nodes_->currentText(), whole);
    if (masters.isEmpty()) {
        ShowMsg("Keine Masterboards gefunden!", MessageKind::Information);
        // Only the count is reset; the masters array is not touched here. Readers must therefore
        // test masterCount before they use an entry.
        state.masterCount = 0;
    } else {
        SetMasterBoards(state, masters);
    }
    // Both labels are written each time: with masterCount 1, the first gets its location and the
    // second is emptied, so no location of an earlier node remains.
    for (int m = 0; m < 2; ++m)
        locations_[m]->setText(m < state.masterCount ? state.masters[size_t(m)].location : QString());
}

// The argument is the number of masters found: 0 switches off the whole ISS part, 1 only the
// controls of the second master.
void TFormISS::disableControls(int which) {
    for (QWidget* w : which == 0 ? masterControls_ : master2Controls_)
        w->setEnabled(false);
}

void TFormISS::setBusy(bool busy) {
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The state of each button is kept in a property, so that one disabled for lack of a
        // master stays off after the run. Calls must alternate: a second true would record the
        // buttons as disabled, and the next false would leave them so.
        for (QPushButton* b : std::as_const(buttons_))
            b->setProperty("wasEnabled", b->isEnabled());
        for (QPushButton* b : std::as_const(buttons_))
            b->setEnabled(false);
        nodes_->setEnabled(false);
    } else {
        for (QPushButton* b : std::as_const(buttons_))
            b->setEnabled(b->property("wasEnabled").toBool());
        nodes_->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
}

void TFormISS::showReport(const IssRunReport& report, const QString& doneText) {
    // Three outcomes: a complete run without lines gives the plain success text, a complete run
    // with lines gives a warning headed by that text, and an incomplete run gives an error with
    // its lines alone. Two lines from a complete run thus make a message of three.
    if (report.completed && report.lines.isEmpty()) {
        ShowMsg(doneText, MessageKind::Information);
        return;
    }
    QStringList lines = report.lines;
    if (report.completed) lines.prepend(Translate(doneText));
    ShowMsg(lines.join("\r\n"), report.completed ? MessageKind::Warning : MessageKind::Error, BtnOk, false);
}

void TFormISS::BtnUpdateClick() {
    IssState& state = Program().Iss();
    // open() calls this directly as well, so the test cannot be left to the disabled button.
    if (busy_ || state.masterCount == 0) return;
    setBusy(true);
    Feedback fb = UserFeedback();
    const IssRunReport report = ReadIssData(state, amoLang_, nullptr, fb);
    setBusy(false);
    // A failed read does not clear the flag; NodeChange does. The CHO window receives it as a sign
    // of whether the digits in the shared state can be used.
    if (report.completed) digitsRead_ = true;
    showReport(report, "ISS-Daten eingelesen.");
    // Redrawn after an incomplete read too, so the window shows what the shared state now holds.
    showIssData();
}

IssSwitches TFormISS::switches() const {
    IssSwitches s;
    // In the pairs, index 0 is M1 and index 1 is M2, the same order in which showIssData reads
    // them.
    s.iss = {Box("cb_M1_ISSOnOff")->isChecked(), Box("cb_M2_ISSOnOff")->isChecked()};
    s.kesto = Box("cb_KESTOOnOff")->isChecked();
    s.syncMasters = Box("cbSyncMasters")->isChecked();
    s.resetBrqsm = {Box("cb_M1_ResetBRQSM")->isChecked(), Box("cb_M2_ResetBRQSM")->isChecked()};
    s.resetCho = Box("cbResetCHO")->isChecked();
    s.transmErrors = {Box("cb_M1_TransmErrors")->isChecked(), Box("cb_M2_TransmErrors")->isChecked()};
    return s;
}

void TFormISS::BtnWriteIssClick() {
    IssState& state = Program().Iss();
    if (busy_ || state.masterCount == 0) return;
    const IssSwitches s = switches();
    setBusy(true);
    Feedback fb = UserFeedback();
    const IssRunReport report = WriteIssSwitches(state, amoLang_, s, nullptr, fb);
    setBusy(false);
    // Triggers apply to one write. They are cleared whether or not it completed, so the next write
    // does not send them again, while the two ISS switches and the KESTO switch keep their
    // setting.
    for (const char* name : {"cb_M1_ResetBRQSM", "cb_M2_ResetBRQSM", "cb_M1_TransmErrors",
                             "cb_M2_TransmErrors", "cbSyncMasters", "cbResetCHO"})
        Box(name)->setChecked(false);
    showReport(report, "ISS-Einstellungen geschrieben.");
}

void TFormISS::BtnReadChoClick() {
    if (busy_) return;
    // The flag goes over by value; the CHO window continues with its own copy.
    TCHO_Stat cho(this, boards_, amoLang_, digitsRead_, olderBuild_);
    cho.exec();
}

void TFormISS::BtnPrintClick() {
    if (busy_) return;
    const IssPrint print =
        IssPrintFor(Program().Iss(), Program().LanguageIndex, DateTimeText(), GetVersionText());
    // The lambda may hold print by reference because PrintIssPage has finished with the layout
    // when it returns.
    PrintIssPage(
        this, IssPageJob(olderBuild_), print.pageText, [&print](PageDrawer& d) { LayoutIssPage(d, print); },
        IssTextReport(print));
}

void TFormISS::GridDoubleClick(int row, int column) {
    // The column comes first in this call, the reverse of the signal's order. Cells without
    // details give no value and ignore the double click.
    const std::optional<IssDetail> detail = IssDetailForCell(Program().Iss(), column, row);
    if (!detail) return;
    TDlgISS dialog(this, *detail);
    dialog.exec();
}

void TFormISS::NodeChange() {
    findMasters();
    const IssState& state = Program().Iss();
    // findMasters has already put the new node's masters into the shared state, while the grid and
    // boxes still show the previous data; the message therefore asks for another read.
    if (!olderBuild_ && nodes_->currentText() != rememberedNode_) {
        ShowMsg(
            Translate("BRQ-Knoten wurde geändert!") + "\r\n\r\n" +
                Translate("  Bitte drücken Sie erneut auf <ISS auslesen>, um die Informationen für diesen "
                          "Knoten zu aktualisieren!"),
            MessageKind::Warning, BtnOk, false);
        Button("btnUpdate")->setFocus();
    }
    if (state.masterCount == 0)
        disableControls(0);
    else if (state.masterCount == 1)
        disableControls(1);
    // The digits belong to the previous selection, so the CHO window must not take them as fresh.
    digitsRead_ = false;
}

void TFormISS::showIssData() {
    const IssState& state = Program().Iss();
    const IssSwitches s = IssSwitchesFromDigits(state);
    Box("cb_M1_ISSOnOff")->setChecked(s.iss[0]);
    Box("cb_M2_ISSOnOff")->setChecked(s.iss[1]);
    Box("cb_KESTOOnOff")->setChecked(s.kesto);
    // Triggers are requests, not states of the PBX, so they start unchecked after each redraw.
    for (const char* name : {"cb_M1_ResetBRQSM", "cb_M2_ResetBRQSM", "cb_M1_TransmErrors",
                             "cb_M2_TransmErrors", "cbSyncMasters", "cbResetCHO"})
        Box(name)->setChecked(false);
    // Called by hand because setChecked emits no clicked signal, and that is the signal this
    // method is connected to.
    checkEnableTrigger();
    const IssGrid cells = IssGridCells(state);
    // Row 0 and column 0 keep the captions from open(). Rows that IssIsValueRow rejects are
    // skipped and stay as they are.
    for (int r = 1; r < kIssGridRows; ++r)
        for (int c = 1; c < 3; ++c)
            if (IssIsValueRow(r)) SetCell(grid_, r, c, cells[size_t(r)][size_t(c)], false);
}

void TFormISS::checkEnableTrigger() {
    // Looks at the boxes, not at the shared state, so the triggers follow a click before anything
    // is sent. One switch is enough for all six.
    const bool on = Box("cb_M1_ISSOnOff")->isChecked() || Box("cb_M2_ISSOnOff")->isChecked();
    for (const char* name : {"cb_M1_ResetBRQSM", "cb_M2_ResetBRQSM", "cb_M1_TransmErrors",
                             "cb_M2_TransmErrors", "cbSyncMasters", "cbResetCHO"})
        Box(name)->setEnabled(on);
}

bool TFormISS::eventFilter(QObject* watched, QEvent* event) {
    // cmbBRQNodeEnter: the node shown when the user enters the list; changing back to it warns nothing.
    if (watched == nodes_ && event->type() == QEvent::FocusIn) rememberedNode_ = nodes_->currentText();
    if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int row = grid_->rowAt(at.y()), column = grid_->columnAt(at.x());
        // Outside the cells rowAt and columnAt give -1, which fails this test and clears the hint.
        // The range is fixed here, apart from IssDetailForCell, which decides what a double click
        // opens, so both need to be changed together.
        const bool details = (column == 1 || column == 2) && row >= 1 && row <= 5;
        grid_->setToolTip(details ? (Program().LanguageIndex == 1
                                         ? "Doubleclick for Details"
                                         : QString::fromUtf8("Doppelklick für Detailinfo"))
                                  : QString());
    }
    return QDialog::eventFilter(watched, event);
}

void TFormISS::closeEvent(QCloseEvent* event) {
    // A set busy_ means that a read or write is still on the call stack and will use the window
    // again when it returns.
    if (busy_) {
        event->ignore();
        return;
    }
    // The session the user holds from the main window stays; the window's own goes.
    if (link_) link_->Disconnect();
    link_.reset();
    QDialog::closeEvent(event);
}

// --- TDlgISS

TDlgISS::TDlgISS(QWidget* parent, const IssDetail& detail) : QDialog(parent) {
    setObjectName("DlgISS");
    setWindowTitle(detail.caption);
    auto* layout = new QGridLayout(this);
    // r serves as grid row and, plus one, as field name: the first value is Info1. After three
    // rows it is 3, which places the OK button beneath them.
    int r = 0;
    for (const auto& [label, value] : detail.rows) {
        layout->addWidget(new QLabel(label, this), r, 0);
        auto* field = new QLineEdit(value, this);
        field->setObjectName(QStringLiteral("Info%1").arg(r + 1));
        field->setReadOnly(true);
        layout->addWidget(field, r, 1);
        ++r;
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("OKBtn");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, r, 0, 1, 2, Qt::AlignHCenter);
}

QString TDlgISS::Value(int i) const {
    // Value(2) reads Info3; an index outside the rows gives an empty string.
    const auto* f = findChild<QLineEdit*>(QStringLiteral("Info%1").arg(i + 1));
    return f ? f->text() : QString();
}

int TDlgISS::Count() const {
    // Counts the edit fields, so it equals the number of detail rows only while the dialog has no
    // other edit field.
    return int(findChildren<QLineEdit*>().size());
}

// --- TCHO_Stat

TCHO_Stat::TCHO_Stat(QWidget* parent, const QList<IssBoard>& boards, int amoLang, bool digitsFresh,
                     bool olderBuild, TLinkora* link)
    : QDialog(parent), rows_(ChoRowsFor(boards)), amoLang_(amoLang), digitsFresh_(digitsFresh),
      olderBuild_(olderBuild), link_(link) {
    setObjectName("CHO_Stat");
    setWindowTitle(QStringLiteral("ISS CHO Statistik"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(MakeLabel(this, "Übersicht CHO Statistikdaten"));
    // One extra row holds the headers and one extra column the board, so counter c of board r
    // stands at row r + 1, column c + 1.
    grid_ = new QTableWidget(int(rows_.size()) + 1, kChoCounters + 1, this);
    grid_->setObjectName("GridISS_Statistics");
    FixGrid(grid_);
    grid_->setMouseTracking(true);
    grid_->viewport()->installEventFilter(this);
    for (int c = 0; c <= kChoCounters; ++c)
        grid_->setColumnWidth(c, c == 0 ? 70 : 62);
    // The height is that of ten rows, 180 pixels, whatever the number of boards.
    grid_->setMinimumSize(72 + 62 * kChoCounters + 4, 10 * kRowHeight);
    top->addWidget(grid_);
    auto* row = new QHBoxLayout;
    QPushButton* read = MakeButton(this, "btnReadCHO", "CHO auslesen", "CHO Daten aus der Pexon auslesen");
    QPushButton* reset = MakeButton(this, "btnResetCHO", "Rücksetzen", "CHO Statistkzähler rücksetzen");
    QPushButton* print = MakeButton(this, "btnPrint", "Drucken");
    QPushButton* close = MakeButton(this, "btnClose", "Schließen");
    buttons_ = {read, reset, print, close};
    for (QPushButton* b : std::as_const(buttons_))
        row->addWidget(b);
    top->addLayout(row);
    connect(read, &QPushButton::clicked, this, &TCHO_Stat::ReadChoStatistics);
    connect(reset, &QPushButton::clicked, this, &TCHO_Stat::BtnResetChoClick);
    connect(print, &QPushButton::clicked, this, &TCHO_Stat::BtnPrintClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

QPushButton* TCHO_Stat::Button(const QString& name) const {
    // Searches inside this window only, so btnReadCHO and btnPrint are not mixed up with the
    // overview's buttons of the same names.
    return findChild<QPushButton*>(name);
}

void TCHO_Stat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    opened_ = true;
    TranslateControls(this);
    // Filled before the read, so headers and board numbers already stand there while the counters
    // are fetched. Without boards only the header row is filled.
    fillGrid();
    if (rows_.isEmpty()) {
        ShowMsg("Keine BRQ Boards gefunden!", MessageKind::Information);
        return;
    }
    ReadChoStatistics();
}

void TCHO_Stat::fillGrid() {
    const QStringList headers = ChoHeaders();
    for (int c = 0; c < headers.size(); ++c)
        SetCell(grid_, 0, c, headers[c], true);
    for (int r = 0; r < rows_.size(); ++r) {
        SetCell(grid_, r + 1, 0, "BRQ " + QString::number(rows_[r].board.number), false);
        for (int c = 0; c < kChoCounters; ++c)
            SetCell(grid_, r + 1, c + 1, rows_[r].cells[size_t(c)], false);
    }
}

void TCHO_Stat::setBusy(bool busy) {
    // Unlike the overview, no earlier state is kept: all four buttons are enabled again. Calls
    // must come in pairs, because override cursors are stacked.
    for (QPushButton* b : std::as_const(buttons_))
        b->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TCHO_Stat::ReadChoStatistics() {
    setBusy(true);
    Feedback fb = UserFeedback();
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // function. The counters arrive in rows_, from which fillGrid then draws.
    const IssRunReport report = cordavo::ReadChoStatistics(rows_, amoLang_, link_, fb);
    setBusy(false);
    fillGrid();
    // A complete read without lines shows no message; the filled grid is the answer.
    if (!report.completed || !report.lines.isEmpty())
        ShowMsg(report.lines.join("\r\n"), report.completed ? MessageKind::Warning : MessageKind::Error,
                BtnOk, false);
}

void TCHO_Stat::BtnResetChoClick() {
    setBusy(true);
    Feedback fb = UserFeedback();
    const IssRunReport report = ResetChoCounters(rows_, Program().Iss(), digitsFresh_, amoLang_, link_, fb);
    // After a completed reset the next one from this window passes true; a failed one leaves the
    // flag alone. The grid is not redrawn, so it shows the last values read until the counters are
    // read again.
    if (report.completed) digitsFresh_ = true;
    setBusy(false);
    if (report.completed)
        ShowMsg("CHO Zähler zurückgesetzt.", MessageKind::Information);
    else
        ShowMsg(report.lines.join("\r\n"), MessageKind::Error, BtnOk, false);
}

void TCHO_Stat::BtnPrintClick() {
    const ChoPrint print = ChoPrintFor(rows_, Program().LanguageIndex, DateTimeText(), GetVersionText());
    PrintIssPage(
        parentWidget() ? parentWidget() : this, ChoPageJob(olderBuild_), print.pageText,
        [&print](PageDrawer& d) { LayoutChoPage(d, print); }, ChoTextReport(print));
}

bool TCHO_Stat::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int row = grid_->rowAt(at.y()), column = grid_->columnAt(at.x());
        // The legend explains the counters, so it appears over their headers only and is cleared
        // elsewhere, the board column included.
        grid_->setToolTip(row == 0 && column >= 1 && column <= kChoCounters
                              ? ChoLegend(Program().LanguageIndex)
                              : QString());
    }
    return QDialog::eventFilter(watched, event);
}

void ShowIssOverview(QWidget* owner, NodeSession& session) {
    // exec() returns only after the window has closed, so the form can live on the stack, and
    // session must stay valid for the length of this call.
    TFormISS form(owner, session);
    form.exec();
}

} // namespace cordavo
