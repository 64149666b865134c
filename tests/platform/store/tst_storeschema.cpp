// The schema files, the table files the build makes from them, and row files.
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/store/StoreError.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace cordavo;

namespace {

QString SchemaDir() {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema");
}
QString ProgramData(const QString& sub) {
    return QStringLiteral(CORDAVO_PROGRAM_DIR "/") + sub;
}

// QVERIFY returns from this helper and not from the calling test, so a file that cannot be opened
// is recorded as a failure while the test runs on. The destructor of f closes the file, so the
// text is written out before the caller builds from it.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from its partner with the _data
// suffix, once for each row. The shipped databases are opened read-only or copied first, so the
// tests do not change what the build made and can run in any order.
class TestStoreSchema : public QObject {
    Q_OBJECT
private slots:
    void shippedFilesHoldEveryTableOfTheSchema_data();
    void shippedFilesHoldEveryTableOfTheSchema();
    void newNodeDatabaseHasTheInventoryFields_data();
    void newNodeDatabaseHasTheInventoryFields();
    void newDatabasesStartAtStructureVersion56();
    void conversionMetadataDescribesEveryNodeTable();
    void syntaxErrorsNameFileAndLine_data();
    void syntaxErrorsNameFileAndLine();
    void familiesExpand();
    void rowFilesFillTablesAndMergeDuplicates();
    void conflictingRowsFailWithFileAndLine();
    void rowFilesOfOneTableComeFromSeveralParts();
};

void TestStoreSchema::shippedFilesHoldEveryTableOfTheSchema_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("Data/Empty") << "Data/Empty" << QStringList{"node", "network"};
    QTest::newRow("Data") << "Data" << QStringList{"catalogue", "program"};
    QTest::newRow("DBUpd") << "DBUpd" << QStringList{"dbupd"};
}

void TestStoreSchema::shippedFilesHoldEveryTableOfTheSchema() {
    QFETCH(QString, folder);
    QFETCH(QStringList, kinds);
    const Schema schema = Schema::LoadFolder(SchemaDir());
    FolderDatabase db(ProgramData(folder), FolderDatabase::Mode::ReadOnly);
    const auto tables = schema.TablesIn(kinds);
    QVERIFY(!tables.isEmpty());
    // The loop below walks the tables of the schema alone, so the equal count is what shows that
    // the file holds no further ones.
    QCOMPARE(db.ListTables().size(), tables.size());
    for (const SchemaTable* t : tables) {
        const TableDef stored = db.ReadTableDef(t->def.name);
        // Type, size, key and indexes read back exactly as defined.
        QCOMPARE(stored.name, t->def.name);
        QCOMPARE(stored.fields, t->def.fields);
        QCOMPARE(stored.primaryKey, t->def.primaryKey);
        QCOMPARE(stored.indexes, t->def.indexes);
    }
}

