// The cordless environment dialog driven by control name: what it shows of a node, the checks when an edit is
// left, Cancel storing nothing (the numbering plan included), a node held elsewhere, refused version changes
// of a generated node, the shelf-node grid through OK, the self-confirmation after an upload closing only
// itself, and the main window's command.
#include "core/base/BuildProfile.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/environment/FormQMXConfig.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A row becomes one string of its first four cells joined with '|', so one comparison covers the
// whole grid. A cell without an item counts as empty text, which makes a blank row "|||".
QStringList Rows(QTableWidget* grid) {
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

// Waits for the window to be exposed, because the tests ask children for isVisible(), and Qt
// answers false for a child until its window is shown.
void Show(QDialog& dialog) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

} // namespace

// QTest runs init() before and cleanup() after each test slot, so a test may change the node, the
// switches or the session without disturbing the next one's node.
class TestEnvironmentDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheNode();
    void newNodeDefaults();
    void leavingAnEditChecksIt();
    void cancelStoresNothing();
    void nodeHeldElsewhere();
    void generatedNodeRefusesVersionChange();
    void gridThroughOk();
    void keyStandardSetUp();
    void uploadModeClosesOnlyItself();
    void openersOfTheVirtualNodesAndKeyLayout();
    void mainWindowCommand();
    void olderProgramOffersItsVersions();

private:
    // Returns the raw database file, so a comparison before and after covers all tables and not
    // only the columns a test thinks of. It needs a live node_.
    QByteArray DatabaseBytes() const {
        return TestEnvironment::ReadFile(FolderDatabase::FileIn(node_->NodeDir()));
    }
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

// Seeds values that the tests later recognise in the controls: COS1 5, key standard 7 and
// missed-calls entry 3. A change here has to be followed in the expected texts below.
void TestEnvironmentDialog::init() {
    node_ = std::make_unique<StubNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    // As the program starts: the newer generation, boards on shelf nodes.
    Program().SetSwitch(Switch::NewerGeneration, true);
    Program().SetSwitch(Switch::ShelfNodes, true);
    node_->Exec("UPDATE GLOBAL SET COS1 = '5', RNGZ2 = '0', TAPRO = '7', STORECALL = 3, VLV_COS = 10");
    // The shelf type is stored cut to 20 characters. The grid is expected to show the full name
    // "cPCI/Ekvaro main shelf" for it.
    node_->Exec("UPDATE BRQNode SET ExtShelf = 0, ShelfType = 'cPCI/Ekvaro main she', ClockOutput = 0");
    // The second shelf node, number 5, has clock output 1, which the grid words as "BRQ Master";
    // the 0 of the first node reads "Zentral".
    node_->Exec(
        "INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf, ShelfType, ClockOutput) VALUES (5, 'Nord', 1, "
        "'RXNA', 1)");
    // The board has to exist before the next statement can place it in LTU 2, slot 4 and tie it to
    // node 5. The grid test relies on that tie when it renumbers the node.
    node_->AddBoard(3, "30", {}, 0);
    node_->Exec("UPDATE KRMB SET LTU = 2, SLOT = 4, BRQ_OWN_NODE_ID = '5' WHERE KRMB = 3");
}

// Releases in the reverse order of init(). In the test of the older program node_ is already empty
// here, and resetting an empty pointer does nothing.
void TestEnvironmentDialog::cleanup() {
    ui_.reset();
    node_.reset();
}

