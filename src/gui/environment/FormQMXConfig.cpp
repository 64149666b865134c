/*
 * Edits a node's environment settings: versions, class-of-service fields, PIN, key standard,
 * virtual numbering and shelf nodes. FormShow loads the stored values into the controls once;
 * change handlers then keep dependent lists and buttons consistent, and BtnOKClick gathers
 * everything into one form for AcceptEnvironment, which decides whether it is stored. While
 * loading_ is set, the guarded handlers ignore changes made by the code itself. The accepted codes
 * and index record the last permitted version choice, to which a refused change returns. The grid
 * itself holds the shelf-node rows between loading and storing.
 */
#include "gui/environment/FormQMXConfig.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/Versions.h"
#include "core/link/BatchWorkFiles.h"
#include "core/subscribers/SubscriberDisplay.h"
#include "gui/base/FieldExitChecks.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/ReadOnlyMark.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/FormVirtualNodes.h"
#include "gui/db/CenterForm.h"
#include "gui/subscribers/KeyLayoutView.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormQMXConfig.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QTimer>

namespace cordavo {

namespace {

// Columns of the shelf-node grid. ColLoaded is hidden and carries values of the row that have no
// visible cell.
enum NodeColumn { ColNumber = 0, ColType = 1, ColName = 2, ColClock = 3, ColLoaded = 4 };

constexpr const char* kGeneratedPexon =
    TrNoop("Der Knoten wurde schon generiert! Die Änderung der Pexon Version bewirkt eine Änderung der "
           "QMX-Version. Diese kann man nur durch \"Upgrade\" ändern.");

bool OlderBuild() {
    return Program().Profile().IsOlderBuild();
}

// Used for both the Pexon and the cordless version list, so that both are filled by the same mode.
int PexonListMode() {
    return OwnGenerationIsNewer(Program()) ? 3 : 2;
}

QStringList CordlessItems(int pbxCode) {
    QStringList items;
    TVer(Program()).FillCordlessVersions(items, pbxCode, false, PexonListMode());
    return items;
}

// Clearing and filling a combo box changes its current index. The signals are blocked so that this
// does not run the change handlers as if the user had chosen something.
void SetComboItems(QComboBox* box, const QStringList& items) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
}

// findText gives -1 for a text that is not in the list, which leaves the box without a selection.
void SelectText(QComboBox* box, const QString& text) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findText(text));
}

} // namespace

TFormQMXConfig::TFormQMXConfig(QWidget* owner, NodeSession& session, const KeyStandardOutput& output,
                               Mode mode)
    : QDialog(owner), ui(std::make_unique<Ui::TFormQMXConfig>()), session_(session), output_(output),
      mode_(mode), checks_(new FieldExitChecks(this)) {
    ui->setupUi(this);
    if (OlderBuild()) {
        // cordavo3's own captions (translated with the rest when shown).
        ui->GroupDefaults->setTitle(
            QStringLiteral("Voreinstellungen für das Anlegen neuer Cordless Teilnehmer"));
        ui->LabelPINLength->setText(QStringLiteral("Länge der Pexon PIN"));
        ui->LabelPexon->setText(QStringLiteral("Pexon Version"));
    }
    ui->CbxJT6100->hide();
    QTableWidget* grid = ui->GridBRQNode;
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    // A double click is not among the edit triggers, because GridBRQNodeDblClick uses it to step
    // through types and clock sources.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);

    for (const auto& [edit, field] : EditFields()) {
        // A plain copy for the lambda: structured bindings cannot be captured before C++20.
        QLineEdit* checked = edit;
        checks_->Watch(checked, [this, checked] { EditExit(checked); });
    }
    ui->EditKeyStd->installEventFilter(this);

    connect(ui->BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    connect(ui->lstPexon, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) lstPexonChange();
    });
    connect(ui->lstQMX, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) lstQMXChange();
    });
    // clicked comes from the user and not from setChecked, so the two check boxes need no loading_
    // guard, unlike the index and value signals around them.
    connect(ui->chkNUN, &QCheckBox::clicked, this, [this] { chkNUNClick(); });
    connect(ui->ChkCPCI, &QCheckBox::clicked, this, [this] { ChkCPCIClick(); });
    connect(ui->btnVirtualNode, &QPushButton::clicked, this, [this] { btnVirtualNodeClick(); });
    connect(ui->EditKeyStd, &QLineEdit::textChanged, this, [this] { EditKeyStdChange(); });
    connect(ui->ButtonSetKeyStd, &QPushButton::clicked, this, [this] { ButtonSetKeyStdClick(); });
    connect(ui->ButtonEditKeyStd, &QPushButton::clicked, this, [this] { ButtonEditKeyStdClick(); });
    connect(grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { GridBRQNodeDblClick(row, column); });
    connect(ui->updNodeCount, &QSpinBox::valueChanged, this, [this](int count) {
        if (!loading_) editNodeCountChanging(count);
    });
}

