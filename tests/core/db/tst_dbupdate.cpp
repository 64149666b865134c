// Converting node and network databases of older structure versions: fields added with their defaults,
// missing tables added, field types changed, the data migration steps, and all or nothing on any failure
// (the original folder unchanged and unstamped, the message naming node and step, the other nodes converted).
#include "core/base/MainSession.h"
#include "core/db/DbSelect.h"
#include "core/db/DbUpdate.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"
#include "support/FolderSnapshot.h"
#include "support/ForbiddenUserInterface.h"
#include "support/NodeStoreFixture.h"
#include "support/OlderStructure.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The structure description comes from the source tree that CORDAVO_SOURCE_DIR names at build
// time, so the older folders built from it follow the schema files in that tree.
const Schema& schema() {
    return SourceSchema(QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema"));
}

// An older node n in the store of fx, with its catalogue row and user.dat.
void addOlderNode(NodeStoreFixture& fx, int n, const QString& name, const OlderStructure& older) {
    // A node folder holds both table groups, node and network. The network test builds its own
    // folder from the network group alone.
    BuildOlderFolder(schema(), {"node", "network"}, older, fx.NodeDir(n));
    // The first line of user.dat repeats the name that goes into the catalogue row, so the folder
    // and the catalogue agree on it.
    TestEnvironment::WriteFile(fx.NodeDir(n) + "/user.dat",
                               (name + "\n \nDatenbank wurde neu angelegt\n").toUtf8());
    fx.AddCatalogueRow(n, name);
}

// The rows of every table of a node, as text.
QStringList dump(const QString& folder) {
    // Opened read-only, so taking a dump between two conversions cannot itself alter what is
    // compared.
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    QStringList out;
    for (const QString& table : db.ListTables()) {
        const TableDef def = db.ReadTableDef(table);
        QStringList cols;
        // Type and size go into the text beside the values, so a run that changes a column but
        // keeps its contents still shows as a difference.
        for (const FieldDef& f : def.fields)
            cols << QuoteIdentifier(f.name) + ":" + FieldTypeName(f.type) + QString::number(f.size);
        out << table + " " + cols.join(",");
        // SQL promises no row order without ORDER BY. Sorting by rowid makes two dumps comparable
        // and also shows rows that were rewritten in another order.
        Query q(db, QString("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(table)));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values << q.Fields(i).AsString();
            out << values.join("|");
        }
    }
    return out;
}

// Tables whose stored definition differs from the one the store writes for a table created whole with the
// same fields, key and indexes (a field added in place must leave no trace such as a default).
QStringList tablesNotAsCreated(const QString& folder) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    QTemporaryDir scratchDir;
    // Declared after scratchDir, so this database is closed before the temporary directory under
    // it is removed.
    FolderDatabase scratch(scratchDir.path(), FolderDatabase::Mode::Create);
    // Filtering on tbl_name takes in the table and its indexes together. SQLite keeps no SQL text
    // for the indexes it creates by itself for keys, hence the NULL filter. The inner sorting
    // gives both databases the same sequence of definitions, whatever order they were created in.
    const QString sql =
        "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE tbl_name = ? "
        "AND sql IS NOT NULL ORDER BY type, name)";
    QStringList differ;
    for (const QString& table : db.ListTables()) {
        // The definition is read into a TableDef and written out anew. Whatever the stored SQL
        // holds beyond what a TableDef carries is lost on that way and shows as a difference in
        // the next line.
        scratch.CreateTable(db.ReadTableDef(table));
        if (db.QueryValue(sql, {table}) != scratch.QueryValue(sql, {table})) differ << table;
    }
    return differ;
}

// True if a conversion left something behind in either of two places: a directory directly in the
// data folder with ".bak-" in its name, or the staging folder DBUpd/Tmp in the work directory. The
// tests ask this after successful and after failed conversions, since both have to clear up.
bool leftoversIn(const NodeStoreFixture& fx) {
    const QStringList data = QDir(fx.DataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : data)
        if (d.contains(".bak-")) return true;
    return QFileInfo::exists(fx.WorkDirectory() + "DBUpd/Tmp");
}

// Converts node n of the store with nobody watching.
DbUpdateResult convert(const NodeStoreFixture& fx, int n, const QString& name) {
    // The watch is built on the feedback object, so the feedback is declared first and outlives
    // it. No progress handlers are set, and any boxes are dropped with the watch; the caller sees
    // only the returned result.
    Feedback fb;
    RunWatch watch(fb);
    return UpdateNodeDatabase(Program().Profile(), fx.NodeDir(n), n, name, watch);
}

// Fails the named step of one node.
struct FailAt {
    // The node is given by its folder-style name such as USER1, not by its catalogue name. The
    // hook copies both strings, because the arguments may be temporaries while the hook stays
    // installed after the constructor returns.
    FailAt(const QString& node, const QString& step) {
        SetConversionStepHook([node, step](const QString& n, const QString& s) {
            // Both names must match, so when one opening converts the whole store, the other nodes
            // pass through the same step undisturbed.
            if (n == node && s == step) throw StoreError("injected failure");
        });
    }
    // The hook is global to the process. Clearing it here also covers a test function that returns
    // early on a failed check.
    ~FailAt() { SetConversionStepHook({}); }
};

// A second running copy that holds the lock of a node.
class LockHolder {
public:
    explicit LockHolder(const QString& folder) {
        process_.start(QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_globallock"), {});
        process_.waitForStarted(10000);
        process_.write(("open " + folder + "\n").toUtf8());
        // Data may arrive in pieces, so the loop waits until a whole line is buffered. Ten seconds
        // without data end it; the answer is then empty or cut short, and the caller's comparison
        // fails instead of the test hanging.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000)) break;
        answer_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    // The child keeps its lock until it is told to exit here, so the object must stay in scope for
    // as long as the node has to count as held. A child that does not end within ten seconds is
    // killed.
    ~LockHolder() {
        process_.write("exit\n");
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    QString Answer() const { return answer_; }

private:
    QProcess process_;
    QString answer_;
};

} // namespace

// Each test builds its own store with older nodes, puts in rows that the data steps should change
// or leave alone, and converts. Some call the conversion directly, others reach it by opening a
// node or loading a network. The checks then read the folder itself, not just the returned result.
// Slots ending in _data supply the rows for the test of the same name.
class TestDbUpdate : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void version0NodeConvertsToTheCurrentStructure();
    void version55NodeKeepsItsBaseStationData();
    void secondRunChangesNothing();
    void deletedMarkFollowsTheNumberAsRead_data();
    void deletedMarkFollowsTheNumberAsRead();
    void injectedFailureLeavesTheOriginal_data();
    void injectedFailureLeavesTheOriginal();
    void unconvertibleValueConvertsNoTable();
    void nodeHeldByAnotherCopyIsNotConverted();
    void networkAndItsMembersConvert();
    void openingAnOlderNodeConvertsAndOpensIt();
    void conversionReportsThroughItsWatch_data();
    void conversionReportsThroughItsWatch();
};

// Qt Test calls this after each test function and each data row, failed ones included. The current
// node and the step hook outlive the test's local fixture, so without this reset the next test
// could start with a node whose folder belonged to the previous store.
void TestDbUpdate::cleanup() {
    SetCurrentNode(nullptr);
    SetConversionStepHook({});
}

void TestDbUpdate::version0NodeConvertsToTheCurrentStructure() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Alt", NodeStructure(0));
    // NODE_NR 12 has to come back as text and as the one row of BRQNode. PEXON_VERS 2 has to come
    // back as 3.
    fx.ExecIn(1, "UPDATE GLOBAL SET NODE_NR = 12, PEXON_VERS = 2, Which36 = 1, QMX_VERS = 7");
    // Three cases for the own node number: an empty string, NULL and a number already set. Only
    // the empty string is replaced by 12; NULL stays blank and 5 is kept.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, BRQ_OWN_NODE_ID) VALUES (1, ''), (2, NULL), (3, '5')");
    // The first row has a status to keep beside the mark, the second is an ordinary number, the
    // third has no status at all. The 999 checks that PT_CAP keeps its value through the type
    // change.
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, Status, PT_CAP) VALUES ('-5', 1, 999), ('100', 1, 0), "
                 "('-7', NULL, NULL)");

    const DbUpdateResult result = convert(fx, 1, "Alt");
    QVERIFY2(result.ok, qPrintable(result.message));

    QCOMPARE(StructureVersionOf(fx.NodeDir(1)), Program().Profile().DbStructureVersion);
    // Added fields get their defaults, or stay blank.
    QCOMPARE(fx.ValueIn(1, "SELECT FP_FREQ FROM GLOBAL").toInt(), 1023);
    QCOMPARE(fx.ValueIn(1, "SELECT STORECALL FROM GLOBAL").toInt(), 0);
    QVERIFY(fx.ValueIn(1, "SELECT Eco_Mode IS NULL FROM GLOBAL").toBool());
    // Field types of the current structure, values kept.
    FolderDatabase node(fx.NodeDir(1), FolderDatabase::Mode::ReadOnly);
    QCOMPARE(node.ReadTableDef("GLOBAL").Field("NODE_NR")->type, FieldType::Alpha);
    QCOMPARE(fx.ValueIn(1, "SELECT NODE_NR FROM GLOBAL").toString(), QString("12"));
    QCOMPARE(fx.ValueIn(1, "SELECT PT_CAP FROM USER WHERE Rufnummer = '-5'").toString(), QString("999"));
    // Missing tables come from the templates, the sort index is there.
    QVERIFY(node.TableExists("WABENet"));
    QCOMPARE(node.ReadTableDef("BS").primaryKey, (QStringList{"KRMB", "Port"}));
    QCOMPARE(node.ReadTableDef("USER").indexes.value(0).name, QString("SORTBRQPORTMASTER"));
    // Base-station port model.
    QCOMPARE(fx.ValueIn(1, "SELECT BS_PORTS FROM GLOBAL").toInt(), 450);
    // Three boards with ports 0 to 15 each make 3 * 16 = 48 rows. The board rows must agree with
    // that: SD1 and SD16 set, SD17 blank.
    QCOMPARE(fx.ValueIn(1, "SELECT count(*) FROM BS WHERE SD = 1 AND Port BETWEEN 0 AND 15").toInt(), 48);
    QCOMPARE(fx.ValueIn(1, "SELECT count(*) FROM KRMB WHERE SD1 = 1 AND SD16 = 1 AND SD17 IS NULL").toInt(),
             3);
    QCOMPARE(fx.ValueIn(1, "SELECT PEXON_VERS FROM GLOBAL").toInt(), 3);
    // The own node row, and the boards without an own node number get it.
    QCOMPARE(fx.ValueIn(1, "SELECT group_concat(NodeNr) FROM BRQNode").toString(), QString("12"));
    QCOMPARE(fx.ValueIn(1, "SELECT group_concat(KRMB || '=' || coalesce(BRQ_OWN_NODE_ID, 'blank')) FROM KRMB")
                 .toString(),
             QString("1=12,2=blank,3=5"));
    // Deleted subscribers carry bit 14.
    QCOMPARE(fx.ValueIn(1, "SELECT group_concat(x) FROM (SELECT Rufnummer || '=' || Status AS x FROM USER "
                           "ORDER BY Rufnummer)")
                 .toString(),
             QString("-5=16385,-7=16384,100=1"));
    // The log of added fields, and nothing left in the staging area or beside the folder.
    FolderDatabase meta(fx.WorkDirectory() + "DBUpd", FolderDatabase::Mode::ReadOnly);
    // A count of exactly 1 also catches a field that is logged twice.
    QCOMPARE(meta.QueryValue("SELECT count(*) FROM UpdateFields WHERE Node = 'USER1' AND Tbl = 'GLOBAL' AND "
                             "Field = 'dbVers'")
                 .toInt(),
             1);
    QVERIFY(!leftoversIn(fx));
    QVERIFY(FileExists(fx.NodeDir(1) + "/user.dat"));
    QCOMPARE(tablesNotAsCreated(fx.NodeDir(1)), QStringList());
}

