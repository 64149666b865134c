// The bulk creation dialog and the subscriber editor's add, delete, move and dummy commands, offscreen on a
// fixture node: count and range modes, the free capacity of the board, a start number in use, a board that
// fills part-way, the random-PIN warning, the service values shown against those the run stores, and the
// delete buttons with their journal lines.
#include "core/base/ProgramContext.h"
#include "core/db/DummyTable.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberTemplates.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserNewDialog.h"
#include "gui/subscribers/UserTemplates.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Creates subscribers through the bulk dialog and compares three accounts of the same run: what
// the dialog shows, what Numbers and LastRun report, and what the USER table holds. Tests that use
// Dialog keep it non-modal and drive it step by step: Type a start number, Leave the field so that
// its check runs, set a count or an end number, then Ok. Tests that press the editor's own buttons
// queue a zero timer first, since a modal dialog blocks the click. Board 41, inserted by init,
// serves most runs, and some tests enlarge it or fill it beforehand.
class TestUserNew : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theEditorAddsOneSubscriber();
    void missingDefaultsKeepTheDialogClosed();
    void countModeSkipsNumbersInUse();
    void countIsBoundedAndChecked_data();
    void countIsBoundedAndChecked();
    void capacityLowersTheCount();
    void aCountAboveOneRunAndTheBoardAgreesWithWhatIsCreated();
    void rangeModeStopsAtOneRun();
    void aStartNumberInUseIsReplacedFirst();
    void aBoardThatFillsPartWay();
    void derivedPinsOnlyAfterTheWarning_data();
    void derivedPinsOnlyAfterTheWarning();
    void deleteButtonsAskAndJournal_data();
    void deleteButtonsAskAndJournal();
    void deleteAllOfABoard();
    void editTemplatesOpensOnTheChosenOne();
    void shownValuesAreTheCreatedOnes_data();
    void shownValuesAreTheCreatedOnes();

private:
    void Open();
    // A dialog over the editor on board, shown.
    std::unique_ptr<TfrmUserNew> Dialog(const QString& board);
    void Type(QLineEdit* edit, const QString& text);
    void Leave(QLineEdit* edit);
    // Clicks OK and lets the posted checks and the run happen.
    void Ok(TfrmUserNew& dialog);
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node_->Value(sql, params); }
    QStringList Journal() { return StubNode::Lines(node_->NodeFile("DELTA.ZDV")); }
    // Counts masters, slaves and a deregistration subscriber alike, so the figure can grow by more
    // than the number of subscribers a run reports.
    int Rows(int board) { return Value("SELECT COUNT(*) FROM USER WHERE KRMB = ?", {board}).toInt(); }

    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormUser> editor_;
};

void TestUserNew::init() {
    node_ = std::make_unique<SubscriberNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    // These settings live in Program(), not in members that cleanup resets, so they are set again
    // for each test. The confirmed row of derivedPinsOnlyAfterTheWarning, for one, turns random
    // cordless PINs off there.
    Program().AddSwitch(Switch::PortsAbove151);
    Program().RemoveSwitch(Switch::FixedDefaultPins);
    SetRandomPins(Program(), true, true);
    // The dialog opens only when the node's default values are present;
    // missingDefaultsKeepTheDialogClosed empties two of these and gets a refusal. The 4 in VBZ
    // comes back in the values that shownValuesAreTheCreatedOnes expects.
    node_->Exec("UPDATE GLOBAL SET BRQ_REGNR = '7999', LCOSS2 = '8', LCOSD1 = '9', LCOSD2 = '10', VBZ = '4', "
                "COS1_DATA = '15', COS2_DATA = '16', BRQ_CONFIG = 1");
    // A board of its own: 104 ports, 16 places (masters and slaves on 88..103).
    node_->Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, Status) "
                "VALUES (41, 1, 3, 9, 4, 104, '', 1)");
}

