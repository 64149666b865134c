// The cordless environment of a node: the checks of its edits, the PIN type and RNGI mappings, what one OK
// stores (all or nothing, never on a read-only node), the numbering plan taking effect only when stored, and
// the shelf nodes: renumbering, names and clock sources with their DELTA.ZDV lines (golden journals in both
// command languages) and BRQNode rewritten.
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/environment/EnvironmentSettings.h"
#include "core/environment/ShelfNodes.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GoldenText.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Builds the path from the source folder fixed at compile time, so the golden files are found
// whatever the working directory is.
QString Golden(const QString& name) {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/environment/golden/") + name;
}

// Node 1 with two shelf nodes: 1 "Shelf" (main shelf, central clock) and 5 "Nord" (a remote shelf on board
// clock). Boards: 3 (LTU 2, slot 4) and 4 (LTU 2, slot 6) on node 5, 3 generated; 6 (LTU 3, slot 1) on
// node 1, generated; 8 (LTU 4, slot 2) without node, generated.
struct ShelfNode {
    StubNodeFixture node;
    // The language goes into AMO_LANG and decides which command language the journal is written
    // in; 0 gives the German golden files and 1 the English ones.
    explicit ShelfNode(int language = 0) {
        // These values are starting points that later tests rely on. CONFIG_FLAGS = 4 leaves bit 0
        // clear and another bit set, so a test can see 4 become 5 without losing the other bit.
        // RNGZ2 = '0' is a stored value the form shows as empty, and this ZAND_LW loads as a
        // marker that is not starred.
        node.Exec("UPDATE GLOBAL SET AMO_LANG = ?, COS1 = '5', COS2 = '6', RNGZ2 = '0', PIN_ART = 3, "
                  "ZAND_LW = 'BRQ2 = 6', CONFIG_FLAGS = 4, STORECALL = 2, VLV_COS = 10",
                  {language});
        // Changes the row the stub node already has. The type text is 20 characters long, a cut
        // form of "cPCI/Ekvaro main shelf", which loading has to recognise.
        node.Exec("UPDATE BRQNode SET ExtShelf = 0, ShelfType = 'cPCI/Ekvaro main she', ClockOutput = 0");
        node.Exec(
            "INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf, ShelfType, ClockOutput) VALUES (5, 'Nord', "
            "1, 'RXNA', 1)");
        // Adds the board first and then sets its position and owner, since AddBoard is not given
        // them. A null QVariant is bound as SQL NULL, which is how board 8 gets no owner.
        const auto board = [&](int krmb, int ltu, int slot, const QVariant& nodeId, int status) {
            node.AddBoard(krmb, QString::number(krmb * 10), {}, status);
            node.Exec("UPDATE KRMB SET LTU = ?, SLOT = ?, BRQ_OWN_NODE_ID = ? WHERE KRMB = ?",
                      {ltu, slot, nodeId, krmb});
        };
        board(3, 2, 4, "5", 1);
        board(4, 2, 6, "5", 0);
        board(6, 3, 1, "1", 1);
        board(8, 4, 2, QVariant(), 1);
    }
    // Loads the stored node into a form the way the tests edit it. Accepting this form without
    // edits writes no journal lines, so lines that do appear come from the edit a test made.
    EnvironmentForm Form() {
        EnvironmentForm form;
        form.values = LoadEnvironment(node.NodeDir());
        form.pinTypeIndex = PinTypeIndex(form.values.pinType, 11);
        form.shelfNodeMode = true;
        form.shelfNodes = LoadShelfNodeRows(node.NodeDir());
        form.markerStarred = form.values.markerStarred;
        return form;
    }
    // OK, told as the dialog does.
    EnvironmentOutcome Accept(EnvironmentForm& form) {
        // This feedback reaches the user interface, so a ScriptedUserInterface has to exist before
        // the call for a test to read the texts. The last test passes a plain Feedback instead.
        Feedback fb = UserFeedback();
        return AcceptEnvironment(node.Session(), form, fb);
    }
    QByteArray Journal() const { return TestEnvironment::ReadFile(node.NodeFile("DELTA.ZDV")); }
    // Reads the raw database file, so comparing two results shows a write to whichever table it
    // went. The first reading has to be taken after the setup statements, as those change the file
    // too.
    QByteArray DatabaseBytes() const {
        return TestEnvironment::ReadFile(FolderDatabase::FileIn(node.NodeDir()));
    }
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node.Value(sql, params); }
};

using FormEdit = std::function<void(EnvironmentForm&)>;

} // namespace

// Checks the environment settings at two levels. The mapping and check functions are called
// directly with tables of values. The storing tests go the whole way: ShelfNode prepares a node,
// Form() loads it, the test edits the form, and AcceptEnvironment stores it. The results are then
// read back from the tables, the session, the journal file and the feedback. A fresh ShelfNode is
// built wherever an earlier OK would disturb the starting values.
class TestEnvironmentSettings : public QObject {
    Q_OBJECT
private slots:
    void fieldChecks_data();
    void fieldChecks();
    void pinTypeMapping_data();
    void pinTypeMapping();
    void rngiConversion_data();
    void rngiConversion();
    void shelfTypeCycleAndClocks();
    void olderProgramShelfRules();
    void nodeNumberCell_data();
    void nodeNumberCell();
    void nameCardData();
    void loadDerivesTypesAndReadsCutNames();
    void storesEveryField();
    void refusedWithNothingWritten_data();
    void refusedWithNothingWritten();
    void numberingPlanFollowsTheStoredValue();
    void shelfNodeJournal_data();
    void shelfNodeJournal();
    void swappedNumbersSwapTheirBoards();
    void rowWithoutTypeKeepsItsShelfKind();
    void nodeNumberWithoutShelfNodes();
    void markerLinesWhenTheMarkerChanges();
    void keyStandardBatchStoresNothing();
    void withoutAWindowItTellsItsFeedback();
};