TFormQMXConfig::~TFormQMXConfig() = default;

// The one table that ties each edit field to its database key. Loading, the exit checks, storing
// and the search for a refused field all go through it, so an entry added here takes part in all
// four.
QList<std::pair<QLineEdit*, const char*>> TFormQMXConfig::EditFields() const {
    return {{ui->EditCOS1, "COS1"},          {ui->EditCOS2, "COS2"},     {ui->EditCOS1Data, "COS1_DATA"},
            {ui->EditCOS2Data, "COS2_DATA"}, {ui->EditLCOSS1, "LCOSS1"}, {ui->EditLCOSS2, "LCOSS2"},
            {ui->EditLCOSD1, "LCOSD1"},      {ui->EditLCOSD2, "LCOSD2"}, {ui->EditRNGZ2, "RNGZ2"},
            {ui->EditWABE, "WABE"},          {ui->EditVBZ, "VBZ"},       {ui->EditPINLength, "PIN_LAE"},
            {ui->EditKeyStd, "TAPRO"}};
}

void TFormQMXConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The controls are loaded at the first show only; hiding and showing the dialog again keeps
    // what was typed.
    if (shown_) return;
    shown_ = true;
    FormShow();
    if (mode_ == Mode::Upload) {
        // Confirms the uploaded values on its own; when OK is refused it closes anyway. Only this dialog
        // closes: a window of the same title in another running copy is none of its business.
        mode_ = Mode::Default;
        // The delay lets the show finish and the event loop start before OK is pressed. The timer
        // is bound to the dialog and does not fire once that is gone.
        QTimer::singleShot(20, this, [this] {
            ui->BtnOK->setFocus();
            BtnOKClick();
            // accept hides the dialog, so one that is still visible here was refused.
            if (isVisible()) reject();
        });
    }
}

