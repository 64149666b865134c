// The virtual-node editor's grid checks as a table of cases, storing and reading the grid back, and the
// assignment of access codes to the boards.
#include "core/boards/VirtualNodeGrid.h"
#include "platform/store/StoreError.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// The macro has to stand outside any namespace, hence the full type name. It lets Qt carry the row
// type in the "rows" column of the grid cases.
Q_DECLARE_METATYPE(cordavo::VirtualNodeGridRow)

namespace {

constexpr auto Yes = VirtualNodeGridRow::Default;
constexpr auto No = VirtualNodeGridRow::NotDefault;
// NoMark is a third state beside yes and no: the default cell was never filled. A row of empty
// cells with NoMark is an unused row, while the same row with NotDefault counts as one that was
// started.
constexpr auto None = VirtualNodeGridRow::NoMark;

} // namespace

// Works from the single cell up to the database: first the three value checks, then ValidateGrid
// over whole grids, then storing and loading, and last the assignment of access codes to boards,
// which relies on a stored grid. A fresh node folder is made for every test run, so stored rows
// don't carry over.
class TestVirtualNodeGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void singleValues_data();
    void singleValues();
    void validateGrid_data();
    void validateGrid();
    void storeAndReloadRoundTrip();
    void aFailedStoreKeepsTheOldRows();
    void assignVnacs();

private:
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

// QtTest calls this before each test function and again before each of its data rows.
void TestVirtualNodeGrid::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<StubNodeFixture>();
}

void TestVirtualNodeGrid::cleanup() {
    // The node goes before the interface, the reverse of init. Left to the destructor, the order
    // would be the other way round, because ui_ is declared last and so is destroyed first.
    node_.reset();
    ui_.reset();
}

void TestVirtualNodeGrid::singleValues_data() {
    QTest::addColumn<int>("kind"); // 0 VNID, 1 VNAC, 2 WABE list
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    for (const char* ok : {"0", "999", "1-2-3", "0-999"})
        QTest::addRow("vnid %s", ok) << 0 << ok << true;
    // The bad values mark the limits: a fourth part, an empty part at either end or in the middle,
    // a value above 999, a letter, and a blank inside.
    for (const char* bad : {"", "1-2-3-4", "-1", "1-", "1--2", "1000", "a", "1 2"})
        QTest::addRow("vnid bad %s", bad) << 0 << bad << false;
    // One to six characters are allowed, and lower case a and b pass like the capitals.
    for (const char* ok : {"1", "12*#", "ABCDab", "000000"})
        QTest::addRow("vnac %s", ok) << 1 << ok << true;
    for (const char* bad : {"", "1234567", "E", "1 2", "1-"})
        QTest::addRow("vnac bad %s", bad) << 1 << bad << false;
    // An empty list is valid. The longest one holds 17 entries with 1 given twice, so neither a
    // repeat nor a seventeenth entry is refused.
    for (const char* ok : {"", "0", "0&15", "1&2&3&4&5&6&7&8&9&10&11&12&13&14&15&0&1"})
        QTest::addRow("wabe %s", ok) << 2 << ok << true;
    for (const char* bad : {"16", "&1", "1&", "1&&2", "1,2", "x"})
        QTest::addRow("wabe bad %s", bad) << 2 << bad << false;
}

void TestVirtualNodeGrid::singleValues() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const bool result = kind == 0 ? IsValidVnid(text) : kind == 1 ? IsValidVnac(text) : IsValidWabeList(text);
    QCOMPARE(result, valid);
}

