// The subscriber editor on a fixture node, driven by control name: opening on all subscribers without
// writing, switching boards, the values shown, storing a change with its status flags, refused PINs and
// names, the data-port roles with their journal lines, a node another copy holds, and the main window's
// command.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "support/Controls.h"
#include "support/HoldingCopy.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Drives the subscriber editor through its named controls and checks both what it shows and what
// it leaves in the database and the journal. Each test starts on a new fixture node, adjusts rows
// where needed, opens the editor on a session, chooses a board or subscriber, and then edits and
// accepts. Tests that expect no change compare the bytes of the whole database before and after.
// Messages are collected by a scripted user interface, and the answers to questions are queued
// before the step that asks.
QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestSubscriberEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnAllSubscribersWithoutWriting();
    void switchesBoards_data();
    void switchesBoards();
    void showsTheValuesOfASubscriber_data();
    void showsTheValuesOfASubscriber();
    void storesAChangeWithItsStatusFlags_data();
    void storesAChangeWithItsStatusFlags();
    void refusalsLeaveTheRowAsItWas_data();
    void refusalsLeaveTheRowAsItWas();
    void aFailingTableCheckUndoesTheStore();
    void dataPortRolesWriteTheirJournalTemplates_data();
    void dataPortRolesWriteTheirJournalTemplates();
    void dataServicesNotRealisedAreRefused();
    void pendingChangesAreAskedAbout_data();
    void pendingChangesAreAskedAbout();
    void closingAsksLikeSwitching_data();
    void closingAsksLikeSwitching();
    void aNodeHeldElsewhereOpensReadOnly();
    void theMainWindowOpensTheEditor();

private:
    // Takes the session as an argument because the read-only test opens the editor on a second
    // session of its own, not on the fixture's.
    void Open(NodeSession& session);
    void ChooseBoard(const QString& board);
    void ChooseSubscriber(const QString& number);
    void ChooseItem(const char* combo, int index);
    void Type(const char* field, const QString& text);
    void Accept();
    // Reads the file afresh on each call, so a test can compare the journal after one store and
    // again after the next.
    QStringList Journal() { return StubNode::Lines(node_->NodeFile("DELTA.ZDV")); }
    QComboBox* Combo(const char* name) { return Child<QComboBox>(editor_.get(), name); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(editor_.get(), name); }
    QLabel* Label(const char* name) { return Child<QLabel>(editor_.get(), name); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(editor_.get(), name); }

    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormUser> editor_;
};

// The editor is left to the tests, since several must change a row in USER before it is opened.
void TestSubscriberEditor::init() {
    node_ = std::make_unique<SubscriberNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
}

