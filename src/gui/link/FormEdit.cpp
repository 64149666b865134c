/*
 * Edits one batch file as plain text. Showing the window empties the editor and arms a flag; the
 * first paint or a zero timer, whichever comes first, then opens the file dialog. The file name
 * and the document's modified flag are the state shared by open, save and new: both change after
 * the disk work has succeeded, so a failure leaves text and name as they were. Opening, starting
 * anew and closing pass through the same question about unsaved changes. The text is held with LF
 * between lines and written as UTF-8 with CRLF.
 */
#include "gui/link/FormEdit.h"

#include "core/base/MessageBox.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "gui/base/TranslateControls.h"
#include "platform/files/TextFile.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormEdit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QTextCursor>
#include <QTimer>

namespace cordavo {

namespace {
// Batches may hold PINs: a batch file this window creates is the owner's alone; an existing one keeps its
// rights.
constexpr QFileDevice::Permissions kNewBatchPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Qt's filter syntax: entries are parted by ";;" and the pattern stands in brackets, so only the
// words in front go through translation.
QString BatchFilter() {
    return Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*.*)";
}
} // namespace

TFormEdit::TFormEdit(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFormEdit>()) {
    ui->setupUi(this);
    ui->MemoEmpty->hide();
    connect(ui->mnuNew, &QAction::triggered, this, &TFormEdit::NewFile);
    connect(ui->mnuOpen, &QAction::triggered, this, &TFormEdit::OpenFile);
    connect(ui->mnuSave, &QAction::triggered, this, &TFormEdit::SaveFile);
    connect(ui->mnuSaveAs, &QAction::triggered, this, &TFormEdit::SaveFileAs);
    connect(ui->mnuPrint, &QAction::triggered, this, &TFormEdit::mnuPrintClick);
    connect(ui->mnuPrinterSetup, &QAction::triggered, this, &TFormEdit::mnuPrinterSetupClick);
    // Ends through close(), so closeEvent still asks about unsaved changes.
    connect(ui->mnuEnd, &QAction::triggered, this, &QWidget::close);
    connect(ui->mnuCut, &QAction::triggered, ui->MemoEdit, &QPlainTextEdit::cut);
    connect(ui->mnuCopy, &QAction::triggered, ui->MemoEdit, &QPlainTextEdit::copy);
    connect(ui->mnuPaste, &QAction::triggered, ui->MemoEdit, &QPlainTextEdit::paste);
    // QPlainTextEdit::clear would empty the whole text; removing through the cursor takes the
    // selection alone and does nothing without one.
    connect(ui->mnuClear, &QAction::triggered, this,
            [this] { ui->MemoEdit->textCursor().removeSelectedText(); });
    connect(ui->mnuSelectAll, &QAction::triggered, ui->MemoEdit, &QPlainTextEdit::selectAll);
    connect(ui->mnuFind, &QAction::triggered, this, &TFormEdit::FindText);
}

// Defined here because the header only forward-declares Ui::TFormEdit and QPrinter, and unique_ptr
// needs the complete types to delete them.
TFormEdit::~TFormEdit() = default;

void TFormEdit::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example after minimising; resetting
    // then would wipe the text being edited.
    if (!event->spontaneous()) FormShow();
}

void TFormEdit::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    FormPaint();
}

void TFormEdit::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TFormEdit::FormShow() {
    TranslateControls(this);
    ui->MemoEdit->clear();
    ui->MemoEdit->document()->setModified(false);
    fileName_.clear();
    openAtPaint_ = true;
    // Centre minus half the window: with 1920x1040 available and a window of 800x600, (959,519) -
    // (399,299) puts the corner at (560,220).
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Offscreen there may be no paint: the open dialog still comes right after the window appeared.
    QTimer::singleShot(0, this, &TFormEdit::FormPaint);
}

void TFormEdit::FormPaint() {
    if (!openAtPaint_) return;
    // Cleared before the dialog opens: further paints or the timer may arrive while it is up and
    // would open a second one.
    openAtPaint_ = false;
    OpenFile();
}

QString TFormEdit::startFolder() const {
    return GetBatchDir();
}

// Stores the folder with a closing slash: "C:/Daten/a.amo" is kept as "C:/Daten/".
void TFormEdit::rememberFolder(const QString& fileName) {
    Program().Settings().WriteString("SavePath", "Stapel", QFileInfo(fileName).absolutePath() + "/");
}

bool TFormEdit::askToSaveChanges() {
    if (!ui->MemoEdit->document()->isModified()) return true;
    const QString name = fileName_.isEmpty() ? Translate("(unbekannt)") : QFileInfo(fileName_).fileName();
    const QString text = Program().LanguageIndex == 1 ? "Save changes to " + name + " ?"
                                                      : "Änderungen in Datei " + name + " speichern ?";
    const int answer = ShowMsg(text, MessageKind::Confirmation, BtnYes | BtnNo | BtnCancel, false);
    if (answer == BtnCancel) return false;
    // A save the user broke off keeps the text: nothing is lost.
    if (answer == BtnYes) return SaveFile();
    // With No the caller goes on and the changes are dropped; the modified flag is left for the
    // caller to reset.
    return true;
}

