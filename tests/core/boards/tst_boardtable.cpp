// The board editor's data: reading a node's boards without writing, what showing implies, storing one board
// and a range, the deregistration subscriber that follows the port count, the change classification, the
// range view and the grid's sort order.
#include "core/base/ProgramContext.h"
#include "core/boards/BoardChange.h"
#include "core/boards/BoardGridSort.h"
#include "core/boards/BoardRange.h"
#include "core/boards/BoardStore.h"
#include "core/boards/BoardValidation.h"
#include "core/subscribers/ReservedSubscribers.h"
#include "platform/store/FolderDatabase.h"
#include "support/BoardNodeFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Qt Test runs init() and cleanup() around each test function and each data row, so the interface
// and the mode start fresh. Tests that read or write tables call MakeNode() themselves, while
// tests that only compare use fixtureShown_ and need no database. A storing test takes a snapshot
// with Shown(), turns one board into edits, changes them, passes both to StoreBoard() and then
// checks the tables by SQL or by comparing the database bytes.
class TestBoardTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadingReadsBoardsInKeyOrder();
    void showDefaultsStayInMemory();
    void portCountUpTo152CreatesTheDeregSubscriber();
    void portCountBelow152DeletesTheDeregSubscriber();
    void storingWritesWhatShowingImplied();
    void aFailedDeregSubscriberWritesNothing();
    void readOnlyNodeIsNeverWritten();
    void rangeStoresOnlyItsFourFields();
    void rangeKeepsBlankFieldsPerBoard();
    void classifyChange_data();
    void classifyChange();
    void macAndPositionMustFitTheirCommands_data();
    void macAndPositionMustFitTheirCommands();
    void branchShelfRestrictions_data();
    void branchShelfRestrictions();
    void rangeViewShowsCommonValues();
    void defaultPortCount_data();
    void defaultPortCount();
    void sortOrder_data();
    void sortOrder();

private:
    // A fresh fixture node for a test that reads or writes the tables.
    void MakeNode() {
        node_ = std::make_unique<BoardNodeFixture>();
        // ui_ must already exist here, so init() has to run before MakeNode().
        ui_->Clear(); // the first-install note of the fresh working directory
    }
    BoardSnapshot Shown() const;
    // Passes StoreBoard() the maker of deregistration subscribers, built from the program's own
    // rules. The tests whose edits need no new subscriber leave these options out.
    static BoardStoreOptions WithDeregSubscriber() {
        BoardStoreOptions options;
        options.createDeregSubscriber = DeregSubscriberMakerFor(SubscriberRulesOf(Program()));
        return options;
    }
    // Goes through node_, so it may be called only after MakeNode().
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node_->Value(sql, params); }

    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    BoardEditorMode mode_;
    // Filled once in initTestCase() and outlives the node it was read from. Tests bind it by const
    // reference, so no row can change it for the next one.
    BoardSnapshot fixtureShown_; // the fixture as shown, for the tests that only compare
};

void TestBoardTable::initTestCase() {
    // Qt Test calls initTestCase() before the first init(). Without this call ui_ would still be
    // null when MakeNode() clears it.
    init();
    MakeNode();
    fixtureShown_ = Shown();
    // Drops the temporary node and interface. The first test then starts with neither, as the
    // later ones do.
    cleanup();
}

void TestBoardTable::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    // Resets what a test changed in the mode. readOnlyNodeIsNeverWritten() sets readOnly, and
    // without the reset the stores of the tests after it would be refused.
    mode_ = BoardEditorMode();
    mode_.nodeIdentification = true;
}

void TestBoardTable::cleanup() {
    ui_.reset();
    node_.reset();
}

// Gives the state an editor works on: the tables as read, plus the defaults applied in memory. The
// result of ApplyShowDefaults() is dropped here, so a test that needs it calls the two steps
// itself.
BoardSnapshot TestBoardTable::Shown() const {
    BoardSnapshot s = LoadBoardSnapshot(node_->NodeDir());
    ApplyShowDefaults(s, mode_);
    return s;
}

