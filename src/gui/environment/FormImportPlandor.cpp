/*
 * Takes the data of a planning file into a node in two steps. ShowImportPlandor first checks that
 * the node may be changed, then runs the dialog. Reading a file fills file_ and the controls and
 * stores the shelves at once; the import button then compares file_ with the database, collects
 * the user's answers and applies them in one call. file_ carries the findings from the first step
 * to the second, so the import button stays disabled until a file has been read.
 */
#include "gui/environment/FormImportPlandor.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/generate/Versions.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/NewModuleDialog.h"
#include "gui/db/CenterForm.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormImportPlandor.h"

#include <QApplication>
#include <QFileInfo>
#include <QShowEvent>

namespace cordavo {

namespace {

// Language index 0 selects the German text and every other index the English one. Texts given as
// such a pair do not go through Translate here.
QString ByLanguage(const QString& english, const QString& german) {
    return Program().LanguageIndex == 0 ? german : english;
}

void Inform(const QString& english, const QString& german) {
    ShowMsg(ByLanguage(english, german), MessageKind::Information, BtnOk, false);
}

} // namespace

TFormImportPlandor::TFormImportPlandor(QWidget* owner, NodeSession& session)
    : QDialog(owner), ui(std::make_unique<Ui::TFormImportPlandor>()), session_(session) {
    ui->setupUi(this);
    // The import asks through this member, so a caller can put another source of numbers in place
    // of the board dialog.
    AskBoardNumber = [this](const PlanningBoard& board) { return AskWithBoardDialog(board); };
    connect(ui->BtnReadPlandor, &QPushButton::clicked, this, [this] { BtnReadPlandorClick(); });
    connect(ui->BtnImport, &QPushButton::clicked, this, [this] { BtnImportClick(); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        // Each click makes a new help window, which deletes itself when closed.
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
}

TFormImportPlandor::~TFormImportPlandor() = default;

void TFormImportPlandor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Each show by the program starts afresh: the findings of an earlier file are dropped and the
// import is locked again.
void TFormImportPlandor::FormShow() {
    TranslateControls(this);
    CenterForm(this);
    ui->ComboBoxEIC->clear();
    ui->ListBoxLage->clear();
    ui->lblPexonVers->clear();
    ui->lblBSPorts->clear();
    file_ = PlanningFile();
    // Made once and used for every board. AskWithBoardDialog relies on it, so FormShow must have
    // run before the default AskBoardNumber is called.
    if (!boardDialog_) boardDialog_ = std::make_unique<TFormNewModule>(&session_, this);
    ui->BtnImport->setEnabled(false);
}

void TFormImportPlandor::BtnReadPlandorClick() {
    const QString saved = Program().Settings().ReadString("SavePath", "Plandor");
    FileRequest request;
    request.caption = Translate("Plandor Datei öffnen");
    request.directory = saved.isEmpty() ? GetBatchDir() : saved;
    request.filter = Translate("Plandor Datei") + " (*.mml);;" + Translate("Alle Dateien") + " (*)";
    const QString path = Ui().ChooseFile(request);
    if (path.isEmpty()) return;
    // The folder is remembered before the file is read, so it is kept even when the file turns out
    // to be unreadable.
    Program().Settings().WriteString("SavePath", "Plandor", QFileInfo(path).absolutePath() + "/");
    if (ReadPlandorFile(path)) ui->BtnImport->setEnabled(true);
}

bool TFormImportPlandor::ReadPlandorFile(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The namespace is spelled out because the method of the same name hides the free function.
    const Result<PlanningFile> read =
        cordavo::ReadPlandorFile(path, TVer(Program()).PbxVersions, Program().Profile());
    QApplication::restoreOverrideCursor();
    // A file that cannot be read returns here, before file_ and the controls change, so the
    // findings of an earlier file stay.
    if (!ReportFailure(read)) return false;
    file_ = read.Value();
    ui->ComboBoxEIC->clear();
    ui->ComboBoxEIC->addItems(file_.eics);
    if (!file_.eics.isEmpty()) ui->ComboBoxEIC->setCurrentIndex(0);
    ui->ListBoxLage->clear();
    ui->ListBoxLage->addItems(file_.boards);
    ui->lblPexonVers->setText(file_.versionName);
    ui->lblBSPorts->setText(file_.bsPorts);
    if (!file_.refused.isEmpty())
        Ui().ShowList(Translate("Nicht übernommene Zeilen der Plandor Datei"), file_.refused);
    if (!ReportFailure(StorePlanningFrames(session_.Path(), session_.ReadOnly(), file_))) return false;

    // This plan serves just to see what the database lacks. If it cannot be made, both flags are
    // false and the hints about a missing EIC or missing ports are left out; the reading still
    // succeeds.
    const Result<PlanningImportPlan> plan = PlanPlanningImport(session_.Path(), file_);
    const bool noEicInDb = plan && plan.Value().currentEic.isEmpty();
    const bool noPortsInDb = plan && plan.Value().currentPorts == -1;
    if (file_.boards.isEmpty())
        Inform(
            "No BRQ Slot Position found in Plandor File.\n\rPlease, configure the Slot Position manually in "
            "the 'Modules and Basestations' Dialog.",
            "Keine Lage für eine BRQ BG in der Plandor Datei gefunden.\n\rLage der Baugruppen bitte manuell "
            "in der 'Baugruppen und Basisstationen' Maske eingeben.");
    // The hint appears when neither side has a value: an EIC in the file or in the database is
    // enough to suppress it. The ports below follow the same rule, with -1 standing for no count
    // in the database.
    if (file_.eics.isEmpty() && noEicInDb)
        Inform(
            "Neither in the Plandor File nor in the ZDV Database is a EIC System-ID included.\n\rPlease, "
            "configure the EIC System-ID manually in the 'Global Settings' Dialog.",
            "Weder in der Plandor Datei noch in der ZDV Datenbank ist eine EIC Kennung eingetragen.\n\rBitte "
            "geben Sie die EIC Kennung manuell in der 'Global Einstellungen 'Maske ein.");
    if (file_.bsPorts.isEmpty() && noPortsInDb)
        Inform("Neither in the Plandor File nor in the ZDV Database the maximum count of BS Ports is "
               "included.\n\rPlease, configure the maximum count of BS Ports manually in the 'Global "
               "Settings' Dialog.",
               "Weder in der Plandor Datei noch in der ZDV Datenbank ist die maximale Zahl der BS Ports "
               "eingetragen.\n\rBitte geben Sie die maximale Zahl der BS Ports manuell in der 'Global "
               "Einstellungen' Maske ein.");
    return true;
}

bool TFormImportPlandor::Ask(const QString& english, const QString& german) const {
    return ShowMsg(ByLanguage(english, german), MessageKind::Warning, BtnYes | BtnNo, false) == BtnYes;
}

// Runs the shared board dialog for one location; anything but an accepted dialog gives no number.
std::optional<int> TFormImportPlandor::AskWithBoardDialog(const PlanningBoard& board) {
    boardDialog_->DialogMode = 3;
    boardDialog_->SetLocation(board.location);
    if (boardDialog_->exec() != QDialog::Accepted) return std::nullopt;
    return boardDialog_->Number().toInt();
}

void TFormImportPlandor::BtnImportClick() {
    if (ShowMsg("Beachten Sie, dass im Netz alle Knoten die gleiche EIC Kennung haben !",
                MessageKind::Information, BtnOk | BtnCancel) != BtnOk)
        return;
    // The plan is made anew from the database at every import, not kept from the reading.
    const Result<PlanningImportPlan> planned = PlanPlanningImport(session_.Path(), file_);
    if (!ReportFailure(planned)) return;
    const PlanningImportPlan& plan = planned.Value();
    // Every question first; the node is written once, after the last answer.
    PlanningImportAnswers answers;
    answers.eic = ui->ComboBoxEIC->currentText();
    // Asked when both sides have an EIC and they differ. If either is empty or both are equal,
    // there is no question and takeEic keeps its initial value.
    if (!answers.eic.isEmpty() && !plan.currentEic.isEmpty() && plan.currentEic != answers.eic)
        answers.takeEic =
            Ask("The EIC System-IDs in the Plandor File and in the Zdv Database are different!\r\n"
                "Import the EIC System-ID from the Plandor File ?",
                "Die EIC Kennungen in der Plandor Datei und ZDV Datenbank sind unterschiedlich!\r\n"
                "EIC Kennung aus Plandor Datei trotzdem übernehmen ?");
    // Starts with the numbers the plan reports as used and grows with each answer, so two new
    // boards cannot get the same number. With 3 and 4 used, an answer of 4 brings the error and
    // the same question again; 5 is accepted and is then taken for the next board.
    QSet<int> used = plan.usedNumbers;
    for (const PlanningBoard& board : plan.newBoards) {
        for (;;) {
            const std::optional<int> number = AskBoardNumber(board);
            // Cancelling skips this board alone; the questions go on with the next one.
            if (!number) break;
            if (used.contains(*number)) {
                ShowMsg("Diese Nummer wurde bereits vergeben.", MessageKind::Error, BtnOk);
                continue;
            }
            used << *number;
            answers.boards.append({board, *number});
            break;
        }
    }
    if (plan.versionDiffers)
        answers.takeVersion =
            Ask("The Pexon Version in the Plandor File and in the Zdv Database are different!\r\n"
                "Import the Pexon Version from the Plandor File ?",
                "Die Pexon Version in der Plandor Datei und ZDV Datenbank sind unterschiedlich!"
                "\r\nPexon Version aus Plandor Datei trotzdem übernehmen ?");
    if (plan.portsDiffers)
        answers.takePorts =
            Ask("The Count of BS Ports in the Plandor File and in the Zdv Database are different!"
                "\r\nImport the Count of BS Ports from the Plandor File ?",
                "Die Anzahl der BS Ports in der Plandor Datei und ZDV Datenbank sind "
                "unterschiedlich!\r\nBS Ports Anzahl aus Plandor Datei trotzdem übernehmen ?");
    if (!ReportFailure(ApplyPlanningImport(session_.Path(), session_.ReadOnly(), file_, answers))) return;
    ShowMsg("Import fertig!", MessageKind::Information, BtnOk);
}

// The target is checked before the dialog opens, since reading a file there already writes its
// shelves into the node.
void ShowImportPlandor(QWidget* owner, NodeSession& session) {
    if (!ReportFailure(Attempt([&] { RefusePlanningImportTarget(session.Path(), session.ReadOnly()); })))
        return;
    TFormImportPlandor dialog(owner, session);
    dialog.exec();
}

} // namespace cordavo
