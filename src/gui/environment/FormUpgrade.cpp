/*
 * Moves a node to another PBX or cordless version, or activates its overlapping numbering plan.
 * FormShow reads the stored versions from GLOBAL into labels and lists, and each change of a list
 * or of the check box runs RunOkRule, which decides whether OK is offered. BtnOKClick then works
 * in stages: checks on the node's data, choice of the upgrade path, choice of batch files, and the
 * run itself. The label texts serve as the current versions in these rules, so they are input as
 * well as display.
 */
#include "gui/environment/FormUpgrade.h"

#include "core/app/UpgradeHandOver.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/boards/FrameTable.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/NodeSession.h"
#include "core/environment/VersionUpgrade.h"
#include "core/generate/GenerationRequest.h"
#include "core/generate/Versions.h"
#include "gui/base/FrmCheckResult.h"
#include "gui/base/TranslateControls.h"
#include "gui/base/WindowGeneration.h"
#include "gui/boards/FormVirtualNodes.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cordavo {

namespace {

// The PBX and the cordless list are both filled with this mode, so they are filtered by the same
// rule.
int listMode() {
    return OwnGenerationIsNewer(Program()) ? 3 : 2;
}

// Takes the untranslated German text and translates it here; callers must not translate it first.
void inform(const QString& germanText) {
    ShowMsg(Translate(germanText), MessageKind::Information, BtnOk, false);
}

// A batch file chosen through the save dialog; empty when cancelled.
QString chooseBatch(const QString& caption, const QString& name) {
    // The dialog only returns a name; creating the file is left to the upgrade run.
    FileRequest choice;
    choice.mode = FileRequest::Mode::Save;
    choice.caption = Translate(caption);
    choice.directory = GetBatchDir();
    choice.fileName = name;
    choice.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*)";
    return Ui().ChooseFile(choice);
}

// The folder of a chosen batch is where the next save dialog of batches opens.
void keepBatchFolder(const QString& file) {
    // Only the folder is kept: for /work/batch/ERASE.AMO the setting becomes /work/batch.
    Program().Settings().WriteString("SavePath", "Stapel", QFileInfo(file).absolutePath());
}

} // namespace

// Gives code outside this file the same save dialog, with the same start folder and filter.
QString ChooseUpgradeBatch(const QString& caption, const QString& name) {
    return chooseBatch(caption, name);
}

