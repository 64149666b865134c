/*
 * Collects the numbers, board, PIN choices and service values for new subscribers and creates them
 * in one run. ShowForm has to fill the dialog first. After that numbers_ is the list the run draws
 * on, and the checks of the start number, the count and the range keep it in step with NumberCount
 * and the fields. Service values come from a template or from the editor's current subscriber, and
 * are shown through the same source the run uses. OK queues the start number check, where one is
 * due, ahead of the run, and StartNumberWasTaken lets that check stop the run.
 */
#include "gui/subscribers/UserNewDialog.h"

#include "core/base/LongWork.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/TableTools.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberAdd.h"
#include "core/subscribers/SubscriberDisplay.h"
#include "core/subscribers/SubscriberFieldRules.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberRecords.h"
#include "core/subscribers/SubscriberTools.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserTemplates.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_SubscriberEditor.h"
#include "ui_UserNewDialog.h"
#include "ui_UserTemplates.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace cordavo {

namespace {

constexpr const char* kDatabaseError = TrNoop("Datenbankfehler!");
constexpr const char* kNoNumber = TrNoop("Sie haben keine Rufnummer angegeben.");
constexpr int kComfortHandset = 1;

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Blanks around the number are accepted, so " 12 " gives 12. On failure, as with "12a", value
// becomes 0, which callers that ignore the result rely on.
bool IsIntegerText(const QString& text, qint64& value) {
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// Runs f after the current event, as long as the dialog lives.
void Post(QObject* target, std::function<void()> f) {
    QPointer<QObject> guard(target);
    QTimer::singleShot(0, target, [guard, f = std::move(f)] {
        if (guard) f();
    });
}

} // namespace

TfrmUserNew::TfrmUserNew(TFormUser& editor)
    : QDialog(&editor), ui(std::make_unique<Ui::TfrmUserNew>()), editor_(editor) {
    ui->setupUi(this);
    ui->Gauge->hide();
    connect(ui->edtFrom, &QLineEdit::textEdited, this, [this] { edtFromChange(); });
    connect(ui->StaticCordlessPIN, &QLineEdit::textEdited, this, [this] {
        const DigitFilter digits = FilterDigits(ui->StaticCordlessPIN->text());
        if (digits.changed) ui->StaticCordlessPIN->setText(digits.text);
    });
    // This is textChanged, unlike the textEdited of the number fields, so a count set by code also
    // reaches edtAnzahlChange. Code that has already settled the numbers sets inCountChange_
    // around its setText.
    connect(ui->edtAnzahl, &QLineEdit::textChanged, this, [this] { edtAnzahlChange(); });
    connect(ui->UpDown1, &QSpinBox::valueChanged, this, [this](int value) {
        ui->edtAnzahl->setText(QString::number(value));
        // The focus moves only after the spin box has finished handling its own event, otherwise
        // that could take it back.
        Post(this, [this] { ui->edtAnzahl->setFocus(); });
    });
    connect(ui->edtUntil, &QLineEdit::textEdited, this, [this] { edtUntilChange(); });
    connect(ui->rbCount, &QRadioButton::clicked, this, [this] { rbCountClick(); });
    connect(ui->rbRange, &QRadioButton::clicked, this, [this] { rbRangeClick(); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    connect(ui->CmbSchablone, &QComboBox::activated, this, [this] { CmbSchabloneChange(); });
    connect(ui->ChkNoTemplate, &QCheckBox::clicked, this, [this] { ChkNoTemplateClick(); });
    connect(ui->ChkXPinRandom, &QCheckBox::clicked, this, [this] { chkRandomClick(false); });
    connect(ui->ChkCPinRandom, &QCheckBox::clicked, this, [this] { chkRandomClick(true); });
    // The service data are shown, not chosen here.
    connect(ui->CmbStnoConfigNew, &QComboBox::activated, this,
            [this] { ui->CmbStnoConfigNew->setCurrentIndex(stnoIndex_); });
    connect(ui->CmbHandset, &QComboBox::activated, this,
            [this] { ui->CmbHandset->setCurrentIndex(handsetIndex_); });
    connect(ui->CmbMissedCalls, &QComboBox::activated, this,
            [this] { ui->CmbMissedCalls->setCurrentIndex(missedIndex_); });
    // A click here only works the values out again, and ShowServiceValues then sets the buttons
    // back from the source, so the click does not count as a choice.
    for (QRadioButton* r : {ui->RbRNGIJa, ui->RbRNGINein, ui->RbRNGZ1Ja, ui->RbRNGZ1Nein})
        connect(r, &QRadioButton::clicked, this, [this] { CmbSchabloneChange(); });
    ui->edtFrom->installEventFilter(this);
    ui->edtUntil->installEventFilter(this);
    connect(ui->btnEditTemplates, &QPushButton::clicked, this, [this] { btnEditTemplatesClick(); });
}

TfrmUserNew::~TfrmUserNew() = default;

// Turns loss of focus into the exit checks. The event is still passed on, so the line edits handle
// it as usual.
bool TfrmUserNew::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->edtFrom) edtFromExit();
        if (watched == ui->edtUntil) edtUntilExit();
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Showing

bool TfrmUserNew::ShowForm() {
    StartNumberEdited = false;
    StartNumberWasTaken = false;
    NumberCount = 1;
    TranslateControls(this);
    const SubscriberNode& node = editor_.Node();
    const Ui::TFormUser& e = editor_.Form();
    try {
        if (!editor_.ReadOnly()) EnsureDefaultTemplates(node.folder);
        templates_ = LoadTemplates(node.folder);
        // Boards: the editor's own, its current one chosen.
        ui->CmbBRQ->clear();
        ui->CmbBRQ->addItems(BoardChoices(node));
        // Index 0 in the editor counts as no board chosen. In that case, or when the text is not
        // in this list, the first entry is taken. The board is matched by text because the two
        // lists need not agree by position.
        const int current = e.CmbBRQ->currentIndex() > 0 ? ui->CmbBRQ->findText(e.CmbBRQ->currentText()) : -1;
        ui->CmbBRQ->setCurrentIndex(current >= 0 ? current : 0);
        ui->CmbStnoConfigNew->clear();
        ui->CmbStnoConfigNew->addItems(Items(e.CmbStnoConfig));
        ui->CmbHandset->clear();
        ui->CmbHandset->addItems(Items(e.CmbHandset));
        ui->CmbMissedCalls->clear();
        ui->CmbMissedCalls->addItems(Items(e.CmbMissedCalls));

        ui->ChkNoTemplate->setChecked(false);
        // Working without a template copies the editor's current subscriber, so the choice is
        // offered only when the node has one.
        ui->ChkNoTemplate->setEnabled(!NoSubscribers(node.folder));
        FillTemplateList(QString());

        ui->ChkXPinRandom->setEnabled(true);
        ui->ChkCPinRandom->setEnabled(true);
        ui->StaticCordlessPIN->setText(DefaultRegistrationPin());
        ui->RegType->clear();
        ui->RegType->addItems({Translate("Dynamisch"), Translate("Statisch")});
        ui->RegType->setCurrentIndex(0);

        // Numbers have up to 12 digits with virtual numbering and up to 6 without; a missing
        // session counts as without.
        const int width = editor_.Session() && editor_.Session()->VirtualNumbering ? 12 : 6;
        ui->edtFrom->setMaxLength(width);
        ui->edtUntil->setMaxLength(width);
        SetFirstFreeUser();
        ui->edtUntil->setText(ui->edtFrom->text());
        numbers_ = {ui->edtFrom->text()};
        // numbers_ already holds the single start number, so the flag keeps the change of the
        // count from working on it again.
        inCountChange_ = true;
        ui->edtAnzahl->setText(QStringLiteral("1"));
        inCountChange_ = false;
        rbCountClick();

        const bool config = node.global.mdcSwitch == 1 && node.global.QmxV23OrHigher();
        ui->CmbStnoConfigNew->setVisible(config);
        ui->LabelStnoConfig->setVisible(config);
        RememberReadOnlyIndexes();
        ui->ChkXPinRandom->setChecked(RandomPbxPins(Program()));
        ui->ChkCPinRandom->setChecked(RandomCordlessPins(Program()));
    } catch (const StoreError&) {
        Error(kDatabaseError);
        return false;
    }
    return true;
}

// templateIds_ is filled in the same order as the combo box, because Source looks up the id by the
// current index. A name that is not found selects the first template, and an empty list selects
// nothing. The service values are then refreshed by an explicit call, as setCurrentIndex does not
// emit activated.
void TfrmUserNew::FillTemplateList(const QString& selected) {
    ui->CmbSchablone->clear();
    templateIds_.clear();
    for (const SubscriberTemplate& t : templates_) {
        ui->CmbSchablone->addItem(t.name);
        templateIds_ << t.id;
    }
    const int index = ui->CmbSchablone->findText(selected);
    ui->CmbSchablone->setCurrentIndex(index >= 0 ? index : templates_.isEmpty() ? -1 : 0);
    CmbSchabloneChange();
}

void TfrmUserNew::btnEditTemplatesClick() {
    QString shown;
    {
        TfrmUserTemplates dialog(this);
        dialog.OpenNode(editor_.Node().folder, editor_.ReadOnly());
        dialog.StartTemplateName = ui->CmbSchablone->currentText();
        dialog.exec();
        // The name is read while the template dialog still exists, so the template last shown
        // there can be selected here after the reload.
        shown = dialog.Form().CmbTemplate->currentText();
    }
    try {
        templates_ = LoadTemplates(editor_.Node().folder);
    } catch (const StoreError&) {
        Error(kDatabaseError);
        return;
    }
    FillTemplateList(shown);
}

// Has to run after each change of these three boxes by code. The activated handlers put back the
// remembered index, so a stale one would make the box jump to an old value.
void TfrmUserNew::RememberReadOnlyIndexes() {
    stnoIndex_ = ui->CmbStnoConfigNew->currentIndex();
    handsetIndex_ = ui->CmbHandset->currentIndex();
    missedIndex_ = ui->CmbMissedCalls->currentIndex();
}

// Fills the display from one set of values and picks the controls that fit. From pexonVersion 6 on
// RNGI is a text field, up to 5 a pair of buttons. A dataService of 0 or less means voice and
// shows the handset; a higher one shows the data type text instead.
void TfrmUserNew::ShowServiceValues(const SubscriberEdits& v) {
    const SubscriberGlobals& g = editor_.Node().global;
    const bool rngiAsNumber = g.pexonVersion > 5;
    ui->EditRNGI->setVisible(rngiAsNumber);
    ui->LabelRNGI->setVisible(rngiAsNumber);
    ui->RadioGroupRNGI->setVisible(!rngiAsNumber);
    ui->CmbStnoConfigNew->setCurrentIndex(qMax(0, v.dataService));
    ui->CmbHandset->setCurrentIndex(v.handset);
    const bool voice = v.dataService <= 0;
    const bool missed = voice && g.QmxV23OrHigher();
    // Only a comfort handset keeps a missed-calls list; the others are stored with none.
    ui->CmbMissedCalls->setCurrentIndex(missed && v.handset == kComfortHandset ? v.missedCalls : 0);
    ui->CmbMissedCalls->setVisible(missed);
    ui->LabelMissedCalls->setVisible(missed);
    ui->CmbHandset->setVisible(voice);
    ui->StaticMTTypDaten->setVisible(!voice);
    ui->EditCOS1->setText(v.cos1);
    ui->EditCOS2->setText(v.cos2);
    ui->EditLCOSS1->setText(v.lcoss1);
    ui->EditLCOSS2->setText(v.lcoss2);
    ui->EditLCOSD1->setText(v.lcosd1);
    ui->EditLCOSD2->setText(v.lcosd2);
    ui->EditAuthClass->setText(v.authClass);
    ui->EditWABE->setText(v.wabe);
    ui->EditVBZ->setText(v.vbz);
    // A stored "0" is shown as an empty field.
    ui->EditRNGZ2->setText(v.rngz2 == QLatin1String("0") ? QString() : v.rngz2);
    ui->RbRNGZ1Ja->setChecked(v.rngz1 == 0);
    ui->RbRNGZ1Nein->setChecked(v.rngz1 == 1);
    ui->EditRNGI->setText(v.rngi);
    ui->RbRNGIJa->setChecked(v.rngi == QLatin1String("0"));
    ui->RbRNGINein->setChecked(v.rngi == QLatin1String("1"));
    RememberReadOnlyIndexes();
}

// The values a run would give its subscribers now, worked out by the run's own routine.
void TfrmUserNew::ShowSourceValues() {
    NewSubscriberSource source = Source();
    // Without a template the run takes the shown service configuration, which is the editor's.
    if (source.templateId < 0) source.dataService = source.current.dataService;
    // There are two ways to fail: an error in the result carries its own message, while a
    // StoreError gets the general database message. Either way the fields keep the values shown
    // before.
    try {
        const Result<SubscriberEdits> values = NewSubscriberValues(editor_.Node().folder, source);
        if (values)
            ShowServiceValues(values.Value());
        else
            ShowMsg(values.Error(), MessageKind::Error, BtnOk, false);
    } catch (const StoreError&) {
        Error(kDatabaseError);
    }
}

void TfrmUserNew::CmbSchabloneChange() {
    // ChkNoTemplateClick clears the template selection and calls ShowSourceValues itself in this
    // state, so the two methods do not call each other in a circle.
    if (ui->ChkNoTemplate->isChecked()) {
        ChkNoTemplateClick();
        return;
    }
    ShowSourceValues();
}

void TfrmUserNew::ChkNoTemplateClick() {
    const bool fromCurrent = ui->ChkNoTemplate->isChecked();
    ui->lblSchablone->setEnabled(!fromCurrent);
    ui->CmbSchablone->setEnabled(!fromCurrent);
    ui->btnEditTemplates->setEnabled(!fromCurrent);
    if (fromCurrent) {
        ui->CmbSchablone->setCurrentIndex(-1);
        ShowSourceValues();
    } else {
        ui->CmbSchablone->setCurrentIndex(templates_.isEmpty() ? -1 : 0);
        CmbSchabloneChange();
    }
}

// Only switching random PINs off needs a confirmation. Any answer but OK ticks the box again, and
// as setChecked does not emit clicked, the question is not asked a second time.
void TfrmUserNew::chkRandomClick(bool cordless) {
    QCheckBox* box = cordless ? ui->ChkCPinRandom : ui->ChkXPinRandom;
    if (box->isChecked()) return;
    MessageRequest question;
    question.kind = MessageKind::Confirmation;
    question.caption = windowTitle();
    question.text = Translate("Zur Wahrung der Zugriffssicherheit sollten standardmäßig die PINs als "
                              "Zufallszahlen eingerichtet werden. Wollen Sie die Sicherheit aufheben?");
    question.buttons = BtnOk | BtnCancel;
    question.defaultButton = BtnCancel;
    if (Ui().ShowMessage(question) != BtnOk) box->setChecked(true);
}

// ---------------------------------------------------------------------------------------------------------
// Numbers

int TfrmUserNew::Board() const {
    // Text that is not a number gives board 0.
    return ui->CmbBRQ->currentText().toInt();
}

void TfrmUserNew::SetFirstFreeUser() {
    const NodeSession* session = editor_.Session();
    ui->edtFrom->setText(FirstFreeStartNumber(editor_.Node().folder, Board(),
                                              session ? session->LastCreatedNumber : QString()));
    ui->edtUntil->setText(ui->edtFrom->text());
}

void TfrmUserNew::NextFreeStartNumber() {
    // The namespace has to be written out, because the method of the same name hides the free
    // function inside the class.
    ui->edtFrom->setText(cordavo::NextFreeStartNumber(editor_.Node().folder, ui->edtFrom->text()));
}

// Checks the count against the free capacity and cuts it when it does not fit. Setting the field
// calls edtAnzahlChange again with the smaller count: with 10 wanted and 4 free, the inner call
// brings numbers_ to four numbers. The outer call then returns false, so its caller stops before
// it applies the outdated 10.
bool TfrmUserNew::CheckFreeCapacity() {
    qint64 count = 0;
    IsIntegerText(ui->edtAnzahl->text(), count);
    const CapacityCheck check = cordavo::CheckFreeCapacity(editor_.Node().folder, Board(), int(count),
                                                           editor_.Context().rules.portsAbove151);
    if (check.fits) return true;
    // The count (and with it the numbers up to "bis") first, so that the message and the dialog agree.
    ui->edtAnzahl->setText(QString::number(check.free));
    ShowMsg(check.message + "\n" + Translate("Anzahl der einzurichtenden Teilnehmer:") + " " +
                QString::number(qMax(0, check.free)),
            MessageKind::Information, BtnOk, false);
    return false;
}

void TfrmUserNew::SetCount(int count) {
    // Without the block, a value limited to 1 to 128 could be written back into edtAnzahl: a typed
    // 0 would turn into 1.
    ui->UpDown1->blockSignals(true);
    ui->UpDown1->setValue(qBound(1, count, 128));
    ui->UpDown1->blockSignals(false);
}

void TfrmUserNew::edtFromChange() {
    const DigitFilter digits = FilterDigits(ui->edtFrom->text());
    if (digits.changed) {
        ui->edtFrom->setText(digits.text);
        // setText moves the cursor to the end, so the caret position worked out by the filter is
        // put back.
        ui->edtFrom->setCursorPosition(digits.caret);
    }
    // Tells btnOKClick that this number has not been checked yet, for instance when OK comes
    // before the field has lost the focus.
    StartNumberEdited = true;
}

// Lets the checks stand back when the focus has moved to the cancel button, so that leaving the
// dialog does not bring up messages about half-typed numbers.
bool TfrmUserNew::FocusGoesToCancel() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->objectName().toLower() == QLatin1String("btncancel");
}

void TfrmUserNew::Error(const QString& germanText, QWidget* focus) {
    ShowMsg(Translate(germanText), MessageKind::Error, BtnOk, false);
    // The focus is set after the message, so the user returns to the field concerned.
    if (focus) focus->setFocus();
}

void TfrmUserNew::edtFromExit() {
    if (FocusGoesToCancel()) return;
    const QString text = ui->edtFrom->text().trimmed();
    qint64 value = 0;
    // A number made of zeros, such as "000", is cleared and then reported as missing.
    if (!text.isEmpty() && IsIntegerText(text, value) && value == 0) ui->edtFrom->clear();
    if (ui->edtFrom->text().isEmpty()) return Error(kNoNumber, ui->edtFrom);
    if (!IsIntegerText(ui->edtFrom->text(), value))
        return Error("Die Rufnummer darf nur Ziffern enthalten!", ui->edtFrom);
    // The check waits until the focus change is over, since it may show a message and change the
    // fields.
    Post(this, [this] { CheckStartNumber(); });
}

void TfrmUserNew::CheckStartNumber() {
    StartNumberEdited = false;
    StartNumberWasTaken = false;
    try {
        const QString folder = editor_.Node().folder;
        if (!IsNumberFree(folder, ui->edtFrom->text())) {
            // The flag is set before the message. If the message runs an event loop, a queued
            // CreateSubscribers may start during it and has to find the run blocked.
            StartNumberWasTaken = true;
            Error("Die Rufnummer ist belegt, es wird die nächste freie angezeigt.");
            NextFreeStartNumber();
            // The marker cannot equal a number made of digits, so the comparison below fails and
            // the list is built anew for the replacement number.
            numbers_ = {QStringLiteral("*")};
        }
        // An unchanged start keeps the list as it is, including one that came from a range.
        if (!numbers_.isEmpty() && numbers_.first() == ui->edtFrom->text()) return;
        const QString start = ui->edtFrom->text();
        numbers_ = {start};
        QString until = start;
        qint64 count = 1;
        if (!IsIntegerText(ui->edtAnzahl->text(), count) || count < 1) count = 1;
        // The start number is part of the count: a count of 3 from 200 asks for two more free
        // numbers. In range mode only the start is entered here, and CheckNumberRange supplies the
        // rest.
        if (ui->rbCount->isChecked()) AddFreeNumbers(folder, numbers_, until, int(count) - 1, start.size());
        ui->edtUntil->setText(until);
        NumberCount = int(numbers_.size());
    } catch (const StoreError&) {
        Error(kDatabaseError);
    }
}

// Adjusts the existing list to the new count instead of building it again. It can be entered again
// from within, as each setText on the count field comes back here, so the branches that rewrite
// the field return at once and leave the work to the inner call.
void TfrmUserNew::edtAnzahlChange() {
    if (inCountChange_ || ui->edtFrom->text().isEmpty()) return;
    const QString text = ui->edtAnzahl->text();
    qint64 value = 0;
    if (!IsIntegerText(text, value)) return Error("Der eingegebene Wert ist ungültig");
    if (value > kMaxBulkCount) {
        ui->edtAnzahl->setText(QString::number(kMaxBulkCount));
        return;
    }
    const bool capacity = Program().Profile().ChecksBulkCapacity;
    if (!capacity && value <= 0) {
        // Without the capacity check nothing else keeps a count of nought out of the run.
        ui->edtAnzahl->setText(QStringLiteral("1"));
        return;
    }
    SetCount(int(value));
    try {
        if (value <= 0 || (capacity && !CheckFreeCapacity())) return;
        // With NumberCount 5, a count of 3 gives -2 and keeps the first three numbers, while a
        // count of 8 gives 3 and adds three free ones after "bis". Shortening keeps at least the
        // start number, so a list with entries still has a last one.
        const int d = int(value) - NumberCount;
        QString until = ui->edtUntil->text();
        if (d < 0) {
            numbers_ = numbers_.mid(0, qMax(1, int(numbers_.size()) + d));
            until = numbers_.last();
        } else if (d > 0) {
            if (until.isEmpty()) until = ui->edtFrom->text();
            AddFreeNumbers(editor_.Node().folder, numbers_, until, d, int(ui->edtFrom->text().size()));
        }
        ui->edtUntil->setText(until);
        NumberCount = int(value);
    } catch (const StoreError&) {
        Error(kDatabaseError);
    }
}

// Checks only the form of the text and locks OK while it is empty or not numeric. Whether the
// range can be used is checked when the field is left.
void TfrmUserNew::edtUntilChange() {
    const QString text = ui->edtUntil->text();
    qint64 value = 0;
    if (text.isEmpty()) {
        Error(kNoNumber);
        ui->btnOK->setEnabled(false);
        return;
    }
    if (FilterDigits(text).changed || !IsIntegerText(text, value)) {
        Error("Die Rufnummer darf nur Ziffern enthalten!");
        ui->btnOK->setEnabled(false);
        return;
    }
    ui->btnOK->setEnabled(true);
}

void TfrmUserNew::edtUntilExit() {
    // In count mode "bis" is worked out from the count, so there is no range to check.
    if (FocusGoesToCancel() || !ui->rbRange->isChecked()) return;
    Post(this, [this] { CheckNumberRange(); });
}

void TfrmUserNew::CheckNumberRange() {
    // This is asked again because the call was queued, and the focus may have reached the cancel
    // button since.
    if (FocusGoesToCancel()) return;
    try {
        const RangeNumbers range =
            NumbersOfRange(editor_.Context(), Board(), ui->edtFrom->text(), ui->edtUntil->text());
        // Numbers found before an error are still taken over. An error without any numbers leaves
        // the former list in place.
        if (!range.numbers.isEmpty() || range.Ok()) {
            numbers_ = range.numbers;
            NumberCount = int(numbers_.size());
        }
        if (!range.Ok()) {
            ShowMsg(range.message, MessageKind::Error, BtnOk, false);
            ui->edtUntil->setFocus();
            return;
        }
        // The list and NumberCount are already right, so the count is shown without going through
        // edtAnzahlChange.
        inCountChange_ = true;
        ui->edtAnzahl->setText(QString::number(NumberCount));
        inCountChange_ = false;
    } catch (const StoreError&) {
        Error(kDatabaseError);
    }
}

// Count and range exclude each other: the side that is worked out is locked, so only one of them
// can drive the list.
void TfrmUserNew::rbCountClick() {
    ui->edtAnzahl->setEnabled(true);
    ui->UpDown1->setEnabled(true);
    ui->edtUntil->setEnabled(false);
}

void TfrmUserNew::rbRangeClick() {
    ui->edtAnzahl->setEnabled(false);
    ui->UpDown1->setEnabled(false);
    ui->edtUntil->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------------------
// The run

void TfrmUserNew::btnOKClick() {
    if (ui->edtFrom->text().trimmed().isEmpty()) return Error(kNoNumber);
    if (ui->rbCount->isChecked() && ui->edtAnzahl->text().trimmed().isEmpty())
        return Error("Sie haben keine Anzahl Teilnehmer angegeben.");
    const SubscriberNode& node = editor_.Node();
    try {
        const NodeDefaults defaults = CheckNodeDefaults(node.folder);
        // Missing node defaults stop the run only while the data type text is visible, that is,
        // for a data service. Voice subscribers go on without them.
        if (!defaults.complete && defaults.mdcOk && ui->StaticMTTypDaten->isVisible()) {
            ShowMsg(Translate("In Dialog ") + "\"" + Translate("Cordless Umgebung") + "\"\r\n" +
                        Translate("Es fehlt:") + defaults.missing,
                    MessageKind::Information, BtnOk, false);
            return;
        }
    } catch (const StoreError&) {
        return Error(kDatabaseError);
    }
    // With virtual numbering the start number needs a prefix of a configured virtual node, and
    // that node has to know the WABE shown. The second test is left out when no node id is found.
    // The node's own prefix is fetched only for the message.
    if (editor_.Session() && editor_.Session()->VirtualNumbering) {
        const QString start = ui->edtFrom->text();
        if (!HasVirtualNodePrefix(node.folder, start))
            return Error(
                "Fuer den angegebenen Teilnehmernummernbereich ist kein virtueller Knoten konfiguriert.");
        QString vnid, vnac;
        GetVirtualNodeId(node.folder, start, vnid);
        const QString wabe = ui->EditWABE->text();
        if (!vnid.isEmpty() && !VirtualNodeHasWabe(node.folder, vnid, wabe)) {
            GetVirtualNodePrefix(node.folder, start, vnac);
            return Error(Translate("Fuer Rufnummer ") + Translate("ist der Virtuelle Knoten mit Kennzahl ") +
                         " " + vnac + Translate(" nicht konfiguriert für WABE") + ": " + wabe);
        }
    }
    // A start number shown after the last check is the user's choice now.
    if (StartNumberEdited)
        Post(this, [this] { CheckStartNumber(); });
    else
        StartNumberWasTaken = false;
    // It is queued after the check, so that the check can set StartNumberWasTaken and correct
    // numbers_ first.
    Post(this, [this] { CreateSubscribers(); });
}

// Gathers the input for both the display and the run, so the two work from the same choices. A
// templateId of -1 stands for no template, which also covers an empty selection or an index
// outside templateIds_. The editor's current values are collected in either case.
NewSubscriberSource TfrmUserNew::Source() const {
    NewSubscriberSource source;
    const int index = ui->CmbSchablone->currentIndex();
    source.templateId = ui->ChkNoTemplate->isChecked() || index < 0 || index >= templateIds_.size()
                            ? -1
                            : templateIds_[index];
    source.current = editor_.CollectEdits();
    source.dataService = ui->CmbStnoConfigNew->currentIndex();
    source.regType = ui->RegType->currentIndex();
    source.regPin = ui->StaticCordlessPIN->text();
    source.randomCordlessPins = ui->ChkCPinRandom->isChecked();
    source.randomPbxPins = ui->ChkXPinRandom->isChecked();
    return source;
}

void TfrmUserNew::CreateSubscribers() {
    if (StartNumberWasTaken) return;
    // Override cursors are stacked, so every way out from here on has to restore it once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool close = false;
    try {
        // Too little capacity does not cancel the run. CheckFreeCapacity has already cut the
        // count, so with 10 wanted and 4 free the four are created and the dialog closes
        // afterwards.
        if (Program().Profile().ChecksBulkCapacity &&
            (!CheckFreeCapacity() || ui->edtAnzahl->text().trimmed() == QLatin1String("0")))
            close = true;
    } catch (const StoreError&) {
        QApplication::restoreOverrideCursor();
        return Error(kDatabaseError);
    }
    qint64 count = 0;
    if (!IsIntegerText(ui->edtAnzahl->text(), count)) count = 0;
    // The run takes no more numbers than were found: a count of 5 with three numbers gives three.
    // An unreadable or negative count gives none.
    const QStringList numbers = numbers_.mid(0, int(qBound<qint64>(0, count, numbers_.size())));
    SetRandomPins(Program(), ui->ChkCPinRandom->isChecked(), ui->ChkXPinRandom->isChecked());

    BulkRequest request;
    request.node = editor_.Context();
    request.board = Board();
    request.numbers = numbers;
    request.source = Source();

    // The flag covers just the run and is cleared before the editor is told to show the new
    // subscribers.
    editor_.BulkCreating = true;
    // The gauge appears only from four numbers on.
    const bool gauge = numbers.size() >= 4;
    ui->Gauge->setRange(0, int(numbers.size()));
    ui->Gauge->setValue(0);
    ui->Gauge->setVisible(gauge);
    QPointer<QProgressBar> bar(ui->Gauge);
    BulkOutcome outcome;
    if (!numbers.isEmpty())
        RunBesideWindows([&] {
            // Progress is queued to the bar's thread, because widgets may be touched only there,
            // and the guarded pointer covers a bar that is gone by then. The outcome is written
            // through a reference, so it may be read only after RunBesideWindows has returned.
            outcome = cordavo::CreateSubscribers(request, [bar](int done) {
                QMetaObject::invokeMethod(
                    bar,
                    [bar, done] {
                        if (bar) bar->setValue(done);
                    },
                    Qt::QueuedConnection);
            });
        });
    else
        outcome.complete = true;
    lastRun_ = outcome;
    ui->Gauge->hide();
    editor_.BulkCreating = false;
    // This happens after a failed run too, so subscribers created before the error appear. Without
    // any, the number passed is empty.
    editor_.ShowCreatedSubscribers(Board(), outcome.createdNumbers.isEmpty() ? QString()
                                                                             : outcome.createdNumbers.last());
    QApplication::restoreOverrideCursor();
    // A complete run with numbers closes the dialog and remembers the last one, which
    // SetFirstFreeUser hands to its next search. An empty list counts as complete but does not
    // close by itself. An incomplete run shows its message and closes only if the capacity check
    // had asked for it.
    if (outcome.complete && !numbers.isEmpty()) {
        if (NodeSession* session = editor_.Session()) session->LastCreatedNumber = numbers.last();
        close = true;
    } else if (!outcome.complete) {
        ShowMsg(outcome.message, MessageKind::Error, BtnOk, false);
    }
    if (close) accept();
}

} // namespace cordavo