// Loads the node into the controls. loading_ and the suspended checks cover the whole method,
// since filling the controls would otherwise trigger handlers that judge a half-filled form. The
// order matters: the Pexon list must be filled before a version is selected in it, the PIN types
// depend on that selection, and the accepted values are recorded once the lists stand.
void TFormQMXConfig::FormShow() {
    loading_ = true;
    checks_->Suspended = true;
    TranslateControls(this);
    CenterForm(this);
    keyStdSetUp_ = false;
    readOnly_ = session_.ReadOnly();
    MarkReadOnly(this, readOnly_);
    ui->ButtonSetKeyStd->setEnabled(false);

    SetComboItems(ui->cbxMissedCalls, {});
    for (const QString& item : MissedCallsItems(Program().Profile()))
        ui->cbxMissedCalls->addItem(Translate(item));
    SetComboItems(ui->ComboBoxAMOLang, {Translate("deutsch"), Translate("englisch")});
    QStringList pexonItems;
    TVer(Program()).FillPbxVersions(pexonItems, PexonListMode(), false);
    SetComboItems(ui->lstPexon, pexonItems);
    ui->GridBRQNode->setHorizontalHeaderLabels({Translate("Knoten-Nr"),
                                                Translate(OlderBuild() ? "Shelf abgesetzt" : "Shelf typ"),
                                                Translate("Knoten-Name"), Translate("Taktquelle"), ""});

    const bool shelfNodes = Program().IsSwitchSet(Switch::ShelfNodes);
    QList<ShelfNodeRow> rows;
    try {
        values_ = LoadEnvironment(session_.Path());
        if (shelfNodes) rows = LoadShelfNodeRows(session_.Path(), OlderBuild());
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler!"), MessageKind::Error, BtnOk, false);
    }
    const EnvironmentValues& v = values_;
    // The data class-of-service fields and their labels are usable from an mdcSwitch of 1 upwards.
    const bool data = v.mdcSwitch >= 1;
    for (QWidget* w : {static_cast<QWidget*>(ui->EditCOS1Data), static_cast<QWidget*>(ui->EditCOS2Data),
                       static_cast<QWidget*>(ui->LabelCOS1Data), static_cast<QWidget*>(ui->LabelCOS2Data)})
        w->setEnabled(data);
    const auto edits = EditFields();
    for (const auto& [edit, field] : edits) {
        edit->setText(v.texts.value(QString::fromLatin1(field)));
        // BtnOKClick passes on whether the key standard and the PIN length were modified, so
        // loading must not count as an edit.
        edit->setModified(false);
    }
    ui->ComboBoxAMOLang->setCurrentIndex(v.language == 1 ? 1 : 0);
    ui->EditNodeNumber->setText(v.nodeNumber);
    (v.rngz1 == 1 ? ui->RNGZ1Nein : ui->RNGZ1Ja)->setChecked(true);
    markerStarred_ = v.markerStarred;
    // Keeps the code as stored, even 0, while code below may be replaced by a default.
    // lstPexonChange judges a change of version against this stored one.
    storedPexon_ = v.pexonCode;

    int code = v.pexonCode;
    // A stored code of 0 is replaced by 12 when the program's own generation is newer and by 7
    // otherwise. The lists and buttons below work with the replaced code.
    if (code == 0) code = OwnGenerationIsNewer(Program()) ? 12 : 7;
    LoadCordlessVersionList(code);
    SelectPexon(TVer(Program()).ClampPbxIndex(code));
    // The clamped version may be missing from the list; nothing is selected then, and the code
    // itself decides the PIN types.
    FillPinTypes(SelectedPexonCode() >= 0 ? SelectedPexonCode() : code);
    // Has to follow FillPinTypes, which fills the list and sets an index of its own; the stored
    // type then replaces that.
    ui->ComboBoxPinArt->setCurrentIndex(PinTypeIndex(v.pinType, ui->ComboBoxPinArt->count()));
    acceptedQmxIndex_ = ui->lstQMX->currentIndex();
    acceptedQmxCode_ = SelectedQmxCode();
    // Keeps the stored value within the list: with three entries, 5 becomes 2 and -1 becomes 0.
    ui->cbxMissedCalls->setCurrentIndex(
        qBound(0, v.storeCall, int(MissedCallsItems(Program().Profile()).size()) - 1));
    ShowMissedCalls(v.qmxCode);

    ui->ButtonEditKeyStd->setEnabled(!ui->EditKeyStd->text().isEmpty());
    ui->ButtonSetKeyStd->setEnabled(!ui->EditKeyStd->text().isEmpty() && !readOnly_);

    ui->EditNodeNumber->setVisible(!shelfNodes);
    ui->LabelNodeNumber->setVisible(!shelfNodes);
    ui->GroupBoxJT6100->setVisible(shelfNodes);
    if (OlderBuild()) {
        // cordavo3 shows the cPCI and JT6100 boxes; the JT6100 box starts with the node's flag.
        ui->ChkCPCI->show();
        ui->ChkCPCI->setChecked(markerStarred_);
        ui->CbxJT6100->show();
        ui->CbxJT6100->setChecked(shelfNodes && session_.JT6100Enabled);
        SetJT6100Availability(code);
    } else {
        ui->CbxJT6100->setChecked(shelfNodes);
    }
    if (shelfNodes) LoadNodeGrid(rows);

    // Virtual numbering can be chosen from Pexon code 9 on. If the node already has it, the box is
    // ticked and locked, so it cannot be taken back here.
    ui->chkNUN->setEnabled(code > 8);
    ui->chkNUN->setChecked(session_.VirtualNumbering);
    if (session_.VirtualNumbering) ui->chkNUN->setEnabled(false);
    ui->btnVirtualNode->setEnabled(ui->chkNUN->isChecked());

    // Another copy holds the node: everything may be looked at, nothing stored or set up.
    ui->BtnOK->setEnabled(!readOnly_);
    if (readOnly_) ui->ButtonSetKeyStd->setEnabled(false);
    acceptedPexonCode_ = code;
    ui->EditCOS1->setFocus();
    checks_->Suspended = false;
    loading_ = false;
}

