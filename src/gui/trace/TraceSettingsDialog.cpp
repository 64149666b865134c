/*
 * Drives the dialog that shows and edits the trace settings of one node's boards: global values,
 * trace filters, stop filters and status requests. OpenNode opens the folder database and fills
 * the board list; CmbBRQNoChange then loads the chosen board, and the Load methods copy database
 * rows into the controls. Edits reach Changed, which enables the save button of their group, and
 * SaveGroup turns the controls back into a value record that WriteKey stores for one board or for
 * the whole network. The enabled save buttons are the only record of unsaved changes, and loading_
 * keeps the program's own filling of controls from counting as an edit.
 */
#include "gui/trace/TraceSettingsDialog.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/trace/TracePoints.h"
#include "core/tracesend/TraceBatches.h"
#include "core/tracesend/TraceReadBack.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/base/WindowGeneration.h"
#include "gui/trace/FormUploadTraceSettings.h"
#include "gui/trace/SubscriberTRID.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_TraceSettingsDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QValidator>

namespace cordavo {

namespace {

const char* const kSaveQuestion = "Wollen Sie die Änderungen speichern?";
// Compared with the bare names that ChosenLocation returns, so it carries neither the leading
// characters nor the group of a list text.
const char* const kTriggerPoint = "TP_TR_TRIGGER_REQ";
// The position in this list is the id type's number: CmbTFIdTypeChange writes row 2 as "00 02" and
// TraceIdTypeIndex reads it back as 2. The order must therefore stay, and the limit n < 6 there
// goes with the six names here.
const QStringList kIdTypes{"DONT_CARE", "USER", "BS", "ACCESS", "STATUS_REPORT", "FCT_CALL"};

// Hex fields: a..f upper-cased, cut before the first character that is not a blank, a digit or A..F.
class HexValidator : public QValidator {
public:
    HexValidator(int length, QObject* parent) : QValidator(parent), length_(length) {}
    // The text is corrected in place and then reported as Acceptable, so a wrong character is
    // dropped instead of the whole input being refused. The caret is pulled back only when it
    // would stand behind the end of the shortened text.
    State validate(QString& input, int& pos) const override {
        // CheckHexText wants a place for a caret position; the value is not used here, since pos
        // is clamped below.
        int caret = 0;
        const QString checked = CheckHexText(input, &caret).left(length_);
        if (checked != input) {
            input = checked;
            pos = std::min(pos, int(checked.size()));
        }
        return Acceptable;
    }
    // For the stop filter's value fields, whose permitted length follows the condition type chosen
    // beside them; see ChangeValueBox.
    void SetLength(int length) { length_ = length; }

private:
    int length_;
};

// Digit fields keep the digits before the first other character.
class DigitsValidator : public QValidator {
public:
    DigitsValidator(int length, QObject* parent) : QValidator(parent), length_(length) {}
    // Works like the hex check: with a length of 3, "12a4" becomes "12" and "12345" becomes "123",
    // and both are then acceptable.
    State validate(QString& input, int& pos) const override {
        const QString digits = LeadingDigits(input).left(length_);
        if (digits != input) {
            input = digits;
            pos = std::min(pos, int(digits.size()));
        }
        return Acceptable;
    }

private:
    int length_;
};

// Each byte takes two digits and a blank, except that the last has no blank: 2 bytes give 5
// characters ("FF FF"), 4 bytes give 11. The validator is a child of the edit and is deleted with
// it. Setting a new validator does not delete the one before, so a caller that calls this again
// for the same field has to remove the old one, as BuildEntrySlots does.
void SetHex(QLineEdit* edit, int bytes) {
    const int length = bytes * 3 - 1;
    edit->setMaxLength(length);
    edit->setValidator(new HexValidator(length, edit));
}

// The list text of a trace point name in the trace-filter list (with its group) or the stop-filter list.
QString ListText(const QString& name, bool withGroup) {
    // Must yield exactly the text FillLists put into the matching list, because SelectText looks
    // for an equal entry. An empty name, or "0" as the display text, gives an empty string, which
    // is the text of row 0 in both location lists. For the stop-filter list the part from the
    // three blanks and the bracket on is cut off, as that list is filled without groups.
    if (name.trimmed().isEmpty()) return QString();
    const QString text = TracePointDisplayText(name.trimmed());
    if (text == u"0") return QString();
    if (withGroup) return text;
    const qsizetype cut = text.indexOf(QStringLiteral("   ("));
    return cut < 0 ? text : text.left(cut);
}

// The name of a list text: before " (" trimmed, without its first four characters.
QString LocationFromListText(const QString& text) {
    // For an invented text "123 ABC   (2)" the cut falls on the last blank before the bracket,
    // trimming leaves "123 ABC", and dropping four characters leaves "ABC". A text without a group
    // takes the same way without the cut, so both location lists can be read with this function.
    QString head = text;
    const qsizetype cut = head.indexOf(QStringLiteral(" ("));
    if (cut >= 0) head = head.left(cut);
    return head.trimmed().mid(4).trimmed();
}

// findText gives -1 for a text that is not in the list; the first row is selected then, so the box
// does not end up without a selection as long as it has entries.
void SelectText(QComboBox* list, const QString& text) {
    list->setCurrentIndex(std::max(0, list->findText(text)));
}

} // namespace

// The fixed lists are filled before the first connect, so filling them runs no handler. Most
// handlers end in Changed for their group; the ones that do more check loading_ themselves or
// leave that to the method they call. The status-request controls are filled and connected in
// PrepareStatusRequests in the same order.
TfrmTraceSettings::TfrmTraceSettings(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTraceSettings>()) {
    ui->setupUi(this);
    ui->EditCallNumber->setMaxLength(20);
    ui->EditCallNumber->setValidator(new DigitsValidator(20, ui->EditCallNumber));
    for (QLineEdit* e :
         {ui->EditTFFeatureId, ui->EditTFEvent, ui->EditTFIdType, ui->EditTFIdNumber, ui->EditTFSourceUnit,
          ui->EditTFDestUnit, ui->EditSFFeatureId, ui->EditSFEvent, ui->EditSFIdType, ui->EditSFIdNumber,
          ui->EditSFSourceUnit, ui->EditSFDestUnit, ui->EditSFFollowUpCount, ui->EditSFOffset1,
          ui->EditSFOffset2, ui->EditSFOffset3, ui->EditSFOffset4})
        SetHex(e, 2);
    for (QLineEdit* e : {ui->EditSFValue1, ui->EditSFValue2, ui->EditSFValue3, ui->EditSFValue4})
        SetHex(e, 4);
    FillLists();

    connect(ui->CmbBRQNo, &QComboBox::currentIndexChanged, this, [this] { CmbBRQNoChange(); });
    for (QComboBox* c :
         {ui->CmbTraceCommand, ui->CmbTraceLevel, ui->CmbOnlineTraceInterface, ui->CmbBufferedTraceInterface})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Changed(GlobalGroup); });
    connect(ui->EditCallNumber, &QLineEdit::textChanged, this, [this] { Changed(GlobalGroup); });
    connect(ui->ChkTriggerTrace, &QCheckBox::toggled, this, [this] { Changed(GlobalGroup); });
    connect(ui->BtnGlobalSave, &QPushButton::clicked, this, [this] { SaveGroup(GlobalGroup, true); });

    connect(ui->CmbTFIndex, &QComboBox::currentIndexChanged, this,
            [this](int i) { IndexChange(TraceFilterGroup, i); });
    for (QLineEdit* e : {ui->EditTFFeatureId, ui->EditTFEvent, ui->EditTFIdType, ui->EditTFIdNumber,
                         ui->EditTFSourceUnit, ui->EditTFDestUnit})
        connect(e, &QLineEdit::textChanged, this, [this] { Changed(TraceFilterGroup); });
    connect(ui->CmbTFLocation, &QComboBox::currentIndexChanged, this, [this] { CmbTFLocationChange(); });
    connect(ui->ChkActiveTraceFilter, &QCheckBox::toggled, this,
            [this] { ActivationClicked(TraceFilterGroup); });
    connect(ui->ChkEnhancedTP, &QCheckBox::toggled, this, [this] { ChkEnhancedTPClick(); });
    // CmbTFIdTypeChange has no check of loading_ of its own, because LoadTraceFilter calls it on
    // purpose while loading. The check therefore sits in the connection.
    connect(ui->CmbTFIdType, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) CmbTFIdTypeChange();
    });
    connect(ui->CmbTFIdNumber, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) CmbTFIdNumberChange();
    });
    connect(ui->BtnTFSave, &QPushButton::clicked, this, [this] { SaveGroup(TraceFilterGroup, true); });
    connect(ui->BtnTFReset, &QPushButton::clicked, this, [this] { BtnTFResetClick(); });
    connect(ui->BtnTFResetAll, &QPushButton::clicked, this, [this] { ResetAll(TraceFilterGroup); });

    connect(ui->CmbSFIndex, &QComboBox::currentIndexChanged, this,
            [this](int i) { IndexChange(StopFilterGroup, i); });
    for (QLineEdit* e : {ui->EditSFFeatureId, ui->EditSFEvent, ui->EditSFIdType, ui->EditSFIdNumber,
                         ui->EditSFSourceUnit, ui->EditSFDestUnit, ui->EditSFFollowUpCount, ui->EditSFOffset1,
                         ui->EditSFOffset2, ui->EditSFOffset3, ui->EditSFOffset4, ui->EditSFValue1,
                         ui->EditSFValue2, ui->EditSFValue3, ui->EditSFValue4})
        connect(e, &QLineEdit::textChanged, this, [this] { Changed(StopFilterGroup); });
    for (QComboBox* c : {ui->CmbSFLocation, ui->CmbSFBufferedTrace})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Changed(StopFilterGroup); });
    const QComboBox* types[] = {ui->CmbSFType1, ui->CmbSFType2, ui->CmbSFType3, ui->CmbSFType4};
    for (int j = 0; j < kStopConditions; ++j)
        connect(types[j], &QComboBox::currentIndexChanged, this, [this, j] {
            // Runs while loading as well, since the length and the enabled state of the value
            // field must follow the type in any case; Changed ignores the call while loading_ is
            // set.
            ChangeValueBox(j);
            Changed(StopFilterGroup);
        });
    connect(ui->ChkActiveStopFilter, &QCheckBox::toggled, this,
            [this] { ActivationClicked(StopFilterGroup); });
    connect(ui->BtnSFSave, &QPushButton::clicked, this, [this] { SaveGroup(StopFilterGroup, true); });
    connect(ui->BtnSFReset, &QPushButton::clicked, this, [this] { BtnSFResetClick(); });
    connect(ui->BtnSFResetAll, &QPushButton::clicked, this, [this] { ResetAll(StopFilterGroup); });

    connect(ui->BtnFirstGen, &QPushButton::clicked, this, [this] { BtnGenClick(false); });
    connect(ui->BtnDeltaGen, &QPushButton::clicked, this, [this] { BtnGenClick(true); });
    connect(ui->BtnExecuteAMOs, &QPushButton::clicked, this, [this] {
        if (RunBatches) RunBatches();
    });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BTnHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });

    connect(ui->BtnUpload, &QPushButton::clicked, this, [this] { BtnUploadClick(); });
    connect(ui->BtnTFIdNumber, &QPushButton::clicked, this, [this] { BtnTFIdNumberClick(); });
    PrepareStatusRequests();
    ui->ChkOffline->setVisible(Program().IsSwitchSet(Switch::Developer));
    ui->EdtSRAdditionalDigits->setVisible(Program().IsSwitchSet(Switch::Developer));
    // These three are the comfortable replacements for the plain hex fields. They start hidden and
    // are shown by ChkEnhancedTPClick and CmbTFIdTypeChange.
    ui->CmbTFIdType->setVisible(false);
    ui->CmbTFIdNumber->setVisible(false);
    ui->BtnTFIdNumber->setVisible(false);
}

