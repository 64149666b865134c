// The networks of a working directory: creating one, the reconciliation with the node catalogue and the
// schema upgrades when the network window shows, members added and removed (each node written under its
// lock), the numbering, and the regeneration marks when a network is opened.
#include "core/db/DbUpdate.h"
#include "core/db/NetAdmin.h"
#include "core/db/RunWatch.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/HoldingCopy.h"
#include "support/NodeStoreFixture.h"
#include "support/OlderStructure.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowFeedback.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Runs the query as a subselect and joins its column r with spaces, so each caller has to alias
// its one column as r. The order comes from the inner ORDER BY. No rows give NULL, which arrives
// as an empty string, and a row whose r is NULL is dropped by group_concat.
QString rows(const QString& dir, const QString& sql) {
    FolderDatabase db(dir, FolderDatabase::Mode::ReadOnly);
    return db.QueryValue("SELECT group_concat(r, ' ') FROM (" + sql + ")").toString();
}

// Two rows (3, 5) and (5, 3) come out as "3>5 5>3". FROM and TO are SQL keywords, hence the quoted
// column names.
QString crossDial(const QString& dir) {
    return rows(dir, "SELECT \"FROM\" || '>' || \"TO\" AS r FROM QUER ORDER BY \"FROM\", \"TO\"");
}

// Gives one "name=number:status" per member, sorted by name. The ifnull matters: joining a NULL
// status with || would make the whole text NULL and the member would vanish from the result
// instead of showing as "A=3:".
QString members(const QString& dir) {
    return rows(dir, "SELECT NodeName || '=' || NodeCount || ':' || ifnull(NodeStatus, '') AS r FROM NETNODE "
                     "ORDER BY NodeName");
}

} // namespace

// Each test builds its own NodeStoreFixture, so no test depends on what another one left behind.
// Qt Test runs the private slots one by one and calls reconciliation once for each row that
// reconciliation_data adds.
class TestNetAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newNetwork();
    void reconciliation_data();
    void reconciliation();
    void emptyOrMissingStore();
    void schemaUpgrades();
    void olderNetworkIsConverted();
    void membersComeAndGo();
    void nodeOfAVanishedNetworkIsFreeAgain();
    void nodeHeldByAnotherCopyIsLeftAlone();
    void numberingOfThePairs();
    void deletingANetwork();
    void pendingBoardsMarkTheNetworkForRegeneration();
};

// Refusals come first and the successful creation last, so the number, the folder and the
// catalogue checked at the end also show that the refused attempts left nothing behind.
void TestNetAdmin::newNetwork() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNetwork(3, "Ring");
    // A folder the catalogue does not know keeps its number.
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", fx.DataDir() + "Net1.DB");

    // "ring" collides with the existing "Ring": names are compared without regard to case, and the
    // message repeats the name as it was passed in.
    NetCreation made = CreateNetwork("ring", false, Shown());
    QVERIFY(!made.created);
    QCOMPARE(ui.Texts(), QStringList{"Eine Datenbank mit dem Namen \"ring\" existiert bereits."});
    ui.Clear();
    // The second argument selects another wording of the same refusal, here in English.
    QVERIFY(!CreateNetwork("Ring", true, Shown()).created);
    QCOMPARE(ui.Texts(), QStringList{"Database Ring already exists."});
    ui.Clear();
    // A name with path parts is refused, and so is one of 31 characters. Together they give two
    // messages.
    QVERIFY(!CreateNetwork("Ring/../x", false, Shown()).created);
    QVERIFY(!CreateNetwork(QString(31, 'a'), false, Shown()).created);
    QCOMPARE(ui.Messages().size(), 2);
    ui.Clear();

    made = CreateNetwork("Stern", false, Shown());
    QVERIFY2(made.created, qPrintable(ui.Texts().join("\n")));
    // Number 3 is taken by the catalogue row of Ring and number 1 by the folder that has no row,
    // so 2 is the lowest number free in both places.
    QCOMPARE(made.number, 2);
    QCOMPARE(QFileInfo(made.folder).fileName(), QString("Net2.DB"));
    QCOMPARE(NetworkNames(), QStringList({"Ring", "Stern"}));
    // The first line of net.dat is the network's name and the second a single blank. The labels of
    // the next two lines are 8 characters long, so a size above 8 proves that a date and a time
    // follow them.
    const QStringList dat =
        QString::fromUtf8(TestEnvironment::ReadFile(made.folder + "/net.dat")).split('\n');
    QCOMPARE(dat.value(0), QString("Stern"));
    QCOMPARE(dat.value(1), QString(" "));
    QVERIFY2(dat.value(2).startsWith("Datum : ") && dat.value(2).size() > 8, qPrintable(dat.value(2)));
    QVERIFY2(dat.value(3).startsWith("Zeit  : ") && dat.value(3).size() > 8, qPrintable(dat.value(3)));
    FolderDatabase net(made.folder, FolderDatabase::Mode::ReadOnly);
    for (const char* table : {"NETNODE", "NETGLOB", "QUER", "NODETAB"})
        QVERIFY2(net.TableExists(table), table);
    // The shipped empty tables carry the newer program's structure.
    QCOMPARE(net.QueryValue("SELECT dbVers FROM NETGLOB").toInt(),
             BuildProfile::NewerBuild().DbStructureVersion);
    // No entry with ".part" in its name may remain in the data folder once the creation has
    // succeeded.
    QVERIFY(!QDir(fx.DataDir()).entryList().join(" ").contains(".part"));
}

