/*
 * Runs one list of named hex data in the tracer window: it loads the list from its work file,
 * shows the picked entry, and lets it be edited, saved, deleted, imported, exported or handed to
 * the window's container. The file is the master: a change is written first, then the list is read
 * back and shown from there. entries_ and the names box must hold the same entries in the same
 * order, as one index serves both. The save button's enabled state doubles as the mark for unsaved
 * input, which the methods query before they leave or use an entry. The separator and the busy
 * mark live in the window, which the section reaches through window_.
 */
#include "gui/trace/TraceListSection.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/trace/BSTraceContainer.h"
#include "gui/base/FieldExitChecks.h"
#include "gui/trace/FormBSTracer.h"
#include "platform/ui/UserInterface.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace cordavo {

namespace {

// The transparent data's first field takes the spaced text's first 104 characters (35 bytes), the second
// the rest.
constexpr int kFieldBytes = 35;

// A masked field's text keeps the blanks between its byte groups even where nothing has been
// typed, so emptiness and digits are judged without them.
QString BlankFree(QString text) {
    text.remove(u' ');
    return text;
}

// "nn nn ... nn" for bytes byte groups, unset places shown as "_".
QString ByteMask(int bytes) {
    // Two bytes give "nn nn;_". The "n" places accept letters and digits but may stay empty, so
    // the mask fixes only the layout; whether the input is hex is checked separately.
    QStringList groups;
    for (int i = 0; i < bytes; ++i)
        groups << QStringLiteral("nn");
    return groups.join(u' ') + QStringLiteral(";_");
}

// Lines of a list file that were not taken: at most a screenful.
void ReportSkipped(const QString& file, const QStringList& skipped) {
    if (skipped.isEmpty()) return;
    constexpr int kShown = 12;
    // With 13 skipped lines the message shows 12 and then "...".
    QStringList lines = skipped.mid(0, kShown);
    if (skipped.size() > kShown) lines << QStringLiteral("...");
    ShowMsg(Translate("Diese Zeilen der Liste wurden übergangen:") + QLatin1Char(' ') + file +
                QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")),
            MessageKind::Warning, BtnOk, false);
}

// The caret after the field's last digit.
void FocusField(QLineEdit* field) {
    field->setFocus();
    const QString text = field->text();
    // The mask's blanks stay in the text behind the last digit: in a four-byte field "AB CD" is
    // followed by two blanks, so the length is 7 and the caret goes to 5.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    field->setCursorPosition(int(end));
}

} // namespace

TraceListSection::TraceListSection(BSTraceKind kind, const Controls& controls, const Texts& texts,
                                   TFormBSTracer* window, FieldExitChecks* checks)
    : QObject(window), kind_(kind), c_(controls), texts_(texts), window_(window), checks_(checks) {
    const int fieldBytes = TraceKindInfo(kind).fieldBytes;
    // These buttons check the fields themselves: one message is enough.
    const QStringList checkedByButton{c_.save->objectName(), c_.takeOver->objectName(),
                                      c_.exportList->objectName()};
    for (QLineEdit* field : c_.data) {
        field->setInputMask(ByteMask(c_.data.size() > 1 ? kFieldBytes : fieldBytes));
        field->installEventFilter(this);
        // remembered_ runs parallel to the data fields and is read with the same index, so it
        // needs one item for each field.
        remembered_ << QString();
        connect(field, &QLineEdit::textEdited, this, [this] { DataEdited(); });
        checks_->Watch(
            field, [this, field] { DataFieldLeft(field); }, checkedByButton);
    }
    // activated comes from a pick by the user, not from setCurrentIndex; code that moves the
    // selection has to show the entry itself.
    connect(c_.names, &QComboBox::activated, this, [this](int index) { PickEntry(index); });
    connect(c_.save, &QPushButton::clicked, this, [this] { Save(); });
    connect(c_.remove, &QPushButton::clicked, this, [this] { Delete(); });
    connect(c_.undo, &QPushButton::clicked, this, [this] { Undo(); });
    connect(c_.changeMode, &QPushButton::clicked, this, [this] { ToggleChangeMode(); });
    connect(c_.import, &QPushButton::clicked, this, [this] { Import(); });
    connect(c_.exportList, &QPushButton::clicked, this, [this] { Export(); });
    connect(c_.takeOver, &QPushButton::clicked, this, [this] { TakeOver(); });
}

