/*
 * Checks node-name lookup, key search and the global-defaults check against a folder database
 * built from a small text table. initTestCase builds it once, and the test functions then reach it
 * through the path kept in node, so they depend on that step having succeeded. Successful searches
 * leave the cursor on the record they found, which the tests read back as a record number counted
 * from 1.
 */
#include "core/base/TableTools.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestTableTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void getNodeName_data();
    void getNodeName();
    void nodeNameFromTableMovesCursor();
    void seekTableKey();
    void checkGlobalDefaultsOnTable();

private:
    // A member, not a local, because the database below its root must outlast initTestCase.
    TestEnvironment env;
    QString node;
};

void TestTableTools::initTestCase() {
    node = env.Root() + "/Data/User1.DB";
    const QString rows = env.Root() + "/rows";
    // Tab-separated, with the field names in the first line; it must be written before the build
    // reads the folder. Node 9 has a record but no name.
    TestEnvironment::WriteFile(rows + "/BRQNode.tsv", "NodeNr\tNodeName\n1\tErster\n5\tFünfter\n9\t\n");
    BuildFolderDatabase(Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR) + "/data/schema"),
                        {FolderKind::Node}, rows, node);
}

void TestTableTools::getNodeName_data() {
    QTest::addColumn<int>("nodeNr");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 1 << "Erster";
    QTest::newRow("later") << 5 << "Fünfter";
    QTest::newRow("blank name") << 9 << "";
    // A missing node gives the same empty string as node 9, so the result alone does not tell the
    // two apart.
    QTest::newRow("not in the table") << 3 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestTableTools::getNodeName() {
    QFETCH(int, nodeNr);
    QFETCH(QString, name);
    QCOMPARE(GetNodeName(node, nodeNr), name);
}

void TestTableTools::nodeNameFromTableMovesCursor() {
    FolderDatabase db(node);
    RecordSet t(db, "BRQNode.DB");
    t.Open();
    QCOMPARE(NodeNameFromTable(t, 5), QString("Fünfter"));
    // Node 5 is the second record and the cursor stays there, so code sharing the table must
    // expect the move.
    QCOMPARE(t.RecNo(), 2);
    QCOMPARE(NodeNameFromTable(t, 4), QString());
    // A folder that does not exist also gives an empty name.
    QCOMPARE(GetNodeName(env.Root() + "/nowhere", 1), QString());
}

void TestTableTools::seekTableKey() {
    FolderDatabase db(node);
    RecordSet t(db, "BRQNode");
    t.Open();
    QVERIFY(SeekTableKey(t, "NodeNr", "9"));
    QCOMPARE(t.RecNo(), 3);
    // The cursor stands on record 3 here, so finding record 1 shows that the search also reaches
    // records before it.
    QVERIFY(SeekTableKey(t, "NodeName", "Erster"));
    QCOMPARE(t.RecNo(), 1);
    QVERIFY(!SeekTableKey(t, "NodeNr", "7"));
    // An unknown field counts as not found.
    QVERIFY(!SeekTableKey(t, "NoSuchField", "1"));
}

void TestTableTools::checkGlobalDefaultsOnTable() {
    FolderDatabase db(node);
    RecordSet g(db, "GLOBAL");
    g.Open();
    // Edit needs a record to work on, so an empty table gets one first.
    if (g.IsEmpty()) {
        g.Append();
        g.Post();
    }
    g.Edit();
    for (const char* f :
         {"BRQ_REGNR", "COS1", "COS2", "LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2", "TAPRO", "WABE", "VBZ"})
        g.FieldByName(f).SetAsString("1");
    g.FieldByName("COS1").SetAsString("");
    // With 0 in these two fields the _DATA and VLV_ names are not checked, which leaves COS1 as
    // the one name reported, with a blank in front.
    g.FieldByName("MDC_Global_Switch").SetAsString("0");
    g.FieldByName("BRQ_CONFIG").SetAsString("0");
    g.Post();
    QString missing;
    bool mdcOk = true;
    QVERIFY(!CheckGlobalDefaults(g, missing, mdcOk));
    QCOMPARE(missing, QString(" COS1"));
    QVERIFY(!mdcOk);
}

QTEST_GUILESS_MAIN(TestTableTools)
#include "tst_tabletools.moc"
