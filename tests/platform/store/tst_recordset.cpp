// Record sets: navigation, order, locate, find by key, edit/post/cancel/delete, blanks, widths, values.
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <tuple>

using namespace cordavo;

namespace {

// The table most tests share. Its key is a text field, so row order is text order. Several tests
// store rows alike in KRMB, Port and Master, so the index must accept repeated combinations.
TableDef UserDef() {
    TableDef def;
    def.name = "USER";
    def.fields = {{"Rufnummer", FieldType::Alpha, 13}, {"KRMB", FieldType::Short},
                  {"Port", FieldType::Short},          {"Master", FieldType::Short},
                  {"Name", FieldType::Alpha, 10},      {"QMX_PIN", FieldType::Long},
                  {"Status", FieldType::Long}};
    def.primaryKey = {"Rufnummer"};
    def.indexes = {{"SORTBRQPORTMASTER", {"KRMB", "Port", "Master"}, false}};
    return def;
}

// Goes through Append and Post like a caller would, and leaves the set on the new row; several
// tests read fields or RecNo() straight after it. QMX_PIN and Status are not set and stay NULL, as
// does Name when it is left empty; the filter and locate tests build on that.
void AddUser(RecordSet& rs, const QString& nr, int krmb, int port, int master, const QString& name = {}) {
    rs.Append();
    rs.FieldByName("Rufnummer").SetAsString(nr);
    rs.FieldByName("KRMB").SetAsInteger(krmb);
    rs.FieldByName("Port").SetAsInteger(port);
    rs.FieldByName("Master").SetAsInteger(master);
    rs.FieldByName("Name").SetAsString(name);
    rs.Post();
}

// Reads one field of each row in the set's current order. Next() landing on the last row does not
// yet set Eof(), only a Next() that can't move does, so the last row is collected too. The cursor
// has moved afterwards, so callers must position again before they read a certain row.
QStringList Walk(RecordSet& rs, const char* field = "Rufnummer") {
    QStringList list;
    for (rs.First(); !rs.Eof(); rs.Next())
        list << rs.FieldByName(field).AsString();
    return list;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and each data row. A slot ending in _data only fills the table for the test of the same name.
class TestRecordSet : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Declared after dir_ and so destroyed before it: the database is gone before the temporary
    // folder is removed.
    FolderDatabase db_;

private slots:
    void init();
    void cleanup();
    void tableOrderIsKeyOrder();
    void tableWithoutKeyKeepsInsertionOrder();
    void indexOrder();
    void navigationFlags();
    void emptyTable();
    void blankIsNull();
    void alphaWidthIsCut();
    void valuesConvertByFieldType_data();
    void valuesConvertByFieldType();
    void badValuesRaise();
    void findKey();
    void locate_data();
    void locate();
    void editPostCancel();
    void editChangingTheKeyMovesTheRow();
    void movingPostsThePendingEdit();
    void keyViolationWritesNothing();
    void deleteMovesToNextRow();
    void filterWithBoundValues();
    void refreshSeesOtherWriters();
    void storedRowsFollowTheTable();
    void postWritesOnlyTheFieldsSet();
    void postOfHeldValuesWritesNothing();
    void readOnlyDatabaseRefusesWrites();
    void unknownTableOrFieldRaises();
    void fieldNamesIgnoreCase();
    void fieldKeysFollowTheLayout();
    void manyFieldKeysReadInTurn();
    void tableRowsAsSelectAll_data();
    void tableRowsAsSelectAll();
    void walkedRowsAsRead();
    void autoincAssignsNextNumber();
    void findKeyOfSeveralFields_data();
    void findKeyOfSeveralFields();
    void wideTable_data();
    void wideTable();
    void boundByFolderAndName();
};

// The counter outlives the single call, so each test and each data row works in a folder of its
// own ("1", "2", ...). locate() with its nine data rows uses nine of them, and no row stored by
// one run is seen by the next.
void TestRecordSet::init() {
    static int run = 0;
    db_.Open(dir_.filePath(QString::number(++run)), FolderDatabase::Mode::Create);
    db_.CreateTable(UserDef());
}

// Runs after a failed test as well, so init() starts from a closed database. The record sets and
// queries are locals of the tests and are gone by now.
void TestRecordSet::cleanup() {
    db_.Close();
}

void TestRecordSet::tableOrderIsKeyOrder() {
    // The table was created as USER; "USER.DB" here and "user" below reach the same one, so
    // neither the suffix nor the case counts.
    RecordSet rs(db_, "USER.DB");
    rs.Open();
    for (const char* nr : {"300", "0471", "12", "-5", "2000"})
        AddUser(rs, nr, 1, 88, 1);
    // Text key: ordered as text, as stored.
    const QStringList expected{"-5", "0471", "12", "2000", "300"};
    // '-' comes before the digits, and "12" before "2000" before "300" because the first differing
    // character decides. This walk checks where an open set puts rows as they are posted; the
    // second set below checks the order in which stored rows are read.
    QCOMPARE(Walk(rs), expected);
    RecordSet again(db_, "user");
    again.Open();
    QCOMPARE(Walk(again), expected);
}

void TestRecordSet::tableWithoutKeyKeepsInsertionOrder() {
    TableDef def{"Dummy", {{"RUFNU", FieldType::Alpha, 14}, {"KRMB", FieldType::Short}}, {}, {}};
    db_.CreateTable(def);
    RecordSet rs(db_, "Dummy.db");
    rs.Open();
    for (const char* nr : {"9", "1", "5"}) {
        rs.Append();
        rs.FieldByName("RUFNU").SetAsString(nr);
        rs.Post();
    }
    // The first row is the one stored first, "9", and it keeps its place when it becomes "0". Were
    // the rows sorted by value, First() would stand on "1" and the result would be 0, 5, 9.
    rs.First();
    rs.Edit();
    rs.FieldByName("RUFNU").SetAsString("0");
    rs.Post();
    QCOMPARE(Walk(rs, "RUFNU"), (QStringList{"0", "1", "5"}));
    RecordSet again(db_, "Dummy");
    again.Open();
    QCOMPARE(Walk(again, "RUFNU"), (QStringList{"0", "1", "5"}));
}

void TestRecordSet::indexOrder() {
    {
        // This set lives in its own block, so the rows are stored and the set is gone before the
        // same table is opened in index order.
        RecordSet rs(db_, "USER");
        rs.Open();
        AddUser(rs, "1", 2, 90, 1);
        AddUser(rs, "2", 1, 91, 0);
        AddUser(rs, "3", 1, 91, 1);
        AddUser(rs, "4", 1, 88, 1);
    }
    RecordSet rs(db_, "USER");
    rs.SetIndexName("sortbrqportmaster");
    rs.Open();
    // By KRMB, Port, Master the rows are "4" (1, 88, 1), "2" (1, 91, 0), "3" (1, 91, 1) and "1"
    // (2, 90, 1). The index was named in lower case, so its case does not matter.
    QCOMPARE(Walk(rs), (QStringList{"4", "2", "3", "1"}));
    // A new row lands at its place in the chosen order.
    AddUser(rs, "5", 1, 89, 1);
    // (1, 89, 1) falls between "4" with port 88 and "2" with port 91. RecNo() counts from 1, and
    // the set stands on the posted row, not at the end.
    QCOMPARE(rs.RecNo(), 2);
    QCOMPARE(Walk(rs), (QStringList{"4", "5", "2", "3", "1"}));
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.SetIndexName("NOSUCHINDEX"));
    // An order no index gives is sorted by SQLite.
    RecordSet byPort(db_, "USER");
    // Without KRMB in the order, row "1" with port 90 moves ahead of the two rows with port 91.
    // The second walk reads KRMB along the same order, where the 2 of row "1" is third.
    byPort.SetIndexFieldNames("Port;Master");
    byPort.Open();
    QCOMPARE(Walk(byPort), (QStringList{"4", "5", "1", "2", "3"}));
    QCOMPARE(Walk(byPort, "KRMB"), (QStringList{"1", "1", "2", "1", "1"}));
}

