// The board tool dialogs driven by control name: the frame table (grid keys, picker, accept, flagging at
// close, a node held elsewhere) and its button in the board editor, the virtual nodes and the access-code
// assignment, the dummy administration, and the overload analysis with its main-window command.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/boards/VirtualNodeGrid.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/FormAdminDT.h"
#include "gui/boards/FormBSOverload.h"
#include "gui/boards/FormVirtualNodes.h"
#include "gui/boards/FrameTable.h"
#include "platform/store/FolderDatabase.h"
#include "support/BoardNodeFixture.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Turns each row into one string with a bar between cells, and a missing item counts as empty. A
// blank row of five columns is therefore "||||" and one of four columns "|||".
QStringList Rows(QTableWidget* grid) {
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

// Needs a header item in every column, since the pointer is used without a test.
QStringList Headers(QTableWidget* grid) {
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c)
        headers << grid->horizontalHeaderItem(c)->text();
    return headers;
}

void Show(QDialog& dialog) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// The cell must already have an item. Setting its text raises the grid's change signals just as
// typing into the cell does, so the dialogs notice the edit.
void Edit(QTableWidget* grid, int row, int column, const QString& text) {
    grid->item(row, column)->setText(text);
}

} // namespace

// The dialogs are local to each test and take the session from node_, so they are gone before
// cleanup removes the interface and the node. Several tests build a second dialog on the same node
// to read back what the first one stored.
class TestBoardTools : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void frameTableGridKeys();
    void frameTableAcceptFlagsTheBoardsAtClose();
    void frameTableRefusedAcceptKeepsTheTable();
    void frameTableOnANodeHeldElsewhere();
    void boardEditorOpensTheFrameTable();
    void virtualNodesEditSaveAndReload();
    void virtualNodesInvalidGridIsNotStored();
    void vnrAssignReportsEveryRefusedBoard();
    void dummyAdministration();
    void overloadDialogListsTheEpisodes();

private:
    QString NodeDir() const { return node_->NodeDir(); }
    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestBoardTools::init() {
    node_ = std::make_unique<BoardNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    // Gives all boards the same known status, so a board flagged by a dialog is found by looking
    // for any status other than 1.
    node_->Exec("UPDATE KRMB SET Status = 1");
    // Drops whatever was reported so far; the tests compare the complete list of messages.
    ui_->Clear();
}

void TestBoardTools::cleanup() {
    ui_.reset();
    node_.reset();
}

void TestBoardTools::frameTableGridKeys() {
    // Starts from an empty table, so each row seen below comes from the dialog itself.
    node_->Exec("DELETE FROM Frames");
    TFrmFrameTable dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GridFrames");
    auto* accept = Child<QPushButton>(&dialog, "BtnAccept");
    QCOMPARE(Headers(grid), (QStringList{"LTU", "Sachnummer", "Frametyp", "XGTXID", "XGTXSHLF"}));
    // An empty table: one empty row.
    QCOMPARE(Rows(grid), QStringList{"||||"});
    QVERIFY(!accept->isEnabled());
    QVERIFY(Child<QPushButton>(&dialog, "BtnUpload")->isEnabled()); // reads from the PBX
    // Delete in a grid of one data row only empties it.
    Edit(grid, 0, 0, "4");
    // The key and the buttons act on the current row, so it is set before each of them.
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(Rows(grid), QStringList{"||||"});
    // Insert below the last row appends a row with the gateway columns at 0.
    QTest::keyClick(grid, Qt::Key_Insert);
    // The new row differs from the blank first one: XGTXID and XGTXSHLF start at 0 and the other
    // three cells are empty.
    QCOMPARE(Rows(grid), (QStringList{"||||", "|||0|0"}));
    Edit(grid, 1, 0, "9");
    grid->setCurrentCell(0, 0);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnInsertFrame"), Qt::LeftButton);
    // The new row goes directly below the current one: with row 0 current it becomes row 1, and
    // the row with LTU 9 moves down to row 2.
    QCOMPARE(Rows(grid), (QStringList{"||||", "|||0|0", "9|||0|0"}));
    grid->setCurrentCell(0, 0);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnDeleteFrame"), Qt::LeftButton);
    // With three rows present Delete removes row 0 altogether; only a sole remaining row is
    // emptied instead.
    QCOMPARE(Rows(grid), (QStringList{"|||0|0", "9|||0|0"}));
    QVERIFY(accept->isEnabled());
    // A double click on the frame type offers the frame types; the choice goes into the cell.
    QStringList offered;
    // Stands in for the picker, so no second dialog opens. It notes the label and the items
    // offered and always returns the same choice.
    dialog.PickEntry = [&offered](const QString& label, const QStringList& items) {
        offered = QStringList{label} + items;
        return QStringLiteral("VORKAN");
    };
    dialog.GridFramesDblClick(1, 2);
    QCOMPARE(offered.first(), QString("Frametyp auswählen:"));
    // The label and ten frame types.
    QCOMPARE(offered.size(), 11);
    // Had the picker been asked here too, its answer would now stand in the LTU cell; the row
    // still begins with 9.
    dialog.GridFramesDblClick(1, 0); // not a picker column
    QCOMPARE(Rows(grid).last(), QString("9||VORKAN|0|0"));
    // Closed without accepting: nothing stored, no board flagged.
    dialog.reject();
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM Frames").toInt(), 0);
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM KRMB WHERE Status <> 1").toInt(), 0);
}