// Dialogs are locals of the test functions and are gone by now, so the editor beneath them can be
// destroyed, and after it the user interface and the node.
void TestUserNew::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestUserNew::Open() {
    editor_ = std::make_unique<TFormUser>();
    QVERIFY(editor_->OpenNode(node_->Session()));
    editor_->show();
}

std::unique_ptr<TfrmUserNew> TestUserNew::Dialog(const QString& board) {
    // A test may call Open itself and choose a subscriber first; that editor and its choice are
    // then kept.
    if (!editor_) Open();
    QComboBox* boards = Child<QComboBox>(editor_.get(), "CmbBRQ");
    // The board has to be set before the dialog is built, because the dialog takes its board from
    // the editor. activated is not emitted here, unlike where a test plays a user's choice.
    boards->setCurrentIndex(boards->findText(board));
    auto dialog = std::make_unique<TfrmUserNew>(*editor_);
    // ShowForm can refuse to open, and the caller then gets a null pointer.
    if (!dialog->ShowForm()) return nullptr;
    dialog->show();
    return dialog;
}

// Keys arrive one at a time, so a field passes through "5" and "50" on its way to "500", and
// whatever reacts to a change sees each of these values.
void TestUserNew::Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text); // replaces the selection
}

void TestUserNew::Leave(QLineEdit* edit) {
    QFocusEvent out(QEvent::FocusOut);
    // The event is sent straight to the field, so the check on leaving does not depend on which
    // window holds the focus. sendEvent delivers it before returning, which is why an event on the
    // stack will do; processEvents then runs what the field's handler has posted.
    QApplication::sendEvent(edit, &out);
    QCoreApplication::processEvents();
}

void TestUserNew::Ok(TfrmUserNew& dialog) {
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The second round picks up work that handlers in the first round have posted themselves.
    QCoreApplication::processEvents();
}

void TestUserNew::theEditorAddsOneSubscriber() {
    Open();
    QPushButton* add = Child<QPushButton>(editor_.get(), "btnEinrichten");
    QVERIFY(add->isEnabled());
    Child<QComboBox>(editor_.get(), "CmbBRQ")
        ->setCurrentIndex(Child<QComboBox>(editor_.get(), "CmbBRQ")->findText("41"));
    bool driven = false;
    // The click on the add button does not return while the modal dialog is open. The timer
    // therefore has to be started first and fires inside the dialog's own event loop; capturing by
    // reference is possible because the locals outlive that loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TfrmUserNew*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(Child<QComboBox>(dialog, "CmbBRQ")->currentText(), QString("41"));
        QCOMPARE(Child<QLineEdit>(dialog, "edtAnzahl")->text(), QString("1"));
        QVERIFY(Child<QCheckBox>(dialog, "ChkXPinRandom")->isChecked());
        QVERIFY(Child<QCheckBox>(dialog, "ChkCPinRandom")->isChecked());
        Type(Child<QLineEdit>(dialog, "edtFrom"), "5001");
        Leave(Child<QLineEdit>(dialog, "edtFrom"));
        Ok(*dialog);
        // Set after the last step, so a dialog that never appeared, or a check in the lambda that
        // gave up early, leaves it false.
        driven = true;
    });
    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(driven);
    // One joined string checks board, port, master flag and status together; 88 is the first port
    // for subscribers on board 41. In SQL a NULL in any part makes the whole result NULL, so a
    // missing value fails as well.
    QCOMPARE(Value("SELECT KRMB || '/' || Port || '/' || Master || '/' || Status FROM USER WHERE Rufnummer = "
                   "'5001'")
                 .toString(),
             QString("41/88/1/0"));
    // The editor shows the new subscriber on its board; the next run starts after it.
    QCOMPARE(Child<QComboBox>(editor_.get(), "CmbBRQ")->currentText(), QString("41"));
    QCOMPARE(Child<QComboBox>(editor_.get(), "CmbUser")->currentText(), QString("5001"));
    QCOMPARE(Child<QLabel>(editor_.get(), "StaticPort")->text(), QString("88"));
    QCOMPARE(node_->Session().LastCreatedNumber, QString("5001"));
    auto next = Dialog("41");
    QCOMPARE(Child<QLineEdit>(next.get(), "edtFrom")->text(), QString("5002"));
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
}

