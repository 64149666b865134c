// Virtual-node lookups, the dial-plan station counts of WabeNUN, the compressed dial-plan lists, the database
// format test and the slot codes, on a small node folder made from the shipped empty tables.
#include "core/base/ProgramContext.h"
#include "core/boards/SlotCode.h"
#include "core/boards/VirtualNodes.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/store/StoreError.h"

#include <QTemporaryDir>
#include <QTest>

using namespace cordavo;

namespace {

// One row for AddVirtualNodes, made of plain literals so that a test can list its nodes in braces.
// isDefault is written as it stands into the integer column DEFAULT.
struct VirtualNode {
    const char* vnid;
    const char* vnac;
    const char* wabe;
    int isDefault;
};

} // namespace

// Each test gets a copy of the empty tables, fills it through AddVirtualNodes, AddWabeStation or
// plain SQL, and then asks the functions under test. The copy lacks both VirtualNodes and WabeNUN,
// so the tests also cover how the functions behave before those tables exist. The list
// compression, text splitting and slot code tests use no table.
class TestVirtualNodes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tableDefinitionsMatchTheSchema();
    void prefixLookups_data();
    void prefixLookups();
    void lookupsWithoutTheTableFindNothing();
    void numberWabeFallsBackToStationTable();
    void vnacWabeAndDefault();
    void compressWabeList_data();
    void compressWabeList();
    void stationCounting();
    void stationTableIsCreatedWhenMissing();
    void rebuildAddsMissingNumbers();
    void rebuildRejectsABadHuntCode();
    void splitByChars_data();
    void splitByChars();
    void databaseFormat_data();
    void databaseFormat();
    void slotCode_data();
    void slotCode();

private:
    void AddVirtualNodes(std::initializer_list<VirtualNode> nodes);
    QString StationCounts();

    // One directory serves the whole run and is removed with the object; node_ names the current
    // test's folder inside it.
    QTemporaryDir dir_;
    QString node_;
};

void TestVirtualNodes::init() {
    // The program context is shared by the whole process, so the word is set to 0 before each test
    // and again after it.
    Program().SetSwitchWord(0);
    // The folder carries the function's name, which keeps the functions apart. The data rows of
    // one function share that name, and init copies the empty tables there again for each of them.
    node_ = dir_.filePath(QStringLiteral("User%1.DB").arg(QTest::currentTestFunction()));
    // The path is joined from two string literals at compile time, so the build has to define
    // CORDAVO_PROGRAM_DIR as a quoted string.
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node_);
}

void TestVirtualNodes::cleanup() {
    Program().SetSwitchWord(0);
}

void TestVirtualNodes::AddVirtualNodes(std::initializer_list<VirtualNode> nodes) {
    FolderDatabase db(node_);
    // Must come before the table is opened, because the copied folder doesn't contain it.
    EnsureVirtualNumberingTable(db, "VirtualNodes.DB");
    RecordSet table(db, "VirtualNodes");
    table.Open();
    for (const VirtualNode& n : nodes) {
        table.Append();
        table.FieldByName("VNID").SetAsString(n.vnid);
        table.FieldByName("VNAC").SetAsString(n.vnac);
        table.FieldByName("WABE").SetAsString(n.wabe);
        table.FieldByName("DEFAULT").SetAsInteger(n.isDefault);
        table.Post();
    }
}

// "number/wabe=count" for every row of WabeNUN in table order; "-" for a blank count.
QString TestVirtualNodes::StationCounts() {
    FolderDatabase db(node_);
    RecordSet table(db, "WabeNUN");
    table.Open();
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next()) {
        // A blank count is different from a number: it marks a row that the rebuild added, and the
        // tests need to tell the two apart.
        const Field count = table.FieldByName("STNCount");
        rows << table.FieldByName("WABENo").AsString() + "/" + table.FieldByName("WABE").AsString() + "=" +
                    (count.IsNull() ? QStringLiteral("-") : count.AsString());
    }
    return rows.join(' ');
}

// The code can create these two tables itself when a folder lacks them. Their fields and primary
// keys must equal the shipped schema, or a folder's layout would depend on how its tables came
// about.
void TestVirtualNodes::tableDefinitionsMatchTheSchema() {
    const Schema schema = Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema"));
    for (const TableDef* def : {&VirtualNodesTableDef(), &WabeNunTableDef()}) {
        const SchemaTable* shipped = schema.Find(def->name);
        QVERIFY(shipped);
        QCOMPARE(def->fields, shipped->def.fields);
        QCOMPARE(def->primaryKey, shipped->def.primaryKey);
    }
}