// Members are matched to the catalogue by name and take over its number, and the cross-dial pairs
// have to follow. The last column is the number of messages the user gets to see.
void TestNetAdmin::reconciliation_data() {
    QTest::addColumn<QStringList>("catalogue");  // "name=number" of ZDV
    QTest::addColumn<QStringList>("netMembers"); // "name=number"
    QTest::addColumn<QString>("quer");           // "from>to ..." before
    QTest::addColumn<QString>("membersAfter");
    QTest::addColumn<QString>("querAfter");
    QTest::addColumn<int>("messages");
    // A is unknown by name and by number, so it goes together with both pairs that contain 3. B
    // moves from 5 to 7, which turns 5>9 into 7>9. The removal must not make the loop skip B, the
    // row after it.
    QTest::newRow("unknown removed, the next still examined")
        << QStringList{"B=7"} << QStringList{"A=3", "B=5"} << "3>5 5>3 5>9"
        << "B=7:1"
        << "7>9" << 1;
    // A goes from 3 to 5 and B from 5 to 3. Renumbering one after the other would turn both pairs
    // into 5>5 and then into 3>3. Done properly, 3>5 becomes 5>3 and the other way round, so the
    // sorted list looks the same as before.
    QTest::newRow("numbers swapped, none moved twice")
        << QStringList{"A=5", "B=3"} << QStringList{"A=3", "B=5"} << "3>5 5>3"
        << "A=5:1 B=3:1"
        << "3>5 5>3" << 0;
    // A takes number 9001 while B gives it up for 2, so 1>9001 becomes 9001>2. Real numbers may
    // lie this high, and an interim number from that range would collide with them.
    QTest::newRow("numbers of 9000 and more")
        << QStringList{"A=9001", "B=2"} << QStringList{"A=1", "B=9001"} << "1>9001 9001>1"
        << "A=9001:1 B=2:1"
        << "2>9001 9001>2" << 0;
    // The name A is gone, but its number 3 still exists in the catalogue under the name X. The
    // member and its pair are left as they are and the user is told.
    QTest::newRow("unknown name, known number: kept and reported")
        << QStringList{"X=3"} << QStringList{"A=3"} << "3>4"
        << "A=3:1"
        << "3>4" << 1;
}

