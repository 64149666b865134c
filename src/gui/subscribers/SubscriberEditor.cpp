/*
 * Drives the dialog that shows one subscriber of a node at a time, takes the user's edits and
 * passes them to the core functions that store, check, move or delete subscribers. OpenNode has to
 * run before the dialog is shown: it loads the node's globals and boards into node_, fills the
 * combos and ends in ShowUser, which reads one record into shown_ and spreads it over the
 * controls. User edits enable BtnUpdate, and its enabled state is the mark for unsaved changes
 * that other handlers test before they leave the subscriber. Storing runs from CollectEdits
 * through AcceptSubscriber, after which node_ and shown_ are read again. While code fills
 * controls, loading_ is raised so that ControlChange and FieldExit do not take this for user
 * input.
 */
#include "gui/subscribers/SubscriberEditor.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/TableTools.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/CapabilityUpdate.h"
#include "core/subscribers/SubscriberAccept.h"
#include "core/subscribers/SubscriberBulk.h"
#include "core/subscribers/SubscriberDelete.h"
#include "core/subscribers/SubscriberDisplay.h"
#include "core/subscribers/SubscriberFieldRules.h"
#include "core/subscribers/SubscriberMove.h"
#include "core/subscribers/SubscriberNumberPlan.h"
#include "core/subscribers/SubscriberPins.h"
#include "gui/base/FieldCaption.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/ReadOnlyMark.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/DummyBlockDialog.h"
#include "gui/boards/FormAdminDT.h"
#include "gui/boards/MoveTargetDialog.h"
#include "gui/subscribers/CapacityUpdate.h"
#include "gui/subscribers/RegistrationListWindow.h"
#include "gui/subscribers/UserNewDialog.h"
#include "gui/subscribers/UserTemplates.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_SubscriberEditor.h"

#include <QApplication>
#include <QEvent>
#include <QRegularExpressionValidator>

namespace cordavo {

namespace {

// Always the first entry of the board combo, so code tests for index <= 0 and never for this text,
// which changes with the language.
constexpr const char* kAllBoards = TrNoop("Alle");
// Shown between dashes as the last entry of the template combo; it has no entry in templateIds_.
constexpr const char* kNoTemplate = TrNoop("keine");
constexpr const char* kChangedQuestion =
    TrNoop("Die Daten wurden geändert. Wollen Sie die Änderung übernehmen?");

// An empty text passes too: max 4 gives the pattern [0-9]{0,4}, so "" and "0123" are accepted and
// a fifth digit cannot be typed. The parent owns the validator.
QValidator* Digits(QObject* parent, int max) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(max)),
                                           parent);
}

QStringList Translated(const QStringList& germanTexts) {
    QStringList texts;
    for (const QString& t : germanTexts)
        texts << Translate(t);
    return texts;
}

// The order of the texts must not change on the way into the combo, because an item's position is
// what gets stored and compared, not its text.
void Fill(QComboBox* combo, const QStringList& germanTexts) {
    combo->clear();
    combo->addItems(Translated(germanTexts));
}

// Turns a stored text into a combo index below count, or -1 when it is empty, not a number or out
// of range. With count 2, "1" gives 1 while "2", "" and "x" give -1, and a combo set to -1 shows
// no entry.
int IndexOf(const QString& text, int count) {
    bool ok = false;
    const int i = text.trimmed().toInt(&ok);
    return ok && i >= 0 && i < count ? i : -1;
}

} // namespace

