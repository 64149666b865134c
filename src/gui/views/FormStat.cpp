/*
 * Shows the stored counters of one board and its base stations, resets them through a batch run by
 * a child AMO window, and prints or exports them. FormShow reads the node into node_ and fills
 * both board boxes. ShowBRQ then derives view_ from the chosen board, and GetBSIDs and ShowBSStat
 * display what view_ holds, so ShowBRQ has to run before them. Print and export read the controls
 * back through Sheet, so a job over all boards selects each board in turn. While a reset or a
 * print runs, a flag keeps the dialog from closing.
 */
#include "gui/views/FormStat.h"

#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/BoardStateQuery.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "core/views/ListFile.h"
#include "gui/base/FormPrintStatus.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/MainWindowItems.h"
#include "gui/base/PagePrinter.h"
#include "gui/base/TranslateControls.h"
#include "gui/link/FormAMO.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormStat.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTimer>

namespace cordavo {

namespace {

// Interval of the reset lock-out timer. Timer1Timer stops it on the second tick, so it runs for at
// most 2 x 65,000 ms, or 130 seconds.
constexpr int kTimerMs = 65000;
const char* const kSavePathSection = "SavePath";
const char* const kSavePathKey = "Statovw";

// The hourglass while the window reads or resets.
struct BusyCursor {
    // Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
    // keeps them matched on early returns and exceptions too.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// Only the path and the read-only flag are taken from the session; the reference itself is not
// kept. Data is read later, in FormShow, when the window is shown.
TFormStat::TFormStat(const NodeSession& session, QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormStat>()), folder_(session.Path()),
      readOnly_(session.ReadOnly()), link_(link ? link : ProgramLink()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->ComboBoxFP->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    ui->GridBSStat->verticalHeader()->hide();
    ui->GridBSStat->verticalHeader()->setDefaultSectionSize(18);
    ui->GridBSStat->horizontalHeader()->setFixedHeight(36);
    ui->GridBSStat->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // activated fires on a user's choice only, not on setCurrentIndex. The two board boxes can
    // therefore set each other from code without calling the handlers in a circle.
    connect(ui->ComboBoxBRQ, &QComboBox::activated, this, [this] { ComboBoxBRQChange(); });
    connect(ui->CmbLage, &QComboBox::activated, this, [this] { CmbLageChange(); });
    // All six buttons share one handler; the captured pointer tells ResetstatClick which counters
    // and which scope are meant.
    for (QPushButton* b : {ui->ResetBRQ, ui->BtnResBRQAll, ui->Resetstat, ui->BtnResBSAll,
                           ui->btnCHOStatistics, ui->btnCHOStatisticsNode})
        connect(b, &QPushButton::clicked, this, [this, b] { RunCommand([this, b] { ResetstatClick(b); }); });
    connect(ui->BtnPrint, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnPrintClick(); }); });
    connect(ui->BtnPrintAll, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnPrintAllClick(); }); });
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    // Fixed for the window's lifetime. Headers, widths, the board view and the grid loops all use
    // this count, so they must agree on it.
    columns_ = StatGridColumns(Program().Profile().IsOlderBuild());
    if (Program().Profile().IsOlderBuild()) resize(779, 562);
}

TFormStat::~TFormStat() = default;

TFormAMO* TFormStat::Runner() const {
    return runner_;
}

void TFormStat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. They must not reload the node and throw the user's selection back to the first
    // board.
    if (!event->spontaneous()) FormShow();
}