void TestRecordSet::navigationFlags() {
    RecordSet rs(db_, "USER");
    rs.Open();
    for (const char* nr : {"1", "2", "3"})
        AddUser(rs, nr, 1, 88, 1);
    rs.First();
    QVERIFY(rs.Bof());
    QVERIFY(!rs.Eof());
    // Prior() on the first row leaves the cursor there; fields stay readable and Bof() stays true.
    rs.Prior();
    QVERIFY(rs.Bof());
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), QString("1"));
    rs.Next();
    QVERIFY(!rs.Bof() && !rs.Eof());
    // Last() sets Eof() at once, although a row is current. A Next() from there does not leave the
    // row, so RecNo() stays 3 instead of becoming 4.
    rs.Last();
    QVERIFY(rs.Eof());
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), QString("3"));
    rs.Next();
    QVERIFY(rs.Eof());
    QCOMPARE(rs.RecNo(), 3);
    // Walking back from the end.
    QStringList back;
    // The mirror of the loop in Walk(): Prior() landing on the first row does not set Bof() yet,
    // otherwise "1" would be missing from the list.
    for (rs.Last(); !rs.Bof(); rs.Prior())
        back << rs.FieldByName("Rufnummer").AsString();
    QCOMPARE(back, (QStringList{"3", "2", "1"}));
    QCOMPARE(rs.RecordCount(), 3);
    // MoveTo() takes row numbers as RecNo() gives them, from 1. A number past the end is answered
    // with false and does not raise.
    QVERIFY(rs.MoveTo(2));
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), QString("2"));
    QVERIFY(!rs.MoveTo(4));
}

void TestRecordSet::emptyTable() {
    RecordSet rs(db_, "USER");
    rs.Open();
    // With no rows both ends are reached at once, so loops in either direction end before their
    // first step.
    QVERIFY(rs.Bof() && rs.Eof() && rs.IsEmpty());
    // 0 stands for "no row", as real rows count from 1. Reading a field without a row gives blank
    // values and does not raise, while Delete() below needs a row and raises.
    QCOMPARE(rs.RecNo(), 0);
    QCOMPARE(rs.FieldByName("Name").AsString(), QString());
    QCOMPARE(rs.FieldByName("KRMB").AsInteger(), 0);
    rs.Last();
    QVERIFY(rs.Eof());
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Delete());
}

void TestRecordSet::blankIsNull() {
    RecordSet rs(db_, "USER");
    rs.Open();
    rs.Append();
    rs.FieldByName("Rufnummer").SetAsString("1");
    // Empty text is stored as NULL, the same as KRMB, which is never set. The count of 1 proves
    // both from the table itself, not from what the set holds.
    rs.FieldByName("Name").SetAsString("");
    rs.Post();
    QCOMPARE(db_.QueryValue("SELECT count(*) FROM USER WHERE Name IS NULL AND KRMB IS NULL").toInt(), 1);
    QVERIFY(rs.FieldByName("Name").IsNull());
    // A blank reads as the zero value of the type asked for: "", 0, 0.0 or false. A reader who
    // must tell a blank from a real 0 has to ask IsNull().
    QCOMPARE(rs.FieldByName("Name").AsString(), QString(""));
    QCOMPARE(rs.FieldByName("KRMB").AsInteger(), 0);
    QCOMPARE(rs.FieldByName("KRMB").AsFloat(), 0.0);
    QCOMPARE(rs.FieldByName("KRMB").AsString(), QString(""));
    QVERIFY(!rs.FieldByName("KRMB").AsBoolean());
    // A value set by SQL to the empty text reads the same.
    db_.Exec("UPDATE USER SET Name = ''");
    rs.Refresh();
    QCOMPARE(rs.FieldByName("Name").AsString(), QString(""));
    rs.Edit();
    rs.FieldByName("KRMB").SetAsInteger(4);
    // Clear() overrides the 4 set earlier in the same edit; only the last state of a field is
    // posted.
    rs.FieldByName("KRMB").Clear();
    rs.Post();
    QVERIFY(rs.FieldByName("KRMB").IsNull());
}

void TestRecordSet::alphaWidthIsCut() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "12345678901234567", 1, 88, 1, QString::fromUtf8("Müller-Lüdenscheidt"));
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), QString("1234567890123"));
    // The width counts characters, not bytes: "Müller-Lüd" has 10 characters but takes 12 bytes in
    // UTF-8. The set shows the cut value right after the post, in agreement with the table.
    QCOMPARE(rs.FieldByName("Name").AsString(), QString::fromUtf8("Müller-Lüd"));
    QCOMPARE(db_.QueryValue("SELECT Name FROM USER").toString(), QString::fromUtf8("Müller-Lüd"));
    QVERIFY(rs.FindKey({"12345678901234567"})); // the key is cut the same way
}

