// Shared database routines: record status, queries with parameters, port searches, text checks, folders.
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/base/Tools.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A subscriber row of node 1.
void addUser(NodeStoreFixture& fx, const QString& number, int board, int port, int master,
             QVariant status = {}) {
    // Values go in as bound parameters, so a call number holding quotes can be stored as it is.
    // Without a status argument an empty QVariant is passed, which stands for a subscriber whose
    // Status is blank.
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES (?, ?, ?, ?, ?)",
              {number, board, port, master, status});
}

} // namespace

// Tests that touch a database build their own NodeStoreFixture and write the rows they need first,
// so they do not depend on each other's order. Routines are called with the node's folder path or
// an open RecordSet, and results are read back through the fixture.
class TestDbRoutines : public QObject {
    Q_OBJECT
private slots:
    void setRecordStatus_data();
    void setRecordStatus();
    void setRecordStatusOnReadOnlyDatabaseFails();
    void nodeGeneratedFlagAndMaxCardNumber();
    void queriesTakeValuesAsParameters();
    void nextFreePort_data();
    void nextFreePort();
    void findFreeMasterPort_data();
    void findFreeMasterPort();
    void masterCallNumber();
    void numberChecks();
    void nameChecks_data();
    void nameChecks();
    void pathRoutines();
    void nodeNameFromPathWithDotInWorkDir();
    void deleteTree();
    void handsetLanguages();
};

// The values 0 and 1 replace the stored status. Any other value is a flag that is merged in only
// when the stored status is not 0, and the merge clears bit 0.
void TestDbRoutines::setRecordStatus_data() {
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("after");
    QTest::newRow("flag on new row ignored") << QVariant(0) << 2 << 0;
    // The blank status is compared through toInt(), which gives 0 for NULL, so this row passes
    // whether the column stays blank or becomes 0.
    QTest::newRow("flag on blank row ignored") << QVariant() << 8 << 0;
    QTest::newRow("flag on generated row") << QVariant(1) << 2 << 2;
    QTest::newRow("flags merge") << QVariant(4) << 2 << 6;
    // 9 is 8 + 1; merging 64 gives 73, and clearing bit 0 leaves 72.
    QTest::newRow("bit 0 cleared") << QVariant(9) << 64 << 72;
    QTest::newRow("1 stored as it is") << QVariant(6) << 1 << 1;
    QTest::newRow("0 stored as it is") << QVariant(72) << 0 << 0;
    QTest::newRow("deleted bit merges") << QVariant(1) << 16384 << 16384;
}

void TestDbRoutines::setRecordStatus() {
    QFETCH(QVariant, before);
    QFETCH(int, value);
    QFETCH(int, after);
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (5, ?)", {before});
    FolderDatabase db(fx.NodeDir(1));
    RecordSet krmb(db, "KRMB");
    krmb.Open();
    // No move comes before this call, so it works on the record that Open() left current, the only
    // board in the table.
    QVERIFY(SetRecordStatus(krmb, value));
    // SetRecordStatus has to finish its own edit. The value is then read through the fixture and
    // not from the record set, so only what reached the database counts.
    QVERIFY(!krmb.IsEditing());
    QCOMPARE(fx.ValueIn(1, "SELECT Status FROM KRMB").toInt(), after);
}

void TestDbRoutines::setRecordStatusOnReadOnlyDatabaseFails() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (5, 1)");
    FolderDatabase db(fx.NodeDir(1), FolderDatabase::Mode::ReadOnly);
    RecordSet krmb(db, "KRMB");
    krmb.Open();
    // The failed write comes back as false and not as an exception, and the stored 1 must survive
    // it.
    QVERIFY(!SetRecordStatus(krmb, 2));
    QCOMPARE(fx.ValueIn(1, "SELECT Status FROM KRMB").toInt(), 1);
}