void TestEnvironmentDialog::showsTheNode() {
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Cordless Umgebung"));
    QCOMPARE(Child<QLineEdit>(&dialog, "EditCOS1")->text(), QStringLiteral("5"));
    QVERIFY(Child<QLineEdit>(&dialog, "EditRNGZ2")->text().isEmpty()); // a stored "0"
    QVERIFY(!Child<QLineEdit>(&dialog, "EditCOS1Data")->isEnabled());  // no data subscribers
    QCOMPARE(Child<QComboBox>(&dialog, "lstPexon")->currentText(), QStringLiteral("Norvane V7"));
    QCOMPARE(Child<QComboBox>(&dialog, "lstQMX")->currentText(), QStringLiteral("V7.0"));
    QVERIFY(Child<QGroupBox>(&dialog, "GroupMissedCalls")->isVisible());
    // The stored STORECALL of 3 comes out as entry 3 of the list.
    QCOMPARE(Child<QComboBox>(&dialog, "cbxMissedCalls")->currentIndex(), 3);
    QCOMPARE(Child<QComboBox>(&dialog, "ComboBoxPinArt")->count(), 11);
    QVERIFY(Child<QPushButton>(&dialog, "ButtonEditKeyStd")->isEnabled());
    QVERIFY(Child<QPushButton>(&dialog, "ButtonSetKeyStd")->isEnabled());
    // Boards belong to shelf nodes: the grid instead of the node number.
    QVERIFY(!Child<QLineEdit>(&dialog, "EditNodeNumber")->isVisible());
    auto* grid = Child<QTableWidget>(&dialog, "GridBRQNode");
    // Both rows of init() in one comparison: the cut shelf type is completed, and clock outputs 0
    // and 1 appear as words.
    QCOMPARE(Rows(grid), (QStringList{"1|cPCI/Ekvaro main shelf|Shelf|Zentral", "5|RXNA|Nord|BRQ Master"}));
    QCOMPARE(Child<QLineEdit>(&dialog, "editNodeCount")->text(), QStringLiteral("2"));
    QVERIFY(Child<QCheckBox>(&dialog, "chkNUN")->isEnabled());
    // The button depends on the box chkNUN, which is not ticked on this node; other tests tick it
    // first.
    QVERIFY(!Child<QPushButton>(&dialog, "btnVirtualNode")->isEnabled());
}

// cordavo3 offers the PBX versions of its own generation's nodes and its own cordless version.
void TestEnvironmentDialog::olderProgramOffersItsVersions() {
    // Drops the node of init() before the second fixture is built, so the two do not exist side by
    // side. From here on the test must use older, not node_ or DatabaseBytes().
    node_.reset();
    StubNodeFixture older(BuildProfile::OlderBuild());
    // init() switched the newer generation on, so one switch has to go on and the other off.
    Program().SetSwitch(Switch::OlderGeneration, true);
    Program().SetSwitch(Switch::NewerGeneration, false);
    // The stored numbers are codes and not the version shown: 11 appears as "Talvex V6.0" and 5 as
    // "V3.0".
    older.Exec("UPDATE GLOBAL SET QMX_VERS = 5, PEXON_VERS = 11");
    TFormQMXConfig dialog(nullptr, older.Session());
    Show(dialog);
    auto* pexon = Child<QComboBox>(&dialog, "lstPexon");
    QStringList items;
    for (int i = 0; i < pexon->count(); ++i)
        items << pexon->itemText(i);
    QCOMPARE(items, (QStringList{"Talvex V2.0", "Talvex V3.0", "Talvex V4.0", "Talvex V5.0", "Talvex V6.0"}));
    QCOMPARE(pexon->currentText(), QStringLiteral("Talvex V6.0"));
    auto* qmx = Child<QComboBox>(&dialog, "lstQMX");
    QCOMPARE(qmx->count(), 1);
    QCOMPARE(qmx->currentText(), QStringLiteral("V3.0"));
}

