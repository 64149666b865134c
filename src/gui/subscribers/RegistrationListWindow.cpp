/*
 * Keeps a working list of subscribers in rows_ and offers the actions on it: sorting, changing the
 * PIN or registration type, updating the status, and writing a command batch or a table to a file.
 * OpenNode supplies the node before the window is shown. The handlers change rows_ first and then
 * call ShowRows, which redraws the whole grid from it, so the grid is never the source of the
 * data. Changes to PIN and type go to the store before they reach rows_.
 */
#include "gui/subscribers/RegistrationListWindow.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberFieldRules.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/link/FormAMO.h"
#include "gui/subscribers/AddUserToRegistrationList.h"
#include "gui/subscribers/UpdateStatus.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_RegistrationListWindow.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QShowEvent>
#include <algorithm>
#include <functional>

namespace cordavo {

namespace {

// The save dialog says what the file holds.
constexpr const char* kHoldsPins = TrNoop("Die Datei enthält PINs.");

// Both exports use this dialog, so both captions carry the notice about PINs. An empty answer
// makes the caller stop without writing.
QString ChooseSaveFile(const QString& fileName, const QString& filter) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Speichern") + " - " + Translate(kHoldsPins);
    request.fileName = fileName;
    request.filter = filter;
    return Ui().ChooseFile(request);
}

} // namespace

TFormRegistrationList::TFormRegistrationList(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormRegistrationList>()) {
    ui->setupUi(this);
    connect(ui->SortBy, &QComboBox::activated, this, [this] { SortByChange(); });
    // The textEdited signal comes only from the user's input, so the setText in the handler does
    // not call it again.
    connect(ui->StatikCordlessPIN, &QLineEdit::textEdited, this, [this] { StatikCordlessPINChange(); });
    connect(ui->BtnChangePin, &QPushButton::clicked, this, [this] { BtnChangePinClick(); });
    connect(ui->BtnToggleTypeOfReg, &QPushButton::clicked, this, [this] { BtnToggleTypeOfRegClick(); });
    connect(ui->BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(ui->BtnRemove, &QPushButton::clicked, this, [this] { BtnRemoveClick(); });
    connect(ui->BtnGenAMOs, &QPushButton::clicked, this, [this] { BtnGenAMOsClick(); });
    connect(ui->BtnExecAMOs, &QPushButton::clicked, this, [this] { BtnExecAMOsClick(); });
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    connect(ui->BtnUpdateStatus, &QPushButton::clicked, this, [this] { BtnUpdateStatusClick(); });
}

TFormRegistrationList::~TFormRegistrationList() = default;

void TFormRegistrationList::OpenNode(NodeSession& session) {
    // Only the address is kept, so the session must live as long as this window works on the node.
    session_ = &session;
    folder_ = session.Path();
    readOnly_ = session.ReadOnly();
}

// Uses the open session if there is one, otherwise only the folder.
SubscriberAcceptContext TFormRegistrationList::Node() const {
    return session_ ? SubscriberContextOf(*session_, Program())
                    : SubscriberContextOf(folder_, true, Program());
}

void TFormRegistrationList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// The same translated titles serve the grid, the sort box and the exported table; SortByChange
// depends on this to find a column by its text.
QStringList TFormRegistrationList::Headers() const {
    QStringList headers;
    for (const QString& h : RegistrationHeaders())
        headers << Translate(h);
    return headers;
}

void TFormRegistrationList::FormShow() {
    // Must be reset before UpdateWriteButtons runs below, which reads it.
    RegisteredSubscribersMode = false;
    TranslateControls(this);
    ui->SortBy->clear();
    ui->SortBy->addItems(Headers());
    ui->SortBy->setCurrentIndex(0);
    ui->UsersGrid->setColumnCount(RegColumnCount);
    ui->UsersGrid->setHorizontalHeaderLabels(Headers());
    for (int c = 0; c < RegColumnCount; ++c)
        ui->UsersGrid->setColumnWidth(c, RegistrationColumnWidths()[c]);
    ui->UsersGrid->verticalHeader()->hide();
    // Both groups start disabled; AddToRegistrationList enables them according to the rows.
    SetStaticPinControls(false);
    SetTypeControls(false);
    ui->ChkOffline->setVisible(Program().IsSwitchSet(Switch::Developer));
    ShowRows();
    UpdateWriteButtons();
}

// An empty list is shown as one blank row that does not exist in rows_. Handlers therefore have to
// test rows_ and not the grid's row count.
void TFormRegistrationList::ShowRows() {
    const QList<RegistrationRow> shown =
        rows_.isEmpty() ? QList<RegistrationRow>{RegistrationRow(RegColumnCount)} : rows_;
    ui->UsersGrid->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r)
        for (int c = 0; c < RegColumnCount; ++c)
            ui->UsersGrid->setItem(r, c, new QTableWidgetItem(shown[r].value(c)));
}