void TestEnvironmentSettings::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("cos empty") << "COS1"
                               << "" << true;
    QTest::newRow("cos low") << "COS2"
                             << "1" << true;
    QTest::newRow("cos high") << "LCOSD2"
                              << "1000" << true;
    // Class of service fields may be empty or hold 1 to 1000; the rows probe both ends and their
    // neighbours 0 and 1001.
    QTest::newRow("cos zero") << "COS1_DATA"
                              << "0" << false;
    QTest::newRow("cos over") << "LCOSS1"
                              << "1001" << false;
    QTest::newRow("cos letters") << "COS1"
                                 << "1a" << false;
    // A plain integer conversion in C reads both "+5" and " 5" as 5, so the check has to look at
    // the characters and not just at the converted number.
    QTest::newRow("cos sign") << "COS1"
                              << "+5" << false;
    QTest::newRow("cos blank inside") << "COS1"
                                      << " 5" << false;
    // Zero is refused as input here although a node can have it stored. Loading shows such a
    // stored "0" as empty, and empty is what the next OK writes back.
    QTest::newRow("rngz2 zero") << "RNGZ2"
                                << "0" << false;
    QTest::newRow("rngz2 15") << "RNGZ2"
                              << "15" << true;
    QTest::newRow("wabe zero") << "WABE"
                               << "0" << true;
    QTest::newRow("vbz 16") << "VBZ"
                            << "16" << false;
    QTest::newRow("pin length 12") << "PIN_LAE"
                                   << "12" << true;
    QTest::newRow("pin length 13") << "PIN_LAE"
                                   << "13" << false;
    // The key standard runs from 0 to 127, so unlike the class of service fields it takes zero.
    QTest::newRow("key standard 0") << "TAPRO"
                                    << "0" << true;
    QTest::newRow("key standard 128") << "TAPRO"
                                      << "128" << false;
    QTest::newRow("key standard negative") << "TAPRO"
                                           << "-1" << false;
}

void TestEnvironmentSettings::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    // Compares just whether a fault text was returned; the wording is checked in the tests that go
    // through OK.
    QCOMPARE(EnvironmentFieldFault(field, text).isEmpty(), passes);
}

// The list position is not the stored number. Type 3 sits at index 2, one lower, while 12 sits at
// 7 and 15 at 10, five lower.
void TestEnvironmentSettings::pinTypeMapping_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("storedAgain");
    QTest::newRow("unset") << 0 << 11 << 0 << 1;
    QTest::newRow("3") << 3 << 5 << 2 << 3;
    QTest::newRow("12 offered") << 12 << 11 << 7 << 12;
    // With the short list of five items, 12 has no entry and falls back to index 0. Storing that
    // index gives 1, so this round trip does not bring the 12 back.
    QTest::newRow("12 not offered") << 12 << 5 << 0 << 1;
    QTest::newRow("15") << 15 << 11 << 10 << 15;
}

void TestEnvironmentSettings::pinTypeMapping() {
    QFETCH(int, stored);
    QFETCH(int, itemCount);
    QFETCH(int, index);
    QFETCH(int, storedAgain);
    QCOMPARE(PinTypeIndex(stored, itemCount), index);
    QCOMPARE(PinTypeValue(index), storedAgain);
    // The item count given to PinTypeIndex has to be the length of the list on show: PinTypeItems
    // gives 11 entries for 12 and 5 entries for 5.
    QCOMPARE(PinTypeItems(12).size(), 11);
    QCOMPARE(PinTypeItems(5).size(), 5);
}

// The rows fix the border between the two forms: 6 already counts as new and 5 still as old. Going
// to the new form turns "1" into "10" and leaves "20" and an empty value alone. Going to the old
// form turns "10" and "30" into "0", while an empty value becomes "1".
void TestEnvironmentSettings::rngiConversion_data() {
    QTest::addColumn<QString>("rngi");
    QTest::addColumn<int>("pexon");
    QTest::addColumn<QString>("want");
    QTest::newRow("1 new") << "1" << 12 << "10";
    QTest::newRow("20 new") << "20" << 6 << "20";
    QTest::newRow("empty new") << "" << 12 << "";
    QTest::newRow("10 old") << "10" << 5 << "0";
    QTest::newRow("30 old") << "30" << 0 << "0";
    QTest::newRow("1 old") << "1" << 5 << "1";
    QTest::newRow("empty old") << "" << 5 << "1";
}

void TestEnvironmentSettings::rngiConversion() {
    QFETCH(QString, rngi);
    QFETCH(int, pexon);
    QFETCH(QString, want);
    QCOMPARE(ConvertedRngi(rngi, pexon), want);
}