void TestBoardTable::loadingReadsBoardsInKeyOrder() {
    MakeNode();
    const BoardSnapshot s = LoadBoardSnapshot(node_->NodeDir());
    QList<int> keys;
    for (const BoardRecord& b : s.boards)
        keys << b.krmb;
    // The order is numeric. Sorted as text, 12 and 200 would come before 5.
    QCOMPARE(keys, (QList<int>{1, 5, 7, 12, 200}));
    const BoardRecord* b = s.Find(5);
    QVERIFY(b);
    QCOMPARE(b->PositionText(), QString("1 - 10 - 1"));
    // The parts are padded to fixed widths, so 1, 10 and 1 become 01, 10 and 001. Comparing the
    // keys as text then gives the numeric order of the positions.
    QCOMPARE(b->PositionSortKey(), QString("0110001"));
    QCOMPARE(b->ports, QString("151"));
    // Plain loading keeps the number although the board has only 151 ports. Clearing it is left to
    // ApplyShowDefaults().
    QCOMPARE(b->deregNr, QString("3995"));
    QCOMPARE(b->mac, QString("00-1A-2B-3C-4D-5E"));
    QCOMPARE(b->ConfiguredDataLinks(), 3);
    QCOMPARE(b->OccupiedBaseStationPorts(), 2); // states 1, 3, 2
    QCOMPARE(s.Find(7)->mac, QString(kEmptyMac));
    QCOMPARE(s.global.vlvCos, QString("10"));
    QCOMPARE(s.nodes.size(), 2);
}

void TestBoardTable::showDefaultsStayInMemory() {
    MakeNode();
    const QByteArray before = node_->DatabaseBytes();
    // With no node row left, the defaults have to supply one, which makes nodeRowPending
    // observable below.
    node_->Exec("DELETE FROM BRQNode");
    const QByteArray emptied = node_->DatabaseBytes();
    BoardSnapshot s = LoadBoardSnapshot(node_->NodeDir());
    QVERIFY(ApplyShowDefaults(s, mode_));
    QCOMPARE(s.Find(5)->deregNr, QString());       // below 152 ports
    QCOMPARE(s.Find(7)->deregNr, QString("3997")); // 152 ports keep it
    QVERIFY(s.nodeRowPending);
    QCOMPARE(s.Find(12)->nodeId, QString("1")); // NODE_NR of GLOBAL
    QCOMPARE(node_->DatabaseBytes(), emptied);
    // Backs the comparison above: it shows that a write does change DatabaseBytes(), so equal
    // bytes really mean that nothing was written.
    QVERIFY(before != emptied);

    // No node table row and no NODE_NR: a board without node cannot be given one.
    node_->Exec("UPDATE GLOBAL SET NODE_NR = NULL");
    // The snapshot has to be read again, because the first ApplyShowDefaults() already filled in
    // node IDs in the old one. BRQNode is still empty, since the pending row was never stored.
    s = LoadBoardSnapshot(node_->NodeDir());
    QVERIFY(!ApplyShowDefaults(s, mode_));
    QVERIFY(!s.nodeRowPending);
}

void TestBoardTable::portCountUpTo152CreatesTheDeregSubscriber() {
    MakeNode();
    // The snapshot no longer shows 3995 for board 5, but the table row and its subscriber still
    // exist until the store below.
    const BoardSnapshot s = Shown();
    BoardEdits edits = EditsOfBoard(s, *s.Find(5), mode_);
    QCOMPARE(edits.ports, QString("151"));
    QCOMPARE(edits.deregNr, QString()); // below 152 ports none is shown
    // 152 is the lowest count that carries a deregistration number: 151 has none, 152 needs one.
    // The edits therefore have to bring a number along with the new count.
    edits.ports = "152";
    edits.deregNr = "3994";
    Feedback fb;
    QVERIFY(StoreBoard(s, 5, edits, mode_, fb, WithDeregSubscriber()));
    QCOMPARE(Value("SELECT Comm_Anz FROM KRMB WHERE KRMB = 5").toInt(), 152);
    QCOMPARE(Value("SELECT DEREG_NR FROM KRMB WHERE KRMB = 5").toString(), QString("3994"));
    // In SQL a NULL in any joined column makes the whole text NULL, so a column left unset fails
    // this comparison too.
    QCOMPARE(Value("SELECT KRMB || '/' || Port || '/' || Master || '/' || Status || '/' || Name FROM USER "
                   "WHERE Rufnummer = '3994'")
                 .toString(),
             QString("5/152/1/0/DEREGISTRIERTEILNEHMER"));
    // The conditions are joined by AND, so 1 comes back only if all of them hold. A missing
    // subscriber or a NULL column reads as 0 and fails. The two PINs at the start are checked by
    // range and length, not by value.
    QCOMPARE(
        Value("SELECT QMX_PIN BETWEEN 0 AND 99999999 AND length(Pexon_PIN) = 4 AND COS1 = 5 AND COS2 = 6 AND "
              "PP_ANMELDE_PIN = '7315' AND DEREGFLAG = 1 FROM USER WHERE Rufnummer = '3994'")
            .toInt(),
        1);
    // The stale subscriber of the number the board had below 152 ports is gone.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '3995'").toInt(), 0);
    // A successful store must stay silent on both channels, the feedback passed in and the user
    // interface. If it does not, the collected texts are printed.
    QVERIFY2(fb.Notices().isEmpty() && ui_->Messages().isEmpty(), qPrintable(fb.Texts().join('|')));
}