// The first row speaks for the whole list. The answer is the displayed, translated text, so
// callers compare it with a translated word; an empty list gives an empty string.
QString TFormRegistrationList::ListType() const {
    return rows_.isEmpty() ? QString() : rows_.first().value(RegColType);
}

QStringList TFormRegistrationList::Numbers() const {
    QStringList numbers;
    for (const RegistrationRow& row : rows_)
        numbers << row.value(RegColNumber);
    return numbers;
}

bool TFormRegistrationList::IsInRegistrationList(const QString& number) const {
    return Numbers().contains(number);
}

void TFormRegistrationList::SetStaticPinControls(bool on) {
    // Read-only wins over the caller's wish, so callers need not test it themselves.
    on = on && !readOnly_;
    ui->LblStaticCordlessPIN->setEnabled(on);
    ui->StatikCordlessPIN->setEnabled(on);
    ui->BtnChangePin->setEnabled(on);
}

void TFormRegistrationList::SetTypeControls(bool on) {
    on = on && !readOnly_;
    ui->LblTypeOfReg->setEnabled(on);
    ui->BtnToggleTypeOfReg->setEnabled(on);
}

// Shows the present type first and the type a click leads to second.
void TFormRegistrationList::UpdateTypeCaption(bool isStatic) {
    ui->BtnToggleTypeOfReg->setText(isStatic ? Translate("Statisch") + " --> " + Translate("Dynamisch")
                                             : Translate("Dynamisch") + " --> " + Translate("Statisch"));
}

// Batches may be written on any node; running them sends, which a read-only node does not.
void TFormRegistrationList::UpdateWriteButtons() {
    // In the registered mode a list with rows is there for checking the status, so writing and
    // running batches is blocked.
    const bool checking = RegisteredSubscribersMode && !rows_.isEmpty();
    ui->BtnGenAMOs->setEnabled(!checking);
    ui->BtnExecAMOs->setEnabled(!checking && !readOnly_);
    // The update writes each answer into USER.
    ui->BtnUpdateStatus->setEnabled(!rows_.isEmpty() && !readOnly_);
}

// The status window works on the list's rows; their status cells come back into the grid.
void TFormRegistrationList::BtnUpdateStatusClick() {
    if (readOnly_ || rows_.isEmpty()) return;
    QList<RegistrationListRow> list;
    for (const RegistrationRow& r : rows_)
        list.append(
            {r.value(RegColNumber), r.value(RegColPosition), r.value(RegColPort), r.value(RegColStatus)});
    // The status window works on copies in the same order as rows_, so entry i belongs to row i
    // when the statuses are taken back. Nothing may sort or remove rows in between.
    ShowUpdateStatus(this, folder_, list, RegisteredSubscribersMode, ui->ChkOffline->isChecked());
    for (int i = 0; i < rows_.size() && i < list.size(); ++i)
        if (rows_[i].size() > RegColStatus) rows_[i][RegColStatus] = list[i].status;
    ShowRows();
}