void TestDbRoutines::nodeGeneratedFlagAndMaxCardNumber() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    NodeSession node(Program(), 1, "Eins", fx.NodeDir(1));
    // Preset to true so that the false below can only come from the update, which runs before any
    // board row has been inserted.
    node.NodeGenerated = true;
    node.UpdateNodeGenerated();
    QVERIFY(!node.NodeGenerated);
    // The highest number, 17, sits on the row with Status 1, so the maximum further down must not
    // depend on the other row's status of 2.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (3, 2), (17, 1)");
    node.UpdateNodeGenerated();
    QVERIFY(node.NodeGenerated);
    NodeSession missing(Program(), 9, "Neun", fx.NodeDir(9));
    missing.NodeGenerated = true;
    missing.UpdateNodeGenerated(); // no such node: false, no exception
    QVERIFY(!missing.NodeGenerated);

    // The maximum is both returned and written to GLOBAL, so the two are checked separately.
    QCOMPARE(UpdateMaxCardNumberInDb(fx.NodeDir(1)), 17);
    QCOMPARE(fx.ValueIn(1, "SELECT BRQ_MAX_CARD_NUM FROM GLOBAL").toInt(), 17);
    // With no boards left the maximum must fall back to 0 and overwrite the 17 stored before. This
    // variant writes through a GLOBAL record set the caller has already opened.
    fx.ExecIn(1, "DELETE FROM KRMB");
    FolderDatabase db(fx.NodeDir(1));
    RecordSet global(db, "GLOBAL");
    global.Open();
    QCOMPARE(UpdateMaxCardNumber(fx.NodeDir(1), global), 0);
    QCOMPARE(fx.ValueIn(1, "SELECT BRQ_MAX_CARD_NUM FROM GLOBAL").toInt(), 0);
    QCOMPARE(UpdateMaxCardNumberInDb(fx.NodeDir(9)), 0);

    fx.ExecIn(1, "UPDATE GLOBAL SET QMX_VERS = 4");
    // The UPDATE ran outside this record set, so it has to be refreshed before NormalizeQmxVersion
    // can work on the stored 4.
    global.Refresh();
    NormalizeQmxVersion(global);
    QCOMPARE(fx.ValueIn(1, "SELECT QMX_VERS FROM GLOBAL").toInt(), 2);
}

void TestDbRoutines::queriesTakeValuesAsParameters() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    // Pasted between quotes this text would turn the condition into one that matches both rows.
    // Bound as a parameter it is one plain value and matches only the row that holds it.
    const QString evil = "x' OR '1'='1";
    addUser(fx, "100", 1, 88, 1);
    addUser(fx, evil, 1, 89, 0);
    QCOMPARE(QueryCount(fx.NodeDir(1), "SELECT * FROM USER WHERE Rufnummer = ?", {evil}), 1);
    QCOMPARE(QueryCount(fx.NodeDir(1), "SELECT * FROM USER WHERE Rufnummer = ?", {"nope"}), 0);
    // A missing table and a missing node both count as 0 rows without an exception, so a caller
    // cannot tell them from an empty result. ExecSql reports the missing table as false.
    QCOMPARE(QueryCount(fx.NodeDir(1), "SELECT * FROM NOTABLE"), 0);
    QCOMPARE(QueryCount(fx.NodeDir(7), "SELECT * FROM USER"), 0);
    QVERIFY(ExecSql(fx.NodeDir(1), "UPDATE USER SET Name = ? WHERE Rufnummer = ?", {"Meier", evil}));
    QCOMPARE(fx.ValueIn(1, "SELECT Rufnummer FROM USER WHERE Name = 'Meier'").toString(), evil);
    QVERIFY(!ExecSql(fx.NodeDir(1), "UPDATE NOTABLE SET X = 1"));
}

// The result is one above the highest live port below 152 on the board, or 88 when there is none.
// Gaps are not filled: 88, 89 and 151 give 152, not 90. With 100, 152 and 160 only the 100 counts,
// which gives 101.
void TestDbRoutines::nextFreePort_data() {
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QList<int>{} << 88;
    QTest::newRow("88 89 151") << QList<int>{88, 89, 151} << 152;
    QTest::newRow("152 and above ignored") << QList<int>{100, 152, 160} << 101;
}

void TestDbRoutines::nextFreePort() {
    QFETCH(QList<int>, ports);
    QFETCH(int, expected);
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    int i = 0;
    for (int p : ports)
        addUser(fx, QString::number(100 + i++), 3, p, 0);
    // If these two rows counted, the case without ports would give 151 or 141 instead of 88.
    addUser(fx, "900", 4, 150, 0);        // another board
    addUser(fx, "901", 3, 140, 0, 16384); // deleted: not live
    QCOMPARE(NextFreePort(fx.NodeDir(1), 3), expected);
    // A missing node gives -1, which cannot be mistaken for a port.
    QCOMPARE(NextFreePort(fx.NodeDir(8), 3), -1);
}