void TestBoardTable::portCountBelow152DeletesTheDeregSubscriber() {
    MakeNode();
    // Adds the subscriber that the store must remove, so the count of 0 below stands for a
    // deletion.
    node_->AddSubscriber("3997", 7, 152, 1, 0);
    const BoardSnapshot s = Shown();
    BoardEdits edits = EditsOfBoard(s, *s.Find(7), mode_);
    QCOMPARE(edits.deregNr, QString("3997"));
    edits.ports = "151";
    edits.deregNr.clear(); // the editor empties the disabled field
    Feedback fb;
    // No subscriber maker is passed, since dropping below 152 ports only deletes.
    QVERIFY(StoreBoard(s, 7, edits, mode_, fb));
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '3997'").toInt(), 0);
    QVERIFY(Value("SELECT DEREG_NR FROM KRMB WHERE KRMB = 7").isNull());
    QCOMPARE(Value("SELECT Comm_Anz FROM KRMB WHERE KRMB = 7").toInt(), 151);
}

void TestBoardTable::storingWritesWhatShowingImplied() {
    MakeNode();
    node_->Exec("DELETE FROM BRQNode");
    const BoardSnapshot s = Shown();
    // The edits are stored exactly as shown. What the store changes therefore comes from the
    // defaults held in the snapshot, and it reaches beyond board 12: the node row is inserted and
    // board 5 is cleaned up as well.
    BoardEdits edits = EditsOfBoard(s, *s.Find(12), mode_);
    Feedback fb;
    QVERIFY(StoreBoard(s, 12, edits, mode_, fb));
    QCOMPARE(Value("SELECT NodeNr || '/' || ExtShelf FROM BRQNode").toString(), QString("1/0"));
    QCOMPARE(Value("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = 12").toString(), QString("1"));
    // Boards below 152 ports lose their deregistration number and its subscriber, as showing implied.
    QVERIFY(Value("SELECT DEREG_NR FROM KRMB WHERE KRMB = 5").isNull());
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '3995'").toInt(), 0);
    QCOMPARE(Value("SELECT DECT_SYS FROM KRMB WHERE KRMB = 12").toString(), QString("1234"));
    // The board's other fields are as they were.
    QCOMPARE(Value("SELECT PREFIX || '/' || SPREFIX || '/' || Comm_Anz || '/' || BRQ_TYPE || '/' || "
                   "Daten_VLV_Anz FROM KRMB WHERE KRMB = 12")
                 .toString(),
             QString("99/39/216/7/2"));
}