void TestUserNew::missingDefaultsKeepTheDialogClosed() {
    node_->Exec("UPDATE GLOBAL SET VBZ = '', LCOSD2 = ''");
    Open();
    bool opened = false;
    QTimer::singleShot(0, this, [&] { opened = QApplication::activeModalWidget() != nullptr; });
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "btnEinrichten"), Qt::LeftButton);
    // Without a dialog there is no nested event loop to fire the timer during the click. It fires
    // here at the latest, while the local variable it writes to still exists.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(ui_->Messages().size(), 1);
    QVERIFY(ui_->Texts().first().startsWith("Bitte geben Sie erst alle Standardwerte vor"));
    // The message lists the missing fields in its own order, LCOSD2 before VBZ, whatever the order
    // in which they were emptied.
    QVERIFY(ui_->Texts().first().endsWith("Es fehlt: LCOSD2 VBZ"));
}

void TestUserNew::countModeSkipsNumbersInUse() {
    // The subscriber sits on board 5 while the run is for board 41: a call number is taken for the
    // whole node, not just for its board.
    node_->AddSubscriber("4712", 5, 120, 1, 1);
    auto dialog = Dialog("41");
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "4711");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    Type(Child<QLineEdit>(dialog.get(), "edtAnzahl"), "5");
    QCOMPARE(dialog->Numbers(), (QStringList{"4711", "4713", "4714", "4715", "4716"}));
    // Five numbers from 4711 would end at 4715, but 4712 is skipped, so the end moves on to 4716.
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtUntil")->text(), QString("4716"));
    Ok(*dialog);
    QCOMPARE(dialog->LastRun().created, 5);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The numbers have a gap but the ports do not: 4713 follows 4711 and gets port 89. The inner
    // query sorts the rows so that the joined text has a fixed order.
    QCOMPARE(
        Value("SELECT group_concat(Rufnummer || ':' || Port, ',') FROM (SELECT * FROM USER WHERE KRMB = 41 "
              "ORDER BY Rufnummer)")
            .toString(),
        QString("4711:88,4713:89,4714:90,4715:91,4716:92"));
    QVERIFY(!Child<QProgressBar>(dialog.get(), "Gauge")->isVisible());
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
}

void TestUserNew::countIsBoundedAndChecked_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("above one run") << "200"
                                   << "127"
                                   << "";
    QTest::newRow("letters") << "x"
                             << "x"
                             << "Der eingegebene Wert ist ungültig";
}

void TestUserNew::countIsBoundedAndChecked() {
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(QString, message);
    // Room for more than one run.
    node_->Exec("UPDATE KRMB SET Comm_Anz = 240, BRQ_TYPE = 5, DEREG_NR = '3941' WHERE KRMB = 41");
    auto dialog = Dialog("41");
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "5001");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    // Three digits must fit, or 200 would be cut before the check sees it. setText then hands the
    // value over in one step, without 2 and 20 in between, and also gets the letter into the
    // field.
    Child<QLineEdit>(dialog.get(), "edtAnzahl")->setMaxLength(3);
    Child<QLineEdit>(dialog.get(), "edtAnzahl")->setText(typed);
    // The cut from 200 to 127 is the limit of one run and comes without a message; a count cut for
    // lack of room on the board is announced, as capacityLowersTheCount shows. A letter stays in
    // the field as typed.
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtAnzahl")->text(), count);
    if (message.isEmpty()) {
        QCOMPARE(dialog->Numbers().size(), 127);
        QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
    } else {
        QCOMPARE(ui_->Texts().last(), message);
        // With no usable count the dialog falls back to the start number alone.
        QCOMPARE(dialog->Numbers(), QStringList{"5001"});
    }
}

