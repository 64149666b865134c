// The frame table and the extension-link block as cordavo3 builds them, on a board node of the older
// program: three columns that keep the gateway values another program wrote, five part numbers, the range
// checks of the class-of-service fields on every change, and the number faults without a colon.
#include "core/base/ProgramContext.h"
#include "core/generate/MultiBoardConfig.h"
#include "gui/boards/ExtensionBlockDialog.h"
#include "gui/boards/FrameTable.h"
#include "support/BoardNodeFixture.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Runs the frame table, the extension-block dialog and the block validation against a node built
// with the older profile. Each test gets its own node and its own scripted user interface, which
// records the messages that the code under test raises. The tests act on the widgets or call the
// code directly, then look at the grid, the recorded texts or the node's database. The last one
// opens no dialog and compares two results of the same validation.
class TestOlderFrames : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void threeColumnsKeepTheGatewayValues();
    void fivePartNumbers();
    void clearingTheCosFieldTellsTheRangeAtOnce();
    void numberFaultsHaveNoColon();

private:
    static QStringList Rows(QTableWidget* grid);
    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestOlderFrames::init() {
    node_ = std::make_unique<BoardNodeFixture>(BuildProfile::OlderBuild());
    ui_ = std::make_unique<ScriptedUserInterface>();
}

// The test object outlives the single tests, so the members are released here in reverse order of
// creation; otherwise init would build the next node while the old one still exists.
void TestOlderFrames::cleanup() {
    ui_.reset();
    node_.reset();
}

// Gives one string per row with the cells joined by "|". A missing item counts as empty text, so a
// blank row of three columns reads "||" whether or not its cells have items.
QStringList TestOlderFrames::Rows(QTableWidget* grid) {
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

void TestOlderFrames::threeColumnsKeepTheGatewayValues() {
    node_->Exec("DELETE FROM Frames");
    // The two gateway columns do not appear in the grid; distinct values per row (7 and 3, 8 and
    // 4) make a lost or swapped one show up later.
    node_->Exec("INSERT INTO Frames (LTU, Part_No, Frame_Type, XGTXID, XGTXSHLF) VALUES "
                "(1, 'M7334-X', 'AP3700', 7, 3), (2, 'M7334-X', 'AP3700', 8, 4)");
    TFrmFrameTable dialog(nullptr, node_->Session());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* grid = Child<QTableWidget>(&dialog, "GridFrames");
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("Frametyp"));
    QCOMPARE(Rows(grid), (QStringList{"1|M7334-X|AP3700", "2|M7334-X|AP3700"}));
    // Insert leaves the new row empty; the row gets LTU 5.
    grid->setCurrentCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(Rows(grid).last(), QString("||"));
    grid->item(2, 0)->setText("5");
    // LTU 1 stays with another frame type; LTU 2 is deleted.
    grid->item(0, 2)->setText("TM90K");
    grid->setCurrentCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    // The edits are checked in the database only after this click, and an empty message list shows
    // that nothing was objected to.
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnAccept"), Qt::LeftButton);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('|')));
    // Only the frame type was edited, so 7 and 3 must still be there. Joining with NULL gives NULL
    // in SQL, so losing either value would spoil the whole string.
    QCOMPARE(node_->Value("SELECT Frame_Type || '/' || XGTXID || '/' || XGTXSHLF FROM Frames WHERE LTU = 1")
                 .toString(),
             QString("TM90K/7/3"));
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM Frames WHERE LTU = 2").toInt(), 0);
    // COALESCE turns NULL into empty text, so the new row may hold either; what matters is that it
    // takes over no value from another row.
    QCOMPARE(node_->Value("SELECT COALESCE(XGTXID, '') FROM Frames WHERE LTU = 5").toString(), QString());
}

void TestOlderFrames::fivePartNumbers() {
    TFrmFrameTable dialog(nullptr, node_->Session());
    dialog.show();
    QStringList offered;
    // Replaces the picker: it records the offered list and returns an empty string, so no part
    // number is named. The list is compared in order.
    dialog.PickEntry = [&offered](const QString&, const QStringList& items) {
        offered = items;
        return QString();
    };
    // Column 1 holds the part number, as in "1|M7334-X|AP3700".
    dialog.GridFramesDblClick(0, 1);
    QCOMPARE(offered, (QStringList{"M7334-X", "M7361-X10", "M7346-X", "M7358-X", "M7373-X10"}));
}

void TestOlderFrames::clearingTheCosFieldTellsTheRangeAtOnce() {
    TfrmRufNrBlockVLV dialog(node_->NodeDir(), false);
    ExtensionBlockEntry entry;
    entry.board = 1;
    entry.prefix = "20";
    entry.qmxVersion = 5;
    entry.cos = "10";
    entry.lcoss = entry.lcosd = "1";
    entry.wabe = "1";
    entry.vbz = "0";
    dialog.SetEntry(entry);
    dialog.show();
    QVERIFY(ui_->Messages().isEmpty()); // filling the fields checks nothing
    auto* cos = Child<QLineEdit>(&dialog, "EditCOS");
    cos->setFocus();
    cos->selectAll();
    // With all text selected, one key press empties the field in a single change, so exactly one
    // message is due. The focus stays in the field and no button is clicked, so the change alone
    // must trigger the check.
    QTest::keyClick(cos, Qt::Key_Delete);
    QCOMPARE(ui_->Texts().size(), 1);
    QVERIFY2(ui_->Texts().first().endsWith("Erlaubte Werte: 1 ... 1000"), qPrintable(ui_->Texts().first()));
}

void TestOlderFrames::numberFaultsHaveNoColon() {
    ExtensionBlockEntry entry;
    entry.board = 1;
    entry.prefix = "20";
    entry.qmxVersion = 5;
    entry.block = "1234";
    // No virtual node on the node: the block has no valid access code (or is no valid number at all).
    const ExtensionBlockFault older = ValidateExtensionBlock(node_->NodeDir(), entry, true, false);
    // Only the last argument differs between the two calls: false gives the wording without the
    // colon, true the one with it.
    const ExtensionBlockFault newer = ValidateExtensionBlock(node_->NodeDir(), entry, true, true);
    QVERIFY(!older.Ok());
    const QStringList texts{"enthält keinen gültigen VNAC.",
                            "ist keine gültige Nebenstellennummer für diese Konfiguration."};
    // "1234: " is six characters long, so mid(6) leaves just the fault text, which may be either
    // of the two listed.
    QVERIFY2(texts.contains(newer.message.mid(6)) && newer.message.startsWith("1234: "),
             qPrintable(newer.message));
    // The same fault must come from both calls, for example "1234 enthält keinen gültigen VNAC."
    // against "1234: enthält keinen gültigen VNAC."
    QCOMPARE(older.message, "1234 " + newer.message.mid(6));
}

QTEST_MAIN(TestOlderFrames)
#include "tst_olderframes.moc"