// Adds a number at most once. A number without a row in the store is passed over silently, a store
// error is reported, and in both cases the list stays as it was.
void TFormRegistrationList::AddToRegistrationList(const QString& number) {
    if (IsInRegistrationList(number)) return;
    std::optional<RegistrationRow> row;
    try {
        row = ReadRegistrationRow(folder_, number);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    if (!row) return;
    // Must be taken before the row is appended.
    const bool first = rows_.isEmpty();
    rows_ << *row;
    const bool isStatic = ListType() == Translate("Statisch");
    // The first row switches the PIN controls on or off. Later rows can only switch them on, and
    // as ListType looks at the first row, this depends on that row and not on the new one.
    if (isStatic || first) SetStaticPinControls(isStatic);
    SetTypeControls(true);
    UpdateTypeCaption(isStatic);
    // Overrides the settings above: in this mode neither PIN nor type can be changed.
    if (RegisteredSubscribersMode) {
        SetStaticPinControls(false);
        SetTypeControls(false);
    }
    ShowRows();
    UpdateWriteButtons();
}

void TFormRegistrationList::BtnAddClick() {
    // The dialog works on this window and adds its numbers through AddToRegistrationList, so
    // nothing has to be fetched after it closes.
    TFormAddUserToRegistrationList dialog(*this);
    dialog.exec();
}

void TFormRegistrationList::BtnRemoveClick() {
    QList<int> selected;
    for (const QModelIndex& index : ui->UsersGrid->selectionModel()->selectedRows())
        selected << index.row();
    // Removes from the bottom up, so the remaining indexes stay valid: with rows 1 and 3 selected,
    // 3 goes first and 1 still means the same row.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    // The test against the size skips the blank row of an empty list.
    for (int r : selected)
        if (r < rows_.size()) rows_.removeAt(r);
    if (rows_.isEmpty()) {
        SetStaticPinControls(false);
        SetTypeControls(false);
    }
    ShowRows();
    UpdateWriteButtons();
}

void TFormRegistrationList::SortByChange() {
    const int column = int(Headers().indexOf(ui->SortBy->currentText()));
    if (column < 0) return;
    // Sorts rows_ itself, so batches and exports follow the order on screen.
    SortRegistrationList(rows_, column, CompareModeOf(column));
    ShowRows();
}

void TFormRegistrationList::StatikCordlessPINChange() {
    QLineEdit* edit = ui->StatikCordlessPIN;
    const DigitFilter digits = FilterDigits(edit->text());
    // Text without a change is left alone. Otherwise setText would leave the caret at the end, so
    // it is put back where the filter says.
    if (!digits.changed) return;
    edit->setText(digits.text);
    edit->setCursorPosition(digits.caret);
}

void TFormRegistrationList::BtnChangePinClick() {
    if (readOnly_ || rows_.isEmpty()) return;
    const QString pin = ui->StatikCordlessPIN->text();
    // Stored for all listed numbers first; after an error the rows keep their old PIN.
    const CommandResult stored = SetStaticRegistrationPin(Node(), Numbers(), pin);
    if (!stored) {
        ShowMsg(stored.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    for (RegistrationRow& row : rows_)
        row[RegColPin] = pin;
    ShowRows();
}

void TFormRegistrationList::BtnToggleTypeOfRegClick() {
    if (readOnly_ || rows_.isEmpty()) return;
    // A yes is needed because the change deregisters every subscriber on the list.
    if (ShowMsg("Achtung! Alle ausgewählte Teilnehmer werden deregistriert. Wollen Sie weitermachen?",
                MessageKind::Warning, BtnYes | BtnNo) != BtnYes)
        return;
    // A static list becomes dynamic (0), any other becomes static (1).
    const int type = ListType() != Translate("Statisch") ? 1 : 0;
    const Result<QHash<QString, QString>> stored = SetRegistrationType(Node(), Numbers(), type);
    if (!stored) {
        ShowMsg(stored.Error(), MessageKind::Error, BtnOk, false);
        return;
    }
    // The returned table maps a call number to its PIN; a row whose number is not in it keeps the
    // PIN it had. The type cell is rewritten in each row, since ListType reads it on the next
    // click.
    for (RegistrationRow& row : rows_) {
        row[RegColType] = RegistrationTypeText(type);
        const auto pin = stored.Value().constFind(row.value(RegColNumber));
        if (pin != stored.Value().cend()) row[RegColPin] = *pin;
    }
    UpdateTypeCaption(type == 1);
    SetStaticPinControls(type == 1);
    ShowRows();
}

void TFormRegistrationList::BtnGenAMOsClick() {
    // Checked before the file dialog, so the user does not choose a name for a batch that will not
    // be written.
    if (StaticPinsDiffer(rows_)) {
        ShowMsg("Die Teilnehmer in der Liste haben keinen gleishen statischen Cordless PIN für Anmeldung.",
                MessageKind::Warning);
        return;
    }
    const QString file =
        ChooseSaveFile(QStringLiteral("RegistrationListAMOs.amo"), QStringLiteral("AMO (*.amo)"));
    if (file.isEmpty()) return;
    const Result<QStringList> lines = RegistrationBatchOf(folder_, rows_);
    // ReportFailure shows the error and answers false, which ends the export before the file is
    // written.
    if (!ReportFailure(lines)) return;
    QByteArray bytes;
    // UTF-8 with a CR LF after each line, including the last.
    for (const QString& line : lines.Value())
        bytes += line.toUtf8() + "\r\n";
    if (!ReportFailure(WritePinFile(file, bytes))) return;
    ShowMsg(Translate("Der Stapel wurde in die Datei geschrieben:") + " " + file, MessageKind::Information,
            BtnOk, false);
}

void TFormRegistrationList::BtnExecAMOsClick() {
    if (readOnly_) return;
    // The runner gets no rows from this list; it is only opened over the window.
    TFormAMO runner(this);
    runner.exec();
}

void TFormRegistrationList::BtnSaveClick() {
    const QString file =
        ChooseSaveFile(QStringLiteral("RegistrationList.csv"), QStringLiteral("Excel (*.csv)"));
    if (file.isEmpty()) return;
    // Writes the rows in their present order and speaks up only on a failure.
    ReportFailure(WritePinFile(file, RegistrationCsv(Headers(), rows_)));
}

} // namespace cordavo
