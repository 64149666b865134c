/*
 * Shows the node-wide settings in a dialog, keeps dependent controls in step while they are
 * edited, and passes the result to the core functions that check and store it. Values travel from
 * LoadGlobalSettings through a GlobalSettingsForm into Show, and back through Collect into
 * SaveGlobalSettings. The first show event starts the loading, which also fills node_, so it has
 * to come before a save. While widgets are filled, loading_ and the suspended checks keep the
 * change handlers quiet. The two EIC fields convert into each other, and hexFieldActive_ says
 * which of them leads.
 */
#include "gui/environment/GlobalSettingsDialog.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "gui/base/DialogKeys.h"
#include "gui/base/FieldCaption.h"
#include "gui/base/FieldExitChecks.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/ReadOnlyMark.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/ExtensionBlockDialog.h"
#include "gui/boards/FrameTable.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "ui_GlobalSettingsDialog.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace cordavo {

namespace {

// Finds a button by name: the group's object name plus the index, so rgpQDCL and 0 give rgpQDCL0.
// The result is null when the group has no such child.
QRadioButton* Item(const QGroupBox* group, int index) {
    return group->findChild<QRadioButton*>(group->objectName() + QString::number(index));
}

} // namespace

// Gives the first checked item of the pair, or -1 when none is checked; a missing button counts as
// unchecked.
int TfrmGlobal1::GroupIndex(const QGroupBox* group) {
    for (int i = 0; i < 2; ++i)
        if (QRadioButton* b = Item(group, i); b && b->isChecked()) return i;
    return -1;
}

// An index other than 0 or 1 clears the group, so the -1 from GroupIndex can be written back
// unchanged. Both buttons must exist, as the pointers are used without a test.
void TfrmGlobal1::SetGroupIndex(QGroupBox* group, int index) {
    if (index == 0 || index == 1) {
        Item(group, index)->setChecked(true);
        return;
    }
    // No selection: the exclusive group lets go of its checked item only for a moment.
    for (int i = 0; i < 2; ++i) {
        QRadioButton* b = Item(group, i);
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted around setChecked(false) and restored at once.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

// Builds and wires the controls but loads nothing; the values arrive with the first show event.
TfrmGlobal1::TfrmGlobal1(QWidget* owner, NodeSession& session)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmGlobal1>()), session_(session) {
    ui->setupUi(this);
    checks_ = new FieldExitChecks(this);
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        // The help window is shown without waiting for it, so it has to delete itself when the
        // user closes it.
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    connect(ui->btnEMC, &QPushButton::clicked, this, [this] { btnEMCClick(); });
    connect(ui->btnCreateBatch, &QPushButton::clicked, this, [this] { btnCreateBatchClick(); });
    connect(ui->ListBoxMoveUpBtn, &QPushButton::clicked, this, [this] { ListBoxMoveUpBtnClick(); });
    connect(ui->ListBoxMoveDownBtn, &QPushButton::clicked, this, [this] { ListBoxMoveDownBtnClick(); });
    connect(ui->BtnFrameTable, &QPushButton::clicked, this, [this] { BtnFrameTableClick(); });
    connect(ui->edtEICdec, &QLineEdit::textChanged, this, [this] { edtEICdecChange(); });
    connect(ui->edtEIChex, &QLineEdit::textChanged, this, [this] { edtEIChexChange(); });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the combo box in Show does not recompute the carriers.
    connect(ui->cbxFreqBand, &QComboBox::activated, this, [this] { cbxFreqBandChange(); });
    // Item 0 going off reports on = false, so this one connection also disables the button when
    // item 1 is chosen.
    connect(ui->rgpQDCL0, &QRadioButton::toggled, this,
            [this](bool on) { ui->BtnFrameTable->setEnabled(on); });
    // Choosing item 1 forces rgpEnhSec to 1 and locks it. Going back to item 0 only unlocks it:
    // the group stays at 1 until the user changes it.
    connect(ui->rgpEncryption1, &QRadioButton::toggled, this, [this](bool off) {
        if (!Program().Profile().HasNewerGlobalGroups) return;
        if (off) SetGroupIndex(ui->rgpEnhSec, 1);
        ui->rgpEnhSec->setEnabled(!off);
        ui->lblEnhSec->setEnabled(!off);
    });
    // Only switching on counts here; the signal of item 0 going off is ignored, which also stops
    // the two eco groups from answering each other.
    connect(ui->rgpEcoOn0, &QRadioButton::toggled, this, [this](bool on) {
        if (on) EcoClicked(true);
    });
    connect(ui->rgpEcoAdaptiveMode0, &QRadioButton::toggled, this, [this](bool on) {
        if (on) EcoClicked(false);
    });
    // The filter learns from the focus which EIC field leads, and sees keys of the decimal field
    // before the field does.
    ui->edtEICdec->installEventFilter(this);
    ui->edtEIChex->installEventFilter(this);
    // Hex digits only, as they are typed: a letter beyond F never empties the pair.
    ui->edtEIChex->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), this));
    ReturnPressesOnly(this, ui->BtnOK);
    WireChecks();
}