// Fills the cordless versions that go with a Pexon version and selects the stored one. If its name
// is not in the list the first entry is taken, and an empty list is left without a selection.
void TFormQMXConfig::LoadCordlessVersionList(int pbxCode) {
    SetComboItems(ui->lstQMX, CordlessItems(pbxCode));
    QString name;
    TVer(Program()).CordlessVersionName(values_.qmxCode, name);
    const QSignalBlocker block(ui->lstQMX);
    const int index = ui->lstQMX->findText(name);
    ui->lstQMX->setCurrentIndex(index >= 0 ? index : (ui->lstQMX->count() > 0 ? 0 : -1));
}

// Keeps the selected position, not the text, across the refill. Position 1 stays 1 in a list of
// two, while position 2 no longer exists there and falls back to 0.
void TFormQMXConfig::FillPinTypes(int pbxCode) {
    const int index = ui->ComboBoxPinArt->currentIndex();
    SetComboItems(ui->ComboBoxPinArt, PinTypeItems(pbxCode));
    const QSignalBlocker block(ui->ComboBoxPinArt);
    ui->ComboBoxPinArt->setCurrentIndex(index >= 0 && index < ui->ComboBoxPinArt->count() ? index : 0);
}

void TFormQMXConfig::SelectPexon(int code) {
    SelectText(ui->lstPexon, TVer(Program()).PbxVersionName(code));
}

// Gives -1 when nothing is selected; callers that need a code must supply their own fallback.
int TFormQMXConfig::SelectedPexonCode() const {
    if (ui->lstPexon->currentIndex() < 0) return -1;
    return TVer(Program()).PbxVersionIndex(ui->lstPexon->currentText());
}

int TFormQMXConfig::SelectedQmxCode() const {
    if (ui->lstQMX->currentIndex() < 0) return -1;
    return TVer(Program()).CordlessVersionCode(ui->lstQMX->currentText());
}

void TFormQMXConfig::ShowMissedCalls(int qmxCode) {
    ui->GroupMissedCalls->setVisible(qmxCode >= 2);
}

// The flag in the session is brought up to date before it is read, so each question sees the
// present state of the node.
bool TFormQMXConfig::NodeGenerated() {
    session_.UpdateNodeGenerated();
    return session_.NodeGenerated;
}

// Puts both version boxes back and then tells the user why. The cordless list is rebuilt for the
// restored Pexon version first, because qmxName can only be selected if the list holds it. Both
// selections block signals, so the change handlers do not run again.
void TFormQMXConfig::Refuse(int pexonCode, const QString& qmxName, const QString& text) {
    SetComboItems(ui->lstQMX, CordlessItems(pexonCode));
    SelectText(ui->lstQMX, qmxName);
    SelectPexon(pexonCode);
    ShowMsg(Translate(text), MessageKind::Information, BtnOk, false);
}