// Turns the text columns of a data row into catalogue rows, members and pairs, reconciles once and
// compares the network's tables as text.
void TestNetAdmin::reconciliation() {
    QFETCH(QStringList, catalogue);
    QFETCH(QStringList, netMembers);
    QFETCH(QString, quer);
    QFETCH(QString, membersAfter);
    QFETCH(QString, querAfter);
    QFETCH(int, messages);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    for (const QString& c : catalogue)
        fx.AddCatalogueRow(c.section('=', 1).toInt(), c.section('=', 0, 0));
    const QString dir = fx.AddNetwork(1, "Ring", netMembers);
    // Every data row needs at least one pair: splitting an empty text still yields one empty
    // element, which would be stored as the pair 0>0.
    for (const QString& pair : quer.split(' '))
        FolderDatabase(dir).Exec("INSERT INTO QUER (\"FROM\", \"TO\") VALUES (?, ?)",
                                 {pair.section('>', 0, 0).toInt(), pair.section('>', 1).toInt()});
    ReconcileNetworks(Shown());
    QCOMPARE(members(dir), membersAfter);
    QCOMPARE(crossDial(dir), querAfter);
    QCOMPARE(ui.Messages().size(), messages);
    // The text is looked at only when a message is expected, because first() must not be called on
    // an empty list.
    if (messages) QVERIFY(ui.Texts().first().startsWith("Inkonsistente Netz-Datenbank: Ring\r\n"));
}

// A catalogue without networks is a normal state and stays silent, whereas a missing NET table is
// reported. The plain Feedback collects the notices, so the user interface must not be called at
// all.
void TestNetAdmin::emptyOrMissingStore() {
    NodeStoreFixture fx;
    ForbiddenUserInterface nobody;
    Feedback fb;
    ReconcileNetworks(fb);
    QVERIFY(fb.Notices().isEmpty());
    QVERIFY(nobody.Calls().isEmpty());
    // An empty path means that the NET table is there, even though it holds no rows.
    QVERIFY(MissingNetStorePath().isEmpty());
    // With the table gone the reconciliation ends in a single notice that names the missing store,
    // not in an exception.
    FolderDatabase(fx.DataDir()).DeleteTable("NET");
    ReconcileNetworks(fb);
    QCOMPARE(fb.Notices().size(), 1);
    QCOMPARE(fb.Notices().first().text, "Datenbankfehler: Datenbank fehlt -> " + fx.DataDir() + "net.db");
}

// Both upgrades run on a network that lacks NUMBERING in QUER and NodeStatus in NETNODE, and they
// have to fill the new fields for rows that already exist.
void TestNetAdmin::schemaUpgrades() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    // A network before either field, once with numbering 2 and once without a NETGLOB record.
    for (const bool withRecord : {true, false}) {
        const QString dir = fx.DataDir() + (withRecord ? "Net1.DB" : "Net2.DB");
        BuildOlderFolder(SourceSchema(CORDAVO_SOURCE_DIR "/data/schema"), {"network"}, NetworkStructure(55),
                         dir);
        FolderDatabase net(dir);
        // QUER is built anew by hand so that it certainly has no NUMBERING field before the
        // upgrade.
        net.Exec("DROP TABLE QUER");
        net.Exec("CREATE TABLE QUER (\"FROM\" INTEGER, \"TO\" INTEGER, NUMBER TEXT, VNAC TEXT)");
        net.Exec("INSERT INTO QUER (\"FROM\", \"TO\") VALUES (1, 2), (2, 1)");
        net.Exec("DELETE FROM NETGLOB");
        if (withRecord) net.Exec("INSERT INTO NETGLOB (NUMERIERUNG) VALUES (2)");
        net.Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('A', 1), ('B', 2)");
        UpgradeQuerTable(dir);
        UpgradeNetNodeTable(dir);
        // The network-wide NUMERIERUNG is handed down to each pair: 2 in the record gives "2 2".
        // Without a record there is nothing to hand down and both pairs get 0.
        QCOMPARE(rows(dir, "SELECT NUMBERING AS r FROM QUER"), withRecord ? QString("2 2") : QString("0 0"));
        // Existing members get status 1 when the field is added. A new member starts with 0, as
        // membersComeAndGo shows.
        QCOMPARE(members(dir), QString("A=1:1 B=2:1"));
        // The key on NodeName has to survive the change of the table.
        QCOMPARE(net.ReadTableDef("NETNODE").primaryKey, QStringList{"NodeName"});
        // Run again: nothing changes.
        net.Exec("UPDATE NETNODE SET NodeStatus = 0 WHERE NodeName = 'A'");
        // Only the run that adds the field may fill it. Filling again would set A from 0 back to
        // 1.
        UpgradeNetNodeTable(dir);
        QCOMPARE(members(dir), QString("A=1:0 B=2:1"));
    }
    QVERIFY(ui.Messages().isEmpty());
}

