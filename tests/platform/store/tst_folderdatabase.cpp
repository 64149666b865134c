// Folder databases: queries over several tables, transactions, table management and copies.
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/SqlConnection.h"
#include "platform/store/StoreError.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace cordavo;

namespace {

void Fill(FolderDatabase& db) {
    Transaction tx(db); // one commit: every commit waits for the disk
    db.CreateTable({"KRMB",
                    {{"KRMB", FieldType::Short}, {"LTU", FieldType::Short}, {"Status", FieldType::Long}},
                    {"KRMB"},
                    {}});
    db.CreateTable(
        {"USER",
         {{"Rufnummer", FieldType::Alpha, 13}, {"KRMB", FieldType::Short}, {"Status", FieldType::Long}},
         {"Rufnummer"},
         {{"BYBOARD", {"KRMB"}, false}}});
    for (int b : {1, 2, 3})
        db.Exec("INSERT INTO KRMB VALUES (?, ?, ?)", {b, b * 10, b == 3 ? 16384 : 1});
    const QList<QPair<QString, int>> users{{"100", 1}, {"101", 1}, {"102", 2}, {"200", 3}, {"201", 9}};
    for (const auto& u : users)
        db.Exec("INSERT INTO USER VALUES (?, ?, NULL)", {u.first, u.second});
    tx.Commit();
}

} // namespace

class TestFolderDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    FolderDatabase db_;
    int run_ = 0;

private slots:
    void init();
    void cleanup();
    void queriesAcrossTwoTables();
    void namedParametersAndValuesStayValues();
    void updateDeleteCreateTable();
    void failedTransactionLeavesNothing();
    void nestedTransactions();
    void handlesOnOneFolderShareTheTransaction();
    void readOnlyHandleReadsInsideTheTransaction();
    void reusedStatementsKeepTheirValues();
    void tableDefinitionsFollowEverySchemaChange();
    void transactionOutlivesItsHandle();
    void statementAfterLostTransactionIsRefused();
    void tableManagement();
    void fieldTypesReadBack_data();
    void fieldTypesReadBack();
    void fieldLookupFindsWhatTheScanFinds();
    void invalidNamesNeverReachSql();
    void copyTableBetweenFolders();
    void copyTableInsideOneFolder();
    void copyAllTables();
    void copyWholeFolderDatabase();
    void folderFoundWithoutRegardToCase();
    void missingOrBrokenDatabaseRaises();
    void staticHolderExitsCleanly();
};

void TestFolderDatabase::init() {
    db_.Open(dir_.filePath(QStringLiteral("db%1").arg(++run_)), FolderDatabase::Mode::Create);
    Fill(db_);
}

void TestFolderDatabase::cleanup() {
    db_.Close();
}

void TestFolderDatabase::queriesAcrossTwoTables() {
    // Sub-select, max, count, GROUP BY ... HAVING.
    Query q(db_, "SELECT Rufnummer FROM USER WHERE KRMB IN (SELECT KRMB FROM KRMB WHERE Status < ?) "
                 "ORDER BY Rufnummer");
    q.SetParams({16384});
    q.Open();
    QStringList numbers;
    for (; !q.Eof(); q.Next())
        numbers << q.FieldByName("rufnummer").AsString();
    QCOMPARE(numbers, (QStringList{"100", "101", "102"}));

    Query g(db_, "SELECT KRMB, count(*) AS n FROM USER GROUP BY KRMB HAVING count(*) > ? ORDER BY KRMB");
    g.SetParams({1});
    g.Open();
    QCOMPARE(g.RecordCount(), 1);
    QCOMPARE(g.FieldByName("KRMB").AsInteger(), 1);
    QCOMPARE(g.FieldByName("n").AsInteger(), 2);

    QCOMPARE(db_.QueryValue("SELECT max(KRMB) FROM KRMB").toInt(), 3);
    QCOMPARE(
        db_.QueryValue("SELECT count(*) FROM USER u JOIN KRMB k ON k.KRMB = u.KRMB WHERE k.LTU = ?", {10})
            .toInt(),
        2);
    // Column types of a query tell the table's field types where they come straight from a table.
    QCOMPARE(q.FieldByName("Rufnummer").Type(), FieldType::Alpha);
    QVERIFY(q.Locate("Rufnummer", "102"));
    QVERIFY_THROWS_EXCEPTION(StoreError, q.FieldByName("Rufnummer").SetAsString("x"));
}

