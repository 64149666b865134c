/*
 * Writes a batch of name key commands for one board or all of them, sends it to the PBX, stores
 * the answers in a log file and checks that log. The steps hand over through two files, Reg.zdv in
 * the working directory and the log file named in the window, so the check also runs alone on an
 * existing log. A step that fails returns false, and the click handlers stop the chain there. The
 * boards and the command language are read once, at construction.
 */
#include "gui/views/FormPlaus.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/link/QueryBatch.h"
#include "core/views/CheckRunFiles.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/link/FormAMO.h"
#include "gui/views/CheckBatchRun.h"
#include "platform/files/TextFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormPlaus.h"

#include <QFileInfo>

namespace cordavo {

namespace {

const char* const kSection = "SavePath";
const char* const kLogKey = "RegLog";
const char* const kRegBatch = "Reg.zdv";

} // namespace

TFormPlaus::TFormPlaus(const NodeSession& session, QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormPlaus>()), nodeFolder_(session.Path()), link_(link),
      check_({session.PexonVersion, session.MinBoardNumber, session.MaxBoardNumber}) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->outsearch, &QPushButton::clicked, this, [this] { outsearchClick(); });
    connect(ui->outfname, &QLineEdit::editingFinished, this, [this] { outfnameExit(); });
    connect(ui->startplaus, &QPushButton::clicked, this, [this] { startplausClick(); });
    connect(ui->startreg, &QPushButton::clicked, this, [this] { startregClick(); });
    connect(ui->checkfromfile, &QPushButton::clicked, this, [this] { checkfromfileClick(); });
    connect(ui->abbr, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    FormCreate();
}

TFormPlaus::~TFormPlaus() = default;

// A database error leaves the window open with what was read before it: if NameKeyBoards() throws,
// the box offers only the entry for all boards; if only the language query throws, the boards stay
// and commandLanguage_ keeps its 0.
void TFormPlaus::FormCreate() {
    ui->outfname->setText(Program().Settings().ReadString(kSection, kLogKey));
    // WriteRegBatch() reads the item data, not the text; -1 stands for all boards.
    ui->BrqBox->addItem(Program().LanguageIndex == 1 ? QStringLiteral("All") : QStringLiteral("Alle"), -1);
    try {
        boards_ = NameKeyBoards(nodeFolder_);
        FolderDatabase db(nodeFolder_, FolderDatabase::Mode::ReadOnly);
        commandLanguage_ = db.QueryValue(QStringLiteral("SELECT AMO_LANG FROM GLOBAL LIMIT 1")).toInt();
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler!"), MessageKind::Error, BtnOk, false);
    }
    for (const NameKeyBoard& board : std::as_const(boards_))
        ui->BrqBox->addItem(QString::number(board.number), board.number);
    ui->BrqBox->setCurrentIndex(0);
    TranslateControls(this);
}

void TFormPlaus::outsearchClick() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Logdatei angeben");
    const QString saved = Program().Settings().ReadString(kSection, kLogKey);
    request.directory = saved.isEmpty() ? GetWorkDir() : QFileInfo(saved).absolutePath();
    request.filter = Translate("Ausgabedateien") + " (*.reg);;" + Translate("Alle Dateien") + " (*)";
    QString chosen = Ui().ChooseFile(request);
    if (chosen.isEmpty()) return;
    // A name without a suffix gets one: "log" becomes "log.out", while "log.reg" stays.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".out";
    ui->outfname->setText(chosen);
    // Setting the text from code does not emit editingFinished, so outfnameExit() does not run and
    // the path is stored here.
    Program().Settings().WriteString(kSection, kLogKey, chosen);
}

void TFormPlaus::outfnameExit() {
    const QString text = ui->outfname->text().trimmed();
    // An emptied field leaves the stored path alone. A relative name is stored as an absolute one,
    // resolved against the current directory, while the field keeps what was typed.
    if (!text.isEmpty())
        Program().Settings().WriteString(kSection, kLogKey, QFileInfo(text).absoluteFilePath());
}

bool TFormPlaus::logFileUsable() {
    const QString name = ui->outfname->text().trimmed();
    if (CanWriteFile(name)) return true;
    ShowMsg(Translate("Die Logdatei kann nicht geschrieben werden; es wurde nichts gesendet:") + " " + name,
            MessageKind::Error, BtnOk, false);
    return false;
}