// Two steps follow each other here: UpgradeNetDatabases converts the tables and merely reports an
// entry without a folder, then ReconcileNetworks takes that entry out of the catalogue.
void TestNetAdmin::olderNetworkIsConverted() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    const QString dir = fx.DataDir() + "Net1.DB";
    OlderStructure older = NetworkStructure(0);
    // Even the field that holds the structure version is missing, so the upgrade has to cope with
    // a network whose version cannot be read.
    older.missingFields["NETGLOB"] = QStringList{"dbVers"};
    BuildOlderFolder(SourceSchema(CORDAVO_SOURCE_DIR "/data/schema"), {"network"}, older, dir);
    // Node 1 of the catalogue has the same name and number, so the later reconciliation has no
    // reason to touch this member.
    FolderDatabase(dir).Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Eins', 1)");
    TestEnvironment::WriteFile(dir + "/net.dat", "Alt\n");
    // "Weg" has a row but no folder Net4.DB, while "Alt" has both.
    FolderDatabase(fx.DataDir()).Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('Alt', 1), ('Weg', 4)");
    Feedback fb;
    RunWatch watch(fb);
    UpgradeNetDatabases(Program().Profile(), watch);
    QCOMPARE(StructureVersionOf(dir, "NETGLOB"), Program().Profile().DbStructureVersion);
    QCOMPARE(fb.Notices().size(), 1); // the network without folder
    QVERIFY(fb.Notices().first().text.endsWith(
        "Net4.db/: Diese Netzdatenbank existiert nicht. Der Eintrag wird gelöscht."));
    QCOMPARE(NetworkNames(), QStringList({"Alt", "Weg"}));
    // The window's next show removes it.
    ReconcileNetworks(Shown());
    QCOMPARE(NetworkNames(), QStringList{"Alt"});
    QVERIFY(ui.Texts().last().endsWith("Der Eintrag wird daher entfernt."));
}