// Builds the window in code; every widget gets a parent, so Qt frees them with the dialog.
// FormShow must come last because it uses the finished controls.
TFormUpgrade::TFormUpgrade(QWidget* owner, NodeSession& session) : QDialog(owner), session_(session) {
    setObjectName("TFormUpgrade");
    setWindowTitle("Upgrade");
    auto* layout = new QVBoxLayout(this);
    auto* current = new QGroupBox("Bestehende Version", this);
    auto* currentGrid = new QGridLayout(current);
    LabelPexon = new QLabel(current);
    LabelQMX = new QLabel(current);
    // cordavo3 calls the PBX version by its older name.
    const char* pbxLabel = Program().Profile().IsOlderBuild() ? "Pexon-Version:" : "NRVX-Version:";
    currentGrid->addWidget(new QLabel(pbxLabel, current), 0, 0);
    currentGrid->addWidget(LabelPexon, 0, 1);
    currentGrid->addWidget(new QLabel("Cordless-Version:", current), 1, 0);
    currentGrid->addWidget(LabelQMX, 1, 1);
    auto* target = new QGroupBox("Upgrade auf", this);
    auto* targetGrid = new QGridLayout(target);
    lstPexon = new QComboBox(target);
    lstPexon->setObjectName("lstPexon");
    lstQMX = new QComboBox(target);
    lstQMX->setObjectName("lstQMX");
    targetGrid->addWidget(new QLabel(pbxLabel, target), 0, 0);
    targetGrid->addWidget(lstPexon, 0, 1);
    targetGrid->addWidget(new QLabel("Cordless-Version:", target), 1, 0);
    targetGrid->addWidget(lstQMX, 1, 1);
    auto* vnr = new QGroupBox("Ueberlappender Rufnummernplan", this);
    auto* vnrRow = new QHBoxLayout(vnr);
    chbNUNP = new QCheckBox("VNR", vnr);
    chbNUNP->setObjectName("chbNUNP");
    BtnVirtualNodes = new QPushButton("Virtual Nodes", vnr);
    BtnVnac = new QPushButton("Zuweisung der VNAC", vnr);
    vnrRow->addWidget(chbNUNP);
    vnrRow->addWidget(BtnVirtualNodes);
    vnrRow->addWidget(BtnVnac);
    InfoPanel =
        new QLabel("Vor einem Downgrade auf QMX V2.2 oder V2.1 muessen alle Datenteilnehmer geloescht "
                   "werden.",
                   this);
    InfoPanel->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    BtnOK = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    BtnOK->setObjectName("BtnOK");
    buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
    for (QWidget* w :
         {static_cast<QWidget*>(current), static_cast<QWidget*>(target), static_cast<QWidget*>(vnr),
          static_cast<QWidget*>(InfoPanel), static_cast<QWidget*>(buttons)})
        layout->addWidget(w);
    resize(473, 237);
    // Runs before FormShow, so the version names put into labels and lists afterwards do not pass
    // through the translation.
    TranslateControls(this);

    connect(lstPexon, &QComboBox::currentIndexChanged, this, [this] { lstPexonChange(); });
    connect(lstQMX, &QComboBox::currentIndexChanged, this, [this] { RunOkRule(); });
    // The two node buttons are usable only while the box is both enabled and checked. BtnVnac
    // copies the state of BtnVirtualNodes so that the condition stands in one place.
    connect(chbNUNP, &QCheckBox::toggled, this, [this] {
        BtnVirtualNodes->setEnabled(chbNUNP->isEnabled() && chbNUNP->isChecked());
        BtnVnac->setEnabled(BtnVirtualNodes->isEnabled());
        RunOkRule();
    });
    connect(BtnVirtualNodes, &QPushButton::clicked, this, [this] { ShowVirtualNodes(this, session_); });
    connect(BtnVnac, &QPushButton::clicked, this, [this] { ShowVNRAssign(this, session_); });
    // The dialog closes whatever BtnOKClick decided, also after a refusal or a cancelled file
    // choice. An accepted result therefore does not prove that an upgrade ran; AfterUpgrade is
    // called only when one did.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        BtnOKClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FormShow();
}

// Taken from the label that FormShow fills, so it is empty when GLOBAL could not be read or has no
// row.
QString TFormUpgrade::currentCordless() const {
    return LabelQMX->text();
}

// Rebuilds the cordless list for the selected PBX version with signals blocked, so the caller has
// to run RunOkRule afterwards. The entry keep stays selected if it is still listed, otherwise the
// first is taken; an empty list leaves no selection.
void TFormUpgrade::fillCordless(const QString& keep) {
    const QSignalBlocker block(lstQMX);
    QStringList items;
    const TVer versions(Program());
    versions.FillCordlessVersions(items, versions.PbxVersionIndex(lstPexon->currentText()), true, listMode());
    lstQMX->clear();
    lstQMX->addItems(items);
    const int at = int(items.indexOf(keep));
    lstQMX->setCurrentIndex(at >= 0 ? at : (items.isEmpty() ? -1 : 0));
}

// Reads the node once, read-only, and sets every control from it. The part after the catch runs
// after a failed read too, so the box, the buttons and OK are put into a defined state in both
// cases.
void TFormUpgrade::FormShow() {
    const TVer versions(Program());
    try {
        FolderDatabase db(session_.Path(), FolderDatabase::Mode::ReadOnly);
        Query global(db, "SELECT PEXON_VERS, QMX_VERS, MDC_Global_Switch FROM GLOBAL");
        global.Open();
        QStringList pbx;
        versions.FillPbxVersions(pbx, listMode(), true);
        // Without the block, filling the list would start lstPexonChange before the labels and
        // qmx_ are set. The cordless list is therefore filled by an explicit call below.
        const QSignalBlocker block(lstPexon);
        lstPexon->addItems(pbx);
        if (!global.IsEmpty()) {
            const int code = int(global.FieldByName("PEXON_VERS").AsInteger());
            qmx_ = int(global.FieldByName("QMX_VERS").AsInteger());
            mdc_ = int(global.FieldByName("MDC_Global_Switch").AsInteger());
            const QString name = versions.PbxVersionName(code);
            // A stored version that the list does not offer gives index -1, so no target is
            // selected.
            lstPexon->setCurrentIndex(int(pbx.indexOf(name)));
            QString cordless;
            versions.CordlessVersionName(qmx_, cordless);
            // The suffix is more than decoration: the whole label text is handed to
            // UpgradeVnrEnabled, UpgradeOkEnabled and ChooseUpgradePath. Changing its wording or
            // spacing changes what those rules receive.
            LabelPexon->setText(name + (session_.VirtualNumbering ? "  NUNP" : ""));
            LabelQMX->setText(cordless);
            fillCordless(cordless);
        }
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler"), MessageKind::Error, BtnOk, false);
    }
    chbNUNP->setChecked(false);
    chbNUNP->setEnabled(UpgradeVnrEnabled(Program().Profile(), LabelPexon->text(), lstPexon->currentText()));
    BtnVirtualNodes->setEnabled(false);
    BtnVnac->setEnabled(false);
    RunOkRule();
}