// The editor is touched last: Cancel in either dialog, or a file that can't be created or read,
// returns false with the old text and name in place.
bool TFormEdit::OpenFile() {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.caption = Translate("Öffnen");
    request.directory = startFolder();
    request.filter = BatchFilter();
    QString chosen = Ui().ChooseFile(request);
    if (chosen.isEmpty()) return false;
    // "liste" becomes "liste.amo" unless a file called just "liste" exists; "liste.txt" stays as
    // typed.
    if (QFileInfo(chosen).suffix().isEmpty() && !QFileInfo::exists(chosen)) chosen += ".amo";
    rememberFolder(chosen);
    // A name that does not exist yet starts a new batch: the file is created empty and then read
    // like an existing one. Leaving this block closes it before ReadTextLines opens it.
    if (!QFileInfo::exists(chosen)) {
        QFile create(chosen);
        if (!create.open(QIODevice::WriteOnly)) {
            ShowMsg(Translate("Fehler beim Öffnen der Datei") + " " + chosen, MessageKind::Error, BtnOk,
                    false);
            return false;
        }
        create.setPermissions(kNewBatchPermissions);
    }
    if (!askToSaveChanges()) return false;
    QStringList lines;
    if (!ReadTextLines(chosen, lines)) {
        ShowMsg(Translate("Fehler beim Öffnen der Datei") + " " + chosen, MessageKind::Error, BtnOk, false);
        return false;
    }
    ui->MemoEdit->setPlainText(lines.join('\n'));
    fileName_ = chosen;
    ui->MemoEdit->document()->setModified(false);
    return true;
}

bool TFormEdit::writeTo(const QString& fileName) {
    // Must be asked before commit() puts the file in place, or a new file would pass for an
    // existing one and miss the restricted rights.
    const bool existed = QFileInfo::exists(fileName);
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed write
    // leaves the previous batch intact.
    QSaveFile f(fileName);
    if (f.open(QIODevice::WriteOnly)) {
        if (!existed) f.setPermissions(kNewBatchPermissions);
        QByteArray bytes;
        // Each line gets its own CRLF, the last one too: "A\nB" is written as "A\r\nB\r\n", and an
        // empty editor as a single CRLF.
        for (const QString& line : ui->MemoEdit->toPlainText().split('\n'))
            bytes += line.toUtf8() + "\r\n";
        // The result needs no check here: after a write error commit() returns false and the
        // message below appears.
        f.write(bytes);
        if (f.commit()) return true;
    }
    ShowMsg(Translate("Fehler beim Schreiben der Datei") + " " + fileName, MessageKind::Error, BtnOk, false);
    return false;
}

// False means the text is still unsaved; the modified flag then stays set, so closing asks again.
bool TFormEdit::SaveFile() {
    if (fileName_.isEmpty()) return SaveFileAs();
    if (!writeTo(fileName_)) return false;
    ui->MemoEdit->document()->setModified(false);
    return true;
}

bool TFormEdit::SaveFileAs() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Speichern unter");
    request.directory = startFolder();
    // Empty for a text without a file, so the dialog then proposes no name.
    request.fileName = QFileInfo(fileName_).fileName();
    request.filter = BatchFilter();
    QString chosen = Ui().ChooseFile(request);
    if (chosen.isEmpty()) return false;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".amo";
    if (!writeTo(chosen)) return false;
    // Name, modified flag and remembered folder follow only after the write succeeded; otherwise
    // the window goes on with the former file.
    fileName_ = chosen;
    ui->MemoEdit->document()->setModified(false);
    rememberFolder(chosen);
    return true;
}

bool TFormEdit::NewFile() {
    if (!askToSaveChanges()) return false;
    ui->MemoEdit->clear();
    fileName_.clear();
    ui->MemoEdit->document()->setModified(false);
    return true;
}

bool TFormEdit::FormCloseQuery() {
    return askToSaveChanges();
}

bool TFormEdit::CanPrintSelection() const {
    return ui->MemoEdit->textCursor().hasSelection();
}

void TFormEdit::PrintTo(QPrinter& printer) {
    // Prints the selection alone when the printer's range asks for it.
    ui->MemoEdit->print(&printer);
}

void TFormEdit::mnuPrintClick() {
    // Created at first use and shared with the page setup, so settings made in either dialog hold
    // for the next print while the window exists.
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    QPrintDialog dialog(printer_.get(), this);
    // Without a selection the dialog must not offer to print one.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, CanPrintSelection());
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(*printer_);
}

void TFormEdit::mnuPrinterSetupClick() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    QPageSetupDialog dialog(printer_.get(), this);
    // The result is not needed: on acceptance the dialog itself puts the settings into the
    // printer.
    dialog.exec();
}

void TFormEdit::FindText() {
    // Serves as both the proposal and the answer; lastFind_ is replaced only by a confirmed,
    // non-empty text.
    QString text = lastFind_;
    if (!Ui().PromptText(Translate("Suchen"), Translate("Suchen nach:"), text, false) || text.isEmpty())
        return;
    lastFind_ = text;
    // From the cursor on, then once more from the top.
    if (ui->MemoEdit->find(text)) return;
    // find() selects its match and the next search starts behind it. In "ab ab" three searches for
    // "ab" select the first, the second, then the first again from the top. If nothing is found,
    // the cursor stays at the start.
    QTextCursor top = ui->MemoEdit->textCursor();
    top.movePosition(QTextCursor::Start);
    ui->MemoEdit->setTextCursor(top);
    if (!ui->MemoEdit->find(text))
        ShowMsg(Translate("Nicht gefunden:") + " " + text, MessageKind::Information, BtnOk, false);
}

} // namespace cordavo