// Defined here, where ui_TraceSettingsDialog.h has made the Ui class complete; a unique_ptr needs
// the complete type to delete its object.
TfrmTraceSettings::~TfrmTraceSettings() = default;

// Several methods work with row numbers instead of texts, so the order of filling matters: the
// interface rows match TraceInterfaceNames, the condition types are rows 0 to 3 for
// ChangeValueBox, and row 1 of CmbSFBufferedTrace stands for bit 4 of the trace control.
void TfrmTraceSettings::FillLists() {
    loading_ = true;
    ui->CmbTraceCommand->addItems(TraceCommandNames());
    for (int i = 0; i <= 7; ++i)
        ui->CmbTraceLevel->addItem(QString::number(i));
    for (const TraceInterfaceName& n : TraceInterfaceNames()) {
        ui->CmbOnlineTraceInterface->addItem(QLatin1String(n.Name));
        ui->CmbBufferedTraceInterface->addItem(QLatin1String(n.Name));
    }
    for (int i = 0; i < kTraceFilterCount; ++i)
        ui->CmbTFIndex->addItem(QString::number(i));
    for (int i = 0; i < kStopFilterCount; ++i)
        ui->CmbSFIndex->addItem(QString::number(i));
    // Row 0 of both location lists means "no location"; ChosenLocation and the checks for
    // currentIndex() > 0 rely on it.
    ui->CmbTFLocation->addItem(QString());
    ui->CmbSFLocation->addItem(QString());
    const TracePointTable& points = Program().TracePoints();
    for (int i = 0; i < points.Count; ++i) {
        const TTracePoint& p = points.Points[i];
        const int group = TracePointGroup(p.Name);
        // Group 0 means that the point has no group, and its text stays bare. The three blanks
        // before the bracket are what ListText searches for when it cuts the group off again.
        ui->CmbTFLocation->addItem(group ? p.Text + "   (" + QString::number(group) + ")" : p.Text);
        ui->CmbSFLocation->addItem(p.Text);
    }
    ui->CmbTFIdType->addItems(kIdTypes);
    for (int i = 0; i < 24; ++i)
        ui->CmbTFIdNumber->addItem(QString::number(i));
    // "All" follows the numbers 0 to 23 and so has row 24, the number that CmbTFIdTypeChange and
    // CmbTFIdNumberChange test for.
    ui->CmbTFIdNumber->addItem(QStringLiteral("All"));
    ui->CmbSFBufferedTrace->addItems({Translate("Interne Aufzeichnung Stoppen und Direkt Ausgeben"),
                                      Translate("Interne Aufzeichnung Stoppen")});
    for (QComboBox* c : {ui->CmbSFType1, ui->CmbSFType2, ui->CmbSFType3, ui->CmbSFType4})
        c->addItems({"0", "1", "2", "4"});
    // The board list is left out because its rows come from the database, in FixDBs.
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c != ui->CmbBRQNo) c->setCurrentIndex(0);
    loading_ = false;
}

// RunBatches has to be set before this call, as the execute button is enabled by it here. Returns
// false, with the message already shown by Guarded, when the database could not be opened or the
// board list could not be read; the dialog should not be run then. In read-only mode the reset and
// generate buttons are off and the correcting writes to the database are skipped.
bool TfrmTraceSettings::OpenNode(const QString& nodeFolder, const QString& nodeName, bool readOnly) {
    folder_ = nodeFolder;
    nodeName_ = nodeName;
    readOnly_ = readOnly;
    TranslateControls(this);
    for (QPushButton* b : {ui->BtnGlobalSave, ui->BtnTFSave, ui->BtnSFSave, ui->BtnSRSave})
        b->setEnabled(false);
    for (QPushButton* b : {ui->BtnTFReset, ui->BtnTFResetAll, ui->BtnSFReset, ui->BtnSFResetAll,
                           ui->BtnSRReset, ui->BtnSRResetAll, ui->BtnFirstGen, ui->BtnDeltaGen})
        b->setEnabled(!readOnly);
    trid_ = std::make_unique<TSubscriberTRID>(subscribers_, this);
    ui->BtnExecuteAMOs->setEnabled(bool(RunBatches));
    const bool ok = Guarded([this] {
        db_.Open(folder_, readOnly_ ? FolderDatabase::Mode::ReadOnly : FolderDatabase::Mode::ReadWrite);
        traceAmoLanguage_ = db_.QueryValue(QStringLiteral("SELECT AMO_LANG FROM GLOBAL")).toInt();
    });
    if (!ok || !FixDBs()) return false;
    if (!readOnly_) Guarded([this] { NormaliseStopFilterValues(db_); });
    // -1 means that no board is shown yet, so CmbBRQNoChange asks no save question on this first
    // run. It has to be called by hand because FixDBs fills the list with its signals blocked.
    shownEntry_ = -1;
    CmbBRQNoChange();
    return true;
}

// entries_ and the rows of CmbBRQNo are built together and must stay parallel, since
// SelectedBoardKey uses the row as an index into entries_.
bool TfrmTraceSettings::FixDBs() {
    return Guarded([this] {
        entries_ = TraceBoardEntries(db_);
        if (!readOnly_) FixTraceRows(db_, entries_);
        // Adding the first item to an empty box selects it and would start CmbBRQNoChange in the
        // middle of the filling.
        const QSignalBlocker block(ui->CmbBRQNo);
        ui->CmbBRQNo->clear();
        for (const TraceBoardEntry& e : entries_)
            ui->CmbBRQNo->addItem(e.Text);
        ui->CmbBRQNo->setCurrentIndex(0);
    });
}