void TestBoardTable::aFailedDeregSubscriberWritesNothing() {
    MakeNode();
    const BoardSnapshot s = Shown();
    BoardEdits edits = EditsOfBoard(s, *s.Find(5), mode_);
    edits.ports = "152";
    edits.deregNr = "3001"; // a subscriber of the board already has it
    // A harmless change beside the failing one. If the store wrote fields before the subscriber
    // was made, this prefix would show up in the byte comparison.
    edits.prefix = "26";
    const QByteArray before = node_->DatabaseBytes();
    Feedback fb;
    QVERIFY(!StoreBoard(s, 5, edits, mode_, fb, WithDeregSubscriber()));
    // The failure is reported once, through the feedback. The user interface gets no message, so
    // showing the error is left to the caller.
    QCOMPARE(fb.Notices().size(), 1);
    QCOMPARE(fb.Notices().first().kind, MessageKind::Error);
    QVERIFY(fb.LastError().startsWith("Der Deregistrier-Teilnehmer konnte nicht eingerichtet"));
    QVERIFY(ui_->Messages().isEmpty());
    // Comparing the whole database covers the port count and the prefix as well as the subscriber.
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestBoardTable::readOnlyNodeIsNeverWritten() {
    MakeNode();
    // Has to be set before Shown(), so that the defaults, the edits and the stores all see the
    // same read-only mode.
    mode_.readOnly = true;
    const BoardSnapshot s = Shown();
    BoardEdits edits = EditsOfBoard(s, *s.Find(5), mode_);
    // These are the edits that portCountUpTo152CreatesTheDeregSubscriber() stores successfully, so
    // the refusal comes from the mode and not from the values.
    edits.ports = "152";
    edits.deregNr = "3994";
    const QByteArray before = node_->DatabaseBytes();
    Feedback fb;
    QVERIFY(!StoreBoard(s, 5, edits, mode_, fb, WithDeregSubscriber()));
    QVERIFY(!StoreServiceValues(s, 5, edits, mode_, fb));
    // The edits do differ from the stored board, yet a read-only node reports no change at all.
    QVERIFY(!ClassifyBoardChange(s, *s.Find(5), edits, mode_, false).Any());
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestBoardTable::rangeStoresOnlyItsFourFields() {
    MakeNode();
    const BoardSnapshot s = Shown();
    // The fields not set below stay at their defaults. The range option has to keep them from
    // overwriting the stored position, blocks and numbers.
    BoardEdits edits; // what the range view leaves: mixed values are empty
    edits.nodeId = "2";
    // The list index is not the stored code: index 3 ends up as BRQ_TYPE 7 in the rows checked
    // below.
    edits.typeIndex = 3; // "KRMB"
    edits.ports = "200";
    edits.dataLinks = "5";
    BoardStoreOptions range;
    range.range = true;
    Feedback fb;
    // All three stores use the same snapshot, which is not reloaded in between, so a store has to
    // work with a snapshot older than the previous one.
    for (int krmb : {1, 7, 12})
        QVERIFY(StoreBoard(s, krmb, edits, mode_, fb, range));
    for (int krmb : {1, 7, 12}) {
        const QString row =
            Value("SELECT BRQ_OWN_NODE_ID || '/' || BRQ_TYPE || '/' || Comm_Anz FROM KRMB WHERE "
                  "KRMB = ?",
                  {krmb})
                .toString();
        QCOMPARE(row, QString("2/7/200"));
    }
    // The hundreds digit holds the generated 1 and the rest is the editable count. Board 1 had
    // 101, so entering 5 gives 105, while board 12 goes from 2 to 5.
    QCOMPARE(Value("SELECT Daten_VLV_Anz FROM KRMB WHERE KRMB = 1").toInt(), 105); // generated 1 kept
    QCOMPARE(Value("SELECT Daten_VLV_Anz FROM KRMB WHERE KRMB = 12").toInt(), 5);
    // Position, blocks, deregistration number and the rest stay.
    QCOMPARE(
        Value("SELECT LTU || '/' || SLOT || '/' || PREFIX || '/' || SPREFIX || '/' || DEREG_NR || '/' || "
              "VV_Anz FROM KRMB WHERE KRMB = 7")
            .toString(),
        QString("1/5/100/37/3997/64"));
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '3999'").toInt(), 1);
}

void TestBoardTable::rangeKeepsBlankFieldsPerBoard() {
    MakeNode();
    const BoardSnapshot s = Shown();
    // The boards differ in ports, type and data links, so these come back as an empty text, -1 and
    // an empty text. Only the node, "1" on all three, has a common value.
    const BoardRangeView view = ViewOfRange(s, {1, 7, 12});
    BoardEdits edits; // stored as the range shows it, nothing chosen
    edits.nodeId = view.nodeId;
    edits.typeIndex = view.typeIndex;
    edits.ports = view.ports;
    edits.dataLinks = view.dataLinks;
    BoardStoreOptions range;
    range.range = true;
    Feedback fb;
    for (int krmb : {1, 7, 12})
        QVERIFY(StoreBoard(s, krmb, edits, mode_, fb, range));
    // ifnull matters here: a NULL node would make that board's text NULL, and group_concat would
    // silently skip the board. The result shows that blank fields kept the values of each board,
    // for example 101 data links on board 1 and 2 on board 12.
    QCOMPARE(
        Value("SELECT group_concat(KRMB || ':' || Comm_Anz || ':' || BRQ_TYPE || ':' || "
              "ifnull(BRQ_OWN_NODE_ID, '-') || ':' || Daten_VLV_Anz, ' ') FROM KRMB WHERE KRMB IN (1, 7, 12)")
            .toString(),
        QString("1:216:4:1:101 7:152:4:1:0 12:216:7:1:2"));
}

// Each row changes one field of board 5 and gives the expected kind as the number of its
// enumerator, so reordering that enumeration breaks these rows. An empty field name changes
// nothing and expects 0.
void TestBoardTable::classifyChange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::newRow("nothing") << ""
                             << "" << 0;
    QTest::newRow("ltu") << "ltu"
                         << "11" << 2;
    QTest::newRow("slot") << "slot"
                          << "2" << 2;
    // One port more than the stored 151 is enough to count as a change, although no deregistration
    // number is given. Classification does not validate.
    QTest::newRow("ports") << "ports"
                           << "152" << 2;
    QTest::newRow("node") << "nodeId"
                          << "2" << 2;
    QTest::newRow("type") << "typeIndex"
                          << "0" << 3;
    QTest::newRow("extension block") << "sprefix"
                                     << "36" << 4;
    QTest::newRow("hunting code") << "sakennz"
                                  << "401" << 5;
    QTest::newRow("data links") << "dataLinks"
                                << "4" << 6;
    QTest::newRow("base-station block") << "prefix"
                                        << "26" << 1;
    QTest::newRow("service values") << "cos"
                                    << "13" << 7;
    QTest::newRow("diagnostic port") << "diagPort"
                                     << "0" << 8;
    QTest::newRow("overload") << "overloadMax"
                              << "11" << 9;
    QTest::newRow("disconnected calls off") << "disconnOn"
                                            << "0" << 9;
}

void TestBoardTable::classifyChange() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, kind);
    const BoardSnapshot& s = fixtureShown_;
    const BoardRecord& stored = *s.Find(5);
    BoardEdits e = EditsOfBoard(s, stored, mode_);
    // A field name without a line here leaves the edits as stored. A new row then reports kind 0
    // until its field is added to this list.
    if (field == "ltu") e.ltu = value;
    if (field == "slot") e.slot = value;
    if (field == "ports") e.ports = value;
    if (field == "nodeId") e.nodeId = value;
    if (field == "typeIndex") e.typeIndex = value.toInt();
    if (field == "sprefix") e.sprefix = value;
    if (field == "sakennz") e.sakennz = value;
    if (field == "dataLinks") e.dataLinks = value;
    if (field == "prefix") e.prefix = value;
    if (field == "cos") e.cos = value;
    // The table carries switches as text, with "1" for on. Anything else turns them off.
    if (field == "diagPort") e.diagPort = value == "1";
    if (field == "overloadMax") e.overloadMax = value;
    if (field == "disconnOn") e.disconnOn = value == "1";
    const BoardChange change = ClassifyBoardChange(s, stored, e, mode_, false);
    QCOMPARE(int(change.kind), kind);
    QCOMPARE(change.serviceGroupChanged, field == "cos");
    // No row touches the address, so it must never be reported as changed by another field.
    QVERIFY(!MacAddressChanged(stored, e));
}

