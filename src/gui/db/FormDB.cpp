/*
 * Manages the node databases: a command takes the typed name or the list selection, hands the work
 * to a database routine and then brings the list and the buttons up to date where they are
 * affected. EditDBChange sets the buttons after a change of the name, ListBoxDBClick after a
 * change of the selection; both judge a name against the list entries, so the list has to be
 * filled first. While inNameChange_ is set, the dialog's own edits of the name field do not enter
 * EditDBChange again.
 */
#include "gui/db/FormDB.h"

#include "core/base/CommandResult.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "core/generate/DeleteBatch.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/base/WindowGeneration.h"
#include "gui/db/CenterForm.h"
#include "gui/db/FormLoaddb.h"
#include "gui/db/ShownRun.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"
#include "ui_FormDB.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShowEvent>

namespace cordavo {

namespace {
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// With OlderGeneration set, own gives V3.0 and the other generation V7.0; without it the two are
// swapped. The headings for own true and own false therefore never show the same version.
QString generationSuffix(bool own) {
    const bool older = Program().IsSwitchSet(Switch::OlderGeneration);
    return (own == older) ? QStringLiteral(" qmx V3.0") : QStringLiteral(" qmx V7.0");
}

// A command of the dialog tells and asks the user at once, and works on the node the program has open.
// A node of an older structure is converted in view.
struct AdminRun : ShownRun {
    // The context holds a pointer to watch, so the run must live as long as its context is used.
    AdminContext Context() { return {Program(), fb, CurrentNode(), &watch}; }
};
} // namespace

TFormDB::TFormDB(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormDB>()) {
    ui->setupUi(this);
    // Mouse presses on a list arrive at its viewport, not at the list widget, so the filter has to
    // sit there.
    ui->ListBoxDB->viewport()->installEventFilter(this);
    connect(ui->EditDB, &QLineEdit::textChanged, this, [this] { EditDBChange(); });
    connect(ui->ListBoxDB, &QListWidget::itemSelectionChanged, this, [this] { ListBoxDBClick(); });
    connect(ui->BtnDBNew, &QPushButton::clicked, this, [this] { BtnDBNewClick(); });
    connect(ui->BtnDBCopy, &QPushButton::clicked, this, [this] { BtnDBCopyClick(); });
    connect(ui->BtnDBDel, &QPushButton::clicked, this, [this] { BtnDBDelClick(); });
    connect(ui->btnRename, &QPushButton::clicked, this, [this] { BtnDBRenameClick(); });
    connect(ui->btnDelWithAmo, &QPushButton::clicked, this, [this] { btnDelWithAmoClick(); });
    connect(ui->BtnSaveToDisk, &QPushButton::clicked, this, [this] { BtnSaveToDiskClick(); });
    connect(ui->BtnLoadFromDisk, &QPushButton::clicked, this, [this] {
        LoadNodeDatabases(this, 0);
        FillDatabaseLists();
    });
    connect(ui->BtnClose, &QPushButton::clicked, this, [this] { accept(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

TFormDB::~TFormDB() = default;

void TFormDB::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Resetting the dialog then would lose the typed name and the selection.
    if (!event->spontaneous()) FormShow();
}

bool TFormDB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ListBoxDB->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) ListBoxDBMouseDown(mouse->position().toPoint());
    }
    // The press is passed on, so a right click keeps its usual effect in the list.
    return QDialog::eventFilter(watched, event);
}

void TFormDB::FormShow() {
    // The store writes every change through at once: there are no table buffers of the current database to
    // flush before the files are copied.
    TranslateControls(this);
    CenterForm(this);
    ui->Label2->setText(Translate("Bestehende Datenbanken:") + generationSuffix(true));
    ui->Label4->setText(Translate("Bestehende Datenbanken:") + generationSuffix(false));
    ui->ListBoxDB->clear();
    ui->Memo1->clear();
    // Clearing a filled field would otherwise run EditDBChange in the middle of the reset.
    inNameChange_ = true;
    ui->EditDB->clear();
    inNameChange_ = false;
    lastValidName_.clear();
    for (QPushButton* b :
         {ui->BtnDBNew, ui->BtnDBCopy, ui->BtnDBDel, ui->BtnSaveToDisk, ui->btnRename, ui->btnDelWithAmo})
        b->setEnabled(false);
    ui->BtnLoadFromDisk->setEnabled(true);
    const QString folder = WithoutTrailingSlash(WorkDataDir());
    ui->TxtPath->setText(folder);
    {
        WaitCursor wait;
        try {
            FillDatabaseLists();
        } catch (const StoreError&) {
            ShowMsg(Translate("Fehler beim Öffnen der Hauptdatenbank."), MessageKind::Error, BtnOk, false);
        }
    }
    // Runs after the lists are read, and also after a failed read, because it decides by the text
    // in Memo1 what is visible and how large the window gets.
    ArrangeLayout();
}

// Both lists are emptied before the read, so they stay empty when a StoreError passes through to
// the caller.
void TFormDB::FillDatabaseLists() {
    ui->ListBoxDB->clear();
    ui->Memo1->clear();
    AdminRun run;
    // The qualifier is needed: inside the class the plain name would find this method instead of
    // the free function.
    const DatabaseLists lists = cordavo::FillDatabaseLists(run.Context());
    ui->ListBoxDB->addItems(lists.own);
    ui->Memo1->setPlainText(lists.other.join('\n'));
    // Adding entries does not by itself signal a selection change, so the buttons are updated
    // here.
    ListBoxDBClick();
}

void TFormDB::ArrangeLayout() {
    const bool other = !ui->Memo1->toPlainText().isEmpty();
    ui->Memo1->setVisible(other);
    ui->Label4->setVisible(other);
    // Each name is one text block: with 7 names the scroll bar appears as needed, from 8 on it is
    // always shown.
    ui->Memo1->setVerticalScrollBarPolicy(ui->Memo1->document()->blockCount() >= 8 ? Qt::ScrollBarAlwaysOn
                                                                                   : Qt::ScrollBarAsNeeded);
    adjustSize();
}

QStringList TFormDB::SelectedNames() const {
    QStringList names;
    for (int i = 0; i < ui->ListBoxDB->count(); ++i)
        if (ui->ListBoxDB->item(i)->isSelected()) names << ui->ListBoxDB->item(i)->text();
    return names;
}

bool TFormDB::NameIsFree(const QString& text) const {
    if (text.isEmpty()) return false;
    for (int i = 0; i < ui->ListBoxDB->count(); ++i)
        if (ui->ListBoxDB->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) return false;
    return true;
}

void TFormDB::EditDBChange() {
    if (inNameChange_) return;
    const QString text = ui->EditDB->text();
    int bad = 0;
    if (!text.isEmpty() && !CheckNameChars(text, bad)) {
        // Refused on the spot: the field keeps its last valid text.
        const int caret = ui->EditDB->cursorPosition() - 1;
        inNameChange_ = true;
        ui->EditDB->setText(lastValidName_);
        inNameChange_ = false;
        ui->EditDB->setCursorPosition(caret <= 0 || caret > lastValidName_.size() ? lastValidName_.size()
                                                                                  : caret);
    } else {
        lastValidName_ = text;
    }
    // Read again, because text still holds the refused input when the field was set back.
    const QString name = ui->EditDB->text();
    const bool free = NameIsFree(name);
    ui->BtnDBNew->setEnabled(free);
    // Copy and rename take their source from the selection, so they need exactly one selected
    // entry as well as a free name.
    const bool one = SelectedNames().size() == 1;
    ui->BtnDBCopy->setEnabled(one && free);
    ui->btnRename->setEnabled(one && free);
    ui->BtnDBNew->setDefault(true);
}

// Deleting and backing up work on several entries, while the delete batch, copy and rename need
// exactly one.
void TFormDB::ListBoxDBClick() {
    const QStringList selected = SelectedNames();
    const QString name = ui->EditDB->text();
    ui->BtnDBDel->setEnabled(!selected.isEmpty());
    ui->BtnSaveToDisk->setEnabled(!selected.isEmpty());
    ui->btnDelWithAmo->setEnabled(selected.size() == 1);
    const bool copyable = selected.size() == 1 && !name.isEmpty() && name != selected.first();
    ui->BtnDBCopy->setEnabled(copyable);
    ui->btnRename->setEnabled(copyable);
    ui->BtnDBNew->setEnabled(NameIsFree(name));
}

// A right click offers an existing name as a starting point, but only in an empty field, so typed
// text is not overwritten. As the name is taken, BtnDBNew stays disabled until the text is
// changed.
void TFormDB::ListBoxDBMouseDown(const QPoint& position) {
    const QListWidgetItem* item = ui->ListBoxDB->itemAt(position);
    if (item && ui->EditDB->text().isEmpty()) ui->EditDB->setText(item->text());
}

void TFormDB::BtnDBNewClick() {
    bool made = false;
    {
        WaitCursor wait;
        AdminRun run;
        made = NewDatabase(run.Context(), ui->EditDB->text());
        try {
            FillDatabaseLists();
        } catch (const StoreError&) {
        }
    }
    // A failed attempt keeps the name and selects it, so the next key press replaces it.
    if (!made) {
        ui->EditDB->selectAll();
        ui->EditDB->setFocus();
        return;
    }
    // Clearing runs EditDBChange, and an empty name disables new, copy and rename, so the focus
    // moves to a button that stays usable.
    ui->EditDB->clear();
    ui->BtnClose->setFocus();
}

void TFormDB::BtnDBCopyClick() {
    // The source name is copied out here because the refill further down empties the list.
    const QStringList selected = SelectedNames();
    if (selected.size() != 1) return;
    bool made = false;
    {
        WaitCursor wait;
        AdminRun run;
        made = CopyNodeDatabase(run.Context(), selected.first(), ui->EditDB->text());
    }
    if (!made) {
        ui->EditDB->selectAll();
        ui->EditDB->setFocus();
        return;
    }
    try {
        FillDatabaseLists();
    } catch (const StoreError&) {
    }
    ui->EditDB->clear();
    ui->BtnClose->setFocus();
}

void TFormDB::BtnDBDelClick() {
    // Runs from the end because taking an entry out moves the later ones up: with rows 1 and 3
    // selected, removing 3 first leaves row 1 where it was.
    for (int i = ui->ListBoxDB->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = ui->ListBoxDB->item(i);
        if (!item->isSelected()) continue;
        AdminRun run;
        const DeleteOutcome outcome = DeleteNodeDatabase(run.Context(), item->text(), {});
        // Held ends the whole loop, so selected entries further up are not tried. With an outcome
        // other than Deleted the entry stays in the list.
        if (outcome == DeleteOutcome::Held) break;
        // takeItem gives the entry to the caller, so it has to be deleted here.
        if (outcome == DeleteOutcome::Deleted) delete ui->ListBoxDB->takeItem(i);
    }
    ListBoxDBClick();
}

void TFormDB::BtnDBRenameClick() {
    const QStringList selected = SelectedNames();
    if (selected.size() != 1) return;
    AdminRun run;
    const RenameOutcome renamed = RenameNodeDatabase(run.Context(), selected.first(), ui->EditDB->text());
    // A filled caption is the sign of a failed rename and becomes the title of the message. The
    // field is cleared and the list read again in either case.
    if (!renamed.missingNodeCaption.isEmpty()) {
        MessageRequest box;
        box.kind = MessageKind::Plain;
        box.caption = renamed.missingNodeCaption;
        box.text = Translate("Fehler beim Umbenennen.");
        Ui().ShowMessage(box);
    }
    ui->EditDB->clear();
    try {
        FillDatabaseLists();
    } catch (const StoreError&) {
    }
}

void TFormDB::btnDelWithAmoClick() {
    const QStringList selected = SelectedNames();
    if (selected.size() != 1) return;
    WaitCursor wait;
    try {
        GenerationRequest request = WindowGenerationRequest();
        // A StoreError is caught separately, so its own text reaches the user.
        WriteDeleteBatch(selected.first(), QString(), request);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    } catch (const std::exception&) {
        // File errors were reported by the generator where they happened.
    }
}

void TFormDB::BtnSaveToDiskClick() {
    const QStringList selected = SelectedNames();
    if (selected.isEmpty()) return;
    QString stored =
        Program().Settings().ReadString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"));
    // Without a stored folder the dialog starts in the working directory. Cancelling the choice
    // leaves the setting untouched.
    if (stored.isEmpty()) stored = GetWorkingDir();
    const QString chosen = Ui().ChooseFolder(Translate("Datenbank sichern"), stored);
    if (chosen.isEmpty()) return;
    const QString target = WithoutTrailingSlash(chosen);
    WaitCursor wait;
    // Case and a trailing slash do not count as a change. If the working directory was only
    // suggested and the user accepts it, nothing is written and the setting stays empty.
    if (target.compare(WithoutTrailingSlash(stored), Qt::CaseInsensitive) != 0)
        Program().Settings().WriteString(QStringLiteral("SavePath"), QStringLiteral("ZdvDBFiles"), target);
    // The copies run beside the window's thread; the status window holds the input until they end.
    LoadTranslations(); // the copies translate from memory, never through this thread's connection
    AdminRun run;
    const AdminContext ctx = run.Context();
    WorkerRun backup;
    // The worker uses ctx, selected and target by reference, and ctx points into run, so these
    // locals must stay alive until the copies end. The names were taken from the list beforehand,
    // so the copies need no access to the widget.
    backup.Run([&ctx, &selected, &target] { RunCommand([&] { BackupDatabases(ctx, selected, target); }); });
}

void TFormDB::BtnHelpClick() {
    // No pointer to the window is kept: it deletes itself when closed, or with this dialog as its
    // parent.
    auto* help = new THelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

} // namespace cordavo