// Gives the key of the row now selected, or 0 without a valid row. During a board change this is
// already the new board, while shownKey_ still names the one whose values are in the controls;
// saving has to use shownKey_.
int TfrmTraceSettings::SelectedBoardKey() const {
    const int i = ui->CmbBRQNo->currentIndex();
    return i >= 0 && i < entries_.size() ? entries_[i].Key : 0;
}

// The enabled state of a save button doubles as the mark for unsaved changes in its group, so code
// that enables or disables one of these buttons also changes what the dialog asks on leaving.
bool TfrmTraceSettings::CheckWhetherSomethingChanged() const {
    return ui->BtnGlobalSave->isEnabled() || ui->BtnTFSave->isEnabled() || ui->BtnSFSave->isEnabled() ||
           ui->BtnSRSave->isEnabled();
}

// Turns a StoreError into a message and the result false, so a caller can stop before it touches
// the controls. Other exceptions pass through.
bool TfrmTraceSettings::Guarded(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const StoreError& e) {
        ShowMsg(Translate("Datenbankfehler") + "\r\n" + QString::fromUtf8(e.what()), MessageKind::Error,
                BtnOk, false);
        return false;
    }
}

bool TfrmTraceSettings::Writable() {
    if (!readOnly_) return true;
    ShowMsg(Translate("Die Datenbank ist schreibgeschützt."), MessageKind::Error, BtnOk, false);
    return false;
}

// One board is written in a transaction of its own: if write throws, Commit is not reached and
// Guarded reports the error. The network key goes through WriteTraceNetwork instead, which gets
// the node's folder and the same write function. Its result is false as soon as not all members
// were written, even if some were, and the message then gives the count, for instance "3 / 5", and
// the members left out.
bool TfrmTraceSettings::WriteKey(const std::function<void(FolderDatabase&)>& write) {
    if (!Writable()) return false;
    if (shownKey_ != kNetworkKey)
        return Guarded([this, &write] {
            Transaction tx(db_);
            write(db_);
            tx.Commit();
        });
    Feedback fb = UserFeedback();
    TraceNetworkWrite outcome;
    const bool all = WriteTraceNetwork(folder_, write, fb, &outcome);
    if (!all)
        ShowMsg(Translate("Die Trace-Einstellungen wurden nicht in allen Anlagen des Netzes gespeichert.") +
                    "\r\n" + Translate("Gespeichert:") +
                    QStringLiteral(" %1 / %2").arg(outcome.Written).arg(outcome.Members) +
                    (outcome.Skipped.isEmpty()
                         ? QString()
                         : "\r\n" + Translate("Ausgelassen:") + " " + outcome.Skipped.join(", ")),
                MessageKind::Warning, BtnOk, false);
    return all;
}

// The one place where an edit is recorded. Loading fills the same controls and fires the same
// signals, hence the check of loading_; in read-only mode no save button may come on at all.
void TfrmTraceSettings::Changed(Group group) {
    if (loading_ || readOnly_) return;
    SaveButton(group)->setEnabled(true);
}

QPushButton* TfrmTraceSettings::SaveButton(Group group) const {
    return group == GlobalGroup        ? ui->BtnGlobalSave
           : group == TraceFilterGroup ? ui->BtnTFSave
           : group == StopFilterGroup  ? ui->BtnSFSave
                                       : ui->BtnSRSave;
}

// --- Board and index changes ---

void TfrmTraceSettings::CmbBRQNoChange() {
    const int entry = ui->CmbBRQNo->currentIndex();
    if (entry < 0) return;
    const int key = SelectedBoardKey();
    if (shownEntry_ >= 0 && entry != shownEntry_ && CheckWhetherSomethingChanged()) {
        const int answer =
            ShowMsg(Translate(kSaveQuestion), MessageKind::Confirmation, BtnYes | BtnNo | BtnCancel, false);
        // NoButton is treated like Cancel: the old row is put back and nothing is loaded. The
        // signals are blocked so that putting it back does not start this method again.
        if (answer == BtnCancel || answer == NoButton) {
            const QSignalBlocker block(ui->CmbBRQNo);
            ui->CmbBRQNo->setCurrentIndex(shownEntry_);
            return;
        }
        // Must come before shownKey_ and the index boxes are changed, because SaveGroup takes the
        // board from shownKey_ and the filter number from those boxes. After No the edits are
        // simply overwritten by the loading below, which also switches the save buttons off.
        if (answer == BtnYes) SaveAll(true);
    }
    Feedback fb = UserFeedback();
    subscribers_ = TraceSubscriberList(folder_, key, fb);
    shownEntry_ = entry;
    shownKey_ = key;
    // With loading_ set, IndexChange returns at once, so moving the index boxes to 0 neither asks
    // a question nor loads a filter for each box. previous_ is set to match, as IndexChange would
    // otherwise go back to a row of the old board.
    loading_ = true;
    for (QComboBox* c : {ui->CmbTFIndex, ui->CmbSFIndex, ui->CmbSRIndex})
        c->setCurrentIndex(0);
    previous_[TraceFilterGroup] = previous_[StopFilterGroup] = previous_[StatusRequestGroup] = 0;
    loading_ = false;
    LoadValuesFromDb();
    // A read-back concerns one board and writes to the database, so it is offered neither for the
    // network entry nor in read-only mode.
    ui->BtnUpload->setEnabled(key != kNetworkKey && !readOnly_);
}

// Reads all four groups for shownKey_ and the selected indexes. LoadStopFilter enables the value
// fields by the activation box as it stands at that moment; LoadGLobalDb comes last, sets that box
// from the database and runs the toggles, so the enabled state ends up right for this board.
void TfrmTraceSettings::LoadValuesFromDb() {
    if (!readOnly_) Guarded([this] { ResetTraceCommand(db_, shownKey_); });
    LoadStatusRequests(ui->CmbSRIndex->currentIndex());
    LoadTraceFilter(ui->CmbTFIndex->currentIndex());
    LoadStopFilter(ui->CmbSFIndex->currentIndex());
    LoadGLobalDb();
}

void TfrmTraceSettings::LoadGLobalDb() {
    TraceGlobalValues v;
    // The values are read completely before loading_ is set, so a failed read leaves the controls
    // as they were and loading_ untouched. The other Load methods keep to the same pattern.
    if (!Guarded([this, &v] { v = ReadTraceGlobal(db_, shownKey_); })) return;
    loading_ = true;
    ui->CmbTraceCommand->setCurrentIndex(std::clamp(v.Command, 0, int(TraceCommandNames().size()) - 1));
    ui->EditCallNumber->setText(v.CallNumber);
    SelectText(ui->CmbTraceLevel, v.Level);
    if (TraceInterfaceIndex(v.BufferedInterface) >= 0)
        ui->CmbBufferedTraceInterface->setCurrentIndex(TraceInterfaceIndex(v.BufferedInterface));
    if (TraceInterfaceIndex(v.OnlineInterface) >= 0)
        ui->CmbOnlineTraceInterface->setCurrentIndex(TraceInterfaceIndex(v.OnlineInterface));
    ui->EditSFFollowUpCount->setText(v.FollowUpCount);
    ui->ChkTriggerTrace->setChecked(v.TriggerTrace);
    // The control value is a set of bits: 1 activates the trace filters, 2 the stop filters, and 4
    // selects the second row of CmbSFBufferedTrace. A value of 5 thus means trace filters on, stop
    // filters off, second row. A negative value is taken as 0, since -1 has all bits set and would
    // switch everything on.
    const int control = std::max(0, v.TraceControl);
    ui->ChkActiveTraceFilter->setChecked(control & 1);
    ui->ChkActiveStopFilter->setChecked(control & 2);
    ui->CmbSFBufferedTrace->setCurrentIndex((control & 4) ? 1 : 0);
    // Called directly because setChecked sends toggled only when the state really changes; without
    // this, a box that keeps its state would leave the controls unadjusted.
    ToggleTraceFilter(control & 1);
    ToggleStopFilter(control & 2);
    loading_ = false;
    ui->BtnGlobalSave->setEnabled(false);
}

