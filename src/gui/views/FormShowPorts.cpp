/*
 * Runs the dialog on a node's base-station boards, showing one board at a time in up to 24 fixed
 * port rows. OpenNode copies the node's folder and flags and must come before the first show,
 * because FormShow then reads the board list and ends in ShowBRQ, which fills the rows. Refreshing
 * and switching run inside runMarked, which locks the buttons and sets running_, while
 * BtnAbortClick sets abort_ for the running work to poll. Typing a location sets
 * standortModified_, and AskPendingStandort looks at it before the board changes, a refresh or
 * switching starts, or the window closes. Printing and the list file read the boards from the node
 * again instead of taking the rows on screen.
 */
#include "gui/views/FormShowPorts.h"

#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "core/views/ListFile.h"
#include "gui/base/FormPrintStatus.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/PagePrinter.h"
#include "gui/base/TranslateControls.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormShowPorts.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>

namespace cordavo {

namespace {

// The gauge of the wait before the D-channel states are asked.
class BarGauge : public WaitGauge {
public:
    // The bar belongs to the form and must outlive the gauge; RefreshBoards makes one on the stack
    // for a single wait.
    explicit BarGauge(QProgressBar* bar) : bar_(bar) {}
    void Start(int maximum) override {
        bar_->setRange(0, maximum);
        bar_->setValue(0);
    }
    // QProgressBar ignores a value outside its range, so a late position is cut to the maximum:
    // with 60000 as maximum, 60050 sets 60000 and the bar still ends full.
    void SetPosition(int position) override { bar_->setValue(std::min(position, bar_->maximum())); }
    int Maximum() const override { return bar_->maximum(); }
    void Finish() override { bar_->setValue(bar_->maximum()); }

private:
    QProgressBar* bar_;
};

// An empty entry counts as no folder remembered yet, and the file dialog then starts in the
// fallback: the batch folder for the location import, the working folder for the list file.
QString SavedFolder(const char* key, const QString& fallback) {
    const QString stored = Program().Settings().ReadString("SavePath", key);
    return stored.isEmpty() ? fallback : stored;
}

// Sets weight and colour in both cases, because the same labels serve one board after another: a
// label once bold and red goes back to regular black when called with false.
void SetAlarm(QLabel* label, bool alarm) {
    QFont f = label->font();
    f.setBold(alarm);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, alarm ? QColor(255, 0, 0) : QColor(Qt::black));
    label->setPalette(p);
}

} // namespace