bool TFormPlaus::WriteRegBatch() {
    const int board = ui->BrqBox->currentData().toInt();
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    const RegBatch batch = cordavo::WriteRegBatch(boards_, board, commandLanguage_);
    if (!batch.refused.isEmpty()) Ui().ShowList(Translate("Nicht geprüfte Baugruppen"), batch.refused);
    // With no lines the write is skipped and a Reg.zdv from an earlier run stays in place; the
    // false return keeps the click handlers from sending it.
    if (batch.lines.isEmpty() || !WriteLinesWhole(GetWorkDir() + kRegBatch, batch.lines)) {
        ShowMsg(Translate("Der reg-Stapel konnte nicht erzeugt werden!"), MessageKind::Error, BtnOk, false);
        return false;
    }
    return true;
}

bool TFormPlaus::RunRegBatch() {
    QStringList commands;
    if (!ReadTextLines(GetWorkDir() + kRegBatch, commands)) {
        ShowMsg(Translate("Der reg-Stapel konnte nicht erzeugt werden!"), MessageKind::Error, BtnOk, false);
        return false;
    }
    // The window may be destroyed while the batch runs, so after RunCheckBatch() no member may be
    // touched before self is tested.
    const QPointer<TFormPlaus> self(this);
    // One run at a time: the window waits for its runner.
    const auto hold = [self](bool on) {
        if (!self) return;
        for (QWidget* w :
             {static_cast<QWidget*>(self->ui->startplaus), static_cast<QWidget*>(self->ui->startreg),
              static_cast<QWidget*>(self->ui->checkfromfile), static_cast<QWidget*>(self->ui->abbr)})
            w->setEnabled(on);
    };
    hold(false);
    if (!runner_) runner_ = new TFormAMO(this, link_);
    const CheckBatchRun run = RunCheckBatch(*runner_, commands);
    hold(true);
    if (!self) return false;
    const QString logFile = ui->outfname->text().trimmed();
    bool written = false;
    // Only a run that was sent replaces the log, so a broken-off run leaves no partial answers for
    // CheckLogFile() to judge.
    if (run.sent) {
        written = WriteBytesWhole(logFile, run.answers);
        if (!written)
            ShowMsg(Translate("Die Logdatei kann nicht geschrieben werden:") + " " + logFile,
                    MessageKind::Error, BtnOk, false);
    } else {
        ShowMsg(
            Translate(
                "Die Namenstasten wurden nicht vollständig regeneriert; die Logdatei bleibt, wie sie war."),
            MessageKind::Warning, BtnOk, false);
    }
    if (runner_) runner_->close();
    return written;
}

bool TFormPlaus::CheckLogFile() {
    const QString logFile = ui->outfname->text().trimmed();
    QStringList lines;
    if (logFile.isEmpty() || !QFileInfo(logFile).isFile() || !ReadAnswerLines(logFile, lines)) {
        ShowMsg(Translate("Die angegebene Log Datei existiert nicht!"), MessageKind::Error, BtnOk, false);
        return false;
    }
    check_.CheckLines(lines);
    showLists();
    return true;
}

void TFormPlaus::showLists() {
    const auto fill = [](QListWidget* list, const QStringList& items) {
        // The list is rebuilt from all the messages check_ holds, then scrolled so that the last
        // ones are in view.
        list->clear();
        list->addItems(items);
        if (list->count() > 0) list->scrollToBottom();
    };
    fill(ui->zwList, check_.zwList);
    fill(ui->admin1bis15, check_.admin1bis15);
    fill(ui->zuvList, check_.zuvList);
}

void TFormPlaus::startplausClick() {
    // The order matters: the log is tested before anything is sent, and the check runs only on
    // answers this run has written.
    if (!logFileUsable() || !WriteRegBatch() || !RunRegBatch()) return;
    CheckLogFile();
}

void TFormPlaus::startregClick() {
    if (!logFileUsable() || !WriteRegBatch()) return;
    RunRegBatch();
}

void TFormPlaus::checkfromfileClick() {
    CheckLogFile();
}

} // namespace cordavo