TfrmGlobal1::~TfrmGlobal1() = default;

// Ties each checked field to its rule. Most rules run when the field is left and report through
// checks_, which Show and SaveSettings suspend while they write into the fields.
void TfrmGlobal1::WireChecks() {
    checks_->Watch(ui->edtEICdec, [this] { EicLeft(ui->edtEICdec); });
    checks_->Watch(ui->edtEIChex, [this] { EicLeft(ui->edtEIChex); });
    for (QLineEdit* edit : {ui->edtEMC1, ui->edtEMC2, ui->edtEMC3, ui->edtEMC5})
        checks_->Watch(edit, [this, edit] { ShowFault(edit, EmcFault(edit->text())); }, {"btnEMC"});
    // This field is checked at every change of its text instead of on leaving. Since btnEMC also
    // writes into it, the check is skipped while the focus goes to that button, and during
    // loading.
    connect(ui->edtEMC4, &QLineEdit::textChanged, this, [this] {
        if (!loading_ && !FieldExitChecks::FocusGoesTo({"btnEMC"}))
            ShowFault(ui->edtEMC4, EmcFault(ui->edtEMC4->text()));
    });
    // The rule also gets the registration number as it stands in its field now, not as it is
    // stored.
    checks_->Watch(ui->edtExtern, [this] {
        ShowFault(ui->edtExtern, ExternFault(ui->edtExtern->text(), ui->edtBRQ16Reg->text(),
                                             Program().Profile().ExternalNumberMaxLength));
    });
    checks_->Watch(ui->edtWait, [this] { ShowFault(ui->edtWait, WaitFault(ui->edtWait->text())); });
    checks_->Watch(ui->edtACLAppl, [this] { ShowFault(ui->edtACLAppl, AclFault(ui->edtACLAppl->text())); });
    checks_->Watch(ui->edtBRQ16Reg, [this] { RegistrationLeft(); });
}

void TfrmGlobal1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading happens once. A dialog that is hidden and shown again keeps what the user has
    // entered.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmGlobal1::FormShow() {
    invalidKeyTyped_ = false;
    // Translation comes before the accessible names below, because those copy the label texts as
    // they are at that moment.
    TranslateControls(this);
    // The two EIC fields share one caption; a message names the one it is about.
    ui->edtEICdec->setAccessibleName(ui->lblEIC->text() + QLatin1Char(' ') + ui->lblEICdec->text());
    ui->edtEIChex->setAccessibleName(ui->lblEIC->text() + QLatin1Char(' ') + ui->lblEIChex->text());
    LoadSettings();
    // This has to follow LoadSettings, which fills node_. QLineEdit cuts text that is already
    // longer than the new limit, so with a limit of 6 an eight-digit number would lose its last
    // two digits.
    ui->edtBRQ16Reg->setMaxLength(node_.virtualNumbering ? 12 : 6);
    if (session_.ReadOnly()) ui->BtnOK->setEnabled(false);
    MarkReadOnly(this, session_.ReadOnly());
    ui->edtExtern->setFocus();
    if (node_.earlyRoamingNotice)
        ShowMsg(Translate("Parameter Early Roaming war aktiviert.") + "\n" +
                    Translate("Sie wird bei der nachsten Delta-Generation ausgeschaltet und deaktiviert."),
                MessageKind::Information, BtnOk, false);
}