void TestStoreSchema::newNodeDatabaseHasTheInventoryFields_data() {
    // A sample of the inventory per node table, in the spellings the callers use.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    // The first cell is passed to RecordSet as a table name, extension and mixed case included, so
    // opening it also tests that the lookup accepts the callers' spellings, such as User.DB for
    // the table USER.
    QTest::newRow("GLOBAL") << "GLOBAL.DB"
                            << QStringList{"QMX_VERS", "Pexon_Vers", "AMO_LANG",   "dbVers",
                                           "NETZ",     "NODE_NR",    "BRQ_CONFIG", "NUNP_ACTIVE",
                                           "DECT_SYS", "EMC5",       "PEXON_PW",   "Status"};
    QTest::newRow("KRMB") << "KRMB.db"
                          << QStringList{"KRMB",  "LTG",  "LTU",   "Slot", "SD24",           "TRANS_POW16",
                                         "LTG16", "ID24", "IBS24", "MAC",  "RESET_CHO_STAT", "Status"};
    QTest::newRow("USER") << "User.DB" << QStringList{"Rufnummer", "KRMB",          "PORT",   "Master",
                                                      "QMX_PIN",   "PT_CAP",        "IPUI_N", "DeregFlag",
                                                      "Eco_PPSC",  "Enhanced_PPSC", "Status"};
    QTest::newRow("BS") << "BS.DB" << QStringList{"KRMB", "Port", "PNAME", "Rufnummer", "SD", "CHANGED"};
    QTest::newRow("BRQNode") << "BRQNode.DB"
                             << QStringList{"NodeNr", "NodeName", "ExtShelf", "ShelfType", "ClockOutput"};
    QTest::newRow("STAT") << "STAT.DB" << QStringList{"BRQ_NR", "PORT", "FP_Stat9", "PWM", "LLU_STATE"};
    QTest::newRow("Frames") << "Frames.db" << QStringList{"LTU", "Part_No", "Frame_Type", "XGTXSHLF"};
    QTest::newRow("TR_GLB") << "TR_GLB.db" << QStringList{"BRQ", "TraceLevel", "StopTrigger_FollowUpCount"};
    QTest::newRow("TR_TF") << "TR_TF.DB" << QStringList{"BRQ", "Filter_Index", "TraceID_Number"};
    QTest::newRow("TR_SF") << "TR_SF.DB" << QStringList{"PosValAry_0_Type", "PosValAry_3_Value"};
    QTest::newRow("TR_STAT") << "TR_STAT.DB"
                             << QStringList{"Component", "Type", "Period", "Additional_Digits"};
    QTest::newRow("WABENet") << "WABENet.db" << QStringList{"CallNum", "DBNum", "Status"};
    QTest::newRow("NodeTab") << "NodeTab.db" << QStringList{"BRQ", "NodeCount"};
    QTest::newRow("NETGLOB") << "NETGLOB.DB" << QStringList{"NUMERIERUNG", "dbVers"};
    QTest::newRow("NETNODE") << "NetNode.db" << QStringList{"NodeName", "NodeCount", "NodeStatus"};
    QTest::newRow("QUER") << "Quer.DB" << QStringList{"FROM", "TO", "NUMBER", "NUMBERING", "VNAC"};
}

void TestStoreSchema::newNodeDatabaseHasTheInventoryFields() {
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QTemporaryDir dir;
    const QString node = dir.filePath("Data/User1.DB");
    // Works on a copy because the database is not opened read-only here. The temporary directory
    // starts empty, so the copy has to create the Data folder on the way to User1.DB as well.
    CopyFolderDatabase(ProgramData("Data/Empty"), node);
    FolderDatabase db(node);
    // Sixteen is the number of rows in the data function above, one per table of the node and
    // network kinds. A new table of these kinds needs this number raised and, to have its fields
    // sampled, a row of its own.
    QCOMPARE(db.ListTables().size(), 16);
    RecordSet rs(db, table);
    rs.Open();
    for (const QString& f : fields)
        QVERIFY2(rs.FindField(f).IsValid(), qPrintable(table + " " + f));
}

void TestStoreSchema::newDatabasesStartAtStructureVersion56() {
    FolderDatabase db(ProgramData("Data/Empty"), FolderDatabase::Mode::ReadOnly);
    for (const char* table : {"GLOBAL", "NETGLOB"}) {
        RecordSet rs(db, table);
        rs.Open();
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.FieldByName("dbVers").AsInteger(), 56);
    }
}