void TestUserNew::capacityLowersTheCount() {
    // Twelve subscribers on eight ports: 6000 to 6007 are masters on 88 to 95, and 6008 to 6011
    // are slaves on 88 to 91. Slaves use up places too, so 16 less 12 leaves 4.
    for (int i = 0; i < 12; ++i)
        node_->AddSubscriber(QString::number(6000 + i), 41, 88 + i % 8, i < 8 ? 1 : 0, 1);
    auto dialog = Dialog("41");
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "5001");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    Type(Child<QLineEdit>(dialog.get(), "edtAnzahl"), "10");
    // The "1" typed on the way to "10" still fits, so the first message belongs to the complete
    // count.
    QCOMPARE(ui_->Texts().first(),
             QString("The number of subscribers to be added exceeds the total amount of "
                     "allowed subscribers for this module. Value decreased to the maximum "
                     "free ports.\nAnzahl der einzurichtenden Teilnehmer: 4"));
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtAnzahl")->text(), QString("4"));
    QCOMPARE(dialog->Numbers().size(), 4);
    ui_->Clear();
    Ok(*dialog);
    QCOMPARE(dialog->LastRun().created, 4);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(Rows(41), 16);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
}

void TestUserNew::aCountAboveOneRunAndTheBoardAgreesWithWhatIsCreated() {
    // 216 ports: masters on 88..215 but the deregistration port 152; twenty of them are taken.
    node_->Exec("UPDATE KRMB SET Comm_Anz = 216, BRQ_TYPE = 5, DEREG_NR = '3941' WHERE KRMB = 41");
    // These take 5001 to 5020, so the start number typed below is itself in use. Leaving its field
    // may already bring a message about that, which is why the messages are cleared before the
    // count is typed.
    for (int i = 0; i < 20; ++i)
        node_->AddSubscriber(QString::number(5001 + i), 41, 88 + i, 1, 1);
    const int before = Rows(41);
    auto dialog = Dialog("41");
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "5001");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    ui_->Clear();
    Type(Child<QLineEdit>(dialog.get(), "edtAnzahl"), "500");
    // One message, saying how many will be created; the count and the numbers say the same.
    QCOMPARE(ui_->Messages().size(), 1);
    // The test reads the count from the dialog instead of naming a figure, then holds the message,
    // the numbers, the run and the table to it.
    const QString count = Child<QLineEdit>(dialog.get(), "edtAnzahl")->text();
    QVERIFY2(ui_->Texts().first().endsWith("Anzahl der einzurichtenden Teilnehmer: " + count),
             qPrintable(ui_->Texts().first()));
    QCOMPARE(dialog->Numbers().size(), count.toInt());
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtUntil")->text(), dialog->Numbers().last());
    ui_->Clear();
    Ok(*dialog);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
    QCOMPARE(dialog->LastRun().created, count.toInt());
    // Port 152 is left out because a deregistration subscriber there belongs to neither the twenty
    // nor the run. The total below can include it and is therefore checked only as a lower bound.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE KRMB = 41 AND Port <> 152").toInt(), 20 + count.toInt());
    QVERIFY(Rows(41) >= before + count.toInt());
}

void TestUserNew::rangeModeStopsAtOneRun() {
    auto dialog = Dialog("1");
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "4700");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    // Range mode swaps the roles of the two fields: the end number is typed and the count follows
    // from it.
    QTest::mouseClick(Child<QRadioButton>(dialog.get(), "rbRange"), Qt::LeftButton);
    QVERIFY(Child<QLineEdit>(dialog.get(), "edtUntil")->isEnabled());
    QVERIFY(!Child<QLineEdit>(dialog.get(), "edtAnzahl")->isEnabled());
    // 4700 to 4999 are 300 numbers, more than the 127 of one run.
    Type(Child<QLineEdit>(dialog.get(), "edtUntil"), "4999");
    Leave(Child<QLineEdit>(dialog.get(), "edtUntil"));
    QCoreApplication::processEvents();
    QCOMPARE(dialog->Numbers().size(), 127);
    QVERIFY2(ui_->Texts().last().startsWith("Der eingegebene Rufnummernbereich überschreitet die Anzahl "
                                            "hinzufügbarer Teilnehmer (ohne DEREG): "),
             qPrintable(ui_->Texts().join('|')));
    // A range within one run.
    ui_->Clear();
    Type(Child<QLineEdit>(dialog.get(), "edtUntil"), "4709");
    Leave(Child<QLineEdit>(dialog.get(), "edtUntil"));
    QCoreApplication::processEvents();
    // Both ends belong to the range: 4700 to 4709 makes ten.
    QCOMPARE(dialog->Numbers().size(), 10);
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtAnzahl")->text(), QString("10"));
    Ok(*dialog);
    QCOMPARE(dialog->LastRun().created, 10);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
}