// Follows an accepted change in two stages: Accept stores the table and marks the dialog as
// changed, and closing it then flags the boards.
void TestBoardTools::frameTableAcceptFlagsTheBoardsAtClose() {
    TFrmFrameTable dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GridFrames");
    QCOMPARE(Rows(grid).first(), QString("1||AP3700||"));
    Edit(grid, 0, 2, "TM90K");
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnAccept"), Qt::LeftButton);
    QVERIFY(ui_->Messages().isEmpty());
    QVERIFY(dialog.Changed());
    QVERIFY(!Child<QPushButton>(&dialog, "BtnAccept")->isEnabled());
    QCOMPARE(node_->Value("SELECT Frame_Type FROM Frames WHERE LTU = 1").toString(), QString("TM90K"));
    // Boards are flagged only when the dialog closes.
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM KRMB WHERE Status <> 1").toInt(), 0);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnClose"), Qt::LeftButton);
    // Each of the five boards now has exactly 32, so the flag replaced the earlier 1 and was not
    // added to it.
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM KRMB WHERE Status = 32").toInt(), 5);

    // With QDCL off an accepted change flags nothing.
    node_->Exec("UPDATE KRMB SET Status = 1");
    // Set before the second dialog is built, and the statuses are back at 1, so a flag could come
    // only from that dialog.
    node_->Exec("UPDATE GLOBAL SET QDCL = '1'");
    TFrmFrameTable off(nullptr, node_->Session());
    Show(off);
    // The stored type is TM90K by now, so this is a real change and the missing flags are not due
    // to an unchanged table.
    Edit(Child<QTableWidget>(&off, "GridFrames"), 0, 2, "TM90Z");
    off.BtnAcceptClick();
    off.reject();
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM KRMB WHERE Status <> 1").toInt(), 0);
}

void TestBoardTools::frameTableRefusedAcceptKeepsTheTable() {
    TFrmFrameTable dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GridFrames");
    // Kept to compare with what a fresh dialog reads later, which shows that the refused table was
    // not even partly stored.
    const QStringList before = Rows(grid);
    Edit(grid, 1, 0, "1"); // LTU 1 twice
    dialog.BtnAcceptClick();
    // The message counts rows from 1, so grid row 1 is reported as Zeile 2.
    QCOMPARE(ui_->Texts(), QStringList{"Zeile 2: Die LTU ist schon vorhanden: 1"});
    QVERIFY(!dialog.Changed());
    // Accept stays available, so the user can correct the row and try again.
    QVERIFY(Child<QPushButton>(&dialog, "BtnAccept")->isEnabled());
    dialog.reject();
    TFrmFrameTable again(nullptr, node_->Session());
    Show(again);
    QCOMPARE(Rows(Child<QTableWidget>(&again, "GridFrames")), before);
}

void TestBoardTools::frameTableOnANodeHeldElsewhere() {
    // Set before the dialog is built, since it settles which buttons are enabled as early as when
    // it is shown.
    node_->Session().SetReadOnly(true);
    const QByteArray bytes = node_->DatabaseBytes();
    TFrmFrameTable dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GridFrames");
    QCOMPARE(grid->rowCount(), 4);
    QVERIFY(!Child<QPushButton>(&dialog, "BtnInsertFrame")->isEnabled());
    QVERIFY(!Child<QPushButton>(&dialog, "BtnDeleteFrame")->isEnabled());
    grid->setCurrentCell(0, 0);
    // Tries the keyboard as well, because disabled buttons alone would not keep Delete or typed
    // text out of the grid.
    QTest::keyClick(grid, Qt::Key_Delete);
    QTest::keyClick(grid, Qt::Key_A);
    QCOMPARE(grid->rowCount(), 4);
    QVERIFY(!Child<QPushButton>(&dialog, "BtnAccept")->isEnabled());
    // Calls the handler directly: a click on the disabled button would not reach it, and the
    // handler itself must store nothing on such a node.
    dialog.BtnAcceptClick();
    dialog.reject();
    QCOMPARE(node_->DatabaseBytes(), bytes);
}

