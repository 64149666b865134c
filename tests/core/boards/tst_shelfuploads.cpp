// Shelves, virtual nodes and the numbering mode read from the PBX's answers.
#include "core/base/Feedback.h"
#include "core/boards/ShelfUploads.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "support/BoardNodeFixture.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A gateway shelf line with its 32 parameters; id and shelf as parameters 31 and 32.
QString GatewayLine(int ltu, const QString& id, const QString& shelf) {
    QStringList p{"GATRIX", "1", QString::number(ltu), "\"S30807-Q6931\"", "X", "GTX1", "IP"};
    // Seven parameters are given above, so 23 empty ones follow, and id lands at position 31 and
    // shelf at 32. The first list can grow without moving them as long as it stays at 30 entries
    // or fewer.
    while (p.size() < 30)
        p << "";
    p << id << shelf;
    return "ADD-UCSU:" + p.join(',') + ";";
}

} // namespace

// Follows the three uploads from text to tables. The first slots feed literal answer lines to the
// parsers and rows to the store functions. The later ones run the upload functions against a
// simulated PBX and read the folder database back. Each slot builds its own BoardNodeFixture, so
// no slot depends on rows another has stored.
class TestShelfUploads : public QObject {
    Q_OBJECT
private slots:
    void frameLines();
    void gatewayShelves_data();
    void gatewayShelves();
    void virtualNodes();
    void numberingMode_data();
    void numberingMode();
    void readFromTheSimulator_data();
    void readFromTheSimulator();
    void olderProgramReadsNoGatewayShelves();
    void refusedReadKeepsTheTables_data();
    void refusedReadKeepsTheTables();
};

// Eight answer strings give four records: LTU 3, the AP line split over two strings, and the two
// GATRIX lines. The UNIT line and the line with X as its LTU number give none, and just one entry
// reaches the skipped list.
void TestShelfUploads::frameLines() {
    const QStringList answer{"REG-UCSU;",
                             "EINRICHTEN-UCSU:LTU,1,3,\" S30805-Q6930 \",L80XF,DIRECT;",
                             "ADD-UCSU:AP,1,17,\"S30807-Q6928\",X,AP3700,",
                             "IPDA;",
                             GatewayLine(20, "7", "2"),
                             GatewayLine(21, "seven", "2"),
                             "EINRICHTEN-UCSU:UNIT,1,4,\"P\",A,B;",
                             "ADD-UCSU:LTU,1,X,\"P\",A,B;"};
    QStringList skipped;
    const QList<FrameRecord> f = ParseFrameLines(answer, &skipped);
    QCOMPARE(f.size(), 4);
    QCOMPARE(f[0].Ltu, 3);
    // The part number arrives as " S30805-Q6930 " in quotes, so this proves that both the quotes
    // and the blanks inside them are removed.
    QCOMPARE(f[0].PartNo, QString("S30805-Q6930"));
    QCOMPARE(f[0].FrameType + "/" + f[0].ConnectionType, QString("L80XF/DIRECT"));
    QCOMPARE(f[1].Ltu, 17);
    QCOMPARE(f[1].FrameType + "/" + f[1].ConnectionType,
             QString("AP3700/IPDA")); // continued on the next line
    QCOMPARE(f[2].FrameType + "/" + f[2].ConnectionType, QString("GTX1/IP"));
    QCOMPARE(f[2].GatewayId, 7);
    QCOMPARE(f[2].GatewayShelf, 2);
    // The id "seven" doesn't cost the shelf its record: LTU 21 is still returned, with the id set
    // to 0.
    QCOMPARE(f[3].GatewayId, 0); // no number
    QCOMPARE(skipped.size(), 1);
    // A program without gateway shelves takes the LTU and AP lines only.
    const QList<FrameRecord> older = ParseFrameLines(answer, nullptr, false);
    // The two GATRIX lines drop out and LTU 3 and 17 stay. The check below adds the two numbers,
    // so it holds in either order.
    QCOMPARE(older.size(), 2);
    QCOMPARE(older[0].Ltu + older[1].Ltu, 3 + 17);

    BoardNodeFixture n;
    FolderDatabase db(n.NodeDir());
    // Stores the parsed list f itself, so the row count and the frame type below depend on parser
    // and store agreeing on the same record.
    StoreFrameRecords(db, f);
    QCOMPARE(db.RowCount("Frames"), 4);
    QCOMPARE(db.QueryValue("SELECT Frame_Type FROM Frames WHERE LTU = 3").toString(), QString("L80XF"));
}

