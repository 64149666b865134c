/*
 * Drives a dialog with two stages: one fetches group answers from the PBX into a regen file, the
 * other evaluates a regen file into a protocol. Showing the window reads the node's GLOBAL table
 * first, which supplies the command language for the first stage, the version for the second and
 * the condition for enabling both. The stages share no result in memory: the evaluation asks for
 * its file again, and only the saved folder links the two.
 */
#include "gui/views/FormGruppe.h"

#include "core/base/Feedback.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/views/CheckRunFiles.h"
#include "core/views/GroupCheck.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/CenterForm.h"
#include "gui/link/FormAMO.h"
#include "gui/views/CheckBatchRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormGruppe.h"

#include <QApplication>
#include <QFileInfo>
#include <QShowEvent>

namespace cordavo {

namespace {

const char* const kSection = "SavePath";
const char* const kProtocolKey = "Protokoll";
const char* const kRegenKey = "REGEN";

// A saved folder (or the folder of a saved file), the batch folder when none is saved.
QString SavedFolder(const char* key) {
    const QString saved = Program().Settings().ReadString(kSection, key);
    if (saved.isEmpty()) return GetBatchDir();
    // The regeneration stores a full file path under REGEN, the evaluation only a folder, so both
    // forms arrive here. A saved /data/g.reg gives /data, and an existing folder /data gives
    // itself; a folder deleted since then is taken for a file and gives its parent.
    const QFileInfo info(saved);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

// Any file, in the saved folder of key; empty when the user cancels.
QString ChooseAnyFile(FileRequest::Mode mode, const char* key) {
    FileRequest request;
    request.mode = mode;
    request.directory = SavedFolder(key);
    request.filter = Translate("Alle Dateien") + " (*)";
    return Ui().ChooseFile(request);
}

// Gives the controls back on every way out.
class ControlsHeld {
public:
    // The setter runs with false at once and with true from the destructor. An instance needs a
    // name: a temporary would give the controls back at the end of its own statement.
    explicit ControlsHeld(std::function<void(bool)> set) : set_(std::move(set)) { set_(false); }
    ~ControlsHeld() { set_(true); }

private:
    std::function<void(bool)> set_;
};

} // namespace

TFormGruppe::TFormGruppe(const QString& nodeFolder, QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormGruppe>()), nodeFolder_(nodeFolder), link_(link) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->BtnSuchprot, &QPushButton::clicked, this, [this] { BtnSuchprotClick(); });
    connect(ui->BtnRegGrp, &QPushButton::clicked, this, [this] { BtnRegGrpClick(); });
    connect(ui->BtnAuswert, &QPushButton::clicked, this, [this] { BtnAuswertClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

// Defaulted here because ui_FormGruppe.h makes Ui::TFormGruppe complete; unique_ptr cannot delete
// the type that the header only declares.
TFormGruppe::~TFormGruppe() = default;

TFormAMO* TFormGruppe::Runner() const {
    return runner_;
}

void TFormGruppe::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Reacting to them would centre the window and read the database again.
    if (!event->spontaneous()) FormShow();
}

void TFormGruppe::FormShow() {
    CenterForm(this);
    // Reset before the read: when the database cannot be opened, a success from an earlier show
    // must not keep the two work buttons enabled.
    hasGlobal_ = false;
    try {
        FolderDatabase db(nodeFolder_, FolderDatabase::Mode::ReadOnly);
        hasGlobal_ = db.RowCount(QStringLiteral("GLOBAL")) > 0;
        commandLanguage_ = db.QueryValue(QStringLiteral("SELECT AMO_LANG FROM GLOBAL LIMIT 1")).toInt();
        pexonVersion_ = db.QueryValue(QStringLiteral("SELECT PEXON_VERS FROM GLOBAL LIMIT 1")).toInt();
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler!"), MessageKind::Error, BtnOk, false);
    }
    ui->BtnRegGrp->setEnabled(hasGlobal_);
    ui->BtnAuswert->setEnabled(hasGlobal_);
    TranslateControls(this);
}

void TFormGruppe::setControls(bool enabled) {
    // Releasing the controls after a run must not enable the work buttons for a node without
    // GLOBAL rows, hence the second condition.
    ui->BtnRegGrp->setEnabled(enabled && hasGlobal_);
    ui->BtnAuswert->setEnabled(enabled && hasGlobal_);
    ui->BtnClose->setEnabled(enabled);
    ui->BtnHelp->setEnabled(enabled);
    ui->BtnSuchprot->setEnabled(enabled);
    ui->ProtFile->setEnabled(enabled);
}

bool TFormGruppe::warnWithoutSubscribers(QStringList& numbers) {
    try {
        numbers = LiveCallNumbers(nodeFolder_);
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler!"), MessageKind::Error, BtnOk, false);
        return false;
    }
    // Told, and the work goes on all the same.
    if (numbers.isEmpty())
        ShowBilingualMsg("Keine Teilnehmer vorhanden!", "No stations in database!", MessageKind::Error);
    return true;
}

void TFormGruppe::BtnSuchprotClick() {
    const QString chosen = ChooseAnyFile(FileRequest::Mode::Save, kProtocolKey);
    if (chosen.isEmpty()) return;
    // Only the folder goes into the settings; the evaluation takes the protocol name from the
    // ProtFile field.
    Program().Settings().WriteString(kSection, kProtocolKey, QFileInfo(chosen).absolutePath());
    ui->ProtFile->setText(chosen);
}

void TFormGruppe::BtnRegGrpClick() {
    QStringList numbers;
    // The regeneration does not use the numbers. The call is made for its warning, and to stop
    // here when the node's database cannot be read.
    if (!warnWithoutSubscribers(numbers)) return;
    const QString regenFile = ChooseAnyFile(FileRequest::Mode::Save, kRegenKey);
    if (regenFile.isEmpty()) return;
    Program().Settings().WriteString(kSection, kRegenKey, QFileInfo(regenFile).absoluteFilePath());
    // The window can be destroyed while the batch runs. The release callback goes through self as
    // well, because held is destroyed after the early return below, when this may already be gone.
    const QPointer<TFormGruppe> self(this);
    const ControlsHeld held([self](bool on) {
        if (self) self->setControls(on);
    });
    // One runner serves repeated regenerations. The guarded pointer turns null when the runner is
    // deleted, and the next click then makes a new one.
    if (!runner_) runner_ = new TFormAMO(this, link_);
    const CheckBatchRun run = RunCheckBatch(*runner_, GroupRegenBatch(commandLanguage_));
    if (!self) return;
    // A batch that did not go out whole leaves the regen file as it was.
    if (!run.sent) {
        ShowMsg(Translate(
                    "Die Gruppen wurden nicht vollständig regeneriert; die Regen Datei bleibt, wie sie war."),
                MessageKind::Warning, BtnOk, false);
        return;
    }
    if (!WriteBytesWhole(regenFile, run.answers)) {
        ShowMsg(Translate("Bitte überprüfen Sie den Pfad für die Regen Datei!"), MessageKind::Error, BtnOk,
                false);
        return;
    }
    ShowMsg(Translate("Die Antworten der Anlage stehen in der Regen Datei:") + " " + regenFile,
            MessageKind::Information, BtnOk, false);
}

void TFormGruppe::BtnAuswertClick() {
    // Trimming makes a name that consists of blanks count as no name.
    const QString protocolFile = ui->ProtFile->text().trimmed();
    if (protocolFile.isEmpty()) {
        ShowMsg(Translate("Bitte erst einen Namen für die Protokoll Datei angeben!"), MessageKind::Error,
                BtnOk, false);
        return;
    }
    QStringList numbers;
    if (!warnWithoutSubscribers(numbers)) return;
    const ControlsHeld held([this](bool on) { setControls(on); });
    const QString regenFile = ChooseAnyFile(FileRequest::Mode::Open, kRegenKey);
    if (regenFile.isEmpty()) return;
    Program().Settings().WriteString(kSection, kRegenKey, QFileInfo(regenFile).absolutePath());
    GroupCheckRequest check;
    check.regenFile = regenFile;
    check.workCopy = GetWorkDir() + "zdv1.log";
    check.protocolFile = protocolFile;
    check.subscribers = numbers;
    check.pexonVersion = pexonVersion_;
    check.language = Program().LanguageIndex;
    Feedback fb = UserFeedback();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const GroupCheckOutcome outcome = EvaluateRegenFile(check, fb);
    // The cursor is restored before the message, which would otherwise appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (outcome.written)
        ShowMsg(Translate("Die Regen Datei ist ausgewertet. Zeilen im Protokoll:") + " " +
                    QString::number(outcome.lines.size()) + "\r\n" + protocolFile,
                MessageKind::Information, BtnOk, false);
}

void TFormGruppe::BtnHelpClick() {
    auto* help = new THelpWindow(this);
    // Without this attribute, closed help windows would pile up as long as the dialog lives.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

} // namespace cordavo
