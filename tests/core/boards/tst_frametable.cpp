// The frame table as the dialog stores it (whole or not at all), the flagging of the boards after a frame
// change, and the generation-state tests of boards and subscribers.
#include "core/boards/FrameTable.h"
#include "platform/store/RecordSet.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Stores grids of frame rows into a node's database and reads them back, then checks how status
// values of boards and subscribers react and are judged. Each test starts from the same two frames
// put in by init(), so a replaced table can be told from an untouched one. The flagging and
// generation tests add their own boards and work on the status columns directly. Declaring the row
// type to Qt's meta-type system lets lists of rows travel through the test data tables.
Q_DECLARE_METATYPE(cordavo::FrameRow)

namespace {

// Turns each row into one string, so that a whole table compares in one step and a failure shows
// its contents. Blank cells stay visible between the bars, as in "2|M7334-X|TM90K|4|". The
// connection type is left out; the test that cares about it asks the database.
QStringList FramesText(const QString& dir) {
    QStringList rows;
    for (const FrameRow& r : LoadFrameRows(dir))
        rows << QStringList{r.ltu, r.partNo, r.frameType, r.xgtxId, r.xgtxShlf}.join('|');
    return rows;
}

} // namespace

class TestFrameTable : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fixedListsInTheirOrder();
    void acceptReplacesTheTable();
    void acceptOfAnEmptyGridEmptiesTheTable();
    void refusedGridLeavesTheTableAsItWas_data();
    void refusedGridLeavesTheTableAsItWas();
    void boardsAreFlaggedOnlyForAnAcceptedChangeWithQdclOn_data();
    void boardsAreFlaggedOnlyForAnAcceptedChangeWithQdclOn();
    void generationState_data();
    void generationState();

private:
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestFrameTable::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<StubNodeFixture>();
    // The first row has a connection type, 'LAN', so that acceptReplacesTheTable() can show that
    // none is left after the dialog's rows are stored.
    node_->Exec("INSERT INTO Frames (LTU, Part_No, Frame_Type, Connection_Type, XGTXID, XGTXSHLF) VALUES "
                "(1, 'M7334-X', 'TM90K', 'LAN', 0, 0), (3, 'M7412-X', 'VORKAN', '', 2, 5)");
}

void TestFrameTable::cleanup() {
    node_.reset();
    ui_.reset();
}

// The lists are compared position by position, so a reordered entry fails just like a missing one.
void TestFrameTable::fixedListsInTheirOrder() {
    QCOMPARE(FramePartNumbers(),
             (QStringList{"M7334-X", "M7361-X10", "M7346-X", "M7358-X", "M7373-X10", "M7412-X"}));
    QCOMPARE(FrameTypeNames(), (QStringList{"TM90K", "TM90Z", "TM50Z", "R90QZ", "R90QK", "PXNK", "VK820016",
                                            "VK82006", "DULM27", "VORKAN"}));
}

void TestFrameTable::acceptReplacesTheTable() {
    QCOMPARE(FramesText(node_->NodeDir()), (QStringList{"1|M7334-X|TM90K|0|0", "3|M7412-X|VORKAN|2|5"}));
    QString error;
    // Rows in any order; one without LTU is not stored; blank gateway cells stay blank; cells are trimmed.
    QVERIFY(StoreFrameRows(node_->NodeDir(),
                           {{" 7 ", "M7346-X", "R90QZ", "0", "0"},
                            {"", "M7358-X", "TM50Z", "0", "0"},
                            {"2", "M7334-X", "TM90K", " 4", ""}},
                           error));
    QVERIFY(error.isEmpty());
    QCOMPARE(FramesText(node_->NodeDir()), (QStringList{"2|M7334-X|TM90K|4|", "7|M7346-X|R90QZ|0|0"}));
    // The connection type is the upload's: rows the dialog writes have none.
    QCOMPARE(node_
                 ->Value("SELECT COUNT(*) FROM Frames WHERE Connection_Type IS NOT NULL AND "
                         "Connection_Type <> ''")
                 .toInt(),
             0);
}

void TestFrameTable::acceptOfAnEmptyGridEmptiesTheTable() {
    QString error;
    // A default row has a blank LTU and is passed over, so the call succeeds with nothing to store
    // and the two starting rows disappear.
    QVERIFY(StoreFrameRows(node_->NodeDir(), {FrameRow{}}, error));
    QVERIFY(FramesText(node_->NodeDir()).isEmpty());
}

void TestFrameTable::refusedGridLeavesTheTableAsItWas_data() {
    QTest::addColumn<QList<FrameRow>>("rows");
    QTest::addColumn<QString>("error");
    // Every refused grid also holds this valid row. Had it been stored before the faulty one was
    // noticed, the comparison with the earlier table would fail.
    const FrameRow good{"5", "M7334-X", "TM90K", "0", "0"};
    QTest::newRow("LTU no number") << QList<FrameRow>{good, {"x1", "", "", "0", "0"}}
                                   << "Zeile 2: LTU ist keine ganze Zahl.";
    // The row number in the message counts from 1 and includes blank rows, hence row 3 here. LTUs
    // are compared as numbers: "05" equals "5" and is reported as 5.
    QTest::newRow("LTU twice") << QList<FrameRow>{good, {"", "", "", "", ""}, {"05", "", "", "0", "0"}}
                               << "Zeile 3: Die LTU ist schon vorhanden: 5";
    QTest::newRow("gateway no number") << QList<FrameRow>{{"4", "", "", "0", "1a"}, good}
                                       << "Zeile 1: XGTXID und XGTXSHLF müssen ganze Zahlen sein.";
    // 21 characters, one more than the longest text accepted.
    QTest::newRow("text too long") << QList<FrameRow>{good, {"6", "", QString(21, 'T'), "0", "0"}}
                                   << "Zeile 2: Sachnummer und Frametyp haben höchstens 20 Zeichen.";
}

