// The board editor on a fixture node, driven by control name: opening without writing, showing a board,
// storing a port-count change with its deregistration subscriber (the handset data read through the program's
// link first), a range, sorting by every column, a node another copy holds, and the main window's command.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/FormVirtualNodes.h"
#include "gui/boards/FrameTable.h"
#include "support/BoardNodeFixture.h"
#include "support/Controls.h"
#include "support/HoldingCopy.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The texts of one column from top to bottom. A cell without an item counts as an empty string, so
// the list has one entry per row and an index into it is a row number.
QStringList Column(QTableWidget* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return cells;
}

} // namespace

// Drives the board editor the way a user does, by clicks and keys on controls found by name, and
// then checks the grid, the fields, the recorded messages and the node database. Most tests call
// Open first, since Grid and Edit look inside editor_. Tests whose accept talks to the PBX call
// ServePbx before that click. Answers to questions are queued on ui_ before the action that raises
// them.
class TestBoardEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTheBoardsWithoutWriting();
    void showsTheFieldsOfABoard();
    void storesAPortCountChangeWithItsDeregSubscriber();
    void diagnosticPortBoxProposesANumber();
    void rangeStoresItsFourFieldsOnly();
    void sortsByEveryColumn_data();
    void sortsByEveryColumn();
    void unsavedChangesAreAskedAbout();
    void closingAsksLikeSwitching_data();
    void closingAsksLikeSwitching();
    void aNodeHeldElsewhereOpensReadOnly();
    void theMainWindowOpensTheEditor();
    void uploadButtonsReadFromThePbx_data();
    void uploadButtonsReadFromThePbx();

private:
    void Open(NodeSession& session);
    // The PBX simulator behind the program's link, as the editor's moved boards reach it.
    void ServePbx();
    // The lines the simulator received that display the handset containers.
    QStringList HandsetDisplays() const;
    // Clicks a board's row; with shift the selection runs from the row selected before.
    void ClickBoard(int krmb, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Replaces the whole text of a field by key events.
    void Type(const char* field, const QString& text);
    QVariant Value(const QString& sql) { return node_->Value(sql); }
    QTableWidget* Grid() { return Child<QTableWidget>(editor_.get(), "GridBRQ"); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(editor_.get(), name); }

    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormBasestations> editor_;
    std::unique_ptr<TestClock> clock_;
    std::unique_ptr<PbxSimulator> pbx_;
};

// The editor is not made here but in Open, so a test can still change the database or the session
// before the editor loads them.
void TestBoardEditor::init() {
    node_ = std::make_unique<BoardNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    // As every start without "/PORTS_152" has it.
    Program().AddSwitch(Switch::PortsAbove151);
}

void TestBoardEditor::cleanup() {
    // The editor works on a node session and goes before everything it may still use; the node
    // goes last.
    editor_.reset();
    // The link belongs to the program and outlives the test. The connection name set in ServePbx
    // is cleared while the simulator still exists, and only if a test started one.
    if (pbx_) IdleProgramLink()->SetConnectionName(QString());
    pbx_.reset();
    clock_.reset();
    ui_.reset();
    node_.reset();
}

void TestBoardEditor::ServePbx() {
    clock_ = std::make_unique<TestClock>(); // the log-on pauses take no real time
    pbx_ = std::make_unique<PbxSimulator>();
    // The simulator is served below the root of the node's own environment, so the link has to be
    // given its connection name afterwards.
    QVERIFY(ServeAsLinkHost(*pbx_, node_->Env().Root()));
    IdleProgramLink()->SetConnectionName("PBX");
    Program().DualModeOffline = false;
}

QStringList TestBoardEditor::HandsetDisplays() const {
    // Matches by the start shared by both display commands, "PPAC" and "PPSC". One board set up
    // anew therefore counts as two lines.
    return pbx_->ReceivedLines().filter("AB-BRQB:CTYP=PP");
}

