// The registration list and its add dialog on a fixture node, driven by control name: candidates, the
// controls that follow the list's type, the static PIN and type switch written to USER, the registration
// batch and the CSV written owner-only through a save dialog that says they hold PINs, registered
// subscribers only checked, a node another copy holds, and the subscriber editor's button.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/subscribers/AddUserToRegistrationList.h"
#include "gui/subscribers/RegistrationListWindow.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UpdateStatus.h"
#include "support/Controls.h"
#include "support/RegistrationNodeFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Fills a registration list through its add dialog and checks what the list window shows, enables,
// writes to USER and saves to files. Each test starts on a new fixture node, prepares it where
// needed, opens the list on the node's session and then adds candidates. Answers to questions and
// file dialogs are queued before the click that asks for them. Grids are read as columns of text,
// where a cell without an item counts as empty.
QStringList Column(QTableWidget* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return cells;
}

// Used before buttons that act on the selected rows, such as those that move or remove
// subscribers.
void SelectAll(QTableWidget* grid) {
    grid->setFocus();
    grid->selectAll();
}

} // namespace

class TestRegistrationListWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addDialogOffersCandidatesOfOneType_data();
    void addDialogOffersCandidatesOfOneType();
    void staticListChangesPinAndWritesBatch();
    void typeSwitchWritesUser();
    void registeredSubscribersAreOnlyChecked();
    void savesCsvOwnerOnly();
    void readOnlyNodeWritesAndSendsNothing();
    void sortsByPosition();
    void editorOpensTheList();
    void statusUpdateOpensOnTheListsRows();

private:
    void Open();
    // Adds the candidates of the add dialog (all of them) with the type and check box as given.
    void AddAll(int type, bool registered = false);
    // Looks the control up in the current list window, so Open must have run first.
    QPushButton* Button(const char* name) { return Child<QPushButton>(list_.get(), name); }
    QTableWidget* Grid() { return Child<QTableWidget>(list_.get(), "UsersGrid"); }

    std::unique_ptr<RegistrationNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormRegistrationList> list_;
};

// The list window is not opened here, so that a test can first add a board or make the session
// read-only and have the window start with that state.
void TestRegistrationListWindow::init() {
    node_ = std::make_unique<RegistrationNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
}

// The list window works on the node's session, so it is destroyed before the node.
void TestRegistrationListWindow::cleanup() {
    list_.reset();
    ui_.reset();
    node_.reset();
}

void TestRegistrationListWindow::Open() {
    list_ = std::make_unique<TFormRegistrationList>();
    list_->OpenNode(node_->Session());
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
}

// Walks through the add dialog as a user would: filter, select, move over, confirm. Type 0 is
// dynamic and 1 is static, as indexes of the type box. A control that the dialog has disabled is
// left alone, so the arguments take effect only where the dialog permits the choice.
void TestRegistrationListWindow::AddAll(int type, bool registered) {
    TFormAddUserToRegistrationList add(*list_);
    add.show();
    QVERIFY(QTest::qWaitForWindowExposed(&add));
    auto* check = Child<QCheckBox>(&add, "ChkRegisteredUsers");
    // A click rather than setting the state, so that the dialog receives the clicked signal as
    // well.
    if (registered && check->isEnabled()) check->click();
    auto* regType = Child<QComboBox>(&add, "RegType");
    if (regType->isEnabled() && regType->currentIndex() != type) {
        regType->setCurrentIndex(type);
        emit regType->activated(type);
    }
    // Selected only after the check box and the type are set, since these decide which candidates
    // the grid offers.
    SelectAll(Child<QTableWidget>(&add, "UsersGrid"));
    QTest::mouseClick(Child<QPushButton>(&add, "BtnAddToList"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&add, "BtnOK"), Qt::LeftButton);
}

// Number 3001 drops out when board 4 is chosen, so the second row shows that the board filter
// works in addition to the type.
void TestRegistrationListWindow::addDialogOffersCandidatesOfOneType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("static, all boards") << 1 << "Alle" << QStringList{"3001", "4001", "4002"};
    QTest::newRow("static, board 4") << 1 << "4" << QStringList{"4001", "4002"};
    QTest::newRow("dynamic") << 0 << "Alle" << QStringList{"3002"};
}