void TestEnvironmentSettings::shelfTypeCycleAndClocks() {
    // The whole cycle returns to its start; anything else starts it.
    QString type = NextShelfType(QString());
    QCOMPARE(type, QStringLiteral("cPCI/Ekvaro main shelf"));
    // Collecting five steps and comparing with ShelfTypeNames() ties the order of the cycle to the
    // order of that list; the sixth step has to wrap around to the first type.
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        seen << type;
        type = NextShelfType(type);
    }
    QCOMPARE(seen, ShelfTypeNames());
    QCOMPARE(type, seen.first());
    QCOMPARE(DefaultClockSource("Gatrix"), QStringLiteral("Zentral"));
    QCOMPARE(DefaultClockSource("Pelagor main shelf"), QStringLiteral("BRQ Master"));
    QCOMPARE(NextBranchClock("Kelbrix/Norvane Branch", "BRQ Master"), QStringLiteral("Zentral QXTBA"));
    QCOMPARE(NextBranchClock("Kelbrix/Norvane Branch", "Zentral QXTBA"), QStringLiteral("BRQ Master"));
    // An empty result means the type has no second clock to switch to; a branch shelf toggles
    // between its two.
    QVERIFY(NextBranchClock("RXNA", "BRQ Master").isEmpty());
    QVERIFY(!TypeStarsMarker("Pelagor main shelf"));
    QVERIFY(TypeStarsMarker("RXNA"));

    // The fields are given by position: number, type, name, clock, and last the number under which
    // the row was loaded.
    QList<ShelfNodeRow> rows{ShelfNodeRow{"001", "Pelagor main shelf", "A", "BRQ Master", "1"}};
    // Growing keeps the rows that are there and appends RXNA rows on board clock. Their empty
    // loaded number marks them as new, so no stored node is taken for their origin.
    ResizeShelfNodeRows(rows, 3);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].type, QStringLiteral("Pelagor main shelf"));
    QCOMPARE(rows[2].type, QStringLiteral("RXNA"));
    QCOMPARE(rows[2].clock, QStringLiteral("BRQ Master"));
    QVERIFY(rows[2].loaded.isEmpty());
    // A count of 0 still leaves one row, so code that reads the first row after a resize finds
    // one.
    ResizeShelfNodeRows(rows, 0);
    QCOMPARE(rows.size(), 1);
}

// cordavo3's "Shelf abgesetzt" rows: new rows remote on board clock, the cPCI box's clock sources, and the
// clock code an untouched row keeps.
void TestEnvironmentSettings::olderProgramShelfRules() {
    const auto clocks = [](const QList<ShelfNodeRow>& rows) {
        QStringList list;
        for (const ShelfNodeRow& r : rows)
            list << r.type + "/" + r.clock;
        return list.join(',');
    };
    QList<ShelfNodeRow> rows(1);
    rows[0].type = "Nein";
    rows[0].clock = "Zentral";
    // The last argument selects the older rules: appended rows get the type "Ja" instead of a
    // shelf type name. ExtShelfOf turns "Ja" into 1 and "Nein" into 0.
    ResizeShelfNodeRows(rows, 3, true);
    QCOMPARE(clocks(rows), QString("Nein/Zentral,Ja/BRQ Master,Ja/BRQ Master"));
    QCOMPARE(ExtShelfOf(rows[1]), 1);
    QCOMPARE(ExtShelfOf(rows[0]), 0);
    // With JT6100 every row follows cPCI by its kind; without it only the first row does.
    OlderCpciClicked(rows, false, true);
    QCOMPARE(clocks(rows), QString("Nein/BRQ Master,Ja/BRQ Master,Ja/BRQ Master"));
    // The second argument is the state of the cPCI box, the third the JT6100 setting. Setting the
    // box moves the main shelf row back to "Zentral", and the remote rows stay on "BRQ Master".
    OlderCpciClicked(rows, true, true);
    QCOMPARE(clocks(rows), QString("Nein/Zentral,Ja/BRQ Master,Ja/BRQ Master"));
    OlderCpciClicked(rows, false, false);
    QCOMPARE(clocks(rows), QString("Nein/BRQ Master,Ja/BRQ Master,Ja/BRQ Master"));
    // Column 1 of the third row: it becomes the main shelf, the others remote on board clock.
    OlderShelfDoubleClick(rows, 2, 1, true);
    QCOMPARE(clocks(rows), QString("Ja/BRQ Master,Ja/BRQ Master,Nein/Zentral"));
    OlderShelfDoubleClick(rows, 2, 3, true); // the cPCI main shelf keeps its clock
    QCOMPARE(rows[2].clock, QString("Zentral"));
    // Column 3 switches the clock. The first row became remote in the step before, so it may
    // change, while the main shelf in the third row just kept its own.
    OlderShelfDoubleClick(rows, 0, 3, true);
    QCOMPARE(rows[0].clock, QString("Zentral"));

    // Codes 0 and 2 both show as "Zentral". If the text still matches what the loaded code shows,
    // that code is kept, so a loaded 2 stays 2 and does not turn into 0. Once the text differs,
    // the code comes from the text: "Zentral" gives 0 and "BRQ Master" gives 1.
    ShelfNodeRow row;
    row.loadedClock = 2; // shown as "Zentral"
    row.clock = "Zentral";
    QCOMPARE(OlderClockCode(row), 2);
    row.clock = "BRQ Master";
    QCOMPARE(OlderClockCode(row), 1);
    row.loadedClock = 1;
    row.clock = "Zentral";
    QCOMPARE(OlderClockCode(row), 0);
    row.loadedClock = -1; // a new row
    QCOMPARE(OlderClockCode(row), 0);
}