void TFormStat::FormShow() {
    Timer1->stop();
    resetTickCount_ = 0;
    // The setting can switch the reset buttons off and counts as on when absent. SetResetButtons
    // additionally keeps them off for a read-only node.
    SetResetButtons(Program().Settings().ReadBool("Sync", "Resetstat", true));
    ui->ComboBoxBRQ->clear();
    ui->ComboBoxFP->clear();
    ui->CmbLage->clear();
    try {
        node_ = ReadStatisticsNode(folder_);
    } catch (const StoreError&) {
        // After a failed read the window continues with an empty node, so the steps below find no
        // boards instead of leftovers from an earlier showing.
        node_ = StatisticsNode();
        ShowMsg(Translate("Datenbankfehler!"), MessageKind::Error, BtnOk, false);
    }
    // Both boxes are filled in the same order, so one index means the same board in each. ShowBRQ
    // and CmbLageChange rely on this when they copy the index across.
    for (const StatBoardRow& b : std::as_const(node_.boards)) {
        ui->ComboBoxBRQ->addItem(b.krmb);
        ui->CmbLage->addItem(b.Position());
    }
    ui->ComboBoxBRQ->setCurrentIndex(0);
    // This compares text, not numbers: "1" and an empty text give false, while "2" and "10" give
    // true, since "10" continues beyond the equal first character.
    const bool cho = node_.qmxText > "1";
    for (QWidget* w :
         {static_cast<QWidget*>(ui->lblReset), static_cast<QWidget*>(ui->edtReset),
          static_cast<QWidget*>(ui->lblCHOReset), static_cast<QWidget*>(ui->edtCHOReset),
          static_cast<QWidget*>(ui->btnCHOStatistics), static_cast<QWidget*>(ui->btnCHOStatisticsNode)})
        w->setVisible(cho);
    const bool developer = Program().IsSwitchSet(Switch::Developer);
    ui->ckOffline->setVisible(developer);
    // A hidden box must not stay checked, or resets would silently be built without being sent.
    if (!developer) ui->ckOffline->setChecked(false);
    // Order matters: changelabels sets the grid's columns, ShowBRQ fills view_, and the two calls
    // after it only display view_.
    changelabels();
    ShowBRQ();
    GetBSIDs();
    ShowBSStat();
    TranslateControls(this);
}

void TFormStat::changelabels() {
    headers_ = StatGridHeaders(columns_, node_.qmxText, Translate("Startzeitpunkt"));
    widths_ = StatGridWidths(columns_, node_.qmxText);
    QTableWidget* grid = ui->GridBSStat;
    grid->setColumnCount(columns_);
    QStringList shown;
    // The grid gets the headers broken into lines, while headers_ keeps them unbroken for Sheet.
    for (const QString& h : std::as_const(headers_))
        shown << StatHeaderLines(h).join('\n');
    grid->setHorizontalHeaderLabels(shown);
    // Two bold lines of the grid's narrow columns fit in a size below the window's.
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.8);
    grid->horizontalHeader()->setFont(bold);
    for (int c = 0; c < columns_; ++c) {
        // A width of 0 marks a column to hide. It stays in the grid, so column numbers still match
        // headers_, widths_ and the cells of view_.rows.
        grid->setColumnHidden(c, widths_[c] == 0);
        if (widths_[c] > 0) grid->setColumnWidth(c, widths_[c]);
    }
}

void TFormStat::ShowBRQ() {
    // The board is looked up by its text in the box, not by index. The result stays in view_ for
    // the base station list, the grid and Sheet until the next call.
    view_ = ShowBoardStatistics(node_, ui->ComboBoxBRQ->currentText(), columns_);
    QLineEdit* counters[] = {ui->BRQ1, ui->BRQ2, ui->BRQ3, ui->BRQ4};
    for (int i = 0; i < 4; ++i)
        counters[i]->setText(view_.counters[size_t(i)]);
    ui->edtReset->setText(view_.reset);
    // Unlike the other fields, this one keeps its previous text when the board is not found.
    if (view_.found) ui->edtRequest->setText(view_.request);
    ui->edtCHOReset->setText(view_.choReset);
    ui->CmbLage->setCurrentIndex(ui->ComboBoxBRQ->currentIndex());
}

void TFormStat::GetBSIDs() {
    ui->ComboBoxFP->clear();
    ui->ComboBoxFP->addItems(view_.baseStations);
    ui->ComboBoxFP->setCurrentIndex(0);
}