void TestUserNew::aStartNumberInUseIsReplacedFirst() {
    auto dialog = Dialog("41");
    Child<QLineEdit>(dialog.get(), "edtFrom")->setText("4101"); // edited without leaving the field
    // setText emits no textEdited, so the mark for an edited start number is set by hand.
    dialog->StartNumberEdited = true;
    Ok(*dialog);
    QCOMPARE(ui_->Texts(), QStringList{"Die Rufnummer ist belegt, es wird die nächste freie angezeigt."});
    // 4101 to 4103 are taken on the fixture node, which makes 4104 the next free number.
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtFrom")->text(), QString("4104"));
    QCOMPARE(Rows(41), 0);
    QVERIFY(dialog->result() != int(QDialog::Accepted));
    ui_->Clear();
    // The first OK only replaced the number and created nothing, so the user can see the new one.
    // The second accepts it and runs.
    Ok(*dialog);
    QCOMPARE(Value("SELECT KRMB FROM USER WHERE Rufnummer = '4104'").toInt(), 41);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestUserNew::aBoardThatFillsPartWay() {
    // More ports than masters can use (up to 215, no slaves): the count passes, the board fills after seven.
    node_->Exec("UPDATE KRMB SET Comm_Anz = 240, BRQ_TYPE = 5, DEREG_NR = '3941' WHERE KRMB = 41");
    QStringList rows;
    // 88 to 208 are 121 ports, less 152 makes 120 masters. Only 209 to 215 stay free, which are
    // the seven that the run can fill. The call numbers 60088 to 60208 keep clear of the run's
    // own, which start at 5001.
    for (int port = 88; port <= 208; ++port)
        if (port != 152) rows << QString("('%1', 41, %2, 1, 1)").arg(60000 + port).arg(port);
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES " + rows.join(','));
    auto dialog = Dialog("41");
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "5001");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    Type(Child<QLineEdit>(dialog.get(), "edtAnzahl"), "10");
    QCOMPARE(dialog->Numbers().size(), 10);
    Ok(*dialog);
    QCOMPARE(dialog->LastRun().created, 7);
    QCOMPARE(ui_->Texts(), QStringList{"Auf der gewählten Baugruppe wurden jetzt 7 Teilnehmer eingerichtet. "
                                       "Weitere sind nicht möglich."});
    // A run that stops part-way keeps the dialog open and does not count as accepted, although its
    // seven subscribers stay.
    QVERIFY(dialog->result() != int(QDialog::Accepted));
    QVERIFY(dialog->isVisible());
    // The seven are whole subscribers; the node is marked changed.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE KRMB = 41 AND Rufnummer BETWEEN '5001' AND '5007' AND "
                   "QMX_PIN > 0 AND Port BETWEEN 209 AND 215")
                 .toInt(),
             7);
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt() & 2, 2);
    // No last number is remembered after an incomplete run, whereas the complete one in
    // theEditorAddsOneSubscriber leaves 5001.
    QVERIFY(node_->Session().LastCreatedNumber.isEmpty());
}

void TestUserNew::derivedPinsOnlyAfterTheWarning_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("random");
    QTest::newRow("cancelled") << int(BtnCancel) << true;
    QTest::newRow("confirmed") << int(BtnOk) << false;
}