// Builds the controls, limits what can be typed and connects the handlers. setupUi has to come
// first, because everything after it, including the findChildren calls, works on the widgets it
// creates.
TFormUser::TFormUser(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormUser>()) {
    ui->setupUi(this);
    // Values that go into commands take digits only.
    ui->EditMsn->setValidator(Digits(this, 6));
    ui->edtCPIN->setValidator(Digits(this, 8));
    ui->StaticCordlessPIN->setValidator(Digits(this, 8));
    ui->EditAuthClass->setValidator(Digits(this, 1));
    for (QLineEdit* e :
         {ui->EditCOS1, ui->EditCOS2, ui->EditLCOSS1, ui->EditLCOSS2, ui->EditLCOSD1, ui->EditLCOSD2})
        e->setValidator(Digits(this, 4));
    for (QLineEdit* e : {ui->EditRNGZ2, ui->EditWABE, ui->EditVBZ, ui->EditRNGI})
        e->setValidator(Digits(this, 2));

    // QComboBox::activated is sent only when the user picks an entry. Code that calls
    // setCurrentIndex therefore has to call the matching handler itself when it wants its effects.
    connect(ui->CmbUser, &QComboBox::activated, this, [this] { CmbUserChange(); });
    connect(ui->CmbBRQ, &QComboBox::activated, this, [this] { CmbBRQChange(); });
    connect(ui->BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });
    connect(ui->BtnCheckAllUsers, &QPushButton::clicked, this, [this] { BtnCheckAllUsersClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(ui->btnEinrichten, &QPushButton::clicked, this, [this] { btnEinrichtenClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The template is matched after the handler, since the handler may put a refused choice back
    // and resets the missed calls, both of which are compared with the templates.
    connect(ui->CmbStnoConfig, &QComboBox::activated, this, [this] {
        CmbStnoConfigChange(ui->CmbStnoConfig);
        MatchTemplate();
    });
    connect(ui->CmbHandset, &QComboBox::activated, this, [this] {
        CmbHandsetChange();
        MatchTemplate();
    });
    connect(ui->CmbMissedCalls, &QComboBox::activated, this, [this] {
        CmbMissedCallsChange();
        MatchTemplate();
    });
    connect(ui->CmbBKanal, &QComboBox::activated, this, [this] { CmbBKanalChange(); });
    connect(ui->ChkBKanal, &QCheckBox::clicked, this, [this] { ChkBKanalClick(); });
    // Filling the controls from a template sends no edit signals, so ControlChange is called here
    // to mark the subscriber as changed.
    connect(ui->CmbSchablone, &QComboBox::activated, this, [this] {
        CmbSchabloneChange();
        ControlChange();
    });
    connect(ui->btnSchablone, &QPushButton::clicked, this, [this] { btnSchabloneClick(); });
    connect(ui->BtnRegisterList, &QPushButton::clicked, this, [this] { BtnRegisterListClick(); });
    connect(ui->RegType, &QComboBox::activated, this, [this] { ControlChange(); });
    // textEdited, unlike textChanged, is not sent for setText, so showing a record in these fields
    // does not count as an edit.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, [this] { ControlChange(); });
    for (QRadioButton* r : {ui->RbRNGIJa, ui->RbRNGINein, ui->RbRNGZ1Ja, ui->RbRNGZ1Nein})
        connect(r, &QRadioButton::clicked, this, [this] { ControlChange(); });
    connect(ui->BtnCordPinChange, &QPushButton::clicked, this, [this] { BtnCordPinChangeClick(); });
    connect(ui->BtnXPinChange, &QPushButton::clicked, this, [this] { BtnXPinChangeClick(); });
    connect(ui->btnCallNumChange, &QPushButton::clicked, this, [this] { btnCallNumChangeClick(); });
    // The filter sees the focus enter the combo, which is when the choice before the user's change
    // is remembered for CmbMissedCallsChange.
    ui->CmbMissedCalls->installEventFilter(this);
    // The edits checked as the user leaves them.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e == ui->EditMsn || SubscriberFieldRuleFor(e->objectName())) e->installEventFilter(this);

    // Commands of windows that are not there yet.
    for (QWidget* w : {static_cast<QWidget*>(ui->BtnCordPinChange), static_cast<QWidget*>(ui->BtnXPinChange)})
        w->setEnabled(false);
    connect(ui->btnDelete, &QPushButton::clicked, this, [this] { BtnDelUserClick(); });
    connect(ui->BtnDelUsers, &QPushButton::clicked, this, [this] { BtnDelUsersClick(); });
    connect(ui->btnUmziehen, &QPushButton::clicked, this, [this] { btnUmziehenClick(); });
    connect(ui->btnAdminDummy, &QPushButton::clicked, this, [this] { btnAdminDummyClick(); });
    ui->btnAdminDummy->show();
    ui->ChkBKanal->hide();
    connect(ui->BtnPtCap, &QPushButton::clicked, this, [this] { BtnPtCapClick(); });
    connect(ui->btnDualMode, &QPushButton::clicked, this, [this] { btnDualModeClick(); });
}

// Defined here and not in the header because the unique_ptr can only delete Ui::TFormUser where
// that type is complete.
TFormUser::~TFormUser() = default;

// Watches focus changes without consuming them: every event is passed on to QDialog. Focus
// entering the missed-calls combo saves its index, and focus leaving a watched edit runs the field
// check.
bool TFormUser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->CmbMissedCalls && event->type() == QEvent::FocusIn) CmbMissedCallsEnter();
    if (event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) FieldExit(edit);
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Opening

bool TFormUser::OpenNode(NodeSession& session) {
    // Stays raised while the combos and fields are filled below, so nothing done here enables
    // BtnUpdate.
    loading_ = true;
    // Only the address is kept, so the session must outlive the dialog; the registration list and
    // the dummy administration use it later.
    session_ = &session;
    readOnly_ = session.ReadOnly();
    SelectedNumber.clear();
    BulkCreating = false;
    try {
        node_ = LoadSubscriberNode(session.Path());
    } catch (const StoreError& e) {
        Warn(Translate("Datenbankfehler"));
        Q_UNUSED(e);
        return false;
    }
    const SubscriberGlobals& g = node_.global;
    // Above version 5 RNGI is a number typed into EditRNGI, up to version 5 it is a yes/no pair of
    // radio buttons. SetServiceValues, CollectEdits, MatchTemplate and CmbSchabloneChange repeat
    // this test and have to stay in step with it.
    const bool numberRngi = g.pexonVersion > 5;
    ui->EditRNGI->setVisible(numberRngi);
    ui->LabelRNGI->setVisible(numberRngi);
    ui->RadioGroupRNGI->setVisible(!numberRngi);
    ui->ChkOffline->setVisible(Program().IsSwitchSet(Switch::Developer));

    TranslateControls(this);
    MarkReadOnly(this, readOnly_);
    // Read after TranslateControls so that it holds the title in the user's language; ShowUser
    // appends the number to it.
    GroupCaption = ui->GroupBoxTln->title() + "  "; // the caption ends in two blanks
    // ShowUserTable takes stored values as positions in these lists: 0 to 6 for missed calls, 0 to
    // 2 for the handset, 0 to 3 for the data service and 0 to 1 for the registration type.
    // Reordering a list would change the meaning of stored data.
    Fill(ui->CmbMissedCalls, MissedCallsItems(Program().Profile()));
    Fill(ui->CmbHandset, HandsetItems());
    Fill(ui->CmbStnoConfig, DataServiceItems());
    Fill(ui->CmbBKanal, DiagnosisItems());
    Fill(ui->RegType, RegistrationItems());
    ui->StaticMTTypDaten->setText(Translate("Daten"));

    // btnUmziehen is not in this list because UpdateDeleteButtons, which ShowUser calls, keeps it
    // disabled on a read-only node.
    if (readOnly_)
        for (QWidget* w :
             {static_cast<QWidget*>(ui->BtnUpdate), static_cast<QWidget*>(ui->btnEinrichten),
              static_cast<QWidget*>(ui->btnDelete), static_cast<QWidget*>(ui->BtnDelUsers),
              static_cast<QWidget*>(ui->btnAdminDummy), static_cast<QWidget*>(ui->BtnPtCap),
              static_cast<QWidget*>(ui->btnSchablone), static_cast<QWidget*>(ui->btnCallNumChange),
              static_cast<QWidget*>(ui->BtnCordPinChange), static_cast<QWidget*>(ui->BtnXPinChange)})
            w->setEnabled(false);

    const bool v23 = g.QmxV23OrHigher();
    for (QWidget* w : {static_cast<QWidget*>(ui->CmbMissedCalls), static_cast<QWidget*>(ui->lblMissedCalls),
                       static_cast<QWidget*>(ui->StaticPtCap), static_cast<QWidget*>(ui->LabelPtCap),
                       static_cast<QWidget*>(ui->StaticPtCapXplain), static_cast<QWidget*>(ui->BtnPtCap),
                       static_cast<QWidget*>(ui->btnDualMode), static_cast<QWidget*>(ui->StaticDPSCap),
                       static_cast<QWidget*>(ui->LabelDPSCap)})
        w->setVisible(v23);
    // The MSN and data service controls need both the switch and the newer system; either one
    // alone leaves them hidden.
    const bool dataControls = g.mdcSwitch == 1 && v23;
    for (QWidget* w : {static_cast<QWidget*>(ui->EditMsn), static_cast<QWidget*>(ui->LabelMsn),
                       static_cast<QWidget*>(ui->CmbStnoConfig), static_cast<QWidget*>(ui->LabelStnoConfig)})
        w->setVisible(dataControls);
    // With a PIN length of 4 the field takes at most four digits. Without a length the maximum
    // goes back to Qt's default of 32767 and the validator below limits the input to 50 digits.
    ui->edtXPin->setMaxLength(g.pinLength > 0 ? g.pinLength : 32767);
    ui->edtXPin->setValidator(Digits(this, g.pinLength > 0 ? g.pinLength : 50));

    ui->CmbBRQ->clear();
    ui->CmbBRQ->addItem(Translate(kAllBoards));
    ui->CmbBRQ->addItems(BoardChoices(node_));
    ui->CmbBRQ->setCurrentIndex(0);
    // The order matters: showing a subscriber looks up its template in templateIds_ and takes its
    // number from CmbUser, so both lists have to be filled before ShowUser.
    try {
        FillTemplateCombo();
        FillSubscriberList();
        ShowUser();
    } catch (const StoreError&) {
        // Unlike a failed load of the node, an error here does not keep the dialog from opening;
        // the user sees whatever was filled up to that point.
        Warn(Translate("Datenbankfehler"));
    }
    // The starting point for CmbStnoConfigChange, which compares the next choice with it and
    // returns to it when a choice is refused.
    PreviousStnoConfig = ui->CmbStnoConfig->currentIndex();
    ui->BtnUpdate->setEnabled(false);
    loading_ = false;
    return true;
}

// Keeps templateIds_ parallel to the combo and adds one entry without an id at the end. With three
// templates the indexes 0 to 2 have ids and 3 is "none", so an index below templateIds_.size()
// tells a real template from "none".
void TFormUser::FillTemplateCombo() {
    ui->CmbSchablone->clear();
    templateIds_.clear();
    templates_ = LoadTemplates(node_.folder);
    for (const SubscriberTemplate& t : templates_) {
        ui->CmbSchablone->addItem(t.name);
        templateIds_ << t.id;
    }
    ui->CmbSchablone->addItem("---" + Translate(kNoTemplate) + "---");
}

void TFormUser::FillSubscriberList() {
    const bool all = ui->CmbBRQ->currentIndex() <= 0;
    // -1 asks for the subscribers of all boards; otherwise the combo text is itself the board
    // number.
    const QStringList numbers = SubscriberNumbers(node_.folder, all ? -1 : ui->CmbBRQ->currentText().toInt());
    ui->CmbUser->clear();
    ui->CmbUser->addItems(numbers);
    if (!numbers.isEmpty()) {
        ui->CmbUser->setCurrentIndex(0);
        // SelectedNumber is set along with the combo because CollectEdits and the move take the
        // number from it and not from the combo.
        SelectedNumber = numbers.first();
        ShowSubscriberBoard();
    } else {
        ui->CmbUser->setCurrentIndex(-1);
    }
    // The board is only displayed when the list is limited to one. While hidden the label still
    // carries the board number, which ShownBoardNumber, CollectEdits and the move read from it.
    ui->StaticOnKrmb->setVisible(!all);
    ui->LabelOnKrmb->setVisible(!all);
}

// ---------------------------------------------------------------------------------------------------------
// Showing

void TFormUser::ShowUser() {
    // The former value is put back at the end instead of false, because OpenNode and
    // ShowCreatedSubscribers call this while they are still loading themselves.
    const bool wasLoading = loading_;
    loading_ = true;
    // Asks about the whole node, not the chosen board. Without any subscriber there is no record
    // to read, so the controls are cleared and the registration list is locked.
    if (NoSubscribers(node_.folder)) {
        UpdateDeleteButtons();
        ui->StaticOnKrmb->clear();
        ui->GroupBoxTln->setTitle(GroupCaption);
        ClearUserControls();
        ui->StaticMTTypDaten->hide();
        ui->CmbBKanal->hide();
        ui->LabelBKanal->hide();
        ui->ChkBKanal->hide();
        ui->BtnRegisterList->setEnabled(false);
        loading_ = wasLoading;
        return;
    }
    const QString number = ui->CmbUser->currentText();
    ui->GroupBoxTln->setTitle(GroupCaption + "  " + number);
    UpdateDeleteButtons();
    ShowUserTable(number);
    ShowSubscriberBoard();
    // Remembers which entries belong to the record on display. When the user later picks another
    // entry with changes pending, the combos are turned back to these before storing.
    LastBoardIndex = ui->CmbBRQ->currentIndex();
    LastSubscriberIndex = ui->CmbUser->currentIndex();
    // The controls now equal the stored record, so there is nothing to store.
    ui->BtnUpdate->setEnabled(false);
    // Has to come after ShowUserTable, as the lock is worked out from the data service and
    // diagnosis combos set there.
    UpdateDataPortLock();
    loading_ = wasLoading;
}

// Reads the record into shown_ and spreads it over the controls. Several steps build on earlier
// ones: the data service comes before the port role, the handset before the missed calls, and all
// values before the template match. A number without a record leaves shown_ empty, which makes the
// edit handlers return at once.
void TFormUser::ShowUserTable(const QString& number) {
    shown_ = ReadSubscriber(node_.folder, number);
    if (!shown_) {
        ClearUserControls();
        return;
    }
    // row refers into shown_, so nothing called from here on may reset or reassign shown_ before
    // the method ends.
    const SubscriberRecord& row = *shown_;
    const SubscriberGlobals& g = node_.global;
    ShowDiagnosisRole(row);

    ui->StaticPort->setText(row.port);
    ui->edtCPIN->setText(PaddedCordlessPin(row.qmxPin));
    ui->edtXPin->setText(PbxPinText(row.pexonPin, g.pinLength));
    ui->EditName->setText(ShownName(row.name));
    ui->StaticCordlessPIN->setText(row.regPin);
    ui->EditAuthClass->setText(row.authClass);
    SetCombo(ui->RegType, IndexOf(row.regSelect, 2));
    if (row.registrationFieldsMissing)
        ShowMsg(
            QStringLiteral("The user database does not contain on of the following fields:PP_ANMELDE_PIN, "
                           "PP_AC_UAK_SELECT, PP_REGISTER_STATUS"),
            MessageKind::Confirmation, BtnOk, false);

    // A record without a value counts as "0". A value outside 0 to 3 gives -1 and shows no entry.
    SetCombo(ui->CmbStnoConfig, IndexOf(row.mdcConfig.isEmpty() ? "0" : row.mdcConfig, 4));
    ui->EditMsn->setText(row.msn);
    // Called by hand because setting the combo does not trigger it. It has to follow the MSN text,
    // which it clears again when no data service is chosen, and it arranges which of the handset,
    // missed calls and MSN controls can be used.
    CmbStnoConfigChange(nullptr);
    SetCombo(ui->CmbHandset, IndexOf(row.handset, 3));
    // The text has to be in the label before ShowCapabilityText, which reads the label and not the
    // record.
    ui->StaticPtCap->setText(ShownPtCap(row));
    ShowCapabilityText();
    ui->StaticDPSCap->setText(Translate(DpsCapText(row.brqCap)));

    // A registration subscriber is shown but hardly editable: its data service is forced to entry
    // 0, and the handset, missed calls, template, name, PIN, authority class and registration type
    // are locked.
    const bool registration = row.IsRegistrationSubscriber();
    if (!registration) {
        ShowPortRole(row.master.toInt() == 1 ? 1 : 0);
    } else {
        ui->StaticPortOpt->setText(Translate("ANATE"));
        SetCombo(ui->CmbStnoConfig, 0);
        ui->CmbStnoConfig->setEnabled(false);
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->CmbHandset), static_cast<QWidget*>(ui->LabelHandset),
                       static_cast<QWidget*>(ui->CmbMissedCalls), static_cast<QWidget*>(ui->lblMissedCalls),
                       static_cast<QWidget*>(ui->CmbSchablone)})
        w->setEnabled(!registration);
    for (QLineEdit* e : {ui->EditName, ui->StaticCordlessPIN, ui->EditAuthClass})
        SetEditable(e, !registration);
    ui->RegType->setEnabled(!registration);

    // Missed calls only for a comfort handset.
    const bool comfort = ui->CmbHandset->currentIndex() == 1;
    // With comfort handset 1 a stored "6" selects entry 6 and an empty value entry 0. With another
    // handset entry 0 is shown whatever is stored.
    SetCombo(ui->CmbMissedCalls, comfort ? IndexOf(row.mclDtb.isEmpty() ? "0" : row.mclDtb, 7) : 0);
    ui->CmbMissedCalls->setEnabled(comfort && !registration);

    // A missing id, or one whose template no longer exists, gives -1 and falls back to the last
    // entry, "none".
    const int templateIndex = row.templId.isEmpty() ? -1 : templateIds_.indexOf(row.templId.toInt());
    ui->CmbSchablone->setCurrentIndex(templateIndex >= 0 ? templateIndex : ui->CmbSchablone->count() - 1);
    SetServiceValues(row);
    // This may replace the template chosen from the stored id: what counts in the end is which
    // template the shown values match. The service values have to be in the controls by now.
    MatchTemplate();
}

