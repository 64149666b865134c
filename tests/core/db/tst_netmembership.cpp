// A node's membership of a network, read and changed from both sides.
#include "core/db/NetMembership.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowFeedback.h"

#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Copies the empty tables to Net<n>.DB and writes the name as the first line of net.dat. No NET
// row is added. The number has to equal the NETZ of the nodes that are meant to belong to the
// network.
QString makeNetwork(NodeStoreFixture& fx, int n) {
    const QString dir = fx.DataDir() + QString("Net%1.DB").arg(n);
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", dir);
    TestEnvironment::WriteFile(dir + "/net.dat", "Netz Nord\n");
    return dir;
}

} // namespace

class TestNetMembership : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void removingANode_data();
    void removingANode();
    void nameIsMatchedExactlyIgnoringCase();
    void flagFileFollowsTheNodeTable();
    void networkInfoOfANode();
};

// A generated member (1) keeps its row and both pairs stay, so two and two are left. A member with
// status 0 is deleted with its pairs, which leaves only the row of Bleibt.
void TestNetMembership::removingANode_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<int>("crossDialLeft");
    QTest::newRow("generated: marked removed") << 1 << 2 << 2;
    QTest::newRow("never generated: gone at once") << 0 << 1 << 0;
}

// Removes one of two members and checks the three places affected: the network's tables, the
// removed node and the node that stays.
void TestNetMembership::removingANode() {
    QFETCH(int, status);
    QFETCH(int, rowsLeft);
    QFETCH(int, crossDialLeft);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Weg", {{"QMX_VERS", 7}, {"NETZ", "3"}});
    fx.AddNode(2, "Bleibt", {{"QMX_VERS", 7}, {"NETZ", "3"}});
    const QString net = makeNetwork(fx, 3);
    {
        // The block ends this connection before the one handed to DeleteNetNode is opened.
        FolderDatabase db(net);
        db.Exec(
            "INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Weg', 1, ?), ('Bleibt', 2, 1)",
            {status});
        db.Exec("INSERT INTO QUER (\"FROM\", \"TO\") VALUES (1, 2), (2, 1)");
    }
    // DBNum holds the number of a node as text. In node 2 the first entry points to the node being
    // removed, the second does not.
    fx.ExecIn(2, "INSERT INTO WABENet (CallNum, DBNum, Status) VALUES ('100', '1', 1), ('200', '2', 1)");
    fx.ExecIn(1, "INSERT INTO WABENet (CallNum, DBNum, Status) VALUES ('300', '2', 1)");
    FolderDatabase db(net);
    RecordSet members(db, "NETNODE");
    // The record set is opened before DeleteNetNode gets it. The row is chosen by the name passed
    // along with it.
    members.Open();
    QVERIFY(DeleteNetNode(members, "Weg", Shown()));
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(db.QueryValue("SELECT count(*) FROM NETNODE").toInt(), rowsLeft);
    QCOMPARE(db.QueryValue("SELECT count(*) FROM QUER").toInt(), crossDialLeft);
    if (rowsLeft == 2)
        QCOMPARE(db.QueryValue("SELECT NodeStatus FROM NETNODE WHERE NodeName = 'Weg'").toInt(), 2);
    QVERIFY(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
    // Only call number 100, which refers to node 1, falls back to 0, while 200 keeps its 1. The
    // inner ORDER BY fixes the order of the joined values.
    QCOMPARE(fx.ValueIn(2, "SELECT group_concat(Status) FROM (SELECT Status FROM WABENet ORDER BY CallNum)")
                 .toString(),
             QString("0,1"));
    // In the removed node it is the entry for the node left behind that goes back to 0.
    QCOMPARE(fx.ValueIn(1, "SELECT Status FROM WABENet").toInt(), 0);
}

// "A_B" is not "AxB": the catalogue row is found by the name itself.
void TestNetMembership::nameIsMatchedExactlyIgnoringCase() {
    // In a LIKE pattern the underscore stands for any one character, so "A_B" would also find
    // "AxB", which has the lower number here. The catalogue spells the wanted node "a_b", so case
    // must not matter either.
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "AxB", {{"QMX_VERS", 7}, {"NETZ", "3"}});
    fx.AddNode(2, "a_b", {{"QMX_VERS", 7}, {"NETZ", "3"}});
    const QString net = makeNetwork(fx, 3);
    FolderDatabase db(net);
    db.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('A_B', 2, 0), ('AxB', 1, 0)");
    RecordSet members(db, "NETNODE");
    members.Open();
    QVERIFY(DeleteNetNode(members, "A_B", Shown()));
    QVERIFY2(ui.Messages().isEmpty(), qPrintable(ui.Texts().join('\n')));
    // The node with the similar name keeps its network, and its member row survives as well.
    QCOMPARE(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString(), QString("3"));
    QVERIFY(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
    QCOMPARE(db.QueryValue("SELECT group_concat(NodeName) FROM NETNODE").toString(), QString("AxB"));
}

// The flag file exists exactly while NODETAB names a node number that is not in BRQNode. The same
// call both creates and removes it.
void TestNetMembership::flagFileFollowsTheNodeTable() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Knoten", {{"QMX_VERS", 7}});
    fx.ExecIn(1, "INSERT INTO BRQNode (NodeNr) VALUES (10)");
    // Number 10 is listed in BRQNode and NULL is no number, so neither row calls for the file.
    // Number 11, added further down, does.
    fx.ExecIn(1, "INSERT INTO NODETAB (BRQ, NodeCount) VALUES (1, 10), (2, NULL)");
    const QString flag = fx.NodeDir(1) + "/NetFlag.zdv";
    UpdateNetFlagFile(fx.NodeDir(1));
    QVERIFY(!QFile::exists(flag));
    fx.ExecIn(1, "INSERT INTO NODETAB (BRQ, NodeCount) VALUES (3, 11)");
    UpdateNetFlagFile(fx.NodeDir(1));
    QVERIFY(QFile::exists(flag));
    fx.ExecIn(1, "DELETE FROM NODETAB WHERE BRQ = 3");
    UpdateNetFlagFile(fx.NodeDir(1));
    QVERIFY(!QFile::exists(flag));
}

