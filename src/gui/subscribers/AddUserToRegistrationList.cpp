/*
 * Moves call numbers between two one-column grids: candidates read from the node folder, and
 * numbers chosen for the list window. A change of type, board or the check box rereads the
 * candidates, and OK hands the chosen numbers to the list window one by one. The mode for
 * registered subscribers lives in the list window and is written there as soon as the box is
 * clicked, so both windows see the same value.
 */
#include "gui/subscribers/AddUserToRegistrationList.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/subscribers/RegistrationListWindow.h"
#include "platform/store/StoreError.h"
#include "ui_AddUserToRegistrationList.h"

#include <QHeaderView>
#include <QShowEvent>
#include <algorithm>

namespace cordavo {

namespace {
// Kept untranslated: the box entry and the comparison in FillCandidateList both translate it, so
// the two texts match.
constexpr const char* kAll = TrNoop("Alle");
} // namespace

TFormAddUserToRegistrationList::TFormAddUserToRegistrationList(TFormRegistrationList& list)
    : QDialog(&list), ui(std::make_unique<Ui::TFormAddUserToRegistrationList>()), list_(list) {
    ui->setupUi(this);
    // The activated signal comes only from a user's choice, so FormShow can fill and preset both
    // boxes without rereading the candidates each time.
    connect(ui->RegType, &QComboBox::activated, this, [this] { RegTypeChange(); });
    connect(ui->CmbBRQNo, &QComboBox::activated, this, [this] { RegTypeChange(); });
    connect(ui->ChkRegisteredUsers, &QCheckBox::clicked, this, [this] { ChkRegisteredUsersClick(); });
    connect(ui->BtnAddToList, &QPushButton::clicked, this, [this] { BtnAddToListClick(); });
    connect(ui->BtnRemoveFromList, &QPushButton::clicked, this, [this] { BtnRemoveFromListClick(); });
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
}

TFormAddUserToRegistrationList::~TFormAddUserToRegistrationList() = default;

void TFormAddUserToRegistrationList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event from the window system, such as after minimising, must not refill the grids, or
    // the numbers chosen so far would be lost.
    if (!event->spontaneous()) FormShow();
}

void TFormAddUserToRegistrationList::FormShow() {
    TranslateControls(this);
    ui->RegType->clear();
    ui->RegType->addItems({Translate("Dynamisch"), Translate("Statisch")});
    // The index doubles as the type passed to the candidate query: 0 is dynamic, 1 is static.
    ui->RegType->setCurrentIndex(1);
    for (QTableWidget* grid : {ui->UsersGrid, ui->RegisterGrid}) {
        grid->setColumnCount(1);
        grid->setHorizontalHeaderLabels({Translate("Rufnummer")});
        grid->setColumnWidth(0, 95);
        grid->verticalHeader()->hide();
        SetGridNumbers(grid, {});
    }
    ui->CmbBRQNo->clear();
    ui->CmbBRQNo->addItem(Translate(kAll));
    // If the boards cannot be read, the error is shown and the box keeps its one entry for all
    // boards.
    try {
        ui->CmbBRQNo->addItems(RegistrationBoards(list_.NodeFolder()));
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    ui->CmbBRQNo->setCurrentIndex(0);
    // A list that already has rows fixes type and mode: the type comes from its first row, and the
    // controls are locked so that the additions match it. An empty list starts with the mode off.
    if (!list_.Rows().isEmpty()) {
        ui->RegType->setCurrentIndex(list_.ListType() == Translate("Dynamisch") ? 0 : 1);
        ui->RegType->setEnabled(false);
        ui->LblRegType->setEnabled(false);
        ui->ChkRegisteredUsers->setChecked(list_.RegisteredSubscribersMode);
        ui->ChkRegisteredUsers->setEnabled(false);
    } else {
        list_.RegisteredSubscribersMode = false;
        ui->ChkRegisteredUsers->setChecked(false);
        ui->ChkRegisteredUsers->setEnabled(true);
    }
    FillCandidateList(SelectedType(), ui->CmbBRQNo->currentText());
}

// The registered mode ignores the type box and passes -1 instead of 0 or 1.
int TFormAddUserToRegistrationList::SelectedType() const {
    return list_.RegisteredSubscribersMode ? -1 : ui->RegType->currentIndex();
}

// Leaves out empty cells, so the placeholder row of an empty grid does not count as a number.
QStringList TFormAddUserToRegistrationList::GridNumbers(QTableWidget* grid) {
    QStringList numbers;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const QTableWidgetItem* item = grid->item(r, 0); item && !item->text().isEmpty())
            numbers << item->text();
    return numbers;
}