void TestVirtualNodes::prefixLookups_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("vnac");
    QTest::addColumn<QString>("vnid");
    QTest::addColumn<bool>("has");
    QTest::newRow("first matching code") << "123456"
                                         << "3456"
                                         << "12"
                                         << "1" << true;
    // "1" and "12" both begin 1299; the row whose VNID sorts first wins.
    QTest::newRow("key order wins") << "1299"
                                    << "99"
                                    << "12"
                                    << "1" << true;
    // Code 12 is tried first and doesn't fit 1399. Code 1 of node 2 does, and 399 is left.
    QTest::newRow("shorter code later in key order") << "1399"
                                                     << "399"
                                                     << "1"
                                                     << "2" << true;
    // Nothing is left after the code is removed, yet this still counts as a match.
    QTest::newRow("number equals a code") << "12"
                                          << ""
                                          << "12"
                                          << "1" << true;
    // Node 4 has an empty code, which formally begins any number. The result shows that such a
    // node is passed over.
    QTest::newRow("no code matches") << "4711"
                                     << "4711"
                                     << ""
                                     << "" << false;
    QTest::newRow("codes compare case-sensitively") << "ab5"
                                                    << "ab5"
                                                    << ""
                                                    << "" << false;
    QTest::newRow("letter code") << "AB5"
                                 << "5"
                                 << "AB"
                                 << "3" << true;
}

void TestVirtualNodes::prefixLookups() {
    QFETCH(QString, number);
    // The four nodes behind every case. Codes 12 and 1 overlap on purpose, AB tests letters, and
    // the last one has no code.
    AddVirtualNodes({{"1", "12", "1&2", 0}, {"2", "1", "3", 0}, {"3", "AB", "", 1}, {"4", "", "5", 0}});
    // The same variable goes through all three calls, so a lookup that finds nothing must
    // overwrite it. For 4711 it holds the number after the first call and has to be empty after
    // the second.
    QString text;
    StripVirtualNodePrefix(node_, number, text);
    QTEST(text, "stripped");
    GetVirtualNodePrefix(node_, number, text);
    QTEST(text, "vnac");
    GetVirtualNodeId(node_, number, text);
    QTEST(text, "vnid");
    QTEST(HasVirtualNodePrefix(node_, number), "has");
}

void TestVirtualNodes::lookupsWithoutTheTableFindNothing() {
    QCOMPARE(StripVirtualNodePrefix(node_, "123"), QStringLiteral("123"));
    QCOMPARE(GetNumberWabe(node_, "123", true), QString());
    QVERIFY(!HasDefaultVirtualNode(node_));
    // Lookups leave a missing table missing, unlike the station functions, which create theirs.
    QVERIFY(!FolderDatabase(node_).TableExists("VirtualNodes"));
}

void TestVirtualNodes::numberWabeFallsBackToStationTable() {
    // Node 1 has a list of its own and node 2 has none, which sends its numbers on to the station
    // table.
    AddVirtualNodes({{"1", "12", "1&2", 0}, {"2", "7", "", 0}});
    QVERIFY(AddWabeStation(node_, "7001", "4"));
    QVERIFY(AddWabeStation(node_, "5000", "6"));
    // 1234 begins with code 12, so the answer is node 1's list and no station row is needed.
    QCOMPARE(GetNumberWabe(node_, "1234", false), QStringLiteral("1&2"));
    // Without virtual numbering the station table is never read.
    QCOMPARE(GetNumberWabe(node_, "7001", false), QString());
    QCOMPARE(GetNumberWabe(node_, "5000", false), QString());
    QCOMPARE(GetNumberWabe(node_, "1234", true), QStringLiteral("1&2"));
    // The matching node has no list: the whole number (code included) is looked up.
    QCOMPARE(GetNumberWabe(node_, "7001", true), QStringLiteral("4"));
    QCOMPARE(GetNumberWabe(node_, "5000", true), QStringLiteral("6"));
    // 500 is only the beginning of the stored 5000. The station table is searched for the exact
    // number, not for a prefix.
    QCOMPARE(GetNumberWabe(node_, "500", true), QString());
}