// Without a link of its own the form uses the program's shared one; link_ is a plain pointer that
// is not freed here.
TFormShowPorts::TFormShowPorts(QWidget* parent, TLinkora* link)
    : QDialog(parent), ui(std::make_unique<Ui::TFormShowPorts>()), link_(link ? link : ProgramLink()) {
    ui->setupUi(this);
    InitControlArrays();
    // Both lists lead to the same handler. The activated signal comes from the user's choice and
    // not from setCurrentIndex, so the handler can move both lists without calling itself again.
    connect(ui->ComboBoxBRQ, &QComboBox::activated, this, [this](int i) { ComboBoxBRQChange(i); });
    connect(ui->ComboBoxLage, &QComboBox::activated, this, [this](int i) { ComboBoxBRQChange(i); });
    connect(ui->BtnUpdateBaugr, &QPushButton::clicked, this, [this] { BtnUpdateBaugrClick(false); });
    connect(ui->BtnUpdateNode, &QPushButton::clicked, this, [this] { BtnUpdateBaugrClick(true); });
    connect(ui->btnSwitch, &QPushButton::clicked, this, [this] { btnSwitchClick(); });
    connect(ui->BtnAbort, &QPushButton::clicked, this, [this] { BtnAbortClick(); });
    connect(ui->btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
    connect(ui->BtnStandortDelta, &QPushButton::clicked, this, [this] { BtnStandortDeltaClick(); });
    connect(ui->BtnStandortImport, &QPushButton::clicked, this, [this] { BtnStandortImportClick(); });
    connect(ui->BtnPrint, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnPrintClick(); }); });
    connect(ui->BtnOFF, &QPushButton::clicked, this, [this] { BtnOFFClick(); });
    connect(ui->BtnON, &QPushButton::clicked, this, [this] { BtnONClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);
    // The bar counts milliseconds, so 90 seconds give a maximum of 90000. The lower bound of one
    // second avoids a range of 0 to 0, which Qt draws as a busy bar without progress.
    connect(ui->SpinEdit1, &QSpinBox::valueChanged, this,
            [this](int seconds) { ui->GaugeWait->setMaximum(std::max(1, seconds) * 1000); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
    // Keeps Enter, pressed in a location field for instance, from closing the window through the
    // button's automatic default.
    ui->BtnClose->setAutoDefault(false);
}

// Defined here and not in the header, since the unique_ptr needs the complete Ui class to delete
// it and the header only declares that class.
TFormShowPorts::~TFormShowPorts() = default;

// Collects the controls by object name, so port 1 ("BS1", "D1" and so on) lands in rows_[0] and
// port 24 in rows_[23]. It needs setupUi to have run, and each name must exist in the form, as the
// pointers are used without a null check.
void TFormShowPorts::InitControlArrays() {
    for (int n = 1; n <= 24; ++n) {
        PortControls& r = rows_[n - 1];
        const QString k = QString::number(n);
        r.bs = findChild<QLabel*>("BS" + k);
        r.d = findChild<QCheckBox*>("D" + k);
        r.rpn = findChild<QLabel*>("RPN" + k);
        r.standort = findChild<QLineEdit*>("Standort" + k);
        r.status = findChild<QLabel*>("Status" + k);
        r.on = findChild<QCheckBox*>("CkOn" + k);
        r.off = findChild<QCheckBox*>("CkOff" + k);
        r.hw = findChild<QLabel*>("HWVers" + k);
        r.sw = findChild<QLabel*>("SWVers" + k);
        r.fw = findChild<QLabel*>("FWVers" + k);
        r.standort->setMaxLength(kPortLocationLength);
        // The textEdited signal follows typing and not setText; filling_ additionally keeps
        // ShowBRQ's own filling from counting as a change.
        connect(r.standort, &QLineEdit::textEdited, this, [this] {
            if (filling_) return;
            standortModified_ = true;
            ui->btnAccept->setEnabled(writable());
        });
    }
}

// Takes copies and keeps no reference to the session, so later changes to its flags do not reach
// an open window.
void TFormShowPorts::OpenNode(NodeSession& session) {
    folder_ = session.Path();
    readOnly_ = session.ReadOnly();
    qmxV23OrHigher_ = session.QmxV23OrHigher;
}

// False for a read-only node and also before OpenNode, when the folder is still empty. The buttons
// that store, import, refresh or switch are enabled through this test.
bool TFormShowPorts::writable() const {
    return !readOnly_ && !folder_.isEmpty();
}

// The box counts only while it is visible, and FormShow shows it just with the Developer switch;
// otherwise the form works online.
bool TFormShowPorts::offline() const {
    return ui->ckOfflineTest->isVisible() && ui->ckOfflineTest->isChecked();
}

// Both lists and boards_ share one order, so the list index leads straight to the board number.
// The result is -1 when nothing is selected.
int TFormShowPorts::selectedBoard() const {
    const int i = ui->ComboBoxBRQ->currentIndex();
    return i >= 0 && i < boards_.size() ? boards_[i].number : -1;
}

// FormShow runs on the first show alone. Spontaneous events come from the window system, such as
// restoring a minimized window, and loading again then would throw away locations not yet stored.
void TFormShowPorts::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFormShowPorts::FormShow() {
    TranslateControls(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // Centres the frame on the usable screen area: a frame 800 wide on an area 1920 wide
        // starting at 0 is placed at x = 560.
        move(r.x() + (r.width() - frameGeometry().width()) / 2,
             r.y() + (r.height() - frameGeometry().height()) / 2);
    }
    ui->Ausgabe->setEnabled(false);
    ui->Ausgabe->hide();
    ui->BtnClose->setEnabled(true);
    ui->BtnPrint->setEnabled(true);
    ui->btnAccept->setEnabled(false);
    ui->BtnAbort->setEnabled(false);
    ui->BtnUpdateBaugr->setEnabled(writable());
    ui->BtnUpdateNode->setEnabled(writable());
    ui->btnSwitch->setEnabled(writable());
    ui->BtnStandortImport->setEnabled(writable());
    // Stays off until locations have been stored or imported, since before that there is nothing
    // new to hand on.
    ui->BtnStandortDelta->setEnabled(false);
    const bool developer = Program().IsSwitchSet(Switch::Developer);
    ui->ckOfflineTest->setChecked(false);
    ui->ckOfflineTest->setVisible(developer);
    ui->rbBSSwitchPanel->setChecked(true);
    ui->RGrStatusAbfrage->setVisible(developer);
    ui->LblWait->hide();
    ui->GaugeWait->hide();
    ui->SpinEdit1->hide();
    ui->LblSek->hide();
    ui->ComboBoxBRQ->clear();
    ui->ComboBoxLage->clear();
    boards_.clear();
    // After a failed read boards_ is empty; the lists then stand at -1 and ShowBRQ shows blank
    // rows.
    if (!folder_.isEmpty()) {
        try {
            boards_ = ReadPortBoards(folder_);
        } catch (const StoreError&) {
            ShowMsg("Datenbankfehler!", MessageKind::Error);
        }
    }
    // One entry goes into each list per board, so the same index means the same board in both;
    // selectedBoard and ComboBoxBRQChange depend on this.
    for (const PortBoard& b : boards_) {
        ui->ComboBoxBRQ->addItem(QString::number(b.number));
        ui->ComboBoxLage->addItem(b.position);
    }
    ui->ComboBoxBRQ->setCurrentIndex(boards_.isEmpty() ? -1 : 0);
    ui->ComboBoxLage->setCurrentIndex(boards_.isEmpty() ? -1 : 0);
    // Called directly because setCurrentIndex does not send the activated signal that would
    // otherwise lead here.
    ShowBRQ();
}

// Refills the 24 rows from the node's stored data, replacing whatever the fields held, and then
// clears standortModified_. Board changes, imports and refreshes end here.
void TFormShowPorts::ShowBRQ() {
    filling_ = true;
    ui->pnlBRQ24->hide();
    portCount_ = 16;
    const int board = selectedBoard();
    shownIndex_ = ui->ComboBoxBRQ->currentIndex();
    PortBoardView view;
    // Gives the loop below 24 blank rows to show when there is no board or the read throws. A view
    // that is read must also hold 24 rows, because the loop does not stop at portCount_.
    view.rows.resize(24);
    if (board >= 0 && !folder_.isEmpty()) {
        try {
            view = ReadPortBoardView(folder_, board, qmxV23OrHigher_);
        } catch (const StoreError&) {
            ShowMsg("Datenbankfehler!", MessageKind::Error);
        }
    }
    if (view.needsUpgrade)
        ShowMsg(UpgradeNeededText(Program().IsSwitchSet(Switch::EnhancedVersion)), MessageKind::Information,
                BtnOk, false);
    // Besides showing the panel for the larger boards, portCount_ sets how many rows are stored,
    // cleared before a refresh and marked by the on and off buttons.
    portCount_ = view.portCount;
    ui->pnlBRQ24->setVisible(portCount_ == 24);
    // The height follows the node's version flag and not the board's port count, so it stays the
    // same when another board is chosen.
    resize(width(), qmxV23OrHigher_ ? 620 : 450);
    for (int i = 0; i < 24; ++i) {
        PortControls& c = rows_[i];
        const PortRow& r = view.rows[i];
        c.bs->setText(r.baseStation);
        c.d->setChecked(r.dChannel);
        c.rpn->setText(r.rpn);
        c.standort->setText(r.location);
        c.status->setText(r.state);
        c.hw->setText(r.hw);
        c.sw->setText(r.sw);
        c.fw->setText(r.fw);
        // Switching marks are dropped on each refill, so marks set for one board are not sent to
        // the next one chosen.
        c.on->setChecked(false);
        c.off->setChecked(false);
        if (r.hasStat) {
            SetAlarm(c.bs, r.alarm);
            SetAlarm(c.status, r.alarm);
        }
        c.standort->setReadOnly(!writable());
        // The button colour sets off ports without a D-channel. It changes just the look: whether
        // the field can be edited depends on writable().
        c.standort->setStyleSheet(r.dChannel ? QString() : "QLineEdit { background: palette(button); }");
    }
    standortModified_ = false;
    ui->btnAccept->setEnabled(false);
    filling_ = false;
}

// When the user wanted to store the locations and storing failed, both lists go back to
// shownIndex_, the board whose rows are still on screen, and the typed text is kept. Otherwise
// both lists move together and the rows are read anew.
void TFormShowPorts::ComboBoxBRQChange(int index) {
    if (!AskPendingStandort()) {
        ui->ComboBoxBRQ->setCurrentIndex(shownIndex_);
        ui->ComboBoxLage->setCurrentIndex(shownIndex_);
        return;
    }
    ui->ComboBoxBRQ->setCurrentIndex(index);
    ui->ComboBoxLage->setCurrentIndex(index);
    ShowBRQ();
}

bool TFormShowPorts::SaveStandort() {
    QStringList texts;
    for (int i = 0; i < portCount_; ++i)
        texts << rows_[i].standort->text();
    // The namespace is needed because the member of the same name hides the free function. The
    // texts run in port order and end at portCount_, so a 16-port board passes 16 entries.
    const CommandResult done = cordavo::SaveStandort(folder_, selectedBoard(), texts);
    if (!done) {
        ShowMsg(done.Error(), MessageKind::Error, BtnOk, false);
        return false;
    }
    // Cleared after success alone; a failed store leaves the change pending, and the question
    // comes up again at the next action.
    standortModified_ = false;
    return true;
}

// True when nothing is pending, when the user declines or when storing worked; false just when
// storing was wanted and failed. Declining leaves standortModified_ set, and it is the next
// ShowBRQ or the closing that clears it.
bool TFormShowPorts::AskPendingStandort() {
    if (!standortModified_) return true;
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.caption = windowTitle();
    request.text = Translate("Standortdaten wurden geändert. Wollen Sie die Änderung übernehmen?");
    request.buttons = BtnYes | BtnNo;
    // An answer other than Yes, including a box closed without a choice, counts as declining.
    if (Ui().ShowMessage(request) != BtnYes) return true;
    if (!SaveStandort()) return false;
    ui->btnAccept->setEnabled(false);
    ui->BtnStandortDelta->setEnabled(writable());
    return true;
}

void TFormShowPorts::btnAcceptClick() {
    if (!writable() || !SaveStandort()) return;
    ui->btnAccept->setEnabled(false);
    ui->BtnStandortDelta->setEnabled(writable());
}

// The work is done by the callback from SetStandortDelta; without one the click does nothing. If
// the callback fails, the button stays enabled for another try.
void TFormShowPorts::BtnStandortDeltaClick() {
    if (!standortDelta_) return;
    if (standortDelta_()) ui->BtnStandortDelta->setEnabled(false);
}

void TFormShowPorts::BtnStandortImportClick() {
    if (!writable()) return;
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.directory = SavedFolder("Standort", GetBatchDir());
    request.filter = Translate("Excel-Dateien") + " (*.csv *.CSV);;" + Translate("Text-Dateien") +
                     " (*.txt *.TXT);;" + Translate("Alle Dateien") + " (*)";
    const QString name = Ui().ChooseFile(request);
    if (name.isEmpty()) return;
    // The folder is remembered before the import runs, so a file that fails to import still sets
    // the starting folder for the next attempt.
    Program().Settings().WriteString("SavePath", "Standort",
                                     WithTrailingSlash(QFileInfo(name).absolutePath()));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const StandortImport done = ImportStandort(folder_, name);
    QGuiApplication::restoreOverrideCursor();
    if (done.ok) {
        ui->BtnStandortDelta->setEnabled(writable());
        ShowMsg(Translate("Die Standortbeschreibungen sind importiert worden."), MessageKind::Information,
                BtnOk, false);
    } else {
        // A failed import may already have stored some locations, and those can be handed on just
        // like a complete import.
        if (done.stored > 0) ui->BtnStandortDelta->setEnabled(writable());
        ShowMsg(done.message, MessageKind::Error, BtnOk, false);
    }
    // Read again in both cases, because even a failed import may have changed the stored
    // locations.
    ShowBRQ();
}

// Abort is the counterpart of the others and can be clicked just while work runs. Printing,
// closing and help do not need a writable node; the remaining buttons do.
void TFormShowPorts::EnableControls(bool enabled) {
    ui->BtnUpdateBaugr->setEnabled(enabled && writable());
    ui->BtnUpdateNode->setEnabled(enabled && writable());
    ui->BtnStandortImport->setEnabled(enabled && writable());
    ui->btnSwitch->setEnabled(enabled && writable());
    ui->BtnPrint->setEnabled(enabled);
    ui->BtnClose->setEnabled(enabled);
    ui->BtnHelp->setEnabled(enabled);
    ui->BtnAbort->setEnabled(!enabled);
}

// Carries out run synchronously between locking and unlocking the form, with the started button
// marked, for example "X" as ">> X <<". Caption and font are saved before they change, so that
// both can be put back afterwards.
void TFormShowPorts::runMarked(QPushButton* button, const std::function<void()>& run) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString caption = button->text();
    QFont bold = button->font();
    const QFont normal = bold;
    bold.setBold(true);
    button->setText(">> " + caption + " <<");
    button->setFont(bold);
    EnableControls(false);
    ui->Ausgabe->setEnabled(true);
    ui->Ausgabe->show();
    ui->Ausgabe->clear();
    running_ = true;
    // Reset before the work starts, or a stop from an earlier run would end this one at its first
    // check.
    abort_ = false;
    run();
    running_ = false;
    EnableControls(true);
    button->setText(caption);
    button->setFont(normal);
    QGuiApplication::restoreOverrideCursor();
}

void TFormShowPorts::BtnUpdateBaugrClick(bool allBoards) {
    if (running_ || !writable() || !AskPendingStandort()) return;
    runMarked(allBoards ? ui->BtnUpdateNode : ui->BtnUpdateBaugr, [&] { RefreshBoards(false, allBoards); });
}

// Asks for new data on the selected board or on all boards of the list, then shows the selected
// board from the stored data. The wait flag is set after switching, to give the ports time before
// their states are asked.
void TFormShowPorts::RefreshBoards(bool wait, bool allBoards) {
    // Blanks what the refresh is to bring anew; the locations stay. ShowBRQ at the end fills these
    // fields again, also after a stop.
    for (int i = 0; i < portCount_; ++i) {
        rows_[i].bs->clear();
        rows_[i].rpn->clear();
        rows_[i].status->clear();
        rows_[i].d->setChecked(false);
    }
    PortRefreshRequest request;
    request.nodeFolder = folder_;
    if (allBoards) {
        for (const PortBoard& b : boards_)
            request.boards << b.number;
    } else if (selectedBoard() >= 0) {
        request.boards << selectedBoard();
    }
    request.offline = offline();
    request.olderBuild = Program().Profile().IsOlderBuild();
    request.link = link_;
    request.stopRequested = [this] { return abort_; };
    request.onStatus = [this](const QString& text) {
        ui->LblWait->setText(text);
        ui->LblWait->show();
        // Draws the text at once, since the refresh keeps this thread busy and an ordinary update
        // would have to wait for the event loop.
        ui->LblWait->repaint();
    };
    // Left unset when no wait is asked for and in offline mode.
    if (wait && !request.offline)
        request.waitBeforeState = [this] {
            ui->LblWait->setText(Translate("Warte auf Statusaktualisierung"));
            ui->SpinEdit1->setValue(60);
            ui->GaugeWait->show();
            ui->SpinEdit1->show();
            ui->LblSek->show();
            BarGauge gauge(ui->GaugeWait);
            // The starting value of 60 seconds is passed as 60000 milliseconds; the Abort button
            // ends the wait through abort_.
            WaitWithGauge(quint32(ui->SpinEdit1->value()) * 1000, &gauge, [this] { return abort_; });
            ui->GaugeWait->hide();
            ui->SpinEdit1->hide();
            ui->LblSek->hide();
        };
    QStringList replies;
    // The request holds just a pointer to this local list, so it must not be used after this
    // method returns.
    request.replies = &replies;
    Feedback fb = UserFeedback();
    RefreshPortBoards(request, fb);
    ui->Ausgabe->setPlainText(replies.join('\n'));
    ui->LblWait->clear();
    ui->LblWait->hide();
    ShowBRQ();
    raise();
    activateWindow();
}

void TFormShowPorts::btnSwitchClick() {
    if (running_ || !writable() || !AskPendingStandort()) return;
    if (!offline()) {
        if (!link_->Active) link_->SetActive(true);
        QString error;
        // Active is tested again because the attempt above may not have opened the link. The
        // checks come before runMarked, so a missing link leaves the form as it was.
        if (link_->IsNotAvailable() || link_->IsNotInstalled(error) || !link_->Active) {
            ShowMsg(Translate("Linkora ist nicht installiert oder steht nicht zur Verfügung.") + "\r\n" +
                        link_->ErrorText,
                    MessageKind::Warning, BtnOk, false);
            return;
        }
    }
    // Takes the marks of 24 rows whatever the board's size. Rows beyond portCount_ are cleared by
    // ShowBRQ and not touched by the on and off buttons.
    QList<bool> on, off;
    for (int i = 0; i < 24; ++i) {
        on << rows_[i].on->isChecked();
        off << rows_[i].off->isChecked();
    }
    runMarked(ui->btnSwitch, [&] {
        Feedback fb = UserFeedback();
        // The states are asked just after successful sending, with the wait first and for this
        // board alone.
        if (SendPortSwitching(folder_, selectedBoard(), on, off, offline(), link_, fb))
            RefreshBoards(true, false);
    });
    raise();
}

// Two signals are needed: abort_ is polled by the refresh and its wait, while SetStop tells the
// link itself.
void TFormShowPorts::BtnAbortClick() {
    abort_ = true;
    link_->SetStop(true);
}

// Marks the board's ports if at least one is still clear, and otherwise clears them. With 15 of 16
// marked, the first click marks the last one and the second clears all 16. The marks for switching
// on are left alone.
void TFormShowPorts::BtnOFFClick() {
    bool anyClear = false;
    for (int i = 0; i < portCount_; ++i)
        anyClear = anyClear || !rows_[i].off->isChecked();
    for (int i = 0; i < portCount_; ++i)
        rows_[i].off->setChecked(anyClear);
}

void TFormShowPorts::BtnONClick() {
    bool anyClear = false;
    for (int i = 0; i < portCount_; ++i)
        anyClear = anyClear || !rows_[i].on->isChecked();
    for (int i = 0; i < portCount_; ++i)
        rows_[i].on->setChecked(anyClear);
}

// The boards are read from the node for the print, so locations typed but not yet stored do not
// appear on paper.
void TFormShowPorts::BtnPrintClick() {
    if (folder_.isEmpty()) return;
    const PrintTarget target = AskPrintTarget(Translate("Listendatei ..."));
    if (target == PrintTarget::Cancel) return;
    if (target == PrintTarget::File) {
        writeListFile();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrintDialog(printer, this, false)) return;
    const QList<PortBoardView> views = ReadAllPortBoardViews(folder_, qmxV23OrHigher_);
    PortsPrintHeader header;
    header.nodeName = PrintNodeName(folder_);
    header.printedAt = QDateTime::currentDateTime();
    header.versionText = GetVersionText();
    TFormPrintStatus status(parentWidget() ? parentWidget() : this);
    status.Text()->clear();
    status.show();
    // Centred over this window; the height is the one the status window took when it was shown,
    // which is why show() comes first.
    status.move(x() + (width() - status.width()) / 2, status.y());
    status.repaint();
    QtPageDrawer drawer(printer);
    CommandResult done = PrintPortsOverview(drawer, views, header,
                                            Program().Profile().IsOlderBuild() ? PageOrientation::Portrait
                                                                               : PageOrientation::AsPrinter);
    // Finish stands first in the condition so that it also runs after a failed print. Its error is
    // taken over just when printing had worked, so the earlier failure is the one reported.
    if (!drawer.Finish() && done) done = CommandResult::Failure(drawer.ErrorText());
    status.close();
    ReportFailure(done);
}

void TFormShowPorts::writeListFile() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = Translate("Übersicht speichern");
    request.directory = SavedFolder("Portsovw", GetWorkingDir());
    request.filter = Translate("Textdateien") + " (*.txt *.TXT);;" + Translate("EXCEL Textdateien") +
                     " (*.csv *.CSV);;" + Translate("Alle Dateien") + " (*)";
    QString name = Ui().ChooseFile(request);
    if (name.isEmpty()) return;
    // "ports" becomes "ports.txt" and "ports.csv" stays. "ports." has an empty suffix too, so the
    // test for the final dot is what leaves it unchanged. The name must be final before it decides
    // on the semicolon format below.
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith('.')) name += ".txt";
    Program().Settings().WriteString("SavePath", "Portsovw",
                                     WithTrailingSlash(QFileInfo(name).absolutePath()));
    const QList<PortBoardView> views = ReadAllPortBoardViews(folder_, qmxV23OrHigher_);
    ReportFailure(WriteListFile(name, PortsListLines(views, IsSemicolonListFile(name))));
}