// The editor goes before the node whose session it uses. A test that opened it on a local session
// has to reset it earlier, as that session ends with the test function.
void TestSubscriberEditor::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestSubscriberEditor::Open(NodeSession& session) {
    editor_ = std::make_unique<TFormUser>();
    QVERIFY(editor_->OpenNode(session));
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

// Sends activated itself, because setting the index from code does not. A board that is not
// offered fails here under its own name instead of selecting nothing.
void TestSubscriberEditor::ChooseBoard(const QString& board) {
    QComboBox* combo = Combo("CmbBRQ");
    const int index = combo->findText(board);
    QVERIFY2(index >= 0, qPrintable(board));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void TestSubscriberEditor::ChooseSubscriber(const QString& number) {
    QComboBox* combo = Combo("CmbUser");
    const int index = combo->findText(number);
    QVERIFY2(index >= 0, qPrintable(number));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Chooses by index and gives the box the focus first, as a user's choice would. The index must
// exist in the box; it is not checked here.
void TestSubscriberEditor::ChooseItem(const char* name, int index) {
    QComboBox* combo = Combo(name);
    combo->setFocus();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The old text is deleted before typing, so an empty text clears the field. Real key events are
// used, so that the editor takes note of the change as it would from a user.
void TestSubscriberEditor::Type(const char* field, const QString& text) {
    QLineEdit* edit = Edit(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The accept button is on only while a change is pending, so this also checks that the editor
// noticed the edit before anything is stored.
void TestSubscriberEditor::Accept() {
    QVERIFY(Button("BtnUpdate")->isEnabled());
    QTest::mouseClick(Button("BtnUpdate"), Qt::LeftButton);
}

void TestSubscriberEditor::opensOnAllSubscribersWithoutWriting() {
    // Taken before the editor opens, so that a write during opening would be found as well.
    const QByteArray before = node_->DatabaseBytes();
    Open(node_->Session());
    // The boards are in numeric order behind the entry for all: as text, 12 would come before 5.
    QCOMPARE(Items(Combo("CmbBRQ")), (QStringList{"Alle", "1", "5", "7", "12"}));
    // Live subscribers of all boards, no dummy and no deleted row, sorted as text; the first one shown.
    QCOMPARE(Items(Combo("CmbUser")), (QStringList{"3995", "3999", "4101", "4102", "4103", "4105", "7999"}));
    QCOMPARE(Combo("CmbUser")->currentText(), QString("3995"));
    ChooseSubscriber("4101");
    QCOMPARE(Edit("EditName")->text(), QString("Meier"));
    QVERIFY(Child<QGroupBox>(editor_.get(), "GroupBoxTln")->title().endsWith("4101"));
    QVERIFY(!Button("BtnUpdate")->isEnabled());
    // Showing rows whose display differs from the table (capability to be upgraded, RNGZ2 "0") and closing
    // writes nothing.
    ChooseSubscriber("4102");
    ChooseBoard("1");
    QTest::mouseClick(Button("BtnCancel"), Qt::LeftButton);
    // Destroyed before the bytes are compared, so that a write made while closing would count too.
    editor_.reset();
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(ui_->Messages().isEmpty());
}

// Each row gives the board, the numbers then offered, the one shown and the board label. The row
// for all boards expects 7999 although 3995 is first in the list, so the editor does not simply
// show the first entry there.
void TestSubscriberEditor::switchesBoards_data() {
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("onBoard");
    QTest::newRow("board 5") << "5" << QStringList{"3995", "4101", "4102"} << "3995"
                             << "5";
    QTest::newRow("board 1") << "1" << QStringList{"3999", "4103", "4105"} << "3999"
                             << "1";
    QTest::newRow("a board without subscribers") << "7" << QStringList{} << ""
                                                 << "";
    // All boards: the registration subscriber, which has no board, is shown.
    QTest::newRow("all") << "Alle" << QStringList{"3995", "3999", "4101", "4102", "4103", "4105", "7999"}
                         << "7999"
                         << "";
}

void TestSubscriberEditor::switchesBoards() {
    QFETCH(QString, board);
    QFETCH(QStringList, numbers);
    QFETCH(QString, shown);
    QFETCH(QString, onBoard);
    Open(node_->Session());
    ChooseBoard("12"); // first away from the board of the case
    ChooseBoard(board);
    QCOMPARE(Items(Combo("CmbUser")), numbers);
    QCOMPARE(Combo("CmbUser")->currentText(), shown);
    QCOMPARE(Label("StaticOnKrmb")->text(), onBoard);
    // Visibility depends on the chosen board, not on the text: board 7 has no subscriber, yet its
    // empty label is visible.
    QCOMPARE(Label("StaticOnKrmb")->isVisible(), board != "Alle");
    // The port is empty in two cases: no subscriber is shown, or it is 7999, which sits on no
    // board.
    QCOMPARE(Label("StaticPort")->text().isEmpty(), shown.isEmpty() || shown == "7999");
    QVERIFY(!Button("BtnUpdate")->isEnabled());
}

// The expected texts are what the editor displays, which may differ from the stored values.
// Cordless PINs appear with eight digits and PBX PINs with four, so short ones gain leading zeros,
// as in 00005555 and 0012.
void TestSubscriberEditor::showsTheValuesOfASubscriber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("cordlessPin");
    QTest::addColumn<QString>("pbxPin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("ptCap");
    QTest::addColumn<QString>("ptCapText");
    QTest::addColumn<QString>("dps");
    QTest::addColumn<QString>("handset");
    QTest::addColumn<QString>("missedCalls");
    QTest::newRow("comfort handset waiting for its capability") << "4101"
                                                                << "00001234"
                                                                << "1234"
                                                                << "Meier"
                                                                << "Master"
                                                                << "999"
                                                                << "Upgrade noch nicht gestartet."
                                                                << "nein"
                                                                << "Komfort"
                                                                << "letzten fünf";
    QTest::newRow("GAP handset with short PINs") << "4102"
                                                 << "00005555"
                                                 << "0012"
                                                 << "Huber"
                                                 << "Master"
                                                 << "000"
                                                 << "Kein Komfort Mobilteil"
                                                 << "nein"
                                                 << "GAP"
                                                 << "keine";
    QTest::newRow("slave with capabilities") << "4105"
                                             << "00004105"
                                             << "4105"
                                             << "Schulz"
                                             << "Slave"
                                             << "3"
                                             << "Unterstützt Dual Mode Softkeys"
                                             << "ja"
                                             << "Standard"
                                             << "keine";
    QTest::newRow("registration subscriber") << "7999"
                                             << ""
                                             << "7999"
                                             << "REGISTRIERTEILNEHMER"
                                             << "ANATE"
                                             << ""
                                             << " "
                                             << "nein"
                                             << "Standard"
                                             << "keine";
}

void TestSubscriberEditor::showsTheValuesOfASubscriber() {
    QFETCH(QString, number);
    QFETCH(QString, cordlessPin);
    QFETCH(QString, pbxPin);
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QString, ptCap);
    QFETCH(QString, ptCapText);
    QFETCH(QString, dps);
    QFETCH(QString, handset);
    QFETCH(QString, missedCalls);
    Open(node_->Session());
    ChooseSubscriber(number);
    QCOMPARE(Edit("edtCPIN")->text(), cordlessPin);
    QCOMPARE(Edit("edtXPin")->text(), pbxPin);
    QCOMPARE(Edit("EditName")->text(), name);
    QCOMPARE(Label("StaticPortOpt")->text(), role);
    QCOMPARE(Label("StaticPtCap")->text(), ptCap);
    QCOMPARE(Label("StaticPtCapXplain")->text(), ptCapText);
    QCOMPARE(Label("StaticDPSCap")->text(), dps);
    QCOMPARE(Combo("CmbHandset")->currentText(), handset);
    QCOMPARE(Combo("CmbMissedCalls")->currentText(), missedCalls);
    // The role text alone marks the registration subscriber and turns the expectations below
    // round: its name and PIN fields are read-only and its type and handset boxes disabled.
    const bool registration = role == "ANATE";
    // The registration subscriber's own fields cannot be edited.
    QCOMPARE(Edit("EditName")->isReadOnly(), registration);
    QCOMPARE(Edit("StaticCordlessPIN")->isReadOnly(), registration);
    QCOMPARE(Combo("RegType")->isEnabled(), !registration);
    QCOMPARE(Combo("CmbHandset")->isEnabled(), !registration);
    if (number == "4101") {
        QCOMPARE(Edit("EditRNGZ2")->text(), QString()); // stored "0"
        QCOMPARE(Edit("StaticCordlessPIN")->text(), QString("4711"));
        QCOMPARE(Combo("RegType")->currentText(), QString("Statisch"));
        QCOMPARE(Edit("EditAuthClass")->text(), QString("3"));
        QCOMPARE(Combo("CmbMissedCalls")->isEnabled(), true);
    }
}

void TestSubscriberEditor::storesAChangeWithItsStatusFlags_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("rowStatus");
    QTest::addColumn<QString>("newRowFlags");
    // A generated subscriber is marked changed; a new one stays new and is stored as new.
    QTest::newRow("generated") << "4101" << 2 << "";
    QTest::newRow("new") << "4102" << 0 << "1";
}

// Changes only the name and then checks everything a store touches: the row, its board, the global
// row and the journal. The two data rows differ in the status the subscriber starts with.
void TestSubscriberEditor::storesAChangeWithItsStatusFlags() {
    QFETCH(QString, number);
    QFETCH(int, rowStatus);
    QFETCH(QString, newRowFlags);
    // The longer PIN this row has in the fixture would make the table check after the store fail
    // and undo the change.
    node_->Exec("UPDATE USER SET Pexon_PIN = '1234' WHERE Rufnummer = '4101'"); // within PIN_LAE
    Open(node_->Session());
    ChooseBoard("5");
    ChooseSubscriber(number);
    Type("EditName", "Neuer Name");
    Accept();
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join(" | ")));
    QCOMPARE(node_->UserField(number, "Name"), QString("Neuer Name"));
    // A generated row ends at 2 and a new one stays at 0; the new one also gets a 1 in the two
    // flag columns below, which stay empty for the generated one.
    QCOMPARE(node_->UserField(number, "Status").toInt(), rowStatus);
    QCOMPARE(node_->UserField(number, "DEREGFLAG"), newRowFlags);
    QCOMPARE(node_->UserField(number, "SECR_PHONE"), newRowFlags);
    // The store marks board 5 with 8 and the global row with 2, whichever kind of subscriber was
    // changed.
    QCOMPARE(node_->Value("SELECT Status FROM KRMB WHERE KRMB = 5").toInt(), 8);
    QCOMPARE(node_->Value("SELECT Status FROM GLOBAL").toInt(), 2);
    QCOMPARE(node_->UserField(number, "TAPRO"), QString("3"));
    QCOMPARE(node_->UserField(number, "BRQ_CAP"), QString("00000"));
    if (number == "4101") {
        // What showing implied is stored with the change: the capability to be upgraded, RNGZ2 without "0".
        QCOMPARE(node_->UserField(number, "PT_CAP"), QString("999"));
        QCOMPARE(node_->UserField(number, "RNGZ2"), QString());
        QCOMPARE(node_->UserField(number, "QMX_PIN").toInt(), 1234);
    }
    // Once stored, nothing is pending, and a plain change of name leaves no journal line.
    QVERIFY(!Button("BtnUpdate")->isEnabled());
    QVERIFY(Journal().isEmpty());
    // Another subscriber of another board is untouched.
    QCOMPARE(node_->Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt(), 1);
}

// An empty message means that the text is not compared and a warning is enough. The PIN 5555
// collides with the one the editor shows as 00005555 for 4102, so the leading zeros make no
// difference to the comparison.
void TestSubscriberEditor::refusalsLeaveTheRowAsItWas_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("cordless PIN of another subscriber")
        << "edtCPIN"
        << "5555"
        << "Die gewählte Cordless PIN wird bereits verwendet.";
    QTest::newRow("PBX PIN of another subscriber") << "edtXPin"
                                                   << "0012"
                                                   << "Die gewählte Pexon PIN wird bereits verwendet.";
    QTest::newRow("PBX PIN of the registration subscriber")
        << "edtXPin"
        << "7999"
        << "Die gewählte Pexon PIN wird bereits verwendet.";
    QTest::newRow("a name that would end the command") << "EditName"
                                                       << "Meier;LOESCH"
                                                       << "";
    QTest::newRow("a name with a quote") << "EditName"
                                         << "Mei\"er"
                                         << "";
}

void TestSubscriberEditor::refusalsLeaveTheRowAsItWas() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Open(node_->Session());
    ChooseSubscriber("4101");
    // Taken after the subscriber is chosen, so the comparison covers only the typing and the
    // refused store.
    const QByteArray before = node_->DatabaseBytes();
    Type(qPrintable(field), text);
    Accept();
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
    QVERIFY(!ui_->Messages().isEmpty());
    if (!message.isEmpty()) QCOMPARE(ui_->Messages().last().text, message);
    QCOMPARE(ui_->Messages().last().kind, MessageKind::Warning);
    // The user stays on the subscriber with the change pending and the field at fault focused.
    QCOMPARE(Combo("CmbUser")->currentText(), QString("4101"));
    QVERIFY(Button("BtnUpdate")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Edit(qPrintable(field))));
}