// The cordless list is rebuilt first because RunOkRule reads its selection. As that refill is
// silent, the rule runs on the new PBX and cordless pair and not on a mixture of old and new.
void TFormUpgrade::lstPexonChange() {
    fillCordless(lstQMX->currentText());
    const bool offered = UpgradeVnrEnabled(Program().Profile(), LabelPexon->text(), lstPexon->currentText());
    chbNUNP->setEnabled(offered);
    BtnVirtualNodes->setEnabled(offered && chbNUNP->isChecked());
    BtnVnac->setEnabled(BtnVirtualNodes->isEnabled());
    RunOkRule();
}

// The one place that enables OK and shows the downgrade notice. It works from what the controls
// show at the moment, so it must run after each change to them.
void TFormUpgrade::RunOkRule() {
    const TVer versions(Program());
    BtnOK->setEnabled(UpgradeOkEnabled(Program().Profile(), versions, LabelPexon->text(),
                                       lstPexon->currentText(), chbNUNP->isChecked(), currentCordless(),
                                       lstQMX->currentText()));
    InfoPanel->setVisible(UpgradeInfoShown(mdc_, qmx_, lstQMX->currentText(), currentCordless()));
}

// Returns true when the upgrade may go on. The search runs only for a stored cordless code of 0 or
// below; a result of 0 means no board is affected, any other number is the board named in the
// message.
bool TFormUpgrade::CheckPrefvsSpref() {
    if (qmx_ > 0) return true;
    const int board = BoardWithPrefixEqualSprefix(session_.Path());
    if (board == 0) return true;
    ShowMsg(Translate("Rufnummernblock und Verlängerungsverbindungen sind auf der KRMB gleich. Bitte ändern "
                      "Sie dies vor der Hochrüstung!") +
                " " + QString::number(board),
            MessageKind::Error, BtnOk, false);
    return false;
}

