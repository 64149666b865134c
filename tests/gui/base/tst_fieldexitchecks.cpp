// Field checks on leaving a field: skipped towards the cancel button and named controls and while loading;
// a refusal shown after the focus change, once per turn, with the field focused and selected again.
#include "gui/base/FieldExitChecks.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace cordavo;
using namespace cordavo::test;

// Moves the focus by code through a small dialog and watches when a field's exit check runs and
// how a refusal reaches the user. init() builds the dialog anew before each test and hangs a
// counting check on the first field, so runs_ tells how often leaving it ran that check. The
// table-driven test reads the counter after one focus move, while the refusal test hangs on checks
// that post errors and reads what the scripted user interface was shown.
class TestFieldExitChecks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void leavingRunsTheCheckUnlessSkipped_data();
    void leavingRunsTheCheckUnlessSkipped();
    void aRefusalIsShownOnceAndRefocuses();

private:
    TestEnvironment* env_ = nullptr;
    ScriptedUserInterface* ui_ = nullptr;
    QDialog* dialog_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* second_ = nullptr;
    FieldExitChecks* checks_ = nullptr;
    int runs_ = 0;
};

void TestFieldExitChecks::init() {
    env_ = new TestEnvironment;
    ui_ = new ScriptedUserInterface;
    dialog_ = new QDialog;
    auto* layout = new QVBoxLayout(dialog_);
    first_ = new QLineEdit(dialog_);
    first_->setObjectName("edtFirst");
    second_ = new QLineEdit(dialog_);
    second_->setObjectName("edtSecond");
    for (const char* name : {"BtnCancel", "btnEMC", "BtnOK"}) {
        auto* b = new QPushButton(QString::fromLatin1(name), dialog_);
        b->setObjectName(name);
        layout->addWidget(b);
    }
    layout->addWidget(first_);
    layout->addWidget(second_);
    checks_ = new FieldExitChecks(dialog_);
    runs_ = 0;
    // The skip name is written in lower case although the button is called "btnEMC": the row
    // expecting 0 runs for it holds only if names are matched without regard to case.
    checks_->Watch(first_, [this] { ++runs_; }, {"btnemc"});
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    dialog_->activateWindow();
    // Focus events reach the fields only in an active window, so without this wait the setFocus()
    // calls of the tests could pass without any check running.
    QVERIFY(QTest::qWaitForWindowActive(dialog_));
}

void TestFieldExitChecks::cleanup() {
    // Reverse order of init(): the dialog and its child widgets go while the user interface and
    // the environment still exist.
    delete dialog_;
    delete ui_;
    delete env_;
}

void TestFieldExitChecks::leavingRunsTheCheckUnlessSkipped_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<int>("runs");
    QTest::newRow("another field") << "edtSecond" << false << 1;
    QTest::newRow("the OK button") << "BtnOK" << false << 1;
    QTest::newRow("the cancel button") << "BtnCancel" << false << 0;
    QTest::newRow("a control the field names") << "btnEMC" << false << 0;
    QTest::newRow("while loading") << "edtSecond" << true << 0;
}

void TestFieldExitChecks::leavingRunsTheCheckUnlessSkipped() {
    QFETCH(QString, target);
    QFETCH(bool, suspended);
    QFETCH(int, runs);
    first_->setFocus();
    checks_->Suspended = suspended;
    dialog_->findChild<QWidget*>(target)->setFocus();
    // No events are processed in between, so the check must run inside setFocus() itself: for
    // "another field" runs_ goes from 0 to 1 at once.
    QCOMPARE(runs_, runs);
}

void TestFieldExitChecks::aRefusalIsShownOnceAndRefocuses() {
    // Putting the focus back on the first field means leaving the second one, and this check would
    // then refuse too. Its text must not appear in the list compared below.
    checks_->Watch(second_, [this] { checks_->PostInputError(second_, "second refused"); });
    first_->setFocus();
    first_->setText("300");
    checks_->Watch(first_, [this] {
        checks_->PostInputError(first_, "Nur Werte von 0 bis 255 erlaubt.");
        checks_->PostInputError(second_, "not shown");
    });
    second_->setFocus();
    QVERIFY(ui_->Messages().isEmpty()); // shown only once the focus change is over
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList{"Nur Werte von 0 bis 255 erlaubt."});
    QCOMPARE(ui_->Messages().value(0).kind, MessageKind::Error);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(first_));
    QCOMPARE(first_->selectedText(), QString("300"));
    QVERIFY(!checks_->ErrorPending());
}

QTEST_MAIN(TestFieldExitChecks)
#include "tst_fieldexitchecks.moc"