// Unlike the refusals above, the value typed here is acceptable: the failure comes from another
// subscriber's row after the change has been stored, so the store has to be undone as a whole.
void TestSubscriberEditor::aFailingTableCheckUndoesTheStore() {
    // 4101's stored PBX PIN is longer than PIN_LAE: the PIN check after storing 4102 fails, and 4102 stays
    // as it was.
    Open(node_->Session());
    ChooseBoard("5");
    ChooseSubscriber("4102");
    const QByteArray before = node_->DatabaseBytes();
    Type("EditName", "Neuer Name");
    Accept();
    QVERIFY(!ui_->Messages().isEmpty());
    QCOMPARE(node_->DatabaseBytes(), before);
    QCOMPARE(node_->UserField("4102", "Name"), QString("Huber"));
    // The undo covers the global row too: a store that succeeds would have left 2 here.
    QCOMPARE(node_->Value("SELECT Status FROM GLOBAL").toInt(), 1);
    // The change remains pending, so the user can try again once the other row has been put right.
    QVERIFY(Button("BtnUpdate")->isEnabled());
}

// The board status combines two marks: 8, which a plain change of a subscriber also sets, and one
// for the role. That gives 2 | 8 = 10 for the data port and 256 | 8 = 264 for the trace port.
void TestSubscriberEditor::dataPortRolesWriteTheirJournalTemplates_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataPort");
    QTest::addColumn<QString>("dataNumber");
    QTest::addColumn<QString>("tracePort");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<int>("boardStatus");
    QTest::newRow("base-station data port") << 1 << "BS MAINTENANCE"
                                            << "90"
                                            << "4103"
                                            << "" << QStringList{"T19"} << (2 | 8);
    QTest::newRow("B-channel trace port") << 2 << "MAINTENANCE B-Kanal"
                                          << ""
                                          << ""
                                          << "90" << QStringList{"T174"} << (256 | 8);
}

