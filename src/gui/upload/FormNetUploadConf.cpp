/*
 * Shows the upload settings of a network's nodes in a table and edits one node at a time in a
 * panel below it. LoadRecords reads the records, FillNodeGrid draws them so that table row n is
 * recs_[n], ShowRecord puts one into the panel, and AcceptFor reads the panel back, stores it for
 * that node and reloads everything. Storing happens node by node, not when the window closes. row_
 * names the record that edits belong to, and the enabled state of btnAccept doubles as the mark
 * for unsaved edits, so OfferPending must run before row_ moves. Copy and paste use the same panel
 * as their carrier.
 */
#include "gui/upload/FormNetUploadConf.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/NodeStore.h"
#include "core/db/StoreTools.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/base/TranslateControls.h"
#include "gui/upload/FormTimedUpload.h"
#include "platform/os/Clock.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace cordavo {

namespace {

constexpr char kCaption[] = "Konfiguration des Netzuploads";
// One starting width per grid column. The constructor and FillNodeGrid index this array by column,
// so it needs as many entries as the grid has columns, now 11.
constexpr int kColumnWidths[] = {170, 40, 80, 66, 48, 72, 90, 56, 54, 50, 120};

QRadioButton* Radio(QWidget* owner, const char* name, const QString& text) {
    auto* b = new QRadioButton(text, owner);
    b->setObjectName(name);
    return b;
}

QPushButton* Button(QWidget* owner, const char* name, const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    return b;
}

// The link's connection names, cut before their first "|". A PBX session the user holds stays open.
QStringList ConnectionNames() {
    TLinkora* link = ProgramLink();
    // Remembers whether this function opened the link itself, because only then may it close it
    // again below.
    const bool activated = !link->Active;
    if (activated) link->SetActive(true);
    QStringList names;
    // Active is read again because opening the link may have failed. The list then stays empty and
    // the connection box has nothing to offer.
    if (link->Active && !link->IsNotAvailable())
        for (const QString& host : link->GetHosts())
            names << host.section('|', 0, 0);
    if (activated) link->SetActive(false);
    return names;
}

// The placeholder date shown whenever a node has no timed start. It pairs with ImmediateTime, and
// the two are set together.
QDate ImmediateDate() {
    return QDate::fromString(kImmediateDate, kUplDateFormat);
}

QTime ImmediateTime() {
    return QTime::fromString(kImmediateTime, kUplTimeFormat);
}

} // namespace

