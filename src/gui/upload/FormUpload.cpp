/*
 * Lets the user choose what is read back from the PBX into the current node's database, asks for
 * what that choice still needs and then runs the upload window. TuploForm turns its controls into
 * an upload type, and the bits of that type decide which of the small dialogs appears: the
 * overwrite question, a board position or a board number. These dialogs only collect input and end
 * with 1 for OK, any other result stopping the upload before it starts. The session being read
 * into is the dialog's own unless the user has a new database made, which then takes its place.
 * Database errors are caught where they arise and shown or answered with a default.
 */
#include "gui/upload/FormUpload.h"

#include "core/app/NodeUpload.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "core/db/StoreTools.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/base/TranslateControls.h"
#include "gui/upload/FormExecUpload.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cordavo {

namespace {

QPushButton* Button(QWidget* owner, const char* name, const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    return b;
}

// OK / cancel / help row of the small dialogs.
QHBoxLayout* OkCancelRow(QDialog* dialog, const QString& cancelText) {
    auto* row = new QHBoxLayout;
    QPushButton* ok = Button(dialog, "BtnOK", "OK");
    QPushButton* cancel = Button(dialog, "BtnCancel", cancelText);
    QPushButton* help = Button(dialog, "BtnHelp", "Hilfe");
    ok->setDefault(true);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    // Callers test for 1 only. Cancel gives 2 and Escape gives 0, so both count as a refusal.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
    return row;
}

// Probes the program's link by activating it for a moment, and tells the user when it cannot be
// used.
bool LinkAvailable() {
    TLinkora* link = ProgramLink();
    // The former state is put back after the probe, so a link that was already active is not
    // closed under its user.
    const bool wasActive = link->Active;
    if (!wasActive) link->SetActive(true);
    // Must be evaluated before the link is switched off again below, as it reads the state the
    // activation reached.
    const bool available = !link->IsNotAvailable() && link->Active;
    if (!wasActive) link->SetActive(false);
    if (!available) {
        ShowMsg(Translate("Linkora ist nicht installiert oder steht nicht zur Verfügung.") + "\r\n",
                MessageKind::Warning, BtnOk, false);
        link->SetStop(true);
    }
    return available;
}

} // namespace

TFormEnterEBT::TFormEnterEBT(QWidget* owner) : QDialog(owner) {
    setObjectName("FormEnterEBT");
    setWindowTitle("Konfiguration einer BRQ");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Lage der Baugruppe", this);
    group->setObjectName("GrpLage");
    auto* form = new QFormLayout(group);
    auto* ltg = new QComboBox(group);
    ltg->setObjectName("ComboBoxLTG");
    // The only LTG offered, shown for information and locked; btnDatenRueckClick passes the same
    // "1" on for the position chosen here.
    ltg->addItem("1");
    ltg->setEnabled(false);
    ComboBoxLTU = new QComboBox(group);
    ComboBoxLTU->setObjectName("ComboBoxLTU");
    for (int i = 1; i <= 99; ++i)
        ComboBoxLTU->addItem(QString::number(i));
    ComboBoxSlot = new QComboBox(group);
    ComboBoxSlot->setObjectName("ComboBoxSlot");
    ComboBoxSlot->addItems(UploadSlotItems());
    form->addRow("LTG", ltg);
    form->addRow("LTU", ComboBoxLTU);
    form->addRow("Slot", ComboBoxSlot);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this, "Abbrechen"));
    TranslateControls(this);
}

QString TFormEnterEBT::Ltu() const {
    return ComboBoxLTU->currentText();
}

QString TFormEnterEBT::Slot() const {
    return ComboBoxSlot->currentText();
}