void TestShelfUploads::gatewayShelves_data() {
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QStringList>("gateways");
    QTest::addColumn<bool>("reported");
    // Gateway 5 has boards 1 and 2, both in node 1, and gateway 6 has board 3 in node 2, so there
    // is nothing to report.
    QTest::newRow("one node per gateway")
        << QStringList{"1", "1", "2"} << QStringList{"5", "5", "6"} << false;
    // Gateway 5 now holds one board of node 1 and one of node 2, which is what the report is for.
    QTest::newRow("one gateway over two nodes") << QStringList{"1", "2"} << QStringList{"5", "5"} << true;
}

void TestShelfUploads::gatewayShelves() {
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, gateways);
    QFETCH(bool, reported);
    BoardNodeFixture n;
    // The fixture's own boards and shelves go first, so that just the rows of the case decide the
    // result.
    n.Exec("DELETE FROM KRMB");
    n.Exec("DELETE FROM Frames");
    for (int i = 0; i < nodes.size(); ++i) {
        // Board i + 1 and its shelf share LTU 30 + i. That number is the link from a board's node
        // to the gateway id of its shelf, so both inserts must use the same one.
        n.Exec("INSERT INTO KRMB (KRMB, LTU, SLOT, BRQ_OWN_NODE_ID) VALUES (?, ?, 1, ?)",
               {i + 1, 30 + i, nodes[i]});
        n.Exec("INSERT INTO Frames (LTU, XGTXID, XGTXSHLF) VALUES (?, ?, 1)", {30 + i, gateways[i].toInt()});
    }
    FolderDatabase db(n.NodeDir());
    const QString report = GatewayShelvesReport(db);
    QCOMPARE(!report.isEmpty(), reported);
    // The message is matched word for word, so a change of its wording has to be made here as
    // well.
    if (reported) QVERIFY(report.contains("must have be configured into a same unique QMX node !"));
}

void TestShelfUploads::virtualNodes() {
    for (int language : {0, 1}) {
        const QString change = language == 1 ? "CHANGE-KNDEF:" : "AENDERN-KNDEF:";
        const QString add = language == 1 ? "ADD-KNDEF:" : "EINRICHTEN-KNDEF:";
        // The blanks in "V 1" and "7 1" must vanish, giving V1 and 71. The second node is cut
        // before its last value, and "2;" completes it. The third command adds no node but marks
        // the existing V2 as default, so two nodes come out of three commands.
        const QStringList answer{add + "V 1,,,,,,,,,,,,7 1,,,0&1;", add + "V2,,,,,,,,,,,,72,,,", "2;",
                                 change + "V2,DEFAULT;"};
        const auto nodes = ParseVirtualNodeLines(answer, language);
        // The result can be empty as a whole, which is different from a list without nodes, so
        // it's tested before it is read.
        QVERIFY(nodes);
        QCOMPARE(nodes->size(), 2);
        QCOMPARE((*nodes)[0].Vnid + "/" + (*nodes)[0].Vnac + "/" + (*nodes)[0].Wabe, QString("V1/71/0&1"));
        QCOMPARE((*nodes)[1].Wabe, QString("2"));
        QVERIFY(!(*nodes)[0].Default);
        QVERIFY((*nodes)[1].Default);
        // An answer without a single definition line must give no value at all, not an empty list.
        QVERIFY(!ParseVirtualNodeLines({"REG-KNDEF;", "AMO-KNDEF DURCHGEFUEHRT"},
                                       language)); // "REG-KNDEF;" has no ":"
    }
    BoardNodeFixture n;
    FolderDatabase db(n.NodeDir());
    StoreVirtualNodes(db, {{"V1", "71", "0", false}, {"V2", "72", "1", true}});
    // DEFAULT is an SQL keyword, so the column name has to be quoted in the statement.
    QCOMPARE(db.QueryValue("SELECT VNID FROM VirtualNodes WHERE \"DEFAULT\" = 1").toString(), QString("V2"));
}