// A node without stored versions and without shelf rows stands for a new one. The dialog fills in
// versions, and OK has to write them although nobody touched the lists.
void TestEnvironmentDialog::newNodeDefaults() {
    node_->Exec("UPDATE GLOBAL SET PEXON_VERS = NULL, QMX_VERS = NULL");
    node_->Exec("DELETE FROM BRQNode");
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    QCOMPARE(Child<QComboBox>(&dialog, "lstPexon")->currentText(), QStringLiteral("Norvane V7"));
    QVERIFY(Child<QCheckBox>(&dialog, "chkNUN")->isEnabled());
    QVERIFY(!Child<QGroupBox>(&dialog, "GroupMissedCalls")->isVisible());
    // With no shelf node stored, the grid still has one row, and its four cells are blank.
    QCOMPARE(Rows(Child<QTableWidget>(&dialog, "GridBRQNode")), QStringList{"|||"});
    // OK stores the versions shown.
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // 12 is the code behind "Norvane V7", as 7 is the one behind "V7.0".
    QCOMPARE(node_->Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 12);
    QCOMPARE(node_->Value("SELECT QMX_VERS FROM GLOBAL").toInt(), 7);
}

void TestEnvironmentDialog::leavingAnEditChecksIt() {
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    auto* cos = Child<QLineEdit>(&dialog, "EditCOS2");
    // One above the upper limit of 1000.
    cos->setText("1001");
    // Calls the leave handler directly, so the check does not hang on the window really moving the
    // focus.
    dialog.EditExit(cos);
    QVERIFY(ui_->Messages().isEmpty()); // shown once the focus change is over
    // Runs the deferred message. Without this the next comparison would still find an empty list.
    QCoreApplication::processEvents();
    QCOMPARE(ui_->Texts(), QStringList{"Nur Werte von 1 bis 1000 erlaubt."});
    // OK checks again and stores nothing.
    ui_->Clear();
    // Taken while the wrong value is still in the field, so the click on OK is the one thing
    // between the two snapshots.
    const QByteArray before = DatabaseBytes();
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(ui_->Texts(), QStringList{"Nur Werte von 1 bis 1000 erlaubt."});
    QCOMPARE(DatabaseBytes(), before);
    // The key standard button follows its edit.
    auto* key = Child<QLineEdit>(&dialog, "EditKeyStd");
    // The boundary from both sides: 128 disables the button and 127 enables it again.
    key->setText("128");
    QVERIFY(!Child<QPushButton>(&dialog, "ButtonSetKeyStd")->isEnabled());
    key->setText("127");
    QVERIFY(Child<QPushButton>(&dialog, "ButtonSetKeyStd")->isEnabled());
}