void TestDbUpdate::version55NodeKeepsItsBaseStationData() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Alt", NodeStructure(55));
    // PEXON_VERS and Which36 are the same as in the version 0 test, where PEXON_VERS became 3.
    // Here it must stay 2, because BS_PORTS already exists in this structure. The value 3600
    // differs from the 450 set there, so an overwrite would show.
    fx.ExecIn(1, "UPDATE GLOBAL SET BS_PORTS = 3600, PEXON_VERS = 2, Which36 = 1, NODE_NR = '*'");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, SD1) VALUES (1, 0)");
    // A single port with SD 0 is the probe: filling in the port model again would raise the count
    // above 1 or set SD1 on the board.
    fx.ExecIn(1, "INSERT INTO BS (KRMB, Port, SD) VALUES (1, 3, 0)");
    const DbUpdateResult result = convert(fx, 1, "Alt");
    QVERIFY2(result.ok, qPrintable(result.message));
    // BS_PORTS and dbVers were there: their steps leave the node alone.
    QCOMPARE(fx.ValueIn(1, "SELECT BS_PORTS FROM GLOBAL").toInt(), 3600);
    QCOMPARE(fx.ValueIn(1, "SELECT SD1 FROM KRMB").toInt(), 0);
    QCOMPARE(fx.ValueIn(1, "SELECT count(*) FROM BS").toInt(), 1);
    QCOMPARE(fx.ValueIn(1, "SELECT PEXON_VERS FROM GLOBAL").toInt(), 2);
    // A node number that is no number names no own node row.
    QCOMPARE(fx.ValueIn(1, "SELECT count(*) FROM BRQNode").toInt(), 0);
    // Fields added to the rows in place: their defaults in every row, or blank.
    QCOMPARE(fx.ValueIn(1, "SELECT FP_FREQ FROM GLOBAL").toInt(), 1023);
    // The count of 1 is the single board inserted above, so the added field is blank in every row
    // of the table.
    QCOMPARE(fx.ValueIn(1, "SELECT count(*) FROM KRMB WHERE ISS_Triggers IS NULL").toInt(), 1);
    FolderDatabase node(fx.NodeDir(1), FolderDatabase::Mode::ReadOnly);
    QVERIFY(node.ReadTableDef("USER").Field("Enhanced_PPSC"));
    QCOMPARE(StructureVersionOf(fx.NodeDir(1)), Program().Profile().DbStructureVersion);
    QCOMPARE(tablesNotAsCreated(fx.NodeDir(1)), QStringList());
}