void TestEnvironmentSettings::nodeNumberCell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("padded");
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("12") << "12" << true << "012";
    // Zero passes the check of the cell and is padded like other numbers. It is refused later,
    // when OK checks the whole list.
    QTest::newRow("0") << "0" << true << "000";
    QTest::newRow("999") << "999" << true << "999";
    QTest::newRow("1000") << "1000" << false << "";
    QTest::newRow("negative") << "-1" << false << "";
    QTest::newRow("letters") << "1a" << false << "";
}

void TestEnvironmentSettings::nodeNumberCell() {
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QFETCH(QString, padded);
    QString result;
    QString message;
    QCOMPARE(CheckNodeNumberCell(text, result, message), passes);
    // The padded text is compared just for accepted input; a refused cell is judged by its
    // message.
    if (passes) QCOMPARE(result, padded);
    QCOMPARE(message.isEmpty(), passes);
}

void TestEnvironmentSettings::nameCardData() {
    QString fault;
    const QString ab = NameToCardData("AB", fault);
    QVERIFY(fault.isEmpty());
    // The name becomes hex pairs, one per character, filled up with FF to 30 pairs: "AB" gives 41,
    // 42 and 28 times FF. Longer names are cut, so 40 characters also give 30 pairs.
    QVERIFY(ab.startsWith("41-42-FF-"));
    QCOMPARE(ab.split('-').size(), 30);
    QCOMPARE(NameToCardData("n", fault).left(2), QStringLiteral("6E"));
    QCOMPARE(NameToCardData(QString(40, 'x'), fault).split('-').size(), 30);
    // The letter ü becomes the single byte FC, its Latin-1 code. The euro sign has no Latin-1
    // code, so the next call returns an empty text and sets the fault.
    QVERIFY(NameToCardData(QStringLiteral("Zürich"), fault).contains("FC"));
    QVERIFY(NameToCardData(QString(QChar(0x20AC)), fault).isEmpty());
    QVERIFY(!fault.isEmpty());
}

void TestEnvironmentSettings::loadDerivesTypesAndReadsCutNames() {
    ShelfNode n;
    // None of these rows has a ShelfType, so the type has to be derived. An extension shelf with
    // clock 2 is a branch, and a row with ExtShelf 0 and clock 1 is a Pelagor main shelf. Clock 7
    // fits nothing and leaves the type empty with "n/a" as clock. Row 7 is recognised by its
    // board, added below.
    n.node.Exec(
        "INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf, ClockOutput) VALUES (7, 'Up', 1, 1), (8, '', 1, "
        "2), (9, '', 0, 1), (10, '', 1, 7)");
    n.node.AddBoard(20, "200", {}, 0);
    // An extension shelf with clock 1 alone would have no type, as rowWithoutTypeKeepsItsShelfKind
    // shows; this board of type 6 is what makes node 7 a branch.
    n.node.Exec("UPDATE KRMB SET BRQ_TYPE = 6, BRQ_OWN_NODE_ID = '7' WHERE KRMB = 20");
    const QList<ShelfNodeRow> rows = LoadShelfNodeRows(n.node.NodeDir());
    QCOMPARE(rows.size(), 6);
    // The stored main shelf's name was cut by the field's width; it is read as the whole type.
    QCOMPARE(rows[0].type, QStringLiteral("cPCI/Ekvaro main shelf"));
    QCOMPARE(rows[0].clock, QStringLiteral("Zentral"));
    QCOMPARE(rows[1].type, QStringLiteral("RXNA"));
    QCOMPARE(rows[1].loaded, QStringLiteral("5"));
    QCOMPARE(rows[2].type, QStringLiteral("Kelbrix/Norvane Branch")); // from its type 6 board
    QCOMPARE(rows[3].type, QStringLiteral("Kelbrix/Norvane Branch"));
    QCOMPARE(rows[3].clock, QStringLiteral("Zentral QXTBA"));
    QCOMPARE(rows[4].type, QStringLiteral("Pelagor main shelf"));
    QVERIFY(rows[5].type.isEmpty());
    QCOMPARE(rows[5].clock, QStringLiteral("n/a"));
}