void TestEnvironmentDialog::cancelStoresNothing() {
    // DEFAULT is an SQL keyword, so as a column name it has to stay in quotes here and in the
    // insert.
    node_->Exec("CREATE TABLE IF NOT EXISTS VirtualNodes (VNID TEXT PRIMARY KEY, VNAC TEXT, WABE TEXT, "
                "\"DEFAULT\" INTEGER)");
    node_->Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '9', '1', 1)");
    // Taken after the seeding, so the table and row just added do not count as a change.
    const QByteArray before = DatabaseBytes();
    {
        // The inner block destroys the dialog before the checks, so a write made while it closes
        // would be noticed as well.
        TFormQMXConfig dialog(nullptr, node_->Session());
        Show(dialog);
        Child<QLineEdit>(&dialog, "EditCOS1")->setText("9");
        QTest::mouseClick(Child<QCheckBox>(&dialog, "chkNUN"), Qt::LeftButton);
        QVERIFY(Child<QPushButton>(&dialog, "btnVirtualNode")->isEnabled());
        // A double click in column 1 changes the shelf type of the second row, which leaves a
        // pending grid edit beside the text and the box.
        dialog.GridBRQNodeDblClick(1, 1);
        QTest::mouseClick(Child<QPushButton>(&dialog, "BtnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Cancel has to leave the session in memory unchanged as well as the file.
    QVERIFY(!node_->Session().VirtualNumbering);
    QCOMPARE(DatabaseBytes(), before);
    // DELTA.ZDV is where the grid test finds its journalled commands. If it does not exist,
    // nothing was journalled.
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
    // Accepted, the box changes the numbering plan.
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    QTest::mouseClick(Child<QCheckBox>(&dialog, "chkNUN"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK has to update both places, the flag of the running session and the column NUNP_ACTIVE.
    QVERIFY(node_->Session().VirtualNumbering);
    QCOMPARE(node_->Value("SELECT NUNP_ACTIVE FROM GLOBAL").toInt(), 1);
}

void TestEnvironmentDialog::nodeHeldElsewhere() {
    // Set before the dialog is built, which then comes up with OK disabled.
    node_->Session().SetReadOnly(true);
    const QByteArray before = DatabaseBytes();
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    QVERIFY(!Child<QPushButton>(&dialog, "BtnOK")->isEnabled());
    QVERIFY(!Child<QPushButton>(&dialog, "ButtonSetKeyStd")->isEnabled());
    // Opening the key layout remains possible on such a node; setting the key standard does not.
    QVERIFY(Child<QPushButton>(&dialog, "ButtonEditKeyStd")->isEnabled());
    // 12 lies within the range that enables the button on a writable node, so here the read-only
    // state must win over the check of the edit.
    Child<QLineEdit>(&dialog, "EditKeyStd")->setText("12");
    QVERIFY(!Child<QPushButton>(&dialog, "ButtonSetKeyStd")->isEnabled());
    // A disabled button takes no click, so the handler is called directly to show that it refuses
    // by itself.
    dialog.BtnOKClick();
    QVERIFY(dialog.isVisible());
    QCOMPARE(DatabaseBytes(), before);
}

void TestEnvironmentDialog::generatedNodeRefusesVersionChange() {
    // Marks the boards as generated. The dialog refuses a new PBX version while this status is
    // set.
    node_->Exec("UPDATE KRMB SET Status = 1");
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    auto* pexon = Child<QComboBox>(&dialog, "lstPexon");
    pexon->setCurrentIndex(pexon->findText("Norvane V8"));
    // Read straight after the choice without running events, so the old entry must already be back
    // when setCurrentIndex() returns.
    QCOMPARE(pexon->currentText(), QStringLiteral("Norvane V7"));
    // Exactly one message: putting the old entry back must not raise the question a second time.
    QCOMPARE(ui_->Messages().size(), 1);
    QVERIFY(ui_->Texts().first().contains("schon generiert"));
    // A node never generated takes the change.
    node_->Exec("UPDATE KRMB SET Status = 0");
    ui_->Clear();
    pexon->setCurrentIndex(pexon->findText("Norvane V8"));
    QCOMPARE(pexon->currentText(), QStringLiteral("Norvane V8"));
    QVERIFY(ui_->Messages().isEmpty());
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    // Version codes run on from 12 for V7 to 13 for V8. The open session has to carry the new code
    // too, as the next line checks.
    QCOMPARE(node_->Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 13);
    QCOMPARE(node_->Session().PexonVersion, 13);
}

void TestEnvironmentDialog::gridThroughOk() {
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GridBRQNode");
    // Node 5 becomes a branch shelf on the central QXTBA clock and is renumbered; a third row is added.
    dialog.GridBRQNodeDblClick(1, 1);
    QCOMPARE(Rows(grid)[1], QStringLiteral("5|Kelbrix/Norvane Branch|Nord|BRQ Master"));
    dialog.GridBRQNodeDblClick(1, 3);
    QCOMPARE(Rows(grid)[1], QStringLiteral("5|Kelbrix/Norvane Branch|Nord|Zentral QXTBA"));
    dialog.GridBRQNodeDblClick(0, 3); // not a branch shelf: nothing
    QCOMPARE(Rows(grid)[0], QStringLiteral("1|cPCI/Ekvaro main shelf|Shelf|Zentral"));
    // Renumbers node 5 by editing its cell. The board of init() still points to 5 until OK.
    grid->item(1, 0)->setText("7");
    // Going from 2 to 3 appends a row with a default shelf type and clock but no number or name,
    // so the number is typed in below.
    Child<QSpinBox>(&dialog, "updNodeCount")->setValue(3);
    QCOMPARE(Rows(grid)[2], QStringLiteral("|RXNA||BRQ Master"));
    QCOMPARE(Child<QLineEdit>(&dialog, "editNodeCount")->text(), QStringLiteral("3"));
    grid->item(2, 0)->setText("12");
    QVERIFY(dialog.MarkerStarred() == true);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The board has to follow its node from 5 to 7; otherwise it would point to a node that no
    // longer exists.
    QCOMPARE(node_->Value("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = 3").toString(), QStringLiteral("7"));
    // 2 is the stored form of "Zentral QXTBA", next to 0 and 1 in init().
    QCOMPARE(node_->Value("SELECT ClockOutput FROM BRQNode WHERE NodeNr = 7").toInt(), 2);
    QCOMPARE(node_->Value("SELECT ShelfType FROM BRQNode WHERE NodeNr = 12").toString(),
             QStringLiteral("RXNA"));
    // The journal must hold exactly these three commands in this order. LTU=2 and EBT=4 are the
    // LTU and slot given to the board in init(); node 12 has no board and adds no command.
    const QStringList journal = StubNode::Lines(node_->NodeFile("DELTA.ZDV"));
    QCOMPARE(journal,
             (QStringList{
                 "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=2,EBT=4,POS=4,FORMAT=HEX,KMDARY=00-07;",
                 "EXEC-BRQB:CTYP=CDAC,LTU=2,EBT=4,POS=2,LAENGE=6;",
                 "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=4,POS=69,FORMAT=HEX,KMDARY=00-27;"}));
}

void TestEnvironmentDialog::keyStandardSetUp() {
    // CORDAVO_PROGRAM_DIR comes from the build as a string literal and is joined with the slash at
    // compile time.
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    // Into a file: the batch is written, the key standard is stored only by OK.
    {
        TFormQMXConfig dialog(nullptr, node_->Session());
        Show(dialog);
        auto* key = Child<QLineEdit>(&dialog, "EditKeyStd");
        key->setText("42");
        const QString file = node_->Env().Root() + "/tapro.amo";
        ui_->Clear();
        // The answer is queued before the click, because the dialog asks for the file name while
        // the click is still being handled.
        ui_->AnswerText(file);
        QTest::mouseClick(Child<QPushButton>(&dialog, "ButtonSetKeyStd"), Qt::LeftButton);
        QVERIFY(StubNode::Lines(file).join('\n').contains("STD=42"));
        QVERIFY(ui_->Texts().last().endsWith(file));
        QCOMPARE(node_->Value("SELECT TAPRO FROM GLOBAL").toString(), QStringLiteral("7"));
        // Typed but not set up in the PBX: OK reminds of it.
        key->setModified(true);
        ui_->Clear();
        QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
        QVERIFY(ui_->Texts().first().contains("Tastenstandard"));
        // The reminder does not hold up OK: 42 is stored after it.
        QCOMPARE(node_->Value("SELECT TAPRO FROM GLOBAL").toString(), QStringLiteral("42"));
    }
    // To the PBX: the runner sends zdv.tmp; a completed run needs no reminder.
    QStringList sent;
    // The file is read inside the runner, at the moment of sending. Returning 0 reports a
    // completed run. The lambda writes to sent by reference, so sent is declared before the dialog
    // and outlives it.
    KeyStandardOutput output{true, [&] {
                                 sent = StubNode::Lines(GetWorkDir() + "zdv.tmp");
                                 return 0;
                             }};
    TFormQMXConfig dialog(nullptr, node_->Session(), output);
    Show(dialog);
    auto* key = Child<QLineEdit>(&dialog, "EditKeyStd");
    key->setText("43");
    key->setModified(true);
    QTest::mouseClick(Child<QPushButton>(&dialog, "ButtonSetKeyStd"), Qt::LeftButton);
    QVERIFY(sent.join('\n').contains("STD=43"));
    // Drops what the run itself reported, so the empty list below speaks for OK alone.
    ui_->Clear();
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    QVERIFY(ui_->Messages().isEmpty());
    QCOMPARE(node_->Value("SELECT TAPRO FROM GLOBAL").toString(), QStringLiteral("43"));
}

void TestEnvironmentDialog::uploadModeClosesOnlyItself() {
    // A second window with the same title. If the upload dialog were closed by looking for its
    // title, this one could be hit instead.
    QDialog sameTitle;
    sameTitle.setWindowTitle(QStringLiteral("Cordless Umgebung"));
    sameTitle.show();
    {
        TFormQMXConfig dialog(nullptr, node_->Session(), {}, TFormQMXConfig::Mode::Upload);
        Child<QLineEdit>(&dialog, "EditCOS2"); // exists before the show
        // Nobody clicks here: exec() returns only because the dialog confirms itself in upload
        // mode.
        dialog.exec();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(sameTitle.isVisible());
    QCOMPARE(node_->Value("SELECT NODE_NR FROM GLOBAL").toString(), QStringLiteral("001"));
    // Refused (a node number out of range), it closes all the same and stores nothing.
    node_->Exec("UPDATE BRQNode SET NodeNr = 1000 WHERE NodeNr = 5");
    const QByteArray before = DatabaseBytes();
    TFormQMXConfig dialog(nullptr, node_->Session(), {}, TFormQMXConfig::Mode::Upload);
    // Has to come back after a refusal too; a dialog left open would hang the test at this line.
    dialog.exec();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(DatabaseBytes(), before);
    QVERIFY(sameTitle.isVisible());
}

void TestEnvironmentDialog::openersOfTheVirtualNodesAndKeyLayout() {
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    QStringList opened;
    // Runs inside the event loop of the dialog just opened, notes its class and rejects it so that
    // the blocked click can return. Without a modal window, or with the environment dialog itself,
    // it does nothing and the list stays short.
    const auto closeModal = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &dialog) return;
        opened << modal->metaObject()->className();
        qobject_cast<QDialog*>(modal)->reject();
    };
    // Ticked first, since the button for the virtual nodes is disabled without it.
    QTest::mouseClick(Child<QCheckBox>(&dialog, "chkNUN"), Qt::LeftButton);
    // Queued before the click: the click does not return until the modal dialog is closed, so a
    // later timer would come too late.
    QTimer::singleShot(0, closeModal);
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnVirtualNode"), Qt::LeftButton);
    QTimer::singleShot(0, closeModal);
    QTest::mouseClick(Child<QPushButton>(&dialog, "ButtonEditKeyStd"), Qt::LeftButton);
    QCOMPARE(opened, (QStringList{"cordavo::TFormVirtualNodes", "cordavo::TfrmShowTapro"}));
}

void TestEnvironmentDialog::mainWindowCommand() {
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    // The windows are registered before the command is triggered, as the main window works with
    // them.
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    QVERIFY(main.IsCommandWired("mnuQMXConfig"));
    QVERIFY(main.IsCommandWired("BtnQMXConfig"));
    bool opened = false;
    // Fills in and confirms the dialog from within its own event loop, as trigger() blocks until
    // it closes. If another window is active, opened stays false and the test fails on it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFormQMXConfig*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = true;
        Child<QLineEdit>(dialog, "EditCOS1")->setText("44");
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnOK"), Qt::LeftButton);
    });
    main.Action("mnuQMXConfig")->trigger();
    QVERIFY(opened);
    // Read from the node of init(), which shows that the command opened the dialog on the current
    // node.
    QCOMPARE(node_->Value("SELECT COS1 FROM GLOBAL").toString(), QStringLiteral("44"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below.
QTEST_MAIN(TestEnvironmentDialog)
#include "tst_environmentdialog.moc"
