// The subscriber dialogs as cordavo3 builds them, offscreen on a fixture node of the older program: the
// shorter "Anrufe speichern" list, a bulk count that is never held against the board's free places, and the
// call number 0 that both programs refuse.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberPins.h"
#include "gui/subscribers/NewCallNumberDialog.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserNewDialog.h"
#include "gui/subscribers/UserTemplates.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Drives the subscriber editor, the templates dialog and the bulk-creation dialog on a node built
// with the older profile, and checks lists, counts and database rows. Each test gets a new node
// with an added board 41, on which the bulk tests work. The editor is opened on the node's session
// and the bulk dialog is built on the editor, so the node must outlive both. Messages go to a
// scripted user interface, where the tests compare them.
class TestOlderSubscribers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void missedCallsListsTheProgramsEntries_data();
    void missedCallsListsTheProgramsEntries();
    void aCountOfNoughtBecomesOne();
    void aBoardThatFillsStopsAtItsLastFreePort();
    void callNumberNoughtIsRefused();

private:
    void Open();
    void Type(QLineEdit* edit, const QString& text);
    static QStringList Items(QComboBox* combo);
    std::unique_ptr<TfrmUserNew> NewDialog();

    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormUser> editor_;
};

// Runs before each test function and each data row, so a test may change board 41 or fill it with
// subscribers without disturbing the next one.
void TestOlderSubscribers::init() {
    node_ = std::make_unique<SubscriberNodeFixture>(BuildProfile::OlderBuild());
    ui_ = std::make_unique<ScriptedUserInterface>();
    Program().AddSwitch(Switch::PortsAbove151);
    Program().RemoveSwitch(Switch::FixedDefaultPins);
    SetRandomPins(Program(), true, true);
    node_->Exec("UPDATE GLOBAL SET BRQ_REGNR = '7999', LCOSS2 = '8', LCOSD1 = '9', LCOSD2 = '10', VBZ = '4', "
                "COS1_DATA = '15', COS2_DATA = '16', BRQ_CONFIG = 1");
    // 104 ports: 16 places for masters and slaves (88..103).
    node_->Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, Status) "
                "VALUES (41, 1, 3, 9, 4, 104, '', 1)");
}

// Takes things down in the reverse order of their creation: the editor was opened on the node's
// session and goes first, the node last. Bulk dialogs are local to their tests and are gone before
// this runs.
void TestOlderSubscribers::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestOlderSubscribers::Open() {
    editor_ = std::make_unique<TFormUser>();
    QVERIFY(editor_->OpenNode(node_->Session()));
    editor_->show();
}

// Sends real key events, so the field reacts to each character as it does to a user. The first key
// replaces the selected old text; with an empty text the old content would stay.
void TestOlderSubscribers::Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QStringList TestOlderSubscribers::Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Opens the editor if the test has not done so and selects board 41 before the dialog is built,
// because the dialog takes the editor it works for. Returns null when ShowForm declines, which the
// callers check before they use the pointer.
std::unique_ptr<TfrmUserNew> TestOlderSubscribers::NewDialog() {
    if (!editor_) Open();
    QComboBox* boards = Child<QComboBox>(editor_.get(), "CmbBRQ");
    boards->setCurrentIndex(boards->findText("41"));
    auto dialog = std::make_unique<TfrmUserNew>(*editor_);
    if (!dialog->ShowForm()) return nullptr;
    dialog->show();
    return dialog;
}

void TestOlderSubscribers::missedCallsListsTheProgramsEntries_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("editor") << "editor";
    QTest::newRow("templates") << "templates";
    QTest::newRow("bulk creation") << "bulk";
}

void TestOlderSubscribers::missedCallsListsTheProgramsEntries() {
    QFETCH(QString, dialog);
    const QStringList six{"keine",
                          "ersten fünf",
                          "letzten fünf",
                          "DTB mit Rufjournal",
                          "DTB ersten fünf Anrufe",
                          "DTB letzten fünf Anrufe"};
    // The three cases share this step, although the templates dialog reads the node by its folder
    // and does not take the editor.
    Open();
    if (dialog == "editor") {
        QCOMPARE(Items(Child<QComboBox>(editor_.get(), "CmbMissedCalls")), six);
    } else if (dialog == "templates") {
        TfrmUserTemplates templates;
        templates.OpenNode(node_->NodeDir(), false);
        templates.show();
        QCoreApplication::processEvents();
        QCOMPARE(Items(Child<QComboBox>(&templates, "CmbMissedCalls")), six);
    } else {
        auto bulk = NewDialog();
        QVERIFY(bulk);
        QCOMPARE(Items(Child<QComboBox>(bulk.get(), "CmbMissedCalls")), six);
    }
}

