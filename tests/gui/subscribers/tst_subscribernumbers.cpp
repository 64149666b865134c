// The subscriber editor's number commands on a fixture node: changing a call number through its dialog, and
// the dial-plan conflicts of virtual numbering when storing and when checking all subscribers.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/generate/TemplateFiles.h"
#include "gui/subscribers/NewCallNumberDialog.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Drives the subscriber editor through its own widgets and then compares the recorded messages,
// the widgets, the node's database and the journal DELTA.ZDV. Where a test alters the node with
// SQL, it does so before Open hands the node's session to the editor; then a subscriber is chosen
// or a button clicked. Answers to a modal dialog have to be queued with AnswerNewNumber before the
// click that opens it, because that click returns only once the dialog has closed. init and
// cleanup give each test and each data row a fresh node, user interface and editor.
class TestSubscriberNumbers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changesACallNumber_data();
    void changesACallNumber();
    void refusedNumbersKeepTheDialogOpen();
    void aTakenNumberChangesNothing();
    void aConflictShowsTheStoredValuesAgain();
    void checkingAllReportsTheFirstConflict();
    void plainConflictsGoToTheErrorList();

private:
    void Open();
    void ChooseSubscriber(const QString& number);
    // Types each text into the new-number dialog and presses OK; the last is cancelled when cancel is set.
    void AnswerNewNumber(const QStringList& texts, bool cancel = false);
    // Nothing is kept between calls, so ask for the lines after the click whose entries are to be
    // checked.
    QStringList Journal() { return StubNode::Lines(node_->NodeFile("DELTA.ZDV")); }
    QComboBox* Combo(const char* name) { return Child<QComboBox>(editor_.get(), name); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(editor_.get(), name); }
    // Board 9 with the block 410 but no link block or deregistration number: only the virtual plan's check
    // sees that 4101 lies in it.
    void BlockOverFourOneZero() {
        // 4101 begins with 410, which is what makes the board's block and the subscriber's number
        // overlap.
        node_->Exec("INSERT INTO KRMB (KRMB, PREFIX, Status) VALUES (9, '410', 0)");
        // The deregistration subscribers carry the name they are made with, which the check leaves out.
        node_->Exec("UPDATE USER SET Name = 'DEREGISTRIERTEILNEHMER' WHERE Port = 152");
        node_->Exec("UPDATE USER SET Pexon_PIN = '1234' WHERE Rufnummer = '4101'"); // within PIN_LAE
        node_->Exec("UPDATE GLOBAL SET VLV_WABE = '3'");
        // This is a flag of the session object, not a database value. The editor gets that same
        // session in Open, and a test can still switch the flag while the editor is open.
        node_->Session().VirtualNumbering = true;
    }

    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormUser> editor_;
    // The edit's maximum length stands between the two as text. A number accepted at the first try
    // therefore leaves just two entries, the caption and "6".
    QStringList dialogLog_; // what the dialog showed: caption, edit text after each refusal
};

void TestSubscriberNumbers::init() {
    node_ = std::make_unique<SubscriberNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    // Qt Test runs all test functions and data rows on one object of this class, so entries of the
    // previous run would otherwise still be in the list.
    dialogLog_.clear();
}