QString TraceListSection::WorkFile() const {
    return TraceListWorkFile(window_->WorkDir(), kind_);
}

// The first SetChangeMode closes the names box for typing before it is filled. The second one runs
// with the entries loaded and has the last word on the buttons: delete, import, export, save and
// undo are off, and take-over is on if the list has an entry.
void TraceListSection::Open() {
    SetChangeMode(false);
    Load(true);
    ShowSelected();
    c_.save->setEnabled(false);
    c_.undo->setEnabled(false);
    c_.remove->setEnabled(!entries_.isEmpty());
    c_.takeOver->setEnabled(!entries_.isEmpty());
    SetChangeMode(false);
}

void TraceListSection::SetUsable(bool usable) {
    c_.group->setEnabled(usable);
    c_.takeOver->setEnabled(usable && !entries_.isEmpty());
}

// Undo is offered exactly while save is, so a caller has to set the save button first.
void TraceListSection::UndoFollowsSave() {
    c_.undo->setEnabled(c_.save->isEnabled());
}

// --- Reading and showing ---

void TraceListSection::Load(bool withButton) {
    // Separator and entries are reset before reading, so a failed read leaves the default
    // separator and an empty list instead of the previous contents.
    window_->SetSeparator(QString::fromLatin1(kTraceListSeparator));
    entries_.clear();
    c_.names->clear();
    // A failed seeding is reported but does not end the load; the work file is still tried.
    if (const CommandResult seeded = SeedTraceList(window_->WorkDir(), window_->ProgramDir(), kind_); !seeded)
        ShowMsg(seeded.Error(), MessageKind::Error, BtnOk, false);
    const Result<BSTraceListFile> list = ReadTraceList(WorkFile(), TraceKindInfo(kind_).fieldBytes);
    if (!list) {
        ShowMsg(QStringLiteral("Error: TFormBSTracer.ListeFuellen") + QStringLiteral("\r\n") + list.Error(),
                MessageKind::Error, BtnOk, false);
    } else {
        window_->SetSeparator(list.Value().separator);
        entries_ = list.Value().entries;
        ReportSkipped(WorkFile(), list.Value().skipped);
    }
    for (const BSTraceEntry& e : entries_)
        c_.names->addItem(e.name);
    // The selection is back on the first entry after a load, so a caller that wants another one
    // must set it again afterwards.
    c_.names->setCurrentIndex(entries_.isEmpty() ? -1 : 0);
    if (withButton) c_.takeOver->setEnabled(!entries_.isEmpty());
}

// This renews the entries and names but not the data fields, which keep their text until an entry
// is shown; the callers therefore follow it with ShowSelected.
void TraceListSection::ReloadQuietly() {
    window_->SetBusy(true);
    Load(false);
    window_->SetBusy(false);
}

void TraceListSection::ShowSelected() {
    const int index = c_.names->currentIndex();
    if (index >= 0 && index < entries_.size())
        ShowEntry(index);
    else
        ClearFields();
}

// The index must be valid, since it is used unchecked here.
void TraceListSection::ShowEntry(int index) {
    const QString data = entries_[index].data;
    if (c_.data.size() > 1) {
        // Unspaced digits count two to a byte, so the first 70 go into the first field, where the
        // mask spreads them to the 104 characters shown. Shorter data leaves the second field
        // empty.
        c_.data[0]->setText(data.left(2 * kFieldBytes));
        c_.data[1]->setText(data.mid(2 * kFieldBytes));
    } else {
        c_.data[0]->setText(data);
    }
    c_.head->setText(TraceElementHead(kind_, data));
    c_.takeOver->setEnabled(TraceEntryIndex(entries_, NameText()) >= 0);
}