void TestEnvironmentSettings::storesEveryField() {
    ShelfNode n;
    // With the version code 13 chosen below, OK also converts the stations of the node, so this
    // "1" has to come back as "10".
    n.node.Exec("UPDATE USER SET RNGI = '1'");
    EnvironmentForm form = n.Form();
    QCOMPARE(form.values.texts.value("RNGZ2"), QString()); // a stored "0" shows empty
    QCOMPARE(form.values.texts.value("COS1"), QStringLiteral("5"));
    const QStringList fields = {"COS1",   "COS2",  "COS1_DATA", "COS2_DATA", "LCOSS1",  "LCOSS2", "LCOSD1",
                                "LCOSD2", "RNGZ2", "WABE",      "VBZ",       "PIN_LAE", "TAPRO"};
    // The values differ from one another and lie within the limits of their fields, so two columns
    // mixed up while storing would show.
    const QStringList values = {"11", "12", "13", "14", "15", "16", "17", "18", "9", "2", "3", "6", "42"};
    for (int i = 0; i < fields.size(); ++i)
        form.values.texts[fields[i]] = values[i];
    form.values.rngz1 = 1;
    form.values.language = 1;
    form.values.storeCall = 5;
    form.pinTypeIndex = 6; // "11"
    form.pexonCode = 13;
    form.qmxCode = 7;
    ScriptedUserInterface ui;
    const EnvironmentOutcome outcome = n.Accept(form);
    QVERIFY(outcome.stored);
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(n.Value("SELECT " + fields[i] + " FROM GLOBAL").toString(), values[i]);
    QCOMPARE(n.Value("SELECT RNGZ1 FROM GLOBAL").toInt(), 1);
    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 1);
    QCOMPARE(n.Value("SELECT PIN_ART FROM GLOBAL").toInt(), 11);
    QCOMPARE(n.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 13);
    QCOMPARE(n.Value("SELECT QMX_VERS FROM GLOBAL").toInt(), 7);
    QCOMPARE(n.Value("SELECT STORECALL FROM GLOBAL").toInt(), 5);
    QCOMPARE(n.Value("SELECT CONFIG_FLAGS FROM GLOBAL").toInt(), 5); // bit 0 set, others kept
    // With shelf nodes in use, the node number is taken from the first row of the list and stored
    // with three digits.
    QCOMPARE(n.Value("SELECT NODE_NR FROM GLOBAL").toString(), QStringLiteral("001"));
    QCOMPARE(n.Value("SELECT RNGI FROM USER WHERE Rufnummer = '7999'").toString(), QStringLiteral("10"));
    // The open session has to follow the store at once, as code that works with it reads the
    // version and the JT6100 setting from there and not from the table.
    QCOMPARE(n.node.Session().PexonVersion, 13);
    QVERIFY(n.node.Session().JT6100Enabled);
    // Nothing of the shelf nodes changed: no lines.
    QVERIFY(outcome.journal.isEmpty());
    QVERIFY(!QFile::exists(n.node.NodeFile("DELTA.ZDV")));

    // The reminders come before the store.
    EnvironmentForm again = n.Form();
    again.keyStdModified = true;
    again.pinLengthModified = true;
    // Clears the texts of the first OK, so that first() below is the first message of this one.
    // Both reminders are expected in that single message.
    ui.Clear();
    QVERIFY(n.Accept(again).stored);
    QVERIFY(ui.Texts().first().contains("Tastenstandard"));
    QVERIFY(ui.Texts().first().contains("PIN"));
}

// The failed field tells the dialog where to go. Grid rows count from 1, so shelfNodes[1] is
// "NodeGrid:2". It stays empty where no single field is named: a read-only node, a name that
// cannot be converted or a board position that cannot be used.
void TestEnvironmentSettings::refusedWithNothingWritten_data() {
    QTest::addColumn<FormEdit>("edit");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("failedField");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only node") << FormEdit([](EnvironmentForm& f) { f.values.texts["COS1"] = "9"; })
                                    << true << ""
                                    << "schreibgeschützt";
    QTest::newRow("class of service out of range")
        << FormEdit([](EnvironmentForm& f) { f.values.texts["COS2"] = "1001"; }) << false << "COS2"
        << "1000";
    QTest::newRow("node number zero")
        << FormEdit([](EnvironmentForm& f) { f.shelfNodes[1].number = "0"; }) << false << "NodeGrid:2"
        << "Knoten-Nr. 0";
    // The first row is valid and would renumber node 1 to 2. The refusal of the second row has to
    // prevent that change as well.
    QTest::newRow("node number too large, earlier rows renumbered") << FormEdit([](EnvironmentForm& f) {
        f.shelfNodes[0].number = "2";
        f.shelfNodes[1].number = "1000";
    }) << false << "NodeGrid:2"
                                                                    << "Knotennummer 1000";
    // Numbers are compared by value: "01" collides with the first row, which was loaded as "001".
    QTest::newRow("node number twice")
        << FormEdit([](EnvironmentForm& f) { f.shelfNodes[1].number = "01"; }) << false << "NodeGrid:2"
        << "mehrfach";
    QTest::newRow("name the PBX cannot carry")
        << FormEdit([](EnvironmentForm& f) { f.shelfNodes[1].name = QString(QChar(0x20AC)); }) << false << ""
        << "nicht gespeichert";
    // The changed clock needs a command line for the boards of node 5. The test body gives board 3
    // the LTU "2,X", from which no such line can be built.
    QTest::newRow("board position that is no number")
        << FormEdit([](EnvironmentForm& f) { f.shelfNodes[1].clock = "Zentral"; }) << false << ""
        << "LTU";
}

void TestEnvironmentSettings::refusedWithNothingWritten() {
    QFETCH(FormEdit, edit);
    QFETCH(bool, readOnly);
    QFETCH(QString, failedField);
    QFETCH(QString, message);
    ShelfNode n;
    // Runs before the form is loaded and before the bytes are read, so this deliberate damage is
    // part of the state that has to survive unchanged.
    if (QString(QTest::currentDataTag()).startsWith("board position"))
        n.node.Exec("UPDATE KRMB SET LTU = '2,X' WHERE KRMB = 3");
    EnvironmentForm form = n.Form();
    edit(form);
    n.node.Session().SetReadOnly(readOnly);
    const QByteArray before = n.DatabaseBytes();
    ScriptedUserInterface ui;
    const EnvironmentOutcome outcome = n.Accept(form);
    QVERIFY(!outcome.stored);
    QCOMPARE(outcome.failedField, failedField);
    QVERIFY2(ui.Texts().join('|').contains(message), qPrintable(ui.Texts().join('|')));
    QCOMPARE(n.DatabaseBytes(), before);
    QVERIFY(!QFile::exists(n.node.NodeFile("DELTA.ZDV")));
}