// Follows NodeStatus through a member's life: 0 after adding, 1 once generated (set by hand here)
// and 2 when a generated member is removed. The node's own NETZ field has to change along with it.
void TestNetAdmin::membersComeAndGo() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Neu");
    fx.AddNode(2, "Erzeugt");
    // With a QMX_VERS of 0 this node does not appear among the addable ones.
    fx.AddNode(3, "Ohne", {{"QMX_VERS", 0}});
    const QString dir = fx.AddNetwork(1, "Ring");
    AddableNodes offer = ListAddableNodes(dir, Shown());
    QCOMPARE(offer.free, QStringList({"Erzeugt", "Neu"}));
    AddNodesToNetwork(dir, {"Neu", "Erzeugt"}, Shown());
    QCOMPARE(members(dir), QString("Erzeugt=2:0 Neu=1:0"));
    // Adding writes both sides: the member row in the network and the network's number in the
    // node.
    QCOMPARE(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString(), QString("1"));
    QVERIFY(ListAddableNodes(dir, Shown()).free.isEmpty());
    // Only Erzeugt counts as generated now, so the removal below treats the two members
    // differently.
    FolderDatabase(dir).Exec("UPDATE NETNODE SET NodeStatus = 1 WHERE NodeName = 'Erzeugt'");
    FolderDatabase(dir).Exec("INSERT INTO QUER (\"FROM\", \"TO\") VALUES (1, 2), (2, 1)");

    RemoveMembers(dir, {"Neu", "Erzeugt"}, Shown());
    // Neu still had status 0 and its row is deleted. Erzeugt had status 1 and stays as a row with
    // status 2. Both pairs involve Neu, so neither is left.
    QCOMPARE(members(dir), QString("Erzeugt=2:2"));
    QCOMPARE(crossDial(dir), QString());
    // A row with status 2 remains in NETNODE but is not an active member, and its node no longer
    // carries the network's number.
    QVERIFY(ActiveMemberNames(dir).isEmpty());
    QVERIFY(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString().isEmpty());

    // Taken in again: the removed member is active once more.
    AddNodesToNetwork(dir, {"Erzeugt"}, Shown());
    // The row with status 2 is used again and goes back to 0, so no second row for the same node
    // appears.
    QCOMPARE(members(dir), QString("Erzeugt=2:0"));
    QCOMPARE(ActiveMemberNames(dir), QStringList{"Erzeugt"});
    // A node of another network is refused.
    fx.AddNetwork(2, "Stern");
    // Writes the other network's number straight into the node, without a member row in Stern.
    // NETZ naming an existing network is enough for the refusal.
    fx.ExecIn(1, "UPDATE GLOBAL SET NETZ = '2'");
    QCOMPARE(ListAddableNodes(dir, Shown()).otherNets, QStringList{"Neu ( Stern )"});
    // Adding checks the node itself and does not rely on the caller having taken the name from the
    // list.
    AddNodesToNetwork(dir, {"Neu"}, Shown());
    QCOMPARE(ui.Texts().last(), QString("Der Knoten befindet sich schon in einem anderen Netz."));
    QCOMPARE(members(dir), QString("Erzeugt=2:0"));
    // The node was added without a QMX_VERS of its own, so 7 is the fixture's default.
    QCOMPARE(MemberQmxVersion(dir, "Erzeugt"), 7);
}