void TfrmTraceSettings::LoadTraceFilter(int index) {
    TraceFilterValues v;
    if (!Guarded([this, &v, index] { v = ReadTraceFilter(db_, shownKey_, index); })) return;
    loading_ = true;
    ui->EditTFFeatureId->setText(v.FeatureId);
    ui->EditTFEvent->setText(v.Event);
    ui->EditTFIdType->setText(v.IdType);
    ui->EditTFIdNumber->setText(v.IdNumber);
    ui->EditTFSourceUnit->setText(v.SrcUnit);
    ui->EditTFDestUnit->setText(v.DstUnit);
    SelectText(ui->CmbTFLocation, ListText(v.Location, true));
    // In enhanced mode the id type list and the control for the id number follow from the hex
    // texts just set, and the support check reads the location, so this has to come after them.
    // The list's signal is ignored while loading, which is why CmbTFIdTypeChange is called by
    // hand.
    if (ui->ChkEnhancedTP->isChecked()) {
        ui->CmbTFIdType->setCurrentIndex(TraceIdTypeIndex());
        CmbTFIdTypeChange();
    }
    loading_ = false;
    ui->BtnTFSave->setEnabled(false);
}

// The follow-up count and the buffered-trace choice belong to the board and not to a single stop
// filter, so they come from the global values; they are shown and saved together with this group
// all the same.
void TfrmTraceSettings::LoadStopFilter(int index) {
    StopFilterValues v;
    TraceGlobalValues g;
    if (!Guarded([this, &v, &g, index] {
            v = ReadStopFilter(db_, shownKey_, index);
            g = ReadTraceGlobal(db_, shownKey_);
        }))
        return;
    loading_ = true;
    ui->EditSFFollowUpCount->setText(g.FollowUpCount);
    ui->CmbSFBufferedTrace->setCurrentIndex((std::max(0, g.TraceControl) & 4) ? 1 : 0);
    ui->EditSFFeatureId->setText(v.FeatureId);
    ui->EditSFEvent->setText(v.Event);
    ui->EditSFIdType->setText(v.IdType);
    ui->EditSFIdNumber->setText(v.IdNumber);
    ui->EditSFSourceUnit->setText(v.SrcUnit);
    ui->EditSFDestUnit->setText(v.DstUnit);
    SelectText(ui->CmbSFLocation, ListText(v.Location, false));
    QComboBox* types[] = {ui->CmbSFType1, ui->CmbSFType2, ui->CmbSFType3, ui->CmbSFType4};
    QLineEdit* offsets[] = {ui->EditSFOffset1, ui->EditSFOffset2, ui->EditSFOffset3, ui->EditSFOffset4};
    QLineEdit* values[] = {ui->EditSFValue1, ui->EditSFValue2, ui->EditSFValue3, ui->EditSFValue4};
    for (int j = 0; j < kStopConditions; ++j) {
        // The order type, ChangeValueBox, value is needed: ChangeValueBox sets the permitted
        // length from the type. If the field were still set for 1 byte, a 4-byte value would be
        // cut to its first 2 characters on setText.
        SelectText(types[j], v.Conditions[j].Type.trimmed());
        ChangeValueBox(j);
        offsets[j]->setText(v.Conditions[j].Offset);
        values[j]->setText(StopValueShown(v.Conditions[j].Value, v.Conditions[j].Type));
    }
    loading_ = false;
    ui->BtnSFSave->setEnabled(false);
}

// Serves the index boxes of the trace filters, stop filters and status requests. index is the new
// row, which the box already shows; previous_ holds the row whose values are still in the fields.
void TfrmTraceSettings::IndexChange(Group group, int index) {
    if (loading_) return;
    QComboBox* list = group == TraceFilterGroup  ? ui->CmbTFIndex
                      : group == StopFilterGroup ? ui->CmbSFIndex
                                                 : ui->CmbSRIndex;
    // Moves the box without coming back into IndexChange.
    auto select = [this, list](int i) {
        loading_ = true;
        list->setCurrentIndex(i);
        loading_ = false;
    };
    if (SaveButton(group)->isEnabled()) {
        const int answer =
            ShowMsg(Translate(kSaveQuestion), MessageKind::Confirmation, BtnYes | BtnNo | BtnCancel, false);
        if (answer == BtnCancel || answer == NoButton) {
            select(previous_[group]);
            return;
        }
        if (answer == BtnYes) {
            // SaveGroup reads the filter number from the box, so the box has to stand on the old
            // row while saving; otherwise the old filter's fields would be written under the new
            // number. Going from 2 to 5, the box is set to 2, the fields are saved as filter 2,
            // and then it is set to 5 again.
            select(previous_[group]);
            SaveGroup(group, true);
            select(index);
        }
    }
    if (group == TraceFilterGroup)
        LoadTraceFilter(index);
    else if (group == StopFilterGroup)
        LoadStopFilter(index);
    else
        LoadStatusRequests(index);
    previous_[group] = index;
}

// --- Saving ---

QString TfrmTraceSettings::ChosenLocation(const QComboBox* list) const {
    return list->currentIndex() <= 0 ? QString() : LocationFromListText(list->currentText());
}

// The interface boxes were filled in the order of TraceInterfaceNames, so the row leads to the
// code. Used for the online interface as well; -1 stands for no selection.
int TfrmTraceSettings::BufferedCode(const QComboBox* list) const {
    const int i = list->currentIndex();
    return i >= 0 ? TraceInterfaceNames()[i].Code : -1;
}

// Collects the three control bits from the screen, the reverse of what LoadGLobalDb does with
// them. Without a selection the buffered-trace choice counts as row 0.
int TfrmTraceSettings::TraceControl() const {
    return TraceControlBits(ui->ChkActiveTraceFilter->isChecked(), ui->ChkActiveStopFilter->isChecked(),
                            std::max(0, ui->CmbSFBufferedTrace->currentIndex()));
}

// Returns true when there is nothing to save, so callers can go through all groups. With check
// set, the trigger rule is tested first: for the global group against both kinds of filters, for a
// filter group only against its own kind, and for status requests not at all. On false the save
// button stays enabled and the edits stay in the fields.
bool TfrmTraceSettings::SaveGroup(Group group, bool check) {
    QPushButton* button = SaveButton(group);
    if (!button->isEnabled()) return true;
    if (check && group != StatusRequestGroup &&
        !CheckForTriggerRequestLocation(group != StopFilterGroup, group != TraceFilterGroup))
        return false;
    // All values are taken from the controls now and copied into the write function. It needs no
    // widget later and can be handed to WriteTraceNetwork as it is.
    const int key = shownKey_;
    std::function<void(FolderDatabase&)> write;
    if (group == GlobalGroup) {
        TraceGlobalValues v;
        v.Command = ui->CmbTraceCommand->currentIndex();
        v.CallNumber = ui->EditCallNumber->text();
        v.Level = ui->CmbTraceLevel->currentText();
        v.BufferedInterface = BufferedCode(ui->CmbBufferedTraceInterface);
        v.OnlineInterface = BufferedCode(ui->CmbOnlineTraceInterface);
        v.TriggerTrace = ui->ChkTriggerTrace->isChecked();
        write = [key, v](FolderDatabase& db) { WriteTraceGlobal(db, key, v); };
    } else if (group == TraceFilterGroup) {
        TraceFilterValues v;
        v.FeatureId = MakeUpHexField(ui->EditTFFeatureId->text());
        v.Event = MakeUpHexField(ui->EditTFEvent->text());
        v.DstUnit = MakeUpHexField(ui->EditTFDestUnit->text());
        v.SrcUnit = MakeUpHexField(ui->EditTFSourceUnit->text());
        v.IdType = MakeUpHexField(ui->EditTFIdType->text());
        v.IdNumber = MakeUpHexField(ui->EditTFIdNumber->text());
        v.Location = ChosenLocation(ui->CmbTFLocation);
        const int index = ui->CmbTFIndex->currentIndex();
        write = [key, index, v](FolderDatabase& db) { WriteTraceFilter(db, key, index, v); };
    } else if (group == StatusRequestGroup) {
        const StatusRequestValues v = StatusRequestShown();
        const int index = ui->CmbSRIndex->currentIndex();
        write = [key, index, v](FolderDatabase& db) { WriteStatusRequest(db, key, index, v); };
    } else {
        StopFilterValues v;
        v.FeatureId = MakeUpHexField(ui->EditSFFeatureId->text());
        v.Event = MakeUpHexField(ui->EditSFEvent->text());
        v.DstUnit = MakeUpHexField(ui->EditSFDestUnit->text());
        v.SrcUnit = MakeUpHexField(ui->EditSFSourceUnit->text());
        v.IdType = MakeUpHexField(ui->EditSFIdType->text());
        v.IdNumber = MakeUpHexField(ui->EditSFIdNumber->text());
        v.Location = ChosenLocation(ui->CmbSFLocation);
        const QComboBox* types[] = {ui->CmbSFType1, ui->CmbSFType2, ui->CmbSFType3, ui->CmbSFType4};
        const QLineEdit* offsets[] = {ui->EditSFOffset1, ui->EditSFOffset2, ui->EditSFOffset3,
                                      ui->EditSFOffset4};
        const QLineEdit* values[] = {ui->EditSFValue1, ui->EditSFValue2, ui->EditSFValue3, ui->EditSFValue4};
        for (int j = 0; j < kStopConditions; ++j) {
            // Type and value go to the database layer together; on loading, StopValueShown gets
            // both as well to form the text for the field.
            v.Conditions[j].Type = types[j]->currentIndex() < 0 ? QString() : types[j]->currentText();
            v.Conditions[j].Offset = MakeUpHexField(offsets[j]->text());
            v.Conditions[j].Value = values[j]->text();
        }
        const QString followUp = MakeUpHexField(ui->EditSFFollowUpCount->text());
        const int index = ui->CmbSFIndex->currentIndex();
        const int control = TraceControl();
        // The follow-up count and the control bits travel with each stop filter, because this
        // group is where they are edited.
        write = [key, index, v, followUp, control](FolderDatabase& db) {
            WriteStopFilter(db, key, index, v, followUp, control);
        };
    }
    if (!WriteKey(write)) return false;
    // Reached only after a complete write. The reload that follows shows the values as they are
    // stored, for example hex fields after MakeUpHexField, instead of what was typed.
    button->setEnabled(false);
    if (group == GlobalGroup)
        LoadGLobalDb();
    else if (group == TraceFilterGroup)
        LoadTraceFilter(ui->CmbTFIndex->currentIndex());
    else if (group == StopFilterGroup)
        LoadStopFilter(ui->CmbSFIndex->currentIndex());
    else
        LoadStatusRequests(ui->CmbSRIndex->currentIndex());
    return true;
}