void TestVirtualNodeGrid::validateGrid_data() {
    QTest::addColumn<QList<VirtualNodeGridRow>>("rows");
    QTest::addColumn<QString>("error");
    // A valid row that several cases put first, so that the error must come from the row after it
    // or from the pair.
    const VirtualNodeGridRow a{"1", "12", "0&1", Yes};
    QTest::newRow("valid") << QList<VirtualNodeGridRow>{a, {"2", "13", "", No}} << "";
    // A grid with nothing but one untouched row stands for an empty table and is accepted.
    QTest::newRow("one empty row") << QList<VirtualNodeGridRow>{{"", "", "", None}} << "";
    QTest::newRow("cells trimmed") << QList<VirtualNodeGridRow>{{" 1 ", " 12", "0 ", Yes}} << "";
    QTest::newRow("added row left empty")
        << QList<VirtualNodeGridRow>{a, {"", "", "", No}} << "Fields can not be empty.";
    QTest::newRow("no default cell") << QList<VirtualNodeGridRow>{{"1", "12", "", None}}
                                     << "Fields can not be empty.";
    QTest::newRow("bad vnid")
        << QList<VirtualNodeGridRow>{{"1000", "12", "", No}}
        << "Possible values for VNID: 1 to 3 single values (0-999), concatenated with -";
    QTest::newRow("bad vnac") << QList<VirtualNodeGridRow>{{"1", "12E", "", No}}
                              << "Possible values for VNAC: 0-9,*,#,A-D, up to 6 characters";
    QTest::newRow("bad wabe")
        << QList<VirtualNodeGridRow>{{"1", "12", "16", No}}
        << "Possible values for DPLN: 1 to 16 single values (0-15), concatenated with &";
    // The first row fails on its VNAC and the second on its VNID. The VNAC message shows that rows
    // are checked from the top, each one completely.
    QTest::newRow("first failing row wins")
        << QList<VirtualNodeGridRow>{{"1", "1x", "", No}, {"1000", "", "", No}}
        << "Possible values for VNAC: 0-9,*,#,A-D, up to 6 characters";
    // The codes 12 and 3 don't clash, so only the repeated VNID can cause the error.
    QTest::newRow("vnid twice") << QList<VirtualNodeGridRow>{a, {"1", "3", "", No}}
                                << "All VNIDs must be unique.";
    // 123 begins with 12, so a number such as 1234 would fit both nodes. The longer code comes
    // first here, so the check can't rely on the shorter one being listed earlier.
    QTest::newRow("vnac prefix") << QList<VirtualNodeGridRow>{{"1", "123", "", No}, {"2", "12", "", Yes}}
                                 << "VNACs are in conflict.";
    QTest::newRow("vnac equal") << QList<VirtualNodeGridRow>{a, {"2", "12", "", No}}
                                << "VNACs are in conflict.";
    // Rows 1 and 2 share both VNID and VNAC, yet the 99 in row 3 is reported: every row is checked
    // alone before rows are compared.
    QTest::newRow("row checks before pairs")
        << QList<VirtualNodeGridRow>{a, {"1", "12", "", No}, {"3", "4", "99", No}}
        << "Possible values for DPLN: 1 to 16 single values (0-15), concatenated with &";
}

void TestVirtualNodeGrid::validateGrid() {
    QFETCH(QList<VirtualNodeGridRow>, rows);
    QFETCH(QString, error);
    // ValidateGrid also changes its argument, trimming the cells in place. The loop below reads
    // the same list, and the "cells trimmed" case would fail there if a copy had been trimmed.
    QCOMPARE(ValidateGrid(rows), error);
    for (const VirtualNodeGridRow& row : rows)
        QCOMPARE(row.vnid, row.vnid.trimmed());
}

void TestVirtualNodeGrid::storeAndReloadRoundTrip() {
    // A node that never had the table: nothing to show, and the first store makes it.
    QVERIFY(LoadVirtualNodeGridRows(node_->NodeDir()).isEmpty());
    const QList<VirtualNodeGridRow> rows{{"2", "22", "1&2", No}, {"", "", "", None}, {"1-5", "*1", "", Yes}};
    StoreVirtualNodeGridRows(node_->NodeDir(), rows);
    // Key order, the empty row left out.
    QCOMPARE(LoadVirtualNodeGridRows(node_->NodeDir()),
             (QList<VirtualNodeGridRow>{{"1-5", "*1", "", Yes}, {"2", "22", "1&2", No}}));
    // The second store replaces the whole table: 1-5 and 2 are gone, not merged with 7.
    StoreVirtualNodeGridRows(node_->NodeDir(), {{"7", "7", "", Yes}});
    QCOMPARE(LoadVirtualNodeGridRows(node_->NodeDir()), (QList<VirtualNodeGridRow>{{"7", "7", "", Yes}}));
}