// The last column is the name of the input field that ValidateBoardEdits() returns for a refusal.
// An empty text means the edits are accepted.
void TestBoardTable::macAndPositionMustFitTheirCommands_data() {
    QTest::addColumn<QString>("ltu");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("refused");
    QTest::newRow("board as stored") << "10"
                                     << "00-1A-2B-3C-4D-5E"
                                     << "";
    QTest::newRow("no MAC") << "10" << kEmptyMac << "";
    // The blanks keep this text at 17 characters, as long as a complete address, so a check of the
    // length alone would let it through.
    QTest::newRow("MAC half typed") << "10"
                                    << "00-1A-2B-  -  -  "
                                    << "EditMACaddr";
    QTest::newRow("MAC with a command separator") << "10"
                                                  << "00-1A-2B-3C-4D;5"
                                                  << "EditMACaddr";
    // The same digits as the stored address, only in lower case. They are refused and not
    // converted.
    QTest::newRow("MAC in lower case") << "10"
                                       << "00-1a-2b-3c-4d-5e"
                                       << "EditMACaddr";
    QTest::newRow("LTU empty") << "" << kEmptyMac << "EditPos2";
    QTest::newRow("LTU with a letter") << "1A" << kEmptyMac << "EditPos2";
}

void TestBoardTable::macAndPositionMustFitTheirCommands() {
    QFETCH(QString, ltu);
    QFETCH(QString, mac);
    QFETCH(QString, refused);
    const BoardSnapshot& s = fixtureShown_;
    BoardEdits e = EditsOfBoard(s, *s.Find(5), mode_);
    e.ltu = ltu;
    e.mac = mac;
    Feedback fb;
    QCOMPARE(ValidateBoardEdits(s, 5, e, mode_, false, fb), refused);
    // A refusal adds exactly one notice, and accepted edits add none.
    QCOMPARE(fb.Notices().size(), refused.isEmpty() ? 0 : 1);
}