bool TfrmTraceSettings::SaveAll(bool check) {
    bool all = true;
    // SaveGroup stands on the left of && on purpose: the other way round, one failed group would
    // keep the groups after it from being saved.
    for (Group g : {GlobalGroup, TraceFilterGroup, StopFilterGroup, StatusRequestGroup})
        all = SaveGroup(g, check) && all;
    return all;
}

// Empties only the fields of the filter shown; the database changes when the user saves. The call
// of Changed at the end covers fields that were empty already and so sent no signal.
void TfrmTraceSettings::BtnTFResetClick() {
    ui->CmbTFLocation->setCurrentIndex(0);
    for (QLineEdit* e : {ui->EditTFFeatureId, ui->EditTFEvent, ui->EditTFIdType, ui->EditTFIdNumber,
                         ui->EditTFSourceUnit, ui->EditTFDestUnit})
        e->clear();
    Changed(TraceFilterGroup);
}

// Like the trace filter's reset, this touches only the fields and waits for a save. Setting a type
// to row 0 also runs ChangeValueBox, which disables the value field belonging to it.
void TfrmTraceSettings::BtnSFResetClick() {
    ui->CmbSFLocation->setCurrentIndex(0);
    for (QLineEdit* e : {ui->EditSFFeatureId, ui->EditSFEvent, ui->EditSFIdType, ui->EditSFIdNumber,
                         ui->EditSFSourceUnit, ui->EditSFDestUnit, ui->EditSFFollowUpCount, ui->EditSFOffset1,
                         ui->EditSFOffset2, ui->EditSFOffset3, ui->EditSFOffset4, ui->EditSFValue1,
                         ui->EditSFValue2, ui->EditSFValue3, ui->EditSFValue4})
        e->clear();
    ui->CmbSFBufferedTrace->setCurrentIndex(0);
    for (QComboBox* c : {ui->CmbSFType1, ui->CmbSFType2, ui->CmbSFType3, ui->CmbSFType4})
        c->setCurrentIndex(0);
    Changed(StopFilterGroup);
}

// Unlike the single resets, this writes to the database at once, for the filters or requests of
// the shown board or network. The save button goes off first because edits in the group have no
// meaning after clearing; the reload then shows what the database holds.
void TfrmTraceSettings::ResetAll(Group group) {
    if (!Writable()) return;
    SaveButton(group)->setEnabled(false);
    const int key = shownKey_;
    if (group == TraceFilterGroup) {
        WriteKey([key](FolderDatabase& db) { ClearTraceFilters(db, key); });
        LoadTraceFilter(ui->CmbTFIndex->currentIndex());
    } else if (group == StatusRequestGroup) {
        WriteKey([key](FolderDatabase& db) { ClearStatusRequests(db, key); });
        LoadStatusRequests(ui->CmbSRIndex->currentIndex());
    } else {
        // The 0 takes the buffered-trace choice back to its first row, while both activation bits
        // are kept as they are on the screen.
        const int control =
            TraceControlBits(ui->ChkActiveTraceFilter->isChecked(), ui->ChkActiveStopFilter->isChecked(), 0);
        WriteKey([key, control](FolderDatabase& db) { ClearStopFilters(db, key, control); });
        LoadStopFilter(ui->CmbSFIndex->currentIndex());
    }
}

// An activation box takes effect immediately and does not wait for a save button. While loading,
// only the enabled states are adjusted; writing then would store values that have just been read.
void TfrmTraceSettings::ActivationClicked(Group group) {
    if (group == TraceFilterGroup)
        ToggleTraceFilter(ui->ChkActiveTraceFilter->isChecked());
    else
        ToggleStopFilter(ui->ChkActiveStopFilter->isChecked());
    if (!loading_) SaveTraceControlEverywhere();
}

// Stores the whole control value, so the current buffered-trace choice is written along with the
// activation bits.
void TfrmTraceSettings::SaveTraceControlEverywhere() {
    const int key = shownKey_;
    const int control = TraceControl();
    WriteKey([key, control](FolderDatabase& db) { WriteTraceControl(db, key, control); });
}

void TfrmTraceSettings::ToggleTraceFilter(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->LblTFFilterIndex, ui->CmbTFIndex, ui->LblTFLocation, ui->CmbTFLocation, ui->LblTFFeatureId,
             ui->EditTFFeatureId, ui->LblTFEvent, ui->EditTFEvent, ui->LblTFIdType, ui->EditTFIdType,
             ui->CmbTFIdType, ui->LblTFIdNumber, ui->EditTFIdNumber, ui->CmbTFIdNumber, ui->LblTFSourceUnit,
             ui->EditTFSourceUnit, ui->LblTFDestUnit, ui->EditTFDestUnit})
        w->setEnabled(on);
}

void TfrmTraceSettings::ToggleStopFilter(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->LblSFFilterIndex,   ui->CmbSFIndex,          ui->LblSFLocation,      ui->CmbSFLocation,
             ui->LblSFFeatureId,     ui->EditSFFeatureId,     ui->LblSFEvent,         ui->EditSFEvent,
             ui->LblSFIdType,        ui->EditSFIdType,        ui->LblSFIdNumber,      ui->EditSFIdNumber,
             ui->LblSFSourceUnit,    ui->EditSFSourceUnit,    ui->LblSFDestUnit,      ui->EditSFDestUnit,
             ui->LblSFFollowUpCount, ui->EditSFFollowUpCount, ui->LblSFBufferedTrace, ui->CmbSFBufferedTrace,
             ui->CmbSFType1,         ui->CmbSFType2,          ui->CmbSFType3,         ui->CmbSFType4,
             ui->EditSFOffset1,      ui->EditSFOffset2,       ui->EditSFOffset3,      ui->EditSFOffset4})
        w->setEnabled(on);
    // The value fields are missing from the list above because being active is not enough for
    // them; they also need a condition type with a length, which ChangeValueBox checks.
    for (int j = 0; j < kStopConditions; ++j)
        ChangeValueBox(j);
}

// Rows 1, 2 and 3 stand for the types "1", "2" and "4" and allow 1, 2 or 4 bytes, that is 2, 5 or
// 11 characters. Row 0, or no row, gives length 0: the field is disabled and emptied. Changing
// from "4" to "2" cuts "01 02 03 04" to "01 02".
void TfrmTraceSettings::ChangeValueBox(int j) {
    QComboBox* types[] = {ui->CmbSFType1, ui->CmbSFType2, ui->CmbSFType3, ui->CmbSFType4};
    QLineEdit* values[] = {ui->EditSFValue1, ui->EditSFValue2, ui->EditSFValue3, ui->EditSFValue4};
    const int index = types[j]->currentIndex();
    const int bytes = index == 1 ? 1 : index == 2 ? 2 : index == 3 ? 4 : 0;
    QLineEdit* edit = values[j];
    edit->setEnabled(bytes > 0 && ui->ChkActiveStopFilter->isChecked());
    const int length = bytes ? bytes * 3 - 1 : 0;
    // The validator gets the new length before the text is cut, so that both limits agree when the
    // text is set. The cast skips fields without a HexValidator.
    if (auto* v = dynamic_cast<HexValidator*>(const_cast<QValidator*>(edit->validator())))
        v->SetLength(std::max(length, 0));
    edit->setMaxLength(std::max(length, 1));
    edit->setText(edit->text().left(length));
}