void TFormStat::ShowBSStat() {
    fillGrid();
}

void TFormStat::fillGrid() {
    QTableWidget* grid = ui->GridBSStat;
    // Shrinking the row count deletes surplus rows with their cells. Remaining cells are reused
    // below, and only missing ones are created; the grid owns them.
    grid->setRowCount(int(view_.rows.size()));
    for (int r = 0; r < view_.rows.size(); ++r)
        for (int c = 0; c < columns_; ++c) {
            auto* cell = grid->item(r, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                grid->setItem(r, c, cell);
            }
            // value(c) yields an empty text beyond the end of a short row, so a reused cell is
            // blanked rather than left with the previous board's value.
            cell->setText(view_.rows[r].value(c));
        }
}

void TFormStat::ComboBoxBRQChange() {
    const BusyCursor busy;
    ShowBRQ();
    GetBSIDs();
    ShowBSStat();
}

void TFormStat::CmbLageChange() {
    // The position is only another way to pick a board: its index is carried over and the normal
    // board change does the rest.
    ui->ComboBoxBRQ->setCurrentIndex(ui->CmbLage->currentIndex());
    ComboBoxBRQChange();
}

// Used by the loops that print or export all boards. It changes the visible selection, so the last
// board stays selected afterwards.
void TFormStat::selectBoard(int index) {
    ui->ComboBoxBRQ->setCurrentIndex(index);
    ShowBRQ();
    GetBSIDs();
    ShowBSStat();
}

void TFormStat::SetResetButtons(bool enable) {
    for (QPushButton* b : {ui->ResetBRQ, ui->BtnResBRQAll, ui->Resetstat, ui->BtnResBSAll,
                           ui->btnCHOStatistics, ui->btnCHOStatisticsNode})
        b->setEnabled(enable && !readOnly_);
}

// The lock-out only keeps a second reset from being started by accident; the run's end gives the buttons
// back.
void TFormStat::Timer1Timer() {
    if (++resetTickCount_ >= 2) Timer1->stop();
}