void TestFolderDatabase::namedParametersAndValuesStayValues() {
    Query q(db_, "SELECT count(*) AS n FROM USER WHERE KRMB = :b OR Rufnummer = :nr");
    q.Bind(":b", 1);
    q.Bind(":nr", "200");
    q.Open();
    QCOMPARE(q.FieldByName("n").AsInteger(), 3);
    q.Bind(":nr", "x'; DROP TABLE USER; --");
    q.Open();
    QCOMPARE(q.FieldByName("n").AsInteger(), 2);
    QVERIFY(db_.TableExists("USER"));
    // Wrong parameter counts raise instead of running with NULLs.
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.Exec("DELETE FROM USER WHERE KRMB = ?", {}));
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.Exec("DELETE FROM USER WHERE KRMB = ?", {1, 2}));
    // A second statement is refused, not silently dropped or run.
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.Exec("DELETE FROM KRMB WHERE KRMB = 9; DELETE FROM USER"));
    db_.Exec("DELETE FROM KRMB WHERE KRMB = 9;");
    QCOMPARE(db_.RowCount("USER"), 5);
}

void TestFolderDatabase::updateDeleteCreateTable() {
    Query u(db_, "UPDATE USER SET Status = ? WHERE KRMB IN (SELECT KRMB FROM KRMB WHERE LTU >= ?)");
    u.SetParams({2, 20});
    QCOMPARE(u.ExecSql(), 2);
    QCOMPARE(db_.Exec("DELETE FROM USER WHERE Status = ?", {2}), 2);
    db_.Exec(
        "CREATE TABLE Dummy (last_RUFNU CHARACTER(14), RUFNU CHARACTER(14), Status SMALLINT, KRMB SMALLINT)");
    const TableDef def = db_.ReadTableDef("dummy.db");
    QCOMPARE(def.fields[1].type, FieldType::Alpha);
    QCOMPARE(def.fields[1].size, 14);
    QCOMPARE(def.fields[2].type, FieldType::Short);
    // The width of a table made by SQL is kept by record sets too.
    RecordSet rs(db_, "Dummy");
    rs.Open();
    rs.Append();
    rs.FieldByName("RUFNU").SetAsString("123456789012345678");
    rs.Post();
    QCOMPARE(rs.FieldByName("RUFNU").AsString(), QString("12345678901234"));
}

void TestFolderDatabase::failedTransactionLeavesNothing() {
    try {
        Transaction tx(db_);
        db_.Exec("UPDATE KRMB SET Status = 0");
        db_.Exec("DELETE FROM USER WHERE KRMB = 1");
        db_.Exec("INSERT INTO USER (Rufnummer) VALUES (?)", {"102"}); // key violation half-way
        tx.Commit();
        QFAIL("no error");
    } catch (const StoreError&) {
    }
    QCOMPARE(db_.QueryValue("SELECT count(*) FROM KRMB WHERE Status = 0").toInt(), 0);
    QCOMPARE(db_.RowCount("USER"), 5);
    QVERIFY(!db_.InTransaction());
    // A record set's post inside a failed transaction is gone too.
    try {
        Transaction tx(db_);
        RecordSet rs(db_, "USER");
        rs.Open();
        rs.Append();
        rs.FieldByName("Rufnummer").SetAsString("300");
        rs.Post();
        throw StoreError("stop");
    } catch (const StoreError&) {
    }
    QCOMPARE(db_.RowCount("USER"), 5);
}

void TestFolderDatabase::nestedTransactions() {
    Transaction outer(db_);
    db_.Exec("DELETE FROM USER WHERE KRMB = 9");
    {
        Transaction inner(db_);
        db_.Exec("DELETE FROM USER");
    } // only the inner part goes
    outer.Commit();
    QCOMPARE(db_.RowCount("USER"), 4);
    QVERIFY_THROWS_EXCEPTION(StoreError, outer.Commit());
    QVERIFY(!db_.InTransaction());
}

void TestFolderDatabase::handlesOnOneFolderShareTheTransaction() {
    FolderDatabase second(db_.Folder());
    {
        Transaction tx(db_);
        second.Exec("DELETE FROM USER"); // no wait on our own transaction: the same connection
        QVERIFY(second.InTransaction());
    }
    QCOMPARE(second.RowCount("USER"), 5);
}