void TraceListSection::ClearFields() {
    for (QLineEdit* field : c_.data)
        field->clear();
    c_.head->setText(TraceElementHead(kind_, QString()));
}

// Fields are joined in their order without blanks: "0A 1B" and "2C" give "0A1B2C", the form in
// which an entry is stored.
QString TraceListSection::DataDigits() const {
    QString digits;
    for (QLineEdit* field : c_.data)
        digits += BlankFree(field->text());
    return digits;
}

QString TraceListSection::NameText() const {
    return c_.names->currentText();
}

int TraceListSection::SelectedIndex() const {
    // A name typed in change mode that names an entry means that entry.
    const int named = TraceEntryIndex(entries_, NameText());
    // With entry 2 selected, typing the name of entry 0 gives 0, while an unknown name falls back
    // to 2. The result can be -1 when nothing is selected.
    return named >= 0 ? named : c_.names->currentIndex();
}

// --- Typing and picking ---

void TraceListSection::PickEntry(int index) {
    if (window_->Busy() || index < 0 || index >= entries_.size()) return;
    ShowEntry(index);
}

// A known name brings up its entry; an unknown one starts a new entry with empty fields, so save
// stays off until data has been typed and DataEdited turns it on.
void TraceListSection::NameTyped(const QString& text) {
    if (!changeMode_) return;
    const int index = TraceEntryIndex(entries_, text);
    if (index >= 0)
        ShowEntry(index);
    else
        ClearFields();
    c_.save->setEnabled(!DataDigits().isEmpty() && !text.isEmpty() && changeMode_);
    UndoFollowsSave();
    c_.takeOver->setEnabled(index >= 0);
}

// Save changes only at whole bytes. In change mode with a name given, "0" leaves the button as it
// was, "0A" turns it on and "0A1" leaves it on; the fields are checked again when save is pressed.
// Input without digits or without a name turns it off.
void TraceListSection::DataEdited() {
    const QString data = DataDigits();
    const bool hex = IsHexDigits(data);
    if (data.isEmpty() || NameText().isEmpty()) {
        c_.save->setEnabled(false);
    } else if (!hex) {
        ShowMsg(HexInputFault(data), MessageKind::Error, BtnOk, false);
    } else if (data.size() % 2 == 0) {
        c_.save->setEnabled(changeMode_);
    }
    UndoFollowsSave();
    c_.head->setText(TraceElementHead(kind_, data));
    // Leaving the transparent-data fields checks again only what was not hex.
    if (c_.data.size() > 1 && hex)
        for (qsizetype i = 0; i < c_.data.size(); ++i)
            remembered_[i] = c_.data[i]->text();
}

bool TraceListSection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const qsizetype i = c_.data.indexOf(qobject_cast<QLineEdit*>(watched));
        // The text at focus-in is what DataFieldLeft compares with, so a field that was merely
        // passed through is not checked.
        if (i >= 0) remembered_[i] = c_.data[i]->text();
    }
    return QObject::eventFilter(watched, event);
}

void TraceListSection::DataFieldLeft(QLineEdit* field) {
    // A message box or another window takes the focus for a while only.
    const QWidget* next = QApplication::focusWidget();
    if (!next || next->window() != field->window()) return;
    const qsizetype i = c_.data.indexOf(field);
    if (i < 0 || field->text() == remembered_[i]) return;
    QLineEdit* failing = nullptr;
    if (const QString fault = FieldsFault(&failing); !fault.isEmpty()) {
        // The failing field may be another than the one just left, because the check starts at the
        // first field.
        checks_->PostInputError(failing, fault);
        return;
    }
    if (!NameText().isEmpty()) {
        c_.save->setEnabled(changeMode_);
        UndoFollowsSave();
    }
}

// Stops at the first fault and names its field. The first field is checked even when empty, while
// a later one may stay blank, as data that fits into the first leaves it unused.
QString TraceListSection::FieldsFault(QLineEdit** failing) const {
    for (qsizetype i = 0; i < c_.data.size(); ++i) {
        QLineEdit* field = c_.data[i];
        if (i > 0 && BlankFree(field->text()).isEmpty()) continue;
        if (QString fault = HexInputFault(field->text()); !fault.isEmpty()) {
            if (failing) *failing = field;
            return fault;
        }
    }
    return QString();
}

