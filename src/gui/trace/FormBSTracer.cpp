/*
 * Collects trace elements in a container and sends them to one or all base-station boards of a
 * node. OpenNode has to run first, since it creates the sender and fills the board and port lists.
 * elements_ holds the container, and ShowElements rewrites both the list and the text view from it
 * after a change. SendClicked turns the selections into a request, has it planned, and locks the
 * controls while the sender works. A close during that time is noted in closePending_ and carried
 * out once the send has returned.
 */
#include "gui/trace/FormBSTracer.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "core/trace/BSTraceContainer.h"
#include "gui/base/FieldExitChecks.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/MainWindowItems.h"
#include "gui/base/TranslateControls.h"
#include "gui/trace/TraceListSection.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormBSTracer.h"

#include <QApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace cordavo {

namespace {

constexpr int kPorts = 16;

// Lets a file name be appended directly: "work" becomes "work/", and "work/" stays as it is.
QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

// Without a link of its own the dialog works on the program's shared link, so done has to respect
// a session that others hold on it.
TFormBSTracer::TFormBSTracer(QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormBSTracer>()), link_(link ? link : ProgramLink()),
      workDir_(WithSlash(GetWorkDir())), programDir_(WithSlash(Program().ProgramFolder())),
      separator_(QString::fromLatin1(kTraceListSeparator)) {
    ui->setupUi(this);
    checks_ = new FieldExitChecks(this);
    sections_ << new TraceListSection(BSTraceKind::Mask,
                                      {ui->GrpTracemaske,
                                       ui->CmbTraceMaske,
                                       {ui->EdtMaskTracemaske},
                                       ui->EdtMaskHeadTracemaske,
                                       ui->BtnSaveTracemaske,
                                       ui->BtnDelTracemaske,
                                       ui->BtnUndoTrMaske,
                                       ui->BtnTrMaskeAendern,
                                       ui->BtnImportTrMaskListe,
                                       ui->BtnExportTrMaskListe,
                                       ui->BtnTrMaskUebernehmen},
                                      {TrNoop("Die ausgewählte Tracemaske wirklich löschen?"),
                                       TrNoop("Import Trace-Masken-Liste"), TrNoop("Trace-Masken-Liste")},
                                      this, checks_);
    sections_ << new TraceListSection(BSTraceKind::Request,
                                      {ui->GrpTraceRequest,
                                       ui->CmbTraceRequest,
                                       {ui->EdtMaskTraceRequest},
                                       ui->EdtMaskHeadTraceRequest,
                                       ui->BtnSaveTraceRequest,
                                       ui->BtnDelTraceRequest,
                                       ui->BtnUndoTrRequest,
                                       ui->BtnTrRequestAendern,
                                       ui->BtnImportTrReqListe,
                                       ui->BtnExportTrReqListe,
                                       ui->BtnTrReqUebernehmen},
                                      {TrNoop("Den ausgewählten Trace Request wirklich löschen?"),
                                       TrNoop("Import Trace-Request-Liste"), TrNoop("Trace-Request-Liste")},
                                      this, checks_);
    // This kind has two mask fields, which is why the sections take a list of them; the other two
    // pass a list with one entry.
    sections_ << new TraceListSection(BSTraceKind::TransparentData,
                                      {ui->GrpTransData,
                                       ui->CmbTransData,
                                       {ui->EdtMaskTransData1, ui->EdtMaskTransData2},
                                       ui->EdtMaskHeadTransData,
                                       ui->BtnSaveTransData,
                                       ui->BtnDelTransData,
                                       ui->BtnUndoTransData,
                                       ui->BtnTransDataAendern,
                                       ui->BtnImportTransData,
                                       ui->BtnExportTransData,
                                       ui->BtnTransDataUebernehmen},
                                      {TrNoop("Die ausgewählten transparenten Daten wirklich löschen?"),
                                       TrNoop("Import Transparente-Daten-Liste"),
                                       TrNoop("Transparente-Daten-Liste")},
                                      this, checks_);

    // Both signals are needed: currentRowChanged follows the keyboard and code, while itemClicked
    // also comes for a click on the row that is already current.
    connect(ui->LstMaskenContainer, &QListWidget::itemClicked, this, [this] { ElementClicked(); });
    connect(ui->LstMaskenContainer, &QListWidget::currentRowChanged, this, [this] { ElementClicked(); });
    connect(ui->BtnUp, &QToolButton::clicked, this, [this] { MoveElement(-1); });
    connect(ui->BtnDown, &QToolButton::clicked, this, [this] { MoveElement(1); });
    connect(ui->BtnClear, &QPushButton::clicked, this, [this] { RemoveElement(); });
    connect(ui->EdtRufnummer, &QLineEdit::textChanged, this, [this](const QString& t) { NumberChanged(t); });
    // The board combo starts with "Alle" and the location combo does not, so their rows differ by
    // one: board row 3 belongs to location row 2, and "Alle" clears the location. activated comes
    // just from the user, so the two handlers do not set each other off.
    connect(ui->CmbBRQ, &QComboBox::activated, this,
            [this](int i) { ui->CmbLage->setCurrentIndex(i >= 1 ? i - 1 : -1); });
    connect(ui->CmbLage, &QComboBox::activated, this, [this](int j) { ui->CmbBRQ->setCurrentIndex(j + 1); });
    connect(ui->btnGenerate, &QPushButton::clicked, this, [this] { SendClicked(); });
    // SendClicked enables this button for the length of a send. The sender does not exist before
    // OpenNode, hence the test.
    connect(ui->BtnAbort, &QPushButton::clicked, this, [this] {
        if (sender_) sender_->RequestAbort();
    });
    connect(ui->BtnSaveLog, &QPushButton::clicked, this, [this] { SaveProtocol(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The base-station overview comes with its own window, opened through the opener set.
    ui->BtnBSUebersicht->setEnabled(false);
    connect(ui->BtnBSUebersicht, &QPushButton::clicked, this, [this] {
        if (overviewOpener_) overviewOpener_(this);
    });
    // Without the developer switch the offline box is hidden and also unchecked, so a preset in
    // the form cannot take effect.
    const bool developer = Program().IsSwitchSet(Switch::Developer);
    ui->ChkOffline->setVisible(developer);
    if (!developer) ui->ChkOffline->setChecked(false);
    ui->EdtRufnummer->setMaxLength(kTraceNumberDigits);
}

TFormBSTracer::~TFormBSTracer() = default;

// False means that the boards could not be read. The error has been shown by then, and the rest of
// the dialog is set up all the same, with empty board lists instead of those of an earlier node.
bool TFormBSTracer::OpenNode(const QString& nodeFolder) {
    nodeFolder_ = nodeFolder;
    sender_ = std::make_unique<BSTraceSender>(nodeFolder, workDir_, link_);
    for (TraceListSection* section : sections_)
        section->Open();
    elements_.clear();
    ShowElements(-1);
    ui->EdtRufnummer->clear();
    ui->EdtRufNrContainer->clear();
    ui->btnGenerate->setEnabled(false);
    // ShowElements blocks the list's signals, so ElementClicked does not run and these buttons
    // have to be set here.
    ui->BtnUpDown->setEnabled(false);
    ui->BtnClear->setEnabled(false);
    ui->CmbPort->clear();
    // "Alle" takes row 0, so port 5 stands in row 6; SendClicked subtracts one and gets -1 for
    // "Alle".
    ui->CmbPort->addItem(Translate("Alle"));
    for (int port = 0; port < kPorts; ++port)
        ui->CmbPort->addItem(QString::number(port));
    ui->CmbPort->setCurrentIndex(0);
    ui->BtnSaveLog->setEnabled(false);
    ui->BtnAbort->setEnabled(false);
    const Result<QList<BSTraceBoard>> boards = TraceBoards(nodeFolder);
    FillBoards(boards ? boards.Value() : QList<BSTraceBoard>());
    if (!boards) {
        ShowMsg(Translate("Datenbankfehler") + QStringLiteral("\r\n") + boards.Error(), MessageKind::Error,
                BtnOk, false);
        return false;
    }
    return true;
}

// boards_ must keep the order of the combo rows, because SendClicked finds the board by its row.
// An empty list leaves both combos without entries, even without "Alle".
void TFormBSTracer::FillBoards(const QList<BSTraceBoard>& boards) {
    boards_ = boards;
    ui->CmbBRQ->clear();
    ui->CmbLage->clear();
    if (boards.isEmpty()) return;
    ui->CmbBRQ->addItem(Translate("Alle"));
    for (const BSTraceBoard& board : boards) {
        ui->CmbBRQ->addItem(QString::number(board.number));
        ui->CmbLage->addItem(board.location);
    }
    // "Alle" has no single location, so the location combo starts without a selection.
    ui->CmbBRQ->setCurrentIndex(0);
    ui->CmbLage->setCurrentIndex(-1);
}

void TFormBSTracer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TranslateControls(this);
    ui->CmbBRQ->setFocus();
}

void TFormBSTracer::UndoFollowsSave() {
    for (TraceListSection* section : sections_)
        section->UndoFollowsSave();
}

// --- The container ---

QStringList TFormBSTracer::ElementNames() const {
    QStringList names;
    for (const Element& e : elements_)
        names << e.name;
    return names;
}

QStringList TFormBSTracer::ElementLines() const {
    QStringList lines;
    for (const Element& e : elements_)
        lines << e.line;
    return lines;
}

// Signals are blocked so that clearing and refilling do not run ElementClicked on half-built rows.
// Callers therefore update the buttons themselves where the selection or the number of elements
// changes.
void TFormBSTracer::ShowElements(int selected) {
    ui->LstMaskenContainer->blockSignals(true);
    ui->LstMaskenContainer->clear();
    ui->LstMaskenContainer->addItems(ElementNames());
    ui->LstMaskenContainer->setCurrentRow(selected);
    ui->LstMaskenContainer->blockSignals(false);
    ui->MemDatenContainer->setPlainText(ElementLines().join(u'\n'));
}

void TFormBSTracer::AddElement(const QString& name, const QString& line) {
    elements_.append({name, line});
    // The current row is read before the list is cleared, so the selection stays where it was.
    ShowElements(ui->LstMaskenContainer->currentRow());
    ui->btnGenerate->setEnabled(true);
    // The log shown belongs to a send of the former container, so it is cleared and can no longer
    // be saved.
    ui->StatusMemo->clear();
    ui->BtnSaveLog->setEnabled(false);
    ui->BtnAbort->setEnabled(false);
}

// Moving needs a selected row and at least two elements; removing needs just the selected row.
void TFormBSTracer::ElementClicked() {
    const bool chosen = ui->LstMaskenContainer->currentRow() >= 0;
    ui->BtnUpDown->setEnabled(chosen && elements_.size() >= 2);
    ui->BtnClear->setEnabled(chosen && !elements_.isEmpty());
}

// A step of -1 moves up and 1 moves down; a move past either end is ignored. The selection goes
// along with the element, so repeated clicks carry the same one further.
void TFormBSTracer::MoveElement(int step) {
    const int row = ui->LstMaskenContainer->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= elements_.size()) return;
    elements_.swapItemsAt(row, to);
    ShowElements(to);
}

void TFormBSTracer::RemoveElement() {
    const int row = ui->LstMaskenContainer->currentRow();
    if (row < 0 || row >= elements_.size()) return;
    elements_.removeAt(row);
    // The row above is selected next: removing row 2 selects row 1, and removing row 0 selects the
    // new row 0. An emptied container has no selection.
    ShowElements(elements_.isEmpty() ? -1 : qMax(row - 1, 0));
    ui->btnGenerate->setEnabled(!elements_.isEmpty());
    ElementClicked();
}

void TFormBSTracer::NumberChanged(const QString& text) {
    if (text.isEmpty()) {
        ui->EdtRufNrContainer->clear();
        return;
    }
    // A sign passes as a number but cannot be coded digit by digit: refused as it is typed.
    if (const QString fault = CallNumberFault(text); !fault.isEmpty()) {
        // The refused text stays in the edit field, and the coded display keeps what it showed
        // before.
        ShowMsg(fault, MessageKind::Error, BtnOk, false);
        return;
    }
    ui->EdtRufNrContainer->setText(CallNumberDisplay(text));
}

// --- Sending ---

void TFormBSTracer::SetSendControls(bool enabled) {
    // The states are worked out anew from the container instead of being saved and restored: with
    // a single element, sending is possible again after a run but moving is not.
    ui->btnGenerate->setEnabled(enabled && !elements_.isEmpty());
    for (TraceListSection* section : sections_)
        section->SetUsable(enabled);
    ui->BtnUpDown->setEnabled(enabled && elements_.size() >= 2 && ui->LstMaskenContainer->currentRow() >= 0);
    ui->BtnClear->setEnabled(enabled && ui->LstMaskenContainer->currentRow() >= 0);
    ui->CmbBRQ->setEnabled(enabled);
    ui->CmbLage->setEnabled(enabled);
    ui->CmbPort->setEnabled(enabled);
}

void TFormBSTracer::SendClicked() {
    // sending_ stops a second start while the first still runs, and there is no sender before
    // OpenNode.
    if (sending_ || !sender_) return;
    BSTraceSendRequest request;
    const int board = ui->CmbBRQ->currentIndex();
    // Row 0 is "Alle" and row n is boards_[n - 1], so row 2 sends to the second board. With no row
    // selected the request keeps its defaults, and PlanTraceSend gets it that way.
    if (board == 0) {
        request.boards = BSTraceSendRequest::Boards::All;
    } else if (board > 0 && board <= boards_.size()) {
        request.boards = BSTraceSendRequest::Boards::One;
        request.board = boards_[board - 1].number;
    }
    if (const int port = ui->CmbPort->currentIndex(); port >= 0) request.port = port - 1;
    request.callNumber = ui->EdtRufnummer->text();
    request.elementLines = ElementLines();
    request.offline = ui->ChkOffline->isVisible() && ui->ChkOffline->isChecked();
    // Planned before anything is locked or cleared, so a refused request leaves the controls and
    // the last log as they were.
    const Result<BSTracePlan> plan = PlanTraceSend(request);
    if (!plan) {
        ShowMsg(plan.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->StatusMemo->clear();
    ui->BtnAbort->setEnabled(true);
    SetSendControls(false);
    // Must be set before Send, because done tests it when the user closes the window during the
    // run.
    sending_ = true;
    Feedback fb = UserFeedback();
    lastSend_ = sender_->Send(plan.Value(), fb,
                              [this](const QString& line) { ui->StatusMemo->appendPlainText(line); });
    QApplication::restoreOverrideCursor();
    // Has to be cleared before the pending close below, since done would otherwise put the close
    // off again.
    sending_ = false;
    SetSendControls(true);
    ui->BtnAbort->setEnabled(false);
    // A run that did not finish leaves the button as it was.
    if (lastSend_.finished) ui->BtnSaveLog->setEnabled(true);
    if (const MainWindowRef main(this); main) main->BringToFront();
    // Carries out the close that done put off during the send.
    if (closePending_) {
        closePending_ = false;
        done(QDialog::Rejected);
    }
}

void TFormBSTracer::SaveProtocol() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Protokoll speichern");
    request.directory = workDir_;
    request.filter = Translate("Textdateien") + QStringLiteral(" (*.txt);;") + Translate("Alle Dateien") +
                     QStringLiteral(" (*)");
    QString file = Ui().ChooseFile(request);
    if (file.isEmpty()) return;
    // A name without a suffix gets one: "trace" becomes "trace.txt", while "trace.log" is kept.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
    QString text = ui->StatusMemo->toPlainText();
    // The memo separates lines with a single line feed. The last line end is added after the
    // replacement, so its own line feed is not converted a second time.
    text.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    // QSaveFile replaces the target in commit, so a failed open or a short write leaves an
    // existing file unchanged. All three steps end in the same message.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        ShowMsg(IoErrorText(101) + QStringLiteral("\r\n") + file, MessageKind::Error, BtnOk, false);
}

void TFormBSTracer::ShowHelp() {
    auto* help = new THelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

// Cancel, Escape and the window's close button all arrive here, because QDialog's reject calls
// done.
void TFormBSTracer::done(int result) {
    // Closing while the container goes out: the send ends after the board it is at, then the window closes.
    if (sending_) {
        closePending_ = true;
        if (sender_) sender_->StopAll();
        return;
    }
    // The main window knows whether a session is meant to stay open; without one the link's own
    // flag decides. A held session is left alone, otherwise it is released first and the link then
    // switched off.
    const MainWindowRef main(this);
    const bool held = main ? main->PbxSessionOpen() : link_->SessionHeld;
    if (!held && link_->Active) {
        link_->ReleaseSession();
        link_->SetActive(false);
    }
    QDialog::done(result);
}

// An empty function switches the button off again, so the button is enabled exactly when there is
// something to open.
void TFormBSTracer::SetOverviewOpener(std::function<void(QWidget* tracer)> opener) {
    overviewOpener_ = std::move(opener);
    ui->BtnBSUebersicht->setEnabled(bool(overviewOpener_));
}

// Runs modally and returns when the dialog is closed. The result of OpenNode is not needed here:
// its error has already been shown, and the dialog opens without boards.
void ShowBSTracer(QWidget* owner, const QString& nodeFolder,
                  std::function<void(QWidget* tracer)> overviewOpener) {
    TFormBSTracer tracer(owner);
    tracer.OpenNode(nodeFolder);
    tracer.SetOverviewOpener(std::move(overviewOpener));
    tracer.exec();
}

} // namespace cordavo