void TestBoardTools::boardEditorOpensTheFrameTable() {
    // This class's init does not add the switch, as only this test opens the board editor.
    Program().AddSwitch(Switch::PortsAbove151);
    TFormBasestations editor;
    QVERIFY(editor.OpenNode(node_->Session()));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* button = Child<QPushButton>(&editor, "BtnFrameType");
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    QString title;
    // Armed before the click, which blocks until the frame table closes. If that dialog does not
    // come up the title stays empty and the comparison below fails.
    QTimer::singleShot(0, [&title] {
        if (auto* frames = qobject_cast<TFrmFrameTable*>(QApplication::activeModalWidget())) {
            title = frames->windowTitle();
            auto* grid = Child<QTableWidget>(frames, "GridFrames");
            grid->item(1, 2)->setText("DULM27"); // LTU 2, the shelf of board 1
            // The order matters: the change is stored first and the dialog is closed afterwards,
            // since reject on its own would drop it.
            frames->BtnAcceptClick();
            frames->reject();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(title, QString("Frametabelle"));
    // The editor has to take up the new type when the frame table closes; no board is clicked in
    // between.
    QCOMPARE(Child<QLabel>(&editor, "LblFrameType")->text(), QString("Frametyp: DULM27"));
}

void TestBoardTools::virtualNodesEditSaveAndReload() {
    TFormVirtualNodes dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GrdVirtualNodes");
    auto* save = Child<QPushButton>(&dialog, "BtnSave");
    QCOMPARE(Headers(grid), (QStringList{"VNID", "VNAC", "WABE", "Def."}));
    QCOMPARE(save->text(), QString("Übernehmen"));
    QVERIFY(!save->isEnabled());
    QVERIFY(Child<QPushButton>(&dialog, "BtnUpload")->isEnabled()); // reads from the PBX
    QCOMPARE(Rows(grid), QStringList{"|||"});
    Edit(grid, 0, 0, "2");
    Edit(grid, 0, 1, "72");
    Edit(grid, 0, 3, "Nein");
    QTest::mouseClick(Child<QToolButton>(&dialog, "BtnAddNode"), Qt::LeftButton);
    // A row added by the button starts with Nein, whereas the blank row of an empty table has no
    // value there.
    QCOMPARE(Rows(grid).last(), QString("|||Nein"));
    // The spaces are typed on purpose: the grid keeps them until saving, and the row read back has
    // 1-4 without them.
    Edit(grid, 1, 0, " 1-4 ");
    Edit(grid, 1, 1, "8*");
    Edit(grid, 1, 2, "0&15");
    // Column 3 is Def.; the double click turns the Nein of this row into Ja. It sets the default
    // and does not toggle it, as the second double click shows.
    dialog.GrdVirtualNodesDblClick(1, 3);
    QCOMPARE(Rows(grid), (QStringList{"2|72||Nein", " 1-4 |8*|0&15|Ja"}));
    // A double click on the default already set changes nothing.
    dialog.GrdVirtualNodesDblClick(1, 3);
    QCOMPARE(Rows(grid).last(), QString(" 1-4 |8*|0&15|Ja"));
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(ui_->Messages().isEmpty());
    QVERIFY(!save->isEnabled());
    // Read back in key order.
    QCOMPARE(Rows(grid), (QStringList{"1-4|8*|0&15|Ja", "2|72||Nein"}));
    dialog.reject();
    TFormVirtualNodes again(nullptr, node_->Session());
    Show(again);
    QCOMPARE(Rows(Child<QTableWidget>(&again, "GrdVirtualNodes")),
             (QStringList{"1-4|8*|0&15|Ja", "2|72||Nein"}));
    // Deleting leaves at least one row.
    auto* del = Child<QToolButton>(&again, "BtnDelNode");
    // Two rows are there: the first click leaves one, and the second empties that row instead of
    // removing it.
    QTest::mouseClick(del, Qt::LeftButton);
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(Rows(Child<QTableWidget>(&again, "GrdVirtualNodes")), QStringList{"|||"});
}

void TestBoardTools::virtualNodesInvalidGridIsNotStored() {
    TFormVirtualNodes dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GrdVirtualNodes");
    Edit(grid, 0, 0, "1");
    Edit(grid, 0, 1, "12");
    Edit(grid, 0, 3, "Ja");
    dialog.BtnAddNodeClick();
    Edit(grid, 1, 0, "2");
    // 123 begins with 12, the code of the row above, and the two are refused together.
    Edit(grid, 1, 1, "123");
    dialog.BtnSaveClick();
    QCOMPARE(ui_->Texts(), QStringList{"Invalid Input:\nVNACs are in conflict."});
    QVERIFY(Child<QPushButton>(&dialog, "BtnSave")->isEnabled());
    // Looks into the node's database itself, opened read-only. Not even the table was made, so the
    // check comes before anything is written.
    FolderDatabase db(NodeDir(), FolderDatabase::Mode::ReadOnly);
    QVERIFY(!db.TableExists("VirtualNodes"));

    // On a node held elsewhere the grid is shown and never stored.
    node_->Session().SetReadOnly(true);
    TFormVirtualNodes held(nullptr, node_->Session());
    Show(held);
    QVERIFY(!Child<QToolButton>(&held, "BtnAddNode")->isEnabled());
    // Passes a digit straight to the key handler, which must not enable saving here.
    held.GrdVirtualNodesKeyDown(Qt::Key_5);
    QVERIFY(!Child<QPushButton>(&held, "BtnSave")->isEnabled());
}

void TestBoardTools::vnrAssignReportsEveryRefusedBoard() {
    // The one code the boards may use is 7; it has to be stored before the dialog checks any row
    // against the table.
    StoreVirtualNodeGridRows(NodeDir(), {{"1", "7", "", VirtualNodeGridRow::Default}});
    TFormVNRAssign dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GrdVirtualNodes");
    QCOMPARE(Headers(grid), (QStringList{"BRQ", "VNAC"}));
    QCOMPARE(grid->rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        Edit(grid, r, 1, "7");
    // Two different refusals: row 1 is board 5 with a character that is not allowed, and row 3 is
    // board 12 with a well-formed code that no virtual node has.
    Edit(grid, 1, 1, "x");
    Edit(grid, 3, 1, "8");
    dialog.BtnSaveClick();
    QCOMPARE(
        ui_->Texts(),
        (QStringList{"BRQ: 5 :VNR-Kennzahl (VNAC) enthaelt ungueltige Zeichen.",
                     "BRQ: 12 :VNR-Kennzahl (VNAC) ist in der virtuellen Knoten Tabelle nicht definiert."}));
    // One refused row is enough to keep the dialog open, but it does not hold back the others.
    QVERIFY(dialog.isVisible());
    // Lists all boards in one string, in number order. IFNULL is needed because joining a NULL
    // code would make the whole entry NULL and drop the board. Boards 1, 7 and 200 have their code
    // although 5 and 12 were refused.
    QCOMPARE(node_
                 ->Value("SELECT GROUP_CONCAT(KRMB || '=' || IFNULL(VNAC, ''), ' ') FROM "
                         "(SELECT KRMB, VNAC FROM KRMB ORDER BY KRMB)")
                 .toString(),
             QString("1=7 5= 7=7 12= 200=7"));
    // The refused cells show the stored code again; with all rows good the dialog closes.
    QCOMPARE(grid->item(1, 1)->text(), QString());
    // Only the two refused rows are filled in again; the other three still hold the 7 stored
    // before.
    Edit(grid, 1, 1, "7");
    Edit(grid, 3, 1, "7");
    ui_->Clear();
    dialog.BtnSaveClick();
    QVERIFY(ui_->Messages().isEmpty());
    QVERIFY(!dialog.isVisible());
}

void TestBoardTools::dummyAdministration() {
    TfrmAdminDT dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "grdDummy");
    QCOMPARE(Headers(grid),
             (QStringList{"Ersetzte Rufnummer", "Dummy Rufnummer", "Aktuelle KRMB", "Dummy Status"}));
    QCOMPARE(grid->rowCount(), 0);
    // Letters and overlong numbers empty the edits.
    auto* number = Child<QLineEdit>(&dialog, "edtDuRufnummer");
    // The field is emptied before each try, and then fewer characters must remain than were typed:
    // under three for 12a and under seven for 1234567.
    for (const char* typed : {"12a", "1234567"}) {
        number->clear();
        QTest::keyClicks(number, typed);
        QVERIFY2(number->text().size() < int(strlen(typed)), typed);
    }
    number->clear();
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnNewDummy"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(), QStringList{"Sie müssen zuerst die gewüntschte Dummyrufnummer angeben"});
    ui_->Clear();
    // Only the lower limit is filled in, so the block is refused until edtDuBis has a value too.
    Child<QLineEdit>(&dialog, "edtDuVon")->setText("7100");
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnNewDummyBlock"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(), QStringList{"Sie müssen zuerst die Blockgrenzen angeben"});
    ui_->Clear();
    Child<QLineEdit>(&dialog, "edtDuBis")->setText("7101");
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnNewDummyBlock"), Qt::LeftButton);
    QVERIFY(ui_->Messages().isEmpty());
    // Both limits belong to the block: 7100 to 7101 gives two numbers, each with no replaced
    // number, no board and status 0.
    QCOMPARE(Rows(grid), (QStringList{"|7100||0", "|7101||0"}));
    // Creating the numbers also writes the node's delta file.
    QVERIFY(QFile::exists(node_->NodeFile("DELTA.ZDV")));
    // Row 1 is 7101, so 7100 must be what remains.
    grid->selectRow(1);
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnDelDummy"), Qt::LeftButton);
    QCOMPARE(Rows(grid), QStringList{"|7100||0"});

    // On a node held elsewhere it only shows the pool.
    node_->Session().SetReadOnly(true);
    // Built after the session became read-only; it still lists the pool, but all three buttons
    // that change it are disabled.
    TfrmAdminDT held(nullptr, node_->Session());
    Show(held);
    QCOMPARE(Rows(Child<QTableWidget>(&held, "grdDummy")), QStringList{"|7100||0"});
    for (const char* name : {"btnNewDummy", "btnNewDummyBlock", "btnDelDummy"})
        QVERIFY2(!Child<QPushButton>(&held, name)->isEnabled(), name);
}

void TestBoardTools::overloadDialogListsTheEpisodes() {
    // A history file of one episode without its end.
    const QString file = node_->Env().Root() + "/histo/HISTO.TXT";
    // The field 030E090F read as hexadecimal pairs is 3, 14, 9 and 15, which the grid shows as
    // 14.03. and 09:15. The line before the header supplies LTG 1, LTU 2 and slot 37 for the first
    // column.
    QString header = "0015" + QString(30, 'E') + "00002001" + "030E090F" + "0003" + "FF";
    TestEnvironment::WriteFile(file, ("M7310-X LTG 1 LTU 2 SLOT 37\r\n" + header + "\r\n" + QString(27, 'F') +
                                      "\r\n" + QString(27, 'F') + "\r\n0105FFFF\r\nend\r\n")
                                         .toLatin1());
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    QVERIFY(main.IsCommandWired("itmBSOverload"));
    QStringList rows, headers;
    // Starts as true so that the test fails if the dialog never appears and the value is never
    // read.
    bool startEnabledBefore = true;
    // The answer waits for the file choice that btnHisto asks for.
    ui_->AnswerText(file);
    // Armed before the command is triggered, since that call returns only when the dialog is
    // closed. The references stay valid because the lambda runs during that call.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmBSOverload*>(QApplication::activeModalWidget());
        if (!dialog) return;
        startEnabledBefore = Child<QPushButton>(dialog, "btnStart")->isEnabled();
        // The file has to be chosen first: until then the start button is disabled.
        QTest::mouseClick(Child<QPushButton>(dialog, "btnHisto"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnStart"), Qt::LeftButton);
        auto* grid = Child<QTableWidget>(dialog, "grdBS");
        // Copied out while the dialog is open, and compared only after the command has returned.
        rows = Rows(grid);
        headers = Headers(grid);
        // Ends the dialog's event loop, so trigger() below can return.
        dialog->accept();
    });
    main.Action("itmBSOverload")->trigger();
    QVERIFY(!startEnabledBefore);
    QCOMPARE(headers, (QStringList{"LTG-LTU-EBT", "BS", "Startdatum", "Startzeit", "Enddatum", "Endzeit",
                                   "Dauer (hhh:mm:ss)"}));
    // The end was never recorded, so its date, time and the duration are question marks. The last
    // row is blank: seven empty cells with six bars.
    QCOMPARE(rows, (QStringList{"1-2-37|05|14.03.|09:15|??.??.|??:??|???:??:??", "||||||"}));
    // The file chosen is remembered for the next time.
    QCOMPARE(Program().Settings().ReadString("Histo", "File"), QString("HISTO.TXT"));
    // The folder is kept apart from the file name and without a slash at its end.
    QCOMPARE(Program().Settings().ReadString("Histo", "Path"), node_->Env().Root() + "/histo");
}

// Supplies main and the QApplication; the include below has to follow the class because it holds
// the meta-object code for it.
QTEST_MAIN(TestBoardTools)
#include "tst_boardtools.moc"