void TestOlderSubscribers::aCountOfNoughtBecomesOne() {
    auto dialog = NewDialog();
    QVERIFY(dialog);
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "5001");
    // Leaving the field is sent as an event of its own, so the test does not depend on which
    // window is active. The event loop then runs once for whatever the field has queued.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(Child<QLineEdit>(dialog.get(), "edtFrom"), &out);
    QCoreApplication::processEvents();
    Type(Child<QLineEdit>(dialog.get(), "edtAnzahl"), "0");
    // The 0 is turned into 1 while typing, without a message and without the field being left, and
    // the list then holds the start number alone.
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtAnzahl")->text(), QString("1"));
    QCOMPARE(dialog->Numbers(), QStringList{"5001"});
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
}

void TestOlderSubscribers::aBoardThatFillsStopsAtItsLastFreePort() {
    // 240 ports with masters up to 215: seven free ports are left, fewer than the count, which stays.
    node_->Exec("UPDATE KRMB SET Comm_Anz = 240, BRQ_TYPE = 5, DEREG_NR = '3941' WHERE KRMB = 41");
    QStringList rows;
    // Ports 88 to 208 without 152 make 120 rows, numbered 60088 to 60208. With masters up to 215,
    // ports 209 to 215 remain, which is seven; 152 stays without a row and is still not used, or
    // the run would create eight.
    for (int port = 88; port <= 208; ++port)
        if (port != 152) rows << QString("('%1', 41, %2, 1, 1)").arg(60000 + port).arg(port);
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES " + rows.join(','));
    // Counted after the filling rows are in, so that the last check measures what the run itself
    // adds.
    const int before = node_->Value("SELECT COUNT(*) FROM USER WHERE KRMB = 41").toInt();
    auto dialog = NewDialog();
    QVERIFY(dialog);
    Type(Child<QLineEdit>(dialog.get(), "edtFrom"), "5001");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(Child<QLineEdit>(dialog.get(), "edtFrom"), &out);
    QCoreApplication::processEvents();
    Type(Child<QLineEdit>(dialog.get(), "edtAnzahl"), "10");
    // The count stays at 10 and ten numbers are listed although seven ports are free: the shortage
    // shows up in the run, not while typing.
    QCOMPARE(Child<QLineEdit>(dialog.get(), "edtAnzahl")->text(), QString("10"));
    QCOMPARE(dialog->Numbers().size(), 10);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnOK"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(dialog->LastRun().created, 7);
    QCOMPARE(ui_->Texts(), QStringList{"Auf der gewählten Baugruppe wurden jetzt 7 Teilnehmer eingerichtet. "
                                       "Weitere sind nicht möglich."});
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM USER WHERE KRMB = 41").toInt(), before + 7);
}

void TestOlderSubscribers::callNumberNoughtIsRefused() {
    Open();
    QComboBox* users = Child<QComboBox>(editor_.get(), "CmbUser");
    const int index = users->findText("4101");
    QVERIFY(index >= 0);
    users->setCurrentIndex(index);
    // Selecting an index from code does not send activated, the signal of a user's choice, so the
    // test sends it itself.
    emit users->activated(index);
    QString left;
    // Set up before the click, because the click opens a modal dialog and returns only once that
    // is closed. This is also why capturing the local variable by reference works.
    WhenModal<TfrmNewCallNum>([&left](TfrmNewCallNum* dialog) {
        auto* edit = Child<QLineEdit>(dialog, "edtNewCallNum");
        edit->setText("0");
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        left = edit->text();
        // The refused number leaves the dialog open, so it has to be cancelled for the click that
        // opened it to return.
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "btnCallNumChange"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(), QStringList{"Die eingegebene Rufnummer ist ungültig."});
    // The variable is empty from the start, so it is the message compared above that shows the
    // dialog was reached; this check adds that the refused 0 was cleared from the field.
    QCOMPARE(left, QString());
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '0'").toInt(), 0);
}

QTEST_MAIN(TestOlderSubscribers)
#include "tst_oldersubscribers.moc"