// Gives subscriber 4103 one of the two roles and checks the board's columns, the names and the
// journal. Only the trace role is then taken back, because the other one locks the subscriber.
void TestSubscriberEditor::dataPortRolesWriteTheirJournalTemplates() {
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, dataPort);
    QFETCH(QString, dataNumber);
    QFETCH(QString, tracePort);
    QFETCH(QStringList, journal);
    QFETCH(int, boardStatus);
    node_->Exec("UPDATE USER SET Pexon_PIN = '1234' WHERE Rufnummer = '4101'");
    // The board's previous data subscriber keeps its row; its maintenance name goes.
    node_->Exec("UPDATE USER SET Name = 'BS MAINTENANCE 2' WHERE Rufnummer = '4105'");
    Open(node_->Session());
    ChooseBoard("1");
    ChooseSubscriber("4103");
    // 4103 is already configured for data, and this is what makes the role box visible.
    QCOMPARE(Combo("CmbStnoConfig")->currentIndex(), 2);
    QVERIFY(Combo("CmbBKanal")->isVisible());
    ChooseItem("CmbBKanal", role);
    // The data port comes with the hint that it can only be deleted afterwards.
    QCOMPARE(ui_->Messages().size(), role == 1 ? 1 : 0);
    // The choice of the role fills in the name at once, before anything is stored.
    QCOMPARE(Edit("EditName")->text(), name);
    Accept();
    QCOMPARE(node_->Value("SELECT BS_DATA_PORT FROM KRMB WHERE KRMB = 1").toString(), dataPort);
    QCOMPARE(node_->Value("SELECT BS_DATA_RUFNR FROM KRMB WHERE KRMB = 1").toString(), dataNumber);
    QCOMPARE(node_->Value("SELECT B_KANAL_PORT FROM KRMB WHERE KRMB = 1").toString(), tracePort);
    QCOMPARE(node_->Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt(), boardStatus);
    QCOMPARE(node_->UserField("4103", "Name"), name);
    // Only the data port role takes the maintenance name from 4105, the previous holder; the trace
    // role leaves it alone.
    QCOMPARE(node_->UserField("4105", "Name").isEmpty(), role == 1);
    QCOMPARE(Journal(), journal);
    if (role == 1) {
        // The base-station data subscriber is locked: it can only be deleted.
        QVERIFY(!Child<QGroupBox>(editor_.get(), "GroupBoxTln")->isEnabled());
        return;
    }
    // Giving the trace role back journals the board's trace port again.
    ChooseItem("CmbBKanal", 0);
    Accept();
    // After the role is given back the column holds 0 and not the empty text it has when the role
    // was never set.
    QCOMPARE(node_->Value("SELECT B_KANAL_PORT FROM KRMB WHERE KRMB = 1").toString(), QString("0"));
    // The journal is appended to, so the trace port's template T174 now stands there twice.
    QCOMPARE(Journal(), journal + journal);
}