// Follows a change of the Pexon version. If the new version also offers the selected QMX version,
// that selection stays. If not, a generated node refuses the change, since it would alter the QMX
// version; a node not yet generated takes the first QMX version of the new list. The virtual
// numbering buttons and the PIN types are then adjusted to the result.
void TFormQMXConfig::lstPexonChange() {
    const QString remembered = ui->lstQMX->currentText();
    const int code = TVer(Program()).PbxVersionIndex(ui->lstPexon->currentText());
    const QStringList items = CordlessItems(code);
    if (items.contains(remembered)) {
        SetComboItems(ui->lstQMX, items);
        SelectText(ui->lstQMX, remembered);
        acceptedPexonCode_ = code;
    } else if (NodeGenerated()) {
        Refuse(acceptedPexonCode_, remembered, QString::fromUtf8(kGeneratedPexon));
    } else {
        SetComboItems(ui->lstQMX, items);
        {
            // The list has just been replaced, and its first entry is chosen without running
            // lstQMXChange; the two lines below do the needed part of its work.
            const QSignalBlocker block(ui->lstQMX);
            ui->lstQMX->setCurrentIndex(items.isEmpty() ? -1 : 0);
        }
        acceptedQmxCode_ = SelectedQmxCode();
        ShowMissedCalls(acceptedQmxCode_);
    }
    const int selected = SelectedPexonCode();
    const int newest = Program().Profile().NewestPexonVersion;
    if (OlderBuild()) SetJT6100Availability(selected);
    // Virtual numbering exists for codes from 9 up to the profile's newest version; a selection
    // outside that range, also -1 for none, locks both controls. Within it they are freed if the
    // stored version is below 9 and the node has no virtual numbering yet: stored 7, chosen 9
    // frees the box.
    if (selected < 9 || selected > newest) {
        ui->chkNUN->setEnabled(false);
        ui->btnVirtualNode->setEnabled(false);
    } else if (storedPexon_ < 9 && !session_.VirtualNumbering) {
        ui->chkNUN->setEnabled(true);
        ui->btnVirtualNode->setEnabled(ui->chkNUN->isChecked());
    }
    // A generated node stored with version 9 or later keeps that version even if the QMX version
    // would fit the new one, a case the branch above lets through. Stored 9 and chosen 8 therefore
    // ends with 9 selected again.
    if (NodeGenerated() && storedPexon_ >= 9 && storedPexon_ <= newest && selected != storedPexon_)
        Refuse(storedPexon_, ui->lstQMX->currentText(), QString::fromUtf8(kGeneratedPexon));
    // The list may have been rebuilt, so the same QMX version can now stand at another position.
    acceptedQmxIndex_ = ui->lstQMX->currentIndex();
    FillPinTypes(SelectedPexonCode());
}

// A generated node keeps its QMX version: the box returns to the last accepted index with signals
// blocked, so this handler is not entered again. Codes are compared, so choosing an entry with the
// accepted code is no change.
void TFormQMXConfig::lstQMXChange() {
    const int code = SelectedQmxCode();
    if (code != acceptedQmxCode_ && NodeGenerated()) {
        {
            const QSignalBlocker block(ui->lstQMX);
            ui->lstQMX->setCurrentIndex(acceptedQmxIndex_);
        }
        ShowMsg(Translate("Der Knoten wurde schon generiert! Die QMX - Version kann man jetzt nur durch "
                          "\"Upgrade\" ändern."),
                MessageKind::Information, BtnOk, false);
        return;
    }
    acceptedQmxCode_ = code;
    acceptedQmxIndex_ = ui->lstQMX->currentIndex();
    ShowMissedCalls(code);
}

// Codes up to 3, also -1 for no selection, lock and clear the JT6100 box; from 4 on it can be used
// unless the node is read-only. The labels switch separately between 5 and 6: code 5 shows
// LblJT6100, code 6 shows LblRXNA.
void TFormQMXConfig::SetJT6100Availability(int pexonCode) {
    const bool available = pexonCode > 3;
    ui->CbxJT6100->setEnabled(available && !readOnly_);
    if (!available) ui->CbxJT6100->setChecked(false);
    ui->LblJT6100->setVisible(pexonCode < 6);
    ui->LblRXNA->setVisible(pexonCode > 5);
}

void TFormQMXConfig::ChkCPCIClick() {
    // The marker follows the box even when the program does not work with shelf nodes; the grid is
    // touched only if it does.
    markerStarred_ = ui->ChkCPCI->isChecked();
    if (!Program().IsSwitchSet(Switch::ShelfNodes)) return;
    QList<ShelfNodeRow> rows = NodeRows();
    OlderCpciClicked(rows, ui->ChkCPCI->isChecked(), ui->CbxJT6100->isChecked());
    LoadNodeGrid(rows);
}

void TFormQMXConfig::chkNUNClick() {
    // The numbering plan of the node changes when OK stores it, not before.
    ui->btnVirtualNode->setEnabled(ui->chkNUN->isChecked());
}

void TFormQMXConfig::btnVirtualNodeClick() {
    ShowVirtualNodes(this, session_);
}

// ---------------------------------------------------------------------------------------------------------
// Field checks

bool TFormQMXConfig::eventFilter(QObject* watched, QEvent* event) {
    // Entering the field clears its modified mark, so the mark tells whether the user has typed
    // since the field was last entered. BtnOKClick passes it on.
    if (watched == ui->EditKeyStd && event->type() == QEvent::FocusIn) ui->EditKeyStd->setModified(false);
    return QDialog::eventFilter(watched, event);
}

