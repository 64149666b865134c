// The two dialogs of a subscriber move: the target board (OK only while a listed board is selected, a typed
// board selects its item) and the dummy block (edits keep valid call numbers only).
#include "core/base/ProgramContext.h"
#include "gui/boards/DummyBlockDialog.h"
#include "gui/boards/MoveTargetDialog.h"
#include "support/Controls.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

// Drives the move dialogs through their widgets, looked up by object name, and checks what the
// dialogs then hold or return. The two data-driven tests build a dialog themselves and set text in
// its fields. The other two call Choose and Ask, which return only after their dialog has closed,
// so each queues a zero timer first whose lambda finds the open dialog and clicks a button in it.
// Each test creates its TestEnvironment before any dialog, and no state passes between tests.
class TestMoveDialogs : public QObject {
    Q_OBJECT
private slots:
    void typedBoardSelectsItsItem_data();
    void typedBoardSelectsItsItem();
    void chooseReturnsTheSelectedBoard();
    void blockEditsKeepCallNumbers_data();
    void blockEditsKeepCallNumbers();
    void blockIsStoredByOk();
};

void TestMoveDialogs::typedBoardSelectsItsItem_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::newRow("a listed board") << "7" << true;
    QTest::newRow("a board not listed") << "8" << false;
    // "1" begins the listed "12", so this row shows that a mere prefix neither selects an item nor
    // enables OK.
    QTest::newRow("part of a board") << "1" << false;
}

void TestMoveDialogs::typedBoardSelectsItsItem() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    TestEnvironment env;
    TfrmToKRMB dialog;
    dialog.SetBoards({"5", "7", "12"});
    dialog.show();
    QVERIFY(!Child<QPushButton>(&dialog, "btnOK")->isEnabled());
    auto* combo = Child<QComboBox>(&dialog, "cbxKRMB");
    combo->lineEdit()->setText(typed);
    QTRY_COMPARE(Child<QPushButton>(&dialog, "btnOK")->isEnabled(), ok);
    QCOMPARE(dialog.Chosen(), ok ? typed : QString());
    // The typed text has to survive the lookup: "1" must not be completed to "12", nor "8" be
    // cleared for having no item.
    QCOMPARE(combo->currentText(), typed);
}

void TestMoveDialogs::chooseReturnsTheSelectedBoard() {
    TestEnvironment env;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmToKRMB*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Umzug nach KRMB"));
        auto* combo = Child<QComboBox>(dialog, "cbxKRMB");
        combo->setCurrentIndex(1);
        // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the test
        // emits it by hand.
        emit combo->activated(1);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    QCOMPARE(TfrmToKRMB::Choose(nullptr, {"5", "7"}), std::optional<QString>("7"));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmToKRMB*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    // Cancel yields an empty optional, which differs from one that holds an empty string.
    QCOMPARE(TfrmToKRMB::Choose(nullptr, {"5", "7"}), std::optional<QString>());
}

void TestMoveDialogs::blockEditsKeepCallNumbers_data() {
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << false << "4711"
                            << "4711";
    // One wrong character drops the whole text; it is not cut down to "47".
    QTest::newRow("a letter") << false << "47a"
                              << "";
    QTest::newRow("seven digits") << false << "1234567"
                                  << "";
    QTest::newRow("seven digits, virtual numbering") << true << "1234567"
                                                     << "1234567";
}

void TestMoveDialogs::blockEditsKeepCallNumbers() {
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TestEnvironment env;
    TfrmSetDummyBlock dialog(virtualNumbering);
    for (const char* name : {"edtVon", "edtBis"}) {
        auto* edit = Child<QLineEdit>(&dialog, name);
        edit->setText(typed);
        QCOMPARE(edit->text(), kept);
    }
}

void TestMoveDialogs::blockIsStoredByOk() {
    TestEnvironment env;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmSetDummyBlock*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        Child<QLineEdit>(dialog, "edtVon")->setText("9000");
        Child<QLineEdit>(dialog, "edtBis")->setText("9009");
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    const auto block = TfrmSetDummyBlock::Ask(nullptr, false);
    // Leaves the test on an empty result, before the lines below dereference it.
    QVERIFY(block);
    QCOMPARE(block->first, QString("9000"));
    QCOMPARE(block->second, QString("9009"));
}

QTEST_MAIN(TestMoveDialogs)
#include "tst_movedialogs.moc"