// The session is taken by reference and must live as long as the editor. Waiting for the window to
// be exposed gives the grid its final geometry, which ClickBoard needs to hit a cell.
void TestBoardEditor::Open(NodeSession& session) {
    editor_ = std::make_unique<TFormBasestations>();
    QVERIFY(editor_->OpenNode(session));
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

// Finds the row by the board number in column 0, so it works under any sort order: board 5 is row
// 1 when sorted by number and the last row when sorted by position. If the number is not in the
// grid the check fails and nothing is clicked.
void TestBoardEditor::ClickBoard(int krmb, Qt::KeyboardModifiers modifiers) {
    QTableWidget* grid = Grid();
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == QString::number(krmb)) row = r;
    QVERIFY(row >= 0);
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the grid itself.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    QCoreApplication::processEvents(); // the queued end of the selection
}

// Sends the text key by key, so the field's own input rules apply: "1x" typed into a digits-only
// field leaves "1". The focus moves to the field first, which also ends the editing of the field
// left behind.
void TestBoardEditor::Type(const char* field, const QString& text) {
    QLineEdit* edit = Edit(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestBoardEditor::opensOnTheBoardsWithoutWriting() {
    // Taken before the editor exists, so the comparison at the end covers opening, showing two
    // boards and closing.
    const QByteArray before = node_->DatabaseBytes();
    Open(node_->Session());
    // Opened on board-number order, the first board shown.
    QCOMPARE(Column(Grid(), 0), (QStringList{"1", "5", "7", "12", "200"}));
    // The last two parts are the LTU and SLOT columns of the board's row: board 5 has LTU 10 and
    // SLOT 1 and shows "1 - 10 - 1".
    QCOMPARE(Column(Grid(), 1),
             (QStringList{"1 - 2 - 3", "1 - 10 - 1", "1 - 1 - 5", "1 - 2 - 1", "1 - 3 - 1"}));
    QCOMPARE(Column(Grid(), 2), (QStringList{"BRQ24", "KLX BRQ", "BRQ24", "KRMB", "BRQ24"}));
    QCOMPARE(editor_->CurrentBoardKey, QString("1"));
    QCOMPARE(Edit("EditPos2")->text(), QString("2"));
    // Accept is enabled by a change only; OK is available from the start.
    QVERIFY(!Child<QPushButton>(editor_.get(), "btnAccept")->isEnabled());
    QVERIFY(Child<QPushButton>(editor_.get(), "BtnOK")->isEnabled());
    // Showing board 5 (below 152 ports, with a leftover deregistration number) and closing writes nothing.
    ClickBoard(5);
    QCOMPARE(editor_->CurrentBoardKey, QString("5"));
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnCancel"), Qt::LeftButton);
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(ui_->Messages().isEmpty());
}

void TestBoardEditor::showsTheFieldsOfABoard() {
    Open(node_->Session());
    ClickBoard(5);
    QCOMPARE(Edit("EditPos2")->text(), QString("10"));
    QCOMPARE(Edit("EditPos3")->text(), QString("1"));
    QCOMPARE(Child<QComboBox>(editor_.get(), "CmbBRQType")->currentText(), QString("KLX BRQ"));
    QCOMPARE(Edit("EditPortAnz")->text(), QString("151"));
    // With 151 ports the board is one below the limit of 152, so the field is empty and locked
    // even though the database row holds a number.
    QCOMPARE(Edit("EditDereg")->text(), QString());
    QVERIFY(!Edit("EditDereg")->isEnabled());
    QCOMPARE(Edit("EditPhone1")->text(), QString("25"));
    QCOMPARE(Edit("EditPhone2")->text(), QString("35"));
    QCOMPARE(Edit("EditSAKennZ")->text(), QString("400"));
    QCOMPARE(Edit("EditVVAnz")->text(), QString("64"));
    QCOMPARE(Edit("edtDatenVLV")->text(), QString("3"));
    QCOMPARE(Edit("EditBSPorts")->text(), QString("2"));
    QCOMPARE(Edit("EditMACaddr")->displayText(), QString("00-1A-2B-3C-4D-5E"));
    QVERIFY(Edit("EditMACaddr")->isEnabled());
    QVERIFY(Child<QCheckBox>(editor_.get(), "ChkBSOverloadEnable")->isChecked());
    QCOMPARE(Edit("EdtBSOverloadMax")->text(), QString("10"));
    QCOMPARE(Edit("EdtBSOverloadMin")->text(), QString("2"));
    QCOMPARE(Edit("EdtBSOverloadInterval")->text(), QString("5"));
    QCOMPARE(Edit("EdtDisconnCallsInterval")->text(), QString("20"));
    QVERIFY(Child<QCheckBox>(editor_.get(), "ChkRK7DataPort")->isChecked());
    QCOMPARE(Edit("EditBSData")->text(), QString("3990"));
    QCOMPARE(Edit("EdtNodeNr")->text(), QString("1"));
    QCOMPARE(Edit("EdtNodeName")->text(), QString("Shelf"));
    QCOMPARE(Edit("EditCOS")->text(), QString("10"));
    QCOMPARE(Edit("EditDECT")->text(), QString("1234"));
    // A single board ends the title with its number; a range ends it with its first and last
    // number, as in " 1-12".
    QVERIFY(Child<QGroupBox>(editor_.get(), "GroupBoxKonfig")->title().endsWith("  5"));
    QVERIFY(!Child<QPushButton>(editor_.get(), "btnAccept")->isEnabled());

    // The MAC edit takes hexadecimal digits only, in upper case.
    QLineEdit* mac = Edit("EditMACaddr");
    mac->setFocus();
    mac->setCursorPosition(0);
    // "g" and ";" are refused and do not move the cursor, so "a" and "b" land on the first two
    // places and overwrite "00".
    QTest::keyClicks(mac, "g;ab");
    QCOMPARE(mac->displayText(), QString("AB-1A-2B-3C-4D-5E"));
    QVERIFY(Child<QPushButton>(editor_.get(), "btnAccept")->isEnabled());
    // The position takes digits only.
    Type("EditPos2", "1x");
    QCOMPARE(Edit("EditPos2")->text(), QString("1"));
}

// Ticking the diagnostic port proposes the free number below the deregistration number; a new
// deregistration number proposes again while the field is empty; accepting sets the subscriber up.
void TestBoardEditor::diagnosticPortBoxProposesANumber() {
    // The rows are changed before Open, so the editor loads them this way. Board 12 otherwise has
    // 3998 as its deregistration number; moving it to 3980 leaves 3998 free for the proposal on
    // board 1 further down.
    node_->Exec("UPDATE GLOBAL SET COS1_DATA = '7', COS2_DATA = '8'");
    node_->Exec("UPDATE KRMB SET DEREG_NR = '3980' WHERE KRMB = 12");
    Open(node_->Session());
    ClickBoard(12); // vBRQ, 216 ports, never generated, deregistration number 3980
    auto* box = Child<QCheckBox>(editor_.get(), "ChkRK7DataPort");
    QVERIFY(box->isEnabled() && !box->isChecked());
    QVERIFY(!Edit("EditBSData")->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(Edit("EditBSData")->isEnabled());
    // One below 3980.
    QCOMPARE(Edit("EditBSData")->text(), QString("3979"));
    // Both fields are emptied while the box stays ticked, because a new number is proposed only
    // into an empty field.
    Edit("EditDereg")->clear();
    Edit("EditBSData")->clear();
    QCOMPARE(Edit("EditBSData")->text(), QString());
    Edit("EditDereg")->setText("3996");
    // 3995 is passed over, since the proposal has to be a free number.
    QCOMPARE(Edit("EditBSData")->text(), QString("3994"));

    // The answer is queued before the click that raises the question. That no answer is pending
    // afterwards proves that the question was asked.
    ui_->AnswerButton(BtnNo); // the edits of board 12 are dropped
    ClickBoard(1);            // BRQ24, generated, deregistration subscriber 3999 on port 152
    QCOMPARE(ui_->PendingAnswers(), 0);
    QCOMPARE(editor_->CurrentBoardKey, QString("1"));
    // Forgets the question about board 12, so the check for no messages after accepting covers the
    // accept alone.
    ui_->Clear();
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(Edit("EditBSData")->text(), QString("3998"));
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "btnAccept"), Qt::LeftButton);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('\n')));
    // Joining the columns checks them in one comparison. In SQL a NULL in either makes the whole
    // result NULL, which reads as an empty string and fails as well.
    QCOMPARE(Value("SELECT BS_DATA_RUFNR || '/' || BS_DATA_PORT FROM KRMB WHERE KRMB = 1").toString(),
             QString("3998/88"));
    // The subscriber has to carry the same board and port as the board's own row, here board 1 and
    // port 88.
    QCOMPARE(Value("SELECT KRMB || '/' || Port FROM USER WHERE Rufnummer = '3998'").toString(),
             QString("1/88"));
    QCOMPARE(StubNode::Lines(node_->NodeFile("DELTA.ZDV")), QStringList{"T19"});
    QVERIFY(box->isChecked());
}