// The editor works on the session of node_ and reports to the user interface, so it goes first and
// the node last, the reverse of the order in which they were made.
void TestSubscriberNumbers::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestSubscriberNumbers::Open() {
    editor_ = std::make_unique<TFormUser>();
    QVERIFY(editor_->OpenNode(node_->Session()));
    editor_->show();
    // Clicks and key presses follow at once, so the window has to be on screen before the test
    // goes on.
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

void TestSubscriberNumbers::ChooseSubscriber(const QString& number) {
    QComboBox* combo = Combo("CmbUser");
    const int index = combo->findText(number);
    QVERIFY2(index >= 0, qPrintable(number));
    combo->setCurrentIndex(index);
    // QComboBox emits activated only when a user picks an entry, not from setCurrentIndex. It is
    // emitted by hand so that the editor reacts as it would to a real choice.
    emit combo->activated(index);
}

void TestSubscriberNumbers::AnswerNewNumber(const QStringList& texts, bool cancel) {
    // The lambda runs later, when the dialog is up and this function has returned. That is why
    // texts and cancel are captured by value.
    WhenModal<TfrmNewCallNum>([this, texts, cancel](TfrmNewCallNum* dialog) {
        auto* edit = Child<QLineEdit>(dialog, "edtNewCallNum");
        dialogLog_ << dialog->windowTitle() << QString::number(edit->maxLength());
        for (int i = 0; i < texts.size(); ++i) {
            edit->setText(texts[i]);
            const bool last = i == texts.size() - 1;
            if (last && cancel) {
                // The last text is already in the edit when Cancel is pressed, so a caller can
                // show that a typed number is dropped.
                QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
                return;
            }
            QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
            // An OK before the last text is expected to be refused, which leaves the dialog open
            // with its edit readable. The last OK should close it, so nothing is logged after that
            // one.
            if (!last) dialogLog_ << edit->text();
        }
    });
}

void TestSubscriberNumbers::changesACallNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("journal"); // the stub template's marker, empty: none
    QTest::newRow("a generated master") << "4101" << QString("T%1").arg(TplTlnmRufnuChange);
    QTest::newRow("a generated slave") << "4105" << QString("T%1").arg(TplTlnsRufnuChange);
    // An empty string stands for no journal line at all. changesACallNumber turns it into an empty
    // list, not into a list holding one empty line.
    QTest::newRow("never generated") << "4102" << QString();
}

void TestSubscriberNumbers::changesACallNumber() {
    QFETCH(QString, number);
    QFETCH(QString, journal);
    // Read under the old number before the change. Finding the same name under 4711 afterwards
    // shows that the subscriber was renumbered and not replaced by a blank one.
    const QString name = node_->UserField(number, "Name");
    Open();
    ChooseSubscriber(number);
    AnswerNewNumber({"4711"});
    QTest::mouseClick(Button("btnCallNumChange"), Qt::LeftButton);
    QCOMPARE(dialogLog_, (QStringList{"Teilnehmerrufnummer ändern", "6"}));
    QCOMPARE(ui_->Texts(), QStringList());
    QCOMPARE(Combo("CmbUser")->currentText(), QString("4711"));
    QVERIFY(Combo("CmbUser")->findText(number) < 0);
    QCOMPARE(editor_->SelectedNumber, QString("4711"));
    // The list keeps its text order.
    QStringList items;
    for (int i = 0; i < Combo("CmbUser")->count(); ++i)
        items << Combo("CmbUser")->itemText(i);
    // If 4711 merely took the place of 4101 it would stand before 4102, and the sorted copy would
    // differ from the list.
    QStringList sorted = items;
    sorted.sort();
    QCOMPARE(items, sorted);
    QCOMPARE(node_->UserField("4711", "Name"), name);
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?", {number}).toInt(), 0);
    QCOMPARE(Journal(), journal.isEmpty() ? QStringList() : QStringList{journal});
}

void TestSubscriberNumbers::refusedNumbersKeepTheDialogOpen() {
    Open();
    ChooseSubscriber("4101");
    // Zeros empty the edit; a letter stays in it; then the dialog is cancelled.
    AnswerNewNumber({"0000", "12a", "4711"}, true);
    // Two refusals give two messages and two log entries. 4711 is a number that changesACallNumber
    // gets accepted, so here only the cancel keeps it out of USER.
    QTest::mouseClick(Button("btnCallNumChange"), Qt::LeftButton);
    QCOMPARE(dialogLog_, (QStringList{"Teilnehmerrufnummer ändern", "6", "", "12a"}));
    QCOMPARE(ui_->Texts(), (QStringList{"Die eingegebene Rufnummer ist ungültig.",
                                        "Die eingegebene Rufnummer ist ungültig."}));
    QCOMPARE(Combo("CmbUser")->currentText(), QString("4101"));
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '4711'").toInt(), 0);
    QVERIFY(Journal().isEmpty());
}