// Each row sets one value into a field of the given type and names what must be read back as text
// and as a float. The type travels as an int and is turned back by the test.
void TestRecordSet::valuesConvertByFieldType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<double>("asFloat");
    QTest::newRow("short from text") << int(FieldType::Short) << QVariant("0042") << "42" << 42.0;
    // 2.6 becomes 3, so a fraction is rounded on its way into a whole number field, not dropped.
    QTest::newRow("long from float") << int(FieldType::Long) << QVariant(2.6) << "3" << 3.0;
    // A decimal comma is accepted in the input, but reading gives a point.
    QTest::newRow("number from text") << int(FieldType::Number) << QVariant("1,5") << "1.5" << 1.5;
    QTest::newRow("money") << int(FieldType::Money) << QVariant(12.25) << "12.25" << 12.25;
    QTest::newRow("alpha from int") << int(FieldType::Alpha) << QVariant(88) << "88" << 88.0;
    QTest::newRow("alpha keeps zeros") << int(FieldType::Alpha) << QVariant("007") << "007" << 7.0;
    QTest::newRow("logical") << int(FieldType::Logical) << QVariant(true) << "True" << 1.0;
    QTest::newRow("logical from text") << int(FieldType::Logical) << QVariant("F") << "False" << 0.0;
    // The 0.0 in the date, time and timestamp rows only fills the column; the test does not
    // compare asFloat for these types.
    QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2026, 3, 1)) << "2026-03-01" << 0.0;
    // Text is read day first: "01.03.2026" is the first of March, not the third of January.
    QTest::newRow("date from text") << int(FieldType::Date) << QVariant("01.03.2026") << "2026-03-01" << 0.0;
    QTest::newRow("time") << int(FieldType::Time) << QVariant(QTime(7, 5, 9)) << "07:05:09" << 0.0;
    QTest::newRow("timestamp") << int(FieldType::Timestamp)
                               << QVariant(QDateTime(QDate(2026, 3, 1), QTime(7, 5))) << "2026-03-01 07:05:00"
                               << 0.0;
}

void TestRecordSet::valuesConvertByFieldType() {
    QFETCH(int, type);
    QFETCH(QVariant, in);
    QFETCH(QString, asString);
    QFETCH(double, asFloat);
    const FieldType ft = FieldType(type);
    // Only types that have a size get one, here 10; the others are declared with 0.
    db_.CreateTable({"T", {{"K", FieldType::Short}, {"V", ft, FieldTypeHasSize(ft) ? 10 : 0}}, {"K"}, {}});
    RecordSet rs(db_, "T");
    rs.Open();
    rs.Append();
    rs.FieldByName("K").SetAsInteger(1);
    rs.FieldByName("V").SetValue(in);
    rs.Post();
    // A second set reads the row from the table, so the result can't come from the buffer the
    // value was set in.
    RecordSet again(db_, "T");
    again.Open();
    Field v = again.FieldByName("V");
    QCOMPARE(v.AsString(), asString);
    if (ft != FieldType::Date && ft != FieldType::Time && ft != FieldType::Timestamp)
        QCOMPARE(v.AsFloat(), asFloat);
    if (ft == FieldType::Date) QCOMPARE(v.AsDate(), QDate(2026, 3, 1));
    if (ft == FieldType::Timestamp) QCOMPARE(v.AsDateTime(), QDateTime(QDate(2026, 3, 1), QTime(7, 5)));
}

void TestRecordSet::badValuesRaise() {
    RecordSet rs(db_, "USER");
    rs.Open();
    rs.Append();
    // A refused value raises at the setter, not at Post(). The append goes on: KRMB stays blank,
    // and the row is posted below.
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.FieldByName("KRMB").SetAsString("abc"));
    // 40000 lies above 32767, the largest signed 16-bit number.
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.FieldByName("KRMB").SetAsInteger(40000)); // Short range
    rs.FieldByName("Rufnummer").SetAsString("1");
    rs.FieldByName("Name").SetAsString("abc");
    rs.Post();
    // Text that is no number raises when read as one, whereas a blank reads as 0.
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.FieldByName("Name").AsInteger());
    // Writing outside Edit/Append raises.
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.FieldByName("Name").SetAsString("x"));
}

void TestRecordSet::findKey() {
    RecordSet rs(db_, "USER");
    rs.Open();
    // The keys are the multiples of 7 from "7" to "350", and Port is 88 + i. "49" is therefore i =
    // 7 with port 95, and "350" is the row added last.
    for (int i = 1; i <= 50; ++i)
        AddUser(rs, QString::number(i * 7), i % 5, 88 + i, 1);
    QVERIFY(rs.FindKey({"49"}));
    QCOMPARE(rs.FieldByName("Port").AsInteger(), 95);
    QVERIFY(rs.FindKey({QVariant(350)})); // a number finds the text key
    const int at = rs.RecNo();
    // 50 is no multiple of 7. A failed search returns false and leaves the cursor where it was, so
    // callers may go on with the row they had.
    QVERIFY(!rs.FindKey({"50"}));
    QCOMPARE(rs.RecNo(), at);
    // The key has a single field. More values than key fields are a mistake of the caller and
    // raise, unlike a key that is just not there.
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.FindKey({"1", "2"}));
    // Under another order the key is still found.
    RecordSet byIndex(db_, "USER");
    byIndex.SetIndexName("SORTBRQPORTMASTER");
    byIndex.Open();
    QVERIFY(byIndex.FindKey({"49"}));
    QCOMPARE(byIndex.FieldByName("Port").AsInteger(), 95);
}

void TestRecordSet::locate_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("found"); // Rufnummer, empty = not found
    QTest::newRow("number field by int") << QStringList{"Port"} << QVariantList{91} << 0 << "30";
    QTest::newRow("number field by text") << QStringList{"Port"} << QVariantList{"91"} << 0 << "30";
    // Both fields must match: "20" and "40" have KRMB 2, but only "40" has Master 0.
    QTest::newRow("two fields") << QStringList{"KRMB", "Master"} << QVariantList{2, 0} << 0 << "40";
    QTest::newRow("text exact") << QStringList{"Name"} << QVariantList{"meier"} << 0 << "";
    QTest::newRow("text nocase") << QStringList{"Name"} << QVariantList{"meier"} << int(LocateCaseInsensitive)
                                 << "20";
    QTest::newRow("partial") << QStringList{"Name"} << QVariantList{"Mei"} << int(LocatePartialKey) << "20";
    QTest::newRow("blank matches null") << QStringList{"Name"} << QVariantList{""} << 0 << "40";
    // "30" and "10" both have KRMB 1, and "30" was added first. The search follows the set's
    // order, so "10" is found.
    QTest::newRow("first in table order") << QStringList{"KRMB"} << QVariantList{1} << 0 << "10";
    QTest::newRow("none") << QStringList{"KRMB"} << QVariantList{9} << 0 << "";
}

void TestRecordSet::locate() {
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(QString, found);
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "30", 1, 91, 1, "Schulz");
    AddUser(rs, "10", 1, 89, 1, "Huber");
    AddUser(rs, "20", 2, 90, 1, "Meier");
    AddUser(rs, "40", 2, 90, 0);
    // AddUser() left the set on "40". Going to "10" gives a known start, so a search that fails
    // can be seen to have left the cursor alone. When "10" itself is expected, the return value
    // tells the two cases apart.
    rs.First();
    QCOMPARE(rs.Locate(fields, values, options), !found.isEmpty());
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), found.isEmpty() ? QString("10") : found);
}