void TestBoardEditor::storesAPortCountChangeWithItsDeregSubscriber() {
    Open(node_->Session());
    ClickBoard(5);
    Type("EditPortAnz", "152");
    // The port count takes effect when the field loses the focus, not while it is typed.
    Edit("EditPhone1")->setFocus(); // leaving the port count opens the deregistration number
    QVERIFY(Edit("EditDereg")->isEnabled());
    Type("EditDereg", "3994");
    QPushButton* accept = Child<QPushButton>(editor_.get(), "btnAccept");
    QVERIFY(accept->isEnabled());
    // A generated board with another port count is set up anew with its subscribers: asked first, their
    // handset data read from the PBX before.
    ServePbx();
    ui_->AnswerButton(BtnYes);
    QTest::mouseClick(accept, Qt::LeftButton);
    QCOMPARE(ui_->PendingAnswers(), 0);
    // Exactly one message: the question itself, with no error after it.
    QVERIFY2(ui_->Messages().size() == 1, qPrintable(ui_->Texts().join('\n')));
    QCOMPARE(HandsetDisplays(), (QStringList{"AB-BRQB:CTYP=PPAC;", "AB-BRQB:CTYP=PPSC;"}));
    QVERIFY(QFile::exists(node_->NodeFile("DELTA.ZDV")));
    QCOMPARE(Value("SELECT Comm_Anz || '/' || DEREG_NR FROM KRMB WHERE KRMB = 5").toString(),
             QString("152/3994"));
    // The deregistration subscriber is created by the accept, on port 152 of board 5 and with the
    // typed number.
    QCOMPARE(
        Value("SELECT KRMB || '/' || Port || '/' || Master || '/' || Name FROM USER WHERE Rufnummer = '3994'")
            .toString(),
        QString("5/152/1/DEREGISTRIERTEILNEHMER"));
    // The rest of the board is as it was.
    QCOMPARE(
        Value("SELECT LTU || '/' || SLOT || '/' || BRQ_TYPE || '/' || PREFIX || '/' || MAC FROM KRMB WHERE "
              "KRMB = 5")
            .toString(),
        QString("10/1/6/25/00-1A-2B-3C-4D-5E"));
    // The editor shows the stored board, with nothing left to store.
    QCOMPARE(editor_->CurrentBoardKey, QString("5"));
    // Index 1 is the row of board 5 in board-number order; column 3 holds the port count.
    QCOMPARE(Column(Grid(), 3).at(1), QString("152"));
    QCOMPARE(Edit("EditDereg")->text(), QString("3994"));
    QVERIFY(!accept->isEnabled());
}