void TestDbUpdate::secondRunChangesNothing() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Alt", NodeStructure(0));
    fx.ExecIn(1, "UPDATE GLOBAL SET NODE_NR = 4");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB) VALUES (1), (2)");
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, Status) VALUES ('-5', 1)");
    QVERIFY(convert(fx, 1, "Alt").ok);
    // The dump is taken after the first conversion, so the comparison covers the second run alone.
    // Repeated data steps would show in it, for example as another BRQNode row for number 4.
    const QStringList first = dump(fx.NodeDir(1));
    QVERIFY(convert(fx, 1, "Alt").ok);
    QCOMPARE(dump(fx.NodeDir(1)), first);
}

// A call number that reads as a negative number marks its subscriber deleted (bit 14), found through the
// key: signs, blanks in front and numbers that are no numbers.
void TestDbUpdate::deletedMarkFollowsTheNumberAsRead_data() {
    QTest::addColumn<QString>("number");
    // The status is a QVariant so that a row can bind NULL as well as a number.
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<int>("expected");
    QTest::newRow("negative") << "-5" << QVariant(1) << (1 | 16384);
    QTest::newRow("negative, blank status") << "-7" << QVariant() << 16384;
    QTest::newRow("blank before the sign") << " -8" << QVariant(2) << (2 | 16384);
    // The bit is set, not added: 16385 stays 16385, where an addition would give 32769.
    QTest::newRow("already marked") << "-9" << QVariant(16385) << 16385;
    QTest::newRow("positive") << "100" << QVariant(1) << 1;
    // A leading minus alone does not mark a subscriber; the text has to read as a number below
    // zero. The next row shows the same for -0, which is zero.
    QTest::newRow("sign without digits") << "-x" << QVariant(1) << 1;
    QTest::newRow("minus zero") << "-0" << QVariant(1) << 1;
    QTest::newRow("plus") << "+5" << QVariant(1) << 1;
}