void TestVirtualNodes::vnacWabeAndDefault() {
    AddVirtualNodes({{"1", "12", "1&2&3", 0}, {"2", "34", "", 1}});
    QString text;
    GetVnacWabe(node_, "12", text);
    QCOMPARE(text, QStringLiteral("1&2&3"));
    // Here the code must match in full: 1 begins 12 but finds nothing, and the earlier text is
    // cleared.
    GetVnacWabe(node_, "1", text);
    QCOMPARE(text, QString());
    // The second argument is the VNID, not the access code. The checks below cover a value missing
    // from the list and a node that doesn't exist.
    QVERIFY(VirtualNodeHasWabe(node_, "1", "2"));
    QVERIFY(!VirtualNodeHasWabe(node_, "1", "4"));
    QVERIFY(!VirtualNodeHasWabe(node_, "9", "1"));
    // Finds the node through its default mark, which is 34 although 12 comes first.
    GetDefaultVnac(node_, text);
    QCOMPARE(text, QStringLiteral("34"));
    QVERIFY(HasDefaultVirtualNode(node_));
}

void TestVirtualNodes::compressWabeList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("result");
    QTest::newRow("short list unchanged") << "3&1&2"
                                          << "3&1&2";
    // Nine entries are still returned as they are, even unsorted. Sorting and shortening start
    // with the tenth, as the next case shows.
    QTest::newRow("nine values unchanged") << "9&8&7&6&5&4&3&2&1"
                                           << "9&8&7&6&5&4&3&2&1";
    QTest::newRow("ten values sorted") << "9&8&7&6&5&4&3&2&1&0"
                                       << "0&&9";
    QTest::newRow("all sixteen") << "0&1&2&3&4&5&6&7&8&9&10&11&12&13&14&15"
                                 << "0&&15";
    // The gap at 5 splits the list into 0 to 4 and 6 to 15, and each run is written as its first
    // and last value with && between.
    QTest::newRow("two runs") << "0&1&2&3&4&6&7&8&9&10&11&12&13&14&15"
                              << "0&&4&6&&15";
    // The pair 1&2 stays as two values and 5 stays alone; only the long run 7 to 15 is shortened.
    QTest::newRow("singles and pairs") << "1&2&5&7&8&9&10&11&12&13&14&15"
                                       << "1&2&5&7&&15";
    // Ten entries reach the limit although they hold two different values. The repeats are dropped
    // afterwards, which leaves 1&3.
    QTest::newRow("duplicates count toward ten") << "1&1&1&1&1&3&3&3&3&3"
                                                 << "1&3";
    QTest::newRow("trailing separator dropped") << "1&2&"
                                                << "1&2";
    // Two of the three separators are removed and the third stays in the result.
    QTest::newRow("at most two trailing") << "1&&&"
                                          << "1&";
    QTest::newRow("empty") << ""
                           << "";
}

void TestVirtualNodes::compressWabeList() {
    QFETCH(QString, list);
    QTEST(CompressWabeList(list), "result");
}

// AddWabeStation returns true only when it makes a new row, RemoveWabeStation only when it deletes
// one. A changed count alone gives false in both.
void TestVirtualNodes::stationCounting() {
    QVERIFY(AddWabeStation(node_, "4711", "1"));
    QVERIFY(!AddWabeStation(node_, "4711", "1"));
    QVERIFY(AddWabeStation(node_, "4711", "2"));
    QCOMPARE(StationCounts(), QStringLiteral("4711/1=2 4711/2=1"));
    // The count falls from 2 to 1 and the row stays. The next call takes the last station and
    // deletes the row, and the one after it finds nothing.
    QVERIFY(!RemoveWabeStation(node_, "4711", "1"));
    QVERIFY(RemoveWabeStation(node_, "4711", "1"));
    QVERIFY(!RemoveWabeStation(node_, "4711", "1"));
    QVERIFY(!RemoveWabeStation(node_, "0815", "2"));
    QCOMPARE(StationCounts(), QStringLiteral("4711/2=1"));

    // A row without a count (made by the rebuild): adding stores 1, removing deletes it.
    FolderDatabase(node_).Exec("INSERT INTO WabeNUN (WABENo, WABE) VALUES (?, ?)", {"100", "3"});
    // The row already exists, so the result is false although its count was blank before.
    QVERIFY(!AddWabeStation(node_, "100", "3"));
    QCOMPARE(StationCounts(), QStringLiteral("100/3=1 4711/2=1"));
    FolderDatabase(node_).Exec("INSERT INTO WabeNUN (WABENo, WABE) VALUES (?, ?)", {"200", "3"});
    QVERIFY(RemoveWabeStation(node_, "200", "3"));

    ClearWabeTable(node_);
    QCOMPARE(StationCounts(), QString());
}