void TestBoardEditor::rangeStoresItsFourFieldsOnly() {
    // Has to be set before Open for the node box to be offered by the editor.
    node_->Session().JT6100Enabled = true; // boards are assigned to shelf nodes by hand
    Open(node_->Session());
    ClickBoard(1);
    ClickBoard(12, Qt::ShiftModifier);
    QVERIFY(editor_->MultiSelect);
    // These bounds count from 1: the selected grid rows are 0 to 3, which are boards 1, 5, 7 and
    // 12. Board 200 in row 4 stays outside.
    QCOMPARE(editor_->SelTop, 1);
    QCOMPARE(editor_->SelBottom, 4);
    QVERIFY(Child<QGroupBox>(editor_.get(), "GroupBoxKonfig")->title().endsWith(" 1-12"));
    // Values the boards do not share show nothing.
    QCOMPARE(Edit("EditPortAnz")->text(), QString());
    QCOMPARE(Edit("edtDatenVLV")->text(), QString());
    QCOMPARE(Edit("EditPos2")->text(), QString());
    QComboBox* nodes = Child<QComboBox>(editor_.get(), "CmbNodeNr");
    QVERIFY(nodes->isVisible());
    QCOMPARE(nodes->currentIndex(), -1); // board 12 has no node
    nodes->setCurrentIndex(nodes->findText("2"));
    Type("edtDatenVLV", "4");
    QPushButton* accept = Child<QPushButton>(editor_.get(), "btnAccept");
    QVERIFY(accept->isEnabled());
    // Moving generated boards to another node is asked once, for the range's top row; each moved board reads
    // the handset data first.
    ServePbx();
    ui_->AnswerButton(BtnYes);
    QTest::mouseClick(accept, Qt::LeftButton);
    QCOMPARE(ui_->PendingAnswers(), 0);
    QVERIFY2(ui_->Messages().size() == 1, qPrintable(ui_->Texts().join('\n')));
    // Two display lines for each generated board that moves, boards 1 and 5. Boards 7 and 12
    // change their node without any.
    QCOMPARE(HandsetDisplays().size(), 4);
    // Each entry reads board, node, type, ports, data links. Node 2 reaches all four boards while
    // types and port counts stay different. Board 200 is left out because it was not in the range.
    QCOMPARE(
        Value(
            "SELECT group_concat(KRMB || ':' || BRQ_OWN_NODE_ID || ':' || BRQ_TYPE || ':' || Comm_Anz || ':' "
            "|| Daten_VLV_Anz, ' ') FROM KRMB WHERE KRMB <> 200")
            .toString(),
        // The generated boards 1 and 5 were set up anew, their four data links with them.
        QString("1:2:4:216:404 5:2:6:151:404 7:2:4:152:4 12:2:7:216:4"));
    // What a range does not show stays per board.
    QCOMPARE(
        Value(
            "SELECT group_concat(KRMB || ':' || LTU || ':' || SLOT || ':' || PREFIX || ':' || SPREFIX || ':' "
            "|| ifnull(DEREG_NR, '-') || ':' || ifnull(MAC, '-') || ':' || VV_Anz, ' ') FROM KRMB "
            "WHERE KRMB <> 200")
            .toString(),
        QString("1:2:3:20:30:3999:-:64 5:10:1:25:35:-:00-1A-2B-3C-4D-5E:64 7:1:5:100:37:3997:-:64 "
                "12:2:1:99:39:3998:-:64"));
    // The range is still selected after storing, with nothing left to accept.
    QCOMPARE(editor_->SelTop, 1);
    QCOMPARE(editor_->SelBottom, 4);
    QVERIFY(!accept->isEnabled());
}