bool TraceListSection::CheckFields() {
    QLineEdit* failing = nullptr;
    const QString fault = FieldsFault(&failing);
    if (fault.isEmpty()) return true;
    ShowMsg(fault, MessageKind::Error, BtnOk, false);
    FocusField(failing);
    return false;
}

// --- Saving ---

bool TraceListSection::WriteTemplates(Writer writer, const QList<BSTraceEntry>& list, bool storeShown) {
    // Save, delete and merging import all write through here. A false result means that a message
    // was shown and that entries_ and the fields are unchanged, so the input can be corrected and
    // tried again.
    if (window_->Separator().isEmpty()) window_->SetSeparator(QString::fromLatin1(kTraceListSeparator));
    const QString separator = window_->Separator();
    // The change is made in a copy; entries_ is renewed from the file only after the write has
    // succeeded.
    QList<BSTraceEntry> written = list;
    const QString selected = writer == Writer::Delete ? QString() : NameText();
    if (writer != Writer::Delete && storeShown) {
        // The separator divides the parts of a line in the list file, so a name containing it
        // could not be read back as one name.
        if (!TraceNameFits(selected, separator)) {
            ShowMsg(Translate("Der Name darf das Trennzeichen der Liste nicht enthalten:") +
                        QLatin1Char(' ') + separator,
                    MessageKind::Error, BtnOk, false);
            return false;
        }
        PutTraceEntry(written, selected, DataDigits());
    }
    if (const CommandResult result = WriteTraceList(WorkFile(), separator, written); !result) {
        ShowMsg(result.Error(), MessageKind::Error, BtnOk, false);
        return false;
    }
    ReloadQuietly();
    // The entry is found again by name, because the reload has put the selection on the first
    // entry and positions may have moved. This must precede ShowSelected, which shows whatever is
    // selected.
    c_.names->setCurrentIndex(TraceEntryIndex(entries_, selected));
    ShowSelected();
    c_.save->setEnabled(false);
    c_.undo->setEnabled(false);
    return true;
}

// True means the caller may go on: nothing was pending, the change was saved, or it was dropped
// and the fields show the file's state again. False means that the user wanted to save but the
// check or the write failed, so the input must stay.
bool TraceListSection::SettlePendingChange() {
    if (!changeMode_ || !c_.save->isEnabled() || window_->Busy()) return true;
    if (AskYesNo(window_->windowTitle(),
                 Translate("Die Daten wurden geändert. Wollen Sie die Änderung übernehmen?")))
        return CheckFields() && WriteTemplates(Writer::Save, entries_);
    ReloadQuietly();
    ShowSelected();
    c_.save->setEnabled(false);
    return true;
}

void TraceListSection::Save() {
    if (!CheckFields()) return;
    if (WriteTemplates(Writer::Save, entries_)) {
        c_.save->setEnabled(false);
        c_.remove->setEnabled(changeMode_ && !entries_.isEmpty());
        c_.takeOver->setEnabled(!entries_.isEmpty());
        c_.names->setFocus();
    }
    window_->UndoFollowsSave();
}

void TraceListSection::Delete() {
    const int index = c_.names->currentIndex();
    // The question names the selected entry rather than a text typed over it, since the entry at
    // this index is the one removed.
    const QString name = index >= 0 && index < entries_.size() ? entries_[index].name : NameText();
    if (ShowMsg(Translate(QString::fromUtf8(texts_.deleteQuestion)) + QStringLiteral("\r\n") + name,
                MessageKind::Confirmation, BtnOk | BtnCancel, false) != BtnOk)
        return;
    if (index < 0 || index >= entries_.size()) {
        c_.remove->setEnabled(false);
        return;
    }
    QList<BSTraceEntry> rest = entries_;
    rest.removeAt(index);
    if (!WriteTemplates(Writer::Delete, rest)) return;
    c_.remove->setEnabled(!entries_.isEmpty());
    // The selection moves to the entry before the deleted one: of four entries, deleting index 2
    // selects 1, and deleting index 0 selects the new 0. It is set after the write because the
    // reload inside it resets the selection.
    if (!entries_.isEmpty()) c_.names->setCurrentIndex(qMin(qMax(index - 1, 0), int(entries_.size()) - 1));
    ShowSelected();
    c_.names->setFocus();
}