// Fills both lists from one query, so equal indexes mean the same board: entry 0 of the numbers
// and entry 0 of the positions come from the same row. A database error is reported and leaves the
// dialog open with the rows read so far.
TFormEnterBRQNum::TFormEnterBRQNum(QWidget* owner, const QString& nodeFolder) : QDialog(owner) {
    setObjectName("FormEnterBRQNum");
    setWindowTitle("Statistikdaten einer BRQ");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("BRQ Auswahl", this);
    group->setObjectName("GrpBRQ");
    auto* form = new QFormLayout(group);
    ComboBoxBRQNum = new QComboBox(group);
    ComboBoxBRQNum->setObjectName("ComboBoxBRQNum");
    CmbLage = new QComboBox(group);
    CmbLage->setObjectName("CmbLage");
    form->addRow("BRQ Nr.:", ComboBoxBRQNum);
    form->addRow("BRQ Lage:", CmbLage);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this, "Abbruch"));
    try {
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
        Query q(db, "SELECT KRMB, LTG, LTU, SLOT FROM KRMB ORDER BY rowid");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            ComboBoxBRQNum->addItem(q.FieldByName("KRMB").AsString());
            CmbLage->addItem(q.FieldByName("LTG").AsString() + " - " + q.FieldByName("LTU").AsString() +
                             " - " + q.FieldByName("SLOT").AsString());
        }
    } catch (const StoreError&) {
        ShowMsg("Datenbankfehler!", MessageKind::Error);
    }
    // Connected after filling, so adding items does not drive the other list. The mutual
    // connection does not loop, because setCurrentIndex emits nothing when the index is already
    // the current one.
    connect(ComboBoxBRQNum, &QComboBox::currentIndexChanged, CmbLage, &QComboBox::setCurrentIndex);
    connect(CmbLage, &QComboBox::currentIndexChanged, ComboBoxBRQNum, &QComboBox::setCurrentIndex);
    TranslateControls(this);
}

// Gives 0 when the list is empty, since an empty text does not convert to a number.
int TFormEnterBRQNum::BoardNumber() const {
    return ComboBoxBRQNum->currentText().toInt();
}

// Overwriting is preselected. The name for a new database is suggested from the current one and
// made unique against the catalogue, so the user can usually accept it as it stands.
TFormUplConfirm::TFormUplConfirm(QWidget* owner, const QString& currentName) : QDialog(owner) {
    setObjectName("FormUplConfirm");
    setWindowTitle("Upload  Pexon --> ZDV-DB");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Die gewählte ZDV-Datenbank ist nicht leer.", this));
    layout->addWidget(new QLabel("Sie enthält Baugruppen-/Teilnehmerdaten.", this));
    auto* group = new QGroupBox("Bitte entscheiden Sie", this);
    group->setObjectName("RGrUploConf");
    auto* inner = new QVBoxLayout(group);
    Overwrite = new QRadioButton("Die Daten sollen überschrieben werden", group);
    Overwrite->setObjectName("RbOverwrite");
    NewDb = new QRadioButton("Neue ZDV-Datenbank anlegen", group);
    NewDb->setObjectName("RbNewDb");
    Overwrite->setChecked(true);
    inner->addWidget(Overwrite);
    inner->addWidget(NewDb);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("DB-Name:", group));
    EditDB = new QLineEdit(group);
    EditDB->setObjectName("EditDB");
    EditDB->setMaxLength(kMaxDbNameLength);
    nameRow->addWidget(EditDB, 1);
    nameRow->addWidget(new QLabel("(max. 30 Zeichen)", group));
    inner->addLayout(nameRow);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    QPushButton* ok = Button(this, "BtnOK", "OK");
    QPushButton* cancel = Button(this, "BtnCancel", "Abbrechen");
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    // One connection covers both buttons: they exclude each other within the group, so Overwrite
    // toggles whichever of the two is clicked.
    connect(Overwrite, &QRadioButton::toggled, this, [this] { RGrUploConfClick(); });
    try {
        FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
        EditDB->setText(MakeUniqueName(currentName, catalogue, kCatalogueTable, "DB_NAME"));
    } catch (const StoreError&) {
        EditDB->setText(currentName);
    }
    // The preselection was made before the signal was connected, so the name field is set to its
    // first state by hand.
    RGrUploConfClick();
    TranslateControls(this);
}