// A read-only handle opened while the writing connection holds a transaction reads through it: it sees the
// uncommitted rows at once instead of waiting behind them, and still never writes.
void TestFolderDatabase::readOnlyHandleReadsInsideTheTransaction() {
    Transaction tx(db_);
    db_.Exec("INSERT INTO KRMB VALUES (7, 70, 0)");
    FolderDatabase reader(db_.Folder(), FolderDatabase::Mode::ReadOnly);
    QVERIFY(reader.IsReadOnly());
    QCOMPARE(reader.QueryValue("SELECT max(KRMB) FROM KRMB").toInt(), 7);
    Query count(reader, "SELECT KRMB FROM KRMB");
    count.Open();
    QCOMPARE(count.RecordCount(), 4);
    QVERIFY_THROWS_EXCEPTION(StoreError, reader.Exec("DELETE FROM KRMB"));
    QVERIFY_THROWS_EXCEPTION(StoreError, Query(reader, "DELETE FROM USER").ExecSql());
    RecordSet boards(reader, "KRMB");
    boards.Open();
    QVERIFY_THROWS_EXCEPTION(StoreError, boards.Append());
    QCOMPARE(db_.RowCount("KRMB"), 4);
    QCOMPARE(db_.RowCount("USER"), 5);
}

// One SQL text runs many times with other values, also while the same text is still being read (a nested
// use gets a statement of its own), and after a failed run.
void TestFolderDatabase::reusedStatementsKeepTheirValues() {
    const QString sql = "SELECT KRMB FROM USER WHERE Rufnummer = ?";
    QCOMPARE(db_.QueryValue(sql, {"102"}).toInt(), 2);
    QCOMPARE(db_.QueryValue(sql, {"200"}).toInt(), 3);
    QVERIFY(!db_.QueryValue(sql, {"999"}).isValid());
    Query outer(db_, "SELECT Rufnummer FROM USER ORDER BY Rufnummer");
    outer.Open();
    int boards = 0;
    for (; !outer.Eof(); outer.Next())
        boards += db_.QueryValue(sql, {outer.FieldByName("Rufnummer").AsString()}).toInt();
    QCOMPARE(boards, 1 + 1 + 2 + 3 + 9);
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.Exec("INSERT INTO KRMB VALUES (?, 1, 1)", {1})); // key taken
    QCOMPARE(db_.Exec("INSERT INTO KRMB VALUES (?, 1, 1)", {4}), 1);
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.QueryValue(sql, {"1", "2"})); // one value too many
    QCOMPARE(db_.QueryValue(sql, {"101"}).toInt(), 1);
}