void TestRegistrationListWindow::addDialogOffersCandidatesOfOneType() {
    QFETCH(int, type);
    QFETCH(QString, board);
    QFETCH(QStringList, numbers);
    Open();
    TFormAddUserToRegistrationList add(*list_);
    add.show();
    QVERIFY(QTest::qWaitForWindowExposed(&add));
    auto* regType = Child<QComboBox>(&add, "RegType");
    QCOMPARE(regType->currentText(), QString("Statisch"));
    regType->setCurrentIndex(type);
    // Sent even where the index is already 1, the static type the dialog starts with, so the rows
    // for both types take the same path.
    emit regType->activated(type);
    auto* boards = Child<QComboBox>(&add, "CmbBRQNo");
    boards->setCurrentIndex(boards->findText(board));
    emit boards->activated(boards->currentIndex());
    QCOMPARE(Column(Child<QTableWidget>(&add, "UsersGrid"), 0), numbers);
    // Moving one over fixes the type; moving it back frees it again.
    Child<QTableWidget>(&add, "UsersGrid")->selectRow(0);
    QTest::mouseClick(Child<QPushButton>(&add, "BtnAddToList"), Qt::LeftButton);
    QCOMPARE(Column(Child<QTableWidget>(&add, "RegisterGrid"), 0), numbers.mid(0, 1));
    QVERIFY(!regType->isEnabled());
    Child<QTableWidget>(&add, "RegisterGrid")->selectRow(0);
    QTest::mouseClick(Child<QPushButton>(&add, "BtnRemoveFromList"), Qt::LeftButton);
    // A grid without subscribers keeps one blank row, hence a list with one empty text and not an
    // empty list.
    QCOMPARE(Column(Child<QTableWidget>(&add, "RegisterGrid"), 0), QStringList{""});
    QVERIFY(regType->isEnabled());
}

void TestRegistrationListWindow::staticListChangesPinAndWritesBatch() {
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/")); // the shipped templates
    Open();
    AddAll(1);
    QCOMPARE(Column(Grid(), RegColNumber), (QStringList{"3001", "4001", "4002"}));
    QCOMPARE(Button("BtnToggleTypeOfReg")->text(), QString("Statisch --> Dynamisch"));
    QVERIFY(Button("BtnChangePin")->isEnabled());
    // The starting PINs are 4711, 12 and none, which is what makes the batch refuse below until a
    // common PIN has been set.
    QCOMPARE(Column(Grid(), RegColPin), (QStringList{"4711", "12", ""}));

    // Two different static PINs: warned, nothing written, not even asked for a file.
    QTest::mouseClick(Button("BtnGenAMOs"), Qt::LeftButton);
    QVERIFY(ui_->Texts().last().startsWith("Die Teilnehmer in der Liste haben keinen gleishen"));
    QCOMPARE(ui_->PendingAnswers(), 0);

    auto* pin = Child<QLineEdit>(list_.get(), "StatikCordlessPIN");
    QTest::keyClicks(pin, "08a15");
    // The letter is dropped while typing and the leading zero is kept: the PIN is text, not a
    // number.
    QCOMPARE(pin->text(), QString("0815"));
    QTest::mouseClick(Button("BtnChangePin"), Qt::LeftButton);
    // The new PIN goes to all three rows, including 4002, which had none, and it reaches the USER
    // table without a further step.
    QCOMPARE(Column(Grid(), RegColPin), (QStringList{"0815", "0815", "0815"}));
    QCOMPARE(node_->Value("SELECT PP_ANMELDE_PIN FROM USER WHERE Rufnummer = '4001'").toString(),
             QString("0815"));

    const QString file = node_->Env().Root() + "/RegistrationListAMOs.amo";
    // The answer is queued before the click that asks for the file name; no pending answer
    // afterwards means the file was asked for this time.
    ui_->AnswerText(file);
    QTest::mouseClick(Button("BtnGenAMOs"), Qt::LeftButton);
    QCOMPARE(ui_->PendingAnswers(), 0);
    const QStringList lines = StubNode::Lines(file);
    QCOMPARE(lines.size(), 9);
    // The first line belongs to 3001, the first row, whose position is 1-2-31: LTU=2 and EBT=31.
    // The bytes 00-08-01-05 carry the digits of the new PIN 0815, so the batch is made from the
    // changed list.
    QCOMPARE(lines[0],
             QString("AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,PORT=88,POS=21,FORMAT=HEX,"
                     "KMDARY=00-08-01-05-0B-00-00-00;"));
    // Masks out the read rights of group and others and expects nothing to remain, because the
    // batch contains the PIN.
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QVERIFY(ui_->Texts().last().contains(file));
}