// Checks the three metadata tables against the schema: Tabels has a row for each table, Fields the
// columns in order, Types the conversion rule of each field. Tbl is the number that links a Fields
// row to its Tabels row.
void TestStoreSchema::conversionMetadataDescribesEveryNodeTable() {
    const Schema schema = Schema::LoadFolder(SchemaDir());
    FolderDatabase db(ProgramData("DBUpd"), FolderDatabase::Mode::ReadOnly);
    const auto tables = schema.TablesIn({"node", "network"});
    QCOMPARE(db.RowCount("Tabels"), qint64(tables.size()));
    for (const SchemaTable* t : tables) {
        const qint64 tbl =
            db.QueryValue("SELECT Tbl FROM Tabels WHERE Tbl_Name = ?", {t->def.name}).toLongLong();
        QVERIFY2(tbl > 0, qPrintable(t->def.name));
        // The loop below compares row by row with the schema's field list, so the rows are taken
        // in the order they were inserted.
        Query q(db, "SELECT FieldName, DataType, Size FROM Fields WHERE tbl = ? ORDER BY rowid");
        q.SetParams({tbl});
        q.Open();
        QCOMPARE(q.RecordCount(), int(t->def.fields.size()));
        for (const FieldDef& f : t->def.fields) {
            QCOMPARE(q.FieldByName("FieldName").AsString(), f.name);
            QCOMPARE(q.FieldByName("DataType").AsString(), ConversionTypeName(f.type));
            QCOMPARE(q.FieldByName("Size").AsInteger(), qint64(f.size));
            q.Next();
        }
    }
    QCOMPARE(db.QueryValue("SELECT DataType FROM Fields f JOIN Tabels t ON t.Tbl = f.tbl WHERE Tbl_Name = "
                           "'USER' AND FieldName = 'Rufnummer'")
                 .toString(),
             QString("ftString"));
    // Defaults of added fields, and one type rule per field.
    QCOMPARE(db.QueryValue("SELECT \"Default\" FROM Fields f JOIN Tabels t ON t.Tbl = f.tbl WHERE Tbl_Name = "
                           "'GLOBAL' AND FieldName = 'FP_FREQ'")
                 .toString(),
             QString("1023"));
    qint64 fieldCount = 0;
    for (const SchemaTable* t : tables)
        fieldCount += t->def.fields.size();
    QCOMPARE(db.RowCount("Types"), fieldCount);
    // Types names its table with the extension, USER.db, where Tabels has the bare name USER. The
    // query joins type and length with a blank, so a string field of length 24 reads ftString 24.
    QCOMPARE(db.QueryValue("SELECT NewDataType || ' ' || FieldLength FROM Types WHERE Tabelle = 'USER.db' AND "
                           "Feld = 'Rufnummer'")
                 .toString(),
             QString("ftString 24"));
}

void TestStoreSchema::syntaxErrorsNameFileAndLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown type") << "table T in node\n  A Varchar 3\nend\n"
                                  << "x.schema:2";
    QTest::newRow("missing size") << "table T in node\n  A Alpha\nend\n"
                                  << "x.schema:2";
    QTest::newRow("unknown kind") << "table T in attic\n  A Short\nend\n"
                                  << "x.schema:1";
    QTest::newRow("twice") << "table T in node\n  A Short\n  a Long\nend\n"
                           << "x.schema:3";
    QTest::newRow("index field") << "table T in node\n  A Short\n  index I B\nend\n"
                                 << "x.schema:3";
    QTest::newRow("bad name") << "table T in node\n  A\"B Short\nend\n"
                              << "x.schema:2";
    // The end of the text is no line to point at, so this row expects the missing word instead of
    // a file and number.
    QTest::newRow("no end") << "table T in node\n  A Short\n"
                            << "no \"end\"";
    QTest::newRow("outside") << "  A Short\n"
                             << "x.schema:1";
}

void TestStoreSchema::syntaxErrorsNameFileAndLine() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Schema schema;
    try {
        schema.Parse(text, "x.schema");
        QFAIL("no error");
    } catch (const StoreError& e) {
        QVERIFY2(e.Message().contains(expected), qPrintable(e.Message()));
    }
}

void TestStoreSchema::familiesExpand() {
    Schema schema;
    // The braces stand for the whole numbers 0 to 3, giving PosValAry_0_Type to PosValAry_3_Type.
    // With K in front that makes five fields, so the last one has index 4.
    schema.Parse("table T in node\n  K Short key\n  PosValAry_{0..3}_Type Alpha 1\nend\n", "x.schema");
    // Find gets the name in another case and with an extension and must still return T. The
    // reference points into schema, which has to outlive it.
    const TableDef& def = schema.Find("t.db")->def;
    QCOMPARE(def.fields.size(), 5);
    QCOMPARE(def.fields[4].name, QString("PosValAry_3_Type"));
    QCOMPARE(def.primaryKey, QStringList{"K"});
}