void TestShelfUploads::numberingMode_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("result"); // -1 nothing, 0 no, 1 yes
    // Both lines would decide the mode, NUNP = J with yes. The expected 0 shows that VNR = N wins
    // here, and that blanks inside the key are ignored.
    QTest::newRow("VNR=N first") << QStringList{"V N R = N", "NUNP = J"} << 1 << 0;
    QTest::newRow("NUNP=J") << QStringList{"X", "NUNP = J"} << 1 << 1;
    QTest::newRow("German key") << QStringList{"UELRP = N"} << 0 << 0;
    // The key belongs to the language: NUNP counts with language 1 but is passed over with
    // language 0, where UELRP is the key.
    QTest::newRow("English key in German") << QStringList{"NUNP = J"} << 0 << -1;
    QTest::newRow("none") << QStringList{} << 1 << -1;
}

void TestShelfUploads::numberingMode() {
    QFETCH(QStringList, lines);
    QFETCH(int, language);
    QFETCH(int, result);
    const auto on = VirtualNumberingFromLines(lines, language);
    // An absent answer becomes -1, which keeps it apart from a clear no (0).
    QCOMPARE(on ? int(*on) : -1, result);
}

namespace {

// Builds the node that the simulator tests read: shelves 3 to 6 and two virtual nodes. Each shelf
// starts as a copy of the one before, so a value not set again is inherited, and a change to an
// early shelf reaches the later ones. All four share the part number this way.
SimNode ShelvesAndVirtualNodes() {
    SimNode node;
    node.virtualNumbering = true;
    SimShelf ltu;
    ltu.ltu = "3";
    ltu.partNo = "S30804-Q5925";
    ltu.frameType = "R90QZ";
    ltu.connection = "FLEX";
    ltu.lineWidth = 30; // continued over several lines
    SimShelf ap = ltu;
    ap.form = "AP";
    ap.ltu = "4";
    ap.frameType = "AP3700";
    ap.connection = "IP";
    // Takes back the width copied from ltu; the gateway shelf sets it to 30 again further down.
    ap.lineWidth = 0;
    SimShelf gateway = ap;
    gateway.form = "GATRIX";
    gateway.ltu = "5";
    gateway.frameType = "GTX1";
    gateway.gatewayId = "5";
    gateway.gatewayShelf = "2";
    gateway.lineWidth = 30;
    SimShelf noId = gateway;
    noId.ltu = "6";
    // Only the id is cleared. Shelf number 2 stays from the copy, which is why LTU 6 is expected
    // with id 0 and shelf 2.
    noId.gatewayId = "";
    node.shelves << ltu << ap << gateway << noId;
    node.virtualNodes << SimVirtualNode{"1-89-100", "17", "89", false, 0}
                      << SimVirtualNode{"1-89-101", "18", "90", true, 25};
    return node;
}

// The rows of a one-column query (the columns joined with '|' in SQL).
QStringList Rows(FolderDatabase& db, const QString& sql) {
    QStringList rows;
    Query q(db, sql);
    q.Open();
    // The statement must name its column r, and it needs an ORDER BY because callers compare the
    // list in order.
    for (; !q.Eof(); q.Next())
        rows << q.FieldByName("r").AsString();
    return rows;
}

} // namespace

void TestShelfUploads::readFromTheSimulator_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << 0;
    QTest::newRow("English") << 1;
}