// Ticking the numbering plan is a request, not the result. Without a default virtual node the rest
// is still stored, but NUNP_ACTIVE stays 0, the session flag stays off and a hint is told. With a
// default node the same tick takes effect in both places.
void TestEnvironmentSettings::numberingPlanFollowsTheStoredValue() {
    ShelfNode n;
    ScriptedUserInterface ui;
    EnvironmentForm form = n.Form();
    form.vnrChecked = true;
    QVERIFY(n.Accept(form).stored);
    QCOMPARE(n.Value("SELECT NUNP_ACTIVE FROM GLOBAL").toInt(), 0);
    QCOMPARE(n.Value("SELECT RNGZ2 FROM GLOBAL").toString(), QString()); // the "0" shown empty
    QVERIFY(!n.node.Session().VirtualNumbering);
    QVERIFY(ui.Texts().join('|').contains("Standard-Knoten"));

    // DEFAULT is an SQL keyword, so the column name has to be quoted here and in the insert.
    n.node.Exec("CREATE TABLE IF NOT EXISTS VirtualNodes (VNID TEXT PRIMARY KEY, VNAC TEXT, WABE TEXT, "
                "\"DEFAULT\" INTEGER)");
    n.node.Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '9', '1', 1)");
    form = n.Form();
    form.vnrChecked = true;
    QVERIFY(n.Accept(form).stored);
    QCOMPARE(n.Value("SELECT NUNP_ACTIVE FROM GLOBAL").toInt(), 1);
    QVERIFY(n.node.Session().VirtualNumbering);
}

void TestEnvironmentSettings::shelfNodeJournal_data() {
    QTest::addColumn<FormEdit>("edit");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QStringList>("boardNodes"); // BRQ_OWN_NODE_ID of boards 3, 4, 6, 8 afterwards
    QTest::addColumn<QStringList>("boardStates");
    QTest::addColumn<QString>("nodeRows"); // NodeNr:ExtShelf:ClockOutput:NodeName, table order
    QTest::addColumn<QString>("nodeNr");   // GLOBAL.NODE_NR
    const FormEdit renumber = [](EnvironmentForm& f) { f.shelfNodes[1].number = "7"; };
    const FormEdit nameAndClock = [](EnvironmentForm& f) {
        f.shelfNodes[1].type = "Kelbrix/Norvane Branch";
        f.shelfNodes[1].clock = "Zentral QXTBA";
        f.shelfNodes[1].name = "AB";
    };
    // Two rows are added but just one gets a number. The row without a number is not stored, and
    // as no board belongs to node 12 there is no journal either.
    const FormEdit raise = [](EnvironmentForm& f) {
        ResizeShelfNodeRows(f.shelfNodes, 4);
        f.shelfNodes[2].number = "12";
    };
    // Dropping node 5 removes its row and writes journal lines, but boards 3 and 4 keep the owner
    // "5" and their status.
    const FormEdit lower = [](EnvironmentForm& f) { ResizeShelfNodeRows(f.shelfNodes, 1); };
    const FormEdit firstRow = [](EnvironmentForm& f) { f.shelfNodes[0].number = "12"; };
    const QStringList unmoved = {"5", "5", "1", ""};
    const QStringList unmarked = {"1", "0", "1", "1"};
    // Boards 3 and 4 follow their node to 7, and board 8, which had none, goes along. The
    // generated boards 3 and 8 change from status 1 to 32; board 4 was not generated and stays 0.
    QTest::newRow("renumber 5 to 7") << renumber << "renumber" << QStringList{"7", "7", "1", "7"}
                                     << QStringList{"32", "0", "1", "32"} << "1:0:0:Shelf 7:1:1:Nord"
                                     << "001";
    QTest::newRow("name and branch clock")
        << nameAndClock << "name_clock" << unmoved << unmarked << "1:0:0:Shelf 5:1:2:AB"
        << "001";
    QTest::newRow("count raised") << raise << "" << unmoved << unmarked << "1:0:0:Shelf 5:1:1:Nord 12:1:1:"
                                  << "001";
    QTest::newRow("count lowered") << lower << "dropped" << unmoved << unmarked << "1:0:0:Shelf"
                                   << "001";
    // The first row also carries the number of the node itself. Changing it marks board 3 with 32
    // although its owner stays 5, and GLOBAL.NODE_NR becomes "012".
    QTest::newRow("first row renumbered: node number")
        << firstRow << "first_row" << QStringList{"5", "5", "12", "12"} << QStringList{"32", "0", "32", "32"}
        << "5:1:1:Nord 12:0:0:Shelf"
        << "012";
}