void TFormAddUserToRegistrationList::SetGridNumbers(QTableWidget* grid, const QStringList& numbers) {
    // A grid without numbers keeps one empty row.
    grid->setRowCount(qMax(1, int(numbers.size())));
    // Shrinking to one row keeps the old cell 0, so it is blanked here; with numbers present the
    // loop replaces it again. The grid owns its items and deletes a replaced one.
    grid->setItem(0, 0, new QTableWidgetItem(QString()));
    for (int r = 0; r < numbers.size(); ++r)
        grid->setItem(r, 0, new QTableWidgetItem(numbers[r]));
}

void TFormAddUserToRegistrationList::FillCandidateList(int type, const QString& board) {
    QStringList numbers;
    try {
        const int boardNumber = board == Translate(kAll) ? -1 : board.toInt();
        QStringList listed;
        for (const RegistrationRow& row : list_.Rows())
            listed << row.value(RegColNumber);
        numbers = RegistrationCandidates(list_.NodeFolder(), type, boardNumber,
                                         list_.RegisteredSubscribersMode, listed);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
    // After a store error the list is still empty, so the grid shows no stale candidates.
    SetGridNumbers(ui->UsersGrid, numbers);
}

void TFormAddUserToRegistrationList::RegTypeChange() {
    FillCandidateList(SelectedType(), ui->CmbBRQNo->currentText());
}

void TFormAddUserToRegistrationList::ChkRegisteredUsersClick() {
    // The mode must be set before the refill, because SelectedType and the candidate query both
    // read it.
    list_.RegisteredSubscribersMode = ui->ChkRegisteredUsers->isChecked();
    ui->RegType->setEnabled(!list_.RegisteredSubscribersMode);
    ui->LblRegType->setEnabled(!list_.RegisteredSubscribersMode);
    FillCandidateList(SelectedType(), ui->CmbBRQNo->currentText());
}

// Splits the source by selected row: with 100, 101, 102 and rows 0 and 2 selected, 100 and 102 are
// appended to the target and 101 stays. This needs grid rows and list indexes to agree, which
// holds because SetGridNumbers fills from the top without gaps.
void TFormAddUserToRegistrationList::MoveSelected(QTableWidget* from, QTableWidget* to) {
    QList<int> rows;
    for (const QModelIndex& index : from->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    const QStringList numbers = GridNumbers(from);
    // After sorting, the first row is the smallest; if even that lies past the numbers, only the
    // placeholder was selected.
    if (rows.isEmpty() || rows.first() >= numbers.size()) return;
    QStringList moved, kept;
    for (int r = 0; r < numbers.size(); ++r)
        (rows.contains(r) ? moved : kept) << numbers[r];
    SetGridNumbers(to, GridNumbers(to) + moved);
    SetGridNumbers(from, kept);
    from->clearSelection();
}

void TFormAddUserToRegistrationList::BtnAddToListClick() {
    MoveSelected(ui->UsersGrid, ui->RegisterGrid);
    // From the first chosen number on the type is locked, so that candidates of the other type
    // cannot be mixed in.
    if (!GridNumbers(ui->RegisterGrid).isEmpty()) {
        ui->RegType->setEnabled(false);
        ui->LblRegType->setEnabled(false);
    }
}

void TFormAddUserToRegistrationList::BtnRemoveFromListClick() {
    MoveSelected(ui->RegisterGrid, ui->UsersGrid);
    // The type is free again only when nothing is chosen, the list window is empty and the
    // registered mode is off.
    if (GridNumbers(ui->RegisterGrid).isEmpty() && list_.Rows().isEmpty() &&
        !list_.RegisteredSubscribersMode) {
        ui->RegType->setEnabled(true);
        ui->LblRegType->setEnabled(true);
    }
}

void TFormAddUserToRegistrationList::BtnOkClick() {
    // A number already listed is ignored by the list window, and one that cannot be read is
    // reported there; the loop goes on with the rest.
    for (const QString& number : GridNumbers(ui->RegisterGrid))
        list_.AddToRegistrationList(number);
    accept();
}

} // namespace cordavo