void TestBoardTable::branchShelfRestrictions_data() {
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("ltu");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("error");
    // Board 5 is itself the KLX BRQ on this shelf. It must not be counted against itself, or
    // storing it again would be refused.
    QTest::newRow("the shelf's one KLX BRQ") << 5 << "10"
                                             << "KLX BRQ"
                                             << "";
    QTest::newRow("KRMB on the shelf") << 5 << "10"
                                       << "KRMB"
                                       << "Module type KRMB not allowed in KLX configuration!";
    QTest::newRow("BRQ24 on the shelf") << 5 << "10"
                                        << "BRQ24"
                                        << "Module type BRQ24 not allowed in KLX configuration!";
    QTest::newRow("a second KLX BRQ") << 7 << "10"
                                      << "KLX BRQ"
                                      << "Only one KLX BRQ is allowed per KLX node!";
    QTest::newRow("KLX BRQ-M beside a KLX BRQ")
        << 7 << "10"
        << "KLX BRQ-M"
        << "Combination of KLX BRQ and KLX BRQ-M is not allowed is KLX configuration!";
    // Board 7 may be a KRMB on shelf 1, the type that is refused on shelf 10, so the limits depend
    // on the shelf and not on the node as a whole.
    QTest::newRow("another shelf") << 7 << "1"
                                   << "KRMB"
                                   << "";
}

void TestBoardTable::branchShelfRestrictions() {
    QFETCH(int, board);
    QFETCH(QString, ltu);
    QFETCH(QString, type);
    QFETCH(QString, error);
    MakeNode();
    // Has to come before Shown(), because the snapshot is read from the tables. The changed frame
    // is also why this test needs its own node and cannot use fixtureShown_.
    node_->Exec("INSERT OR REPLACE INTO Frames (LTU, Frame_Type) VALUES (10, 'VORKAN')");
    const BoardSnapshot s = Shown();
    BoardEdits e = EditsOfBoard(s, *s.Find(board), mode_);
    e.ltu = ltu;
    // The list of types depends on the version, so the index is looked up by name. A name missing
    // from the list would give -1.
    e.typeIndex = BoardTypeNames(s.global.qmxVersion).indexOf(type);
    Feedback fb;
    QCOMPARE(CheckKlxRestrictions(s, board, e, fb), error.isEmpty());
    // Checked before the next call, which receives the same feedback object and may add to it.
    QCOMPARE(fb.Texts(), error.isEmpty() ? QStringList() : QStringList{error});
    // The full validation has to reach the same verdict and point to the type field, even where
    // the shelf is part of the conflict.
    QCOMPARE(ValidateBoardEdits(s, board, e, mode_, false, fb),
             error.isEmpty() ? QString() : QString("CmbBRQType"));
}