// Reads the stored values, shows them and then hides the groups this node or program profile does
// not have. After a store error the message is shown and the dialog continues with a default-built
// form.
void TfrmGlobal1::LoadSettings() {
    GlobalSettingsForm form;
    try {
        form = LoadGlobalSettings(session_.Path(), Program().IsSwitchSet(Switch::ThailandBand),
                                  session_.VirtualNumbering, node_);
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler"), MessageKind::Error, BtnOk, false);
    }
    Show(form);
    const bool format3 = node_.format3;
    for (QWidget* w : {static_cast<QWidget*>(ui->rgpNoInerHwLwId), static_cast<QWidget*>(ui->rgpMirvane),
                       static_cast<QWidget*>(ui->rgpDevCtrl), static_cast<QWidget*>(ui->rgpEcoOn),
                       static_cast<QWidget*>(ui->rgpEcoAdaptiveMode), static_cast<QWidget*>(ui->rgpEnhSec),
                       static_cast<QWidget*>(ui->lblEnhSec)})
        w->setVisible(format3);
    // This second pass only hides, so it must follow the first. rgpEnhSec is in both lists and
    // therefore needs format3 as well as the newer groups to be visible.
    node_.newerGroups = Program().Profile().HasNewerGlobalGroups;
    if (!node_.newerGroups)
        for (QWidget* w : {static_cast<QWidget*>(ui->grpEcoMode), static_cast<QWidget*>(ui->grpEasyServices),
                           static_cast<QWidget*>(ui->rgpEnhSec), static_cast<QWidget*>(ui->lblEnhSec)})
            w->setVisible(false);
    // Early roaming can be seen but not changed. Collect still reads the group, since a disabled
    // radio button keeps its checked state.
    ui->rgpEarlyRoaming->setEnabled(false);
    ui->lblEarlyRoaming->setEnabled(false);
}