void TFormStat::ResetstatClick(QPushButton* sender) {
    // Message boxes and the run can process events, so another click may arrive while a reset is
    // still under way; it is dropped here.
    if (resetting_ || !sender) return;
    const StatResetKind kind = sender == ui->ResetBRQ || sender == ui->BtnResBRQAll ? StatResetKind::Board
                               : sender == ui->Resetstat || sender == ui->BtnResBSAll
                                   ? StatResetKind::BaseStations
                                   : StatResetKind::Cho;
    // The second button of each pair covers the whole node, the first only the selected board.
    const bool nodeWide =
        sender == ui->BtnResBRQAll || sender == ui->BtnResBSAll || sender == ui->btnCHOStatisticsNode;
    const QString title = ui->GrpReset->title() + " " + sender->text();
    QString shortTitle = title;
    const QString nodeWord = Translate("Knoten");
    // Cuts the node word and the one character before it. In "Zähler Knoten BRQ" the word is at 7,
    // so left(6) and mid(13) give "Zähler BRQ". A word at position 0 has no character before it,
    // and the title then stays whole.
    if (const qsizetype at = title.indexOf(nodeWord, 0, Qt::CaseInsensitive); at > 0)
        shortTitle = title.left(at - 1) + title.mid(at + nodeWord.size());
    const bool offline = ui->ckOffline->isChecked();

    resetting_ = true;
    SetResetButtons(false);
    resetTickCount_ = 0;
    Timer1->start();
    // The window can be destroyed while the query or the run processes events. After each of them
    // self is tested before any member is touched again.
    const QPointer<TFormStat> self(this);
    // Whatever the run's path, the buttons come back when it ends.
    struct Release {
        TFormStat* w;
        QPointer<TFormStat> self;
        // Runs on every return below. If the window is gone it touches nothing; otherwise closing
        // is allowed again, and the buttons return unless the node is read-only.
        ~Release() {
            if (!self) return;
            w->resetting_ = false;
            w->Timer1->stop();
            w->SetResetButtons(true);
        }
    } release{this, self};

    {
        const BusyCursor busy;
        // Offline skips the query here and the run further down, but the batch is still built and
        // written.
        if (!offline) {
            Feedback fb = UserFeedback();
            BoardStateRequest query;
            query.nodeFolder = folder_;
            query.amoLang = node_.amoLanguage;
            // The connection stays open for the reset run that follows; done() deals with it when
            // the window closes.
            query.keepConnection = true;
            query.link = link_;
            const CommandResult states = QueryBoardStates(query, fb);
            if (!self) return;
            if (!states) {
                ShowMsg(states.Error() + "\r\n" + Translate("Es wurde kein Rücksetzbefehl gesendet."),
                        MessageKind::Warning, BtnOk, false);
                return;
            }
        }
        try {
            node_ = ReadStatisticsNode(folder_); // the states the query stored
        } catch (const StoreError& e) {
            ShowMsg(Translate("Datenbankfehler!") + "\r\n" + e.Message(), MessageKind::Error, BtnOk, false);
            return;
        }
    }
    // Declared at method level, so it lives through writing the work files, the run that reads
    // them and the result display.
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        return;
    }
    StatResetRequest request;
    request.kind = kind;
    // An empty board name stands for the whole node.
    request.board = nodeWide ? QString() : ui->ComboBoxBRQ->currentText();
    request.templateFile = TemplateSet(node_.pexonVersion, node_.qmxVersion, node_.amoLanguage)
                               .File(StatResetTemplate(kind), false);
    request.workDir = GetWorkDir();
    request.shortTitle = shortTitle;
    const Result<StatResetBatch> built = BuildStatResetBatch(node_, request);
    if (!built) {
        ShowMsg(built.Error() + "\r\n" + Translate("Es wurde kein Rücksetzbefehl gesendet."),
                MessageKind::Error, BtnOk, false);
        return;
    }
    const StatResetBatch& batch = built.Value();
    const CommandResult written = WriteStatResetBatch(batch, GetWorkDir() + kTempBatchFile, nodeWide);
    if (!written) {
        ShowMsg(written.Error() + "\r\n" + Translate("Es wurde kein Rücksetzbefehl gesendet."),
                MessageKind::Error, BtnOk, false);
        return;
    }
    TBatchRunReport report;
    bool ran = false;
    // With an empty batch or offline, ran stays false and the report stays untouched; the result
    // is then built from the batch alone.
    if (batch.Written() > 0 && !offline) {
        ran = runReset(batch, nodeWide, kind, report);
        if (!self) return;
    }
    lastReset_ = StatResetResult(batch, title, ran, report);
    if (lastReset_.lines.isEmpty()) {
        ShowMsg(lastReset_.caption, MessageKind::Information, BtnOk, false);
    } else {
        Ui().ShowList(lastReset_.caption, lastReset_.lines);
    }
    if (runner_) runner_->raise();
}