void TestVirtualNodes::stationTableIsCreatedWhenMissing() {
    QVERIFY(!FolderDatabase(node_).TableExists("WabeNUN"));
    // There is nothing to remove, hence false, but the call has created the table, as the next
    // line checks.
    QVERIFY(!RemoveWabeStation(node_, "1", "1"));
    QVERIFY(FolderDatabase(node_).TableExists("WabeNUN"));
    FolderDatabase(node_).DeleteTable("WabeNUN");
    // Clearing must also cope with a missing table, and adding a station must work straight after
    // it.
    ClearWabeTable(node_);
    QVERIFY(AddWabeStation(node_, "1", "1"));
}

void TestVirtualNodes::rebuildAddsMissingNumbers() {
    AddVirtualNodes({{"1", "9", "", 0}});
    FolderDatabase db(node_);
    // The board holds numbers with the access code 9 in front, and its empty SAKENNZ adds no
    // hunt-group number at first. Numbers derived from the board are stored with its WABE_VV, here
    // 2, while subscribers keep their own WABE, here 5.
    db.Exec(
        "INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, SAKENNZ, DEREG_NR, WABE_VV) VALUES (1, '940', '93', '', "
        "'9399', '2')");
    db.Exec("INSERT INTO USER (Rufnummer, KRMB, WABE) VALUES ('93400', 1, '5')");
    db.Exec("INSERT INTO USER (Rufnummer, KRMB, WABE) VALUES ('4711', 1, '5')");
    // This row exists before the rebuild, with count 1, and must come through unchanged.
    QVERIFY(AddWabeStation(node_, "4711", "5"));
    RebuildWabeTable(node_);
    const QString rows = StationCounts();
    // The existing row keeps its count; numbers are stored without the access code 9.
    QVERIFY2(rows.contains("4711/5=1"), qPrintable(rows));
    // 93400 loses the leading 9 and becomes 3400. Its blank count shows that the rebuild adds
    // numbers without counting stations.
    QVERIFY2(rows.contains("3400/5=-"), qPrintable(rows));
    // DEREG_NR 9399 without the 9 is 399.
    QVERIFY(rows.contains("399/2=-"));
    // PREFIX 940 becomes 40 and gets the endings 00 to 23, so 4023 is the last number and 4024
    // must be absent.
    QVERIFY(rows.contains("4000/2=-") && rows.contains("4023/2=-") && !rows.contains("4024/2"));
    // SPREFIX + 24 and + 25 are among SPREFIX + 24..87 and get no second row.
    QVERIFY(rows.contains("324/2=-") && rows.contains("387/2=-"));
    // 2 subscribers, DEREG_NR, 24 base-station numbers, 64 extension numbers.
    QCOMPARE(rows.split(' ').size(), 2 + 1 + 24 + 64);

    // A hunt-group code: itself and itself + 1, read as a number.
    db.Exec("UPDATE KRMB SET SAKENNZ = '0099'");
    // The second rebuild runs over the rows of the first and adds the hunt-group numbers. The code
    // itself keeps its leading zeros, while its successor is calculated as 99 + 1 = 100 and has
    // none.
    RebuildWabeTable(node_);
    QVERIFY(StationCounts().contains("099/2=-"));
    QVERIFY(StationCounts().contains("100/2=-"));
}

// The code 12x can't be read as a number. The rebuild must stop with an error that names the board
// and the field, and leave the station table empty.
void TestVirtualNodes::rebuildRejectsABadHuntCode() {
    FolderDatabase db(node_);
    db.Exec("INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, SAKENNZ) VALUES (7, '40', '41', '12x')");
    // This subscriber would give a valid row, so the empty table at the end proves that rows
    // prepared before the error aren't kept.
    db.Exec("INSERT INTO USER (Rufnummer, KRMB, WABE) VALUES ('4000', 7, '1')");
    try {
        RebuildWabeTable(node_);
        // Reached only if the rebuild returns normally, which would be a failure here.
        QFAIL("no error");
    } catch (const StoreError& e) {
        QVERIFY2(e.Message().contains("KRMB 7") && e.Message().contains("SAKENNZ"), qPrintable(e.Message()));
    }
    // Nothing half-added.
    QCOMPARE(StationCounts(), QString());
}