void TestDbUpdate::deletedMarkFollowsTheNumberAsRead() {
    QFETCH(QString, number);
    QFETCH(QVariant, status);
    QFETCH(int, expected);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Alt", NodeStructure(55));
    // The second subscriber is a control: a mark that hit more than the intended row would change
    // its status too.
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, Status) VALUES (?, ?), ('200', 1)", {number, status});
    QVERIFY(convert(fx, 1, "Alt").ok);
    // The row is looked up by the very text that went in, so this also shows that the call number
    // itself, including the blank in " -8", was not rewritten.
    QCOMPARE(fx.ValueIn(1, "SELECT Status FROM USER WHERE Rufnummer = ?", {number}).toInt(), expected);
    QCOMPARE(fx.ValueIn(1, "SELECT Status FROM USER WHERE Rufnummer = '200'").toInt(), 1);
}

void TestDbUpdate::injectedFailureLeavesTheOriginal_data() {
    // "step" is the name handed to the hook, "named" the text that must follow the failing node's
    // name in the message.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("named");
    QTest::newRow("structure")
        << "structure:USER"
        << "Aktualisierung der Datenbankstruktur fehlgeschlagen!\nUSER1 (Eins): Tabelle USER";
    QTest::newRow("types") << "types"
                           << "Aktualisierung der Datenbankstruktur fehlgeschlagen!\nUSER1 (Eins): Feldtypen";
    // This row also pins the end of the message: the data step's own name and the text of the
    // exception thrown by FailAt.
    QTest::newRow("data step") << "data:AddOwnNodeNumber"
                               << "Aktualisierung der Daten fehlgeschlagen!\nUSER1 (Eins): Datenschritte\n"
                                  "AddOwnNodeNumber: injected failure";
    // Fails at the point where the converted copy is to take the place of the node's folder, which
    // must still be the old one afterwards.
    QTest::newRow("swap")
        << "swap"
        << "Die konvertierte Datenbank konnte nicht übernommen werden!\nUSER1 (Eins): Austausch";
}