void TestFrameTable::refusedGridLeavesTheTableAsItWas() {
    QFETCH(QList<FrameRow>, rows);
    QFETCH(QString, error);
    const QStringList before = FramesText(node_->NodeDir());
    QString reported;
    QVERIFY(!StoreFrameRows(node_->NodeDir(), rows, reported));
    QCOMPARE(reported, error);
    QCOMPARE(FramesText(node_->NodeDir()), before);
}

// QDCL 0 or blank means on, 1 means off. Flagging takes away the 1 and adds 32 while other bits
// stay: status 1 becomes 32, and 5 (1 + 4) becomes 36 (4 + 32). Status 0 is left alone, since a
// board that was never generated has no earlier state to differ from.
void TestFrameTable::boardsAreFlaggedOnlyForAnAcceptedChangeWithQdclOn_data() {
    QTest::addColumn<QVariant>("qdcl");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("statuses"); // boards 1 (generated), 2 (never generated), 3 (pending change 4)
    QTest::newRow("on, changed") << QVariant("0") << true << "32|0|36";
    QTest::newRow("blank counts as on") << QVariant() << true << "32|0|36";
    QTest::newRow("on, unchanged") << QVariant("0") << false << "1|0|5";
    QTest::newRow("off, changed") << QVariant("1") << true << "1|0|5";
}

void TestFrameTable::boardsAreFlaggedOnlyForAnAcceptedChangeWithQdclOn() {
    QFETCH(QVariant, qdcl);
    QFETCH(bool, changed);
    QFETCH(QString, statuses);
    node_->Exec("UPDATE GLOBAL SET QDCL = ?", {qdcl});
    node_->AddBoard(1, "20", {}, 1);
    node_->AddBoard(2, "21", {}, 0);
    node_->AddBoard(3, "22", {}, 5);
    GenerateDeltaForMultiBRQTable(node_->NodeDir(), changed);
    QStringList found;
    for (int krmb : {1, 2, 3})
        found << node_->Value("SELECT Status FROM KRMB WHERE KRMB = ?", {krmb}).toString();
    QCOMPARE(found.join('|'), statuses);
    // Without boards there is nothing to flag.
    node_->Exec("DELETE FROM KRMB");
    // With no boards the result is 0 in all four cases, whether or not flagging is on.
    QCOMPARE(GenerateDeltaForMultiBRQTable(node_->NodeDir(), changed), 0);
}

// The two answers differ only for the board with 33 (1 + 32): it has a change waiting, so not
// everything is generated, but it is no first generation. A blank status fails both tests on a
// board and passes both on a subscriber. Subscribers with 0 or 2 fail both as well. Empty tables
// pass both.
void TestFrameTable::generationState_data() {
    QTest::addColumn<QVariantList>("boards");
    QTest::addColumn<QVariantList>("users");
    QTest::addColumn<bool>("allGenerated");
    QTest::addColumn<bool>("noneFirst");
    const QVariant blank;
    QTest::newRow("all in step") << QVariantList{1, 1} << QVariantList{1, 16384, 16385, blank} << true
                                 << true;
    QTest::newRow("board pending change") << QVariantList{1, 33} << QVariantList{1} << false << true;
    QTest::newRow("board never generated") << QVariantList{1, 0} << QVariantList{} << false << false;
    QTest::newRow("board blank") << QVariantList{1, blank} << QVariantList{} << false << false;
    QTest::newRow("subscriber new") << QVariantList{1} << QVariantList{1, 0} << false << false;
    QTest::newRow("subscriber changed") << QVariantList{1} << QVariantList{2} << false << false;
    QTest::newRow("no rows") << QVariantList{} << QVariantList{} << true << true;
}

void TestFrameTable::generationState() {
    QFETCH(QVariantList, boards);
    QFETCH(QVariantList, users);
    QFETCH(bool, allGenerated);
    QFETCH(bool, noneFirst);
    for (qsizetype i = 0; i < boards.size(); ++i) {
        node_->AddBoard(int(i) + 1, QString::number(20 + i));
        // The status is set by a separate statement so that the blank values of the data table can
        // be written too.
        node_->Exec("UPDATE KRMB SET Status = ? WHERE KRMB = ?", {boards[i], int(i) + 1});
    }
    for (qsizetype i = 0; i < users.size(); ++i) {
        // All subscribers sit on board 1, so a data row that lists subscribers also lists at least
        // one board.
        node_->AddSubscriber(QString::number(3000 + i), 1, 88 + int(i));
        node_->Exec("UPDATE USER SET Status = ? WHERE Rufnummer = ?", {users[i], QString::number(3000 + i)});
    }
    // The record sets are opened only after the rows and their statuses are in place, and both
    // checks then share them.
    RecordSet krmb(node_->NodeDir(), "KRMB", true), user(node_->NodeDir(), "USER", true);
    krmb.Open();
    user.Open();
    QCOMPARE(AllBoardsGenerated(krmb, user), allGenerated);
    QCOMPARE(NoBoardPendingFirstGeneration(krmb, user), noneFirst);
}

QTEST_GUILESS_MAIN(TestFrameTable)
#include "tst_frametable.moc"