void TFormUplConfirm::RGrUploConfClick() {
    EditDB->setEnabled(NewDb->isChecked());
}

bool TFormUplConfirm::NewDatabase() const {
    return NewDb->isChecked();
}

// Trimmed, so a name of blanks only counts as empty, and the caller then stops without creating
// anything.
QString TFormUplConfirm::DatabaseName() const {
    return EditDB->text().trimmed();
}

// Keeps a pointer to the session, not a copy; the session must outlive the dialog. The values that
// depend on the database are filled in by showEvent.
TuploForm::TuploForm(QWidget* owner, NodeSession& session) : QDialog(owner), session_(&session) {
    setObjectName("uploForm");
    setWindowTitle("Konfiguration zurücklesen");
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QGroupBox("Was soll gelesen werden?", this);
    choice->setObjectName("RGrpChoice");
    auto* choiceLayout = new QVBoxLayout(choice);
    RbConfig = new QRadioButton("Konfiguration", choice);
    RbConfig->setObjectName("RbConfig");
    RbBoth = new QRadioButton("Konfiguration + Statistik", choice);
    RbBoth->setObjectName("RbBoth");
    RbStatistics = new QRadioButton("Statistik", choice);
    RbStatistics->setObjectName("RbStatistics");
    RbConfig->setChecked(true);
    choiceLayout->addWidget(RbConfig);
    choiceLayout->addWidget(RbBoth);
    choiceLayout->addWidget(RbStatistics);
    layout->addWidget(choice);
    CbxEineBrq = new QCheckBox("nur eine BRQ", this);
    CbxEineBrq->setObjectName("CbxEineBrq");
    layout->addWidget(CbxEineBrq);
    auto* net = new QGroupBox("Wenn der Knoten Netzkonfiguration enthält", this);
    net->setObjectName("RGrpNetzknoten");
    auto* netLayout = new QVBoxLayout(net);
    RbNetNode = new QRadioButton("Als Netzknoten lesen", net);
    RbNetNode->setObjectName("RbNetNode");
    RbSingleNode = new QRadioButton("Als Einzelknoten lesen", net);
    RbSingleNode->setObjectName("RbSingleNode");
    RbNetNode->setChecked(true);
    netLayout->addWidget(RbNetNode);
    netLayout->addWidget(RbSingleNode);
    layout->addWidget(net);
    auto* pinRow = new QHBoxLayout;
    pinRow->addWidget(new QLabel("Pinart der Pexon PIN", this));
    ComboBoxPinArt1 = new QComboBox(this);
    ComboBoxPinArt1->setObjectName("ComboBoxPinArt1");
    // The list holds 1 to 5 and 10 to 15, so position and PIN type differ: position 5 shows "10".
    // PositionOfPinArt and PinArtOfPosition convert between the two and have to match this order.
    for (int i = 1; i <= 5; ++i)
        ComboBoxPinArt1->addItem(QString::number(i));
    for (int i = 10; i <= 15; ++i)
        ComboBoxPinArt1->addItem(QString::number(i));
    pinRow->addWidget(ComboBoxPinArt1);
    pinRow->addWidget(new QLabel("(COPIN)", this));
    pinRow->addStretch(1);
    layout->addLayout(pinRow);
    auto* buttons = new QHBoxLayout;
    btnPrtklSrc = Button(this, "btnPrtklSrc", QString());
    btnDatenRueck = Button(this, "btnDatenRueck", Program().Profile().UploadButton);
    btnDatenRueck->setDefault(true);
    QPushButton* close = Button(this, "schliesen", "Schließen");
    QPushButton* help = Button(this, "BtnHelp", "Hilfe");
    buttons->addWidget(btnPrtklSrc);
    buttons->addWidget(btnDatenRueck);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(btnDatenRueck, &QPushButton::clicked, this, [this] { btnDatenRueckClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The only place that changes the protocol source. showEvent hides the button without the
    // developer switch, so the source then stays the PBX.
    connect(btnPrtklSrc, &QPushButton::clicked, this, [this] {
        uploadFromPbx_ = !uploadFromPbx_;
        btnPrtklSrc->setText(Translate(uploadFromPbx_ ? "LOG aus Pexon" : "LOG aus Datei"));
    });
    // Changing between radio buttons toggles two of them, so the rule is worked out twice; that
    // does no harm, as it only reads state and sets the button.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(RbConfig), static_cast<QAbstractButton*>(RbBoth),
          static_cast<QAbstractButton*>(RbStatistics), static_cast<QAbstractButton*>(CbxEineBrq)})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateStartButton(); });
}