// Typed names and data exist only in the controls, so reading the file again discards them. The
// first entry is selected afterwards, not the one that was being edited.
void TraceListSection::Undo() {
    ReloadQuietly();
    ShowSelected();
    c_.save->setEnabled(false);
    c_.undo->setEnabled(false);
    c_.names->setFocus();
}

// --- Change mode ---

void TraceListSection::ToggleChangeMode() {
    // The mode stays as it is when pending input could not be saved; switching would turn save off
    // and lose the mark for it.
    if (SettlePendingChange()) SetChangeMode(!changeMode_);
}

void TraceListSection::SetChangeMode(bool on) {
    changeMode_ = on;
    // Index and text are taken before the box changes its kind, so that both can be put back into
    // the new line edit.
    const int index = c_.names->currentIndex();
    const QString text = c_.names->currentText();
    c_.names->setEditable(on);
    if (on) {
        // Otherwise Enter would add the typed name to the box, and its indexes would no longer
        // match entries_.
        c_.names->setInsertPolicy(QComboBox::NoInsert);
        c_.names->setCurrentIndex(index);
        c_.names->setEditText(text);
        // The box gets a new line edit whenever it becomes editable and drops it when it stops
        // being so; the connection therefore has to be made at each switch and ends with the old
        // edit.
        connect(c_.names->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString& t) { NameTyped(t); });
    }
    for (QLineEdit* field : c_.data) {
        field->setReadOnly(!on);
        QPalette palette = field->palette();
        // Read-only fields take the button colour as their background, so the mode can be seen in
        // them.
        palette.setColor(QPalette::Base, on ? QColor(Qt::white) : palette.color(QPalette::Button));
        field->setPalette(palette);
    }
    c_.remove->setEnabled(on && !entries_.isEmpty());
    c_.import->setEnabled(on);
    c_.exportList->setEnabled(on && !entries_.isEmpty());
    c_.save->setEnabled(false);
    c_.undo->setEnabled(false);
    if (!on) c_.names->setFocus();
    // A new name that was never saved can leave no entry selected; a list with entries then goes
    // back to its first one, and the fields follow.
    if (c_.names->currentIndex() < 0 && !entries_.isEmpty()) {
        c_.names->setCurrentIndex(0);
        ShowSelected();
    }
    if (!on) c_.takeOver->setEnabled(!entries_.isEmpty());
}

// --- Into the container, in from and out to other files ---

void TraceListSection::TakeOver() {
    // Faulty fields stop the take-over before the question about changes, even though the element
    // is later built from the stored entry.
    if (!CheckFields()) return;
    if (changeMode_ && c_.save->isEnabled() && !window_->Busy()) {
        if (AskYesNo(window_->windowTitle(),
                     Translate("Die Daten wurden geändert. Wollen Sie die Änderung übernehmen?"))) {
            // After a successful save the entry is in entries_ under its name, where SelectedIndex
            // finds it.
            if (!WriteTemplates(Writer::Save, entries_)) return;
        } else {
            // Declined changes are dropped by reading the file again, which selects the first
            // entry; the position is kept so that the entry the user was on is taken over. The
            // file may now hold fewer entries, hence the range check.
            const int remembered = c_.names->currentIndex();
            ReloadQuietly();
            ShowSelected();
            c_.save->setEnabled(false);
            c_.undo->setEnabled(false);
            if (remembered < 0 || remembered >= entries_.size()) return;
            c_.names->setCurrentIndex(remembered);
            ShowSelected();
        }
    }
    const int index = SelectedIndex();
    if (index < 0 || index >= entries_.size()) return;
    // The element's head follows the data it carries, whatever the fields show.
    window_->AddElement(entries_[index].name, TraceElementLine(kind_, entries_[index].data));
}