// The search runs from 88 up to a top that depends on the board: 119 for a Comm_Anz of 120, but
// 191 for 200. For a Comm_Anz of 40 it is 151, or 207 with type 4 and version 6.
void TestDbRoutines::findFreeMasterPort_data() {
    QTest::addColumn<int>("commAnz");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pbxVersion");
    QTest::addColumn<QList<int>>("masters");
    QTest::addColumn<bool>("fromTop");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("found");
    QTest::newRow("120 top") << 120 << 1 << 5 << QList<int>{119, 118} << true << 117 << true;
    QTest::newRow("120 bottom") << 120 << 1 << 5 << QList<int>{119, 118} << false << 88 << true;
    QTest::newRow("bottom skips used") << 120 << 1 << 5 << QList<int>{88, 89, 91} << false << 90 << true;
    QTest::newRow("small board top 151") << 40 << 1 << 5 << QList<int>{} << true << 151 << true;
    QTest::newRow("small new board top 207") << 40 << 4 << 6 << QList<int>{207} << true << 206 << true;
    QTest::newRow("big board") << 200 << 1 << 5 << QList<int>{191} << true << 190 << true;
    // Two masters on 119 use up one port, so the answer is the same 117 as for 119 and 118 alone.
    QTest::newRow("two masters on one port")
        << 120 << 1 << 5 << QList<int>{118, 119, 119} << true << 117 << true;
    // A Comm_Anz of 90 leaves just 88 and 89, both taken. The port of -1 is a filler, since the
    // port is compared only when one is found.
    QTest::newRow("all used") << 90 << 1 << 5 << QList<int>{88, 89} << true << -1 << false;
}

void TestDbRoutines::findFreeMasterPort() {
    QFETCH(int, commAnz);
    QFETCH(int, type);
    QFETCH(int, pbxVersion);
    QFETCH(QList<int>, masters);
    QFETCH(bool, fromTop);
    QFETCH(int, port);
    QFETCH(bool, found);
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Comm_Anz, BRQ_TYPE) VALUES (2, ?, ?)", {commAnz, type});
    int i = 0;
    for (int p : masters)
        addUser(fx, QString::number(200 + i++), 2, p, 1);
    // Only masters occupy a port here: the searches from the top that expect 117 would otherwise
    // step down past it.
    addUser(fx, "300", 2, 117, 0);        // no master
    addUser(fx, "301", 2, 116, 1, 16384); // deleted master
    int result = -1;
    // Starts as the opposite of the expected answer, so the test passes only if the call sets it.
    bool ok = !found;
    FindFreeMasterPortIn(fx.NodeDir(1), "2", pbxVersion, fromTop, result, ok);
    QCOMPARE(ok, found);
    if (found) QCOMPARE(result, port);
    // Unlike NextFreePort, which returns -1, this routine throws for a missing node.
    QVERIFY_THROWS_EXCEPTION(StoreError, FindFreeMasterPortIn(fx.NodeDir(5), "2", 5, true, result, ok));
}

void TestDbRoutines::masterCallNumber() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    addUser(fx, "100", 1, 90, 1);
    addUser(fx, "101", 1, 90, 0);
    addUser(fx, "102", 1, 91, 0);
    // Subscriber 102 has port 91 on board 1. This master shares the port number but is on another
    // board and deleted, so it must not be found.
    addUser(fx, "200", 2, 91, 1, 16384);
    QString master;
    GetMasterCallNumber("101", fx.NodeDir(1), master);
    QCOMPARE(master, QString("100"));
    // The variable still holds "100" from the call before, so NO_MASTER must really be written to
    // it.
    GetMasterCallNumber("102", fx.NodeDir(1), master);
    QCOMPARE(master, QString("NO_MASTER"));
    GetMasterCallNumber("' OR 1=1 --", fx.NodeDir(1), master);
    QCOMPARE(master, QString("NO_MASTER"));
    QVERIFY_THROWS_EXCEPTION(StoreError, GetMasterCallNumber("1", fx.NodeDir(4), master));
}

void TestDbRoutines::numberChecks() {
    TestEnvironment env;
    // A lone minus passes as an integer, while a minus after a digit and an empty text do not.
    QVERIFY(IsInteger("-"));
    QVERIFY(IsInteger("-12"));
    QVERIFY(!IsInteger("1-2"));
    QVERIFY(!IsInteger(""));
    // The second argument raises the longest accepted call number from 6 to 12 digits.
    QVERIFY(IsValidCallNumber("123456", false));
    QVERIFY(!IsValidCallNumber("1234567", false));
    QVERIFY(IsValidCallNumber("1234567", true));
    QVERIFY(IsValidCallNumber("123456789012", true));
    QVERIFY(!IsValidCallNumber("1234567890123", true));
    QVERIFY(IsInRange("5", 1, 10));
    // Text that is no number behaves like -1: outside 0 to 10 but inside -1 to 10. Both bounds
    // belong to the range, and the last check needs more than 32 bits.
    QVERIFY(!IsInRange("abc", 0, 10));
    QVERIFY(IsInRange("abc", -1, 10));
    QVERIFY(IsInRange("9000000000", 0, 9000000000LL));
}