// Runs at every show, not just the first, so the PIN type is taken from the database again each
// time.
void TuploForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    btnPrtklSrc->setVisible(Program().IsSwitchSet(Switch::Developer));
    btnPrtklSrc->setText(uploadFromPbx_ ? "LOG aus Pexon" : "LOG aus Datei");
    TranslateControls(this);
    try {
        // A writable node gets its tables completed before anything is read; a read-only one must
        // not be changed and is used as it is.
        if (!session_->ReadOnly()) EnsureBrqNodeAndBsTables(session_->Path());
        FolderDatabase db(session_->Path(), FolderDatabase::Mode::ReadOnly);
        const QString version = db.QueryValue("SELECT PEXON_VERS FROM GLOBAL").toString();
        // Whether a PBX version is stored also affects the position; blanks alone count as no
        // version.
        ComboBoxPinArt1->setCurrentIndex(PositionOfPinArt(db.QueryValue("SELECT PIN_ART FROM GLOBAL").toInt(),
                                                          !version.trimmed().isEmpty()));
    } catch (const StoreError&) {
        ShowMsg(Program().LanguageIndex == 1
                    ? "Database Error: No Access to " + session_->Path()
                    : "Datenbankfehler: Auf die Datenbank konnte nicht zugegriffen werden: " +
                          session_->Path(),
                MessageKind::Error, BtnOk, false);
    }
    UpdateStartButton();
}

// Opens the database anew for each call, so the answer follows the current content. An unreadable
// database counts as having no boards, which keeps the start button off for statistics.
bool TuploForm::HasBoards() const {
    try {
        return FolderDatabase(session_->Path(), FolderDatabase::Mode::ReadOnly)
                   .QueryValue("SELECT COUNT(*) FROM KRMB")
                   .toInt() > 0;
    } catch (const StoreError&) {
        return false;
    }
}

void TuploForm::UpdateStartButton() {
    // The order of the tests spares the database: boards are counted only for a writable node with
    // the statistics choice.
    btnDatenRueck->setEnabled(!session_->ReadOnly() && (Choice() != 2 || HasBoards()));
}

// 0 is the configuration, 1 both and 2 the statistics alone; 0 is also the result if no button is
// checked.
int TuploForm::Choice() const {
    return RbBoth->isChecked() ? 1 : RbStatistics->isChecked() ? 2 : 0;
}

int TuploForm::UploadType() const {
    return ComposeUploadType(Choice(), CbxEineBrq->isChecked(), uploadFromPbx_);
}