void TestBoardTable::rangeViewShowsCommonValues() {
    const BoardSnapshot& s = fixtureShown_;
    BoardRangeView view = ViewOfRange(s, {1, 7, 12});
    QCOMPARE(view.ports, QString()); // 216, 152, 216
    // Types 4 and 7 are both in the range, and -1 stands for no common choice, as an empty text
    // does for the other fields.
    QCOMPARE(view.typeIndex, -1);
    QCOMPARE(view.nodeId, QString("1")); // board 12 gets the first node
    QCOMPARE(view.nodeName, QString("Shelf"));
    QCOMPARE(view.dataLinks, QString()); // 1, 0, 2
    QCOMPARE(view.firstBoard, 1);
    QCOMPARE(view.lastBoard, 12);
    // Without board 7 and its 152 ports, both remaining boards have 216, so the common value
    // appears.
    view = ViewOfRange(s, {1, 12});
    QCOMPARE(view.ports, QString("216"));
    view = ViewOfRange(s, {7, 200});
    // Index 0 is a real common type and must stay distinct from the -1 of mixed types. Likewise,
    // "0" base-station ports is a common value, not a blank.
    QCOMPARE(view.typeIndex, 0);
    QCOMPARE(view.baseStationPorts, QString("0"));
}

// The rows vary the board number and the version separately: board 200 gets 88 ports in version 7
// but 216 in version 2, and board 191 stays at 216 even in version 7.
void TestBoardTable::defaultPortCount_data() {
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("ports");
    QTest::newRow("visitor, version 7") << 200 << 7 << 88;
    QTest::newRow("below the visitors") << 191 << 7 << 216;
    QTest::newRow("visitor, version 2") << 200 << 2 << 216;
    QTest::newRow("upper visitors, version 5") << 448 << 5 << 88;
}

void TestBoardTable::defaultPortCount() {
    QFETCH(int, board);
    QFETCH(int, qmx);
    QFETCH(int, ports);
    QCOMPARE(DefaultPortCount(board, qmx), ports);
}

// The expected order lists original row indices, not cell texts. For 100, 99, an empty cell and 5
// it is 2, 3, 1, 0: the empty cell first, then 5, 99 and 100.
void TestBoardTable::sortOrder_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("numbers padded") << QStringList{"100", "99", "", "5"} << true << QList<int>{2, 3, 1, 0};
    // Compared as plain text, 123456 would come before 99999, so the padding has to cover at least
    // six digits.
    QTest::newRow("long call numbers") << QStringList{"123456", "99999"} << true << QList<int>{1, 0};
    // The sort has to be stable: the two 3s keep rows 1 and 3 in that order, then the two 7s keep
    // rows 0 and 2.
    QTest::newRow("equal values keep their order")
        << QStringList{"7", "3", "7", "3"} << true << QList<int>{1, 3, 0, 2};
    QTest::newRow("text without case")
        << QStringList{"vBRQ", "KLX BRQ", "BRQ24", ""} << false << QList<int>{3, 2, 1, 0};
    // These keys are already padded, so they are compared as text, without the numeric option.
    QTest::newRow("position keys") << QStringList{"0102003", "0110001", "0101005", "0102001"} << false
                                   << QList<int>{2, 3, 0, 1};
}

void TestBoardTable::sortOrder() {
    QFETCH(QStringList, cells);
    QFETCH(bool, numeric);
    QFETCH(QList<int>, order);
    QStringList values;
    // Cells become sort values first, and SortedBoardRows() sees nothing but those values. Number
    // handling therefore belongs in BoardSortValue().
    for (const QString& cell : cells)
        values << BoardSortValue(cell, numeric);
    QCOMPARE(SortedBoardRows(values), order);
}

// Starts the tests with a core application only, so no display is needed. The generated file
// included after it is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestBoardTable)
#include "tst_boardtable.moc"