void TestRecordSet::editPostCancel() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "1", 1, 88, 1, "Alt");
    rs.Edit();
    rs.FieldByName("Name").SetAsString("Neu");
    QCOMPARE(rs.FieldByName("Name").AsString(), QString("Neu")); // the edit buffer is visible
    // Cancel() throws the buffer away, so the field reads the row as it was before Edit().
    rs.Cancel();
    QCOMPARE(rs.FieldByName("Name").AsString(), QString("Alt"));
    rs.Edit();
    rs.FieldByName("Name").SetAsString("Neu");
    rs.FieldByName("Status").SetAsInteger(2);
    rs.Post();
    // In SQL, joining with a NULL gives NULL, so "Neu2" proves that both fields of the one edit
    // reached the table.
    QCOMPARE(db_.QueryValue("SELECT Name || Status FROM USER").toString(), QString("Neu2"));
    QVERIFY(!rs.IsEditing());
}

void TestRecordSet::editChangingTheKeyMovesTheRow() {
    RecordSet rs(db_, "USER");
    rs.Open();
    for (const char* nr : {"1", "2", "3"})
        AddUser(rs, nr, 1, 88, 1);
    rs.First();
    rs.Edit();
    // The first value would put the row at the front. Only the last one counts at Post(): "4" goes
    // behind "2" and "3", and the cursor follows the row to number 3.
    rs.FieldByName("Rufnummer").SetAsString("-1");
    rs.FieldByName("Rufnummer").SetAsString("4");
    rs.Post();
    QCOMPARE(rs.RecNo(), 3);
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), QString("4"));
    QCOMPARE(Walk(rs), (QStringList{"2", "3", "4"}));
}

void TestRecordSet::movingPostsThePendingEdit() {
    RecordSet rs(db_, "USER");
    rs.Open();
    for (const char* nr : {"1", "2"})
        AddUser(rs, nr, 1, 88, 1);
    rs.First();
    rs.Edit();
    rs.FieldByName("Status").SetAsInteger(1);
    // Next() first posts the pending edit of row "1", then moves to "2", so the Edit() below works
    // on "2".
    rs.Next();
    QCOMPARE(db_.QueryValue("SELECT Status FROM USER WHERE Rufnummer = ?", {"1"}).toInt(), 1);
    // Closing drops a pending edit.
    rs.Edit();
    rs.FieldByName("Status").SetAsInteger(7);
    rs.Close();
    // AddUser() never sets Status, so NULL here means that the 7 was not written.
    QVERIFY(db_.QueryValue("SELECT Status FROM USER WHERE Rufnummer = ?", {"2"}).isNull());
}

void TestRecordSet::keyViolationWritesNothing() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "1", 1, 88, 1, "Erster");
    rs.Append();
    rs.FieldByName("Rufnummer").SetAsString("1");
    rs.FieldByName("Name").SetAsString("Zweiter");
    // Caught by hand because the message is checked too. QFAIL returns from the test if Post()
    // lets the duplicate through.
    try {
        rs.Post();
        QFAIL("no key violation");
    } catch (const StoreError& e) {
        QVERIFY(e.Message().contains("Key violation"));
    }
    QVERIFY(rs.IsAppending()); // the row can still be corrected or cancelled
    // Cancelling the append drops the new row from the set as well, and the set stands on the row
    // that was there before.
    rs.Cancel();
    QCOMPARE(db_.RowCount("USER"), 1);
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.FieldByName("Name").AsString(), QString("Erster"));
}

void TestRecordSet::deleteMovesToNextRow() {
    RecordSet rs(db_, "USER");
    rs.Open();
    for (const char* nr : {"1", "2", "3", "4"})
        AddUser(rs, nr, 1, 88, 1);
    // The classic loop: delete some rows while walking.
    rs.First();
    // Delete() puts the cursor on the following row, so the loop must not call Next() after it:
    // from "2" that would skip "3". Deleting the last row has to set Eof().
    while (!rs.Eof()) {
        if (rs.FieldByName("Rufnummer").AsInteger() % 2 == 0)
            rs.Delete();
        else
            rs.Next();
    }
    QCOMPARE(Walk(rs), (QStringList{"1", "3"}));
    QCOMPARE(db_.RowCount("USER"), 2);
    rs.Last();
    // The set stands on "3", the last row. Deleting it leaves no next row, so the cursor falls
    // back to "1" while Eof() is true.
    rs.Delete();
    QVERIFY(rs.Eof());
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), QString("1"));
    rs.Delete();
    QVERIFY(rs.IsEmpty() && rs.Eof() && rs.Bof());
}

void TestRecordSet::filterWithBoundValues() {
    RecordSet all(db_, "USER");
    all.Open();
    AddUser(all, "1", 1, 88, 1);
    AddUser(all, "2", 1, 89, 1);
    AddUser(all, "3", 2, 88, 1);
    // The set still stands on "3", the row added last, so only that row gets a Status.
    all.Edit();
    all.FieldByName("Status").SetAsInteger(16384);
    all.Post();
    RecordSet rs(db_, "USER");
    // "1" has no Status and port 88, so it passes. "2" fails on the port, and "3" because 16384 is
    // not below 16384. The IS NULL part is needed: in SQL a comparison with NULL is not true, so
    // "1" would drop out without it.
    rs.SetFilter("(Status < ? OR Status IS NULL) AND Port = ?", {16384, 88});
    rs.Open();
    QCOMPARE(Walk(rs), QStringList{"1"});
    // A value that looks like SQL stays a value.
    RecordSet evil(db_, "USER");
    evil.SetFilter("Rufnummer = ?", {"1' OR '1'='1"});
    evil.Open();
    QVERIFY(evil.IsEmpty());
}

void TestRecordSet::refreshSeesOtherWriters() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "5", 1, 88, 1);
    // A second handle on the same folder plays another program; its statements do not pass through
    // rs.
    FolderDatabase other(db_.Folder());
    other.Exec("INSERT INTO USER (Rufnummer) VALUES (?)", {"3"});
    QCOMPARE(rs.RecordCount(), 1);
    // "3" sorts before "5", so the current row's number changes from 1 to 2. Refresh() holds on to
    // the row, not to its number.
    rs.Refresh();
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.FieldByName("Rufnummer").AsString(), QString("5")); // stays on its row
    // An edit of a row someone else deleted raises instead of writing nothing silently.
    other.Exec("DELETE FROM USER WHERE Rufnummer = ?", {"5"});
    // Edit() starts from the row the set still holds and does not notice the deletion; Post()
    // does.
    rs.Edit();
    rs.FieldByName("Name").SetAsString("x");
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Post());
}