// Picks an entry the editor offers but does not support. The box must return to index 0 and the
// accept button stay off, so that the refused choice does not count as a change.
void TestSubscriberEditor::dataServicesNotRealisedAreRefused() {
    Open(node_->Session());
    ChooseSubscriber("4101");
    ChooseItem("CmbStnoConfig", 1);
    QCOMPARE(ui_->Texts(), QStringList{"Static Data im Voice Band ist nicht realisiert."});
    QCOMPARE(Combo("CmbStnoConfig")->currentIndex(), 0);
    QVERIFY(!Button("BtnUpdate")->isEnabled());
}

// The stored name is Meier*, while the editor shows Meier. Finding the star after a no therefore
// proves that the row was not rewritten with the displayed text.
void TestSubscriberEditor::pendingChangesAreAskedAbout_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("yes stores") << int(BtnYes) << "Neuer Name";
    QTest::newRow("no drops") << int(BtnNo) << "Meier*";
}

void TestSubscriberEditor::pendingChangesAreAskedAbout() {
    QFETCH(int, answer);
    QFETCH(QString, stored);
    node_->Exec("UPDATE USER SET Pexon_PIN = '1234' WHERE Rufnummer = '4101'");
    Open(node_->Session());
    ChooseSubscriber("4101");
    Type("EditName", "Neuer Name");
    // Queued before the switch, because the question is asked while the new choice is being
    // handled.
    ui_->AnswerButton(answer);
    ChooseSubscriber("4103");
    QCOMPARE(ui_->Messages().size(), 1);
    QCOMPARE(node_->UserField("4101", "Name"), stored);
    // Both answers let the switch go on; they differ only in whether 4101 is stored first.
    QCOMPARE(Combo("CmbUser")->currentText(), QString("4103"));
    QCOMPARE(Edit("EditName")->text(), QString("Daten"));
}