void TestFolderDatabase::tableDefinitionsFollowEverySchemaChange() {
    // Definitions and statements are kept per connection: a change of the schema by this handle, by another
    // program, or one rolled back must still be seen by the next definition read and record set.
    auto fields = [this] { return db_.ReadTableDef("krmb").fields.size(); };
    auto postStatus = [this](const QString& field) {
        RecordSet boards(db_, "KRMB");
        boards.Open();
        QVERIFY(boards.FindKey({2}));
        boards.Edit();
        boards.FieldByName(field).SetValue(77);
        boards.Post();
        boards.Append();
        boards.FieldByName("KRMB").SetValue(boards.RecordCount() + 10);
        boards.FieldByName(field).SetValue(78);
        boards.Post();
    };
    QCOMPARE(fields(), qsizetype(3));
    postStatus("Status");

    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(db_.FilePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "ALTER TABLE KRMB ADD COLUMN Extra INTEGER", nullptr, nullptr, nullptr),
             SQLITE_OK);
    QCOMPARE(fields(), qsizetype(4));
    postStatus("Extra");
    QCOMPARE(db_.QueryValue("SELECT count(*) FROM KRMB WHERE Extra IN (77, 78)").toInt(), 2);

    {
        Transaction tx(db_);
        db_.AddField("KRMB", {"Inside", FieldType::Long});
        QCOMPARE(fields(), qsizetype(5));
        postStatus("Inside");
    }
    QCOMPARE(fields(), qsizetype(4));
    postStatus("Extra");

    // A table dropped and made again under another spelling by the other program.
    QCOMPARE(sqlite3_exec(other,
                          "DROP TABLE KRMB; CREATE TABLE krmb (KRMB SMALLINT PRIMARY KEY, Status INTEGER)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(other);
    QCOMPARE(db_.ResolveTable("KRMB"), QString("krmb"));
    QCOMPARE(fields(), qsizetype(2));
    db_.Exec("INSERT INTO KRMB VALUES (2, 0)");
    QVERIFY_THROWS_EXCEPTION(StoreError, postStatus("Extra"));
    postStatus("Status");

    // Far more statement texts than are kept: the busy and the repeated ones still run.
    Query outer(db_, "SELECT Rufnummer FROM USER ORDER BY Rufnummer");
    outer.Open();
    for (int i = 0; i < 450; ++i)
        QCOMPARE(db_.QueryValue(QStringLiteral("SELECT %1 + count(*) FROM USER").arg(i)).toInt(), i + 5);
    QCOMPARE(db_.QueryValue("SELECT KRMB FROM USER WHERE Rufnummer = ?", {"200"}).toInt(), 3);
    QCOMPARE(outer.RecordCount(), 5);
}

void TestFolderDatabase::transactionOutlivesItsHandle() {
    // The handle that began it is gone: the transaction still ends with its owner, and a later one on another
    // handle is a real transaction again, committed to the file.
    FolderDatabase second(db_.Folder());
    {
        auto first = std::make_unique<FolderDatabase>(db_.Folder());
        Transaction tx(*first);
        first->Exec("DELETE FROM USER");
        first.reset();
    }
    QVERIFY(!second.InTransaction());
    QCOMPARE(second.RowCount("USER"), 5);
    {
        Transaction tx(second);
        second.Exec("DELETE FROM USER WHERE KRMB = 9");
        tx.Commit();
    }
    QVERIFY(!db_.InTransaction());
    const QString folder = db_.Folder();
    db_.Close();
    second.Close();
    db_.Open(folder);
    QCOMPARE(db_.RowCount("USER"), 4);
}

void TestFolderDatabase::statementAfterLostTransactionIsRefused() {
    // SQLite ended the transaction (as after disk full); a later write must not be committed on its own.
    Transaction tx(db_);
    db_.Exec("DELETE FROM USER WHERE KRMB = 9");
    sqlite3_exec(db_.Connection()->Db(), "ROLLBACK", nullptr, nullptr, nullptr);
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.Exec("DELETE FROM USER"));
    QVERIFY_THROWS_EXCEPTION(StoreError, tx.Commit());
    QVERIFY(!db_.InTransaction());
    QCOMPARE(db_.RowCount("USER"), 5);
}

void TestFolderDatabase::tableManagement() {
    QCOMPARE(db_.ListTables(), (QStringList{"KRMB", "USER"}));
    QVERIFY(db_.TableExists("user.db"));
    QVERIFY(db_.TableExists("'USER.DB'"));
    QCOMPARE(db_.ResolveTable("User.DB"), QString("USER"));
    QVERIFY(!db_.TableExists("NODES"));

    TableDef def = db_.ReadTableDef("USER");
    QCOMPARE(def.primaryKey, QStringList{"Rufnummer"});
    QCOMPARE(def.indexes.size(), 1);
    QCOMPARE(def.indexes[0].name, QString("BYBOARD"));
    db_.DropIndex("USER", "byboard");
    QVERIFY(db_.ReadTableDef("USER").indexes.isEmpty());
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.DropIndex("USER", "BYBOARD"));
    db_.AddIndex("USER", {"SORTBRQPORTMASTER", {"KRMB", "Status"}, false});
    // Index names are per table, as the old engine had them.
    db_.AddIndex("KRMB", {"SORTBRQPORTMASTER", {"LTU"}, true});
    QCOMPARE(db_.ReadTableDef("KRMB").indexes[0].unique, true);
    QCOMPARE(db_.ReadTableDef("USER").indexes[0].fields, (QStringList{"KRMB", "Status"}));
    // A partial index is an aid of the program's own, no part of the table's definition.
    db_.Exec("CREATE INDEX \"USER.PENDING\" ON USER (KRMB) WHERE Status IS NOT 1");
    QCOMPARE(db_.ReadTableDef("USER").indexes.size(), 1);

    QVERIFY_THROWS_EXCEPTION(StoreError, db_.CreateTable(def)); // exists
    db_.EmptyTable("USER");
    QCOMPARE(db_.RowCount("USER"), 0);
    db_.DeleteTable("user");
    QVERIFY(!db_.TableExists("USER"));
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.DeleteTable("USER"));
}

