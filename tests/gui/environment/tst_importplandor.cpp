// The planning-data import through its window: a file into a new node, then its boards in the board editor
// and its shelves in the frame table; the menu item; the refusal on a node that may not be written.
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/FrameTable.h"
#include "gui/environment/FormImportPlandor.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// CORDAVO_SOURCE_DIR is pasted in when the test is compiled, so the planning file is found
// whatever folder the test is started from.
QString Fixture() {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/environment/plandor/node.mml");
}

// A cell that has no item becomes an empty string instead of being skipped, so the list has one
// entry per row and an entry's position is its row number.
QStringList Column(QTableWidget* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return cells;
}

} // namespace

// The tests drive the dialog through ui_, which plays back answers queued beforehand and keeps the
// messages shown, and then check with SQL on node_ what was really written. An answer therefore
// has to be queued before the call that asks for it.
class TestImportPlandor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fileIntoNewNode();
    void nothingFoundIsToldInTheLanguage_data();
    void nothingFoundIsToldInTheLanguage();
    void cancellingTheFirstQuestionWritesNothing();
    void theMainWindowOpensTheDialog();
    void refusedOnAReadOnlyNode();

private:
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

// Boards, frames and the three GLOBAL fields are emptied so that what a test counts or reads
// afterwards can only come from the import. The expected 2 frames and the board numbers 7 and 8
// rely on this.
void TestImportPlandor::init() {
    node_ = std::make_unique<StubNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_->Exec("DELETE FROM KRMB");
    node_->Exec("DELETE FROM Frames");
    node_->Exec("UPDATE GLOBAL SET DECT_SYS = '', BS_PORTS = NULL, PEXON_VERS = NULL");
}

// The language goes back to 0 here and not in the test that changes it, because a failing QVERIFY
// leaves the test function at once and the program-wide index would stay on English for the tests
// that follow.
void TestImportPlandor::cleanup() {
    ui_.reset();
    node_.reset();
    Program().LanguageIndex = 0;
}

void TestImportPlandor::fileIntoNewNode() {
    TFormImportPlandor dialog(nullptr, node_->Session());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Import stays disabled until a file has been read; the same button is checked again after
    // BtnReadPlandorClick.
    QVERIFY(!Child<QPushButton>(&dialog, "BtnImport")->isEnabled());
    ui_->AnswerText(Fixture());
    dialog.BtnReadPlandorClick();
    QVERIFY(Child<QPushButton>(&dialog, "BtnImport")->isEnabled());
    QCOMPARE(Child<QComboBox>(&dialog, "ComboBoxEIC")->currentText(), "0268435456");
    QCOMPARE(Child<QListWidget>(&dialog, "ListBoxLage")->count(), 2);
    // An entry is the location, the port count and the part number, here 1-2-25, 152 ports and
    // M7310-X100.
    QCOMPARE(Child<QListWidget>(&dialog, "ListBoxLage")->item(0)->text(), "1-2-25/152/M7310-X100");
    QCOMPARE(Child<QLabel>(&dialog, "lblPexonVers")->text(), "Talvex V1.0");
    QCOMPARE(Child<QLabel>(&dialog, "lblBSPorts")->text(), "300");
    QVERIFY(ui_->Messages().last().list); // the refused board line
    QVERIFY(ui_->Messages().last().text.contains("1A"));
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM Frames").toInt(), 2); // the shelves at once

    // 7 twice: the second is refused and asked again.
    QList<int> numbers{7, 7, 8};
    QStringList asked;
    // The callback takes the place of the board number question. Each call uses up one number, so
    // the list must hold one for every question including repeated ones: two boards and one
    // refusal make three.
    dialog.AskBoardNumber = [&](const PlanningBoard& board) -> std::optional<int> {
        asked << board.location;
        return numbers.takeFirst();
    };
    // The messages from reading the file are dropped, so the texts checked below belong to the
    // import alone.
    ui_->Clear();
    ui_->AnswerButton(BtnOk);
    dialog.BtnImportClick();
    // 7 goes to 1-2-25. 1-3-31 is offered 7 as well, is refused and asked again, and gets 8, which
    // is why its location appears twice.
    QCOMPARE(asked, (QStringList{"1-2-25", "1-3-31", "1-3-31"}));
    QVERIFY(ui_->Texts().join('\n').contains("Diese Nummer wurde bereits vergeben."));
    QCOMPARE(ui_->Texts().last(), "Import fertig!");
    dialog.close();

    // The board editor is opened on the same session, so its grid shows what the import stored in
    // the node and not what the import dialog still holds.
    TFormBasestations editor;
    QVERIFY(editor.OpenNode(node_->Session()));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(Column(Child<QTableWidget>(&editor, "GridBRQ"), 0), (QStringList{"7", "8"}));
    ui_->AnswerButton(BtnNo); // the new boards' fields are still to be filled in
    editor.close();

    TFrmFrameTable frames(nullptr, node_->Session());
    frames.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frames));
    // The frames 2 and 3 are the middle numbers of the two board locations, 1-2-25 and 1-3-31.
    QCOMPARE(Column(Child<QTableWidget>(&frames, "GridFrames"), 0), (QStringList{"2", "3"}));
}