void TFormUser::SetServiceValues(const SubscriberRecord& row) {
    ui->EditCOS1->setText(row.cos1);
    ui->EditCOS2->setText(row.cos2);
    ui->EditLCOSS1->setText(row.lcoss1);
    ui->EditLCOSS2->setText(row.lcoss2);
    ui->EditLCOSD1->setText(row.lcosd1);
    ui->EditLCOSD2->setText(row.lcosd2);
    // A stored "0" means none: shown empty, stored empty with the next change.
    ui->EditRNGZ2->setText(row.rngz2 == QLatin1String("0") ? QString() : row.rngz2);
    ui->EditWABE->setText(row.wabe);
    ui->EditVBZ->setText(row.vbz);
    // RNGZ1 is 0 for yes and 1 for no, the reverse of the usual flag. CollectEdits and
    // MatchTemplate use the same coding.
    const int rngz1 = IndexOf(row.rngz1, 2);
    ui->RbRNGZ1Ja->setChecked(rngz1 == 0);
    ui->RbRNGZ1Nein->setChecked(rngz1 == 1);
    if (node_.global.pexonVersion > 5) {
        ui->EditRNGI->setText(row.rngi);
    } else {
        const int rngi = IndexOf(row.rngi, 2);
        ui->RbRNGIJa->setChecked(rngi == 0);
        ui->RbRNGINein->setChecked(rngi == 1);
    }
}

void TFormUser::ShowDiagnosisRole(const SubscriberRecord& row) {
    const SubscriberBoard* board = node_.Board(row.Board());
    // A board that is not found counts as type 0 and so fails the test for types above 3.
    const int type = board ? board->type : 0;
    if (node_.global.mdcSwitch == 1 && type > 3) {
        ui->CmbBKanal->show();
        ui->LabelBKanal->show();
        // Only a master may change the diagnosis role; for a slave the combo is visible but
        // locked.
        ui->CmbBKanal->setEnabled(row.master.toInt() == 1);
        ui->ChkBKanal->setChecked(board && !board->bKanalPort.isEmpty() && board->bKanalPort == row.port);
        SetCombo(ui->CmbBKanal, DiagnosisRole(row, board));
    } else {
        if (node_.global.pexonVersion > 5 && type > 3) {
            // The combo keeps its visibility here and is only locked, while older systems and
            // lower board types hide it together with its label.
            ui->CmbBKanal->setEnabled(false);
        } else {
            ui->CmbBKanal->hide();
            ui->LabelBKanal->hide();
        }
        ui->ChkBKanal->hide();
    }
}

// Puts the controls into their state without a subscriber and drops the record. The record is
// reset last, because the visibility of the diagnosis combo still depends on the subscriber shown
// before.
void TFormUser::ClearUserControls() {
    const bool wasLoading = loading_;
    loading_ = true;
    for (QLineEdit* e : {ui->EditName, ui->EditMsn, ui->StaticCordlessPIN, ui->edtCPIN, ui->edtXPin,
                         ui->EditCOS1, ui->EditCOS2, ui->EditLCOSS1, ui->EditLCOSS2, ui->EditLCOSD1,
                         ui->EditLCOSD2, ui->EditRNGZ2, ui->EditWABE, ui->EditVBZ})
        e->clear();
    for (QLabel* l :
         {ui->StaticPort, ui->StaticPortOpt, ui->StaticPtCap, ui->StaticPtCapXplain, ui->StaticDPSCap})
        l->clear();
    ui->EditMsn->setEnabled(false);
    // The authority class "0" here and the RNGI "10" below are the values shown when there is no
    // record; the text fields cleared above stay empty.
    ui->EditAuthClass->setText(QStringLiteral("0"));
    SetCombo(ui->CmbStnoConfig, 0);
    SetCombo(ui->CmbHandset, -1);
    SetCombo(ui->RegType, -1);
    ui->RbRNGZ1Ja->setChecked(true);
    ui->EditRNGI->setText(QStringLiteral("10"));
    ui->RbRNGIJa->setChecked(true);
    if (node_.global.QmxV23OrHigher()) {
        ui->CmbMissedCalls->show();
        SetCombo(ui->CmbMissedCalls, -1);
    }
    ui->BtnUpdate->setEnabled(false);
    ui->StaticMTTypDaten->hide();
    ui->ChkBKanal->hide();
    const SubscriberBoard* board = shown_ ? node_.Board(shown_->Board()) : nullptr;
    // shown_ is tested first, since both the data service and the board come from it. If
    // ShowUserTable found no record, this is false and the diagnosis combo is hidden.
    const bool dataOnTypedBoard =
        shown_ && shown_->mdcConfig.toInt() > 0 && board && board->type > 3 && node_.global.pexonVersion > 5;
    ui->CmbBKanal->setVisible(dataOnTypedBoard);
    ui->LabelBKanal->setVisible(dataOnTypedBoard);
    ui->CmbBKanal->setEnabled(false);
    // From here on ControlChange, FieldExit and AcceptChanges do nothing until another record is
    // read.
    shown_.reset();
    loading_ = wasLoading;
}