// The rows holding a value are those of the table, not of a read copy that plain statements have passed by.
void TestRecordSet::storedRowsFollowTheTable() {
    RecordSet rs(db_, "USER");
    rs.Open();
    for (const char* nr : {"1", "2", "3"})
        AddUser(rs, nr, 1, 88, 1);
    db_.Exec("UPDATE USER SET Status = 1");
    rs.Refresh();
    // Moves the cursor of rs as a side effect. The ids are taken before the other handle changes
    // the rows.
    auto rowidOf = [&rs](const char* nr) {
        rs.FindKey({nr});
        return rs.RowId();
    };
    const qint64 one = rowidOf("1");
    const qint64 two = rowidOf("2");
    FolderDatabase other(db_.Folder());
    other.Exec("UPDATE USER SET Status = 2 WHERE Rufnummer = '2'");
    other.Exec("UPDATE USER SET Status = NULL WHERE Rufnummer = '3'");
    other.Exec("INSERT INTO USER (Rufnummer, Status) VALUES ('4', 1)");
    QCOMPARE(rs.RecordCount(), 3); // the read copy still says 1 for "2" and "3"
    // In the table only "1" and the new "4" have Status 1. Answered from the read copy, the result
    // would be "1", "2" and "3", and "4" would be unknown.
    const QSet<qint64> atOne = rs.StoredRowsWhere("status IS ?", {1});
    QCOMPARE(atOne.size(), 2);
    QVERIFY(atOne.contains(one));
    QVERIFY(!atOne.contains(two));
    QCOMPARE(rs.StoredRowsWhere("Status IS ?", {2}), QSet<qint64>{two});
    // IS NOT treats NULL as an ordinary value, so "3" with its NULL counts. With <> only "2" would
    // be found.
    QCOMPARE(rs.StoredRowsWhere("Status IS NOT 1").size(), 2); // "2" and "3"
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.StoredRowsWhere("NoSuchField = 1"));
}

// A post writes the fields set since Edit and leaves the others as the table holds them, also when another
// handle changed them meanwhile; what is written is cut, blank and checked as always.
void TestRecordSet::postWritesOnlyTheFieldsSet() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "1", 1, 88, 1, "Alt");
    RecordSet other(db_, "USER");
    other.Open();
    other.Edit();
    other.FieldByName("Name").SetAsString("Anders");
    other.FieldByName("QMX_PIN").SetAsInteger(1234);
    other.Post();

    // quote() turns NULL into the text NULL and puts text in quotes. Without it a single blank
    // field would make the whole joined line NULL, and a number could not be told from the same
    // digits as text.
    auto row = [this] {
        return db_
            .QueryValue("SELECT quote(Name) || ',' || quote(KRMB) || ',' || quote(Port) || ',' || "
                        "quote(QMX_PIN) || ',' || quote(Status) FROM USER")
            .toString();
    };
    rs.Edit(); // rs still holds Name "Alt" and no PIN
    rs.FieldByName("Status").SetAsInteger(2);
    QCOMPARE(rs.FieldByName("Name").AsString(), QString("Alt")); // fields not set read the row
    QCOMPARE(rs.FieldByName("Port").AsInteger(), 88);
    QCOMPARE(rs.FieldByName("Status").AsInteger(), 2);
    rs.Post();
    QCOMPARE(rs.FieldByName("Port").AsInteger(), 88);
    // Name and QMX_PIN are those written by the other set, Status is from this edit. Writing the
    // whole row back would have returned Name to 'Alt' and the PIN to NULL.
    QCOMPARE(row(), QString("'Anders',1,88,1234,2"));

    rs.Edit();
    rs.FieldByName("Name").SetAsString(QString::fromUtf8("Müller-Lüdenscheidt"));
    rs.FieldByName("KRMB").SetAsString("");
    rs.Post();
    QCOMPARE(row(), QString::fromUtf8("'Müller-Lüd',NULL,88,1234,2"));
    QCOMPARE(rs.FieldByName("Name").AsString(), QString::fromUtf8("Müller-Lüd"));

    // Posting an edit that sets nothing changes nothing, but still finds a row deleted meanwhile.
    rs.Edit();
    rs.Post();
    QCOMPARE(row(), QString::fromUtf8("'Müller-Lüd',NULL,88,1234,2"));
    db_.Exec("DELETE FROM USER");
    rs.Edit();
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Post());
    rs.Cancel();
    // A key violation by an edit of some fields still raises and writes nothing.
    AddUser(other, "2", 1, 88, 1);
    AddUser(other, "3", 1, 88, 1);
    // This set still holds row "1", which a plain statement deleted. Refresh() drops it, so
    // First() lands on "2" and the edit below runs into the key "3".
    other.Refresh();
    other.First();
    other.Edit();
    other.FieldByName("Rufnummer").SetAsString("3");
    try {
        other.Post();
        QFAIL("no key violation");
    } catch (const StoreError& e) {
        QVERIFY(e.Message().contains("Key violation"));
    }
    other.Cancel();
    QCOMPARE(db_.QueryValue("SELECT group_concat(Rufnummer) FROM USER").toString(), QString("2,3"));
}

// An edit setting the values the table's row holds writes nothing (no page to journal); what decides is the
// table, not what the set read earlier, and a value that differs only in case is written.
void TestRecordSet::postOfHeldValuesWritesNothing() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "1", 1, 88, 1, "abc");
    // total_changes() counts the rows written on its own connection since it was opened, so what
    // the second handle writes is not included. An UPDATE that sets a row to the values it already
    // has would still count.
    const auto changes = [this] { return db_.QueryValue("SELECT total_changes()").toLongLong(); };
    const auto stored = [this](const char* field) {
        return db_.QueryValue(QString("SELECT quote(%1) FROM USER").arg(field)).toString();
    };
    qint64 before = changes();
    rs.Edit();
    rs.FieldByName("Port").SetAsInteger(88);
    rs.FieldByName("Name").SetAsString("abc");
    rs.Post();
    QCOMPARE(changes(), before);
    QCOMPARE(rs.FieldByName("Port").AsInteger(), 88);

    // Another handle changed the row: the set's old view does not keep the edit from being written.
    FolderDatabase other(db_.Folder());
    other.Exec("UPDATE USER SET Port = 90, Name = 'xyz'");
    rs.Edit();
    // rs still holds 88 and "abc" and would see no difference, but the table now has 90 and 'xyz'.
    // Both values must be written.
    rs.FieldByName("Port").SetAsInteger(88);
    rs.FieldByName("Name").SetAsString("abc");
    rs.Post();
    QCOMPARE(stored("Port"), QString("88"));
    QCOMPARE(stored("Name"), QString("'abc'"));

    // Taken again because the post just before wrote a row.
    before = changes();
    rs.Edit();
    rs.FieldByName("Name").SetAsString("ABC");
    rs.Post();
    QCOMPARE(changes(), before + 1);
    QCOMPARE(stored("Name"), QString("'ABC'"));
    QCOMPARE(rs.FieldByName("Name").AsString(), QString("ABC"));

    // The table's row went away: an edit to what it held still raises.
    other.Exec("DELETE FROM USER");
    // "No row there" must not pass for "nothing to change": the value equals the one the set
    // holds, yet the post has to raise.
    rs.Edit();
    rs.FieldByName("Port").SetAsInteger(88);
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Post());
    rs.Cancel();
}