// The position of the first bad character counts from 1, and 0 means none. Bad characters at the
// start are dropped, so "--" becomes empty; later ones turn into an underscore, so "/a/b" becomes
// "a_b".
void TestDbRoutines::nameChecks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("replaced");
    QTest::newRow("hyphen") << "Knoten-1" << false << 7 << "Knoten_1";
    QTest::newRow("first bad removed") << "-abc" << false << 1 << "abc";
    QTest::newRow("all allowed") << "Anlage (Nord) 2.a_b" << true << 0 << "Anlage (Nord) 2.a_b";
    QTest::newRow("umlaut") << "Büro" << false << 2 << "B_ro";
    QTest::newRow("several") << "/a/b" << false << 1 << "a_b";
    QTest::newRow("only bad") << "--" << false << 1 << "";
}

void TestDbRoutines::nameChecks() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, position);
    QFETCH(QString, replaced);
    // Starts at -1 so that the 0 expected for a good name has to be written by the call.
    int bad = -1;
    QCOMPARE(CheckNameChars(text, bad), ok);
    QCOMPARE(bad, position);
    QString result;
    ReplaceInvalidNameChars(text, result);
    QCOMPARE(result, replaced);
}

void TestDbRoutines::pathRoutines() {
    QString padded;
    PadText(false, 5, "0", "42", padded);
    QCOMPARE(padded, QString("00042"));
    // The first argument picks the side: false pads in front, true behind. The filler is added in
    // whole copies, so "x" padded to 4 with "ab" ends up 5 characters long.
    PadText(true, 4, "ab", "x", padded);
    QCOMPARE(padded, QString("xabab"));
}

void TestDbRoutines::nodeNameFromPathWithDotInWorkDir() {
    NodeStoreFixture fx;
    fx.AddNode(12, "Zwölf");
    fx.AddNode(1, "Eins");
    // A working directory whose path holds a "." of its own.
    QString name;
    // This folder lies outside the fixture's store, yet the name is found: only the number 12 from
    // the last part of the path is looked up.
    NodeNameFromPath("/home/a.b/Cordavo.1/Data/User12.DB", name);
    QCOMPARE(name, QString("Zwölf"));
    NodeNameFromPath(fx.DataDir() + "USER1.db/", name);
    QCOMPARE(name, QString("Eins"));
    // Number 3 has no node, so the "Eins" left from the call before must be emptied.
    NodeNameFromPath(fx.DataDir() + "User3.DB", name);
    QCOMPARE(name, QString());
    QString number;
    NetNumberFromPath(fx.DataDir() + "Net17.DB", number);
    QCOMPARE(number, QString("17"));
}

void TestDbRoutines::deleteTree() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString deep = fx.Env().Root() + "/deep";
    for (const QString& f : {"a.txt", "sub/c.txt", "sub/deeper/d.txt"})
        TestEnvironment::WriteFile(deep + "/" + f, f.toUtf8());
    Feedback fb;
    QVERIFY(DeleteDirectoryTree(deep, fb));
    QVERIFY(!DirExists(deep));
    // Deleting a tree that is already gone returns false but leaves no notice and shows no
    // message, so callers have only the return value to go by.
    QVERIFY(!DeleteDirectoryTree(deep, fb));
    QVERIFY(fb.Notices().isEmpty());
    QVERIFY(ui.Messages().isEmpty());
}

void TestDbRoutines::handsetLanguages() {
    QCOMPARE(HandsetLanguageCode(5), 7);
    QCOMPARE(HandsetLanguageCode(0), 1);
    QCOMPARE(HandsetLanguageCode(17), 20);
    // Indexes outside the table, above as well as below, fall back to code 2. The name lookup for
    // 18 further down falls back in the same way, to "deutsch".
    QCOMPARE(HandsetLanguageCode(18), 2);
    QCOMPARE(HandsetLanguageCode(-1), 2);
    QCOMPARE(HandsetLanguageIndex(6), 1);
    QCOMPARE(HandsetLanguageIndex(9), 6);
    QString name;
    HandsetLanguageName(18, name);
    QCOMPARE(name, QString("deutsch"));
    HandsetLanguageName(6, name);
    QCOMPARE(name, QString("französisch"));
}

QTEST_GUILESS_MAIN(TestDbRoutines)
#include "tst_dbroutines.moc"