void TfrmGlobal1::Show(const GlobalSettingsForm& form) {
    // The flag stops the EIC and eco handlers, which would otherwise react to half-filled values;
    // Suspended does the same for the field checks.
    loading_ = true;
    checks_->Suspended = true;
    // The lists are emptied before they are filled, so a second call of Show does not double their
    // entries.
    ui->cbxMenuSprache->clear();
    ui->cbxMenuSprache->addItems(HandsetLanguageNames());
    ui->cbxMenuSprache->setCurrentIndex(form.handsetLanguage);
    hexFieldActive_ = false;
    ui->edtEICdec->setText(form.eicDec);
    ui->edtEIChex->setText(form.eicHex);
    // The loaded number is the first one to fall back to when an invalid key is typed in the
    // decimal field.
    lastValidEic_ = form.eicDec;
    QLineEdit* emc[] = {ui->edtEMC1, ui->edtEMC2, ui->edtEMC3, ui->edtEMC4, ui->edtEMC5};
    for (int i = 0; i < 5; ++i)
        emc[i]->setText(form.emc[i]);
    ui->cbxFreqBand->clear();
    ui->cbxFreqBand->addItems(FrequencyBandNames(node_.thaiBand));
    ui->cbxFreqBand->setCurrentIndex(form.band);
    ShowCarriers(form);
    ui->edtExtern->setText(form.extNr);
    ui->edtWait->setText(form.extTmr);
    ui->edtBRQ16Reg->setText(form.regNr);
    ui->edtACLAppl->setText(form.aclAppl);
    SetGroupIndex(ui->rgpBRQ16Konfig, form.brqConfig);
    ui->rgpBRQ16Konfig->setEnabled(form.brqConfigEnabled);
    SetGroupIndex(ui->rgpQDCL, form.qdcl);
    ui->rgpQDCL->setEnabled(form.qdclEnabled);
    // Set directly as well as by the signal, because toggled is not sent when item 0 already has
    // the wanted state.
    ui->BtnFrameTable->setEnabled(form.qdcl == 0);
    SetGroupIndex(ui->rgpEncryption, form.encryption);
    SetGroupIndex(ui->rgpDPSDisable, form.dps);
    // This must come after rgpEncryption is set: its toggled handler may force this group to 1 and
    // lock it, and the stored value and enabled state have to win.
    SetGroupIndex(ui->rgpEnhSec, form.enhancedSecurity);
    ui->rgpEnhSec->setEnabled(form.enhancedSecurityEnabled);
    ui->lblEnhSec->setEnabled(form.enhancedSecurityEnabled);
    SetGroupIndex(ui->rgpEarlyRoaming, form.earlyRoaming);
    SetGroupIndex(ui->rgpPostMortenDump, form.postMortem);
    SetGroupIndex(ui->rgpNoInerHwLwId, form.noInterHwLwId);
    SetGroupIndex(ui->rgpMirvane, form.mirvane);
    SetGroupIndex(ui->rgpDevCtrl, form.devCtrl);
    SetGroupIndex(ui->rgpEcoOn, form.ecoOn);
    SetGroupIndex(ui->rgpEcoAdaptiveMode, form.ecoAdaptive);
    // The order is taken over first, since ShowEasyServices builds the list from easyOrder_ and
    // not from the form.
    easyOrder_ = form.easyServices;
    ShowEasyServices();
    ui->cbxESCSignal->clear();
    ui->cbxESCSignal->addItems(EscSignalItems());
    ui->cbxESCSignal->setCurrentIndex(form.escSignal);
    ui->cbxMWISignal->clear();
    ui->cbxMWISignal->addItems(MwiSignalItems());
    ui->cbxMWISignal->setCurrentIndex(form.mwiSignal);
    SetGroupIndex(ui->rgpEchoSuppr, form.echoSuppressor);
    SetGroupIndex(ui->rgpEchoArtif, form.echoArtificial);
    SetGroupIndex(ui->rgpEchoCanc, form.echoCanceller);
    // Keeps the stored carrier text for later band changes, which need it beside what is ticked
    // now. Without a record, or when the table cannot be read, it stays empty and no message is
    // shown.
    storedMask_.clear();
    try {
        RecordSet global(session_.Path(), "GLOBAL.DB", true);
        global.Open();
        global.First();
        if (global.RecordCount() > 0) storedMask_ = global.FieldByName("FP_FREQ").AsString().trimmed();
    } catch (const StoreError&) {
    }
    checks_->Suspended = false;
    loading_ = false;
}

// Rebuilds the list from easyOrder_. Without format3 it stays empty, its current row is -1, and
// both move buttons then do nothing.
void TfrmGlobal1::ShowEasyServices() {
    ui->EasyServicesListBox->clear();
    if (!node_.format3) return;
    for (int code : easyOrder_)
        ui->EasyServicesListBox->addItem(EasyServiceName(code));
    ui->EasyServicesListBox->setCurrentRow(0);
}

void TfrmGlobal1::ShowCarriers(const GlobalSettingsForm& form) {
    // The form counts carriers from 0 and the widget names from 1: k = 0 belongs to chk1 and
    // LblFreq1, k = 9 to chk10 and LblFreq10.
    for (int k = 0; k < 10; ++k) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("chk%1").arg(k + 1));
        auto* label = findChild<QLabel*>(QStringLiteral("LblFreq%1").arg(k + 1));
        box->setChecked(form.carrierChecked[k]);
        box->setEnabled(form.carrierEnabled[k]);
        const QString hint = CarrierHint(form.band, k);
        box->setToolTip(hint);
        label->setToolTip(hint);
    }
    ui->lblFreqBandK->setText(CarrierTableLabel(form.band));
}