// Each row names an entry of the sort box and the board order expected from it. Boards with equal
// values follow in board-number order, as 1 and 12 do with 216 ports each.
void TestBoardEditor::sortsByEveryColumn_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("boards");
    QTest::newRow("board") << "BRQ" << QStringList{"1", "5", "7", "12", "200"};
    // Compared part by part as numbers: 1-5, 2-1, 2-3, 3-1, 10-1. As plain text, board 5 with its
    // 10 would come before the boards with 2.
    QTest::newRow("position") << "Lage" << QStringList{"7", "12", "1", "200", "5"};
    QTest::newRow("type") << "Typ" << QStringList{"1", "7", "200", "5", "12"};
    QTest::newRow("ports") << "Ports" << QStringList{"200", "5", "7", "1", "12"};
    // Numeric as well: 99 of board 12 comes before 100 of board 7.
    QTest::newRow("base-station block") << "Rufnummerblock für BS" << QStringList{"200", "1", "5", "12", "7"};
    // Board 5 shows no number and therefore comes first; the last three have 3997, 3998 and 3999.
    QTest::newRow("deregistration number") << "Dereg." << QStringList{"5", "200", "7", "12", "1"};
    QTest::newRow("data links") << "DatVLV" << QStringList{"7", "200", "1", "12", "5"};
    QTest::newRow("diagnostic number") << "BS Data" << QStringList{"1", "7", "12", "200", "5"};
}