// A store either replaces all rows or changes nothing. The duplicate key fails only at the second
// row, so the old rows must survive although the new row 3 was acceptable.
void TestVirtualNodeGrid::aFailedStoreKeepsTheOldRows() {
    StoreVirtualNodeGridRows(node_->NodeDir(), {{"1", "1", "", Yes}, {"2", "2", "", No}});
    // A key given twice fails on the second row; a valid identifier longer than its field is not cut.
    QVERIFY_THROWS_EXCEPTION(
        StoreError, StoreVirtualNodeGridRows(node_->NodeDir(), {{"3", "3", "", Yes}, {"3", "4", "", No}}));
    // Passing the check doesn't guarantee that a value can be stored: this identifier is valid but
    // its 11 characters don't fit the field. Callers must expect a StoreError even after
    // validation.
    QVERIFY(IsValidVnid("100-200-300"));
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             StoreVirtualNodeGridRows(node_->NodeDir(), {{"100-200-300", "4", "", No}}));
    QCOMPARE(LoadVirtualNodeGridRows(node_->NodeDir()),
             (QList<VirtualNodeGridRow>{{"1", "1", "", Yes}, {"2", "2", "", No}}));
}

void TestVirtualNodeGrid::assignVnacs() {
    // The codes 12 and 5* are the only ones a board may be given below.
    StoreVirtualNodeGridRows(node_->NodeDir(), {{"1", "12", "", Yes}, {"2", "5*", "", No}});
    for (int krmb : {1, 2, 3, 4, 5})
        node_->AddBoard(krmb, QString::number(20 + krmb));
    // A known starting value makes it visible which boards were left alone.
    node_->Exec("UPDATE KRMB SET VNAC = 'old'");
    // Boards 1 and 5 get defined codes. Board 2 has none, 1x holds a bad character, and 1 is well
    // formed but only the beginning of 12, which isn't enough. A refusal doesn't stop the rest:
    // board 5 comes after three of them and is still stored.
    const QList<VnacRefusal> refused =
        AssignVnacs(node_->NodeDir(), {{"1", "12"}, {"2", ""}, {"3", "1x"}, {"4", "1"}, {"5", "5*"}});
    QCOMPARE(refused.size(), 3);
    QCOMPARE(refused[0].board + refused[0].message, QString("2VNR-Kennzahl (VNAC) kann nicht fehlen."));
    QCOMPARE(refused[1].board + refused[1].message,
             QString("3VNR-Kennzahl (VNAC) enthaelt ungueltige Zeichen."));
    QCOMPARE(refused[2].board + refused[2].message,
             QString("4VNR-Kennzahl (VNAC) ist in der virtuellen Knoten Tabelle nicht definiert."));
    QStringList stored;
    for (const VnacAssignment& a : LoadVnacAssignments(node_->NodeDir()))
        stored << a.board + "=" + a.vnac;
    QCOMPARE(stored, (QStringList{"1=12", "2=old", "3=old", "4=old", "5=5*"}));
    // An empty board table: the one empty grid row is refused for its missing code.
    node_->Exec("DELETE FROM KRMB");
    const QList<VnacRefusal> empty = AssignVnacs(node_->NodeDir(), {{"", ""}});
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty[0].board, QString());
}

QTEST_GUILESS_MAIN(TestVirtualNodeGrid)
#include "tst_virtualnodegrid.moc"