// Empties the number list as well as the fields, for use after all listed subscribers were
// deleted. The board filter keeps its choice.
void TFormUser::ClearAllControls() {
    ui->CmbUser->clear();
    SelectedNumber.clear();
    ui->CmbBKanal->hide();
    ui->LabelBKanal->hide();
    ui->CmbHandset->show();
    ClearUserControls();
}

void TFormUser::UpdateDeleteButtons() {
    // Counts the listed numbers, so a chosen board without subscribers also disables deleting and
    // moving, even if other boards have some.
    const bool on = ui->CmbUser->count() > 0 && !readOnly_;
    ui->btnDelete->setEnabled(on);
    ui->BtnDelUsers->setEnabled(on);
    ui->btnUmziehen->setEnabled(on);
}

// Looks up the board by the number selected in CmbUser, so the combo has to be set first. Board 0
// is shown as an empty label, which makes ShownBoardNumber and CollectEdits look elsewhere for the
// board.
void TFormUser::ShowSubscriberBoard() {
    const int board = BoardOfSubscriber(node_.folder, ui->CmbUser->currentText());
    ui->StaticOnKrmb->setText(board == 0 ? QString() : QString::number(board));
}

void TFormUser::ShowPortRole(int isMaster) {
    const bool master = isMaster == 1;
    // The translated role is more than a display: CmbStnoConfigChange and CollectEdits compare the
    // label with the same translations to tell master from slave. A change of wording has to be
    // made in all three places.
    ui->StaticPortOpt->setText(master ? Translate("Master") : Translate("Slave"));
    ui->CmbStnoConfig->setEnabled(master);
    ui->LabelStnoConfig->setEnabled(master);
    // A slave has no data service of its own, so a value left from the record is set back to entry
    // 0.
    if (!master) SetCombo(ui->CmbStnoConfig, 0);
}

void TFormUser::ShowCapabilityText() {
    const QString text = CapabilityText(ui->StaticPtCap->text());
    // Without an explanation a single blank is shown instead of an empty text.
    ui->StaticPtCapXplain->setText(text.isEmpty() ? QStringLiteral(" ") : Translate(text));
}

void TFormUser::UpdateDataPortLock() {
    // The base-station data subscriber, data service 2 with diagnosis role 1, cannot be changed
    // once stored. The lock is worked out only after showing or storing, so while the user is
    // still choosing these two entries the fields stay usable.
    const bool locked = ui->CmbStnoConfig->currentIndex() == 2 && ui->CmbBKanal->currentIndex() == 1;
    ui->PanelSchablone->setEnabled(!locked);
    ui->GroupBoxSchablonendaten->setEnabled(!locked);
    ui->GroupBoxTln->setEnabled(!locked);
}

// ---------------------------------------------------------------------------------------------------------
// Handlers

void TFormUser::ControlChange() {
    // The single gate for marking unsaved changes: code filling the controls, a read-only node,
    // bulk creation and a form without a record never enable BtnUpdate.
    if (loading_ || readOnly_ || BulkCreating || !shown_) return;
    ui->BtnUpdate->setEnabled(true);
}

// Adapts the form to the chosen data service: entry 0 shows the handset and missed calls and locks
// the MSN, any higher entry does the opposite. It is called for user choices and also directly
// after code has set the combo.
void TFormUser::CmbStnoConfigChange(QObject* sender) {
    const int index = ui->CmbStnoConfig->currentIndex();
    if (DataServiceNotRealised(index)) {
        Warn(ui->CmbStnoConfig->currentText() + " " + Translate("ist nicht realisiert."));
        // The combo returns to the last valid choice, and PreviousStnoConfig stays unchanged
        // because of the early return.
        SetCombo(ui->CmbStnoConfig, PreviousStnoConfig);
        return;
    }
    const SubscriberBoard* board = BoardOfShown();
    const int type = board ? board->type : 0;
    const bool slave = ui->StaticPortOpt->text() == Translate("Slave");
    if (index <= 0) {
        ui->LabelMsn->setEnabled(false);
        ui->EditMsn->setEnabled(false);
        // The MSN belongs to a data service, so it is emptied without one and CollectEdits then
        // delivers an empty text.
        ui->EditMsn->clear();
        if (node_.global.QmxV23OrHigher()) {
            ui->CmbMissedCalls->show();
            ui->lblMissedCalls->show();
        }
        ui->CmbHandset->show();
        ui->StaticMTTypDaten->hide();
        ui->ChkBKanal->hide();
        // All three conditions must hold for the diagnosis combo to appear: switch 1, version 6
        // and board type 4 show it, version 5 or board type 3 hides it.
        const bool hideDiagnosis = node_.global.mdcSwitch < 1 || node_.global.pexonVersion < 6 || type < 4;
        ui->CmbBKanal->setVisible(!hideDiagnosis);
        ui->LabelBKanal->setVisible(!hideDiagnosis);
        if (!hideDiagnosis) ui->CmbBKanal->setEnabled(!slave);
    } else {
        ui->LabelMsn->setEnabled(true);
        ui->EditMsn->setEnabled(true);
        // Set to 0 before hiding, as CollectEdits reads the combo even when it cannot be seen.
        SetCombo(ui->CmbMissedCalls, 0);
        ui->CmbMissedCalls->hide();
        ui->lblMissedCalls->hide();
        ui->CmbHandset->hide();
        ui->StaticMTTypDaten->setText(Translate("Daten"));
        ui->StaticMTTypDaten->show();
        if (type > 3) {
            ui->CmbBKanal->show();
            ui->LabelBKanal->show();
            ui->CmbBKanal->setEnabled(!slave);
        }
    }
    // Calls that leave the index as it was do not mark a change. PreviousStnoConfig is updated
    // afterwards, or this comparison would never find a difference.
    if (index != PreviousStnoConfig) ControlChange();
    PreviousStnoConfig = index;
    Q_UNUSED(sender);
}

void TFormUser::CmbHandsetChange() {
    if (!shown_) return;
    ControlChange();
    // The capability follows the handset type; it is stored with the subscriber.
    const int handset = ui->CmbHandset->currentIndex();
    // The label is where the new capability is kept until storing: CollectEdits takes ptCap from
    // its text.
    ui->StaticPtCap->setText(PtCapForHandset(handset, ui->StaticPtCap->text()));
    ShowCapabilityText();
    const bool comfort = handset == 1;
    // Missed calls exist only for comfort handset 1, so another type puts the choice back to entry
    // 0 before the combo is locked.
    if (!comfort) SetCombo(ui->CmbMissedCalls, 0);
    ui->CmbMissedCalls->setEnabled(comfort);
    ui->lblMissedCalls->setEnabled(comfort);
}

void TFormUser::CmbMissedCallsEnter() {
    MissedCallsAtEnter = ui->CmbMissedCalls->currentIndex();
}

void TFormUser::CmbMissedCallsChange() {
    if (!shown_) return;
    ControlChange();
    const int index = ui->CmbMissedCalls->currentIndex();
    // The hint appears only when the choice moves into or out of entry 6. Going from 2 to 6 or
    // from 6 to 0 shows it, going from 2 to 3 does not.
    if ((MissedCallsAtEnter == 6) != (index == 6))
        ShowBilingualMsg(
            "Nachdem die Änderungen durchgeführt wurden (Generate DELTA ubd AMO Befehle ausgeführt),\n"
            "müssen Sie entweder in das Menü <Capability Update> gehen, \n"
            "die <Rufnummer> auswählen, bei der der Parameter <Missed Calls> geändert wurde, \n"
            "und <Single Capability Update> ausführen, oder Sie registrieren wieder das DECT-Telefon.\n\n"
            "Beachten Sie, dass <Single Capability Update> nur erfolgreich ist, wenn das DECT-Telefon "
            "erreichbar ist und sich im Ruhezustand befindet.\n"
            "Bei Bedarf können Sie diesen Schritt jederzeit wiederholen, bis die DECT-Telefone den richtigen "
            "Zustand erreicht haben.",
            "After the changes are implemented (Generate DELTA and AMO commands executed),\n"
            "you must either go to the menu <Capability Update>,\n"
            "select the <Call number> where <Missed calls> parameter was changed and execute <Single "
            "Capability Update>,\n"
            "or register again the DECT phone.\n\n"
            "Be aware <Single Capability Update> is successful only if the DECT phone is reachable and is in "
            "idle state.\n"
            "If needed, you can repeat this step any time until the DECT phones reaches the correct state.",
            MessageKind::Warning);
    // The user can choose again without leaving the combo, which sends no new focus event, so the
    // next change is compared with this choice.
    MissedCallsAtEnter = index;
}