// Runs when a watched field is left: finds the field's key by its widget and posts a fault through
// the checks. A faultless key standard also frees the button that sets it up, unless the node is
// read-only.
void TFormQMXConfig::EditExit(QLineEdit* edit) {
    QString field;
    for (const auto& [candidate, name] : EditFields())
        if (candidate == edit) field = QString::fromLatin1(name);
    const QString fault = EnvironmentFieldFault(field, edit->text());
    if (edit == ui->EditKeyStd && fault.isEmpty()) ui->ButtonSetKeyStd->setEnabled(!readOnly_);
    if (!fault.isEmpty()) checks_->PostInputError(edit, fault);
}

// ---------------------------------------------------------------------------------------------------------
// Key standard

void TFormQMXConfig::EditKeyStdChange() {
    // Setting up needs a valid key standard and a writable node. Looking at the key layout needs
    // no more than some text, so it also works on a read-only node.
    const QString text = ui->EditKeyStd->text();
    const bool valid = !text.isEmpty() && EnvironmentFieldFault("TAPRO", text).isEmpty();
    ui->ButtonSetKeyStd->setEnabled(valid && !readOnly_);
    ui->ButtonEditKeyStd->setEnabled(!text.isEmpty());
}

void TFormQMXConfig::ButtonEditKeyStdClick() {
    ShowKeyLayout(this, ui->lstQMX->currentText(), ui->ComboBoxAMOLang->currentIndex());
}

// Writes the key standard as a batch, either to the temporary file that is sent to the PBX at once
// or to a file the user chooses. Both ways use the versions selected in the dialog, not the stored
// ones.
void TFormQMXConfig::ButtonSetKeyStdClick() {
    const QString tapro = ui->EditKeyStd->text();
    if (tapro.isEmpty()) {
        ShowMsg(Translate("Kein Tastenstandard angegeben."), MessageKind::Error, BtnOk, false);
        return;
    }
    // With nothing selected in a box, the code loaded from the node is used.
    const int pexon = SelectedPexonCode() >= 0 ? SelectedPexonCode() : storedPexon_;
    const int qmx = SelectedQmxCode() >= 0 ? SelectedQmxCode() : values_.qmxCode;
    const int language = ui->ComboBoxAMOLang->currentIndex();
    try {
        if (output_.toPbx && output_.sendTempBatch) {
            // Another running copy may share the working directory's zdv.tmp: hold it to the end of the run.
            BatchWorkLock lock;
            if (!lock.IsHeld()) {
                BatchWorkLock::ReportBusy();
                return;
            }
            WriteKeyStandardBatch(session_.Path(), pexon, qmx, language, tapro,
                                  GetWorkDir() + kTempBatchFile);
            // A result of 0 counts as set up, which BtnOKClick reports to AcceptEnvironment.
            // Writing to a chosen file leaves the flag alone, as nothing has been sent then.
            if (output_.sendTempBatch() == 0) keyStdSetUp_ = true;
            return;
        }
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.directory = GetBatchDir();
        request.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*.*)";
        const QString file = Ui().ChooseFile(request);
        if (file.isEmpty()) return;
        WriteKeyStandardBatch(session_.Path(), pexon, qmx, language, tapro, file);
        ShowMsg(Translate("Die Ausgabe wurde in die Datei geschrieben:") + "\n" + file,
                MessageKind::Information, BtnOk, false);
    } catch (const std::exception& e) {
        ShowMsg(QString::fromUtf8(e.what()), MessageKind::Error, BtnOk, false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Shelf-node grid

void TFormQMXConfig::LoadNodeGrid(const QList<ShelfNodeRow>& rows) {
    // Setting the counter below would call editNodeCountChanging, which comes back here. The
    // former value is restored at the end and not simply false, because FormShow calls this while
    // it is still loading.
    const bool wasLoading = loading_;
    loading_ = true;
    QTableWidget* grid = ui->GridBRQNode;
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        SetNodeRow(r, rows.at(r));
    ui->editNodeCount->setText(QString::number(rows.size()));
    ui->updNodeCount->setValue(int(rows.size()));
    LayoutNodeGrid();
    loading_ = wasLoading;
}

// Each cell shows a text and keeps the untranslated value under Qt::UserRole, so that NodeRows can
// read type and clock back whatever the language. The hidden ColLoaded cell also holds extShelf,
// loadedClock and loadedType under the next three roles; NodeRows must use the same numbers.
void TFormQMXConfig::SetNodeRow(int row, const ShelfNodeRow& values) {
    QTableWidget* grid = ui->GridBRQNode;
    const auto cell = [&](int column, const QString& value, const QString& shown) {
        auto* item = new QTableWidgetItem(shown);
        item->setData(Qt::UserRole, value);
        grid->setItem(row, column, item);
    };
    cell(ColNumber, values.number, values.number);
    cell(ColType, values.type, Translate(values.type));
    cell(ColName, values.name, values.name);
    cell(ColClock, values.clock, Translate(values.clock));
    cell(ColLoaded, values.loaded, values.loaded);
    QTableWidgetItem* loaded = grid->item(row, ColLoaded);
    loaded->setData(Qt::UserRole + 1, values.extShelf);
    loaded->setData(Qt::UserRole + 2, values.loadedClock);
    loaded->setData(Qt::UserRole + 3, values.loadedType);
}

// Has to run after any SetNodeRow, since the new cells come with Qt's default flags, which allow
// editing.
void TFormQMXConfig::LayoutNodeGrid() {
    QTableWidget* grid = ui->GridBRQNode;
    // The least widths, widened so that no header and no cell is cut.
    grid->setWordWrap(false);
    const int clockWidth = OlderBuild() ? 70 : 90;
    for (const auto& [column, least] : {std::pair{ColNumber, 55}, {ColType, 138}, {ColClock, clockWidth}}) {
        grid->resizeColumnToContents(column);
        if (grid->columnWidth(column) < least) grid->setColumnWidth(column, least);
    }
    grid->setColumnHidden(ColLoaded, true);
    grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // Room for the header and three rows of 20 pixels, the row height set in the constructor, plus
    // 4: the header height and 64 in all. Further rows are scrolled.
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() + 3 * 20 + 4);
    const QColor face = palette().color(QPalette::Button);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            if (!item) continue;
            // Number and name are typed in; type and clock change by double click.
            const bool editable = c == ColNumber || c == ColName;
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable
                                    : item->flags() & ~Qt::ItemIsEditable);
            if (!editable) item->setBackground(face);
        }
}