void TestRegistrationListWindow::typeSwitchWritesUser() {
    Open();
    AddAll(0);
    QCOMPARE(Button("BtnToggleTypeOfReg")->text(), QString("Dynamisch --> Statisch"));
    QVERIFY(!Button("BtnChangePin")->isEnabled());
    QCOMPARE(Column(Grid(), RegColPin), QStringList{"00001234"});
    // The first round answers no and must leave the selection at 0; the second answers yes and the
    // same click then writes 1.
    ui_->AnswerButton(BtnNo);
    QTest::mouseClick(Button("BtnToggleTypeOfReg"), Qt::LeftButton);
    QCOMPARE(node_->Value("SELECT PP_AC_UAK_SELECT FROM USER WHERE Rufnummer = '3002'").toInt(), 0);
    ui_->AnswerButton(BtnYes);
    QTest::mouseClick(Button("BtnToggleTypeOfReg"), Qt::LeftButton);
    QCOMPARE(node_->Value("SELECT PP_AC_UAK_SELECT FROM USER WHERE Rufnummer = '3002'").toInt(), 1);
    QCOMPARE(Column(Grid(), RegColType), QStringList{"Statisch"});
    // Each type shows its own PIN: 00001234 while the subscriber was dynamic, 4711 after the
    // switch to static.
    QCOMPARE(Column(Grid(), RegColPin), QStringList{"4711"});
    QCOMPARE(Column(Grid(), RegColStatus), QStringList{"Im Gange: 3"});
    QCOMPARE(Button("BtnToggleTypeOfReg")->text(), QString("Statisch --> Dynamisch"));
    QVERIFY(Button("BtnChangePin")->isEnabled());
    // Not flagged for the delta.
    QCOMPARE(node_->Value("SELECT Status FROM USER WHERE Rufnummer = '3002'").toInt(), 1);
}

void TestRegistrationListWindow::registeredSubscribersAreOnlyChecked() {
    Open();
    AddAll(1, true);
    QCOMPARE(Column(Grid(), RegColNumber), QStringList{"3003"});
    // With a registered subscriber in the list the buttons that write or send are off. Removing
    // that row brings the two batch buttons back, so their state follows the content of the list.
    for (const char* name : {"BtnGenAMOs", "BtnExecAMOs", "BtnChangePin", "BtnToggleTypeOfReg"})
        QVERIFY2(!Button(name)->isEnabled(), name);
    SelectAll(Grid());
    QTest::mouseClick(Button("BtnRemove"), Qt::LeftButton);
    QCOMPARE(Column(Grid(), RegColNumber), QStringList{""});
    QVERIFY(Button("BtnGenAMOs")->isEnabled());
    QVERIFY(Button("BtnExecAMOs")->isEnabled());
}