// --- Trace filter location and trace id ---

int TfrmTraceSettings::TraceIdTypeIndex() const {
    const QString t = ui->EditTFIdType->text().trimmed();
    if (t.isEmpty() || t == u"FF FF") return 0;
    bool ok = false;
    const int n = QString(t).remove(u' ').toInt(&ok, 16);
    return ok && n < 6 ? n : -1;
}

// If the new trace point does not support the id type entered, the location is kept and the id
// type and number are dropped. The list is moved under loading_, so that CmbTFIdTypeChange runs
// once, by the explicit call, after the hex field has been emptied.
void TfrmTraceSettings::CmbTFLocationChange() {
    if (loading_) return;
    if (ui->CmbTFLocation->currentIndex() > 0 &&
        !TracePointSupportsIdType(ChosenLocation(ui->CmbTFLocation), TraceIdTypeIndex())) {
        ShowMsg(Translate("Der selektierte Trace-Punkt unterstützt den speziellen Trace-Typ nicht."),
                MessageKind::Error, BtnOk, false);
        loading_ = true;
        ui->CmbTFIdType->setCurrentIndex(0);
        loading_ = false;
        ui->EditTFIdType->clear();
        CmbTFIdTypeChange();
        ui->EditTFIdNumber->clear();
    }
    Changed(TraceFilterGroup);
}

// Checks the chosen id type against the location, writes it to the hex field and, in enhanced
// mode, swaps in the control suited to the id number. The hex fields stay the source for SaveGroup
// even when hidden.
void TfrmTraceSettings::CmbTFIdTypeChange() {
    int type = ui->CmbTFIdType->currentIndex();
    if (ui->CmbTFLocation->currentIndex() > 0 &&
        !TracePointSupportsIdType(ChosenLocation(ui->CmbTFLocation), type)) {
        ShowMsg(Translate("Der selektierte Trace-Punkt unterstützt den speziellen Trace-Typ nicht."),
                MessageKind::Error, BtnOk, false);
        // LoadTraceFilter calls this with loading_ already set, so the former state is restored; a
        // plain false would let the rest of the loading count as an edit.
        const bool was = loading_;
        loading_ = true;
        ui->CmbTFIdType->setCurrentIndex(0);
        loading_ = was;
        type = 0;
        ui->EditTFIdNumber->clear();
    }
    const bool enhanced = ui->ChkEnhancedTP->isChecked();
    ui->EditTFIdNumber->setVisible(true);
    ui->CmbTFIdNumber->setVisible(false);
    ui->BtnTFIdNumber->setVisible(false);
    // Type 0 is kept as an empty field, type 4 becomes "00 04". With -1 the text is left alone, so
    // an id type that the list does not know survives being shown in enhanced mode.
    if (type >= 0) ui->EditTFIdType->setText(type == 0 ? QString() : "00 0" + QString::number(type));
    if (!enhanced) return;
    // USER numbers are picked through a button that opens the trace id dialog, BS and ACCESS
    // numbers from the list 0 to 23. The remaining types keep the hex field that was made visible
    // above.
    if (type == 1) {
        ui->EditTFIdNumber->setVisible(false);
        ui->BtnTFIdNumber->setVisible(true);
        ui->BtnTFIdNumber->setText(ui->EditTFIdNumber->text());
    } else if (type == 2 || type == 3) {
        ui->EditTFIdNumber->setVisible(false);
        ui->CmbTFIdNumber->setVisible(true);
        const QString n = ui->EditTFIdNumber->text().trimmed();
        bool ok = false;
        const int value = QString(n).remove(u' ').toInt(&ok, 16);
        const bool was = loading_;
        loading_ = true;
        // An empty field or "FF FF" selects row 24, "All"; "00 0A" selects row 10; "00 18" is 24
        // and already out of range, so it gives no selection and the hex text remains as it is.
        ui->CmbTFIdNumber->setCurrentIndex(n.isEmpty() || n == u"FF FF" ? 24 : ok && value < 24 ? value : -1);
        loading_ = was;
    }
    Changed(TraceFilterGroup);
}

// Turns the row into the two-byte hex text: row 17 becomes "0011" and then "00 11". "All" is kept
// as an empty field, which CmbTFIdTypeChange reads back as row 24. Setting the text marks the
// group as changed through the field's own signal.
void TfrmTraceSettings::CmbTFIdNumberChange() {
    const int i = ui->CmbTFIdNumber->currentIndex();
    if (i == 24)
        ui->EditTFIdNumber->clear();
    else if (i >= 0) {
        const QString digits = QStringLiteral("%1").arg(i, 4, 16, QLatin1Char('0')).toUpper();
        ui->EditTFIdNumber->setText(digits.left(2) + u' ' + digits.mid(2));
    }
}

void TfrmTraceSettings::ChkEnhancedTPClick() {
    const bool on = ui->ChkEnhancedTP->isChecked();
    ui->EditTFIdType->setVisible(!on);
    ui->CmbTFIdType->setVisible(on);
    if (on) {
        const bool was = loading_;
        loading_ = true;
        ui->CmbTFIdType->setCurrentIndex(TraceIdTypeIndex());
        loading_ = was;
        // Switching the display is not an edit, but CmbTFIdTypeChange ends in Changed. The state
        // of the save button is therefore remembered and put back.
        const bool changed = ui->BtnTFSave->isEnabled();
        CmbTFIdTypeChange();
        ui->BtnTFSave->setEnabled(changed);
    } else {
        ui->EditTFIdNumber->setVisible(true);
        ui->CmbTFIdNumber->setVisible(false);
        ui->BtnTFIdNumber->setVisible(false);
    }
}

// With "Trigger Trace" on, each active kind of filter asked for by the parameters needs at least
// one entry on the trigger point. If one lacks it, the user decides: Yes returns true and the
// caller goes on. A failed database read returns false.
bool TfrmTraceSettings::CheckForTriggerRequestLocation(bool traceFilters, bool stopFilters) {
    if (!ui->ChkTriggerTrace->isChecked()) return true;
    const QString point = QLatin1String(kTriggerPoint);
    bool tfMissing = false, sfMissing = false;
    const bool read = Guarded([&] {
        // The filter on the screen may hold a location that is not saved yet, so its list box is
        // looked at as well as the stored rows. TraceLocationUsed gets the index of that filter
        // along with the board.
        tfMissing = traceFilters && ui->ChkActiveTraceFilter->isChecked() &&
                    !TraceLocationUsed(db_, false, shownKey_, ui->CmbTFIndex->currentIndex(), point) &&
                    ChosenLocation(ui->CmbTFLocation) != point;
        sfMissing = stopFilters && ui->ChkActiveStopFilter->isChecked() &&
                    !TraceLocationUsed(db_, true, shownKey_, ui->CmbSFIndex->currentIndex(), point) &&
                    ChosenLocation(ui->CmbSFLocation) != point;
    });
    if (!read) return false;
    if (!tfMissing && !sfMissing) return true;
    const char* text =
        tfMissing && sfMissing ? "Wenn \"Trigger Trace\" ausgewählt ist, muss zumindest eine Lokation im "
                                 "Anwahlfeld Trace Filter "
                                 "Einstellung und Stop Filter Einstellung auf TP_TR_TRIGGER_REQ gesetzt "
                                 "werden. Wollen Sie weitermachen?"
        : tfMissing
            ? "Wenn \"Trigger Trace\" ausgewählt ist, muss zumindest eine Lokation im Anwahlfeld Trace "
              "Filter "
              "Einstellung auf TP_TR_TRIGGER_REQ gesetzt werden. Wollen Sie weitermachen?"
            : "Wenn \"Trigger Trace\" ausgewählt ist, muss zumindest eine Lokation im Anwahlfeld Stop Filter "
              "Einstellung auf TP_TR_TRIGGER_REQ gesetzt werden. Wollen Sie weitermachen?";
    return ShowMsg(Translate(text), MessageKind::Warning, BtnYes | BtnNo, false) == BtnYes;
}

// --- Batches ---