bool TFormStat::runReset(const StatResetBatch& batch, bool nodeWide, StatResetKind kind,
                         TBatchRunReport& report) {
    // The AMO window is created once and reused by later resets. Should it be deleted in between,
    // the QPointer turns null and a new one is made.
    if (!runner_) runner_ = new TFormAMO(this, link_);
    TFormAMO* runner = runner_;
    const QPointer<TFormStat> self(this);
    runner->Data_Sync = StatResetSyncCode(kind);
    runner->setWindowState(Qt::WindowNoState);
    runner->resize(width() / 2, runner->height());
    runner->move(runner->x(), y());
    runner->setWindowTitle("AMO   " +
                           Translate("Rücksetzen aktiv - Prüfe positive SYNC-Antworten - Bitte warten"));
    // The runner's controls are found by object name; one that does not exist is simply skipped.
    if (auto* memo = runner->findChild<QPlainTextEdit*>("MemoPexon")) memo->clear();
    runner->AsBatch = true;
    runner->show();
    runner->raise();
    if (auto* stop = runner->findChild<QPushButton*>("BtnStop")) stop->setEnabled(true);
    if (auto* file = runner->findChild<QPushButton*>("BtnAMOFile")) file->setEnabled(false);
    if (auto* polling = runner->findChild<QCheckBox*>("CbxPolling")) polling->setChecked(true);
    auto* macro = runner->findChild<QCheckBox*>("CBxStapelAlsMakro");
    bool ran = false;
    // A single board's batch is executed directly, while a node-wide one is started as a macro
    // that calls the batch file.
    if (!nodeWide) {
        if (macro) macro->setChecked(false);
        ran = runner->ExecuteTempBatch() == kAnswerCompleted;
        if (!self) return false;
        if (runner_) report = runner_->LastReport();
        // An incomplete run still counts as run once something was sent, so the result reflects
        // commands that already went out.
        ran = ran || report.Sent > 0;
    } else {
        const QString workDir = GetWorkDir();
        const QString marker = workDir + kMacroEndMarkerFile;
        // The marker's presence after the run is read as the macro having reached its end, so one
        // from an earlier run is removed first. If that fails, the user is asked to acknowledge at
        // the end.
        const bool oldMarkerStays = QFile::exists(marker) && !QFile::remove(marker);
        if (macro) macro->setChecked(true);
        if (!WriteMacroCall(workDir + kMacroCallFile, BackslashToSlash(workDir + kTempBatchFile))) {
            ShowMsg(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + workDir + kMacroCallFile,
                    MessageKind::Error, BtnOk, false);
            return false;
        }
        runner->ExecuteMacroFile(workDir + kMacroCallFile, workDir + kRunLogFile);
        if (!self) return false;
        if (runner_) {
            ran = runner_->MacroStarted();
            report = runner_->LastReport();
            // Fills gaps in the macro report from the batch. With 12 lines written, a Total of 0
            // becomes 12, and a Sent of 0 becomes 12 only if the end marker exists.
            if (ran && report.Total == 0) report.Total = batch.Written();
            // The server ran the macro to its end marker: every line went out.
            if (ran && QFile::exists(marker) && report.Sent == 0) report.Sent = batch.Written();
        }
        if (oldMarkerStays) {
            QString text = Translate("Nach Ablauf des AMO-Stapels quittieren.");
            ShowMsg(text, MessageKind::Information, BtnOk, false);
        }
    }
    if (runner_) {
        runner_->setWindowTitle("AMO");
        runner_->close();
    }
    Q_UNUSED(batch);
    return ran;
}

StatisticsSheet TFormStat::Sheet() const {
    StatisticsSheet s;
    s.board = ui->ComboBoxBRQ->currentText();
    s.position = ui->CmbLage->currentText();
    s.boardCaption = ui->LblBRQNr->text();
    s.positionCaption = ui->LblBRQLage->text();
    // captions and values run in parallel: seven entries each, where entry i of one belongs to
    // entry i of the other. Keep both lists in the same order.
    s.captions = {ui->LabelBRQ1->text(),  ui->LabelBRQ2->text(), ui->LabelBRQ3->text(),
                  ui->LabelBRQ4->text(),  ui->lblReset->text(),  ui->LblRequest->text(),
                  ui->lblCHOReset->text()};
    s.values = {ui->BRQ1->text(),     ui->BRQ2->text(),       ui->BRQ3->text(),       ui->BRQ4->text(),
                ui->edtReset->text(), ui->edtRequest->text(), ui->edtCHOReset->text()};
    // The header row comes first, so a board with 12 rows gives a grid of 13. Hidden columns are
    // included and carry width 0 in widths.
    s.grid << headers_;
    s.grid << view_.rows;
    s.widths = widths_;
    return s;
}

QStringList TFormStat::ExportBoardStatistics() const {
    return BoardStatisticsExportLines(Sheet(), Program().LanguageIndex);
}