void TestSubscriberNumbers::aTakenNumberChangesNothing() {
    Open();
    ChooseSubscriber("4101");
    // Comparing the bytes of the database catches a write to any table or field, not just one to
    // the call number.
    const QByteArray before = node_->DatabaseBytes();
    AnswerNewNumber({"4102"});
    QTest::mouseClick(Button("btnCallNumChange"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(), QStringList{"Die gewählte Rufnummer ist schon vorhanden."});
    QCOMPARE(ui_->Messages().first().kind, MessageKind::Error);
    QCOMPARE(node_->DatabaseBytes(), before);
    QCOMPARE(Combo("CmbUser")->currentText(), QString("4101"));
    QVERIFY(Journal().isEmpty());
}

void TestSubscriberNumbers::aConflictShowsTheStoredValuesAgain() {
    BlockOverFourOneZero();
    Open();
    ChooseSubscriber("4101");
    auto* name = Child<QLineEdit>(editor_.get(), "EditName");
    // The text on screen is remembered for itself; the stored name is checked separately against
    // USER below.
    const QString shownName = name->text();
    name->setFocus();
    name->selectAll();
    // Key presses emit textEdited, which setText does not, so the change reaches the editor as a
    // user's typing would.
    QTest::keyClicks(name, "Neu");
    QTest::mouseClick(Button("BtnUpdate"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(),
             QStringList{"Überschneidung Teilnehmerrufnummer 4101 und Rufnummernblock 410 vorhanden!"});
    const ScriptedUserInterface::Record& shown = ui_->Messages().first();
    QCOMPARE(shown.kind, MessageKind::Warning);
    QCOMPARE(shown.caption, editor_->windowTitle());
    QCOMPARE(name->text(), shownName);
    QCOMPARE(node_->UserField("4101", "Name"), QString("Meier*"));
    // With the stored values back on screen there is no edit left to store, so the button is off
    // again.
    QVERIFY(!Button("BtnUpdate")->isEnabled());
}

void TestSubscriberNumbers::checkingAllReportsTheFirstConflict() {
    BlockOverFourOneZero();
    Open();
    QTest::mouseClick(Button("BtnCheckAllUsers"), Qt::LeftButton);
    // Only the virtual plan's check runs, and it stops at the first conflict; the PIN checks do not follow.
    QCOMPARE(ui_->Texts(),
             QStringList{"Überschneidung Teilnehmerrufnummer 4101 und Rufnummernblock 410 vorhanden!"});
    // Switched on the session while the editor stays open, so the check has to look at the flag
    // when the button is clicked. Other messages may appear in this second pass; only the block
    // conflict must be absent.
    node_->Session().VirtualNumbering = false;
    ui_->Clear();
    QTest::mouseClick(Button("BtnCheckAllUsers"), Qt::LeftButton);
    QVERIFY2(!ui_->Texts().join('|').contains("Rufnummernblock 410"), qPrintable(ui_->Texts().join('|')));
}

void TestSubscriberNumbers::plainConflictsGoToTheErrorList() {
    // 41 is the beginning of 4101, so the subscriber's number collides with that of the
    // announcement device.
    node_->Exec("UPDATE GLOBAL SET EXT_NR = '41'");
    node_->Exec("UPDATE USER SET Pexon_PIN = '1234' WHERE Rufnummer = '4101'"); // its own PIN passes
    node_->Session().VirtualNumbering = false;
    Open();
    const QString line = "Rufnummer 4101 überschneidet sich mit der Rufnummer des externen Ansagegerätes 41";
    QTest::mouseClick(Button("BtnCheckAllUsers"), Qt::LeftButton);
    QVERIFY(!ui_->Messages().isEmpty());
    const ScriptedUserInterface::Record listed = ui_->Messages().first();
    QVERIFY(listed.list);
    QCOMPARE(listed.caption, editor_->windowTitle());
    // Checking all subscribers can put several lines into one list, so the expected line is looked
    // for among them. Storing a single subscriber further down must give exactly this line and no
    // other.
    QVERIFY2(listed.text.split('\n').contains(line), qPrintable(listed.text));

    // Storing the subscriber runs the same check on its number: listed, nothing stored.
    ui_->Clear();
    ChooseSubscriber("4101");
    auto* name = Child<QLineEdit>(editor_.get(), "EditName");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Neu");
    QTest::mouseClick(Button("BtnUpdate"), Qt::LeftButton);
    QVERIFY(!ui_->Messages().isEmpty());
    QVERIFY2(ui_->Messages().first().list, qPrintable(ui_->Texts().join('|')));
    QCOMPARE(ui_->Messages().first().text, line);
    QCOMPARE(node_->UserField("4101", "Name"), QString("Meier*"));
}

// Supplies main with the QApplication that widgets need. The moc output has to be included after
// it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSubscriberNumbers)
#include "tst_subscribernumbers.moc"