void TestUserNew::derivedPinsOnlyAfterTheWarning() {
    QFETCH(int, answer);
    QFETCH(bool, random);
    auto dialog = Dialog("41");
    // The answer must be waiting before the click, because the warning is raised while the click
    // is being handled. Cancel leaves the box ticked, OK lets it go off.
    ui_->AnswerButton(answer);
    QTest::mouseClick(Child<QCheckBox>(dialog.get(), "ChkCPinRandom"), Qt::LeftButton);
    QCOMPARE(Child<QCheckBox>(dialog.get(), "ChkCPinRandom")->isChecked(), random);
    QVERIFY(ui_->Texts().first().startsWith("Zur Wahrung der Zugriffssicherheit"));
    ui_->Clear();
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "512345");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    Ok(*dialog);
    QCOMPARE(dialog->LastRun().created, 1);
    // The choice for cordless PINs reaches Program() with the run; the one for PBX PINs, which was
    // not touched, has to stay random.
    QCOMPARE(RandomCordlessPins(Program()), random);
    QCOMPARE(RandomPbxPins(Program()), true);
    const QString pin = Value("SELECT QMX_PIN FROM USER WHERE Rufnummer = '512345'").toString();
    // A derived PIN is the call number itself, here 512345. A random one has no expected value, so
    // only the confirmed row can be compared.
    if (!random) QCOMPARE(pin, QString("512345"));
}

void TestUserNew::deleteButtonsAskAndJournal_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("master, confirmed") << "4101" << int(BtnYes) << QStringList{"T46", "T68"} << "4102";
    QTest::newRow("master, not confirmed") << "4101" << int(BtnNo) << QStringList{} << "4101";
    QTest::newRow("slave, confirmed") << "4105" << int(BtnYes) << QStringList{"T50", "T68"} << "4103";
    // -1 means that no question is expected, so the test queues no answer. The button is enabled
    // for this subscriber too, and the refusal comes as a message.
    QTest::newRow("registration subscriber: refused") << "7999" << -1 << QStringList{} << "7999";
}

void TestUserNew::deleteButtonsAskAndJournal() {
    QFETCH(QString, number);
    QFETCH(int, answer);
    QFETCH(QStringList, journal);
    QFETCH(QString, shownAfter);
    Open();
    QComboBox* users = Child<QComboBox>(editor_.get(), "CmbUser");
    users->setCurrentIndex(users->findText(number));
    emit users->activated(users->currentIndex());
    QVERIFY(Child<QPushButton>(editor_.get(), "btnDelete")->isEnabled());
    if (answer >= 0) ui_->AnswerButton(answer);
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "btnDelete"), Qt::LeftButton);
    QCOMPARE(ui_->Messages().first().caption, QString("Teilnehmer löschen"));
    QCOMPARE(StubNode::Lines(node_->NodeFile("DELTA.ZDV")), journal);
    QCOMPARE(users->currentText(), shownAfter);
    // An empty journal and a number still in the list go together: a subscriber that was not
    // deleted must leave no journal line, and one that was must be gone from the list.
    QCOMPARE(users->findText(number) >= 0, journal.isEmpty());
}

void TestUserNew::deleteAllOfABoard() {
    Open();
    QComboBox* boards = Child<QComboBox>(editor_.get(), "CmbBRQ");
    boards->setCurrentIndex(boards->findText("1"));
    // Emitted by hand, as setCurrentIndex does not do it, so that the editor turns to board 1
    // before everything on it is deleted.
    emit boards->activated(boards->currentIndex());
    ui_->AnswerButton(BtnYes);
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnDelUsers"), Qt::LeftButton);
    QCOMPARE(ui_->Texts().first(),
             QString("Sind Sie sicher, dass Sie alle Teilnehmer auf Baugruppe 1 löschen wollen?"));
    // No is the default, so pressing Enter at the question does not delete a whole board.
    QCOMPARE(ui_->Messages().first().defaultButton, int(BtnNo));
    // 3999 and 4103; the slave 4105 has no master to go with.
    QCOMPARE(Journal(), (QStringList{"T46", "T68", "T46", "T68", "T64"}));
    // With a board chosen the list holds that board's subscribers only, so it is empty although
    // other boards still have some.
    QCOMPARE(Child<QComboBox>(editor_.get(), "CmbUser")->count(), 0);
    QVERIFY(!Child<QPushButton>(editor_.get(), "btnDelete")->isEnabled());
}