// Listing is not read-only: a NETZ entry that no longer holds is cleared in the node, and the node
// is then offered as free.
void TestNetAdmin::nodeOfAVanishedNetworkIsFreeAgain() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    // No network 9 exists, so this number leads nowhere.
    fx.AddNode(1, "Verwaist", {{"QMX_VERS", 7}, {"NETZ", "9"}});
    fx.AddNode(2, "Fremd", {{"QMX_VERS", 7}, {"NETZ", "1"}}); // names this network without being its member
    const QString dir = fx.AddNetwork(1, "Ring");
    const AddableNodes offer = ListAddableNodes(dir, Shown());
    QCOMPARE(offer.free, QStringList({"Fremd", "Verwaist"}));
    QVERIFY(offer.otherNets.isEmpty());
    QVERIFY(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
    QVERIFY(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
    QVERIFY(ui.Messages().isEmpty());
}

// A node another running copy holds is reported and left exactly as it was, on every path that writes it.
void TestNetAdmin::nodeHeldByAnotherCopyIsLeftAlone() {
    // One node is a candidate with a stale NETZ, the other a proper member. Between them they
    // cover listing, marking and removing, and each call would write to its node if that node were
    // not held.
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Gehalten", {{"QMX_VERS", 7}, {"NETZ", "9"}});
    fx.AddNode(2, "Mitglied", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    const QString dir = fx.AddNetwork(1, "Ring", {"Mitglied=2:1"});
    fx.ExecIn(2, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1)");
    // Without these three fields the marking would pass over the node anyway, and the unchanged
    // Status values below would prove nothing about the lock.
    fx.ExecIn(2, "UPDATE GLOBAL SET DECT_SYS = '1', NODE_NR = '1', BRQ_REGNR = '1'");
    fx.ExecIn(2, "INSERT INTO KRMB (KRMB, Status) VALUES (2, 0)");
    // Both nodes must be held before the first call, and the holders have to live until the end of
    // the test.
    HoldingCopy first, second;
    QCOMPARE(first.Ask("open " + fx.NodeDir(1)), QString("open 1 0"));
    QCOMPARE(second.Ask("open " + fx.NodeDir(2)), QString("open 1 0"));
    const QString held = "Diese Datenbank ist zurzeit in einer anderen Applikation geöffnet:\n";

    QCOMPARE(ListAddableNodes(dir, Shown()).free, QStringList());
    // Were the node free, the listing would have cleared the 9, since there is no network 9.
    QCOMPARE(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString(), QString("9"));
    QCOMPARE(ui.Texts(), QStringList{held + "Gehalten"});
    ui.Clear();
    MarkNetworkForRegeneration(dir, Shown());
    // A marked board would show 33 instead of 1.
    QCOMPARE(fx.ValueIn(2, "SELECT group_concat(Status) FROM KRMB").toString(), QString("1,0"));
    QCOMPARE(ui.Texts(), QStringList{held + "Mitglied"});
    ui.Clear();
    RemoveMembers(dir, {"Mitglied"}, Shown());
    // The network's side stays unchanged as well. Removing the member row while the node kept its
    // NETZ would leave the two sides contradicting each other.
    QCOMPARE(members(dir), QString("Mitglied=2:1"));
    QCOMPARE(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString(), QString("1"));
    QCOMPARE(ui.Texts(), QStringList{held + "Mitglied"});
}

// The numbering is kept twice, once for the network in NETGLOB and once for each pair in QUER.
// Which value is stored decides whether the pairs are overwritten.
void TestNetAdmin::numberingOfThePairs() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString dir = fx.AddNetwork(1, "Ring");
    FolderDatabase net(dir);
    net.Exec("DELETE FROM NETGLOB");
    // Without a NETGLOB record the result is an empty optional, which is different from a stored
    // 0.
    QVERIFY(!ReadNumbering(dir));
    // Two different values, so that any overwriting of the pairs shows.
    net.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBERING) VALUES (1, 2, 1), (2, 1, 0)");
    StoreNumbering(dir, NumberingIndividual); // makes the record, the pairs keep theirs
    QCOMPARE(ReadNumbering(dir).value_or(-1), 2);
    QCOMPARE(rows(dir, "SELECT NUMBERING AS r FROM QUER ORDER BY \"FROM\""), QString("1 0"));
    // Unlike the individual numbering, this one is written to each pair, so "1 0" becomes "0 0".
    StoreNumbering(dir, NumberingOpen);
    QCOMPARE(rows(dir, "SELECT NUMBERING AS r FROM QUER ORDER BY \"FROM\""), QString("0 0"));
    // The second call changes the record made by the first and adds no other.
    QCOMPARE(net.QueryValue("SELECT count(*) FROM NETGLOB").toInt(), 1);
}

// Covers an entry whose folder is gone, an entry with an unusable number and a complete network.
// Only the last one asks the user first.
void TestNetAdmin::deletingANetwork() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    const QString dir = fx.AddNetwork(1, "Ring", {"Eins=1:1"});
    fx.AddNetwork(2, "Stern");
    QDir(fx.DataDir() + "Net2.DB").removeRecursively();
    // A catalogue number that is no positive whole number never becomes a folder to delete.
    FolderDatabase(fx.DataDir()).Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('Boese', -1)");
    // The folder that -1 would lead to really exists, so a deletion by mistake would be noticed.
    QDir().mkpath(fx.DataDir() + "Net-1.DB");

    QCOMPARE(DeleteNetwork("Stern", Shown()), NetDeletion::RowRemoved);
    QCOMPARE(DeleteNetwork("Boese", Shown()), NetDeletion::RowRemoved);
    QVERIFY(QDir(fx.DataDir() + "Net-1.DB").exists());
    // Removing a mere catalogue row asks nothing, and this has to be checked before the dialogs
    // below add their messages.
    QVERIFY(ui.Messages().isEmpty());

    // The answer has to be set before the call, because the question is asked inside
    // DeleteNetwork.
    ui.AnswerButton(BtnCancel);
    QCOMPARE(DeleteNetwork("Ring", Shown()), NetDeletion::Cancelled);
    QVERIFY(QDir(dir).exists());
    ui.AnswerButton(BtnOk);
    QCOMPARE(DeleteNetwork("Ring", Shown()), NetDeletion::Deleted);
    QVERIFY(!QDir(dir).exists());
    QVERIFY(NetworkNames().isEmpty());
    // The former member is released too. Otherwise it would go on naming a network that no longer
    // exists.
    QVERIFY(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
}