// The checks of the node's data come before the first save dialog, so a node that fails them is
// refused without asking for files. Each early return ends the attempt without AfterUpgrade or the
// completion message.
void TFormUpgrade::BtnOKClick() {
    try {
        const TVer versions(Program());
        const QString target = lstPexon->currentText();
        const QString cordless = lstQMX->currentText();
        const int pbxCode = versions.PbxVersionIndex(target);
        const int cordlessCode = versions.CordlessVersionCode(cordless);
        if (!CheckPrefvsSpref()) return;
        // Needed only when the cordless version really changes to V2.3: from V2.2 to V2.3 the
        // codes are checked, while a node already at the same V2.3 entry skips this. Any conflict
        // lists the codes and stops.
        if (cordless.startsWith("V2.3", Qt::CaseInsensitive) &&
            cordless.compare(currentCordless(), Qt::CaseInsensitive) != 0) {
            const QStringList codes = UpgradeV23Conflicts(session_.Path());
            if (!codes.isEmpty()) {
                TfrmCheckResult result(this);
                result.SetHelpTopic(64);
                result.setWindowTitle(Translate("Ergebnis der Hochrüstungsprüfung"));
                result.lblResultHeader()->setText(Translate(
                    "Die Bedingung für eine Hochrüstung nach Wavel 2.3, dass die nachfolgende Kennzahl "
                    "jeder Sammelanschlusskennzahl der Verlängerungsverbindungen frei ist, ist für "
                    "folgende Kennzahlen nicht erfüllt:"));
                result.Memo1()->setPlainText(codes.join('\n'));
                result.exec();
                return;
            }
        }
        {
            FolderDatabase db(session_.Path(), FolderDatabase::Mode::ReadOnly);
            RecordSet boards(db, "KRMB"), users(db, "USER");
            boards.Open();
            users.Open();
            // Either condition is enough to continue. The user is sent to a delta generation only
            // if some board is not fully generated and, besides, a board still awaits its first
            // generation.
            if (!AllBoardsGenerated(boards, users) && !NoBoardPendingFirstGeneration(boards, users)) {
                inform(
                    "Sie haben Änderungen an der Datenbasis vorgenommen. Bevor Sie ein Upgrade durchführen "
                    "können, müssen Sie eine Deltagenerierung ausführen.");
                return;
            }
        }
        // Decided from the program profile and the target cordless code before any path is chosen.
        // The hand-over replaces the rest of this method, so no batch file is asked for here.
        if (UpgradeHandsToOtherGeneration(Program().Profile(), cordlessCode)) {
            UpgradeToOtherGeneration(pbxCode, cordlessCode);
            return;
        }
        const UpgradePath path = ChooseUpgradePath(Program().Profile(), versions, LabelPexon->text(), target,
                                                   chbNUNP->isChecked(), currentCordless(), cordless);
        if (path == UpgradePath::HandOver) {
            // The oldest build is not part of this system: nothing is written or changed.
            inform("Das Programm für diese Cordless-Version ist nicht verfügbar.");
            return;
        }
        // Both remaining paths need the erase batch, so it is asked for before they part.
        // Cancelling gives an empty name and ends the attempt silently.
        const QString erase = chooseBatch("Löschstapel speichern unter...", "ERASE.AMO");
        if (erase.isEmpty()) return;
        GenerationRequest request = WindowGenerationRequest();
        UpgradeOutcome outcome;
        if (path == UpgradePath::VnrActivation) {
            // Activation needs the default virtual node and a complete VNAC assignment. Both can
            // be entered through the two buttons of this dialog, which are usable while the VNR
            // box is checked.
            if (!HasDefaultVirtualNode(session_.Path())) {
                inform(
                    "Der virtuelle Standard-Knoten muss in VirtualNodesTable eigegeben werden. Bitten geben "
                    "Sie ihn ein!");
                return;
            }
            if (!IsVnacAssignmentComplete(session_.Path())) {
                ShowMsg(Translate("Zuordnung zwischen BRQ und VNR-Kennzahl (VNAC) ist unvollstaendig.") +
                            Translate("Bitte weisen sie jeder BRQ die entsprechende VNR-Kennzahl erneut zu."),
                        MessageKind::Information, BtnOk, false);
                return;
            }
            // The first generation runs on the converted node; should it not stand, the node is put back.
            const bool before = session_.VirtualNumbering;
            // The flag is set inside the callback so that the first generation already sees the
            // node as virtually numbered. If no RunFirstGeneration is set, the callback returns
            // false.
            outcome = RunUpgradeVnrActivation(session_.Path(), erase, pbxCode, cordlessCode, request, [this] {
                session_.VirtualNumbering = true;
                return RunFirstGeneration && RunFirstGeneration();
            });
            // The session's flag has to match the stored node again, so it returns to its earlier
            // value when the activation was not completed.
            if (!outcome.done) session_.VirtualNumbering = before;
        } else {
            // Stored before the second dialog opens, so that it starts in the folder just chosen
            // for the erase batch.
            keepBatchFolder(erase);
            const QString fresh = chooseBatch("Neugenerierungsstapel speichern unter...", "NEW.AMO");
            if (fresh.isEmpty()) return;
            keepBatchFolder(fresh);
            // Set before the run and only once both names are known; a cancelled second dialog
            // leaves the earlier value in place.
            Program().NewBatchFile = fresh;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                outcome =
                    RunUpgradeVersionChange(session_.Path(), erase, fresh, pbxCode, cordlessCode, request);
            } catch (...) {
                QApplication::restoreOverrideCursor();
                throw;
            }
            QApplication::restoreOverrideCursor();
        }
        // An outcome that is not done and carries no error text ends without a message.
        if (!outcome.done) {
            if (!outcome.error.isEmpty()) ShowMsg(outcome.error, MessageKind::Error, BtnOk, false);
            return;
        }
        // Called only for a completed upgrade, and before the closing message, so the owner has
        // already reacted when the user confirms it.
        if (AfterUpgrade) AfterUpgrade();
        inform("Generierung abgeschlossen");
    } catch (const std::exception& e) {
        ShowMsg(Translate("Datenbankfehler") + "\n" + QString::fromUtf8(e.what()), MessageKind::Error, BtnOk,
                false);
    }
}

} // namespace cordavo