void TestEnvironmentSettings::shelfNodeJournal() {
    QFETCH(FormEdit, edit);
    QFETCH(QString, golden);
    QFETCH(QStringList, boardNodes);
    QFETCH(QStringList, boardStates);
    QFETCH(QString, nodeRows);
    QFETCH(QString, nodeNr);
    for (const int language : {0, 1}) {
        // Each language needs its own node, since the first OK has already changed the boards and
        // numbers the second one starts from.
        ShelfNode n(language);
        EnvironmentForm form = n.Form();
        edit(form);
        ScriptedUserInterface ui;
        const EnvironmentOutcome outcome = n.Accept(form);
        QVERIFY2(outcome.stored, qPrintable(ui.Texts().join('|')));
        // An empty golden name stands for no journal at all: the file must not exist, and an empty
        // one would fail.
        if (golden.isEmpty()) {
            QVERIFY(!QFile::exists(n.node.NodeFile("DELTA.ZDV")));
        } else {
            CompareWithGoldenFile(n.Journal(), Golden(golden + (language ? "_en.zdv" : "_de.zdv")));
        }
        QStringList nodes;
        QStringList states;
        for (const int krmb : {3, 4, 6, 8}) {
            nodes << n.Value("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = ?", {krmb}).toString();
            states << n.Value("SELECT Status FROM KRMB WHERE KRMB = ?", {krmb}).toString();
        }
        QCOMPARE(nodes, boardNodes);
        QCOMPARE(states, boardStates);
        FolderDatabase db(n.node.NodeDir(), FolderDatabase::Mode::ReadOnly);
        // Reads the rows in table order, which is by number and not by text: 5 comes before 12.
        RecordSet rows(db, "BRQNode");
        rows.Open();
        QStringList stored;
        for (; !rows.Eof(); rows.Next())
            stored << QStringLiteral("%1:%2:%3:%4")
                          .arg(rows.FieldByName("NodeNr").AsString(), rows.FieldByName("ExtShelf").AsString(),
                               rows.FieldByName("ClockOutput").AsString(),
                               rows.FieldByName("NodeName").AsString());
        QCOMPARE(stored.join(' '), nodeRows);
        QCOMPARE(n.Value("SELECT NODE_NR FROM GLOBAL").toString(), nodeNr);
    }
}

// The new owners have to be worked out from the old numbers together. Moving 1 to 5 first and then
// 5 to 1 would put the boards of both nodes on 1.
void TestEnvironmentSettings::swappedNumbersSwapTheirBoards() {
    ShelfNode n;
    EnvironmentForm form = n.Form();
    form.shelfNodes[0].number = "5";
    form.shelfNodes[1].number = "1";
    ScriptedUserInterface ui;
    QVERIFY(n.Accept(form).stored);
    QCOMPARE(n.Value("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = 3").toString(), QStringLiteral("1"));
    QCOMPARE(n.Value("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = 6").toString(), QStringLiteral("5"));
    // The board without a node went with the first renumbered row.
    QCOMPARE(n.Value("SELECT BRQ_OWN_NODE_ID FROM KRMB WHERE KRMB = 8").toString(), QStringLiteral("5"));
    QCOMPARE(n.Value("SELECT NodeName FROM BRQNode WHERE NodeNr = 1").toString(), QStringLiteral("Nord"));
}

void TestEnvironmentSettings::rowWithoutTypeKeepsItsShelfKind() {
    // A row the upload made, of a combination no type stands for: OK leaves it an extension shelf.
    ShelfNode n;
    // Without a ShelfType and without a board of type 6, nothing tells which kind of extension
    // shelf this is. The stored ExtShelf then has to be kept, as an empty type gives no value for
    // it.
    n.node.Exec("INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf, ClockOutput) VALUES (9, 'Far', 1, 1)");
    EnvironmentForm form = n.Form();
    QVERIFY(form.shelfNodes[2].type.isEmpty());
    ScriptedUserInterface ui;
    QVERIFY(n.Accept(form).stored);
    QCOMPARE(n.Value("SELECT ExtShelf FROM BRQNode WHERE NodeNr = 9").toInt(), 1);
    QCOMPARE(n.Value("SELECT ExtShelf FROM BRQNode WHERE NodeNr = 5").toInt(), 1);
    QCOMPARE(n.Value("SELECT ExtShelf FROM BRQNode WHERE NodeNr = 1").toInt(), 0);
}

void TestEnvironmentSettings::nodeNumberWithoutShelfNodes() {
    ShelfNode n;
    EnvironmentForm form = n.Form();
    // Outside shelf node mode the number comes from the form's own field, and it is stored as
    // typed: "3", not "003".
    form.shelfNodeMode = false;
    form.values.nodeNumber = "3";
    ScriptedUserInterface ui;
    const EnvironmentOutcome outcome = n.Accept(form);
    QVERIFY(outcome.stored);
    QVERIFY(outcome.journal.isEmpty());
    QCOMPARE(n.Value("SELECT NODE_NR FROM GLOBAL").toString(), QStringLiteral("3"));
    // The inner query sorts because group_concat by itself promises no order.
    QCOMPARE(n.Value("SELECT group_concat(NodeNr, ' ') FROM (SELECT NodeNr FROM BRQNode ORDER BY NodeNr)")
                 .toString(),
             QStringLiteral("3 5"));
    // Boards of the old number or of none follow it; every generated board is marked changed.
    QStringList boards;
    for (const int krmb : {3, 4, 6, 8})
        boards << n.Value("SELECT ifnull(BRQ_OWN_NODE_ID, '') || ':' || Status FROM KRMB WHERE KRMB = ?",
                          {krmb})
                      .toString();
    // Boards 6 and 8 change their owner and end at 34, which is 32 + 2. Board 3 keeps owner 5 and
    // gets 32, and board 4, not generated, stays 0.
    QCOMPARE(boards, (QStringList{"5:32", "5:0", "3:34", "3:34"}));
    QCOMPARE(n.Value("SELECT CONFIG_FLAGS FROM GLOBAL").toInt(), 4); // bit 0 cleared
    QVERIFY(!n.node.Session().JT6100Enabled);
}