void TfrmTraceSettings::BtnGenClick(bool delta) {
    if (!Writable()) return;
    if (CheckWhetherSomethingChanged()) {
        if (ShowMsg(Translate(kSaveQuestion), MessageKind::Confirmation, BtnYes | BtnNo, false) != BtnYes)
            return;
        SaveAll(false);
    }
    if (!CheckForTriggerRequestLocation(true, true)) return;
    const int entry = ui->CmbBRQNo->currentIndex();
    TraceBatchRequest r;
    r.Gen = WindowGenerationRequest();
    r.NodeFolder = folder_;
    r.NodeName = nodeName_;
    r.Key = shownKey_;
    r.Delta = delta;
    // The generator asks for its target folder through this callback, which leads to the user
    // interface; StartFolder is where that choice begins, with GetBatchDir as the replacement for
    // an empty setting.
    r.ChooseFolder = [](const QString& caption, const QString& start) {
        return Ui().ChooseFolder(caption, start);
    };
    const QString saved = Program().Settings().ReadString("SavePath", "Stapel");
    r.StartFolder = saved.isEmpty() ? GetBatchDir() : saved;
    // The summary takes captions and values as they stand on the screen, so it has the language
    // the dialog was translated to.
    TraceSummary& s = r.Summary;
    s.BoardCaption = ui->LblBRQNo->text();
    s.BoardText = ui->CmbBRQNo->currentText();
    s.Globals = {{{ui->LblTraceCommand->text(), ui->CmbTraceCommand->currentText()},
                  {ui->LblTraceLevel->text(), ui->CmbTraceLevel->currentText()},
                  {ui->LblOnlineTraceInterface->text(), ui->CmbOnlineTraceInterface->currentText()},
                  {ui->LblBufferedTraceInterface->text(), ui->CmbBufferedTraceInterface->currentText()}}};
    s.FilterCaption = ui->ChkActiveTraceFilter->text();
    s.FiltersActive = ui->ChkActiveTraceFilter->isChecked();
    s.IndexCaption = ui->LblTFFilterIndex->text();
    s.LocationCaption = ui->LblTFLocation->text();
    setCursor(Qt::WaitCursor);
    GenerateTraceBatches(r);
    unsetCursor();
    // The board row from before the run is set again; blocked signals keep this from loading the
    // board anew.
    const QSignalBlocker block(ui->CmbBRQNo);
    ui->CmbBRQNo->setCurrentIndex(entry);
}

void TfrmTraceSettings::ShowHelp() {
    // The window deletes itself when closed, so no pointer is kept. As a child of the dialog it
    // goes with the dialog if it is still open then.
    auto* help = new THelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

// close() makes QDialog reject the dialog, so Escape also ends in done() with its save question.
void TfrmTraceSettings::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close button, Escape and the window frame all come through here. The question offers only
// Yes and No, so the dialog closes either way; saving has to happen before the database is closed.
void TfrmTraceSettings::done(int result) {
    if (CheckWhetherSomethingChanged() && !readOnly_ &&
        ShowMsg(Translate(kSaveQuestion), MessageKind::Confirmation, BtnYes | BtnNo, false) == BtnYes)
        SaveAll(true);
    db_.Close();
    QDialog::done(result);
}

// --- Status requests ---

TfrmTraceSettings::EntrySlot TfrmTraceSettings::Slot(int i) const {
    switch (i) {
    case 0:
        return {ui->LblSRAdditional_1, ui->CmbSRAdditional_1, ui->EdtSRAdditionalHex_1,
                ui->LblSRAdditionalData_1};
    case 1:
        return {ui->LblSRAdditional_2, ui->CmbSRAdditional_2, ui->EdtSRAdditionalHex_2,
                ui->LblSRAdditionalData_2};
    case 2:
        return {ui->LblSRAdditional_3, ui->CmbSRAdditional_3, ui->EdtSRAdditionalHex_3,
                ui->LblSRAdditionalData_3};
    default:
        return {ui->LblSRAdditional_4, ui->CmbSRAdditional_4, ui->EdtSRAdditionalHex_4,
                ui->LblSRAdditionalData_4};
    }
}

void TfrmTraceSettings::PrepareStatusRequests() {
    loading_ = true;
    for (int i = 0; i < kStatusRequestCount; ++i)
        ui->CmbSRIndex->addItem(QString::number(i));
    for (const TypeLWComponent& c : StatusRequestCatalogue())
        ui->CmbSRComponent->addItem(c.Name);
    // The first addItem selects row 0; -1 restores the state in which no component is chosen.
    ui->CmbSRComponent->setCurrentIndex(-1);
    ui->CmbRequestType->addItems({Translate("Single"), Translate("Cyclic")});
    ui->EditSRPeriod->setMaxLength(3);
    ui->EditSRPeriod->setValidator(new DigitsValidator(3, ui->EditSRPeriod));
    // Only displays the stored bytes; the entries are edited in the slots. The constructor shows
    // this field only with the Developer switch.
    ui->EdtSRAdditionalDigits->setReadOnly(true);
    loading_ = false;
    SetAdditionalDigitsInvisible();

    connect(ui->CmbSRIndex, &QComboBox::currentIndexChanged, this,
            [this](int i) { IndexChange(StatusRequestGroup, i); });
    connect(ui->CmbSRComponent, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) CmbSRComponentChange();
    });
    connect(ui->CmbSRStatusType, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) CmbSRStatusTypeChange();
    });
    connect(ui->CmbRequestType, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) CmbRequestTypeChange();
    });
    connect(ui->EditSRPeriod, &QLineEdit::textChanged, this, [this] { Changed(StatusRequestGroup); });
    for (int i = 0; i < kEntrySlots; ++i) {
        const EntrySlot slot = Slot(i);
        connect(slot.List, &QComboBox::currentIndexChanged, this, [this] { Changed(StatusRequestGroup); });
        connect(slot.Edit, &QLineEdit::textChanged, this, [this] { Changed(StatusRequestGroup); });
    }
    connect(ui->BtnSRSave, &QPushButton::clicked, this, [this] { SaveGroup(StatusRequestGroup, true); });
    connect(ui->BtnSRReset, &QPushButton::clicked, this, [this] { BtnSRResetClick(); });
    connect(ui->BtnSRResetAll, &QPushButton::clicked, this, [this] { ResetAll(StatusRequestGroup); });
}

StatusRequestContext TfrmTraceSettings::SRContext() const {
    return {subscribers_, shownKey_};
}

// Returns the catalogue entry for the two selected rows, or nullptr when either is missing or out
// of range. The pointer leads into the catalogue, so the caller must not delete it.
const TypeStatusRequest* TfrmTraceSettings::ChosenStatusType() const {
    const int c = ui->CmbSRComponent->currentIndex();
    const int t = ui->CmbSRStatusType->currentIndex();
    const QList<TypeLWComponent>& catalogue = StatusRequestCatalogue();
    if (c < 0 || c >= catalogue.size() || t < 0 || t >= catalogue[c].Count()) return nullptr;
    return &catalogue[c].StatusRequests[t];
}

void TfrmTraceSettings::SetAdditionalDigitsInvisible() {
    for (int i = 0; i < kEntrySlots; ++i) {
        const EntrySlot slot = Slot(i);
        for (QWidget* w : std::initializer_list<QWidget*>{slot.Caption, slot.List, slot.Edit, slot.Fixed})
            w->setVisible(false);
    }
}

// Fills the type list for a component row; -1 only empties it. No type is selected afterwards.
// loading_ is restored and not simply cleared, because this also runs inside LoadStatusRequests
// and BtnSRResetClick.
void TfrmTraceSettings::FillStatusTypes(int component) {
    const bool was = loading_;
    loading_ = true;
    ui->CmbSRStatusType->clear();
    if (component >= 0 && component < StatusRequestCatalogue().size())
        for (const TypeStatusRequest& t : StatusRequestCatalogue()[component].StatusRequests)
            ui->CmbSRStatusType->addItem(t.ListText());
    ui->CmbSRStatusType->setCurrentIndex(-1);
    loading_ = was;
}

void TfrmTraceSettings::CmbSRComponentChange() {
    FillStatusTypes(ui->CmbSRComponent->currentIndex());
    // No type is chosen after a component change, so the slots of the former type must not remain
    // visible.
    SetAdditionalDigitsInvisible();
    Changed(StatusRequestGroup);
}

void TfrmTraceSettings::CmbSRStatusTypeChange() {
    BuildEntrySlots();
    Changed(StatusRequestGroup);
}