void TraceListSection::Import() {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.caption = Translate(QString::fromUtf8(texts_.importTitle));
    request.directory = window_->WorkDir();
    request.filter =
        QStringLiteral("BS-Steuerdatei (*.txt);;") + Translate("Alle Dateien") + QStringLiteral(" (*)");
    const QString chosen = Ui().ChooseFile(request);
    if (chosen.isEmpty()) return;
    const QString work = WorkFile();
    const QFileInfo chosenInfo(chosen), workInfo(work);
    // Canonical paths also recognise the work file when it was chosen through a link or another
    // spelling. They are empty for a missing file, so existence is asked first.
    if (workInfo.exists() && chosenInfo.canonicalFilePath() == workInfo.canonicalFilePath()) {
        ShowMsg(Translate("Dieselbe Liste kann nicht importiert werden."), MessageKind::Error, BtnOk, false);
        return;
    }
    // Without a work file there is nothing to merge with, so the chosen file is simply copied.
    // Otherwise Yes replaces the list, No merges into it, and Cancel changes nothing.
    int answer = BtnYes;
    if (workInfo.exists())
        answer = ShowMsg(Translate("Soll die existierende Liste vor dem Import gelöscht werden?"),
                         MessageKind::Confirmation, BtnYes | BtnNo | BtnCancel, false);
    if (answer == BtnCancel) return;
    if (answer == BtnYes) {
        if (const CommandResult copied = CopyTraceList(chosen, work); !copied) {
            ShowMsg(copied.Error(), MessageKind::Error, BtnOk, false);
            return;
        }
        window_->SetBusy(true);
        Load(true);
        window_->SetBusy(false);
        ShowSelected();
    } else {
        const Result<BSTraceListFile> imported = ReadTraceList(chosen, TraceKindInfo(kind_).fieldBytes);
        if (!imported) {
            ShowMsg(imported.Error(), MessageKind::Error, BtnOk, false);
            return;
        }
        ReportSkipped(chosen, imported.Value().skipped);
        // WriteTemplates takes the separator from the window, so it must be set before the call;
        // the merged list is then written with the separator of the imported file.
        window_->SetSeparator(imported.Value().separator);
        // The entry in the fields goes in as well, unless the import brought one of its name.
        const bool storeShown = !NameText().isEmpty() && HexInputFault(DataDigits()).isEmpty() &&
                                TraceEntryIndex(imported.Value().entries, NameText()) < 0;
        if (!WriteTemplates(Writer::Import, MergeTraceEntries(entries_, imported.Value().entries),
                            storeShown))
            return;
    }
    c_.names->setFocus();
    c_.save->setEnabled(false);
    window_->UndoFollowsSave();
    ShowMsg(Translate("Liste importiert."), MessageKind::Information, BtnOk, false);
}

void TraceListSection::Export() {
    // The export copies the work file, not the fields, so pending input has to be saved or dropped
    // first. A failed check or save ends it before a file is asked for.
    if (!CheckFields() || !SettlePendingChange()) return;
    const QString title = Translate(QString::fromUtf8(texts_.listTitle));
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = QStringLiteral("Export ") + title;
    request.directory = window_->WorkDir();
    request.filter =
        QStringLiteral("BS-Trace-Ctrl-List (*.txt);;") + Translate("Alle Dateien") + QStringLiteral(" (*)");
    QString chosen = Ui().ChooseFile(request);
    if (!chosen.isEmpty()) {
        // A name typed without a suffix gets one: "list" becomes "list.txt", while "list.dat"
        // stays as it is.
        if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".txt");
        if (CopyTraceList(WorkFile(), chosen))
            ShowMsg(title + QLatin1Char(' ') + Translate("exportiert."), MessageKind::Information, BtnOk,
                    false);
        else
            ShowMsg(Translate("Fehler beim Exportieren") + QStringLiteral(": ") + title, MessageKind::Error,
                    BtnOk, false);
    }
    c_.names->setFocus();
    window_->UndoFollowsSave();
}

} // namespace cordavo