void TestVirtualNodes::splitByChars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("two separators") << " a ; b,c " << QStringList{"a", "b", "c"};
    // Empty text gives one empty part, not an empty list, so a caller can read the first part in
    // this case too.
    QTest::newRow("empty text") << "" << QStringList{""};
    // Two separators always bound three parts, and empty ones are kept, so positions don't shift.
    QTest::newRow("separators only") << ";," << QStringList{"", "", ""};
}

void TestVirtualNodes::splitByChars() {
    QFETCH(QString, text);
    QTEST(SplitByChars(text, ";,"), "parts");
}

void TestVirtualNodes::databaseFormat_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("result"); // 1 true, 0 false, -1 error
    QTest::newRow("5.00") << "5.00" << 1;
    // The limit itself counts as new enough.
    QTest::newRow("3.00") << "3.00" << 1;
    QTest::newRow("2.10") << "2.10" << 0;
    QTest::newRow("without dot") << "4" << 1;
    QTest::newRow("blank is this program's format") << "" << 1;
    QTest::newRow("no number") << "x.00" << -1;
}

void TestVirtualNodes::databaseFormat() {
    QFETCH(QString, version);
    QFETCH(int, result);
    // The blank case stores NULL, not an empty string.
    FolderDatabase(node_).Exec("UPDATE GLOBAL SET VERQMXDB = ?", {version.isEmpty() ? QVariant() : version});
    try {
        // An expected error needs no separate check for a missing exception: a normal return gives
        // 0 or 1, and neither equals -1.
        QCOMPARE(int(DatabaseFormatAtLeast3(node_)), result);
    } catch (const StoreError& e) {
        QCOMPARE(result, -1);
        QVERIFY(e.Message().contains("VERQMXDB"));
    }
}

void TestVirtualNodes::slotCode_data() {
    QTest::addColumn<QString>("frame");
    // The column type is uint, so the values below need the suffix u; QtTest checks the type of
    // each value against its column.
    QTest::addColumn<uint>("slot");
    QTest::addColumn<QString>("code");
    // Slot 49 gives 00 and slot 50 a real code, as 121 and 122 do at the other end. The pairs pin
    // both limits of the TM90K range.
    QTest::newRow("TM90K 49") << "TM90K" << 49u << "00";
    QTest::newRow("TM90K 50") << "TM90K" << 50u << "10";
    QTest::newRow("TM90K 62") << "TM90K" << 62u << "09";
    QTest::newRow("TM90K 121") << "TM90K" << 121u << "08";
    QTest::newRow("TM90K 122") << "TM90K" << 122u << "00";
    QTest::newRow("TM50Z 44") << "TM50Z" << 44u << "01";
    QTest::newRow("TM90Z 103") << "TM90Z" << 103u << "10";
    // 00 is also a normal result within a frame's range, so it can't be used to tell whether a
    // slot is in range.
    QTest::newRow("R90QZ 70 inside a 00 run") << "R90QZ" << 70u << "00";
    QTest::newRow("PXNK 116") << "PXNK" << 116u << "16";
    QTest::newRow("VK820016 7") << "VK820016" << 7u << "00";
    QTest::newRow("VK820016 14") << "VK820016" << 14u << "15";
    QTest::newRow("VK82006 10") << "VK82006" << 10u << "12";
    QTest::newRow("VORKAN 15") << "VORKAN" << 15u << "06";
    QTest::newRow("VORKAN 18") << "VORKAN" << 18u << "00";
    QTest::newRow("DULM27 5") << "DULM27" << 5u << "09";
    // TM90K gives 10 for slot 50, so the 00 here shows that the frame name is compared with its
    // case. A name that isn't found gives 00, not an error.
    QTest::newRow("lower case frame") << "tm90k" << 50u << "00";
    QTest::newRow("empty frame") << "" << 50u << "00";
}

void TestVirtualNodes::slotCode() {
    QFETCH(QString, frame);
    QFETCH(uint, slot);
    QTEST(SlotCode(frame, slot), "code");
}

QTEST_GUILESS_MAIN(TestVirtualNodes)
#include "tst_virtualnodes.moc"