// Shows one control per additional entry of the chosen type, filled by ReadEntry from the stored
// digits in srStored_. All slots are hidden first, since the new type may use fewer entries than
// the old one; without a chosen type they stay hidden.
void TfrmTraceSettings::BuildEntrySlots() {
    const bool was = loading_;
    loading_ = true;
    SetAdditionalDigitsInvisible();
    if (const TypeStatusRequest* type = ChosenStatusType()) {
        const StatusRequestContext context = SRContext();
        for (int i = 0; i < kEntrySlots; ++i) {
            const TypeAdditionalEntries& e = type->Entries[i];
            if (e.Kind == EntryNone) continue;
            const EntrySlot slot = Slot(i);
            const EntryShown shown = ReadEntry(e, srStored_, context);
            slot.Caption->setText(e.Caption);
            slot.Caption->setVisible(true);
            if (e.Kind == EntryList) {
                slot.List->clear();
                slot.List->addItems(shown.Items);
                slot.List->setCurrentIndex(shown.Selected);
                slot.List->setFixedWidth(121);
                slot.List->setVisible(true);
            } else if (e.Kind == EntryFixed) {
                slot.Fixed->setText(shown.Text);
                slot.Fixed->setVisible(true);
            } else {
                QLineEdit* edit = slot.Edit;
                // The same edit serves different kinds of entries one after the other. The old
                // validator is detached and deleted first: a text entry would otherwise still be
                // limited to hex, and hex entries would pile up validators on the edit.
                const QValidator* old = edit->validator();
                edit->setValidator(nullptr);
                delete old;
                int width = 0;
                if (e.Kind == EntryText) {
                    edit->setMaxLength(std::max(1, e.MaxLength));
                    width = e.Bytes() > 3 ? 10 * e.Bytes() : 35;
                } else {
                    // The hex kinds have to follow EntryHex8 directly in the order 8, 7, 4, 2, 1
                    // bytes, as the difference is the index into both tables. A kind two above
                    // EntryHex8 gets 4 bytes, hence 11 characters, and a base width of 81.
                    static const int bytes[] = {8, 7, 4, 2, 1};
                    static const int widths[] = {161, 161, 81, 49, 25};
                    const int n = bytes[e.Kind - EntryHex8];
                    SetHex(edit, n);
                    width = widths[e.Kind - EntryHex8];
                }
                edit->setText(shown.Text);
                // The width of the field's own text at least, so a larger font cuts nothing off.
                const int needed =
                    edit->fontMetrics().horizontalAdvance(QString(edit->maxLength(), u'W')) + 10;
                // The field is at least its base width and at most twice that: base 25 with 60
                // needed gives 50, base 81 with 120 needed gives 120, base 35 with 30 needed stays
                // 35.
                edit->setFixedWidth(std::max(width, std::min(needed, 2 * width)));
                edit->setVisible(true);
            }
        }
    }
    loading_ = was;
}

void TfrmTraceSettings::LoadStatusRequests(int index) {
    StatusRequestValues v;
    if (!Guarded([this, &v, index] { v = ReadStatusRequest(db_, shownKey_, index); })) return;
    loading_ = true;
    // Set before the type is looked up and the slots are built, because both read the stored
    // digits: StatusTypeIndex gets them along with the type code.
    srStored_ = v.AdditionalDigits;
    SetAdditionalDigitsInvisible();
    bool ok = false;
    const int code = v.Component.toInt(&ok);
    // A component that is no number gives -1; then the type list is emptied and all slots stay
    // hidden. If only the type cannot be read, the component is shown without a type and
    // BuildEntrySlots finds nothing to show.
    const int component = ok ? StatusComponentIndex(code) : -1;
    ui->CmbSRComponent->setCurrentIndex(component);
    FillStatusTypes(component);
    if (component >= 0) {
        const int typeCode = v.Type.toInt(&ok);
        if (ok)
            ui->CmbSRStatusType->setCurrentIndex(
                StatusTypeIndex(StatusRequestCatalogue()[component], typeCode, srStored_));
        BuildEntrySlots();
    }
    QStringList bytes;
    // Existing blanks are removed and the digits grouped in pairs: "0A1B2C" is shown as "0A 1B
    // 2C".
    const QString digits = QString(srStored_).remove(u' ');
    for (qsizetype i = 0; i < digits.size(); i += 2)
        bytes << digits.mid(i, 2);
    ui->EdtSRAdditionalDigits->setText(bytes.join(u' '));
    // The period also tells the request type: an empty one counts as "0", and "0" means a single
    // request, for which the period field is locked.
    const QString period = v.Period.isEmpty() ? QStringLiteral("0") : v.Period;
    ui->EditSRPeriod->setText(period);
    const bool single = period == u"0";
    ui->CmbRequestType->setCurrentIndex(single ? 0 : 1);
    ui->EditSRPeriod->setEnabled(!single);
    loading_ = false;
    ui->BtnSRSave->setEnabled(false);
}

// The reverse of LoadStatusRequests, used for saving. Without a component or type, the fields
// belonging to it stay empty, so saving after a reset stores an empty request with period "0".
StatusRequestValues TfrmTraceSettings::StatusRequestShown() const {
    StatusRequestValues v;
    const int c = ui->CmbSRComponent->currentIndex();
    if (c >= 0 && c < StatusRequestCatalogue().size())
        v.Component = QString::number(StatusRequestCatalogue()[c].Code);
    if (const TypeStatusRequest* type = ChosenStatusType()) {
        v.Type = QString::number(type->Code);
        QList<EntryShown> values;
        // The list covers all kAdditionalEntries, with empty values for entries beyond the visible
        // slots. Each slot hands over list items, selection and text together; a fixed entry has
        // its text in the label and not in the edit.
        for (int i = 0; i < kAdditionalEntries; ++i) {
            EntryShown value;
            if (i < kEntrySlots) {
                const EntrySlot slot = Slot(i);
                const int kind = type->Entries[i].Kind;
                for (int j = 0; j < slot.List->count(); ++j)
                    value.Items << slot.List->itemText(j);
                value.Selected = slot.List->currentIndex();
                value.Text = kind == EntryFixed ? slot.Fixed->text() : slot.Edit->text();
            }
            values << value;
        }
        v.AdditionalDigits = AdditionalDigitsOf(*type, values, SRContext());
    }
    v.Period = ui->EditSRPeriod->text();
    return v;
}

// Choosing the single request sets the period to "0", because StatusRequestShown passes on only
// the period and LoadStatusRequests derives the request type from it. For a cyclic request the
// field is opened for typing.
void TfrmTraceSettings::CmbRequestTypeChange() {
    const bool single = ui->CmbRequestType->currentIndex() == 0;
    if (single) ui->EditSRPeriod->setText(QStringLiteral("0"));
    ui->EditSRPeriod->setEnabled(!single);
    Changed(StatusRequestGroup);
}

void TfrmTraceSettings::BtnSRResetClick() {
    // The whole reset runs as loading, so the handlers stay quiet and the group is marked as
    // changed once, at the end. The stored request remains until the user saves.
    loading_ = true;
    ui->CmbSRComponent->setCurrentIndex(-1);
    FillStatusTypes(-1);
    ui->CmbRequestType->setCurrentIndex(0);
    ui->EditSRPeriod->setText(QStringLiteral("0"));
    ui->EditSRPeriod->setEnabled(false);
    for (int i = 0; i < kEntrySlots; ++i) {
        Slot(i).List->setCurrentIndex(-1);
        Slot(i).Edit->clear();
    }
    SetAdditionalDigitsInvisible();
    loading_ = false;
    Changed(StatusRequestGroup);
}

// --- Read-back and the subscriber's trace id ---

void TfrmTraceSettings::BtnUploadClick() {
    if (!Writable() || shownKey_ == kNetworkKey) return;
    TraceReadBackRequest request;
    request.NodeFolder = folder_;
    request.Key = shownKey_;
    // The offline box counts only while it is visible, which the constructor ties to the Developer
    // switch; a hidden box has no effect, whatever its state.
    request.Offline = ui->ChkOffline->isVisible() && ui->ChkOffline->isChecked();
    request.Link = Link;
    setCursor(Qt::WaitCursor);
    {
        // The block ends the life of the upload window before the cursor is reset and the values
        // are loaded again.
        TFormUploadTraceSettings window(request, this);
        window.exec();
    }
    unsetCursor();
    // The read-back marked what it replaced; the window shows the rows as they are now.
    LoadValuesFromDb();
}

void TfrmTraceSettings::BtnTFIdNumberClick() {
    if (!trid_) trid_ = std::make_unique<TSubscriberTRID>(subscribers_, this);
    const QString id = trid_->exec() == QDialog::Accepted ? trid_->TraceId() : QString();
    // The hex field is hidden in this mode but remains the value that SaveGroup reads; a changed
    // text marks the group through its signal. The button merely repeats the id as its caption.
    ui->EditTFIdNumber->setText(id);
    ui->BtnTFIdNumber->setText(id);
}

void ShowTraceSettings(QWidget* owner, const QString& nodeFolder, const QString& nodeName, bool readOnly,
                       std::function<void()> runBatches) {
    TfrmTraceSettings dialog(owner);
    // Set before OpenNode, which enables the execute button only if there is a function to run. If
    // OpenNode fails, the user has already seen the reason and the dialog does not appear.
    dialog.RunBatches = std::move(runBatches);
    if (dialog.OpenNode(nodeFolder, nodeName, readOnly)) dialog.exec();
}

} // namespace cordavo