void TestFolderDatabase::fieldTypesReadBack_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    const QList<QPair<FieldType, int>> all{
        {FieldType::Alpha, 30},    {FieldType::Number, 0},  {FieldType::Money, 0}, {FieldType::Short, 0},
        {FieldType::Long, 0},      {FieldType::Logical, 0}, {FieldType::Date, 0},  {FieldType::Time, 0},
        {FieldType::Timestamp, 0}, {FieldType::Memo, 240},  {FieldType::Blob, 10}, {FieldType::Autoinc, 0},
        {FieldType::BCD, 2},       {FieldType::Bytes, 16}};
    for (const auto& t : all)
        QTest::newRow(qPrintable(FieldTypeName(t.first))) << int(t.first) << t.second;
}

void TestFolderDatabase::fieldTypesReadBack() {
    QFETCH(int, type);
    QFETCH(int, size);
    const FieldDef field{"F", FieldType(type), size, true};
    db_.CreateTable({"T", {{"K", FieldType::Long}, field}, {"K"}, {}});
    QCOMPARE(db_.ReadTableDef("T").fields[1], field);
    FieldType back;
    int backSize = -1;
    QVERIFY(FieldTypeFromSql(SqlTypeOf(field.type, size), back, backSize));
    QCOMPARE(int(back), type);
    QCOMPARE(backSize, size);
}

void TestFolderDatabase::fieldLookupFindsWhatTheScanFinds() {
    // A name twice in other spellings: both find the first; case never matters, a missing name is -1.
    const TableDef def{"T",
                       {{"Rufnummer", FieldType::Alpha, 14}, {"KRMB", FieldType::Short},
                        {"Status", FieldType::Short}, {"STATUS", FieldType::Long}, {"Ä_Feld", FieldType::Long}},
                       {},
                       {}};
    const FieldLookup lookup(def.fields);
    for (const QString& name : {"Rufnummer", "RUFNUMMER", "krmb", "status", "Status", "STATUS", "ä_feld",
                                "Ä_FELD", "Rufnummer ", "Port", ""}) {
        QCOMPARE(lookup.IndexOf(name), def.FieldIndex(name));
    }
    QCOMPARE(lookup.IndexOf("status"), 2);
    QCOMPARE(lookup.IndexOf("Port"), -1);
    QCOMPARE(FieldLookup({}).IndexOf("KRMB"), -1);
}

void TestFolderDatabase::invalidNamesNeverReachSql() {
    QVERIFY_THROWS_EXCEPTION(
        StoreError, db_.CreateTable({"X\"; DROP TABLE USER; --", {{"A", FieldType::Short}}, {}, {}}));
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.CreateTable({"X", {{"A\"B", FieldType::Short}}, {}, {}}));
    QVERIFY_THROWS_EXCEPTION(StoreError, db_.AddIndex("USER", {"I", {"KRMB\" DESC"}, false}));
    RecordSet rs(db_, "USER\" WHERE 1=1 --");
    QVERIFY_THROWS_EXCEPTION(StoreError, rs.Open());
    QCOMPARE(db_.ListTables(), (QStringList{"KRMB", "USER"}));
}

void TestFolderDatabase::copyTableBetweenFolders() {
    FolderDatabase target(dir_.filePath("target"), FolderDatabase::Mode::Create);
    target.CreateTable({"USER", {{"Other", FieldType::Short}}, {}, {}});
    CopyTable(db_, "User.DB", target);
    const TableDef def = target.ReadTableDef("USER");
    QCOMPARE(def.fields, db_.ReadTableDef("USER").fields);
    QCOMPARE(def.indexes, db_.ReadTableDef("USER").indexes);
    QCOMPARE(target.RowCount("USER"), 5);
    // A copy inside the caller's failed transaction disappears with it.
    try {
        Transaction tx(target);
        CopyTable(db_, "KRMB", target);
        throw StoreError("stop");
    } catch (const StoreError&) {
    }
    QVERIFY(!target.TableExists("KRMB"));
}

