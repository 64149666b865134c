/*
 * Lists the node databases and opens the one the user picks. Showing the dialog fills the list
 * widget and numbers_ side by side, so row n of the list belongs to numbers_[n]. OK passes the
 * catalogue name stored in the row to OpenNodeDatabase and keeps the outcome in allowClose_, which
 * done() and closeEvent() ask before the dialog may go. After a failed opening the list is read
 * again.
 */
#include "gui/db/FormDBSelect.h"

#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/CenterForm.h"
#include "gui/db/ShownRun.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "ui_FormDBSelect.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>

namespace cordavo {

namespace {
// Hourglass cursor for the life of the object.
struct WaitCursor {
    // Qt stacks override cursors, so the constructor's push needs exactly one pop; the destructor
    // does it on early returns and exceptions too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TFormDBSelect::TFormDBSelect(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormDBSelect>()) {
    ui->setupUi(this);
    ui->MemoDBCount->hide();
    // The filter lets this widget act as a link: eventFilter() sees its mouse events before the
    // widget does.
    ui->TxtDBCount->installEventFilter(this);
    connect(ui->ListBoxDB, &QListWidget::itemSelectionChanged, this, [this] { ListBoxDBClick(); });
    connect(ui->ListBoxDB, &QListWidget::itemDoubleClicked, this, [this] { ListBoxDBDblClick(); });
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

TFormDBSelect::~TFormDBSelect() = default;

void TFormDBSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example after minimizing. Running
    // FormShow() for them would rebuild the list and lose the selection.
    if (!event->spontaneous()) FormShow();
}

void TFormDBSelect::closeEvent(QCloseEvent* event) {
    if (!allowClose_) {
        event->ignore();
        return;
    }
    // The base handler goes on through reject() and done(), so FormClose() can run twice for one
    // closing. It just clears numbers_, so the second run changes nothing.
    FormClose();
    QDialog::closeEvent(event);
}

void TFormDBSelect::done(int result) {
    if (!allowClose_) return;
    FormClose();
    QDialog::done(result);
}

void TFormDBSelect::reject() {
    // Escape and the window's close button close like Abbrechen.
    allowClose_ = true;
    QDialog::reject();
}

void TFormDBSelect::FormShow() {
    TranslateControls(this);
    CenterForm(this);
    // Set after TranslateControls(), because the caption is put together here from a translated
    // part and a fixed suffix.
    ui->Label1->setText(Translate("Datenbanken:") + (Program().IsSwitchSet(Switch::OlderGeneration)
                                                         ? QStringLiteral(" qmx V3.0")
                                                         : QStringLiteral(" qmx V7.0")));
    allowClose_ = true;
    ui->BtnOK->setEnabled(false);
    ui->TxtDBCount->clear();
    // The slash is cut off because the error text below adds its own: a folder "/data" is reported
    // as "/data/ZDV.DB".
    const QString folder = WithoutTrailingSlash(WorkDataDir());
    ui->TxtPath->setText(folder);
    WaitCursor wait;
    try {
        // Comes before the filling so that the list shows the state after the removal.
        RemoveEmptyDbDirs();
        FillDatabaseList();
    } catch (const StoreError&) {
        ShowMsg(Translate("Fehler beim Öffnen der Hauptdatenbank.") + ": " + folder + "/ZDV.DB",
                MessageKind::Error, BtnOk, false);
    }
}

void TFormDBSelect::FormClose() {
    numbers_.clear();
}

void TFormDBSelect::FillDatabaseList() {
    ui->ListBoxDB->clear();
    ui->MemoDBCount->clear();
    // Must be emptied together with the list widget; leftover numbers would shift against the new
    // rows and a click would show the wrong file name.
    numbers_.clear();
    QStringList lines;
    Feedback fb = UserFeedback();
    // The qualified name is needed: inside the class the plain name means this method, not the
    // free function that reads the entries.
    for (const DbListEntry& entry : cordavo::FillDatabaseList(Program(), fb)) {
        // The shown text may carry a mark; the opening gets the catalogue name.
        auto* item = new QListWidgetItem(
            entry.missing ? entry.name + " (" + Translate("Ordner fehlt") + ")" : entry.name, ui->ListBoxDB);
        item->setData(Qt::UserRole, entry.name);
        if (entry.missing) item->setToolTip(NodeFolderPath(entry.number));
        numbers_ << entry.number;
        lines << QString::number(entry.number);
    }
    ui->MemoDBCount->setPlainText(lines.join('\n'));
    ui->BtnOK->setEnabled(false);
    ui->TxtDBCount->clear();
}

void TFormDBSelect::ListBoxDBClick() {
    const QList<QListWidgetItem*> selected = ui->ListBoxDB->selectedItems();
    const int row = selected.isEmpty() ? -1 : ui->ListBoxDB->row(selected.first());
    // The row is checked against numbers_ as well, since a selection change can arrive while the
    // list is empty or being rebuilt. With 7 in numbers_[row] the text becomes "USER7.DB".
    const bool any = row >= 0 && row < numbers_.size();
    ui->BtnOK->setEnabled(any);
    ui->TxtDBCount->setText(any ? QStringLiteral("USER%1.DB").arg(numbers_[row]) : QString());
}

void TFormDBSelect::ListBoxDBDblClick() {
    BtnOKClick();
}

void TFormDBSelect::BtnOKClick() {
    const QList<QListWidgetItem*> selected = ui->ListBoxDB->selectedItems();
    if (selected.isEmpty()) return;
    // The item belongs to the list widget and is destroyed when FillDatabaseList() clears it, so
    // it must not be used after the refresh below.
    const QListWidgetItem* item = selected.first();
    bool opened = false;
    {
        // The inner block ends the hourglass and the run display before the dialog closes or the
        // list is refreshed.
        WaitCursor wait;
        ShownRun run;
        // Only a user at the screen decides whether the row of a node whose folder is missing goes.
        opened = OpenNodeDatabase(
            Program(), {item->data(Qt::UserRole).toString(), Ui().IsInteractive(), CurrentNode(), &run.watch},
            run.fb);
    }
    // Has to be set before accept(), which ends in done(), and done() returns without closing
    // while this is false.
    allowClose_ = opened;
    if (opened) {
        accept();
        return;
    }
    // A store error during the refresh is not reported. The old rows are already gone by then, so
    // the dialog stays open with an empty list if the entries cannot be read.
    try {
        FillDatabaseList();
    } catch (const StoreError&) {
    }
}

void TFormDBSelect::BtnCancelClick() {
    allowClose_ = true;
    reject();
}

void TFormDBSelect::BtnHelpClick() {
    auto* help = new THelpWindow(this);
    // Frees the help window when it is closed. Otherwise each click on Help would leave a hidden
    // window behind until this dialog is destroyed.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

void TFormDBSelect::TxtDBCountClick() {
    const QString text = ui->TxtDBCount->text();
    if (text.isEmpty()) return;
    // The name is appended without a separator, so this relies on WorkDataDir() ending with a
    // slash.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ResolvePath(WorkDataDir() + text)));
}

void TFormDBSelect::SetLinkLook(bool hot) {
    QFont font = ui->TxtDBCount->font();
    font.setUnderline(hot);
    ui->TxtDBCount->setFont(font);
    ui->TxtDBCount->setStyleSheet(hot ? QStringLiteral("color: blue") : QStringLiteral("color: black"));
    ui->TxtDBCount->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool TFormDBSelect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->TxtDBCount) {
        if (event->type() == QEvent::Enter) SetLinkLook(true);
        if (event->type() == QEvent::Leave) SetLinkLook(false);
        if (event->type() == QEvent::MouseButtonRelease) TxtDBCountClick();
    }
    // The link handling does not consume the events; the widget still gets them for its normal
    // behaviour.
    return QDialog::eventFilter(watched, event);
}

} // namespace cordavo