void TestDbUpdate::injectedFailureLeavesTheOriginal() {
    QFETCH(QString, step);
    QFETCH(QString, named);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Eins", NodeStructure(0));
    addOlderNode(fx, 2, "Zwei", NodeStructure(55));
    fx.ExecIn(1, "UPDATE GLOBAL SET NODE_NR = 4");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB) VALUES (1)");
    fx.ExecIn(1, "INSERT INTO USER (Rufnummer, Status) VALUES ('-5', 1)");
    // Taken after the rows are in and before the hook is set, so any difference later comes from
    // the failed conversion.
    const QMap<QString, QByteArray> before = FolderSnapshot(fx.NodeDir(1));
    FailAt fail("USER1", step);

    // The opening converts every node of the store; the failing one stays as it was.
    QVERIFY(OpenNodeDatabase("Zwei"));
    QCOMPARE(FolderSnapshot(fx.NodeDir(1)), before);
    QCOMPARE(StructureVersionOf(fx.NodeDir(1)), 0);
    QCOMPARE(StructureVersionOf(fx.NodeDir(2)), Program().Profile().DbStructureVersion);
    // One failing node gives one message, although the opening went through both nodes and
    // succeeded for Zwei.
    QCOMPARE(ui.Messages().size(), 1);
    // Only the beginning is compared, because most rows do not state the detail that follows the
    // step.
    QVERIFY2(ui.Texts().value(0).startsWith("Fehler bei Update/Konvertierung:\nEins\n" + named),
             qPrintable(ui.Texts().value(0)));
    QVERIFY(!leftoversIn(fx));
    // The failed node itself is not opened, says why each time it is chosen and leaves Zwei current.
    ui.Clear();
    QVERIFY(!OpenNodeDatabase("Eins"));
    QCOMPARE(OpenNodePath(), fx.NodeDir(2));
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(FolderSnapshot(fx.NodeDir(1)), before);
    // Other openings do not tell it again.
    ui.Clear();
    QVERIFY(OpenNodeDatabase("Zwei"));
    QVERIFY(ui.Messages().isEmpty());
}