void TestFolderDatabase::copyTableInsideOneFolder() {
    CopyTable(db_, "USER", db_, "tmpUSER");
    QCOMPARE(db_.RowCount("tmpUSER"), 5);
    QCOMPARE(db_.ReadTableDef("tmpUSER").indexes[0].name, QString("BYBOARD"));
    QVERIFY_THROWS_EXCEPTION(StoreError, CopyTable(db_, "USER", db_, "user"));
}

void TestFolderDatabase::copyAllTables() {
    FolderDatabase target(dir_.filePath("all"), FolderDatabase::Mode::Create);
    CopyAllTables(db_, target);
    QCOMPARE(target.ListTables(), db_.ListTables());
    QCOMPARE(target.RowCount("KRMB"), 3);
}

void TestFolderDatabase::copyWholeFolderDatabase() {
    const QString to = dir_.filePath("copy/User7.DB");
    {
        Transaction tx(db_);
        db_.Exec("DELETE FROM USER"); // not committed: not part of the copy
        CopyFolderDatabase(db_.Folder(), to);
    }
    FolderDatabase copy(to);
    QCOMPARE(copy.RowCount("USER"), 5);
    QCOMPARE(copy.ListTables(), db_.ListTables());
    QVERIFY(!QFileInfo::exists(to + "/tables.sqlite-journal"));
    QCOMPARE(QDir(to).entryList(QDir::Files), QStringList{"tables.sqlite"});
    // Databases hold PINs: new ones and copies are the owner's only.
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(to + "/tables.sqlite") & others, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(db_.FilePath()) & others, QFileDevice::Permissions());
    // An open database is not pulled away under its users.
    QVERIFY_THROWS_EXCEPTION(StoreError, CopyFolderDatabase(db_.Folder(), to));
    QCOMPARE(copy.RowCount("USER"), 5);
    // Copying over an existing database replaces it.
    copy.Close();
    db_.Exec("DELETE FROM USER WHERE KRMB = 1");
    CopyFolderDatabase(db_.Folder(), to);
    QCOMPARE(FolderDatabase(to).RowCount("USER"), 3);
}

void TestFolderDatabase::folderFoundWithoutRegardToCase() {
    const QString lower = dir_.filePath("data/user12.db");
    FolderDatabase created(lower, FolderDatabase::Mode::Create);
    created.CreateTable({"GLOBAL", {{"dbVers", FieldType::Short}}, {}, {}});
    FolderDatabase upper(dir_.filePath("DATA/User12.DB"));
    QVERIFY(upper.TableExists("Global.db"));
    QCOMPARE(upper.Folder(), lower);
}

void TestFolderDatabase::missingOrBrokenDatabaseRaises() {
    QVERIFY(!FolderDatabase::Exists(dir_.filePath("none")));
    QVERIFY_THROWS_EXCEPTION(StoreError, FolderDatabase(dir_.filePath("none")));
    QVERIFY(!QFileInfo::exists(dir_.filePath("none"))); // opening never creates
    QDir().mkpath(dir_.filePath("broken"));
    QFile f(dir_.filePath("broken/tables.sqlite"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    QVERIFY_THROWS_EXCEPTION(StoreError, FolderDatabase(dir_.filePath("broken")));
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             FolderDatabase(dir_.filePath("broken"), FolderDatabase::Mode::ReadOnly));
}

// A database held by a static object closes during static destruction; the process still ends normally.
void TestFolderDatabase::staticHolderExitsCleanly() {
    // Under valgrind a use of already-destroyed statics is an error even where it happens not to crash.
    const QString child = QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_staticdatabase");
#ifdef CORDAVO_SANITIZED
    const QString valgrind; // a sanitizer build checks this by itself and cannot run under valgrind
#else
    const QString valgrind = QStandardPaths::findExecutable("valgrind");
#endif
    QProcess p;
    if (valgrind.isEmpty())
        p.start(child, {dir_.filePath("held")});
    else
        p.start(valgrind, {"-q", "--error-exitcode=9", child, dir_.filePath("held")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFile::exists(dir_.filePath("held/tables.sqlite")));
}

QTEST_GUILESS_MAIN(TestFolderDatabase)
#include "tst_folderdatabase.moc"