// Takes the values as they stand, without checking them; the checks belong to the field rules and
// to SaveGlobalSettings. Enabled states go along, so that the receiver can tell a locked group
// from an open one.
GlobalSettingsForm TfrmGlobal1::Collect() const {
    GlobalSettingsForm f;
    f.handsetLanguage = ui->cbxMenuSprache->currentIndex();
    f.eicDec = ui->edtEICdec->text();
    f.eicHex = ui->edtEIChex->text();
    const QLineEdit* emc[] = {ui->edtEMC1, ui->edtEMC2, ui->edtEMC3, ui->edtEMC4, ui->edtEMC5};
    for (int i = 0; i < 5; ++i)
        f.emc[i] = emc[i]->text();
    for (int k = 0; k < 10; ++k) {
        const auto* box = findChild<QCheckBox*>(QStringLiteral("chk%1").arg(k + 1));
        f.carrierChecked[k] = box->isChecked();
        f.carrierEnabled[k] = box->isEnabled();
    }
    f.band = ui->cbxFreqBand->currentIndex();
    f.extNr = ui->edtExtern->text();
    f.extTmr = ui->edtWait->text();
    f.regNr = ui->edtBRQ16Reg->text();
    f.aclAppl = ui->edtACLAppl->text();
    f.brqConfig = GroupIndex(ui->rgpBRQ16Konfig);
    f.brqConfigEnabled = ui->rgpBRQ16Konfig->isEnabled();
    f.qdcl = GroupIndex(ui->rgpQDCL);
    f.qdclEnabled = ui->rgpQDCL->isEnabled();
    f.encryption = GroupIndex(ui->rgpEncryption);
    f.earlyRoaming = GroupIndex(ui->rgpEarlyRoaming);
    f.postMortem = GroupIndex(ui->rgpPostMortenDump);
    f.dps = GroupIndex(ui->rgpDPSDisable);
    f.noInterHwLwId = GroupIndex(ui->rgpNoInerHwLwId);
    f.mirvane = GroupIndex(ui->rgpMirvane);
    f.devCtrl = GroupIndex(ui->rgpDevCtrl);
    f.enhancedSecurity = GroupIndex(ui->rgpEnhSec);
    f.enhancedSecurityEnabled = ui->rgpEnhSec->isEnabled();
    f.ecoOn = GroupIndex(ui->rgpEcoOn);
    f.ecoAdaptive = GroupIndex(ui->rgpEcoAdaptiveMode);
    // The order comes from the member, not from the list widget, so it survives on nodes where the
    // list is left empty.
    f.easyServices = easyOrder_;
    // A combo box without a selection reports -1, which becomes 0 here and for the MWI signal. The
    // language and band indexes are passed on unchanged.
    f.escSignal = qMax(0, ui->cbxESCSignal->currentIndex());
    f.mwiSignal = qMax(0, ui->cbxMWISignal->currentIndex());
    f.echoSuppressor = GroupIndex(ui->rgpEchoSuppr);
    f.echoArtificial = GroupIndex(ui->rgpEchoArtif);
    f.echoCanceller = GroupIndex(ui->rgpEchoCanc);
    return f;
}

// ---------------------------------------------------------------------------------------------------------
// Field checks

void TfrmGlobal1::ShowFault(QWidget* field, const FieldFault& fault) {
    if (fault.Ok()) return;
    // The field is handed over only when the fault asks for the focus to return; otherwise null
    // goes with the message, which still names the field.
    checks_->PostInputError(fault.refocus ? field : nullptr, FieldMessage(field, Translate(fault.message)));
}