void TestDbUpdate::unconvertibleValueConvertsNoTable() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    OlderStructure older = NodeStructure(0);
    // Overrides the type of one field: LTG is text in this older node, so it can hold a value that
    // the current field type does not accept.
    older.olderTypes["KRMB"] = QList<FieldDef>{{"LTG", FieldType::Alpha, 4, false}};
    addOlderNode(fx, 1, "Alt", older);
    // The first value converts and the second does not, so the failure comes with a convertible
    // row in the same table. Nothing of that row may reach the original.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, LTG) VALUES (1, '7'), (2, 'x7')");
    const QMap<QString, QByteArray> before = FolderSnapshot(fx.NodeDir(1));
    const DbUpdateResult result = convert(fx, 1, "Alt");
    QVERIFY(!result.ok);
    QCOMPARE(result.node, QString("USER1"));
    QCOMPARE(result.step, QString("Feldtypen"));
    // The message has to lead the user to the value at fault, so it must name both the field and
    // its content.
    QVERIFY2(result.message.contains("LTG") && result.message.contains("x7"), qPrintable(result.message));
    QCOMPARE(FolderSnapshot(fx.NodeDir(1)), before);
    FolderDatabase node(fx.NodeDir(1), FolderDatabase::Mode::ReadOnly);
    QVERIFY(!node.TableExists("tmpKRMB"));
    QVERIFY(!leftoversIn(fx));
}

void TestDbUpdate::nodeHeldByAnotherCopyIsNotConverted() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Alt", NodeStructure(55));
    LockHolder other(fx.NodeDir(1));
    // Reading the child's answer before going on makes sure that the lock is held when the node is
    // opened below.
    QCOMPARE(other.Answer(), QString("open 1 0"));
    const QMap<QString, QByteArray> before = FolderSnapshot(fx.NodeDir(1));
    QVERIFY(!OpenNodeDatabase("Alt"));
    QCOMPARE(ui.Texts(),
             QStringList{"Diese Datenbank ist zurzeit in einer anderen Applikation geöffnet:\nAlt"});
    QCOMPARE(FolderSnapshot(fx.NodeDir(1)), before);
    QCOMPARE(StructureVersionOf(fx.NodeDir(1)), 55);
}

void TestDbUpdate::networkAndItsMembersConvert() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Eins", NodeStructure(55));
    addOlderNode(fx, 2, "Zwei", NodeStructure(55));
    const QString net = fx.DataDir() + "Net1.DB";
    // Only the network tables are built, so the check at the end can tell whether the conversion
    // added node tables such as GLOBAL.
    BuildOlderFolder(schema(), {"network"}, NetworkStructure(55), net);
    {
        // The inner block closes this writing connection before the network folder is converted.
        FolderDatabase db(net);
        // The names are the catalogue names of the two nodes built above. Loading the network has
        // to convert these members along with the network itself.
        db.Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Eins', 1), ('Zwei', 2)");
        // FROM and TO are SQL keywords, so the column names need the quotes.
        db.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER) VALUES (1, 2, '77')");
    }
    TestEnvironment::WriteFile(net + "/net.dat", "Netz\n");
    Feedback fb;
    RunWatch watch(fb);
    const DbUpdateResult result = LoadNetNodes(Program().Profile(), net, 1, "Netz", watch);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(StructureVersionOf(fx.NodeDir(1)), Program().Profile().DbStructureVersion);
    QCOMPARE(StructureVersionOf(fx.NodeDir(2)), Program().Profile().DbStructureVersion);
    // A network keeps its structure version in NETGLOB, so the table has to be named here, unlike
    // for a node.
    QCOMPARE(StructureVersionOf(net, "NETGLOB"), Program().Profile().DbStructureVersion);
    FolderDatabase db(net, FolderDatabase::Mode::ReadOnly);
    QVERIFY(db.ReadTableDef("NETNODE").Field("NodeStatus"));
    // One query checks two things: the added field VNAC is blank, and the row entered before the
    // conversion still has its number.
    QCOMPARE(db.QueryValue("SELECT NUMBER FROM QUER WHERE VNAC IS NULL").toString(), QString("77"));
    QVERIFY(!db.TableExists("GLOBAL")); // a network gets no missing tables
    QVERIFY(FileExists(net + "/net.dat"));
    QVERIFY(!leftoversIn(fx));
}