void TestEnvironmentSettings::markerLinesWhenTheMarkerChanges() {
    ShelfNode n;
    EnvironmentForm form = n.Form();
    QVERIFY(!form.markerStarred);
    form.markerStarred = true; // a type other than the one main shelf was chosen
    ScriptedUserInterface ui;
    const EnvironmentOutcome outcome = n.Accept(form);
    QVERIFY(outcome.stored);
    // Every board of a shelf node: node 5 on board clock (7 + 16), node 1 central (7).
    QCOMPARE(outcome.journal,
             QStringList(
                 {"AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=4,POS=69,FORMAT=HEX,KMDARY=00-17;",
                  "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=6,POS=69,FORMAT=HEX,KMDARY=00-17;",
                  "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=3,EBT=1,POS=69,FORMAT=HEX,KMDARY=00-07;"}));
    QCOMPARE(n.Value("SELECT ZAND_LW FROM GLOBAL").toString(), QStringLiteral("********"));
    // Stored as it is shown: no lines the next time.
    form = n.Form();
    QVERIFY(form.markerStarred);
    QVERIFY(n.Accept(form).journal.isEmpty());
}

void TestEnvironmentSettings::keyStandardBatchStoresNothing() {
    ShelfNode n;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    n.node.Exec("UPDATE GLOBAL SET TAPRO = '3'");
    // Taken after the stored value was set to 3. The batch has to use the "42" it is given, and
    // the file bytes show that the store was not touched even for a moment that lasted.
    const QByteArray before = n.DatabaseBytes();
    const QString file = n.node.NodeDir() + "/zdv.tmp";
    ScriptedUserInterface ui;
    WriteKeyStandardBatch(n.node.NodeDir(), 12, 7, 0, "42", file);
    const QStringList lines = StubNode::Lines(file);
    QVERIFY2(lines.join('\n').contains("STD=42"), qPrintable(lines.join('\n')));
    QCOMPARE(n.Value("SELECT TAPRO FROM GLOBAL").toString(), QStringLiteral("3"));
    QCOMPARE(n.DatabaseBytes(), before);
    // A semicolon ends a command line, so a value that carries one must not get into the batch; it
    // is refused with StoreError.
    QVERIFY_THROWS_EXCEPTION(StoreError, WriteKeyStandardBatch(n.node.NodeDir(), 12, 7, 0, "1;", file));
}

// OK without a window: nothing reaches the user interface; a refusal, the reminders and the hints are in the
// feedback with their kinds, in order.
void TestEnvironmentSettings::withoutAWindowItTellsItsFeedback() {
    ShelfNode n;
    ForbiddenUserInterface forbidden;
    EnvironmentForm form = n.Form();
    form.values.texts["TAPRO"] = "128";
    // The form is refused by its field check, so the bytes have to stay the same although the node
    // is writable.
    const QByteArray before = n.DatabaseBytes();
    Feedback refused;
    const EnvironmentOutcome outcome = AcceptEnvironment(n.node.Session(), form, refused);
    QVERIFY(!outcome.stored);
    QCOMPARE(outcome.failedField, QString("TAPRO"));
    QCOMPARE(refused.Texts(), QStringList{"Nur Werte von 0 bis 127 erlaubt."});
    QCOMPARE(refused.Notices()[0].kind, MessageKind::Error);
    QCOMPARE(n.DatabaseBytes(), before);

    form = n.Form();
    form.pinLengthModified = true;
    form.vnrChecked = true; // the node has no default virtual node
    Feedback fb;
    QVERIFY(AcceptEnvironment(n.node.Session(), form, fb).stored);
    // The order is part of the contract: the PIN reminder comes before the store as a warning, the
    // hint about the default node after it as information. Neither prevents the store.
    QCOMPARE(fb.Texts(),
             (QStringList{"Stellen Sie sicher, dass die PIN Länge in der Pexon konfiguriert ist.",
                          "Der virtuelle Standard-Knoten muss in VirtualNodesTable eigegeben werden. "
                          "Bitten geben Sie ihn ein!"}));
    QCOMPARE(fb.Notices()[0].kind, MessageKind::Warning);
    QCOMPARE(fb.Notices()[1].kind, MessageKind::Information);

    // A node that cannot be opened is told as a failure to store, not raised into the dialog.
    NodeSession gone(Program(), 9, QStringLiteral("Weg"), n.node.NodeDir() + "/missing");
    // The form is loaded from the node that exists; just the session points to a folder that does
    // not. So the failure arises inside AcceptEnvironment, where it has to become feedback.
    form = n.Form();
    Feedback lost;
    QVERIFY(!AcceptEnvironment(gone, form, lost).stored);
    QVERIFY2(lost.LastError().startsWith("Die Einstellungen konnten nicht gespeichert werden:"),
             qPrintable(lost.Texts().join('\n')));
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join('\n')));
}

// Starts the tests with a QCoreApplication, so no display is needed. The include below it brings
// in the moc output, which a Q_OBJECT class defined in a source file requires.
QTEST_GUILESS_MAIN(TestEnvironmentSettings)
#include "tst_environmentsettings.moc"