void TfrmGlobal1::EicLeft(QWidget* field) {
    // An empty pair is accepted. Emptying the decimal field clears the hex field too, so testing
    // this one is enough for that case.
    if (ui->edtEIChex->text().isEmpty()) return;
    if (!EicValid(ui->edtEICdec->text(), ui->edtEIChex->text()))
        checks_->PostInputError(field, FieldMessage(field, Translate("Der eingegebene Wert ist ungültig")));
}

void TfrmGlobal1::RegistrationLeft() {
    const QString number = ui->edtBRQ16Reg->text();
    // The format is judged first, so the check against the node gets only well-formed numbers.
    const FieldFault format = RegistrationFormatFault(number);
    if (!format.Ok()) {
        ShowFault(ui->edtBRQ16Reg, format);
        return;
    }
    RegistrationCheck check;
    try {
        Feedback fb = UserFeedback();
        check = CheckRegistrationNumber(node_, number, ui->edtExtern->text(), fb, confirmedRename_);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    // A confirmed rename is remembered for the next check of this field and for SaveSettings,
    // which both pass it on.
    if (check.rename) confirmedRename_ = number;
    if (!check.restoredText.isEmpty()) ui->edtBRQ16Reg->setText(check.restoredText);
    // Posted with an empty text: this call names the field but brings no message of its own.
    if (!check.ok) checks_->PostInputError(ui->edtBRQ16Reg, QString());
}

// ---------------------------------------------------------------------------------------------------------
// EIC pair

bool TfrmGlobal1::eventFilter(QObject* watched, QEvent* event) {
    // Taking the focus makes the decimal field the leading one and keeps its present text as the
    // value to return to.
    if (watched == ui->edtEICdec && event->type() == QEvent::FocusIn) {
        hexFieldActive_ = false;
        lastValidEic_ = ui->edtEICdec->text();
    } else if (watched == ui->edtEIChex && event->type() == QEvent::FocusIn) {
        hexFieldActive_ = true;
    } else if (watched == ui->edtEICdec && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key, so the line edit does not insert the refused character.
        if (!edtEICdecKeyDown(key->key(), key->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Lets editing keys and plain digits through. Any other key puts back the last valid number, shows
// the error and is reported as refused.
bool TfrmGlobal1::edtEICdecKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    invalidKeyTyped_ = false;
    static const QList<int> passing = {
        Qt::Key_Backspace, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,    Qt::Key_End,    Qt::Key_Home,
        Qt::Key_Left,      Qt::Key_Up,    Qt::Key_Right,   Qt::Key_Down,   Qt::Key_Insert, Qt::Key_Delete,
        Qt::Key_F9,        Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Escape};
    // These keys are tested before the modifiers, so Shift+Left still selects text. Ctrl+V is
    // refused, as V is not in the list.
    if (passing.contains(key)) return true;
    const bool modified = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!modified && key >= Qt::Key_0 && key <= Qt::Key_9) return true;
    // Raised before setText, because the change signal reaches edtEICdecChange at once and a
    // non-empty text must not be converted there. The next key press lowers it again.
    invalidKeyTyped_ = true;
    ui->edtEICdec->setText(lastValidEic_);
    InvalidValue(ui->edtEICdec);
    return false;
}

void TfrmGlobal1::edtEICdecChange() {
    // Only the field with the focus converts. Writing the hex text below fires the other handler,
    // which returns because hexFieldActive_ is false, so the two do not chase each other.
    if (loading_ || hexFieldActive_) return;
    const QString text = ui->edtEICdec->text();
    // Empty text is handled before the invalid-key test, so the hex field is also cleared when an
    // invalid key restores an empty number.
    if (text.isEmpty()) {
        ui->edtEIChex->clear();
        return;
    }
    if (invalidKeyTyped_) return;
    const EicChange change = EicFromDecimal(text);
    if (change.action == EicChange::Refused) {
        InvalidValue(ui->edtEICdec);
        // Clearing the field calls this handler again with empty text, and that second call
        // empties the hex field.
        ui->edtEICdec->clear();
    } else if (change.action == EicChange::Show) {
        ui->edtEIChex->setText(change.text);
        // Only a number that could be converted becomes the fallback for a later invalid key.
        lastValidEic_ = text;
    }
}

void TfrmGlobal1::edtEIChexChange() {
    if (loading_ || !hexFieldActive_) return;
    const EicChange change = EicFromHex(ui->edtEIChex->text());
    if (change.action == EicChange::Show) {
        ui->edtEICdec->setText(change.text);
        return;
    }
    // Every result other than Show empties the pair. The decimal handler stays quiet as the hex
    // field leads, but clearing the hex field enters this handler again, so EicFromHex also has to
    // answer for an empty text.
    ui->edtEICdec->clear();
    ui->edtEIChex->clear();
    InvalidValue(ui->edtEIChex);
}

void TfrmGlobal1::InvalidValue(const QWidget* field) {
    ShowMsg(FieldMessage(field, Translate("Der eingegebene Wert ist ungültig")), MessageKind::Error, BtnOk,
            false);
}

// ---------------------------------------------------------------------------------------------------------
// Buttons and groups

void TfrmGlobal1::cbxFreqBandChange() {
    // The combo box already holds the new band when this runs. The form is only a working copy:
    // ChangeBand adapts it and just the carriers are shown again, leaving the other fields
    // untouched.
    GlobalSettingsForm form = Collect();
    ChangeBand(form, ui->cbxFreqBand->currentIndex(), storedMask_);
    ShowCarriers(form);
}

void TfrmGlobal1::btnEMCClick() {
    for (QLineEdit* edit : {ui->edtEMC1, ui->edtEMC2, ui->edtEMC3, ui->edtEMC4, ui->edtEMC5})
        edit->setText(QStringLiteral("2"));
}

void TfrmGlobal1::EcoClicked(bool onGroup) {
    if (loading_) return;
    QGroupBox* other = onGroup ? ui->rgpEcoAdaptiveMode : ui->rgpEcoOn;
    // At most one of the two eco groups may stand at 0. If rgpEcoOn goes to 0 while
    // rgpEcoAdaptiveMode is 0, the latter moves to 1; both may stand at 1.
    if (GroupIndex(other) == 0) SetGroupIndex(other, 1);
}

void TfrmGlobal1::btnCreateBatchClick() {
    // The mode is stored by OK with the other settings; the batch takes what the pair shows now.
    EcoBatchRequest request;
    request.nodeDir = session_.Path();
    request.ecoMode = EcoModeValue(GroupIndex(ui->rgpEcoOn), GroupIndex(ui->rgpEcoAdaptiveMode));
    request.chooseFile = [] {
        FileRequest choice;
        choice.mode = FileRequest::Mode::Save;
        choice.caption = QStringLiteral("Generate Batch file");
        choice.fileName = QStringLiteral("EcoModeControl.amo");
        // The folder of the last saved batch is proposed, or the general batch folder when none is
        // remembered. A cancelled choice returns an empty name and leaves the remembered folder as
        // it was.
        const QString folder = Program().Settings().ReadString("SavePath", "Stapel");
        choice.directory = folder.isEmpty() ? GetBatchDir() : folder;
        choice.filter = "AMO-Stapel (*.amo);;Alle Dateien (*)";
        const QString fileName = Ui().ChooseFile(choice);
        if (!fileName.isEmpty())
            Program().Settings().WriteString("SavePath", "Stapel", QFileInfo(fileName).absolutePath());
        return fileName;
    };
    Feedback fb = UserFeedback();
    CreateEcoBatch(request, fb);
}

void TfrmGlobal1::ListBoxMoveUpBtnClick() {
    const int row = ui->EasyServicesListBox->currentRow();
    // The first row has nothing above it, and -1 means no selection. From row 3, entries 3 and 2
    // change places and the selection moves to row 2.
    if (row <= 0 || row > 9) return;
    std::swap(easyOrder_[row], easyOrder_[row - 1]);
    ShowEasyServices();
    // Rebuilding the list selects row 0, so the selection is set afterwards to follow the moved
    // entry, which can then be moved again at once.
    ui->EasyServicesListBox->setCurrentRow(row - 1);
}

void TfrmGlobal1::ListBoxMoveDownBtnClick() {
    const int row = ui->EasyServicesListBox->currentRow();
    // Row 9 is the last of the ten entries; moving it down would reach easyOrder_[10], beyond the
    // array.
    if (row < 0 || row >= 9) return;
    std::swap(easyOrder_[row], easyOrder_[row + 1]);
    ShowEasyServices();
    ui->EasyServicesListBox->setCurrentRow(row + 1);
}

void TfrmGlobal1::BtnFrameTableClick() {
    ShowFrameTable(this, session_);
}

// ---------------------------------------------------------------------------------------------------------
// OK

bool TfrmGlobal1::SaveSettings() {
    // The form is not const, because SaveGlobalSettings may alter values in it; the fields written
    // back below show what it left there.
    GlobalSettingsForm form = Collect();
    GlobalSaveHooks hooks;
    hooks.askExtensionBlock =
        AskBlock ? AskBlock : ExtensionBlockDialog(this, session_.Path(), session_.VirtualNumbering);
    hooks.updateMdcMenu = UpdateMdcMenu;
    hooks.confirmedRename = confirmedRename_;
    hooks.language = Program().LanguageIndex;
    Feedback fb = UserFeedback();
    const GlobalSaveOutcome outcome = SaveGlobalSettings(session_, node_, form, hooks, fb);
    // The write-back happens after a refusal too. It runs with handlers and checks quiet, so that
    // corrected values do not raise messages.
    loading_ = true;
    checks_->Suspended = true;
    ui->edtBRQ16Reg->setText(form.regNr);
    ui->edtWait->setText(form.extTmr);
    SetGroupIndex(ui->rgpBRQ16Konfig, form.brqConfig);
    checks_->Suspended = false;
    loading_ = false;
    // The outcome names the line edit to correct by its object name. A name that matches no line
    // edit leaves the focus where it is.
    if (!outcome.focusField.isEmpty())
        if (auto* edit = findChild<QLineEdit*>(outcome.focusField)) {
            edit->setFocus();
            edit->selectAll();
        }
    return outcome.ok;
}

void TfrmGlobal1::BtnOKClick() {
    // A refusal of the field just left is shown first; OK waits for the next click.
    if (checks_->ErrorPending()) return;
    // The dialog closes only after a successful save; after a refusal it stays open with the
    // values entered.
    if (SaveSettings()) accept();
}

// Reads the cordless version first and opens the dialog only if it fits. A store error is reported
// and ends the call before a dialog is built.
void ShowGlobalSettings(QWidget* owner, NodeSession& session,
                        const std::function<void(int qmx, int mdc, int config)>& updateMdcMenu) {
    int qmx = 0;
    bool empty = true;
    try {
        RecordSet global(session.Path(), "GLOBAL.DB", true);
        global.Open();
        global.First();
        const QString text = global.FieldByName("QMX_VERS").AsString().trimmed();
        // Emptiness is kept apart from the number because toInt gives 0 for an empty text as well.
        // An empty text and "2" open the dialog, while "1" returns without a message.
        empty = text.isEmpty();
        qmx = text.toInt();
    } catch (const StoreError& e) {
        ShowMsg(Translate("Datenbankfehler") + "\n" + e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    if (!empty && qmx < 2) return;
    TfrmGlobal1 dialog(owner, session);
    // Set before exec, since SaveSettings hands this callback on while the dialog is still
    // running.
    dialog.UpdateMdcMenu = updateMdcMenu;
    dialog.exec();
}

} // namespace cordavo