CommandResult TFormStat::PrintBoardStatistics(PageDrawer& drawer, const QString& nodeName) {
    StatisticsPrintHeader header;
    header.nodeName = nodeName;
    header.printedAt = QDateTime::currentDateTime().toString("dd.MM.yyyy hh:mm");
    header.versionText = GetVersionText();
    header.languageIndex = Program().LanguageIndex;
    const StatisticsSheet sheet = Sheet();
    TFormPrintStatus status(this);
    status.Text()->setText(sheet.board);
    status.show();
    status.move(x() + (width() - status.width()) / 2, y() + 200);
    // Paints the status window at once instead of waiting for the event loop, which does not get
    // control before the job below starts.
    status.repaint();
    // The cordavo:: prefix is needed because this method has the same name as the free function
    // and would hide it.
    return RunPrintJob(drawer, BoardStatisticsJob(Program().Profile().IsOlderBuild()),
                       [&](PageDrawer& d) { cordavo::PrintBoardStatistics(d, sheet, header); });
}

void TFormStat::BtnPrintClick() {
    print(false);
}

void TFormStat::BtnPrintAllClick() {
    print(true);
}

void TFormStat::print(bool all) {
    const QString nodeName = PrintNodeName(folder_);
    const PrintTarget target = AskPrintTarget(Translate("Datei ..."));
    if (target == PrintTarget::Cancel) return;
    if (target == PrintTarget::File) {
        exportTo(all);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrintDialog(printer, this, false)) return;
    printing_ = true;
    QtPageDrawer drawer(printer);
    CommandResult done;
    if (all) {
        // One drawer serves all boards, so they form a single print document. The first failure
        // ends the loop and is the one reported.
        for (int i = 0; i < ui->ComboBoxBRQ->count() && done; ++i) {
            selectBoard(i);
            done = PrintBoardStatistics(drawer, nodeName);
        }
    } else {
        done = PrintBoardStatistics(drawer, nodeName);
    }
    // Finish is called even after a failure, but its error is taken only if everything before it
    // succeeded, so the first cause is not overwritten.
    if (!drawer.Finish() && done) done = CommandResult::Failure(drawer.ErrorText());
    printing_ = false;
    ReportFailure(done);
}

void TFormStat::exportTo(bool all) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Speichern");
    const QString saved = Program().Settings().ReadString(kSavePathSection, kSavePathKey);
    request.directory = saved.isEmpty() ? GetWorkingDir() : saved;
    request.filter = Translate("Alle Dateien") + " (*)";
    const QString name = Ui().ChooseFile(request);
    if (name.isEmpty()) return;
    // Remembered as soon as a name is chosen, so the next export starts in this folder even if
    // writing fails.
    Program().Settings().WriteString(kSavePathSection, kSavePathKey,
                                     WithTrailingSlash(QFileInfo(name).absolutePath()));
    QStringList lines;
    if (all) {
        for (int i = 0; i < ui->ComboBoxBRQ->count(); ++i) {
            // ExportBoardStatistics reads the visible controls, so each board must be shown before
            // its lines are appended to the common list.
            selectBoard(i);
            lines << ExportBoardStatistics();
        }
    } else {
        lines = ExportBoardStatistics();
    }
    ReportFailure(WriteListFile(name, lines));
}

void TFormStat::closeEvent(QCloseEvent* event) {
    // Covers the window's own close button. OK and Escape reach done() without a close event, so
    // the same test is repeated there.
    if (printing_ || resetting_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormStat::done(int result) {
    if (printing_ || resetting_) return;
    // The reset's board-state query kept the link; it goes unless the user holds the session.
    ReleaseLinkUnlessHeld(this, *link_);
    QDialog::done(result);
}

void ShowStatistics(QWidget* owner, NodeSession& session) {
    // No link is passed, so the constructor uses the program's own. exec() blocks until the dialog
    // closes, which keeps this local object alive long enough.
    TFormStat window(session, owner);
    window.exec();
}

} // namespace cordavo