// Checks and questions come first, the run last: write access, link, then the dialogs the type
// calls for. Each refusal or error returns before the upload window is made.
void TuploForm::btnDatenRueckClick() {
    // Asked again at the click because the button's state was worked out earlier and the node may
    // have become read-only since. NodeHeldReadOnly looks at the path, not only at the session.
    if (session_->ReadOnly() || NodeHeldReadOnly(session_->Path())) {
        ShowMsg(Translate("Die Datenbank ist schreibgeschützt.") + "\r\n" + session_->Path(),
                MessageKind::Error, BtnOk, false);
        return;
    }
    // Type and PIN type are taken once, so all later steps work with the same values.
    const int type = UploadType();
    const int pinArt = PinArtOfPosition(ComboBoxPinArt1->currentIndex());
    const bool oneBoard = (type & kUploadOneBoard) != 0;
    // An offline type needs no link, so the probe and its message are skipped.
    if (!(type & kUploadOffline) && !LinkAvailable()) return;
    // Stays the dialog's own session unless a new database is made below; from then on everything
    // has to go through target.
    NodeSession* target = session_;
    QString ltg, ltu, slot;
    int boardNumber = 0;
    try {
        if (type & kUploadConfiguration) {
            FolderDatabase db(session_->Path(), FolderDatabase::Mode::ReadOnly);
            const bool filled = db.QueryValue("SELECT COUNT(*) FROM KRMB").toInt() > 0 ||
                                db.QueryValue("SELECT COUNT(*) FROM USER").toInt() > 0;
            // Boards or subscribers alone are enough to ask. For one board the question is left
            // out, and an empty database is filled without asking.
            if (!oneBoard && filled) {
                TFormUplConfirm confirm(this, session_->Name());
                if (confirm.exec() != 1) return;
                if (confirm.NewDatabase()) {
                    Feedback fb = UserFeedback();
                    QString number;
                    // The empty name is tested first, so CreateDatabase is never called without
                    // one. If creating or opening fails, the upload does not start.
                    if (confirm.DatabaseName().isEmpty() ||
                        !CreateDatabase(true, number, QString(), confirm.DatabaseName(), fb))
                        return;
                    if (!OpenNodeDatabase(Program(), {confirm.DatabaseName(), false, session_, nullptr}, fb))
                        return;
                    // Opening makes the new database the current node, so the target is fetched
                    // from there; without one there is nothing to read into.
                    target = CurrentNode();
                    if (!target) return;
                }
            }
            if (oneBoard) {
                TFormEnterEBT position(this);
                if (position.exec() != 1) return;
                ltg = "1";
                ltu = position.Ltu();
                slot = position.Slot();
                // Looked up in the target, which at this point is still the dialog's own node
                // because one board never leads to a new database.
                boardNumber = BoardNumberAt(target->Path(), ltg, ltu, slot);
            }
        } else if (oneBoard) {
            // For one board without the configuration the user picks from the boards already
            // stored; LTU and slot are then read back by the chosen number. With neither bit set,
            // both branches are skipped and the whole node is read.
            TFormEnterBRQNum board(this, target->Path());
            if (board.exec() != 1) return;
            boardNumber = board.BoardNumber();
            ltg = "1";
            FolderDatabase db(target->Path(), FolderDatabase::Mode::ReadOnly);
            ltu = db.QueryValue("SELECT LTU FROM KRMB WHERE KRMB = ?", {boardNumber}).toString();
            slot = db.QueryValue("SELECT SLOT FROM KRMB WHERE KRMB = ?", {boardNumber}).toString();
        }
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    QStringList results;
    TfrmExecUpload run(this);
    if (oneBoard)
        run.SetupUploadOneBoard(*target, 0, type, ltg, ltu, slot, boardNumber, &results);
    else
        run.SetupUpload(*target, 0, type, &results);
    // PIN type and network reading are set after the setup and before exec, which blocks until the
    // upload window closes.
    run.SetPinArt(pinArt);
    run.SetReadAsNetworkNode(RbNetNode->isChecked());
    run.exec();
    // Follow the new node before the start rule is applied, as that rule asks the session for
    // write access and boards.
    if (target != session_) session_ = target;
    UpdateStartButton();
    // The dialog closes after the run whatever its result was; the refusals above return earlier
    // and leave it open for another try.
    accept();
}

// Blocks until the dialog is closed, so the caller's session only has to stay valid for the length
// of this call.
void ShowUploadDialog(QWidget* owner, NodeSession& session) {
    TuploForm dialog(owner, session);
    dialog.exec();
}

} // namespace cordavo