void TestStoreSchema::rowFilesFillTablesAndMergeDuplicates() {
    QTemporaryDir dir;
    Schema schema;
    schema.Parse("table LANG in program\n  Deutsch Alpha 100 key\n  Englisch Alpha 100\nend\n", "x.schema");
    QDir().mkpath(dir.filePath("rows"));
    // Three rows follow the header: the line starting with # is a comment, while a # after a
    // backslash begins a key. An escaped t becomes a tab inside the key, an escaped n a line break
    // inside the value, and the empty cell of #Nummer must read back as null.
    WriteText(dir.filePath("rows/LANG.tsv"), "Deutsch\tEnglisch\n# comment\nAbbrechen\tCancel\n"
                                             "Zeile\\tmit Tab\tLine\\nbreak\n\\#Nummer\t\n");
    // The same row as in LANG.tsv with the columns swapped and CRLF line ends: columns go by the
    // header, the carriage return is not part of the value, and an equal row is merged.
    WriteText(dir.filePath("rows/LANG.boards.tsv"), "Englisch\tDeutsch\r\nCancel\tAbbrechen\r\n");
    BuildFolderDatabase(schema, {"program"}, dir.filePath("rows"), dir.filePath("Data"));
    FolderDatabase db(dir.filePath("Data"));
    RecordSet rs(db, "LANG");
    rs.Open();
    QCOMPARE(rs.RecordCount(), 3);
    QVERIFY(rs.FindKey({"Zeile\tmit Tab"}));
    QCOMPARE(rs.FieldByName("Englisch").AsString(), QString("Line\nbreak"));
    QVERIFY(rs.FindKey({"#Nummer"}));
    QVERIFY(rs.FieldByName("Englisch").IsNull());
}

void TestStoreSchema::conflictingRowsFailWithFileAndLine() {
    QTemporaryDir dir;
    Schema schema;
    schema.Parse("table LANG in program\n  Deutsch Alpha 100 key\n  Englisch Alpha 100\nend\n", "x.schema");
    QDir().mkpath(dir.filePath("rows"));
    WriteText(dir.filePath("rows/LANG.a.tsv"), "Deutsch\tEnglisch\nAbbrechen\tCancel\n");
    WriteText(dir.filePath("rows/LANG.b.tsv"), "Deutsch\tEnglisch\nJa\tYes\nAbbrechen\tAbort\n");
    try {
        BuildFolderDatabase(schema, {"program"}, dir.filePath("rows"), dir.filePath("Data"));
        QFAIL("no error");
    } catch (const StoreError& e) {
        QVERIFY2(e.Message().contains("LANG.b.tsv:3"), qPrintable(e.Message()));
    }
    // Nothing half-built is left behind.
    QVERIFY(!FolderDatabase::Exists(dir.filePath("Data")));
}

void TestStoreSchema::rowFilesOfOneTableComeFromSeveralParts() {
    QTemporaryDir dir;
    // Of these names, LANGX.tsv and NODES.tsv belong to other tables and LANG.txt has the wrong
    // extension. lang.z.tsv counts because the table name is matched without regard to case.
    for (const char* name : {"LANG.tsv", "LANG.a.tsv", "lang.z.tsv", "LANGX.tsv", "NODES.tsv", "LANG.txt"})
        WriteText(dir.filePath(name), "x\n");
    QStringList files = RowFilesOf(dir.path(), "LANG");
    for (QString& f : files)
        f = QFileInfo(f).fileName();
    // The comparison includes the order: LANG.a.tsv precedes LANG.tsv because a sorts before t.
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(files, (QStringList{"LANG.a.tsv", "LANG.tsv", "lang.z.tsv"}));
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStoreSchema)
#include "tst_storeschema.moc"