// "Bearbeiten" opens the template dialog on the chosen template, and the list then shows the template the
// dialog showed last; it is off while the current subscriber is the source.
void TestUserNew::editTemplatesOpensOnTheChosenOne() {
    auto dialog = Dialog("41");
    QVERIFY(dialog);
    auto* list = Child<QComboBox>(dialog.get(), "CmbSchablone");
    auto* edit = Child<QPushButton>(dialog.get(), "btnEditTemplates");
    QVERIFY(list->count() >= 2);
    QVERIFY(edit->isEnabled());
    // The second entry is chosen because a dialog that simply opened on its first template would
    // otherwise pass unnoticed.
    list->setCurrentIndex(1);
    const QString chosen = list->currentText();
    const QString other = list->itemText(0);
    QString openedOn;
    QTimer::singleShot(0, this, [&] {
        auto* templates = qobject_cast<TfrmUserTemplates*>(QApplication::activeModalWidget());
        // Leaving early keeps openedOn empty, and the comparison with the chosen name after the
        // click then fails.
        if (!templates) return;
        auto* shown = Child<QComboBox>(templates, "CmbTemplate");
        openedOn = shown->currentText();
        shown->setCurrentIndex(shown->findText(other));
        emit shown->activated(shown->currentIndex());
        // Even a dialog closed by reject hands its last shown template back to the list.
        templates->reject();
    });
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(openedOn, chosen);
    QCOMPARE(list->currentText(), other);

    auto* fromCurrent = Child<QCheckBox>(dialog.get(), "ChkNoTemplate");
    if (fromCurrent->isEnabled()) {
        // Ticking the box makes the current subscriber the source and turns the edit button off;
        // the second click has to bring it back.
        fromCurrent->click();
        QVERIFY(!edit->isEnabled());
        fromCurrent->click();
        QVERIFY(edit->isEnabled());
    }
}

// The service values the dialog shows for its source are the ones the created subscriber holds; each row is
// a source whose values a reading of its own in the dialog used to show differently.
void TestUserNew::shownValuesAreTheCreatedOnes_data() {
    QTest::addColumn<QString>("templateValues"); // set on the first template; empty: the current subscriber
    QTest::addColumn<QString>("nodeChange");
    // The first row reads voice/1/2/0/5/4/ as handset 1, missed calls 2, authority class 0 for the
    // NULL, COS1 5, VBZ 4 and no RNGZ2.
    QTest::addColumn<QString>("values"); // service(/handset)/missed calls/authority class/COS1/VBZ/RNGZ2

    QTest::newRow("template without authority class")
        << "HandSet = 1, STORECALL = 2, PP_AuthorityClass = NULL"
        << ""
        << "voice/1/2/0/5/4/";
    // The template asks for data, but the node has it switched off, so the subscriber becomes a
    // voice one with the template's handset 1.
    QTest::newRow("data template while data subscribers are off")
        << "User_MDC_Config = 2, HandSet = 1, STORECALL = 2, PP_AuthorityClass = 1"
        << "UPDATE GLOBAL SET MDC_Global_Switch = 0"
        << "voice/1/2/1/5/4/";
    // STORECALL is 2 in the template, yet handset 2 gives 0 for missed calls in the dialog and in
    // the table.
    QTest::newRow("missed calls of a handset other than comfort")
        << "HandSet = 2, STORECALL = 2, PP_AuthorityClass = 1, RNGZ2 = 7"
        << ""
        << "voice/2/0/1/5/4/7";
    QTest::newRow("data template") << "User_MDC_Config = 2, HandSet = 3, PP_AuthorityClass = 1"
                                   << ""
                                   << "data2/0/1/5/4/";
    // Without a VBZ of its own the subscriber's COS1 and RNGZ2 are passed over as well: 55 becomes
    // 5 and 9 becomes empty. Its authority class 3 is still used.
    QTest::newRow("current subscriber without VBZ: the node's defaults")
        << ""
        << "UPDATE USER SET COS1 = '55', VBZ = NULL, RNGZ2 = '9' WHERE Rufnummer = '4101'"
        << "voice/1/0/3/5/4/";
}

