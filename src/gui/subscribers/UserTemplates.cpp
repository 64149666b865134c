/*
 * Shows the subscriber templates of one node one at a time and stores, adds, deletes or generates
 * them through the core functions. OpenNode has to run first, because it sets the folder, the
 * context and the globals that later steps read. templates_ mirrors the stored table and
 * currentId_ names the shown entry by ID, so after a successful write the list is loaded again,
 * the combo refilled, the position set by ID and the fields redrawn. User input arrives in Change,
 * which sets Modified; UpdateTbl reports in Committed whether the input was stored, and Change
 * reads that before it moves to another template.
 */
#include "gui/subscribers/UserTemplates.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/subscribers/SubscriberDisplay.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/FormNewName.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_UserTemplates.h"

#include <QApplication>
#include <QListWidget>
#include <QShowEvent>
#include <algorithm>

namespace cordavo {

namespace {

constexpr const char* kCaption = TrNoop("Teilnehmer Schablonen");
constexpr int kDataHandset = 3;

// Keeps "no value" apart from zero: " 7 " gives 7, while an empty text, "abc" or a number too
// large for int gives a null variant.
QVariant NumberOrBlank(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? QVariant(value) : QVariant();
}

// Counterpart of NumberOrBlank for display: null becomes an empty field, and 0 stays visible as
// "0".
QString Text(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}

// Turns a stored value into a combo row and gives -1, no selection, for null or a value without a
// row. With 4 items, 3 stays 3, while 4 and -2 both give -1.
int Index(const QVariant& value, int count) {
    if (value.isNull()) return -1;
    const int i = value.toInt();
    return i >= 0 && i < count ? i : -1;
}

} // namespace

TfrmUserTemplates::TfrmUserTemplates(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmUserTemplates>()) {
    ui->setupUi(this);
    ui->lblTemplateNr->hide();
    // textEdited, activated and clicked come from user actions and not from setText,
    // setCurrentIndex or setChecked, so filling the controls in code does not mark the template as
    // changed.
    for (QLineEdit* e :
         {ui->edtCOS1, ui->edtCOS2, ui->edtLCOSS1, ui->edtLCOSS2, ui->edtLCOSD1, ui->edtLCOSD2, ui->edtWABE,
          ui->edtVBZ, ui->edtRNGZ2, ui->EdtRNGI, ui->EditAuthClass, ui->EdtBezeichnung})
        connect(e, &QLineEdit::textEdited, this, [this, e] { Change(e); });
    for (QComboBox* c : {ui->CmbStnoConfig, ui->CmbHandSet, ui->CmbMissedCalls, ui->CmbTemplate})
        connect(c, &QComboBox::activated, this, [this, c] { Change(c); });
    for (QRadioButton* r : {ui->rbRNGIJa, ui->rbRNGINein, ui->rbRNGZ1Ja, ui->rbRNGZ1Nein})
        connect(r, &QRadioButton::clicked, this, [this, r] { Change(r); });
    connect(ui->btnUpdate, &QPushButton::clicked, this, [this] { UpdateTbl(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnNewTemplate, &QPushButton::clicked, this, [this] { btnNewTemplateClick(); });
    connect(ui->btnDelTemplate, &QPushButton::clicked, this, [this] { btnDelTemplateClick(); });
    connect(ui->btnGenerateTempl, &QPushButton::clicked, this, [this] { btnGenerateTemplClick(); });
}

TfrmUserTemplates::~TfrmUserTemplates() = default;

// A store error is reported but does not stop the opening. If loading the globals throws, global_
// keeps its former value and the default templates are not created either. Those defaults are
// skipped for a read-only node because making them writes to the table.
void TfrmUserTemplates::OpenNode(const QString& folder, bool readOnly) {
    folder_ = folder;
    readOnly_ = readOnly;
    node_ = SubscriberContextOf(folder, readOnly, Program());
    try {
        global_ = LoadSubscriberNode(folder).global;
        if (!readOnly_) EnsureDefaultTemplates(folder_);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    ReloadTemplates();
    currentId_ = templates_.isEmpty() ? -1 : templates_.first().id;
}

// On a failed read the list is emptied instead of keeping old rows, so Current() finds nothing and
// the fields are cleared on the next redraw. currentId_ is left untouched; the caller has to
// position again afterwards.
void TfrmUserTemplates::ReloadTemplates() {
    try {
        templates_ = LoadTemplates(folder_);
    } catch (const StoreError& e) {
        templates_.clear();
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

// The pointer leads into templates_ and is valid until the next ReloadTemplates. It is null when
// currentId_ is -1 or its row is gone, so callers test it before use.
const SubscriberTemplate* TfrmUserTemplates::Current() const {
    for (const SubscriberTemplate& t : templates_)
        if (t.id == currentId_) return &t;
    return nullptr;
}

void TfrmUserTemplates::GoTo(int id) {
    currentId_ = -1;
    for (const SubscriberTemplate& t : templates_)
        if (t.id == id) currentId_ = id;
}

void TfrmUserTemplates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would redraw the fields and drop input not yet stored.
    if (!event->spontaneous()) FormShow();
}

void TfrmUserTemplates::FormShow() {
    showing_ = true;
    // RNGI is a number field above version 5 and a pair of radio buttons otherwise.
    // ShowCurrentTempl and ShownValues make the same test, so the three places have to change
    // together.
    const bool numberRngi = global_.pexonVersion > 5;
    ui->EdtRNGI->setVisible(numberRngi);
    ui->LabelRNGI->setVisible(numberRngi);
    ui->rgpRNGI->setVisible(!numberRngi);
    TranslateControls(this);
    auto fill = [](QComboBox* combo, const QStringList& items) {
        combo->clear();
        for (const QString& item : items)
            combo->addItem(Translate(item));
    };
    // The combos must have their items before ShowCurrentTempl runs, because Index checks stored
    // values against the item count; with an empty combo each value would come out as no
    // selection.
    fill(ui->CmbStnoConfig, DataServiceItems());
    fill(ui->CmbMissedCalls, MissedCallsItems(Program().Profile()));
    fill(ui->CmbHandSet, HandsetItems());
    ui->StaticMTTypDaten->setText(Translate("Daten"));
    HandlControls();
    FillTemplateCBX();
    // The start name is compared without regard to case, and the first match in table order wins.
    // Without a match the position set earlier stays.
    for (const SubscriberTemplate& t : templates_)
        if (!StartTemplateName.isEmpty() && t.name.compare(StartTemplateName, Qt::CaseInsensitive) == 0) {
            currentId_ = t.id;
            break;
        }
    ShowCurrentTempl();
    // Needed a second time because ShowCurrentTempl resets Modified when it shows a template, and
    // the buttons depend on that flag.
    HandlControls();
    Committed = true;
    showing_ = false;
}

// The combo is sorted by name while templates_ stays in table order, so a combo row must be turned
// into a template through comboIds_. Rows with ID 5 "B" and ID 2 "A" give the entries "A", "B" and
// the IDs 2, 5. The selection is lost by the refill, and ShowCurrentTempl sets it again.
void TfrmUserTemplates::FillTemplateCBX() {
    QList<SubscriberTemplate> byName = templates_;
    std::stable_sort(
        byName.begin(), byName.end(),
        [](const SubscriberTemplate& a, const SubscriberTemplate& b) { return a.name < b.name; });
    ui->CmbTemplate->clear();
    comboIds_.clear();
    for (const SubscriberTemplate& t : byName) {
        ui->CmbTemplate->addItem(t.name);
        comboIds_ << t.id;
    }
}

// A configuration of 0 or less, including no selection, counts as voice and shows the handset
// combo; a higher one shows the fixed text "Daten" in its place. Missed calls are hidden and set
// to 0 for data, but this is done just from V23 on.
void TfrmUserTemplates::ShowServiceControls(int config) {
    const bool v23 = global_.QmxV23OrHigher();
    const bool voice = config <= 0;
    ui->CmbHandSet->setVisible(voice);
    ui->StaticMTTypDaten->setVisible(!voice);
    if (v23) {
        ui->CmbMissedCalls->setVisible(voice);
        if (!voice) ui->CmbMissedCalls->setCurrentIndex(0);
    }
}

void TfrmUserTemplates::ShowCurrentTempl() {
    const SubscriberTemplate* t = Current();
    if (!t) {
        ClearUserControls();
        return;
    }
    // FormShow calls this with showing_ already set. Restoring the former value, instead of
    // clearing it, keeps Change blocked until FormShow has finished.
    const bool wasShowing = showing_;
    showing_ = true;
    ui->EdtBezeichnung->setText(t->name);
    ui->CmbTemplate->setCurrentIndex(comboIds_.indexOf(t->id));
    ui->CmbHandSet->setCurrentIndex(Index(t->Value("HandSet"), ui->CmbHandSet->count()));
    // A null configuration counts as voice for the visible controls, although the combo itself
    // then shows no selection.
    const int config = t->Value("User_MDC_Config").isNull() ? 0 : t->Value("User_MDC_Config").toInt();
    ui->CmbStnoConfig->setCurrentIndex(Index(t->Value("User_MDC_Config"), ui->CmbStnoConfig->count()));
    // Remembered so that Change can go back to this row when a configuration is refused.
    shownConfig_ = ui->CmbStnoConfig->currentIndex();
    const bool v23 = global_.QmxV23OrHigher();
    // The version decides the visibility first and ShowServiceControls comes after it, since it
    // may hide the missed calls again for a data configuration.
    ui->CmbMissedCalls->setVisible(v23);
    ui->lblMissedCalls->setVisible(v23);
    const bool serviceVisible = global_.mdcSwitch == 1 && v23;
    ui->CmbStnoConfig->setVisible(serviceVisible);
    ui->LabelStnoConfig->setVisible(serviceVisible);
    ShowServiceControls(config);
    // Missed calls can be set just with handset row 1; with another handset the combo goes to row
    // 0 and is disabled. qMax turns a missing or unknown STORECALL into row 0 as well.
    if (!(serviceVisible && ui->CmbStnoConfig->currentIndex() > 0)) {
        const bool comfort = ui->CmbHandSet->currentIndex() == 1;
        ui->CmbMissedCalls->setCurrentIndex(
            comfort ? qMax(0, Index(t->Value("STORECALL"), ui->CmbMissedCalls->count())) : 0);
        ui->CmbMissedCalls->setEnabled(comfort);
    }
    ui->lblTemplateNr->setText(QString::number(t->id));
    // ShownValues reads the same fields back. RNGZ2 is missing from this list because its zero
    // needs the special treatment below.
    const std::pair<QLineEdit*, const char*> edits[] = {
        {ui->edtCOS1, "COS1"},     {ui->edtCOS2, "COS2"},     {ui->edtLCOSS1, "LCOSS1"},
        {ui->edtLCOSS2, "LCOSS2"}, {ui->edtLCOSD1, "LCOSD1"}, {ui->edtLCOSD2, "LCOSD2"},
        {ui->edtWABE, "WABE"},     {ui->edtVBZ, "VBZ"},       {ui->EditAuthClass, "PP_AuthorityClass"}};
    for (const auto& [edit, field] : edits)
        edit->setText(Text(t->Value(QLatin1String(field))));
    // A stored RNGZ2 of 0 is none; the next store writes it so.
    const QVariant rngz2 = t->Value("RNGZ2");
    ui->edtRNGZ2->setText(!rngz2.isNull() && rngz2.toInt() == 0 ? QString() : Text(rngz2));
    // The stored coding is 0 for the "Ja" button and 1 for "Nein", and the radio helper in
    // ShownValues writes it the same way.
    const QVariant rngz1 = t->Value("RNGZ1");
    ui->rbRNGZ1Ja->setChecked(!rngz1.isNull() && rngz1.toInt() == 0);
    ui->rbRNGZ1Nein->setChecked(!rngz1.isNull() && rngz1.toInt() == 1);
    const QVariant rngi = t->Value("RNGI");
    if (global_.pexonVersion > 5) {
        ui->EdtRNGI->setText(Text(rngi));
    } else {
        ui->rbRNGIJa->setChecked(!rngi.isNull() && rngi.toInt() == 0);
        ui->rbRNGINein->setChecked(!rngi.isNull() && rngi.toInt() == 1);
    }
    // The fields now equal the stored row, so there is nothing to take over. Any input not stored
    // before this call is gone.
    Modified = false;
    ui->btnUpdate->setEnabled(false);
    showing_ = wasShowing;
}

// Display for the case that no template is current. It changes neither currentId_ nor Modified.
// The number field "0" and the button "Ja" stand for the same RNGI value, whichever of them is
// visible.
void TfrmUserTemplates::ClearUserControls() {
    ui->lblTemplateNr->clear();
    ui->EdtBezeichnung->clear();
    if (global_.QmxV23OrHigher()) {
        ui->CmbMissedCalls->setVisible(true);
        ui->CmbMissedCalls->setCurrentIndex(-1);
    }
    ui->CmbStnoConfig->setCurrentIndex(0);
    ui->CmbHandSet->setCurrentIndex(-1);
    for (QLineEdit* e : {ui->edtCOS1, ui->edtCOS2, ui->edtLCOSS1, ui->edtLCOSS2, ui->edtLCOSD1, ui->edtLCOSD2,
                         ui->edtWABE, ui->edtVBZ, ui->edtRNGZ2, ui->EditAuthClass})
        e->clear();
    ui->rbRNGZ1Ja->setChecked(true);
    ui->EdtRNGI->setText(QStringLiteral("0"));
    ui->rbRNGIJa->setChecked(true);
    ui->btnUpdate->setEnabled(false);
    ui->StaticMTTypDaten->hide();
}

// The hidden label carries the ID of the shown template, so the position can be found again after
// the list was reloaded. A label without a number leads to the first template, and an ID no longer
// in the table leads to -1.
void TfrmUserTemplates::GoToTemplID() {
    bool ok = false;
    const int id = ui->lblTemplateNr->text().toInt(&ok);
    if (ok)
        GoTo(id);
    else
        currentId_ = templates_.isEmpty() ? -1 : templates_.first().id;
}

void TfrmUserTemplates::HandlControls() {
    ui->btnDelTemplate->setEnabled(!readOnly_ && !templates_.isEmpty());
    ui->btnUpdate->setEnabled(!readOnly_ && Modified);
    // Adding moves to the new template and redraws the fields, so it is not offered while there is
    // input that would be lost.
    ui->btnNewTemplate->setEnabled(!readOnly_ && !Modified);
    bool subscribers = false;
    try {
        subscribers = SubscriberRowCount(folder_) > 0;
    } catch (const StoreError&) {
        // Only whether the button is offered: a table that cannot be counted offers nothing to generate from.
    }
    ui->btnGenerateTempl->setEnabled(!readOnly_ && subscribers);
}

void TfrmUserTemplates::Change(QObject* sender) {
    if (showing_) return;
    if (sender == ui->CmbStnoConfig) {
        const int index = ui->CmbStnoConfig->currentIndex();
        // The refused row is taken back before Modified is touched. Setting the combo in code does
        // not emit activated, so this does not call Change again.
        if (DataServiceNotRealised(index)) {
            MessageRequest warning;
            warning.kind = MessageKind::Warning;
            warning.caption = parentWidget() ? parentWidget()->windowTitle() : windowTitle();
            warning.text = ui->CmbStnoConfig->currentText() + " " + Translate("ist nicht realisiert.");
            Ui().ShowMessage(warning);
            ui->CmbStnoConfig->setCurrentIndex(shownConfig_);
            return;
        }
        Modified = true;
        shownConfig_ = index;
        ShowServiceControls(index);
        // The handset follows the configuration; it is stored with the template on "Übernehmen".
        if (index == 0) {
            // Row 1 is the handset that allows missed calls, so that combo is enabled together
            // with it.
            ui->CmbHandSet->setCurrentIndex(1);
            ui->CmbMissedCalls->setEnabled(true);
        }
    } else if (sender == ui->CmbTemplate) {
        const int chosen = ui->CmbTemplate->currentIndex();
        if (Modified) {
            // "Yes" stores, and UpdateTbl leaves Committed false when the check or the store
            // fails. "No" sets Committed by hand so that the move goes ahead, and the redraw then
            // discards the input.
            if (AskYesNo(Translate(kCaption),
                         Translate("Die Schablone wurde geändert. Wollen Sie die Änderung übernehmen?")))
                UpdateTbl();
            else
                Committed = true;
        }
        if (Committed) {
            if (chosen < 0 || chosen >= comboIds_.size()) {
                ClearUserControls();
            } else {
                GoTo(comboIds_[chosen]);
                ShowCurrentTempl();
            }
        } else {
            // Nothing was stored, so the combo returns to the template whose input is still in the
            // fields.
            ui->CmbTemplate->setCurrentIndex(comboIds_.indexOf(currentId_));
        }
    } else {
        Modified = true;
        if (sender == ui->CmbHandSet) {
            const bool comfort = ui->CmbHandSet->currentIndex() == 1;
            if (!comfort) ui->CmbMissedCalls->setCurrentIndex(0);
            ui->CmbMissedCalls->setEnabled(comfort);
        }
    }
    HandlControls();
}

// Checks the nine fields listed here. The fault text is kept untranslated in CheckMessage, and an
// empty text means the input passed; UpdateTbl translates it for the message.
bool TfrmUserTemplates::InputCheckOK() {
    const QMap<QString, QString> texts{{"COS1", ui->edtCOS1->text()},     {"COS2", ui->edtCOS2->text()},
                                       {"LCOSS1", ui->edtLCOSS1->text()}, {"LCOSS2", ui->edtLCOSS2->text()},
                                       {"LCOSD1", ui->edtLCOSD1->text()}, {"LCOSD2", ui->edtLCOSD2->text()},
                                       {"WABE", ui->edtWABE->text()},     {"VBZ", ui->edtVBZ->text()},
                                       {"RNGZ2", ui->edtRNGZ2->text()}};
    CheckMessage = TemplateInputFault(texts);
    return CheckMessage.isEmpty();
}

// Builds the field values that SaveTemplate gets. An empty field, an unselected combo or a radio
// pair with no button checked gives null, except for the configuration, which falls back to 0.
QVariantMap TfrmUserTemplates::ShownValues() const {
    auto radio = [](QRadioButton* first, QRadioButton* second) {
        return first->isChecked() ? QVariant(0) : second->isChecked() ? QVariant(1) : QVariant();
    };
    auto index = [](QComboBox* combo) {
        return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentIndex());
    };
    const int config = qMax(0, ui->CmbStnoConfig->currentIndex());
    QVariantMap v;
    v["User_MDC_Config"] = config;
    // For data the handset combo is hidden and may still hold an old row, so the fixed value is
    // written instead: configuration 2 gives HandSet 3, while configuration 0 with row 1 gives 1.
    v["HandSet"] = config > 0 ? QVariant(kDataHandset) : index(ui->CmbHandSet);
    v["STORECALL"] = index(ui->CmbMissedCalls);
    const std::pair<const char*, QLineEdit*> edits[] = {
        {"COS1", ui->edtCOS1},     {"COS2", ui->edtCOS2},
        {"LCOSS1", ui->edtLCOSS1}, {"LCOSS2", ui->edtLCOSS2},
        {"LCOSD1", ui->edtLCOSD1}, {"LCOSD2", ui->edtLCOSD2},
        {"WABE", ui->edtWABE},     {"VBZ", ui->edtVBZ},
        {"RNGZ2", ui->edtRNGZ2},   {"PP_AuthorityClass", ui->EditAuthClass}};
    for (const auto& [field, edit] : edits)
        v[QLatin1String(field)] = NumberOrBlank(edit->text());
    v["RNGI"] =
        global_.pexonVersion > 5 ? NumberOrBlank(ui->EdtRNGI->text()) : radio(ui->rbRNGIJa, ui->rbRNGINein);
    v["RNGZ1"] = radio(ui->rbRNGZ1Ja, ui->rbRNGZ1Nein);
    return v;
}

void TfrmUserTemplates::UpdateTbl() {
    // Cleared first, so that each early return below counts as not stored; it is set again just
    // after the whole sequence has succeeded.
    Committed = false;
    if (readOnly_ || !Current()) return;
    if (!InputCheckOK()) {
        MessageRequest box;
        box.kind = MessageKind::Warning;
        box.caption = Translate(kCaption);
        box.text = Translate(CheckMessage);
        Ui().ShowMessage(box);
        return;
    }
    // The target is currentId_ and not the combo row, because a call from Change comes when the
    // combo already shows the newly chosen template.
    const CommandResult stored = SaveTemplate(node_, currentId_, ui->EdtBezeichnung->text(), ShownValues());
    if (!stored) {
        ShowMsg(stored.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    // The order matters: the list must be new before the combo is filled from it, and the position
    // must be found before the redraw. On an error above, none of this runs and the input stays in
    // the fields.
    ReloadTemplates();
    FillTemplateCBX();
    GoToTemplID();
    ShowCurrentTempl();
    Modified = false;
    Committed = true;
    HandlControls();
}

// Besides giving the names, this may create the defaults and sets the position back to the shown
// template.
void TfrmUserTemplates::Templates(QStringList& list) {
    list.clear();
    if (templates_.isEmpty() && !readOnly_) {
        try {
            EnsureDefaultTemplates(folder_);
        } catch (const StoreError& e) {
            ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        }
        ReloadTemplates();
        FillTemplateCBX();
    }
    for (const SubscriberTemplate& t : templates_)
        list << t.name;
    GoToTemplID();
    // An empty label means that no template is shown yet, so the first one by name is taken.
    if (ui->lblTemplateNr->text().isEmpty() && !comboIds_.isEmpty()) {
        ui->CmbTemplate->setCurrentIndex(0);
        GoTo(comboIds_.first());
        ShowCurrentTempl();
    }
}

void TfrmUserTemplates::btnNewTemplateClick() {
    if (readOnly_) return;
    QStringList names;
    Templates(names);
    TfrmNewName dialog(this);
    dialog.setWindowTitle(QStringLiteral("Neue Schablone"));
    dialog.lstNames()->addItems(names);
    dialog.lblMessage()->setText(
        Translate("Bitte geben Sie den Namen der neuen Schablone ein.") + " " +
        Translate("Der Name darf nicht identisch sein mit einem Namen aus der Liste."));
    dialog.edtNewName()->setMaxLength(56);
    // A cancelled dialog and a name of nothing but spaces are treated alike: no template is added
    // and the current one is redrawn.
    const QString name =
        dialog.exec() == QDialog::Accepted ? dialog.edtNewName()->text().trimmed() : QString();
    if (name.isEmpty()) {
        ShowCurrentTempl();
        return;
    }
    const Result<int> added = AddTemplate(node_, name);
    if (added) {
        ReloadTemplates();
        FillTemplateCBX();
        // The position moves to the new row just on success; after an error the former template is
        // shown again.
        GoTo(added.Value());
    } else {
        ShowMsg(added.Error(), MessageKind::Error, BtnOk, false);
    }
    ShowCurrentTempl();
    HandlControls();
}

void TfrmUserTemplates::btnDelTemplateClick() {
    if (readOnly_ || !Current()) return;
    if (ShowMsg("Sind Sie sicher, dass Sie die Teilnehmerschablone löschen wollen?",
                MessageKind::Confirmation, BtnYes | BtnNo) != BtnYes)
        return;
    // The neighbour has to be found before the row is gone. It is the next row in table order, for
    // the last row the one before, and -1 for a single row: with IDs 3, 7, 9, deleting 7 leads to
    // 9 and deleting 9 leads to 7.
    int next = -1;
    for (qsizetype i = 0; i < templates_.size(); ++i)
        if (templates_[i].id == currentId_)
            next = i + 1 < templates_.size() ? templates_[i + 1].id : (i > 0 ? templates_[i - 1].id : -1);
    const CommandResult deleted = DeleteTemplate(node_, currentId_);
    if (!deleted) {
        ShowMsg(deleted.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    ReloadTemplates();
    FillTemplateCBX();
    GoTo(next);
    ShowCurrentTempl();
    HandlControls();
}

void TfrmUserTemplates::btnGenerateTemplClick() {
    if (readOnly_) return;
    TemplateNaming naming;
    // The captions and item texts are taken from the controls, so the generator gets them as they
    // are shown, in the current language.
    naming.rngiAsNumber = global_.pexonVersion > 5;
    naming.rngiCaption = naming.rngiAsNumber ? ui->LabelRNGI->text() : ui->rgpRNGI->title();
    if (global_.QmxV23OrHigher()) naming.missedCallsCaption = ui->lblMissedCalls->text();
    for (int i = 0; i < ui->CmbMissedCalls->count(); ++i)
        naming.missedCallsItems << ui->CmbMissedCalls->itemText(i);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<GeneratedTemplates> generated = GenerateTemplates(node_, naming);
    if (!generated) {
        // Override cursors are stacked, so each way out must restore once; here it happens before
        // the message, which would otherwise appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        ShowMsg(generated.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    const GeneratedTemplates& made = generated.Value();
    ReloadTemplates();
    HandlControls();
    FillTemplateCBX();
    // A negative ID means that the run names no template to go to, and the first of the table is
    // shown instead.
    if (made.firstComfortId >= 0)
        GoTo(made.firstComfortId);
    else
        currentId_ = templates_.isEmpty() ? -1 : templates_.first().id;
    ShowCurrentTempl();
    QApplication::restoreOverrideCursor();
    Information(made.count == 0 ? Translate("Keine neuen Teilnehmerschablonen generiert.")
                                : QString::number(made.count) + " " +
                                      Translate("neue Teilnehmerschablone(n) generiert."));
}

void TfrmUserTemplates::Information(const QString& text) {
    MessageRequest box;
    box.kind = MessageKind::Information;
    box.caption = windowTitle();
    box.text = text;
    Ui().ShowMessage(box);
}

} // namespace cordavo