void TestImportPlandor::nothingFoundIsToldInTheLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("start");
    QTest::newRow("German") << 0 << "Keine Lage für eine BRQ BG";
    QTest::newRow("English") << 1 << "No BRQ Slot Position found";
}

// The language is set before the dialog is built and the file read, so that everything shown comes
// after the switch.
void TestImportPlandor::nothingFoundIsToldInTheLanguage() {
    QFETCH(int, language);
    QFETCH(QString, start);
    Program().LanguageIndex = language;
    const QString empty = node_->NodeFile("empty.mml");
    QFile f(empty);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("T1 NOTHING\r\n");
    // Closing writes out the buffered line; without it the dialog could open the file while it is
    // still empty.
    f.close();
    TFormImportPlandor dialog(nullptr, node_->Session());
    dialog.show();
    // Reading succeeds even though the file holds nothing usable: what is missing is told in
    // messages, not through the return value.
    QVERIFY(dialog.ReadPlandorFile(empty));
    const QStringList texts = ui_->Texts();
    QCOMPARE(texts.size(), 3); // no boards, no EIC, no ports anywhere
    QVERIFY2(texts.first().startsWith(start), qPrintable(texts.first()));
}

void TestImportPlandor::cancellingTheFirstQuestionWritesNothing() {
    TFormImportPlandor dialog(nullptr, node_->Session());
    dialog.show();
    QVERIFY(dialog.ReadPlandorFile(Fixture()));
    // A valid number is on offer, so an import that went on after the cancel would leave a row in
    // KRMB and the count of 0 would fail.
    dialog.AskBoardNumber = [](const PlanningBoard&) -> std::optional<int> { return 7; };
    ui_->AnswerButton(BtnCancel);
    dialog.BtnImportClick();
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM KRMB").toInt(), 0);
    QCOMPARE(node_->Value("SELECT DECT_SYS FROM GLOBAL").toString(), "");
}

void TestImportPlandor::theMainWindowOpensTheDialog() {
    // The info and start windows are declared before the main window that is given them, so they
    // are destroyed after it.
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    QVERIFY(main.IsCommandWired("mnuPlandor"));
    main.SetDatabaseState(true);
    QVERIFY(main.Action("mnuPlandor")->isEnabled());
    bool importOff = false;
    // trigger() comes back only when the modal dialog is closed, so the check has to be queued
    // beforehand. The timer fires inside the dialog's own event loop, looks at the button and
    // rejects the dialog, which lets trigger() return.
    QTimer::singleShot(0, [&importOff] {
        if (auto* dialog = qobject_cast<TFormImportPlandor*>(QApplication::activeModalWidget())) {
            importOff = !Child<QPushButton>(dialog, "BtnImport")->isEnabled();
            dialog->reject();
        }
    });
    main.Action("mnuPlandor")->trigger();
    // importOff turns true only if the dialog was the active modal window and its import button
    // was disabled, so this one check covers both.
    QVERIFY(importOff);
}

void TestImportPlandor::refusedOnAReadOnlyNode() {
    node_->Session().SetReadOnly(true);
    {
        // The main window is built after the node became read-only, and the block destroys it
        // before the import is called directly.
        TFormMain main;
        main.SetDatabaseState(true);
        QVERIFY(!main.Action("mnuPlandor")->isEnabled());
    }
    ui_->Clear();
    bool opened = false;
    // Nothing should open here. If the dialog did appear, this would note it and close it, so the
    // test would fail instead of waiting for a click.
    QTimer::singleShot(0, [&opened] {
        if (auto* dialog = qobject_cast<TFormImportPlandor*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    // The call goes around the disabled menu item, which shows that the function refuses on its
    // own, with a single error message.
    ShowImportPlandor(nullptr, node_->Session());
    QVERIFY(!opened);
    QCOMPARE(ui_->Messages().size(), 1);
    QCOMPARE(ui_->Messages().first().kind, MessageKind::Error);
    node_->Session().SetReadOnly(false);
}

QTEST_MAIN(TestImportPlandor)
#include "tst_importplandor.moc"