void TestSubscriberEditor::closingAsksLikeSwitching_data() {
    QTest::addColumn<bool>("escape"); // else "Schließen"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("stillOpen");
    // Two ways of closing times three answers make six rows. Cancel is the one answer that keeps
    // the editor open.
    for (bool escape : {false, true}) {
        const char* how = escape ? "escape" : "close button";
        QTest::addRow("%s, yes stores", how) << escape << int(BtnYes) << "Neuer Name" << false;
        QTest::addRow("%s, no drops", how) << escape << int(BtnNo) << "Meier*" << false;
        QTest::addRow("%s, cancel stays", how) << escape << int(BtnCancel) << "Meier*" << true;
    }
}

// Checks that both ways of closing lead to the same question with the same three buttons, and that
// the answer decides about the row and the window.
void TestSubscriberEditor::closingAsksLikeSwitching() {
    QFETCH(bool, escape);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(bool, stillOpen);
    node_->Exec("UPDATE USER SET Pexon_PIN = '1234' WHERE Rufnummer = '4101'");
    Open(node_->Session());
    ChooseSubscriber("4101");
    Type("EditName", "Neuer Name");
    ui_->AnswerButton(answer);
    // The key goes to the name field, where the user was typing; a line edit leaves Escape to its
    // dialog, which then closes by way of reject.
    if (escape)
        QTest::keyClick(Edit("EditName"), Qt::Key_Escape);
    else
        QTest::mouseClick(Button("BtnCancel"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(), QStringList{"Die Daten wurden geändert. Wollen Sie die Änderung übernehmen?"});
    QCOMPARE(ui_->Messages().first().buttons, int(BtnYes | BtnNo | BtnCancel));
    QCOMPARE(node_->UserField("4101", "Name"), stored);
    QCOMPARE(editor_->isVisible(), stillOpen);
    if (!stillOpen) return;
    // Cancel keeps the typed text in the field while the row still holds the old name.
    QCOMPARE(Edit("EditName")->text(), QString("Neuer Name"));
    // The edit is still pending: the next close asks again.
    ui_->AnswerButton(BtnNo);
    editor_->reject();
    QCOMPARE(ui_->Messages().size(), 2);
    QVERIFY(!editor_->isVisible());
}

void TestSubscriberEditor::aNodeHeldElsewhereOpensReadOnly() {
    HoldingCopy other; // child_globallock, another running copy
    QCOMPARE(other.Ask("open " + node_->NodeDir()), QString("open 1 0"));
    // A second session on the fixture's folder. Its attempt to lock fails because the other copy
    // holds the node, and it falls back to read-only.
    NodeSession session(Program(), 1, "Knoten1", node_->NodeDir());
    QVERIFY(!session.OpenLock());
    QVERIFY(session.ReadOnly());
    // Taken once the session is open, so the comparison covers what the editor does and not the
    // opening of the node.
    const QByteArray before = node_->DatabaseBytes();
    Open(session);
    // Each of these buttons leads to a change of the node, so one left enabled would offer a write
    // without the lock. The button name is given as the failure text.
    for (const char* name : {"BtnUpdate", "btnEinrichten", "btnDelete", "BtnDelUsers", "BtnPtCap",
                             "btnSchablone", "btnCallNumChange", "BtnCordPinChange", "BtnXPinChange"})
        QVERIFY2(!Button(name)->isEnabled(), name);
    QCOMPARE(editor_->windowTitle(), QString("Teilnehmer [schreibgeschützt]"));
    // Changing what would be written at once elsewhere (the handset's capability) and typing leaves the
    // accept button off; switching needs no question.
    Combo("CmbHandset")->setCurrentIndex(2);
    emit Combo("CmbHandset")->activated(2);
    QCOMPARE(Label("StaticPtCap")->text(), QString("000"));
    QTest::keyClicks(Edit("EditName"), "x");
    QVERIFY(!Button("BtnUpdate")->isEnabled());
    // Switches subscriber and board with the typed letter still in the field; a question would
    // show up as a message at the end.
    ChooseSubscriber("4102");
    ChooseBoard("5");
    QTest::mouseClick(Button("BtnCancel"), Qt::LeftButton);
    // Must happen here and not in cleanup: the editor refers to the local session, which is
    // destroyed when this function returns.
    editor_.reset();
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(ui_->Messages().isEmpty());
}

// Starts the editor by the main window's command instead of building it, with the windows the main
// window needs handed over first. They are declared before it and so are destroyed after it.
void TestSubscriberEditor::theMainWindowOpensTheEditor() {
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    QVERIFY(main.IsCommandWired("itmUser"));
    QVERIFY(main.IsCommandWired("BtnUser"));
    QStringList numbers;
    // Queued before the command is triggered, since that returns only after the modal editor is
    // closed. The list of numbers stays empty if a different window, or none, is modal.
    QTimer::singleShot(0, [&numbers] {
        if (auto* editor = qobject_cast<TFormUser*>(QApplication::activeModalWidget())) {
            numbers = Items(Child<QComboBox>(editor, "CmbUser"));
            editor->reject();
        }
    });
    main.Action("itmUser")->trigger();
    // Seven is the number of live subscribers on the fixture node, the same as in the test of
    // opening on all subscribers.
    QCOMPARE(numbers.size(), 7);
}

QTEST_MAIN(TestSubscriberEditor)
#include "tst_subscribereditor.moc"