// The result tells whether NETZ is set, not whether the network can be found. The name is filled
// in only if the folder supplies one.
void TestNetMembership::networkInfoOfANode() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Ohne Ordner", {{"QMX_VERS", 7}, {"NETZ", "3"}});
    fx.AddNode(2, "Mit Ordner", {{"QMX_VERS", 7}, {"NETZ", "4"}});
    fx.AddNode(3, "Allein", {{"QMX_VERS", 7}});
    fx.AddNode(4, "Pfad", {{"QMX_VERS", 7}, {"NETZ", "../4"}});
    makeNetwork(fx, 4);
    // The start value shows that a missing folder leaves the name alone and does not empty it.
    QString name = "unverändert", number;
    QVERIFY(GetNodeNetInfo(fx.DataDir(), fx.NodeDir(1), name, number, Shown()));
    QCOMPARE(number, QString("3"));
    QCOMPARE(name, QString("unverändert"));
    QVERIFY(GetNodeNetInfo(fx.DataDir(), fx.NodeDir(2), name, number, Shown()));
    // Read from the first line of net.dat in the folder that belongs to number 4.
    QCOMPARE(name, QString("Netz Nord"));
    QVERIFY(!GetNodeNetInfo(fx.DataDir(), fx.NodeDir(3), name, number, Shown()));
    // Stored text never becomes a path of its own.
    name.clear();
    // Still true, since NETZ is not blank. The name was emptied beforehand, so one read by way of
    // "../4" would show.
    QVERIFY(GetNodeNetInfo(fx.DataDir(), fx.NodeDir(4), name, number, Shown()));
    QVERIFY(name.isEmpty());
}

QTEST_GUILESS_MAIN(TestNetMembership)
#include "tst_netmembership.moc"