void TestRegistrationListWindow::savesCsvOwnerOnly() {
    Open();
    const QString file = node_->Env().Root() + "/RegistrationList.csv";
    ui_->AnswerText(file);
    QTest::mouseClick(Button("BtnSave"), Qt::LeftButton);
    QVERIFY(ui_->Messages().isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The list is saved empty on purpose. Eight headings are followed by the blank grid row, which
    // gives seven commas, and the file is read in binary mode so that the line ends are compared
    // as CR LF.
    QCOMPARE(f.readAll(),
             QByteArray("BRQ,Lage,Port,Knoten,Rufnummer,Art der Registrierung,PIN,Status\r\n,,,,,,,\r\n"));
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

void TestRegistrationListWindow::readOnlyNodeWritesAndSendsNothing() {
    // Set before the window opens, so the buttons are judged on a list that was read-only from its
    // start. Adding rows and saving them remain possible, as neither changes the node.
    node_->Session().SetReadOnly(true);
    Open();
    AddAll(1);
    QCOMPARE(Column(Grid(), RegColNumber), (QStringList{"3001", "4001", "4002"}));
    for (const char* name : {"BtnChangePin", "BtnToggleTypeOfReg", "BtnExecAMOs", "BtnUpdateStatus"})
        QVERIFY2(!Button(name)->isEnabled(), name);
    QVERIFY(Button("BtnSave")->isEnabled());
    node_->Session().SetReadOnly(false);
}

void TestRegistrationListWindow::sortsByPosition() {
    node_->AddBoard(9, "90", {1}); // LTU 10
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, PP_ANMELDE_PIN, PP_AC_UAK_SELECT, "
                "PP_REGISTER_STATUS, Status) VALUES ('9001', 9, 88, 1, '', 1, 0, 1)");
    Open();
    AddAll(1);
    auto* sortBy = Child<QComboBox>(list_.get(), "SortBy");
    QCOMPARE(sortBy->count(), 8);
    sortBy->setCurrentIndex(sortBy->findText("Lage"));
    emit sortBy->activated(sortBy->currentIndex());
    // Positions are ordered by their numbers: as text, 1-10-31 would come before 1-2-31, and LTU
    // 10 was added to tell the two apart.
    QCOMPARE(Column(Grid(), RegColPosition), (QStringList{"1-2-31", "1-5-31", "1-5-31", "1-10-31"}));
    sortBy->setCurrentIndex(sortBy->findText("Status"));
    emit sortBy->activated(sortBy->currentIndex());
    // The order follows the status text, Fehler before Im Gange before Nicht Registriert; an
    // ascending order by the number would begin with the zeros.
    QCOMPARE(Column(Grid(), RegColStatus),
             (QStringList{"Fehler: 5", "Im Gange: 2", "Nicht Registriert: 0", "Nicht Registriert: 0"}));
}

void TestRegistrationListWindow::editorOpensTheList() {
    TFormUser editor;
    QVERIFY(editor.OpenNode(node_->Session()));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QPushButton* button = Child<QPushButton>(&editor, "BtnRegisterList");
    QVERIFY(button->isEnabled());
    bool opened = false;
    // Queued before the click, because the click returns only after the modal list is closed. The
    // timer fires inside the dialog's own event loop and closes it with reject, without which the
    // test would wait there.
    QTimer::singleShot(0, [&opened] {
        if (auto* list = qobject_cast<TFormRegistrationList*>(QApplication::activeModalWidget())) {
            opened = list->windowTitle() == "Registrierungsliste";
            list->reject();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(opened);
}

void TestRegistrationListWindow::statusUpdateOpensOnTheListsRows() {
    Open();
    QPushButton* button = Button("BtnUpdateStatus");
    QVERIFY(!button->isEnabled()); // nothing to ask for yet
    AddAll(1);
    QVERIFY(button->isEnabled());
    // Taken after the rows were added and before the status window opens, so the comparison at the
    // end covers that window alone.
    const QStringList before = Column(Grid(), RegColStatus);
    QString title;
    QTimer::singleShot(0, [&title] {
        if (auto* w = qobject_cast<TFormUpdateStatus*>(QApplication::activeModalWidget())) {
            title = w->windowTitle();
            w->reject();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(title, QString("Status aktualisieren"));
    // Closed before any answer: the cells stay as they were.
    QCOMPARE(Column(Grid(), RegColStatus), before);
}

QTEST_MAIN(TestRegistrationListWindow)
#include "tst_registrationlistwindow.moc"