void TestRecordSet::readOnlyDatabaseRefusesWrites() {
    {
        RecordSet rs(db_, "USER");
        rs.Open();
        AddUser(rs, "1", 1, 88, 1);
    }
    // A second handle on the same folder, opened for reading, while db_ stays open for writing.
    FolderDatabase ro(db_.Folder(), FolderDatabase::Mode::ReadOnly);
    QVERIFY(ro.IsReadOnly());
    RecordSet rs(ro, "USER");
    rs.Open();
    QCOMPARE(rs.RecordCount(), 1);
    // The refusal comes at Edit() and Append() already, so nobody fills in a row that could not be
    // posted.
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Edit());
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Append());
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Delete());
    QVERIFY_THROWS_EXCEPTION(StoreError, ro.Exec("DELETE FROM USER"));
    // Counted through the writable handle: none of the refused calls touched the row.
    QCOMPARE(db_.RowCount("USER"), 1);
}

void TestRecordSet::unknownTableOrFieldRaises() {
    RecordSet rs(db_, "NOSUCH");
    // The constructor takes a name without checking it; an unknown table is reported by Open().
    // The same goes for the filter below, whose unknown field raises at Open(), not at
    // SetFilter().
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Open());
    RecordSet user(db_, "USER");
    user.Open();
    QVERIFY_THROWS_EXCEPTION(StoreError, user.FieldByName("NoSuchField"));
    // FindField() is the asking form: it returns a field that is not valid where FieldByName()
    // raises.
    QVERIFY(!user.FindField("NoSuchField").IsValid());
    RecordSet filtered(db_, "USER");
    filtered.SetFilter("NoSuchField = 1");
    QVERIFY_THROWS_EXCEPTION(StoreError, filtered.Open());
    // Opened without Mode::Create, a folder that does not exist raises in the constructor.
    QVERIFY_THROWS_EXCEPTION(StoreError, FolderDatabase(dir_.filePath("nothing-here")));
}

void TestRecordSet::fieldNamesIgnoreCase() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "1", 3, 88, 1);
    // The three calls pass the name as a plain literal, a QString and a QLatin1String, and all of
    // them ignore case.
    QCOMPARE(rs.FieldByName("krmb").AsInteger(), 3);
    QCOMPARE(rs.FieldByName(QString("PORT")).AsInteger(), 88);
    QCOMPARE(rs.FieldByName(QLatin1String("rUFnUMMER")).AsString(), QString("1"));
    QCOMPARE(rs.FieldByName("Port").Name(), QString("Port"));
}

// A literal name is resolved once per layout: a query opened again with other columns finds its field anew.
void TestRecordSet::fieldKeysFollowTheLayout() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "7", 3, 88, 1);
    // The same pointer is used with both queries and with the record set. Port is column 1 in each
    // query but column 2 in the table, counted from 0, so a place remembered for one layout would
    // be wrong for the other.
    static const char* const port = "Port";
    Query q(db_);
    for (const char* sql : {"SELECT Rufnummer, Port FROM USER", "SELECT KRMB, Port, Rufnummer FROM USER"}) {
        q.SetSql(sql);
        q.Open();
        QCOMPARE(q.FieldByKey(FieldKey::Literal(port)).AsInteger(), 88);
        // Rufnummer moves from column 0 in the first query to column 2 in the second, where a
        // remembered 0 would read KRMB.
        QCOMPARE(q.FieldByKey("rufnummer").AsString(), QString("7"));
    }
    QVERIFY_THROWS_EXCEPTION(StoreError, q.FieldByKey("Name"));
    // A name held in a QString works as a key too, not only a literal.
    const QString board = "krmb";
    QCOMPARE(q.FieldByKey(board).AsInteger(), 3);
    QCOMPARE(rs.FieldByKey(FieldKey::Literal(port)).AsInteger(), 88);
}

// Hundreds of literal names (more than the keys kept) read round after round, in turn and in the other
// order: each one always finds its own field, however the names share the places they are kept in.
void TestRecordSet::manyFieldKeysReadInTurn() {
    RecordSet rs(db_, "USER");
    rs.Open();
    AddUser(rs, "7", 3, 88, 1);
    const char* const fields[] = {"Rufnummer", "KRMB", "Port", "Master"};
    const char* const values[] = {"7", "3", "88", "1"};
    // Gives 600 different addresses that hold only four different texts. Being static, they stay
    // valid for as long as a key may refer to them. The longest name takes 10 bytes with its end
    // mark and fits into 12.
    static char names[600][12];
    for (int i = 0; i < 600; ++i)
        std::strcpy(names[i], fields[i % 4]);
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 600; ++k) {
            // Odd rounds run backwards. In round 1, k = 0 gives i = 599, and 599 % 4 = 3 is Master
            // with the value "1".
            const int i = round % 2 == 0 ? k : 599 - k;
            QCOMPARE(rs.FieldByKey(FieldKey::Literal(names[i])).AsString(), QString(values[i % 4]));
        }
    }
}

// Every field of every row, as text with its kind.
QStringList Dump(ResultSet& rs) {
    QStringList out;
    for (rs.First(); !rs.Eof(); rs.Next()) {
        QStringList row;
        for (int f = 0; f < rs.FieldCount(); ++f) {
            const Field field = rs.Fields(f);
            // The type name keeps apart values that look alike as text, such as the number 88 and
            // the text "88". A blank is written as NULL and so differs from empty text.
            row << field.Name() + '=' +
                       (field.IsNull() ? "NULL" : field.Value().typeName() + (':' + field.AsString()));
        }
        out << row.join(' ');
    }
    return out;
}

void TestRecordSet::tableRowsAsSelectAll_data() {
    QTest::addColumn<int>("extraFields");
    QTest::addColumn<bool>("wholeNumbers"); // the order fields hold only whole numbers and blanks
    QTest::addColumn<bool>("huge");         // and numbers too far apart to pack together
    QTest::newRow("packed") << 0 << false << false;
    // 7 + 130 = 137 fields, more than the 120 that wideTable() names as the widest read in one
    // value.
    QTest::newRow("wider than one function call") << 130 << false << false;
    QTest::newRow("whole numbers and blanks") << 0 << true << false;
    QTest::newRow("whole numbers far apart") << 0 << true << true;
}