// Checks a new diagnosis role against the board's base-station data port, then adapts data service
// and name. A board can have one such port: its owner cannot take another role, and no other
// subscriber can take role 1 while the owner exists.
void TFormUser::CmbBKanalChange() {
    const int choice = ui->CmbBKanal->currentIndex();
    if (choice < 0 || !shown_) return;
    const QString dataPort = Translate(DiagnosisItems().value(1));
    SubscriberBoard* board = nullptr;
    // The pointer goes into node_.boards because the entry may be changed below. It would become
    // invalid if Reload replaced node_ before the method ends.
    for (SubscriberBoard& b : node_.boards)
        if (b.krmb == ShownBoardNumber()) board = &b;
    if (board) {
        // A base-station data entry whose subscriber is gone is dropped when the subscriber is stored.
        if (board->bsDataPort.size() > 1 && !board->bsDataNumber.isEmpty() &&
            !ReadSubscriber(node_.folder, board->bsDataNumber)) {
            // This changes only the copy in memory. The flag below goes through CollectEdits to
            // AcceptSubscriber and is cleared once storing has succeeded.
            board->bsDataPort.clear();
            board->bsDataNumber.clear();
            dropStaleDataPort_ = true;
            ShowMsg(Translate("Im BRQ Datensatz wurde der Eintrag gelöscht betreffend") + " " + dataPort +
                        "\n" + Translate("Es existiert kein zugehöriger Teilnehmer-Datensatz."),
                    MessageKind::Information, BtnOk, false);
        }
        if (!board->bsDataPort.isEmpty() && board->bsDataPort == shown_->port && choice != 1) {
            ShowMsg(dataPort + " " + Translate("kann nur komplett gelöscht werden."), MessageKind::Error,
                    BtnOk, false);
            // The subscriber that is already the data port gets role 1 back; it can lose the role
            // only by being deleted.
            SetCombo(ui->CmbBKanal, 1);
            return;
        }
        if (choice == 1) {
            if (board->bsDataPort.size() > 1 && !board->bsDataNumber.isEmpty() &&
                board->bsDataPort != shown_->port) {
                ShowMsg(Translate("Es existiert bereits ein") + " " + dataPort + " " +
                            Translate("mit der Rufnummer:") + " " + board->bsDataNumber,
                        MessageKind::Error, BtnOk, false);
                // Another existing subscriber holds the port, so the choice falls back to entry 0
                // and name and data service stay as they were.
                SetCombo(ui->CmbBKanal, 0);
                return;
            }
            ShowMsg(Translate("Nach dem Einrichten des Teilnehmers als") + " " + dataPort + " " +
                        Translate("kann dieser nicht mehr geändert werden. Es ist nur Löschen möglich."),
                    MessageKind::Information, BtnOk, false);
        }
    }
    // Each role that passes the checks, entry 0 included, needs data service 2. SetCombo does not
    // trigger the handler, so it is called to adjust the MSN, handset and missed calls controls.
    if (ui->CmbStnoConfig->currentIndex() != 2) {
        SetCombo(ui->CmbStnoConfig, 2);
        CmbStnoConfigChange(ui->CmbBKanal);
    }
    // The name follows the role: entries 1 and 2 get fixed names, any other entry a single blank
    // in place of the former name.
    ui->EditName->setText(choice == 1   ? QStringLiteral("BS MAINTENANCE")
                          : choice == 2 ? QStringLiteral("MAINTENANCE B-Kanal")
                                        : QStringLiteral(" "));
    ControlChange();
}

void TFormUser::ChkBKanalClick() {
    ui->EditName->setText(ui->ChkBKanal->isChecked() ? QStringLiteral("MAINTENANCE B-Kanal") : QString());
    ControlChange();
}

void TFormUser::FieldExit(QLineEdit* edit) {
    // Runs after the focus has moved on, so the new focus widget is known. No check is made when
    // it is the Cancel button, as a wrong value must not keep the user from leaving.
    if (loading_ || !shown_ || FocusGoesToCancel() || edit->isReadOnly()) return;
    // Whether an MSN is valid depends on the chosen data service; the other fields are judged by
    // their object name and text alone.
    const FieldVerdict verdict = edit == ui->EditMsn
                                     ? CheckMsnField(edit->text(), ui->CmbStnoConfig->currentIndex())
                                     : CheckSubscriberField(edit->objectName(), edit->text());
    if (verdict.accepted) {
        const SubscriberFieldRule* rule = SubscriberFieldRuleFor(edit->objectName());
        // Only fields whose rule says so are compared with the templates; for the others a new
        // match could not change the result.
        if (rule && rule->rematchesTemplate) MatchTemplate();
        return;
    }
    if (verdict.disableAccept) ui->BtnUpdate->setEnabled(false);
    const QString message = FieldMessage(edit, Translate(verdict.message));
    if (verdict.error)
        ShowMsg(message, MessageKind::Error, BtnOk, false);
    else
        Warn(message);
    // Done after the message box has closed, so that the edit gets the focus back with its text
    // selected for retyping.
    if (verdict.refocus) {
        edit->setFocus();
        edit->selectAll();
    }
}

void TFormUser::CmbUserChange() {
    // The combo already shows the new number while the fields still hold edits of the old one. If
    // the old index is 2 and the user picks 5, answering yes turns the combo back to 2, stores and
    // then selects 5. If storing fails, the combo stays at 2 with the old subscriber.
    if (ui->BtnUpdate->isEnabled() && !readOnly_) {
        const int chosen = ui->CmbUser->currentIndex();
        if (!ConfirmPendingChanges([this] { ui->CmbUser->setCurrentIndex(LastSubscriberIndex); })) return;
        ui->CmbUser->setCurrentIndex(chosen);
    }
    // SelectedNumber must not change before this point, because AcceptChanges above stores the
    // edits under it.
    ShowUser();
    SelectedNumber = ui->CmbUser->currentText();
    ui->BtnUpdate->setEnabled(false);
    LastBoardIndex = ui->CmbBRQ->currentIndex();
    LastSubscriberIndex = ui->CmbUser->currentIndex();
}

void TFormUser::CmbBRQChange() {
    // Works as in CmbUserChange: the old board is selected again while its subscriber is stored,
    // then the user's choice is restored.
    if (ui->BtnUpdate->isEnabled() && !readOnly_) {
        const int chosen = ui->CmbBRQ->currentIndex();
        if (!ConfirmPendingChanges([this] { ui->CmbBRQ->setCurrentIndex(LastBoardIndex); })) return;
        ui->CmbBRQ->setCurrentIndex(chosen);
    }
    // Each override cursor needs its restore at the end, so nothing between here and there may
    // return early; errors are caught for the same reason.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FillSubscriberList();
        LastBoardIndex = ui->CmbBRQ->currentIndex();
        LastSubscriberIndex = ui->CmbUser->currentIndex();
        const bool all = ui->CmbBRQ->currentIndex() <= 0;
        const QString current = ui->CmbUser->currentText();
        const int board = all ? 0 : ui->CmbBRQ->currentText().toInt();
        // Never true for "Alle", which instead asks below for the first subscriber with board 0.
        const bool onBoard = !current.isEmpty() && !all && BoardOfSubscriber(node_.folder, current) == board;
        if (onBoard) {
            ShowUser();
        } else {
            const QString first = FirstSubscriberOfBoard(node_.folder, board);
            if (!first.isEmpty()) {
                SelectNumber(first);
                SelectedNumber = first;
            }
            if (NoSubscribers(node_.folder)) {
                ui->btnDelete->setEnabled(false);
                ui->BtnDelUsers->setEnabled(false);
                ui->btnUmziehen->setEnabled(false);
                ClearUserControls();
                ui->CmbUser->setCurrentIndex(-1);
                SelectedNumber.clear();
            } else {
                ShowUser();
            }
        }
    } catch (const StoreError&) {
        Warn(Translate("Datenbankfehler"));
    }
    ui->BtnUpdate->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

void TFormUser::BtnUpdateClick() {
    AcceptChanges();
}