// Refuses to close during a run, or when the user wanted to store the locations and that failed.
void TFormShowPorts::closeEvent(QCloseEvent* event) {
    if (running_ || !AskPendingStandort()) {
        event->ignore();
        return;
    }
    standortModified_ = false; // answered: not asked again on the way out
    // A session marked as held is left open for its holder; otherwise the link is released before
    // it is switched off.
    if (link_->Active && !link_->SessionHeld) {
        link_->ReleaseSession();
        link_->SetActive(false);
    }
    event->accept();
    // Ends exec() when the window was opened modally.
    done(QDialog::Rejected);
}

// Going through close() brings Escape to closeEvent, where the link is released as well; during a
// run the key does nothing.
void TFormShowPorts::reject() {
    // Escape closes as the close button does, with the question on unstored locations.
    if (!running_) close();
}

// The node and the callback are set before exec(), because the first show already loads the
// boards.
void ShowPortsOverview(QWidget* owner, NodeSession& session, std::function<bool()> standortDelta) {
    TFormShowPorts window(owner);
    window.OpenNode(session);
    window.SetStandortDelta(std::move(standortDelta));
    window.exec();
}

// The window deletes itself on closing, which sets the QPointer to null, so the next call makes a
// new one. While it is open, a call just brings it to the front: session and standortDelta are
// then ignored and the node of the first call stays.
TFormShowPorts* ShowPortsOverviewModeless(QWidget* owner, QPointer<TFormShowPorts>& instance,
                                          NodeSession& session, std::function<bool()> standortDelta) {
    if (!instance) {
        instance = new TFormShowPorts(owner);
        instance->setAttribute(Qt::WA_DeleteOnClose);
        instance->setModal(false);
        instance->OpenNode(session);
        instance->SetStandortDelta(std::move(standortDelta));
    }
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}

} // namespace cordavo