// The packed read of a table, ordered in memory, gives what SELECT * with ORDER BY gives: fields, kinds,
// blanks and order, rows alike in the order fields in the order stored.
void TestRecordSet::tableRowsAsSelectAll() {
    QFETCH(int, extraFields);
    QFETCH(bool, wholeNumbers);
    QFETCH(bool, huge);
    TableDef def = UserDef();
    def.name = "SUBS";
    for (int i = 1; i <= extraFields; ++i)
        def.fields.append({QString("F%1").arg(i), FieldType::Alpha, 5});
    db_.CreateTable(def);
    db_.Exec("INSERT INTO SUBS (Rufnummer, KRMB, Port, Master, Name, Status) VALUES ('1', 2, 90, 0, 'Ä', 1), "
             "('2', 2, 88, 1, NULL, NULL), ('3', 1, 90, 1, '', 0), ('4', 2, 89, NULL, 'x', 16384), "
             "('0', 2, 90, 0, 'z', 0), ('6', 2, 89, NULL, NULL, 2), ('8', 2, NULL, 1, NULL, 0), "
             "('9', 2, -3, NULL, NULL, 0), ('10', 2, 89, -1, NULL, 0), ('11', 2, NULL, NULL, NULL, 0)");
    // A text and a fraction in Master, so this field can't be handled as whole numbers.
    if (!wholeNumbers)
        db_.Exec("INSERT INTO SUBS (Rufnummer, KRMB, Port, Master, Name, Status) VALUES "
                 "('5', 2, 90, 'M', 'y', 0), ('7', 2, 89, 2.5, NULL, 2)");
    // Each of the two ports fits a signed 64-bit number, but their distance of
    // 18000000000000000000 does not.
    if (huge)
        db_.Exec("INSERT INTO SUBS (Rufnummer, KRMB, Port, Master, Name, Status) VALUES "
                 "('12', 2, 9000000000000000000, 1, NULL, 0), ('13', 2, -9000000000000000000, 0, NULL, 0), "
                 "('14', 2, 89, 1, NULL, 0)");
    const QString where = "KRMB = ? AND (Status < 16384 OR Status IS NULL)";
    Query plain(db_, "SELECT * FROM SUBS WHERE " + where + " ORDER BY KRMB, Port, Master DESC");
    // For the ten rows inserted first the expected order is 8, 11, 9, 2, 10, 6, 1, 0. SQLite puts
    // NULL below every number, so blank ports come first, while a blank Master comes last because
    // that field is descending.
    plain.SetParams({2});
    plain.Open();
    Query packed(db_);
    packed.OpenTableRows("SUBS", where, {2});
    packed.SortRows({{"KRMB"}, {"Port"}, {"Master", true}});
    // Of the ten basic rows "3" fails on KRMB and "4" on its Status of 16384, which leaves 8. The
    // two rows that are not whole numbers and the three far apart all pass.
    QCOMPARE(packed.RecordCount(), (wholeNumbers ? 8 : 10) + (huge ? 3 : 0));
    QCOMPARE(Dump(packed), Dump(plain));
    // Ascending and descending alike; rows alike stay in the order stored.
    Query backwards(db_,
                    "SELECT * FROM SUBS WHERE " + where + " ORDER BY KRMB DESC, Port DESC, Master, rowid");
    backwards.SetParams({2});
    backwards.Open();
    // Sorts the rows again without reading them anew. "1" and "0" are alike in all three fields
    // and stay in this order in both directions, so a descending sort must not simply turn the
    // list round.
    packed.SortRows({{"KRMB", true}, {"Port", true}, {"Master"}});
    QCOMPARE(Dump(packed), Dump(backwards));
    QVERIFY_THROWS_EXCEPTION(StoreError, packed.SortRows({{"Nothing"}}));
}

namespace {

// One stored value as text with its kind and field type.
QString ViewText(const Field::StoredView& v) {
    // The bytes are taken with their length and shown as hex, so a zero byte inside a value does
    // not end it.
    return QString("%1/%2/%3/%4")
        .arg(int(v.kind))
        .arg(int(v.type))
        .arg(v.bits)
        .arg(QString::fromLatin1(QByteArray(v.bytes, int(v.length)).toHex()));
}

} // namespace

// Walking a statement's rows hands over the values Open would read, kind by kind, in the statement's order,
// and stops where the caller says.
void TestRecordSet::walkedRowsAsRead() {
    // SQL puts values of foreign kinds into the number fields on purpose: blanks, fractions, text
    // and bytes with a zero among them. Each has to come through as the kind it was stored as.
    db_.Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, Status) VALUES ('1', 2, 90, 0, 'Ä', 1), "
             "('2', 2, NULL, 1, NULL, NULL), ('3', 1, 100.5, 1, '', 'abc'), ('4', 'x', X'3100', NULL, 'x', "
             "-9000000000000000000), ('5', 2, 90, 1, 'y', 2.25)");
    const QString sql = "SELECT KRMB, Port, Name, Status, rowid, Port + 1 AS Next FROM USER ORDER BY KRMB, "
                        "Port, Master, rowid";
    Query read(db_, sql);
    read.Open();
    QStringList expected;
    for (read.First(); !read.Eof(); read.Next()) {
        QStringList row;
        for (int c = 0; c < read.FieldCount(); ++c) {
            Field::StoredView v;
            QVERIFY(read.Fields(c).Stored(v));
            row << ViewText(v);
        }
        expected << row.join(' ');
    }
    QCOMPARE(expected.size(), 5);
    Query walked(db_, sql);
    QStringList rows;
    walked.Walk([&](const Field::StoredView* v) {
        QStringList row;
        // The callback gets a bare pointer without a count, so the 6 must match the columns
        // selected in sql. The views are turned into text inside the callback and are not kept.
        for (int c = 0; c < 6; ++c)
            row << ViewText(v[c]);
        rows << row.join(' ');
        return true;
    });
    QCOMPARE(rows, expected);
    // Walk() hands the rows straight to the callback and does not leave the query open.
    QVERIFY(!walked.IsOpen());
    int seen = 0;
    // Returns true for the first row and false for the second. The second is still handed over,
    // then the walk ends, so seen is 2.
    walked.Walk([&](const Field::StoredView*) { return ++seen < 2; });
    QCOMPARE(seen, 2);
    Query wrong(db_, "SELECT Nothing FROM USER");
    QVERIFY_THROWS_EXCEPTION(StoreError, wrong.Walk([](const Field::StoredView*) { return true; }));
}

void TestRecordSet::autoincAssignsNextNumber() {
    db_.CreateTable(
        {"UserTempl", {{"ID", FieldType::Autoinc}, {"TemplName", FieldType::Alpha, 56}}, {"ID"}, {}});
    RecordSet rs(db_, "UserTempl");
    rs.Open();
    for (const char* name : {"A", "B"}) {
        // ID is left alone; the number is given when the row is posted and can be read from the
        // set right away, 2 for "B".
        rs.Append();
        rs.FieldByName("TemplName").SetAsString(name);
        rs.Post();
    }
    QCOMPARE(rs.FieldByName("ID").AsInteger(), 2);
    rs.First();
    QCOMPARE(rs.FieldByName("ID").AsInteger(), 1);
}

void TestRecordSet::findKeyOfSeveralFields_data() {
    QTest::addColumn<bool>("byIndex"); // rows in the order of another index: searched one by one
    QTest::newRow("key order") << false;
    QTest::newRow("another order") << true;
}