// Stores the edits and returns true only when they were stored, so callers that want to leave the
// subscriber stop on false. A refusal keeps what was typed for correction, except for a number
// conflict, which brings back the stored values.
bool TFormUser::AcceptChanges() {
    if (readOnly_ || !shown_) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // CollectEdits takes the template id from the combo, so the combo first has to agree with the
    // values as they are now.
    MatchTemplate();
    AcceptOutcome outcome;
    try {
        outcome = AcceptSubscriber(Context(), CollectEdits());
    } catch (const StoreError& e) {
        // A store error is turned into an ordinary failed outcome, so the cursor is restored and
        // the message shown on the same path as a refusal.
        outcome.error = true;
        outcome.message = e.Message();
    }
    QApplication::restoreOverrideCursor();
    if (!outcome.stored) {
        if (!outcome.listLines.isEmpty()) Ui().ShowList(windowTitle(), outcome.listLines);
        if (outcome.conflict) ShowNumberConflict(*outcome.conflict);
        // An error is reported as such, any other text as a warning. The outcome names the field
        // to correct by its object name, which is looked up here to give it the focus.
        if (outcome.error)
            ShowMsg(outcome.message, MessageKind::Error, BtnOk, false);
        else if (!outcome.message.isEmpty())
            Warn(outcome.message, outcome.focus.isEmpty() ? nullptr : findChild<QWidget*>(outcome.focus));
        return false;
    }
    const bool wasLoading = loading_;
    loading_ = true;
    // The PINs are taken from the outcome, so the fields show the values it returned and not
    // necessarily what was typed.
    ui->edtCPIN->setText(outcome.cordlessPin);
    ui->edtXPin->setText(outcome.pbxPin);
    dropStaleDataPort_ = false;
    try {
        // The boards are read again along with the subscriber, since later role checks need the
        // state after storing.
        Reload();
        shown_ = ReadSubscriber(node_.folder, SelectedNumber);
    } catch (const StoreError& e) {
        // Only the reading back failed here. The data is already stored, so the method still
        // returns true.
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    UpdateDataPortLock();
    ui->BtnUpdate->setEnabled(false);
    loading_ = wasLoading;
    return true;
}

// Reads the edits from the controls, labels included, and changes nothing. The combos for
// registration type, data service and handset may deliver -1 for no choice, while missed calls and
// diagnosis are raised to 0.
SubscriberEdits TFormUser::CollectEdits() const {
    SubscriberEdits e;
    // Not the text of CmbUser, which may already show another number than the one being edited.
    e.number = SelectedNumber;
    e.board = ui->StaticOnKrmb->text().trimmed();
    // Without a board in the label the chosen board is used. A registration subscriber is left
    // without one.
    if (e.board.isEmpty() && shown_ && !shown_->IsRegistrationSubscriber())
        e.board = ui->CmbBRQ->currentText();
    e.port = ui->StaticPort->text().trimmed();
    e.master = ui->StaticPortOpt->text() == Translate("Master");
    e.name = ui->EditName->text();
    e.msn = ui->EditMsn->text();
    e.cordlessPin = ui->edtCPIN->text();
    e.pbxPin = ui->edtXPin->text();
    e.regPin = ui->StaticCordlessPIN->text();
    e.regType = ui->RegType->currentIndex();
    e.authClass = ui->EditAuthClass->text();
    e.dataService = ui->CmbStnoConfig->currentIndex();
    e.handset = ui->CmbHandset->currentIndex();
    e.missedCalls = qMax(0, ui->CmbMissedCalls->currentIndex());
    e.diagnosis = qMax(0, ui->CmbBKanal->currentIndex());
    e.cos1 = ui->EditCOS1->text();
    e.cos2 = ui->EditCOS2->text();
    e.lcoss1 = ui->EditLCOSS1->text();
    e.lcoss2 = ui->EditLCOSS2->text();
    e.lcosd1 = ui->EditLCOSD1->text();
    e.lcosd2 = ui->EditLCOSD2->text();
    e.rngz2 = ui->EditRNGZ2->text();
    e.wabe = ui->EditWABE->text();
    e.vbz = ui->EditVBZ->text();
    if (node_.global.pexonVersion > 5)
        e.rngi = ui->EditRNGI->text();
    else if (ui->RbRNGIJa->isChecked() || ui->RbRNGINein->isChecked())
        e.rngi = ui->RbRNGIJa->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    e.rngz1 = ui->RbRNGZ1Ja->isChecked() ? 0 : ui->RbRNGZ1Nein->isChecked() ? 1 : -1;
    const int templateIndex = ui->CmbSchablone->currentIndex();
    // The entry "none" lies just past the last id and gives -1, as does a combo without a choice.
    e.templateId =
        templateIndex >= 0 && templateIndex < templateIds_.size() ? templateIds_[templateIndex] : -1;
    e.ptCap = ui->StaticPtCap->text();
    e.dropStaleDataPort = dropStaleDataPort_;
    return e;
}

// Collects the values on display, lets the free function look for a template with the same values
// and selects it. Any edit that departs from the template therefore moves the combo to "none", and
// one that restores its values brings it back.
void TFormUser::MatchTemplate() {
    TemplateMatchValues v;
    v.rngz1Index = ui->RbRNGZ1Ja->isChecked() ? 0 : ui->RbRNGZ1Nein->isChecked() ? 1 : -1;
    // Visibility is passed along with the index so that the comparison can tell values of hidden
    // controls from those the user sees.
    v.serviceConfigVisible = ui->CmbStnoConfig->isVisible();
    v.serviceConfigIndex = ui->CmbStnoConfig->currentIndex();
    v.mdcSwitchOn = node_.global.mdcSwitch == 1;
    v.handsetIndex = ui->CmbHandset->currentIndex();
    v.missedCallsVisible = ui->CmbMissedCalls->isVisible();
    v.missedCallsIndex = ui->CmbMissedCalls->currentIndex();
    v.cos1 = ui->EditCOS1->text();
    v.cos2 = ui->EditCOS2->text();
    v.lcoss1 = ui->EditLCOSS1->text();
    v.lcoss2 = ui->EditLCOSS2->text();
    v.lcosd1 = ui->EditLCOSD1->text();
    v.lcosd2 = ui->EditLCOSD2->text();
    v.rngz2 = ui->EditRNGZ2->text();
    v.wabe = ui->EditWABE->text();
    v.vbz = ui->EditVBZ->text();
    v.authorityClass = ui->EditAuthClass->text();
    v.rngiAsNumber = node_.global.pexonVersion > 5;
    v.rngiText = ui->EditRNGI->text();
    v.rngiIndex = ui->RbRNGIJa->isChecked() ? 0 : ui->RbRNGINein->isChecked() ? 1 : -1;
    // The namespace is needed because inside the class the plain name would mean this method.
    CurrentTemplateId = cordavo::MatchTemplate(templates_, v);
    const int index = templateIds_.indexOf(CurrentTemplateId);
    ui->CmbSchablone->setCurrentIndex(index >= 0 ? index : ui->CmbSchablone->count() - 1);
}

void TFormUser::BtnPtCapClick() {
    if (readOnly_) return;
    const bool offline = ui->ChkOffline->isChecked();
    Program().DualModeOffline = offline; // a board moved later follows the choice
    Feedback shown = UserFeedback();
    UpdatePpData(node_.folder, offline, shown);
    if (!shown_) return;
    // The handset data came from the PBX: only their displays are read again, edits in progress stay.
    if (const auto row = ReadSubscriber(node_.folder, shown_->number)) {
        ui->StaticPtCap->setText(ShownPtCap(*row));
        ShowCapabilityText();
        ui->StaticDPSCap->setText(Translate(DpsCapText(row->brqCap)));
    }
}

void TFormUser::btnDualModeClick() {
    ShowCapacityUpdate(parentWidget() ? parentWidget() : this, node_.folder, readOnly_);
}

// Copies the values of the chosen template into the controls without storing anything. Choosing
// "none" only forgets the template and leaves the values as they are.
void TFormUser::CmbSchabloneChange() {
    const int index = ui->CmbSchablone->currentIndex();
    const SubscriberTemplate* chosen = nullptr;
    if (index >= 0 && index < templateIds_.size())
        for (const SubscriberTemplate& t : templates_)
            if (t.id == templateIds_[index]) chosen = &t;
    if (!chosen) {
        CurrentTemplateId = -1;
        return;
    }
    const SubscriberTemplate& t = *chosen;
    CurrentTemplateId = t.id;
    // Empty template fields become -1 for combos and radio buttons and an empty text for edits, so
    // that they are not mistaken for a 0.
    auto index_ = [](const QVariant& v) { return v.isNull() ? -1 : v.toInt(); };
    auto text = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); };
    const int config = qMax(0, index_(t.Value("User_MDC_Config")));
    SetCombo(ui->CmbStnoConfig, config);
    SetCombo(ui->CmbHandset, index_(t.Value("HandSet")));
    // Called after both combos are set, as the handlers are not triggered by code. The handset
    // rules are applied only without a data service, since with one the handset is hidden.
    CmbStnoConfigChange(ui->CmbSchablone);
    if (config == 0) CmbHandsetChange();
    const std::pair<QLineEdit*, const char*> edits[] = {{ui->EditAuthClass, "PP_AuthorityClass"},
                                                        {ui->EditCOS1, "COS1"},
                                                        {ui->EditCOS2, "COS2"},
                                                        {ui->EditLCOSS1, "LCOSS1"},
                                                        {ui->EditLCOSS2, "LCOSS2"},
                                                        {ui->EditLCOSD1, "LCOSD1"},
                                                        {ui->EditLCOSD2, "LCOSD2"},
                                                        {ui->EditWABE, "WABE"},
                                                        {ui->EditVBZ, "VBZ"}};
    for (const auto& [edit, field] : edits)
        edit->setText(text(t.Value(QLatin1String(field))));
    const int rngz1 = index_(t.Value("RNGZ1"));
    ui->RbRNGZ1Ja->setChecked(rngz1 == 0);
    ui->RbRNGZ1Nein->setChecked(rngz1 == 1);
    const QVariant rngz2 = t.Value("RNGZ2");
    // Treats 0 as none, as SetServiceValues does: 0 and an empty field give "", 5 gives "5".
    ui->EditRNGZ2->setText(!rngz2.isNull() && rngz2.toInt() == 0 ? QString() : text(rngz2));
    if (node_.global.pexonVersion > 5) {
        ui->EditRNGI->setText(text(t.Value("RNGI")));
    } else {
        const int rngi = index_(t.Value("RNGI"));
        ui->RbRNGIJa->setChecked(rngi == 0);
        ui->RbRNGINein->setChecked(rngi == 1);
    }
}

