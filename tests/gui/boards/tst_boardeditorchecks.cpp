// The board rules in the board editor on a fixture node: a refused field is shown once and gets the focus
// back; OK refuses a position another board has without writing, and a board-wide check that fails keeps
// the dialog open on the board it stopped at.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/boards/BoardEditor.h"
#include "support/BoardNodeFixture.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// QtTest runs the slots below in the order they are declared, with init before and cleanup after
// each one, so no test sees the board data or messages of another.
class TestBoardEditorChecks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void anLtuOutOfRangeIsShownOnceAndRefocused();
    void okWithARepeatedPositionWritesNothing();
    void okStopsOnTheBoardAWholeTableCheckFails();
    void aBlockOfAnotherBoardIsRefusedOnLeaving();
    void theHuntingCodeHintNamesTheCodePlusOne();

private:
    // The helpers from here on are ordinary private methods, so QtTest does not run them as tests.
    // A QVERIFY or QFAIL that fails in one returns from that helper only: the failure is recorded
    // and the calling test goes on.
    void Open();
    void ClickBoard(int krmb);
    void Type(const char* field, const QString& text);
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(editor_.get(), name); }
    int SelectedBoard();

    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormBasestations> editor_;
};

void TestBoardEditorChecks::init() {
    node_ = std::make_unique<BoardNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    // Added before a test calls Open, so the editor is built with the switch in place.
    Program().AddSwitch(Switch::PortsAbove151);
}

// Reverse order of creation: the editor works on the node's session and has to go before the node.
// A test that never called Open leaves editor_ empty, and resetting that does nothing.
void TestBoardEditorChecks::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestBoardEditorChecks::Open() {
    editor_ = std::make_unique<TFormBasestations>();
    QVERIFY(editor_->OpenNode(node_->Session()));
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
    editor_->activateWindow();
    // Being exposed is not enough for these tests: QApplication::focusWidget() is null while no
    // window of the program is active, and the focus comparisons would then fail.
    QVERIFY(QTest::qWaitForWindowActive(editor_.get()));
}

// Finds the row by the number in column 0, so a test does not depend on the grid's order. The
// click goes to the viewport because visualRect gives viewport coordinates and item views take
// their mouse events there.
void TestBoardEditorChecks::ClickBoard(int krmb) {
    QTableWidget* grid = Child<QTableWidget>(editor_.get(), "GridBRQ");
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (!grid->item(r, 0) || grid->item(r, 0)->text() != QString::number(krmb)) continue;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(r, 0)).center());
        QCoreApplication::processEvents();
        return;
    }
    QFAIL("no such board");
}

// Taking the focus is part of the effect: the field that had it is left, which sets off that
// field's check. The old text is then deleted and the new one arrives key by key, as from a user.
void TestBoardEditorChecks::Type(const char* field, const QString& text) {
    QLineEdit* edit = Edit(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// With no current row, currentRow() is -1 and item() gives null; the result is then 0, which
// matches no board of the fixture.
int TestBoardEditorChecks::SelectedBoard() {
    QTableWidget* grid = Child<QTableWidget>(editor_.get(), "GridBRQ");
    const QTableWidgetItem* cell = grid->item(grid->currentRow(), 0);
    return cell ? cell->text().toInt() : 0;
}

void TestBoardEditorChecks::anLtuOutOfRangeIsShownOnceAndRefocused() {
    node_->Exec("UPDATE GLOBAL SET PEXON_VERS = 5"); // LTU 1 to 15
    Open();
    ClickBoard(5);
    Type("EditPos2", "16");
    // Moving on to this field is what leaves EditPos2 with 16, one above the upper limit of 15.
    Type("EditPos3", "0"); // a second refusal in the same turn is not shown
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList{"Lage der Baugruppe (LTU): LTU gültig im Bereich 1...15"});
    QCOMPARE(ui_->Messages().value(0).kind, MessageKind::Error);
    QCOMPARE(QApplication::focusWidget(), Edit("EditPos2"));
    // The refused text comes back selected, so the next key typed replaces it.
    QCOMPARE(Edit("EditPos2")->selectedText(), QString("16"));
    // Clearing the field while typing reports nothing.
    ui_->Clear();
    Edit("EditPos2")->clear();
    QCoreApplication::processEvents();
    QVERIFY(ui_->Messages().isEmpty());
}

void TestBoardEditorChecks::okWithARepeatedPositionWritesNothing() {
    Open();
    ClickBoard(5);
    // Taken after the board was chosen and before anything is typed, so the comparison at the end
    // covers just the edit and OK.
    const QByteArray before = node_->DatabaseBytes();
    Type("EditPos2", "2"); // board 12 sits at 1 - 2 - 1
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnOK"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList{"Lage bereits konfiguriert!"});
    QVERIFY(editor_->isVisible());
    // Rejected is also the result of a dialog nobody has closed yet, so this says OK did not
    // accept; that the dialog is still open is shown by isVisible().
    QCOMPARE(editor_->result(), int(QDialog::Rejected));
    QCOMPARE(editor_->CurrentBoardKey, QString("5"));
    QCOMPARE(SelectedBoard(), 5);
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestBoardEditorChecks::okStopsOnTheBoardAWholeTableCheckFails() {
    // Board 7's deregistration number lies in board 1's base-station block 20 (port 05).
    node_->Exec("UPDATE KRMB SET DEREG_NR = '2005' WHERE KRMB = 7");
    node_->Exec("UPDATE KRMB SET SPREFIX = '41' WHERE KRMB = 200"); // every board has its link block
    Open();
    // No board is clicked here, so the move from board 1 to board 7 can come only from the check
    // that OK runs.
    QCOMPARE(editor_->CurrentBoardKey, QString("1"));
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnOK"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList{"Überschneidung Dereg.Nummer 2005 und Rufnummernblock 20 vorhanden!"});
    QVERIFY(editor_->isVisible());
    QCOMPARE(editor_->CurrentBoardKey, QString("7"));
    QCOMPARE(SelectedBoard(), 7);
    QCOMPARE(Edit("EditDereg")->text(), QString("2005"));
}

void TestBoardEditorChecks::aBlockOfAnotherBoardIsRefusedOnLeaving() {
    Open();
    ClickBoard(5);
    Type("EditPhone1", "100"); // board 7's block
    // Leaving the field starts the check; once the events are processed the focus is back on
    // EditPhone1.
    Edit("EditPos3")->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList{"Rufnummerblock für BS: Rufnummernblock ist schon vergeben!"});
    QCOMPARE(QApplication::focusWidget(), Edit("EditPhone1"));
    // Leaving towards the cancel button checks nothing.
    ui_->Clear();
    // Block 20 is taken as well, by board 1, so the silence that follows is due to where the focus
    // goes and not to the value.
    Type("EditPhone1", "20");
    Child<QPushButton>(editor_.get(), "BtnCancel")->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(ui_->Messages().isEmpty());
}

void TestBoardEditorChecks::theHuntingCodeHintNamesTheCodePlusOne() {
    Open();
    ClickBoard(5);
    QLabel* hint = Child<QLabel>(editor_.get(), "lblHintJT");
    // setText changes the text without leaving the field, so the hint follows each change: 700
    // gives 701, and 7a, which is no number, empties it.
    Edit("EditSAKennZ")->setText("700");
    QCOMPARE(hint->text(), QString("Hint: 701 wird auch für die SA Gruppen verwendet!"));
    Edit("EditSAKennZ")->setText("7a");
    QCOMPARE(hint->text(), QString());
}

// Creates the QApplication that the widgets need and runs the class. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestBoardEditorChecks)
#include "tst_boardeditorchecks.moc"