// A key of fields in another order than the table's: each value is compared with its own field.
void TestRecordSet::findKeyOfSeveralFields() {
    QFETCH(bool, byIndex);
    // Port stands before Board in the table but after it in the key. Taking the values in table
    // order would let {1, 2} find "a" (Board 2, Port 1) instead of "c".
    TableDef def{"PAIRS",
                 {{"Name", FieldType::Alpha, 10},
                  {"Other", FieldType::Short},
                  {"Port", FieldType::Short},
                  {"Board", FieldType::Short}},
                 {"Board", "Port"},
                 {{"BYNAME", {"Name"}, false}}};
    db_.CreateTable(def);
    // Port 10 is there because as text "10" sorts before "2"; the key fields must be compared as
    // numbers.
    db_.Exec("INSERT INTO PAIRS (Name, Other, Port, Board) VALUES ('c', 1, 2, 1), ('a', 2, 1, 2), "
             "('b', 1, 1, 1), ('d', 2, 2, 2), ('e', 9, 10, 1)");
    RecordSet rs(db_, "PAIRS");
    if (byIndex) rs.SetIndexName("BYNAME");
    rs.Open();
    for (const auto& [board, port, name] :
         {std::tuple{1, 1, "b"}, {1, 2, "c"}, {2, 1, "a"}, {2, 2, "d"}, {1, 10, "e"}}) {
        QVERIFY(rs.FindKey({board, port}));
        QCOMPARE(rs.FieldByName("Name").AsString(), QString(name));
    }
    QVERIFY(rs.FindKey({"2", "1"})); // texts find number keys
    QCOMPARE(rs.FieldByName("Name").AsString(), QString("a"));
    // {1, 9} would lie between ports 2 and 10 of board 1, {9, 1} names no board, and {2, 10} has a
    // port that only board 1 has. The cursor stays on "a" from the search before.
    for (const auto& [board, port] : {std::pair{1, 9}, {9, 1}, {2, 10}}) {
        QVERIFY(!rs.FindKey({board, port}));
        QCOMPARE(rs.FieldByName("Name").AsString(), QString("a")); // position unchanged
    }
}

void TestRecordSet::wideTable_data() {
    // Up to 120 fields are read as one value, wider tables in parts of 64. 129 fields make 64 + 64
    // + 1, and 167 make 64 + 64 + 39.
    QTest::addColumn<int>("fields");
    QTest::newRow("widest read in one value") << 120;
    QTest::newRow("narrowest read in parts") << 121;
    QTest::newRow("two whole parts") << 128;
    QTest::newRow("three parts, the last of one field") << 129;
    QTest::newRow("three whole parts") << 192;
    QTest::newRow("four parts") << 193;
    QTest::newRow("a board row") << 167;
}

// Wider than one SQL function call takes: such tables are read in parts, joined into one row. Every kind of
// value on both sides of each part's edge reads back as stored.
void TestRecordSet::wideTable() {
    QFETCH(int, fields);
    TableDef def{"KRMB", {{"KRMB", FieldType::Short}}, {"KRMB"}, {}};
    for (int i = 1; i < fields; ++i)
        def.fields.append({QString("F%1").arg(i), i % 3 == 0 ? FieldType::Memo : FieldType::Alpha, 5});
    db_.CreateTable(def);
    QStringList names;
    for (const FieldDef& f : def.fields)
        names << f.name;
    // Blank, text, whole number, fraction, bytes and empty text take turns along row and column,
    // so neighbours on a part's edge differ in kind. In row 1, column 63 has (1 + 63) % 6 = 4,
    // bytes, and column 64 has 5, empty text. From column 5 on the whole numbers need more than 32
    // bits.
    const auto valueFor = [](int row, int column) -> QVariant {
        switch ((row + column) % 6) {
        case 0:
            return QVariant();
        case 1:
            return QString("t%1.%2-ä").arg(row).arg(column);
        case 2:
            return qlonglong(column) * 1000000007LL * (row % 2 ? -1 : 1);
        case 3:
            return column + 0.25;
        case 4:
            return QByteArray("\0b\xff", 3);
        default:
            return QString();
        }
    };
    QStringList marks;
    for (int c = 0; c < fields; ++c)
        marks << "?";
    // Stored from 3 down to 1, so the order of insertion is not the key order the reads must give.
    for (int row = 3; row >= 1; --row) {
        QVariantList values{row};
        for (int c = 1; c < fields; ++c)
            values << valueFor(row, c);
        db_.Exec("INSERT INTO KRMB (" + names.join(',') + ") VALUES (" + marks.join(',') + ")", values);
    }
    Query plain(db_, "SELECT * FROM KRMB ORDER BY KRMB");
    plain.Open();
    RecordSet rs(db_, "KRMB");
    rs.Open();
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(Dump(rs), Dump(plain));
    Query rows(db_);
    rows.OpenTableRows("KRMB", "KRMB > ?", {1});
    rows.SortRows({{"KRMB"}});
    plain.First();
    plain.Next();
    // The filter leaves rows 2 and 3, so the first line of the full dump is cut off before
    // comparing.
    QCOMPARE(Dump(rows), Dump(plain).mid(1));

    // Written through the set and read again.
    rs.Append();
    rs.FieldByName("KRMB").SetAsInteger(4);
    // The last field lies in the last part, which for 129 fields holds nothing else. All fields
    // between it and the key stay unset and must read as blank.
    rs.FieldByName(names.last()).SetAsString("last");
    rs.Post();
    RecordSet again(db_, "KRMB");
    again.Open();
    QVERIFY(again.FindKey({4}));
    QCOMPARE(again.FieldByName(names.last()).AsString(), QString("last"));
    QVERIFY(again.FieldByName("F1").IsNull());
    QVERIFY(again.FindKey({2}));
    QCOMPARE(again.FieldByName(names.last()).Value(),
             db_.QueryValue("SELECT " + names.last() + " FROM KRMB WHERE KRMB = 2"));
}

void TestRecordSet::boundByFolderAndName() {
    {
        RecordSet rs(db_, "USER");
        rs.Open();
        AddUser(rs, "1", 1, 88, 1);
    }
    RecordSet table; // a form's table: bound first, opened later
    // Bind() only notes the folder, the table name and the wish to read only; DatabaseName() is
    // known before anything is opened.
    table.Bind(db_.Folder(), "User.DB", true);
    QCOMPARE(table.DatabaseName(), db_.Folder());
    table.Open();
    QCOMPARE(table.RecordCount(), 1);
    QVERIFY(table.IsReadOnly());
    // Bound anew while still open. The missing folder is reported by Open(), and the set ends up
    // closed, not showing the table it had before.
    table.Bind(dir_.filePath("nowhere"), "USER");
    QVERIFY_THROWS_EXCEPTION(StoreError, table.Open());
    QVERIFY(!table.IsOpen());
}

// Builds a main() with a QCoreApplication, so the tests need no display. The class is declared in
// a .cpp file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