void TestDbUpdate::openingAnOlderNodeConvertsAndOpensIt() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    addOlderNode(fx, 1, "Alt", NodeStructure(55));
    fx.ExecIn(1, "UPDATE GLOBAL SET QMX_VERS = 7");
    // The 300 has to come back as 216 below, so the opening also corrects values in rows and does
    // not stop at the table structure.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Comm_Anz) VALUES (1, 300)");
    // With the index removed first, finding it below proves that the opening created it. The
    // temporary database object is closed at the end of this statement, before the node is opened.
    FolderDatabase(fx.NodeDir(1)).DropIndex("USER", "SORTBRQPORTMASTER");
    QVERIFY(OpenNodeDatabase("Alt"));
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
    QVERIFY(!OpenNodeReadOnly());
    QCOMPARE(StructureVersionOf(fx.NodeDir(1)), Program().Profile().DbStructureVersion);
    QCOMPARE(fx.ValueIn(1, "SELECT Comm_Anz FROM KRMB").toInt(), 216);
    FolderDatabase node(fx.NodeDir(1), FolderDatabase::Mode::ReadOnly);
    QCOMPARE(node.ReadTableDef("USER").indexes.value(0).name, QString("SORTBRQPORTMASTER"));
}

// Without a window the conversion talks to nobody: its progress, the VLV hint and its failure reach only
// what its caller handed in.
void TestDbUpdate::conversionReportsThroughItsWatch_data() {
    QTest::addColumn<QString>("failAt");
    QTest::newRow("converted: the hint in its box") << QString();
    QTest::newRow("failed: the result names the step") << "types";
}

void TestDbUpdate::conversionReportsThroughItsWatch() {
    QFETCH(QString, failAt);
    NodeStoreFixture fx;
    // Used in place of the scripted interface of the other tests: it collects any call made to it,
    // and the test requires that there are none.
    ForbiddenUserInterface forbidden;
    addOlderNode(fx, 1, "Alt", NodeStructure(55));
    // Prepares the state in which the VLV hint is due: the VLV fields are blank while COS1 has a
    // value.
    fx.ExecIn(1, "UPDATE GLOBAL SET COS1 = '5', QMX_VERS = 7, BRQ_CONFIG = 1, VLV_COS = NULL, VLV_LCOSS = "
                 "NULL, VLV_LCOSD = NULL, VLV_WABE = NULL, VLV_VBZ = NULL");
    // For the successful row the step name is empty and matches none of the conversion's steps, so
    // the hook is installed but the run goes through.
    FailAt fail("USER1", failAt);
    Feedback fb;
    RunWatch watch(fb);
    QStringList progress;
    // All three handlers write to one list, so the comparison below covers the order of the calls
    // as well as their values. They have to be set before the conversion starts.
    watch.OnBeginProgress = [&progress](const QString& caption, const QString&, int maximum) {
        progress << caption + " /" + QString::number(maximum);
    };
    watch.OnProgress = [&progress](int value, const QString&) { progress << QString::number(value); };
    watch.OnEndProgress = [&progress] { progress << "end"; };

    const DbUpdateResult result = UpdateNodeDatabase(Program().Profile(), fx.NodeDir(1), 1, "Alt", watch);
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join("\n")));
    // The hint is expected among the boxes of the watch; it must not turn up as a notice in the
    // feedback too.
    QVERIFY(fb.Notices().isEmpty());
    QCOMPARE(result.ok, failAt.isEmpty());
    if (failAt.isEmpty()) {
        QCOMPARE(progress, QStringList({"Aktualisiere User Knoten - Alt /3", "1", "2", "3", "end"}));
        QCOMPARE(watch.Boxes().size(), 1);
        QCOMPARE(watch.Boxes()[0].caption, QString("Datenbank Konvertierung"));
        QCOMPARE(watch.Boxes()[0].kind, MessageKind::Information);
        QVERIFY(watch.Boxes()[0].text.startsWith("Bitte alle VLV-COS,...,VBZ Daten"));
    } else {
        // The failure comes after value 2, so 3 is never reported, but the end still is. A caller
        // can therefore rely on it to close its progress display.
        QCOMPARE(progress, QStringList({"Aktualisiere User Knoten - Alt /3", "1", "2", "end"}));
        // The hint belongs to a completed conversion; after a failure the result alone carries the
        // news.
        QVERIFY(watch.Boxes().isEmpty());
        QCOMPARE(result.step, QString("Feldtypen"));
        QCOMPARE(StructureVersionOf(fx.NodeDir(1)), 55);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDbUpdate)
#include "tst_dbupdate.moc"