void TestUserNew::shownValuesAreTheCreatedOnes() {
    QFETCH(QString, templateValues);
    QFETCH(QString, nodeChange);
    QFETCH(QString, values);
    {
        // The connection lasts for this block only, so it is gone before the SQL below and the
        // editor use the node. The table has to exist before it can be filled.
        FolderDatabase db(node_->NodeDir());
        CreateUserTemplIfNotExist(db);
        FillWithDefaultTemplateIfEmpty(db);
    }
    // The lowest ID is the template at index 0 of the dialog's list, the one selected on opening,
    // so the test need not pick it.
    if (!templateValues.isEmpty())
        node_->Exec("UPDATE UserTempl SET " + templateValues + " WHERE ID = (SELECT MIN(ID) FROM UserTempl)");
    if (!nodeChange.isEmpty()) node_->Exec(nodeChange);
    Open();
    QComboBox* users = Child<QComboBox>(editor_.get(), "CmbUser");
    // 4101 is made the current subscriber in all rows, though only a row without template values
    // uses it as the source. Dialog finds the editor already open and keeps it.
    users->setCurrentIndex(users->findText("4101"));
    emit users->activated(users->currentIndex());
    auto dialog = Dialog("41");
    QVERIFY(dialog);
    if (templateValues.isEmpty())
        Child<QCheckBox>(dialog.get(), "ChkNoTemplate")->click();
    else
        QCOMPARE(Child<QComboBox>(dialog.get(), "CmbSchablone")->currentIndex(), 0);

    // The label tells which service the dialog shows, and that decides which list is read: the
    // data configuration or the handset.
    const bool data = Child<QLabel>(dialog.get(), "StaticMTTypDaten")->isVisibleTo(dialog.get());
    const QString service =
        data ? "data" + QString::number(Child<QComboBox>(dialog.get(), "CmbStnoConfigNew")->currentIndex())
             : "voice/" + QString::number(Child<QComboBox>(dialog.get(), "CmbHandset")->currentIndex());
    auto text = [&dialog](const char* edit) { return Child<QLineEdit>(dialog.get(), edit)->text(); };
    const QString shown =
        QStringList{service,
                    QString::number(Child<QComboBox>(dialog.get(), "CmbMissedCalls")->currentIndex()),
                    text("EditAuthClass"),
                    text("EditCOS1"),
                    text("EditVBZ"),
                    text("EditRNGZ2")}
            .join('/');
    // The string from the widgets and the one that the query below builds from USER follow the
    // same pattern. One expected value thus checks both, and a difference between dialog and run
    // cannot go unnoticed.
    QCOMPARE(shown, values);

    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "5001");
    Leave(Child<QLineEdit>(dialog.get(), "edtFrom"));
    Ok(*dialog);
    QCOMPARE(dialog->LastRun().created, 1);
    // An empty missed-calls list and an RNGZ2 of 0 both mean none.
    QCOMPARE(Value("SELECT CASE WHEN User_MDC_Config > 0 THEN 'data' || User_MDC_Config ELSE 'voice/' || "
                   "Handset END || '/' || COALESCE(MCL_DTB, 0) || '/' || PP_AuthorityClass || '/' || COS1 || "
                   "'/' || VBZ || '/' || CASE WHEN RNGZ2 = '0' THEN '' ELSE COALESCE(RNGZ2, '') END "
                   "FROM USER WHERE Rufnummer = '5001'")
                 .toString(),
             values);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
}

// Defines a main of its own, as tst_subscribernumbers.cpp also does, so the two have to be built
// as separate test programs.
QTEST_MAIN(TestUserNew)
#include "tst_usernew.moc"