// Runs the three uploads in turn over one link and one folder, once per language. The simulator
// and the request must be set to the same language, since the parsers look for the command words
// of that language.
void TestShelfUploads::readFromTheSimulator() {
    QFETCH(int, language);
    BoardNodeFixture n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    pbx.sim.SetNode(ShelvesAndVirtualNodes());
    ShelfUploadRequest request;
    request.Folder = n.NodeDir();
    request.AmoLang = language;
    request.Link = &pbx.link;
    Feedback fb;
    QVERIFY(UploadFrameTable(request, fb).Ok());
    FolderDatabase db(n.NodeDir());
    // Joining with || gives NULL as soon as one column is NULL, so the expected 0|0 also shows
    // that shelves without gateway values store zeros.
    QCOMPARE(
        Rows(
            db,
            "SELECT LTU || '|' || Part_No || '|' || Frame_Type || '|' || Connection_Type || '|' || XGTXID || "
            "'|' || XGTXSHLF AS r FROM Frames ORDER BY LTU"),
        (QStringList{"3|S30804-Q5925|R90QZ|FLEX|0|0", "4|S30804-Q5925|AP3700|IP|0|0",
                     "5|S30804-Q5925|GTX1|IP|5|2", "6|S30804-Q5925|GTX1|IP|0|2"}));
    QVERIFY(UploadVirtualNodes(request, fb).Ok());
    QCOMPARE(Rows(db, "SELECT VNID || '|' || VNAC || '|' || WABE || '|' || \"DEFAULT\" AS r FROM "
                      "VirtualNodes ORDER BY VNID"),
             (QStringList{"1-89-100|17|89|0", "1-89-101|18|90|1"}));
    const auto numbering = UploadVirtualNumbering(request, fb);
    QVERIFY(numbering.Ok());
    // Compared with a filled optional, so an upload that succeeds without finding the mode doesn't
    // pass as yes.
    QVERIFY(numbering.Value() == std::optional<bool>(true));
    QCOMPARE(db.QueryValue("SELECT NUNP_ACTIVE FROM GLOBAL").toInt(), 1);
    // The filter leaves only the three queries, which must have been sent once each and in this
    // order. The REG commands are the same in both languages; only the last one differs.
    QCOMPARE(pbx.sim.ReceivedLines().filter(QRegularExpression("UCSU|KNDEF|ZANDE")),
             (QStringList{"REG-UCSU;", "REG-KNDEF;",
                          language == 0 ? "AB-ZANDE:DATENALL;" : "DISP-ZANDE:ALLDATA;"}));
}

// cordavo3 reads the same answer without its gateway shelves and checks none.
void TestShelfUploads::olderProgramReadsNoGatewayShelves() {
    BoardNodeFixture n;
    ForbiddenUserInterface ui;
    n.Exec("UPDATE KRMB SET LTU = 5, BRQ_OWN_NODE_ID = '1' WHERE KRMB = 1");
    n.Exec("UPDATE KRMB SET LTU = 5, BRQ_OWN_NODE_ID = '2' WHERE KRMB = 5"); // one gateway, two nodes
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetNode(ShelvesAndVirtualNodes());
    ShelfUploadRequest request;
    request.Folder = n.NodeDir();
    request.AmoLang = 0;
    request.Link = &pbx.link;
    // Both passes use the same folder. The second must therefore remove shelves 5 and 6 stored by
    // the first, not just skip them.
    for (bool gateways : {true, false}) {
        request.GatewayShelves = gateways;
        // Created anew in each pass, so the notice of the first isn't counted in the second.
        Feedback fb;
        QVERIFY(UploadFrameTable(request, fb).Ok());
        FolderDatabase db(n.NodeDir());
        QCOMPARE(Rows(db, "SELECT LTU AS r FROM Frames ORDER BY LTU"),
                 gateways ? QStringList({"3", "4", "5", "6"}) : QStringList({"3", "4"}));
        QCOMPARE(fb.Notices().size(), gateways ? 1 : 0);
    }
}

void TestShelfUploads::refusedReadKeepsTheTables_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("restart") << "Restart";
    QTest::newRow("refused") << "Refused";
    QTest::newRow("dropped") << "";
}

// Each fault must make both uploads fail and leave the database as it was.
void TestShelfUploads::refusedReadKeepsTheTables() {
    QFETCH(QString, fault);
    BoardNodeFixture n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    pbx.sim.SetNode(ShelvesAndVirtualNodes());
    if (fault.isEmpty()) {
        SimulatorFaults faults;
        faults.dropAtCommand = 1;
        pbx.sim.SetFaults(faults);
    } else {
        // The key "REG-" begins both the shelf and the virtual-node query, so one override makes
        // both uploads meet the fault.
        pbx.sim.OverrideAnswer("REG-", fault);
    }
    // Taken after the setup and before the first upload. Comparing whole bytes also catches a
    // table that was emptied and filled again with equal rows, if that left a trace in the file.
    const QByteArray before = n.DatabaseBytes();
    ShelfUploadRequest request;
    request.Folder = n.NodeDir();
    request.Link = &pbx.link;
    Feedback fb;
    QVERIFY(!UploadFrameTable(request, fb).Ok());
    QVERIFY(!UploadVirtualNodes(request, fb).Ok());
    QCOMPARE(n.DatabaseBytes(), before);
}

// Runs the slots without a GUI application. The moc include below is needed because a class with
// Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestShelfUploads)
#include "tst_shelfuploads.moc"