void TFormUser::btnSchabloneClick() {
    {
        // The inner block destroys the dialog before the templates are loaded again.
        TfrmUserTemplates dialog(this);
        dialog.OpenNode(node_.folder, readOnly_);
        const int index = ui->CmbSchablone->currentIndex();
        // "None" is not a template name, so in that case the dialog gets no start entry.
        if (index >= 0 && index < templateIds_.size())
            dialog.StartTemplateName = ui->CmbSchablone->currentText();
        dialog.exec();
    }
    const bool wasLoading = loading_;
    loading_ = true;
    try {
        FillTemplateCombo();
    } catch (const StoreError&) {
        Warn(Translate("Datenbankfehler"));
    }
    // Templates may have been added, changed or deleted. The subscriber's values stay as they are
    // and only the choice in the combo follows them.
    MatchTemplate();
    loading_ = wasLoading;
}

void TFormUser::BtnRegisterListClick() {
    {
        TFormRegistrationList list(this);
        list.OpenNode(*session_);
        list.exec();
    }
    // The registration list writes type and PIN straight to USER, so the subscriber is read again
    // to show them.
    ShowUser();
}

void TFormUser::BtnCordPinChangeClick() {
    try {
        const std::optional<QString> pin = FreeCordlessPin(node_.folder);
        if (!pin) {
            ShowMsg(NoFreeCordlessPinText(), MessageKind::Warning, BtnOk, false);
            return;
        }
        ui->edtCPIN->setText(*pin);
        ControlChange();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

void TFormUser::BtnXPinChangeClick() {
    try {
        const std::optional<QString> pin = FreePbxPin(node_.folder, SelectedNumber, RandomPbxPins(Program()));
        if (!pin) {
            ShowMsg(NoFreePbxPinText(), MessageKind::Warning, BtnOk, false);
            return;
        }
        ui->edtXPin->setText(*pin);
        ControlChange();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

void TFormUser::BtnCheckAllUsersClick() {
    const QString folder = node_.folder;
    // The progress display is used only above 4000 rows; smaller nodes get just the wait cursor.
    const bool progress = SubscriberRowCount(folder) > 4000;
    if (progress) Ui().BeginProgress(windowTitle(), ui->BtnCheckAllUsers->text(), 100);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList findings;
    QString message;
    std::optional<NumberConflict> conflict;
    try {
        const NumberCheckFindings numbers =
            CheckAllNumbers(folder, session_ && session_->VirtualNumbering, [progress](int done, int total) {
                // Turns the count into percent: 1000 of 5000 gives 20. The test for total > 0
                // avoids a division by zero.
                if (progress && total > 0) Ui().UpdateProgress(done * 100 / total);
            });
        findings = numbers.lines;
        conflict = numbers.conflict;
        // The PINs are checked only when the numbers are in order, so number findings have to be
        // cleared up before PIN findings can appear.
        if (findings.isEmpty() && !conflict) {
            const SubscriberBoard* board = BoardOfShown();
            const PinCheckReport report = CheckNodePins(folder, board ? board->deregNr : QString());
            if (report.ShowList()) findings = report.listLines;
            message = report.lengthMessage;
            if (!report.lengthNumber.isEmpty()) SelectNumber(report.lengthNumber);
        }
    } catch (const StoreError& e) {
        message = e.Message();
    }
    // The cursor and the progress display are taken back before any message box opens, also after
    // a store error.
    QApplication::restoreOverrideCursor();
    if (progress) Ui().EndProgress();
    if (!findings.isEmpty()) Ui().ShowList(windowTitle(), findings);
    if (conflict) ShowNumberConflict(*conflict);
    if (!message.isEmpty()) Warn(message);
    // A store error fills message, so this text appears only when the checks ran through without
    // findings.
    if (findings.isEmpty() && message.isEmpty() && !conflict)
        ShowMsg(Translate("Keine Fehler festgestellt."), MessageKind::Information, BtnOk, false);
}

void TFormUser::btnEinrichtenClick() {
    if (readOnly_) return;
    // Answering no also lets the creation go on; only a failed attempt to store stops it.
    if (ui->BtnUpdate->isEnabled() && !ConfirmPendingChanges()) return;
    try {
        const NodeDefaults defaults = CheckNodeDefaults(node_.folder);
        if (!defaults.complete && !defaults.mdcOk) {
            ShowMsg(
                Translate("Bitte geben Sie erst alle Standardwerte vor im Dialog \"Cordless Umgebung\" und "
                          "\"Globale Einstellungen\", bevor Sie Teilnehmer einrichten.") +
                    " \n" + Translate("Es fehlt:") + defaults.missing,
                MessageKind::Information, BtnOk, false);
            return;
        }
    } catch (const StoreError&) {
        Warn(Translate("Datenbankfehler"));
        return;
    }
    TfrmUserNew dialog(*this);
    if (dialog.ShowForm()) dialog.exec();
}

// Built anew for each action and not kept, so it picks up the program settings and the session's
// numbering as they are at that time.
SubscriberAcceptContext TFormUser::Context() const {
    SubscriberAcceptContext context = SubscriberContextOf(node_.folder, readOnly_, Program());
    context.virtualNumbering = session_ && session_->VirtualNumbering;
    return context;
}

// Deleting has two steps: the plan tells without changing anything whether it is refused and which
// question to ask, and DeleteSubscriber then carries out that same plan.
void TFormUser::BtnDelUserClick() {
    if (readOnly_ || ui->CmbUser->currentIndex() < 0) return;
    const QString caption = ui->btnDelete->text();
    const QString number = ui->CmbUser->currentText();
    DeletePlan plan;
    try {
        plan = PlanSubscriberDelete(Context(), number);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    if (plan.kind == DeleteKind::None) return;
    MessageRequest box;
    box.caption = caption;
    if (plan.Refused()) {
        box.kind = MessageKind::Warning;
        box.text = plan.refusal;
        Ui().ShowMessage(box);
        return;
    }
    box.kind = MessageKind::Confirmation;
    box.text = plan.question;
    box.buttons = BtnYes | BtnNo;
    box.defaultButton = BtnYes;
    if (Ui().ShowMessage(box) != BtnYes) return;
    // Taken before entries are removed, because the next selection is worked out from the old
    // place.
    const int oldIndex = ui->CmbUser->currentIndex();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DeletedSubscribers outcome = DeleteSubscriber(Context(), plan);
    QApplication::restoreOverrideCursor();
    if (!outcome.deleted) {
        ShowMsg(outcome.message, MessageKind::Error, BtnOk, false);
        return;
    }
    // One deletion can remove several subscribers, so every number in the outcome is taken off the
    // list. Numbers of other boards may be missing from a filtered list, hence the test of the
    // index.
    for (const QString& gone : outcome.numbers) {
        const int index = ui->CmbUser->findText(gone);
        if (index >= 0) ui->CmbUser->removeItem(index);
    }
    // A slave's list goes to the entry before it, a master's stays at its place (or the last entry).
    const int count = ui->CmbUser->count();
    // If a slave at place 3 was deleted, entry 2 comes next. After a master at place 3 with three
    // entries left, qMin(3, 2) also gives 2, and with five left it stays at 3.
    const int next = plan.kind == DeleteKind::Slave ? qMax(0, oldIndex - 1) : qMin(oldIndex, count - 1);
    ui->CmbUser->setCurrentIndex(count > 0 ? next : -1);
    SelectedNumber = ui->CmbUser->currentText();
    try {
        Reload();
        ShowUser();
    } catch (const StoreError&) {
        Warn(Translate("Datenbankfehler"));
    }
    ui->BtnUpdate->setEnabled(false);
}

void TFormUser::BtnDelUsersClick() {
    if (readOnly_) return;
    const bool all = ui->CmbBRQ->currentIndex() <= 0;
    const QString board = ui->CmbBRQ->currentText();
    MessageRequest question;
    question.kind = MessageKind::Warning;
    question.caption = ui->BtnDelUsers->text();
    question.text = all ? Translate("Sind Sie sicher, dass Sie alle Teilnehmer löschen wollen?")
                        : Translate("Sind Sie sicher, dass Sie alle Teilnehmer auf Baugruppe") + " " + board +
                              Translate(" löschen wollen?");
    question.buttons = BtnYes | BtnNo;
    // The default is no, unlike in the other questions, so that pressing Enter does not delete a
    // whole board or node.
    question.defaultButton = BtnNo;
    if (Ui().ShowMessage(question) == BtnYes) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const DeletedSubscribers outcome =
            all ? DeleteAllSubscribers(Context()) : DeleteBoardSubscribers(Context(), board.toInt());
        QApplication::restoreOverrideCursor();
        if (!outcome.deleted) {
            ShowMsg(outcome.message, MessageKind::Error, BtnOk, false);
        } else {
            ClearAllControls();
            try {
                Reload();
            } catch (const StoreError&) {
                Warn(Translate("Datenbankfehler"));
            }
            // CmbUser was emptied above, so this disables the buttons for deleting and moving.
            UpdateDeleteButtons();
            ui->BtnUpdate->setEnabled(false); // the shown subscriber's edits went with it
        }
    }
}

void TFormUser::btnUmziehenClick() {
    if (readOnly_ || !shown_) return;
    // The move gets only port, number and board and knows nothing of typed values, so pending
    // edits are stored or given up first.
    if (ui->BtnUpdate->isEnabled() && !ConfirmPendingChanges()) return;
    const SubscriberAcceptContext context = Context();
    const MoveNode node{context.folder, context.readOnly, nullptr, context.rules};
    // The move asks for the target board and the dummy block through these callbacks, which open
    // the dialogs on top of this window.
    MoveDialogs dialogs;
    dialogs.chooseTargetBoard = [this](const QStringList& boards) {
        return TfrmToKRMB::Choose(this, boards);
    };
    const bool virtualNumbering = session_ && session_->VirtualNumbering;
    dialogs.askDummyBlock = [this, virtualNumbering] {
        return TfrmSetDummyBlock::Ask(this, virtualNumbering);
    };
    const MoveOutcome moved = MoveSubscriber(node, ui->StaticPort->text().toInt(), SelectedNumber,
                                             ui->StaticOnKrmb->text().toInt(), dialogs);
    // The notes are shown before the result is tested, as a move that did not take place also
    // explains itself through them.
    for (const MoveNote& note : moved.notes) {
        if (note.caption.isEmpty()) {
            ShowMsg(note.text, note.kind, BtnOk, false);
            continue;
        }
        MessageRequest box;
        box.kind = note.kind;
        box.caption = note.caption;
        box.text = note.text;
        Ui().ShowMessage(box);
    }
    if (!moved.moved) return;
    // The board filter stays as it is, with 0 standing for "Alle". If the subscriber has left the
    // filtered board, its number is not in the list and the first entry remains selected.
    ShowCreatedSubscribers(ui->CmbBRQ->currentIndex() > 0 ? ui->CmbBRQ->currentText().toInt() : 0,
                           SelectedNumber);
}

void TFormUser::btnAdminDummyClick() {
    if (!session_) return;
    ShowAdminDT(this, *session_);
}

// Brings the form up to date after subscribers were changed elsewhere. Each step needs the one
// before: node data, board filter, the list for that filter, the number in it and finally the
// record.
void TFormUser::ShowCreatedSubscribers(int board, const QString& number) {
    const bool wasLoading = loading_;
    loading_ = true;
    try {
        Reload();
        const int index = board > 0 ? ui->CmbBRQ->findText(QString::number(board)) : -1;
        // Index 0 is "Alle" and -1 means the board is not in the combo; in both cases the present
        // filter stays.
        if (index > 0) ui->CmbBRQ->setCurrentIndex(index);
        FillSubscriberList();
        if (!number.isEmpty()) SelectNumber(number);
        SelectedNumber = ui->CmbUser->currentText();
        ShowUser();
    } catch (const StoreError&) {
        Warn(Translate("Datenbankfehler"));
    }
    LastBoardIndex = ui->CmbBRQ->currentIndex();
    LastSubscriberIndex = ui->CmbUser->currentIndex();
    ui->BtnUpdate->setEnabled(false);
    loading_ = wasLoading;
}

void TFormUser::BtnHelpClick() {
    auto* help = new THelpWindow(this);
    // The window is created with new and no pointer is kept, so it has to delete itself when
    // closed; if it is still open, it goes with this form as its parent.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

const SubscriberBoard* TFormUser::BoardOfShown() const {
    // The pointer leads into node_ and is valid only until Reload. It is null when the board is
    // unknown, so callers have to test it.
    return node_.Board(ShownBoardNumber());
}

int TFormUser::ShownBoardNumber() const {
    bool ok = false;
    // Takes the first source that holds a number: the label, then the board filter, then the
    // record. With an empty label and filter "7" the result is 7; with "Alle", which is no number,
    // it is the record's board, or 0 without a record.
    int board = ui->StaticOnKrmb->text().trimmed().toInt(&ok);
    if (ok) return board;
    board = ui->CmbBRQ->currentText().trimmed().toInt(&ok);
    if (ok) return board;
    return shown_ ? shown_->Board() : 0;
}

// Sets a combo from code with loading_ raised, so that nothing reacting to it counts as a user
// edit. An index of -1 leaves the combo without a choice.
void TFormUser::SetCombo(QComboBox* combo, int index) {
    const bool wasLoading = loading_;
    loading_ = true;
    combo->setCurrentIndex(index);
    loading_ = wasLoading;
}

void TFormUser::SetEditable(QLineEdit* edit, bool on) {
    edit->setReadOnly(!on);
    QPalette palette = edit->palette();
    // Both colours come from the application's palette and not from the edit, so switching back
    // and forth restores the normal look. A read-only field gets the button colour but its text
    // can still be selected.
    palette.setColor(QPalette::Base, on ? QApplication::palette(edit).color(QPalette::Base)
                                        : QApplication::palette(edit).color(QPalette::Button));
    edit->setPalette(palette);
}

bool TFormUser::FocusGoesToCancel() const {
    const QWidget* focus = QApplication::focusWidget();
    // focusWidget is null when no widget of the application has the focus; that counts as not
    // going to Cancel. The name is compared in lower case.
    return focus && focus->objectName().toLower() == QLatin1String("btncancel");
}

// The Cancel button, the Esc key and closing the window all arrive here, so one question covers
// every way out. Only here is Cancel offered, which keeps the dialog open.
void TFormUser::reject() {
    if (ui->BtnUpdate->isEnabled() && !readOnly_ && !ConfirmPendingChanges({}, true)) return;
    QDialog::reject();
}

// Returns whether the caller may go on. Yes gives the result of storing, no gives true with the
// edits left to be overwritten by the caller. Without offerCancel any answer other than yes, such
// as a closed box, counts as no.
bool TFormUser::ConfirmPendingChanges(const std::function<void()>& beforeAccept, bool offerCancel) {
    MessageRequest question;
    question.kind = MessageKind::Confirmation;
    question.caption = windowTitle();
    question.text = Translate(kChangedQuestion);
    question.buttons = BtnYes | BtnNo | (offerCancel ? BtnCancel : 0);
    question.defaultButton = BtnYes;
    const int answer = Ui().ShowMessage(question);
    if (offerCancel && answer != BtnYes && answer != BtnNo) return false; // Cancel (or the box closed): stay
    if (answer != BtnYes) return true;                                    // the changes are dropped
    // Lets the caller turn its combo back to the edited subscriber. It runs only for yes, because
    // the other answers store nothing.
    if (beforeAccept) beforeAccept();
    return AcceptChanges();
}

void TFormUser::SelectNumber(const QString& number) {
    // Compares the whole text, so "12" does not select "123". An unknown number leaves the
    // selection as it was.
    const int index = ui->CmbUser->findText(number);
    if (index >= 0) ui->CmbUser->setCurrentIndex(index);
}

void TFormUser::ShowNumberConflict(const NumberConflict& conflict) {
    const QString text = NumberConflictMessage(conflict, Program().LanguageIndex);
    // What was typed and not stored goes back to the stored values.
    if (shown_) ShowUser();
    MessageRequest warning;
    warning.kind = MessageKind::Warning;
    warning.caption = windowTitle();
    warning.text = text;
    Ui().ShowMessage(warning);
}

void TFormUser::Reload() {
    // Replaces boards and globals together, which makes every pointer obtained from node_ invalid.
    // If loading throws, the assignment does not take place and the former data stays.
    node_ = LoadSubscriberNode(node_.folder);
}

void TFormUser::Warn(const QString& text, QWidget* focus) {
    MessageRequest warning;
    warning.kind = MessageKind::Warning;
    warning.caption = windowTitle();
    warning.text = text;
    Ui().ShowMessage(warning);
    // Set after the box has closed, since an open box would hold the focus itself.
    if (focus) focus->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Opening from the main window

bool ShowUserEditor(QWidget* owner, NodeSession& session) {
    TFormUser editor(owner);
    // Fails only when the node could not be loaded, about which the user has already been told.
    // Otherwise the call returns once the dialog is closed.
    if (!editor.OpenNode(session)) return false;
    editor.exec();
    return true;
}

} // namespace cordavo