// Reads the rows back from the grid. Number and name come from the visible text, because the user
// may have typed them and the value under Qt::UserRole is still the loaded one; the other columns
// come from that stored value. A missing cell gives an empty text.
QList<ShelfNodeRow> TFormQMXConfig::NodeRows() const {
    QList<ShelfNodeRow> rows;
    const QTableWidget* grid = ui->GridBRQNode;
    const auto text = [grid](int r, int c) {
        const QTableWidgetItem* item = grid->item(r, c);
        return item ? item->text().trimmed() : QString();
    };
    const auto value = [grid](int r, int c) {
        const QTableWidgetItem* item = grid->item(r, c);
        return item ? item->data(Qt::UserRole).toString() : QString();
    };
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* loaded = grid->item(r, ColLoaded);
        ShelfNodeRow row;
        row.number = text(r, ColNumber);
        row.type = value(r, ColType);
        row.name = grid->item(r, ColName) ? grid->item(r, ColName)->text() : QString();
        row.clock = value(r, ColClock);
        row.loaded = value(r, ColLoaded);
        if (loaded) {
            row.extShelf = loaded->data(Qt::UserRole + 1).toInt();
            row.loadedClock = loaded->data(Qt::UserRole + 2).toInt();
            row.loadedType = loaded->data(Qt::UserRole + 3).toString();
        }
        rows << row;
    }
    return rows;
}

void TFormQMXConfig::editNodeCountChanging(int count) {
    // The rows are read from the grid first, so that numbers and names typed since the last load
    // go into the resized list.
    QList<ShelfNodeRow> rows = NodeRows();
    ResizeShelfNodeRows(rows, count, OlderBuild());
    LoadNodeGrid(rows);
}