void TestBoardEditor::sortsByEveryColumn() {
    QFETCH(QString, column);
    QFETCH(QStringList, boards);
    Open(node_->Session());
    ClickBoard(12);
    QComboBox* sort = Child<QComboBox>(editor_.get(), "CmbSortierung");
    // One entry for each row of the data function, so a new sort column fails here until it has a
    // row of its own.
    QCOMPARE(sort->count(), 8);
    sort->setCurrentIndex(sort->findText(column));
    QCOMPARE(Column(Grid(), 0), boards);
    // The board shown stays selected.
    QCOMPARE(editor_->CurrentBoardKey, QString("12"));
    // Sorting moves board 12 to another row, and the current row has to move with it.
    QCOMPARE(Grid()->item(Grid()->currentRow(), 0)->text(), QString("12"));
    QCOMPARE(Edit("EditPhone1")->text(), QString("99"));
}

void TestBoardEditor::unsavedChangesAreAskedAbout() {
    Open(node_->Session());
    ClickBoard(7);
    Type("EditPhone1", "101");
    // Yes stores the edit in board 7, the board being left, and then the switch to board 12 goes
    // on.
    ui_->AnswerButton(BtnYes);
    ClickBoard(12);
    QCOMPARE(ui_->Texts(), QStringList{"Die BRQ-Daten wurden geändert. Wollen Sie die Änderung übernehmen?"});
    QCOMPARE(Value("SELECT PREFIX FROM KRMB WHERE KRMB = 7").toString(), QString("101"));
    QCOMPARE(editor_->CurrentBoardKey, QString("12"));
    // No drops the edit.
    ui_->Clear();
    // Typed into board 12, whose stored value is 99. After No, the database keeps 99 and the field
    // shows the 20 of board 1.
    Type("EditPhone1", "98");
    ui_->AnswerButton(BtnNo);
    ClickBoard(1);
    QCOMPARE(ui_->Messages().size(), 1);
    QCOMPARE(Value("SELECT PREFIX FROM KRMB WHERE KRMB = 12").toString(), QString("99"));
    QCOMPARE(Edit("EditPhone1")->text(), QString("20"));
}

// Two ways of closing times three answers make six rows. 100 is the stored value of board 7 and
// 101 the typed one, so "stored" tells whether the edit reached the database.
void TestBoardEditor::closingAsksLikeSwitching_data() {
    QTest::addColumn<bool>("escape"); // else "Abbrechen"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("stillOpen");
    for (bool escape : {false, true}) {
        const char* how = escape ? "escape" : "cancel button";
        QTest::addRow("%s, yes stores", how) << escape << int(BtnYes) << "101" << false;
        QTest::addRow("%s, no drops", how) << escape << int(BtnNo) << "100" << false;
        QTest::addRow("%s, cancel stays", how) << escape << int(BtnCancel) << "100" << true;
    }
}