// Builds the controls and wires them, but loads no data; that waits for the first show. The texts
// set here are the untranslated ones, which FormShow passes through TranslateControls. An empty
// openTimedUpload is allowed and makes btnTimedUploadClick open its own dialog.
TfrmNetUploadConf::TfrmNetUploadConf(QWidget* owner, const QString& netDir,
                                     std::function<void(QWidget*)> openTimedUpload)
    : QDialog(owner), netDir_(netDir), openTimedUpload_(std::move(openTimedUpload)) {
    setObjectName("frmNetUploadConf");
    setWindowTitle(kCaption);
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);

    GridNodes = new QTableWidget(0, 11, this);
    GridNodes->setObjectName("GridNodes");
    GridNodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridNodes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridNodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridNodes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GridNodes->verticalHeader()->setVisible(false);
    // The menu is built by hand in GridContextMenu, because its entries depend on the selection
    // and on whether a row has been copied.
    GridNodes->setContextMenuPolicy(Qt::CustomContextMenu);
    GridNodes->setWordWrap(false);
    for (int c = 0; c < 11; ++c)
        GridNodes->setColumnWidth(c, kColumnWidths[c]);
    layout->addWidget(GridNodes, 1);
    auto* hint = new QLabel("Kopieren von Konfigurationseinstellungen mit dem Kontext-Menü (rechte "
                            "Maustaste) in der Tabelle möglich",
                            this);
    hint->setObjectName("lblHint");
    layout->addWidget(hint);

    mnuCopy = new QAction("&Kopieren", this);
    mnuCopy->setObjectName("mnuCopy");
    mnuCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPaste = new QAction("&Inhalte einfügen...", this);
    mnuPaste->setObjectName("mnuPaste");
    mnuPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Only in the grid: Ctrl+C and Ctrl+V keep working in the panel's fields.
    mnuCopy->setShortcutContext(Qt::WidgetShortcut);
    mnuPaste->setShortcutContext(Qt::WidgetShortcut);
    mnuCopy->setEnabled(false);
    mnuPaste->setEnabled(false);
    // A widget shortcut works only if its action belongs to the widget that has the focus, so both
    // actions are added to the grid as well as to the context menu.
    GridNodes->addAction(mnuCopy);
    GridNodes->addAction(mnuPaste);
    connect(mnuCopy, &QAction::triggered, this, [this] { CopyRow(GridNodes->currentRow()); });
    connect(mnuPaste, &QAction::triggered, this, [this] { PasteSelected(); });
    connect(GridNodes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { GridContextMenu(pos); });
    connect(GridNodes, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A click loads the row into the panel only while at most one row is marked. When the user
    // extends the selection with Ctrl or Shift, SelectionChanged decides what the panel shows.
    connect(GridNodes, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (GridNodes->selectionModel()->selectedRows().size() <= 1) SelectRow(row);
    });

    GroupBox1 = new QGroupBox("Upload Konfiguration des Knotens", this);
    GroupBox1->setObjectName("GroupBox1");
    auto* detail = new QGridLayout(GroupBox1);
    lblCopy = new QLabel("***  COPY DATA  ***", GroupBox1);
    lblCopy->setObjectName("lblCopy");
    lblCopy->setVisible(false);
    detail->addWidget(lblCopy, 0, 0, 1, 2);

    auto* inclusion = new QGroupBox("Diesen Knoten im Netzupload einbeziehen ?", GroupBox1);
    inclusion->setObjectName("RGrUploadConfirmation");
    auto* inclusionRows = new QVBoxLayout(inclusion);
    rbNoUpload = Radio(inclusion, "rbNoUpload", "NEIN, kein Upload");
    rbImmediate = Radio(inclusion, "rbImmediate", "JA, sofortiger Upload bei Aktivierung");
    rbTimed = Radio(inclusion, "rbTimed", "JA, zeitgesteuerter Upload ");
    // These use clicked, which setChecked does not emit, so showing a record never runs
    // InclusionClicked and never overwrites the stored start time.
    for (QRadioButton* b : {rbNoUpload, rbImmediate, rbTimed}) {
        inclusionRows->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { InclusionClicked(); });
    }
    detail->addWidget(inclusion, 1, 0);

    auto* content = new QGroupBox(GroupBox1);
    content->setObjectName("rgpUploadConf");
    auto* contentRows = new QVBoxLayout(content);
    rbConfig = Radio(content, "rbConfig", "Konfigurationsdaten der Anlage");
    rbConfigStat = Radio(content, "rbConfigStat", "Konfigurations- + aktuelle Statistikdaten");
    rbStat = Radio(content, "rbStat", "nur aktuelle Statistikdaten der Anlage");
    // toggled also fires when ShowValues sets the buttons, and twice per switch, once for the
    // button going off and once for the one going on. Changed copes with both: it ignores calls
    // while loading_ is set, and repeating it does no harm.
    for (QRadioButton* b : {rbConfig, rbConfigStat, rbStat}) {
        contentRows->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this] { Changed(); });
    }
    ckStatisticReset = new QCheckBox("Statistikzähler zurücksetzen", content);
    ckStatisticReset->setObjectName("ckStatisticReset");
    ckOffline = new QCheckBox("Offlinemode", content);
    ckOffline->setObjectName("ckOffline");
    contentRows->addWidget(ckStatisticReset);
    contentRows->addWidget(ckOffline);
    connect(ckStatisticReset, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(ckOffline, &QCheckBox::toggled, this, [this] { Changed(); });
    detail->addWidget(content, 1, 1);

    grpStart = new QGroupBox("Startzeit", GroupBox1);
    grpStart->setObjectName("grpStart");
    auto* start = new QFormLayout(grpStart);
    ctrlDate = new QDateEdit(grpStart);
    ctrlDate->setObjectName("ctrlDate");
    ctrlDate->setDisplayFormat(kUplDateFormat);
    ctrlDate->setCalendarPopup(true);
    ctrlTime = new QTimeEdit(grpStart);
    ctrlTime->setObjectName("ctrlTime");
    ctrlTime->setDisplayFormat(kUplTimeFormat);
    btnNow = Button(grpStart, "btnNow", "Aktuelles Datum/aktuelle Zeit setzen");
    start->addRow("Datum:", ctrlDate);
    start->addRow("Zeit:", ctrlTime);
    start->addRow(btnNow);
    // These two signals fire for changes made by code as well, which is why SetStartNow does not
    // call Changed itself.
    connect(ctrlDate, &QDateEdit::dateChanged, this, [this] { Changed(); });
    connect(ctrlTime, &QTimeEdit::timeChanged, this, [this] { Changed(); });
    connect(btnNow, &QPushButton::clicked, this, [this] { SetStartNow(); });
    detail->addWidget(grpStart, 2, 0);

    RGrDBCreate = new QGroupBox("Wenn die ZDV-Datenbank nicht leer ist:", GroupBox1);
    RGrDBCreate->setObjectName("RGrDBCreate");
    auto* dbRows = new QVBoxLayout(RGrDBCreate);
    rbOverwrite = Radio(RGrDBCreate, "rbOverwrite", "Die Daten sollen überschrieben werden");
    rbNewDb = Radio(RGrDBCreate, "rbNewDb", "Neue ZDV-Datenbank anlegen");
    EditDB = new QLineEdit(RGrDBCreate);
    EditDB->setObjectName("EditDB");
    EditDB->setMaxLength(kMaxDbNameLength);
    auto* dbName = new QFormLayout;
    dbName->addRow("DB-Name:", EditDB);
    dbRows->addWidget(rbOverwrite);
    dbRows->addWidget(rbNewDb);
    dbRows->addLayout(dbName);
    connect(rbOverwrite, &QRadioButton::clicked, this, [this] { DbChoiceClicked(); });
    connect(rbNewDb, &QRadioButton::clicked, this, [this] { DbChoiceClicked(); });
    // textEdited reports typing only, not setText or clear, so DbChoiceClicked has to call Changed
    // on its own after filling the field.
    connect(EditDB, &QLineEdit::textEdited, this, [this] { Changed(); });
    detail->addWidget(RGrDBCreate, 2, 1);

    auto* logon = new QFormLayout;
    cbxConnName = new QComboBox(GroupBox1);
    cbxConnName->setObjectName("cbxConnName");
    edtUser = new QLineEdit(GroupBox1);
    edtUser->setObjectName("edtUser");
    edtPassword = new QLineEdit(GroupBox1);
    edtPassword->setObjectName("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    cbxPexonPIN = new QComboBox(GroupBox1);
    cbxPexonPIN->setObjectName("cbxPexonPIN");
    // The box holds PIN types by position. AcceptFor turns a position into a type with
    // PinArtOfPosition, and ShowValues does the reverse with its own arithmetic, so both
    // directions must change together.
    for (int i = 0; i < 11; ++i)
        cbxPexonPIN->addItem(QString::number(PinArtOfPosition(i)));
    logon->addRow("Verbindung:", cbxConnName);
    logon->addRow("Benutzerkennung:", edtUser);
    logon->addRow("Password:", edtPassword);
    logon->addRow("Pexon PIN Art:", cbxPexonPIN);
    connect(cbxConnName, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(cbxPexonPIN, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(edtUser, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(edtPassword, &QLineEdit::textEdited, this, [this] { Changed(); });
    detail->addLayout(logon, 3, 0, 1, 2);
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    btnAccept = Button(this, "btnAccept", "Übernehmen");
    BtnExit = Button(this, "BtnExit", "OK");
    btnCancel = Button(this, "btnCancel", "Abbrechen");
    btnTimedUpload = Button(this, "btnTimedUpload", "Aktivieren");
    for (QPushButton* b : {btnAccept, BtnExit, btnCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnTimedUpload);
    layout->addLayout(buttons);
    connect(btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnTimedUpload, &QPushButton::clicked, this, [this] { btnTimedUploadClick(); });
    // Nothing can be accepted or started before records are loaded. FormShow enables OK and the
    // timed upload once there is at least one record.
    BtnExit->setEnabled(false);
    btnTimedUpload->setEnabled(false);
    btnAccept->setEnabled(false);
}

TfrmNetUploadConf::~TfrmNetUploadConf() = default;

void TfrmNetUploadConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive several show events, for instance after being hidden. Loading again
    // would throw away unsaved edits and the copied record, so only the first one counts.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// First-time setup, where the order matters: the titles are translated before the panel title is
// saved as the base for node names, and the connection box is filled before a record is shown,
// because ShowValues looks the connection up in it. With no records the whole panel is disabled.
void TfrmNetUploadConf::FormShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TranslateControls(this);
    baseCaption_ = GroupBox1->title();
    copy_ = UplRec{};
    copySource_ = -1;
    mnuCopy->setEnabled(false);
    mnuPaste->setEnabled(false);
    // Offline only for developers; hidden, it still follows the shown record so a stored 0x10 is kept.
    ckOffline->setVisible(Program().IsSwitchSet(Switch::Developer));
    cbxConnName->clear();
    cbxConnName->addItems(ConnectionNames());
    LoadRecords();
    FillNodeGrid();
    if (!recs_.isEmpty()) {
        row_ = 0;
        GridNodes->selectRow(0);
        ShowRecord(0);
        BtnExit->setEnabled(true);
        mnuCopy->setEnabled(true);
        btnTimedUpload->setEnabled(true);
    } else {
        GroupBox1->setEnabled(false);
    }
    // Filling the connection box emits currentIndexChanged outside of loading_, so Changed may
    // have enabled this button although the user edited nothing. It is therefore switched off
    // last.
    btnAccept->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

// Replaces the whole list, so references into the old recs_ must not be kept across this call, and
// stored indexes such as row_ need a range check afterwards. After an error the returned list is
// used as it is.
void TfrmNetUploadConf::LoadRecords() {
    QString error;
    recs_ = LoadUplRecs(netDir_, &error);
    if (!error.isEmpty()) ShowMsg(error, MessageKind::Error, BtnOk, false);
}

void TfrmNetUploadConf::FillNodeGrid() {
    // Keeps the refill from raising itemSelectionChanged, which would run SelectionChanged while
    // the table and recs_ do not match yet.
    const QSignalBlocker quiet(GridNodes);
    GridNodes->setHorizontalHeaderLabels(UplGridHeader());
    GridNodes->setRowCount(int(recs_.size()));
    for (int r = 0; r < recs_.size(); ++r) {
        const QStringList cells = UplGridRow(recs_[r]);
        for (int c = 0; c < cells.size(); ++c)
            GridNodes->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // A column widens where its caption or a cell would be cut (the widths assume a smaller font).
    const QFontMetrics metrics(GridNodes->font());
    const QFontMetrics header(GridNodes->horizontalHeader()->font());
    for (int c = 0; c < GridNodes->columnCount(); ++c) {
        // Each refill starts from the fixed width again, so a column can also become narrower
        // after a reload. For example, a 200 pixel cell text in column 0 gives max(170, 200 + 12)
        // = 212, while a 100 pixel text leaves it at 170.
        int width = kColumnWidths[c];
        if (const QTableWidgetItem* caption = GridNodes->horizontalHeaderItem(c))
            width = qMax(width, header.horizontalAdvance(caption->text()) + 16);
        for (int r = 0; r < GridNodes->rowCount(); ++r)
            if (const QTableWidgetItem* cell = GridNodes->item(r, c))
                width = qMax(width, metrics.horizontalAdvance(cell->text()) + 12);
        GridNodes->setColumnWidth(c, width);
    }
}

// With no button checked the answer is None, the same as for rbNoUpload.
UplInclusion TfrmNetUploadConf::Inclusion() const {
    return rbTimed->isChecked()       ? UplInclusion::Timed
           : rbImmediate->isChecked() ? UplInclusion::Immediate
                                      : UplInclusion::None;
}

// An index outside the list leaves the panel as it was. The copy look appears only for the row
// that was copied, and only while a copy exists.
void TfrmNetUploadConf::ShowRecord(int index) {
    if (index < 0 || index >= recs_.size()) return;
    ShowValues(recs_[index], index == copySource_ && !copy_.NodeName.isEmpty());
}

// Fills the panel from any record, including one that is not in recs_: PasteSelected passes a
// merged record this way. Nothing is stored here.
void TfrmNetUploadConf::ShowValues(const UplRec& rec, bool copyLook) {
    // The setters below emit change signals. While this flag is set Changed ignores them, so
    // showing a record does not count as an edit.
    loading_ = true;
    QString caption = baseCaption_ + "  " + rec.NodeName;
    if (copyLook) caption += QString(10, u' ') + "*** COPY DATA *** " + QString(10, u' ');
    GroupBox1->setTitle(caption);
    lblCopy->setVisible(copyLook);
    // Starts from the dialog's own palette every time, so the blue of an earlier copy display
    // disappears when an ordinary record is shown.
    QPalette look = palette();
    if (copyLook) look.setColor(QPalette::WindowText, Qt::blue);
    for (QWidget* w : GroupBox1->findChildren<QWidget*>())
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w) ||
            qobject_cast<QGroupBox*>(w))
            w->setPalette(look);
    // A stored connection that the link does not list gives index -1. The box then has no
    // selection and its currentText is empty, which is what CheckComplete passes on.
    cbxConnName->setCurrentIndex(cbxConnName->findText(rec.CONN_NAME));
    edtUser->setText(rec.Login);
    edtPassword->setText(rec.PEXON_PW);
    const UplInclusion inclusion = InclusionOf(rec);
    // Qt refuses to uncheck the checked button of an exclusive group; checking another one does
    // that. This works because exactly one of the three conditions is true.
    rbNoUpload->setChecked(inclusion == UplInclusion::None);
    rbImmediate->setChecked(inclusion == UplInclusion::Immediate);
    rbTimed->setChecked(inclusion == UplInclusion::Timed);
    // The stored start is shown only for a timed upload with both parts present. If either the
    // date or the time is missing, both fields fall back to the placeholders, so a stored half is
    // never mixed with a placeholder.
    const bool noStart =
        inclusion != UplInclusion::Timed || rec.PRESET_UPL_DATE.isEmpty() || rec.PRESET_UPL_TIME.isEmpty();
    ctrlDate->setDate(noStart ? ImmediateDate() : QDate::fromString(rec.PRESET_UPL_DATE, kUplDateFormat));
    ctrlTime->setTime(noStart ? ImmediateTime() : QTime::fromString(rec.PRESET_UPL_TIME, kUplTimeFormat));
    grpStart->setEnabled(inclusion == UplInclusion::Timed);
    const int content = ContentChoiceOf(rec.UploadType);
    rbConfig->setChecked(content == 0);
    rbConfigStat->setChecked(content == 1);
    rbStat->setChecked(content == 2);
    ckStatisticReset->setChecked(rec.UploadType & kUploadResetStatistics);
    ckOffline->setChecked(rec.UploadType & kUploadOffline);
    // An empty node is simply filled: there is nothing to keep in a new database.
    RGrDBCreate->setEnabled(!rec.DbEmpty);
    // The two conditions are exact opposites, so one button is always checked. An empty database
    // forces overwriting, whatever NewDb says.
    rbOverwrite->setChecked(rec.DbEmpty || !rec.NewDb);
    rbNewDb->setChecked(!rec.DbEmpty && rec.NewDb);
    EditDB->setEnabled(rbNewDb->isChecked());
    if (!rbNewDb->isChecked()) EditDB->clear();
    bool ok = false;
    const int pin = rec.PIN_ART.toInt(&ok);
    // Reverses the position order of the box: types 1 to 5 sit at positions 0 to 4, and types from
    // 10 on follow at position 5. So 3 gives 2, 12 gives 7, and 0 gives -1, meaning no selection,
    // which AcceptFor stores as 0 again. Text that is not a number also selects nothing.
    cbxPexonPIN->setCurrentIndex(!ok ? -1 : pin > 5 ? pin - 5 : pin - 1);
    loading_ = false;
}

// Marks the panel as edited. OfferPending and BtnExitClick read this button's enabled state to
// learn whether something is unsaved, so enabling it elsewhere would trigger their question or a
// store. As the default button it also reacts to Enter.
void TfrmNetUploadConf::Changed() {
    if (loading_) return;
    btnAccept->setEnabled(true);
    btnAccept->setDefault(true);
}

void TfrmNetUploadConf::InclusionClicked() {
    if (loading_) return;
    // Choosing the timed upload proposes the present moment as its start; the other two choices
    // put the placeholders back, so no old start time stays in the disabled fields.
    if (rbTimed->isChecked()) {
        SetStartNow();
    } else {
        ctrlDate->setDate(ImmediateDate());
        ctrlTime->setTime(ImmediateTime());
    }
    grpStart->setEnabled(rbTimed->isChecked());
    Changed();
}

void TfrmNetUploadConf::SetStartNow() {
    // The clock is read once for both fields. Two readings around midnight could join the old date
    // with a time of the new day.
    const QDateTime now = CurrentClock().Now();
    ctrlDate->setDate(now.date());
    ctrlTime->setTime(now.time());
}

void TfrmNetUploadConf::DbChoiceClicked() {
    if (loading_) return;
    EditDB->setEnabled(rbNewDb->isChecked());
    // Proposes a database name made from the node's name and checked against the DB_NAME values in
    // ZDV. The catalogue is opened read-only, as only a name is chosen here. If it cannot be read,
    // the message appears and the user can still type a name.
    if (rbNewDb->isChecked() && row_ >= 0 && row_ < recs_.size()) {
        try {
            FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
            EditDB->setText(MakeUniqueName(recs_[row_].NodeName, catalogue, "ZDV", "DB_NAME"));
        } catch (const StoreError& e) {
            ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        }
    } else {
        EditDB->clear();
    }
    Changed();
}

// Tests what the panel shows, not a record in recs_, so callers must show the record in question
// first. On a gap it warns and moves the focus to the field reported as missing.
bool TfrmNetUploadConf::CheckComplete() {
    const UplMissing missing =
        CheckUplComplete(Inclusion(), cbxConnName->currentText(), edtUser->text(), edtPassword->text());
    if (missing == UplMissing::Nothing) return true;
    Ui().ShowMessage(
        {MessageKind::Warning, Translate(kCaption), UplIncompleteMessage(), BtnOk, BtnOk, {}, 0});
    QWidget* focus = missing == UplMissing::Connection ? static_cast<QWidget*>(cbxConnName)
                     : missing == UplMissing::User     ? static_cast<QWidget*>(edtUser)
                                                       : static_cast<QWidget*>(edtPassword);
    focus->setFocus();
    return false;
}

bool TfrmNetUploadConf::Ask(const QString& text) {
    // Yes is the preselected answer, but everything other than Yes counts as a refusal.
    return Ui().ShowMessage(
               {MessageKind::Confirmation, Translate(kCaption), text, BtnYes | BtnNo, BtnYes, {}, 0}) ==
           BtnYes;
}

// Stores the panel's present contents under the node at index, so the panel must already show what
// that node is to get. With pasting set, the completeness check is skipped and the panel is left
// to the caller. False means nothing was taken over; the edit mark then stays on.
bool TfrmNetUploadConf::AcceptFor(int index, bool pasting) {
    if (index < 0 || index >= recs_.size() || recs_[index].NodeName.isEmpty()) return false;
    if (!pasting && !CheckComplete()) return false;
    // A new database without a name is refused by moving the focus to the field, with no message.
    if (rbNewDb->isChecked() && EditDB->text().trimmed().isEmpty()) {
        EditDB->setFocus();
        return false;
    }
    UplSettings s;
    s.Inclusion = Inclusion();
    s.ContentChoice = rbStat->isChecked() ? 2 : rbConfigStat->isChecked() ? 1 : 0;
    s.ResetStatistics = ckStatisticReset->isChecked();
    s.Offline = ckOffline->isChecked();
    // For uploads that are not timed this is the placeholder pair put into the fields by
    // ShowValues or InclusionClicked.
    s.Start = QDateTime(ctrlDate->date(), ctrlTime->time());
    s.Connection = cbxConnName->currentText();
    s.User = edtUser->text();
    s.Password = edtPassword->text();
    s.PinArt = cbxPexonPIN->currentIndex() < 0 ? 0 : PinArtOfPosition(cbxPexonPIN->currentIndex());
    // An empty name stands for no new database. It is also used when the group is disabled, as it
    // is for a node whose database is empty.
    s.NewDatabase = rbNewDb->isChecked() && RGrDBCreate->isEnabled() ? EditDB->text().trimmed() : QString();
    QString name = recs_[index].NodeName;
    Feedback fb = UserFeedback();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool stored = AcceptUplSettings(netDir_, name, s, fb);
    QApplication::restoreOverrideCursor();
    if (!stored) return false;
    LoadRecords();
    FillNodeGrid();
    // If the copied node itself was just stored, the copy is renewed from the reloaded list, so a
    // later paste carries the values the panel shows for it.
    if (!copy_.NodeName.isEmpty() && index == copySource_ && index < recs_.size()) copy_ = recs_[index];
    if (!pasting) {
        GridNodes->selectRow(row_);
        ShowRecord(row_);
    }
    btnAccept->setEnabled(false);
    return true;
}

// Asks about unsaved edits and stores them under row_, so callers run it before they change row_
// or show another record. The mark is cleared whatever the answer, so the same edit is not asked
// about twice.
void TfrmNetUploadConf::OfferPending() {
    if (!btnAccept->isEnabled() || row_ < 0 || row_ >= recs_.size()) return;
    const QString name = recs_[row_].NodeName;
    if (Ask(Translate("Sollen die geänderten Daten übernommen werden?") + " (" + name + ")"))
        AcceptFor(row_, false);
    btnAccept->setEnabled(false);
}

void TfrmNetUploadConf::SelectRow(int row) {
    if (row < 0 || row >= recs_.size()) return;
    // Must come before row_ changes. With edits made on row 2 and a click on row 5, the question
    // names node 2 and its values are stored there; only then does row_ become 5.
    OfferPending();
    row_ = row;
    ShowRecord(row);
    btnAccept->setEnabled(false);
    BtnExit->setEnabled(true);
    mnuCopy->setEnabled(true);
}

void TfrmNetUploadConf::btnAcceptClick() {
    AcceptFor(row_, false);
}

void TfrmNetUploadConf::BtnExitClick() {
    // Unsaved edits are stored first, because the loop below overwrites the panel with each record
    // in turn. If storing fails, the window stays open with the edits still in place.
    if (btnAccept->isEnabled() && !AcceptFor(row_, false)) return;
    // Every member must be complete before the window closes; the first that is not stays shown.
    for (int i = 0; i < recs_.size(); ++i) {
        // row_ moves along with the display, so if the second of three members is incomplete, the
        // window stays open on it and the user's correction is stored for that member.
        row_ = i;
        GridNodes->selectRow(i);
        ShowRecord(i);
        if (!CheckComplete()) return;
    }
    accept();
}

void TfrmNetUploadConf::btnTimedUploadClick() {
    // Settles unsaved edits first, so that the timed upload works with the stored settings.
    OfferPending();
    if (openTimedUpload_) {
        // The records are reloaded as soon as this returns. The callback therefore has to block
        // until its window is closed, as exec does in the other branch, or its changes would be
        // missed.
        openTimedUpload_(this);
    } else {
        TfrmTimedUpload timed(this, netDir_);
        timed.exec();
    }
    LoadRecords();
    FillNodeGrid();
    if (recs_.isEmpty()) return;
    // The reload may return fewer records. With row_ at 4 and three records left, it becomes 2,
    // the last one.
    row_ = qMin(row_, int(recs_.size()) - 1);
    BtnExit->setEnabled(true);
    mnuCopy->setEnabled(true);
    btnTimedUpload->setEnabled(true);
    GridNodes->selectRow(row_);
    ShowRecord(row_);
    btnAccept->setEnabled(false);
}

void TfrmNetUploadConf::GridContextMenu(const QPoint& pos) {
    const int row = GridNodes->rowAt(pos.y());
    if (row < 0) return;
    // A right click moves the current row only if at most one row is marked. A larger selection is
    // kept, because it holds the targets for pasting.
    if (GridNodes->selectionModel()->selectedRows().size() <= 1) GridNodes->setCurrentCell(row, 0);
    mnuCopy->setEnabled(GridNodes->selectionModel()->selectedRows().size() <= 1);
    mnuPaste->setEnabled(!copy_.NodeName.isEmpty());
    QMenu menu(this);
    menu.addAction(mnuCopy);
    menu.addAction(mnuPaste);
    QAction* chosen = menu.exec(GridNodes->viewport()->mapToGlobal(pos));
    // The chosen entry needs no handling here, as both actions run CopyRow or PasteSelected
    // through their triggered signals.
    Q_UNUSED(chosen);
}

void TfrmNetUploadConf::SelectionChanged() {
    // With several rows marked there is no single node to copy or confirm, so Copy and OK are off
    // until the selection shrinks again.
    const bool several = GridNodes->selectionModel()->selectedRows().size() > 1;
    mnuCopy->setEnabled(!several && !recs_.isEmpty());
    BtnExit->setEnabled(!several && !recs_.isEmpty());
    // Marking rows to paste onto shows what would be pasted; a pending change is offered first.
    if (several && !copy_.NodeName.isEmpty()) {
        OfferPending();
        ShowRecord(copySource_);
        btnAccept->setEnabled(false);
    }
}

void TfrmNetUploadConf::CopyRow(int row) {
    OfferPending();
    if (row < 0 || row >= recs_.size()) return;
    row_ = row;
    // Shown twice on purpose: CheckComplete reads the panel and so needs the record there first,
    // and the second call below adds the copy look, which depends on copySource_ and copy_. If the
    // check fails, an earlier copy stays valid.
    ShowRecord(row);
    if (!CheckComplete()) return;
    copySource_ = row;
    copy_ = recs_[row];
    mnuPaste->setEnabled(true);
    ShowRecord(row);
}

// Transfers the copied settings to the marked nodes. The panel first shows the source so the user
// sees what will be written, and a refusal brings back the record of row_.
void TfrmNetUploadConf::PasteSelected() {
    if (copy_.NodeName.isEmpty() || copySource_ < 0) return;
    QList<int> rows;
    for (const QModelIndex& i : GridNodes->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    ShowRecord(copySource_);
    if (!Ask(
            Translate("Die Copy-Daten werden angezeigt. Sollen die markierten Inhalte übertragen werden?"))) {
        ShowRecord(row_);
        return;
    }
    // Each member keeps its own name, connection and database handling.
    const QStringList targets = [&] {
        QStringList names;
        for (int r : rows)
            if (r != copySource_ && r < recs_.size()) names << recs_[r].NodeName;
        return names;
    }();
    for (const QString& name : targets) {
        const int r = [&] {
            for (int i = 0; i < recs_.size(); ++i)
                if (recs_[i].NodeName == name) return i;
            return -1;
        }();
        // A node that is no longer in the reloaded list is skipped.
        if (r < 0) continue;
        // Starts from the copy and puts back what belongs to the target, so log-on, PIN type,
        // upload content and start time are what actually gets transferred.
        UplRec pasted = copy_;
        pasted.NodeName = recs_[r].NodeName;
        pasted.NodeCount = recs_[r].NodeCount;
        pasted.CONN_NAME = recs_[r].CONN_NAME;
        pasted.DbEmpty = recs_[r].DbEmpty;
        pasted.NewDb = recs_[r].NewDb;
        row_ = r;
        // The merged record travels through the panel: shown here, then read back from the
        // controls by AcceptFor. A target that is not stored does not stop the remaining ones.
        ShowValues(pasted, false);
        AcceptFor(r, true);
    }
    // Ends with the first row alone selected, which lifts the restrictions SelectionChanged
    // applies to several marked rows and brings panel and row_ back together.
    row_ = 0;
    GridNodes->clearSelection();
    GridNodes->selectRow(0);
    ShowRecord(0);
    btnAccept->setEnabled(false);
    BtnExit->setEnabled(true);
}

} // namespace cordavo