// HasPendingBoardChanges only looks at the boards, while MarkNetworkForRegeneration writes to the
// nodes and may drop members. The questions therefore come first.
void TestNetAdmin::pendingBoardsMarkTheNetworkForRegeneration() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QVariantMap identified = {
        {"QMX_VERS", 7}, {"NETZ", "1"}, {"DECT_SYS", "1"}, {"NODE_NR", "1"}, {"BRQ_REGNR", "3098"}};
    fx.AddNode(1, "Alt", identified);
    fx.AddNode(2, "Neu", identified);
    fx.AddNode(3, "Leer", identified);
    // Lacks DECT_SYS, NODE_NR and BRQ_REGNR, and is therefore skipped by the marking although it
    // has a board with status 1.
    fx.AddNode(4, "Unfertig", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    const QString dir = fx.AddNetwork(1, "Ring", {"Alt=1:1", "Neu=2:1", "Leer=3:1", "Unfertig=4:1"});
    // Alt has only boards with status 1, Neu has one with 0 as well, and Leer gets no boards at
    // all.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1), (2, 1)");
    fx.ExecIn(2, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1), (2, 0)");
    fx.ExecIn(4, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1)");
    bool deleted = false;
    QVERIFY(HasPendingBoardChanges(dir, 0, {}, deleted, Shown()));
    // Given names limit the question to those nodes: the board with status 0 makes Neu pending,
    // while Alt has none.
    QVERIFY(HasPendingBoardChanges(dir, 1, {"Neu"}, deleted, Shown()));
    QVERIFY(!HasPendingBoardChanges(dir, 1, {"Alt"}, deleted, Shown()));
    // A name that is not among the members counts as pending, not as unchanged.
    QVERIFY(HasPendingBoardChanges(dir, 1, {"Fehlt"}, deleted, Shown()));
    // Status 9 is no pending change, yet it is reported through the deleted argument. A caller
    // therefore has to look at both results.
    fx.ExecIn(1, "UPDATE KRMB SET Status = 9 WHERE KRMB = 2");
    QVERIFY(!HasPendingBoardChanges(dir, 1, {"Alt"}, deleted, Shown()));
    QVERIFY(deleted);
    // Back to 1, because the marking below is expected to find two boards with that status.
    fx.ExecIn(1, "UPDATE KRMB SET Status = 1 WHERE KRMB = 2");

    MarkNetworkForRegeneration(dir, Shown());
    // Marking turns a status of 1 into 33, while a board with 0 keeps its value, which gives
    // "33,0" for Neu.
    QCOMPARE(fx.ValueIn(1, "SELECT group_concat(Status) FROM KRMB").toString(), QString("33,33"));
    QCOMPARE(fx.ValueIn(2, "SELECT group_concat(Status) FROM KRMB").toString(), QString("33,0"));
    QCOMPARE(fx.ValueIn(4, "SELECT group_concat(Status) FROM KRMB").toString(), QString("1"));
    // The member without boards is out of the generation; the row the cursor stood on is not touched.
    QCOMPARE(members(dir), QString("Alt=1:1 Leer=3:2 Neu=2:1 Unfertig=4:1"));
    // Leaving the generation also releases the node itself, not only its row in the network.
    QVERIFY(fx.ValueIn(3, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
    QVERIFY2(ui.Messages().isEmpty(), qPrintable(ui.Texts().join("\n")));
}

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNetAdmin)
#include "tst_netadmin.moc"