void TestBoardEditor::closingAsksLikeSwitching() {
    QFETCH(bool, escape);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(bool, stillOpen);
    Open(node_->Session());
    ClickBoard(7);
    Type("EditPhone1", "101");
    ui_->AnswerButton(answer);
    // Escape goes to the edit that has the focus after typing, so it has to get from there to the
    // dialog.
    if (escape)
        QTest::keyClick(Edit("EditPhone1"), Qt::Key_Escape);
    else
        QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnCancel"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(), QStringList{"Die BRQ-Daten wurden geändert. Wollen Sie die Änderung übernehmen?"});
    QCOMPARE(ui_->Messages().first().buttons, int(BtnYes | BtnNo | BtnCancel));
    QCOMPARE(Value("SELECT PREFIX FROM KRMB WHERE KRMB = 7").toString(), stored);
    QCOMPARE(editor_->isVisible(), stillOpen);
    // Cancel keeps the typed value in the field while the database still has the old one.
    if (stillOpen) QCOMPARE(Edit("EditPhone1")->text(), QString("101"));
}

void TestBoardEditor::aNodeHeldElsewhereOpensReadOnly() {
    HoldingCopy other; // child_globallock, another running copy
    // The other process opens the node first, so it has the lock by the time this session asks for
    // it.
    QCOMPARE(other.Ask("open " + node_->NodeDir()), QString("open 1 0"));
    // A session of its own on the same directory, because the fixture's session is not the one
    // refused the lock.
    NodeSession session(Program(), 1, "Knoten1", node_->NodeDir());
    QVERIFY(!session.OpenLock());
    QVERIFY(session.ReadOnly());
    const QByteArray before = node_->DatabaseBytes();
    Open(session);
    for (const char* name : {"BtnOK", "btnAccept", "BtnNewBRQ", "BtnDelBRQ", "BtnUpdateBRQNr", "BtnUpdate",
                             "BtnBSPorts", "BtnTransPower"})
        QVERIFY2(!Child<QPushButton>(editor_.get(), name)->isEnabled(), name);
    QCOMPARE(editor_->windowTitle(), QString("Baugruppen und Basisstationen [schreibgeschützt]"));
    ClickBoard(5);
    QVERIFY(!Child<QCheckBox>(editor_.get(), "ChkRK7DataPort")->isEnabled());
    // Typing is not prevented; what counts is that accept stays disabled whatever the fields hold.
    Type("EditPortAnz", "152");
    Type("EditPhone1", "26");
    QVERIFY(!Child<QPushButton>(editor_.get(), "btnAccept")->isEnabled());
    ClickBoard(7); // no question: nothing can be stored
    // The button is disabled, so the click does nothing and the window stays open. Cancel still
    // closes it.
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnOK"), Qt::LeftButton);
    QVERIFY(editor_->isVisible());
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnCancel"), Qt::LeftButton);
    // The session is local to this test and ends before cleanup runs, so the editor using it has
    // to be gone by then.
    editor_.reset();
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(ui_->Messages().isEmpty());
}

void TestBoardEditor::theMainWindowOpensTheEditor() {
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    // Use lends the windows without giving them away, so the owner does not delete these local
    // objects. They are declared before the main window and thus outlive it.
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    QVERIFY(main.IsCommandWired("mnuBasestations"));
    QVERIFY(main.IsCommandWired("BtnBasestations"));
    // Stays -1 if no editor becomes the active modal window, so the comparison with 5 fails in
    // that case.
    int rows = -1;
    // Triggering the command blocks in the editor's modal loop. The timer is queued beforehand and
    // fires inside that loop, where it counts the rows and rejects the editor so that trigger()
    // can return.
    QTimer::singleShot(0, [&rows] {
        if (auto* editor = qobject_cast<TFormBasestations*>(QApplication::activeModalWidget())) {
            rows = Child<QTableWidget>(editor, "GridBRQ")->rowCount();
            editor->reject();
        }
    });
    main.Action("mnuBasestations")->trigger();
    QCOMPARE(rows, 5);
}

namespace {
// One string per grid row with the cells joined by "|", so a whole grid compares as a list. A cell
// without an item leaves an empty place between the bars.
QStringList GridRows(QTableWidget* grid) {
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}
} // namespace