// Steps the type or the clock source of a row to its next value. In the older build
// OlderShelfDoubleClick gets the whole list, so the entire grid is reloaded; otherwise the one row
// is rewritten.
void TFormQMXConfig::GridBRQNodeDblClick(int row, int column) {
    QList<ShelfNodeRow> rows = NodeRows();
    if (row < 0 || row >= rows.size()) return;
    ShelfNodeRow& r = rows[row];
    if (OlderBuild()) {
        if (column != ColType && column != ColClock) return;
        OlderShelfDoubleClick(rows, row, column, ui->ChkCPCI->isChecked());
        LoadNodeGrid(rows);
        ui->GridBRQNode->setCurrentCell(row, ColNumber);
        return;
    }
    if (column == ColType) {
        r.type = NextShelfType(r.type);
        // A new type brings its own default clock source; the former one is not carried over.
        r.clock = DefaultClockSource(r.type);
        markerStarred_ = TypeStarsMarker(r.type);
    } else if (column == ColClock) {
        const QString next = NextBranchClock(r.type, r.clock);
        // An empty text means that there is no other clock source for this row, and it stays as it
        // is.
        if (next.isEmpty()) return;
        r.clock = next;
    } else {
        return;
    }
    const bool wasLoading = loading_;
    loading_ = true;
    SetNodeRow(row, r);
    LayoutNodeGrid();
    loading_ = wasLoading;
    ui->GridBRQNode->setCurrentCell(row, ColNumber);
}

// ---------------------------------------------------------------------------------------------------------
// OK and Cancel

void TFormQMXConfig::BtnCancelClick() {
    reject();
}

void TFormQMXConfig::BtnOKClick() {
    // The disabled button is not enough: in upload mode the timer calls this method directly.
    if (readOnly_) return;
    EnvironmentForm form;
    // Starts from the loaded values, so that whatever has no control in the dialog is passed on
    // unchanged.
    form.values = values_;
    const auto edits = EditFields();
    for (const auto& [edit, field] : edits)
        form.values.texts[QString::fromLatin1(field)] = edit->text();
    form.shelfNodeMode = Program().IsSwitchSet(Switch::ShelfNodes);
    // With shelf nodes the field is hidden, and the loaded node number is kept.
    if (!form.shelfNodeMode) form.values.nodeNumber = ui->EditNodeNumber->text().trimmed();
    form.values.rngz1 = ui->RNGZ1Nein->isChecked() ? 1 : 0;
    form.values.language = ui->ComboBoxAMOLang->currentIndex();
    form.values.storeCall = ui->cbxMissedCalls->currentIndex();
    form.pexonCode = SelectedPexonCode();
    form.qmxCode = SelectedQmxCode();
    // An empty selection gives -1, which is passed on as the first PIN type.
    form.pinTypeIndex = qMax(0, ui->ComboBoxPinArt->currentIndex());
    form.vnrChecked = ui->chkNUN->isChecked();
    form.shelfNodes = NodeRows();
    form.markerStarred = markerStarred_;
    form.keyStdModified = ui->EditKeyStd->isModified();
    form.keyStdSetUp = keyStdSetUp_;
    form.pinLengthModified = ui->EditPINLength->isModified();
    form.olderBuild = OlderBuild();
    if (form.olderBuild) form.jt6100 = form.shelfNodeMode && ui->CbxJT6100->isChecked();

    Feedback fb = UserFeedback();
    const EnvironmentOutcome outcome = AcceptEnvironment(session_, form, fb);
    // Nothing was stored: the dialog stays open with its entries, and the focus goes to the field
    // named in the outcome, if it is one of those known here.
    if (!outcome.stored) {
        const QString failed = outcome.failedField;
        if (failed.startsWith(QLatin1String("NodeGrid:"))) {
            ui->GridBRQNode->setFocus();
            // The number after the nine characters of the prefix counts rows from 1, the grid from
            // 0: "NodeGrid:3" selects row 2.
            ui->GridBRQNode->setCurrentCell(failed.mid(9).toInt() - 1, ColNumber);
        }
        for (const auto& [edit, field] : edits)
            if (failed == QLatin1String(field)) {
                edit->setFocus();
                edit->selectAll();
            }
        return;
    }
    accept();
}

// Returns true when the dialog was accepted, which happens only after AcceptEnvironment has stored
// the values.
bool ShowEnvironmentDialog(QWidget* owner, NodeSession& session, const KeyStandardOutput& output) {
    TFormQMXConfig dialog(owner, session, output);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace cordavo
