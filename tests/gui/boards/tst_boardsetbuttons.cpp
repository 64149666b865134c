// The board editor's board buttons on a fixture node: a new board through the number dialog (which keeps the
// user until the number passes), deleting a board, and giving one a new number; the grid follows each.
#include "core/base/ProgramContext.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/NewModuleDialog.h"
#include "support/BoardNodeFixture.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Reads column 0 from top to bottom. A row without an item gives an empty string, so the list is
// as long as the grid and a stray row shows up in a comparison.
QStringList Boards(QTableWidget* grid) {
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << (grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
    return cells;
}

// Answers the number dialog once it is up: each number is typed and OK clicked; the dialog must still be open
// for the next one (it refused the one before). cancel: Cancel after the last number. What was seen is kept.
struct DialogScript {
    explicit DialogScript(QStringList typed, bool cancelAfter = false)
        : numbers(std::move(typed)), cancel(cancelAfter) {}
    QStringList numbers;
    bool cancel = false;
    // Stays empty when the dialog never came up, so comparing it also proves that the button
    // opened the number dialog.
    QStringList captions;
    // One entry for each number typed: true when the dialog refused it and stayed, false when it
    // closed.
    QList<bool> stayedOpen;
    // Call this before the click that opens the dialog, since that click returns only after the
    // dialog has closed; the timer fires inside the dialog's own event loop. The lambda keeps
    // this, so the script must live until then.
    void Arm() {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<TFormNewModule*>(QApplication::activeModalWidget());
            if (!dialog) return;
            captions << dialog->windowTitle();
            // The loop does not stop when the dialog closes, so a number that will be accepted
            // belongs at the end of the list.
            for (const QString& number : numbers) {
                Child<QLineEdit>(dialog, "EditNewModule")->setText(number);
                QTest::mouseClick(Child<QPushButton>(dialog, "BtnOK"), Qt::LeftButton);
                stayedOpen << dialog->isVisible();
            }
            // Without this a dialog that refused its last number would stay open and the test
            // would never get past its click.
            if (cancel && dialog->isVisible())
                QTest::mouseClick(Child<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
        });
    }
};

} // namespace

class TestBoardSetButtons : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newBoardThroughTheNumberDialog();
    void refusedNumbersKeepTheDialogOpen();
    void deleteTakesTheBoardFromTheGrid();
    void renumberShowsTheBoardUnderItsNewNumber();

private:
    void Open();
    void ClickBoard(int krmb);
    // For a button that opens a modal dialog this returns only when the dialog is closed, so what
    // it changed can be compared right after the call.
    void Click(const char* button) {
        QTest::mouseClick(Child<QPushButton>(editor_.get(), button), Qt::LeftButton);
    }
    QTableWidget* Grid() { return Child<QTableWidget>(editor_.get(), "GridBRQ"); }

    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormBasestations> editor_;
};

void TestBoardSetButtons::init() {
    node_ = std::make_unique<BoardNodeFixture>();
    // Written before Open, so the editor already meets the node with this value.
    node_->Exec("UPDATE GLOBAL SET TAPRO = '1'");
    ui_ = std::make_unique<ScriptedUserInterface>();
    Program().AddSwitch(Switch::PortsAbove151);
}

void TestBoardSetButtons::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

// Waiting for exposure is enough here, since these tests compare the grid, the database and
// messages and not the focus.
void TestBoardSetButtons::Open() {
    editor_ = std::make_unique<TFormBasestations>();
    QVERIFY(editor_->OpenNode(node_->Session()));
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

void TestBoardSetButtons::ClickBoard(int krmb) {
    QTableWidget* grid = Grid();
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == QString::number(krmb)) row = r;
    // Stops here when the board is missing; with row -1 the click would go to an empty rectangle.
    QVERIFY(row >= 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(row, 0)).center());
    QCoreApplication::processEvents();
}

void TestBoardSetButtons::newBoardThroughTheNumberDialog() {
    Open();
    QVERIFY(Child<QPushButton>(editor_.get(), "BtnNewBRQ")->isEnabled());
    DialogScript script({"17"});
    script.Arm();
    Click("BtnNewBRQ");
    QCOMPARE(script.captions, QStringList{"Neue Baugruppe"});
    // The order is by number: 17 comes between 12 and 200, whereas sorting as text would put 5 and
    // 7 last.
    QCOMPARE(Boards(Grid()), (QStringList{"1", "5", "7", "12", "17", "200"}));
    QCOMPARE(editor_->CurrentBoardKey, QString("17"));
    QCOMPARE(node_->Value("SELECT Status FROM KRMB WHERE KRMB = 17").toInt(), 0);
    QVERIFY(Child<QPushButton>(editor_.get(), "BtnDelBRQ")->isEnabled());
    QVERIFY(ui_->Messages().isEmpty());
}

void TestBoardSetButtons::refusedNumbersKeepTheDialogOpen() {
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = 2");
    Open();
    const QByteArray before = node_->DatabaseBytes();
    // Each number breaks one rule: 32 lies within 1 to 127 but is 2 times 16, and 600 is no
    // multiple of 16 but too large. The script then cancels, as neither closes the dialog.
    DialogScript script({"32", "600"}, true);
    script.Arm();
    Click("BtnNewBRQ");
    QCOMPARE(script.stayedOpen, (QList<bool>{true, true}));
    QCOMPARE(ui_->Texts(), (QStringList{"Vielfache von 16 sind nicht als Baugruppennummer erlaubt.",
                                        "Die Nummer muss im Bereich sein zwischen 1 und 127"}));
    QCOMPARE(Boards(Grid()), (QStringList{"1", "5", "7", "12", "200"}));
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestBoardSetButtons::deleteTakesTheBoardFromTheGrid() {
    Open();
    ClickBoard(7);
    // Queued before the click because the question is asked and answered while Click is still
    // running.
    ui_->AnswerButton(BtnYes);
    Click("BtnDelBRQ");
    // Board 7 was the third row; with it gone board 12 moves up to third, which is why the editor
    // shows that one next.
    QCOMPARE(Boards(Grid()), (QStringList{"1", "5", "12", "200"}));
    // The board now at the deleted board's row is shown.
    QCOMPARE(editor_->CurrentBoardKey, QString("12"));
    QCOMPARE(node_->Value("SELECT count(*) FROM KRMB WHERE KRMB = 7").toInt(), 0);
}

void TestBoardSetButtons::renumberShowsTheBoardUnderItsNewNumber() {
    Open();
    ClickBoard(12);
    DialogScript script({"14"});
    script.Arm();
    Click("BtnUpdateBRQNr");
    QCOMPARE(script.captions, QStringList{"Baugruppennummer ändern"});
    QCOMPARE(Boards(Grid()), (QStringList{"1", "5", "7", "14", "200"}));
    QCOMPARE(editor_->CurrentBoardKey, QString("14"));
    // A renumbered visitor board is refused a number that is no board number, in the dialog or after it.
    ClickBoard(200);
    DialogScript visitor({"x1"});
    visitor.Arm();
    Click("BtnUpdateBRQNr");
    // In contrast to the numbers refused for a new board, this one closes the dialog, and the
    // message and the unchanged grid show that it was refused all the same.
    QCOMPARE(visitor.stayedOpen, QList<bool>{false});
    QCOMPARE(Boards(Grid()), (QStringList{"1", "5", "7", "14", "200"}));
    QVERIFY(ui_->Texts().contains("Ungültige Baugruppennummer."));
}

// Runs the class with a QApplication; the include below brings in the meta-object code for the
// class declared above.
QTEST_MAIN(TestBoardSetButtons)
#include "tst_boardsetbuttons.moc"