void TestBoardEditor::uploadButtonsReadFromThePbx_data() {
    QTest::addColumn<QString>("fault"); // empty: none; "drop": the connection drops; else an answer format
    QTest::newRow("read") << QString();
    QTest::newRow("restart") << "Restart";
    QTest::newRow("dropped connection") << "drop";
}

// The frame table's and the virtual-node dialog's "Upload" read from the PBX and show the rows; a read that
// does not come through leaves both tables and grids as they were and says so.
void TestBoardEditor::uploadButtonsReadFromThePbx() {
    QFETCH(QString, fault);
    ServePbx();
    PbxSimulator& pbx = *pbx_;
    // As after the user's log-on: the link is up.
    ProgramLink()->SetActive(true);
    QVERIFY(ProgramLink()->Active);
    pbx.SetLanguage(PbxLanguage::German);
    // One shelf and one virtual node, each of which has to appear as the single row of its grid
    // after a successful read.
    SimNode sim;
    SimShelf shelf;
    shelf.ltu = "3";
    shelf.partNo = "S30804-Q5925";
    shelf.frameType = "R90QZ";
    shelf.connection = "FLEX";
    sim.shelves << shelf;
    sim.virtualNodes << SimVirtualNode{"1-89-100", "17", "89", true, 0};
    pbx.SetNode(sim);
    if (fault == "drop") {
        SimulatorFaults faults;
        faults.dropAtCommand = 1;
        pbx.SetFaults(faults);
    } else if (!fault.isEmpty()) {
        // Applies to commands starting with "REG-", the ones both uploads send, so the log-on is
        // answered as usual.
        pbx.OverrideAnswer("REG-", fault);
    }
    const QByteArray before = node_->DatabaseBytes();

    TFrmFrameTable frames(nullptr, node_->Session());
    frames.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frames));
    auto* frameGrid = Child<QTableWidget>(&frames, "GridFrames");
    // Taken after the dialog is shown and before the upload, as the state a failed read has to
    // leave in place.
    const QStringList frameRows = GridRows(frameGrid);
    QTest::mouseClick(Child<QPushButton>(&frames, "BtnUpload"), Qt::LeftButton);
    TFormVirtualNodes nodes(nullptr, node_->Session());
    nodes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nodes));
    auto* nodeGrid = Child<QTableWidget>(&nodes, "GrdVirtualNodes");
    const QStringList nodeRows = GridRows(nodeGrid);
    QTest::mouseClick(Child<QPushButton>(&nodes, "BtnUpload"), Qt::LeftButton);
    // Checked for every fault: each button sends its command exactly once, and a failed first read
    // does not keep the second dialog from trying.
    QVERIFY2(pbx.ReceivedLines().filter("REG-") == (QStringList{"REG-UCSU;", "REG-KNDEF;"}),
             qPrintable(pbx.ReceivedLines().join(" / ") + " | " + ui_->Texts().join(" | ")));
    if (fault.isEmpty()) {
        QCOMPARE(GridRows(frameGrid), QStringList{"3|S30804-Q5925|R90QZ|0|0"});
        // The first three cells are the simulated node's values as given; its true is shown as
        // "Ja".
        QCOMPARE(GridRows(nodeGrid), QStringList{"1-89-100|17|89|Ja"});
        QVERIFY2(ui_->Texts().isEmpty(), qPrintable(ui_->Texts().join(" | ")));
        // The rest is for the two faults only.
        return;
    }
    QCOMPARE(GridRows(frameGrid), frameRows);
    QCOMPARE(GridRows(nodeGrid), nodeRows);
    QCOMPARE(node_->DatabaseBytes(), before);
    // Each dialog says which read did not come through.
    const QString said = ui_->Texts().join(" | ");
    QVERIFY2(said.contains("REG-UCSU;") && said.contains("REG-KNDEF;"), qPrintable(said));
}

QTEST_MAIN(TestBoardEditor)
#include "tst_boardeditor.moc"
