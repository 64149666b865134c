// The base-station overview's core: the rows of a board, the commands of a refresh and a switching, the
// refresh against the simulated PBX (stored, aborted, link down), the locations stored and imported, the
// printout's pages and places and the two list layouts.
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/upload/WorkFileRun.h"
#include "core/views/BaseStationOverview.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Boards: 19 (24 ports, LTU 1 slot 25), 3 (16 ports, LTU 2 slot 7), 40 (24 ports, LTU 3 slot 1).
class PortsNode : public StubNodeFixture {
public:
    // The tables are emptied first because later checks count whole tables: the link-down test,
    // for instance, expects exactly the two STAT rows it inserted itself. AMO_LANG 0 goes with the
    // German commands the refresh test compares.
    PortsNode() {
        Exec("DELETE FROM KRMB");
        Exec("DELETE FROM STAT");
        Exec("DELETE FROM BS");
        Exec("UPDATE GLOBAL SET AMO_LANG = 0, QMX_VERS = 7");
        // LTG, LTU and SLOT together form the location shown in the lists, so board 19 reads
        // 1-1-25 and board 3 reads 1-2-7. BRQ_TYPE decides the port count: 4 and 6 give 24 ports
        // here, 1 gives 16.
        Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE) VALUES (19, 1, 1, 25, 4), (3, 1, 2, 7, 1), "
             "(40, 1, 3, 1, 6)");
    }
    void File(const QString& name, const QByteArray& bytes) {
        TestEnvironment::WriteFile(NodeFile(name), bytes);
    }
};

// Builds a record of 27 bytes: 10 for the firmware, 2 for the hardware with the high byte first,
// one each for id and ibs, 13 for the software. The fixed widths keep the offsets: short texts are
// filled with zero bytes and long ones cut. A hw of 0x0102 becomes the bytes 01 02, which the
// refresh test finds stored as "0102".
QByteArray Bssc(const QByteArray& fw, int hw, int id, int ibs, const QByteArray& sw) {
    QByteArray b = fw.leftJustified(10, '\0', true);
    b.append(char(hw >> 8)).append(char(hw & 0xFF)).append(char(id)).append(char(ibs));
    b.append(sw.leftJustified(13, '\0', true));
    return b;
}

// Keeps the order of arrival, which the refresh test relies on when it picks commands by index.
// Switching commands contain BRQB as well and are therefore included.
QStringList Sent(const PbxSimulator& sim) {
    QStringList lines;
    for (const QString& l : sim.ReceivedLines())
        if (l.contains("BRQB")) lines << l;
    return lines;
}

} // namespace

// The tests of the pure functions need no node. Those that read or write the database each build a
// PortsNode of their own and so begin with the same three boards, whichever test ran before.
class TestBaseStationOverview : public QObject {
    Q_OBJECT
private slots:
    void portStateText_data();
    void portStateText();
    void rowsOfABoard();
    void boardAbove3OnAnOldNodeShows16Rows();
    void commands();
    void switchingCommands();
    void refreshStoresStatesAndVersions();
    void abortKeepsTheBoardsNotVisited();
    void linkDownKeepsEveryRowAndSaysSoOnce();
    void saveStandort();
    void importStandort_data();
    void importStandort();
    void printout();
    void listFiles();
    void semicolonFileNames_data();
    void semicolonFileNames();
};

// Only 4 and 5 have a text; other values give an empty string instead of an error. 6 is also the
// byte the D-channel request writes for each port, so a port still showing it has not answered.
void TestBaseStationOverview::portStateText_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("state");
    QTest::newRow("4 on") << 4 << "EIN";
    QTest::newRow("5 off") << 5 << "AUS";
    QTest::newRow("6 unanswered") << 6 << "";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("missing") << -1 << "";
}

void TestBaseStationOverview::portStateText() {
    QFETCH(int, byte);
    QFETCH(QString, state);
    QCOMPARE(PortStateText(byte), state);
}

void TestBaseStationOverview::rowsOfABoard() {
    PortsNode n;
    // The ID and IBS columns count from 1 and the ports from 0: ID1 belongs to port 0, ID2 to port
    // 1 and ID3 to port 2. Port 1 is thus the one without the D-channel flag.
    n.Exec("UPDATE KRMB SET ID1 = 1, IBS1 = '5', ID2 = 0, IBS2 = '0', ID3 = 1, IBS3 = '2' WHERE KRMB = 19");
    n.Exec(
        "INSERT INTO STAT (BRQ_NR, PORT, Status, FP_HW_Vers, FP_SW_Vers, FP_FW_Vers) VALUES "
        "(19, 0, 'EIN', '0102', 'SW1', 'FW1'), (19, 1, 'AUS', 'x', 'y', 'z'), (19, 2, 'AUS', 'a', 'b', 'c')");
    n.Exec("INSERT INTO BS (KRMB, Port, PNAME) VALUES (19, 0, 'Halle 3')");
    const PortBoardView v = ReadPortBoardView(n.NodeDir(), 19, true);
    QVERIFY(v.found);
    QCOMPARE(v.portCount, 24);
    QCOMPARE(v.rows[0].rpn, QString("53")); // (19 mod 16) * 16 + 5
    QCOMPARE(v.rows[0].state, QString("EIN"));
    QVERIFY(!v.rows[0].alarm);
    QCOMPARE(v.rows[0].hw, QString("0102"));
    QCOMPARE(v.rows[0].location, QString("Halle 3"));
    // No D-channel flag: no RPN and no versions, the state only through the base station it belongs to.
    QCOMPARE(v.rows[1].rpn, QString());
    // The STAT row of port 1 does hold 'x' here; the view leaves it out because the flag is
    // missing.
    QCOMPARE(v.rows[1].hw, QString());
    QCOMPARE(v.rows[1].state, QString("AUS"));
    QVERIFY(v.rows[1].alarm);
    QCOMPARE(v.rows[2].state, QString("AUS"));
    // Port 2 has its D-channel flag set and port 1 has not, yet AUS raises the alarm for both.
    QVERIFY(v.rows[2].alarm);
    // A port without STAT row: no state, no versions.
    QVERIFY(!v.rows[5].hasStat);
    QCOMPARE(v.rows[5].state, QString());
    // An unknown board is reported through the found flag, so callers have to look at it before
    // using the rows.
    QVERIFY(!ReadPortBoardView(n.NodeDir(), 99, true).found);
}

void TestBaseStationOverview::boardAbove3OnAnOldNodeShows16Rows() {
    PortsNode n;
    // Port 20 lies beyond the 16 ports shown on the old node, so this stored EIN must not surface
    // in the view.
    n.Exec("INSERT INTO STAT (BRQ_NR, PORT, Status) VALUES (19, 20, 'EIN')");
    const PortBoardView v = ReadPortBoardView(n.NodeDir(), 19, false);
    QVERIFY(v.needsUpgrade);
    QCOMPARE(v.portCount, 16);
    // The rows list still reaches index 20 although portCount is 16, so a loop over the ports has
    // to stop at portCount and not at the size of the list.
    QCOMPARE(v.rows[20].state, QString());
    QCOMPARE(UpgradeNeededText(false), QString("BRQ24 benötigt Upgrade auf QMX V2.3"));
    QVERIFY(!ReadPortBoardView(n.NodeDir(), 3, true).needsUpgrade);
}

void TestBaseStationOverview::commands() {
    // The first argument picks the language of the whole command, keywords included: 0 gives EBT
    // and DATEN, 1 gives SLOT and DATA.
    QCOMPARE(BsscCommand(0, 1, 25), QString("AB-BRQB:CTYP=BSSC,TYP=DATEN,LTU=1,EBT=25;"));
    QCOMPARE(BsscCommand(1, 1, 25), QString("DISP-BRQB:CTYPE=BSSC,TYPE=DATA,LTU=1,SLOT=25;"));
    QCOMPARE(BsdcCommands(0, 1, 25, false),
             QStringList({"AB-BRQB:CTYP=BSDC,TYP=FUELLNG;", "AB-BRQB:CTYP=BSDC,TYP=DATEN,LTU=1,EBT=25;"}));
    // With the last argument true the query for the fill length is dropped and one command
    // remains.
    QCOMPARE(BsdcCommands(0, 1, 25, true), QStringList({"AB-BRQB:CTYP=BSDC,TYP=DATEN,LTU=1,EBT=25;"}));
    QCOMPARE(BsdcCommands(1, 1, 25, false), QStringList({"DISP-BRQB:CTYPE=BSDC,TYPE=FILLEN;",
                                                         "DISP-BRQB:CTYPE=BSDC,TYPE=DATA,LTU=1,SLOT=25;"}));
    // The request writes 24 bytes of 06, one for each port, from position 71; the read command
    // below names the same position and the count 24. The two have to stay in step, or the answers
    // would be read from the wrong place.
    QCOMPARE(DChannelRequestCommand(0, 1, 25),
             "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=1,EBT=25,POS=71,FORMAT=HEX,KMDARY=" +
                 QStringList(24, "06").join('-') + ";");
    QCOMPARE(DChannelReadCommand(0, 1, 25), QString("AB-BRQB:CDAC,DATEN,1,25,71,24;"));
    QCOMPARE(DChannelReadCommand(1, 1, 25), QString("DISP-BRQB:CDAC,DATA,1,25,71,24;"));
}

void TestBaseStationOverview::switchingCommands() {
    PortBoard b24{19, "1-1-25", 4, 1, 25};
    PortBoard b16{3, "1-2-7", 1, 2, 7};
    // One entry per port. Off counts 2 and on counts 1, and both together make 3: port 0 gives 03,
    // port 1 gives 02, port 2 gives 01, and the 21 untouched ports give 00.
    QList<bool> on(24, false), off(24, false);
    on[0] = off[0] = true; // reset
    off[1] = true;
    on[2] = true;
    const QStringList lines = PortSwitchingCommands(0, 7, b24, on, off);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0],
             "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=1,EBT=25,POS=71,FORMAT=HEX,KMDARY=03-02-01-" +
                 QStringList(21, "00").join('-') + ";");
    // The switches are the same as before; first the 16-port board and then the second argument 1
    // instead of 7 leave nothing to send.
    QVERIFY(PortSwitchingCommands(0, 7, b16, on, off).isEmpty());
    QVERIFY(PortSwitchingCommands(0, 1, b24, on, off).isEmpty());
}

void TestBaseStationOverview::refreshStoresStatesAndVersions() {
    PortsNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    // These values have to end up in two tables: the versions in STAT, and the 5 in KRMB as IBS1,
    // from which the RPN 53 is worked out further down.
    pbx.sim.SetContainerBytes("BSSC", 1, 25, 0, Bssc("FW-0815", 0x0102, 1, 5, "SW-4711"), 0);
    pbx.sim.SetContainerBytes("BSDC", 1, 25, 0, QByteArray::fromHex("01020304"), 0);
    // Port 0 is on (4) and the other 23 are off (5), so a mix-up of ports would show in the stored
    // rows.
    QList<int> states(24, 5);
    states[0] = 4;
    pbx.sim.ScriptPortStates(1, 25, states);
    // An older run (maybe of another node) left answers behind: they must not be read.
    n.Exec("INSERT INTO STAT (BRQ_NR, PORT, Status) VALUES (19, 7, 'OLD'), (3, 0, 'KEEP')");
    PortRefreshRequest request;
    request.nodeFolder = n.NodeDir();
    request.boards = {19};
    request.link = &pbx.link;
    Feedback fb;
    const PortRefreshOutcome out = RefreshPortBoards(request, fb);
    QVERIFY2(!fb.HasErrors(), qPrintable(fb.Texts().join('\n')));
    QCOMPARE(out.refreshed, QList<int>{19});
    // The order matters to this check: the BSSC query, then the fill length, then the BSDC data.
    // The port states are read by the very last command.
    QCOMPARE(Sent(pbx.sim).mid(0, 3),
             QStringList({"AB-BRQB:CTYP=BSSC,TYP=DATEN,LTU=1,EBT=25;", "AB-BRQB:CTYP=BSDC,TYP=FUELLNG;",
                          "AB-BRQB:CTYP=BSDC,TYP=DATEN,LTU=1,EBT=25;"}));
    QCOMPARE(Sent(pbx.sim).last(), QString("AB-BRQB:CDAC,DATEN,1,25,71,24;"));
    // The old row of port 7 has to be replaced and not joined by a second one, which would make
    // 25.
    QCOMPARE(n.Value("SELECT COUNT(*) FROM STAT WHERE BRQ_NR = 19").toInt(), 24);
    QCOMPARE(n.Value("SELECT Status || '/' || FP_HW_Vers || '/' || FP_FW_Vers || '/' || FP_SW_Vers FROM STAT "
                     "WHERE BRQ_NR = 19 AND PORT = 0")
                 .toString(),
             QString("EIN/0102/FW-0815/SW-4711"));
    QCOMPARE(n.Value("SELECT Status FROM STAT WHERE BRQ_NR = 19 AND PORT = 7").toString(), QString("AUS"));
    QCOMPARE(n.Value("SELECT IBS1 FROM KRMB WHERE KRMB = 19").toString(), QString("5"));
    // Board 3 was not among the requested boards, so its row stays as it was.
    QCOMPARE(n.Value("SELECT Status FROM STAT WHERE BRQ_NR = 3").toString(), QString("KEEP"));
    const PortBoardView v = ReadPortBoardView(n.NodeDir(), 19, true);
    QCOMPARE(v.rows[0].rpn, QString("53"));
    QCOMPARE(v.rows[0].state, QString("EIN"));

    // The older build asks for the data without the fill length.
    request.olderBuild = true;
    // The simulator's list keeps growing over the runs, so the second run begins at this index:
    // the entry there is the BSSC query and the next one must already be the BSDC data.
    const qsizetype before = Sent(pbx.sim).size();
    RefreshPortBoards(request, fb);
    QCOMPARE(Sent(pbx.sim)[before + 1], QString("AB-BRQB:CTYP=BSDC,TYP=DATEN,LTU=1,EBT=25;"));

    // Switching turns the board's ports, then a refresh shows it.
    QList<bool> on(24, false), off(24, false);
    // This reverses the scripted states, port 0 from on to off and port 1 from off to on, which
    // gives the bytes 02-01 after the "1-25:" of LTU and slot.
    off[0] = true;
    on[1] = true;
    QVERIFY(SendPortSwitching(n.NodeDir(), 19, on, off, false, &pbx.link, fb));
    QCOMPARE(pbx.sim.SwitchingWrites(), QStringList{"1-25:02-01-" + QStringList(22, "00").join('-')});
    RefreshPortBoards(request, fb);
    QCOMPARE(n.Value("SELECT Status FROM STAT WHERE BRQ_NR = 19 AND PORT = 0").toString(), QString("AUS"));
    QCOMPARE(n.Value("SELECT Status FROM STAT WHERE BRQ_NR = 19 AND PORT = 1").toString(), QString("EIN"));
    // A 16-port board sends an empty file.
    QVERIFY(SendPortSwitching(n.NodeDir(), 3, on, off, false, &pbx.link, fb));
    // The one write is still that of board 19. The call for board 3 succeeds without sending a
    // switching, and the work file is left empty, so no commands of the earlier board remain in
    // it.
    QCOMPARE(pbx.sim.SwitchingWrites().size(), 1);
    QVERIFY(StubNode::Lines(WorkFileName()).isEmpty());
}

void TestBaseStationOverview::abortKeepsTheBoardsNotVisited() {
    PortsNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    n.Exec(
        "INSERT INTO STAT (BRQ_NR, PORT, Status) VALUES (19, 0, 'OLD19'), (3, 0, 'OLD3'), (40, 0, 'OLD40')");
    PortRefreshRequest request;
    request.nodeFolder = n.NodeDir();
    request.boards = {3, 19, 40};
    request.link = &pbx.link;
    int visited = 0;
    // Counts the status messages: after the first one the stop is not yet requested and board 3
    // can finish; the second one arrives during board 19 and triggers it.
    request.onStatus = [&](const QString&) { ++visited; };
    request.stopRequested = [&] { return visited >= 2; }; // pressed during the second board
    Feedback fb;
    const PortRefreshOutcome out = RefreshPortBoards(request, fb);
    QVERIFY(out.stopped);
    QCOMPARE(out.refreshed, QList<int>{3});
    // Board 3 has 16 ports, but a refresh stores the full 24 rows that the read command covers.
    QCOMPARE(n.Value("SELECT COUNT(*) FROM STAT WHERE BRQ_NR = 3").toInt(), 24);
    // Board 19 had been begun when the stop came and still keeps its old row. Rows may therefore
    // be replaced only once their board is done; deleting them up front would lose them here.
    QCOMPARE(n.Value("SELECT Status FROM STAT WHERE BRQ_NR = 19").toString(), QString("OLD19"));
    QCOMPARE(n.Value("SELECT Status FROM STAT WHERE BRQ_NR = 40").toString(), QString("OLD40"));
}

void TestBaseStationOverview::linkDownKeepsEveryRowAndSaysSoOnce() {
    PortsNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    n.Exec("INSERT INTO STAT (BRQ_NR, PORT, Status) VALUES (19, 0, 'OLD19'), (3, 0, 'OLD3')");
    pbx.sim.Stop();
    PortRefreshRequest request;
    request.nodeFolder = n.NodeDir();
    request.boards = {3, 19, 40};
    request.link = &pbx.link;
    Feedback fb;
    const PortRefreshOutcome out = RefreshPortBoards(request, fb);
    QVERIFY(out.refreshed.isEmpty());
    // Either flag is accepted, as this test cares about the kept rows and not about which way the
    // run ended.
    QVERIFY(out.stopped || out.linkMissing);
    QCOMPARE(n.Value("SELECT COUNT(*) FROM STAT").toInt(), 2);
    QCOMPARE(n.Value("SELECT Status FROM STAT WHERE BRQ_NR = 19").toString(), QString("OLD19"));
    // With three boards requested, one notice per board would make three and fail here.
    QVERIFY2(fb.Notices().size() <= 2, qPrintable(fb.Texts().join('\n')));
    QVERIFY(!fb.Notices().isEmpty());
}

void TestBaseStationOverview::saveStandort() {
    PortsNode n;
    n.Exec("INSERT INTO BS (KRMB, Port, PNAME, CHANGED) VALUES (3, 0, 'A', 0), (3, 1, 'B', 0)");
    // One text for each port of the 16-port board; the 14 entries not set below stay empty.
    QStringList texts(16);
    texts[0] = "A";
    texts[1] = "B";
    QVERIFY(SaveStandort(n.NodeDir(), 3, texts).Ok());
    // Saving adds the 14 missing rows, but neither these nor the two equal texts count as a
    // change, so CHANGED stays 0 throughout.
    QCOMPARE(n.Value("SELECT COUNT(*) FROM BS WHERE KRMB = 3").toInt(), 16);
    QCOMPARE(n.Value("SELECT COUNT(*) FROM BS WHERE CHANGED = 1").toInt(), 0);
    texts[1] = "Flur 2";
    QVERIFY(SaveStandort(n.NodeDir(), 3, texts).Ok());
    QCOMPARE(n.Value("SELECT KRMB || '/' || Port || '/' || PNAME FROM BS WHERE CHANGED = 1").toString(),
             QString("3/1/Flur 2"));
    // The control character sits at port 2, which the error has to name. The call is refused and
    // the count of changed rows stays at the 1 left by "Flur 2".
    texts[2] = "Bad\x01";
    const CommandResult refused = SaveStandort(n.NodeDir(), 3, texts);
    QVERIFY(!refused.Ok());
    QVERIFY(refused.Error().contains("Port 2"));
    QCOMPARE(n.Value("SELECT COUNT(*) FROM BS WHERE CHANGED = 1").toInt(), 1);
}

void TestBaseStationOverview::importStandort_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored"); // "board/port/location" of the changed rows
    const QString format = "Das Format der Importdaten muss sein: 'BRQ-Nr;Port;Standort'\r\n"
                           "Bitte Semikolons als Trennzeichen verwenden.";
    // Board and port are trimmed of blanks and tabs, and only the first two semicolons separate,
    // so "Halle; Tor 3" stays one location.
    QTest::newRow("data with caption")
        << QByteArray("BRQ-Nr;Port;Standort\r\n 19 ;\t2 ;Halle; Tor 3\r\n") << true << ""
        << "19/2/Halle; Tor 3";
    QTest::newRow("port not numeric") << QByteArray("3;x;A\r\n") << false
                                      << "x: Diese Port-Nr ist nicht nummerisch.\r\nDas Format der "
                                         "Importdaten muss sein: 'BRQ-Nr;Port;Standort'"
                                      << "";
    QTest::newRow("no such board") << QByteArray("99;1;A\n") << false
                                   << "99: Diese BRQ-Nr existiert nicht in der ZDV-Datenbank."
                                   << "";
    // A caption with no data behind it is an error, while the entirely empty file further down is
    // accepted.
    QTest::newRow("caption only") << QByteArray("BRQ-Nr;Port;Standort\r\n") << false << format << "";
    // The import stops at the first bad line but keeps what came before: port 1 is stored, port 2
    // after the blank line is not. Nothing is rolled back.
    QTest::newRow("blank line") << QByteArray("3;1;A\r\n\r\n3;2;B\r\n") << false << format << "3/1/A";
    QTest::newRow("empty file") << QByteArray() << true << ""
                                << "";
    // A location that is too long is cut to 31 characters without any message, and the import
    // still counts as successful.
    QTest::newRow("40 characters") << QByteArray("3;0;" + QByteArray(40, 'L') + "\n") << true << ""
                                   << "3/0/" + QString(31, 'L');
    // Port 23 is the last one of board 19 and is stored; 24 is one too many. The limit follows the
    // board, so board 3 in the next row already refuses 16.
    QTest::newRow("port 24 of a 24-port board")
        << QByteArray("19;23;ok\n19;24;A\n") << false << "Die Port-Nr ist nicht im Bereich: 0 ... 23 (BRQ 19)"
        << "19/23/ok";
    QTest::newRow("port 16 of a 16-port board")
        << QByteArray("3;16;A\n") << false << "Die Port-Nr ist nicht im Bereich: 0 ... 15 (BRQ 3)"
        << "";
    QTest::newRow("control character")
        << QByteArray("3;1;A\x1b[2J\n") << false << "Zeile 1: Der Standort enthält Steuerzeichen."
        << "";
    QTest::newRow("no third field") << QByteArray("3;1\n") << false << format << "";
}

void TestBaseStationOverview::importStandort() {
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    PortsNode n;
    n.File("import.csv", file);
    const StandortImport done = ImportStandort(n.NodeDir(), n.NodeFile("import.csv"));
    QCOMPARE(done.ok, ok);
    QCOMPARE(done.message, message);
    // Imported rows carry CHANGED = 1, which is how they are picked out here. Without any such row
    // group_concat yields NULL, which toString turns into the empty text expected for the failed
    // rows.
    QCOMPARE(
        n.Value("SELECT group_concat(KRMB || '/' || Port || '/' || PNAME, '|') FROM BS WHERE CHANGED = 1")
            .toString(),
        stored);
}

void TestBaseStationOverview::printout() {
    PortsNode n;
    n.Exec("UPDATE KRMB SET ID1 = 1, IBS1 = '5' WHERE KRMB = 19");
    n.Exec("INSERT INTO BS (KRMB, Port, PNAME) VALUES (19, 0, 'Halle 3')");
    // The views come sorted by board number and not in the order of insertion, which was 19, 3,
    // 40. The places checked below depend on this.
    const QList<PortBoardView> views = ReadAllPortBoardViews(n.NodeDir(), true);
    QCOMPARE(views.size(), 3); // 3, 19, 40
    RecordingPageDrawer d;
    PortsPrintHeader header{"Knoten1", QDateTime(QDate(2026, 12, 19), QTime(8, 0)), "V7"};
    QVERIFY(PrintPortsOverview(d, views, header, PageOrientation::Portrait).Ok());
    QCOMPARE(d.Jobs().size(), 2);
    QCOMPARE(d.Jobs()[0].grid.columns, 94);
    QCOMPARE(d.Jobs()[0].grid.lines, 135);
    QCOMPARE(d.Jobs()[0].orientation, PageOrientation::Portrait);
    const auto* first = d.Find("Baugruppe: 3");
    const auto* second = d.Find("Baugruppe: 19");
    const auto* third = d.Find("Baugruppe: 40");
    QVERIFY(first && second && third);
    QCOMPARE(first->line, 10.0);
    QCOMPARE(second->line, 70.0);
    QCOMPARE(second->page, first->page);
    QCOMPARE(d.Pages(), 2);
    QCOMPARE(third->line, 10.0);
    // Each page a job of its own: board 40 comes after the second page's title.
    qsizetype titles = 0, thirdAt = -1, secondTitleAt = -1;
    for (qsizetype i = 0; i < d.Steps().size(); ++i) {
        if (d.Steps()[i].text == "Übersicht: Basisstationen" && ++titles == 2) secondTitleAt = i;
        // Compares addresses and not texts, so Steps() has to hand out the same storage that
        // Find() points into.
        if (&d.Steps()[i] == third) thirdAt = i;
    }
    QCOMPARE(titles, 2);
    QVERIFY(thirdAt > secondTitleAt);
    // On page 1 a 16-port board ends at line 50, the 24-port one 60 lines lower at 126; on page 2 the 24-port
    // board ends at 66.
    double last16 = 0, last24 = 0, lastPage2 = 0;
    for (qsizetype i = 0; i < d.Steps().size(); ++i) {
        const auto& s = d.Steps()[i];
        // Only texts in column 8 are measured. Steps after the second title belong to board 40;
        // before it, lines below 60 belong to board 3 and the rest to board 19.
        if (s.kind != RecordingPageDrawer::Step::Kind::Text || s.column != 8) continue;
        double& last = i > secondTitleAt ? lastPage2 : s.line < 60 ? last16 : last24;
        last = std::max(last, s.line);
    }
    // A board's first port stands ten lines under its heading and each port takes two lines: 10 +
    // 10 + 15 * 2 = 50 for 16 ports, 70 + 10 + 23 * 2 = 126 and 10 + 10 + 23 * 2 = 66 for 24.
    QCOMPARE(last16, 50.0);
    QCOMPARE(last24, 126.0);
    QCOMPARE(lastPage2, 66.0);
    QVERIFY(d.TextsOn(second->page, 80).contains("Halle 3"));
    QVERIFY(d.TextsOn(second->page, 80).contains("53"));
    QVERIFY(d.Find("Übersicht: Basisstationen"));
}

void TestBaseStationOverview::listFiles() {
    PortsNode n;
    n.Exec("UPDATE KRMB SET ID1 = 1, IBS1 = '5' WHERE KRMB = 19");
    const QString longName = QString(35, 'x');
    n.Exec("INSERT INTO BS (KRMB, Port, PNAME) VALUES (19, 0, ?), (19, 1, 'a;b')", {longName.left(31)});
    QList<PortBoardView> views = ReadAllPortBoardViews(n.NodeDir(), true);
    // Replaces the stored 31 characters by 35 in the view alone, to see what the list does with a
    // text wider than its column. Index 1 is board 19, since the views are sorted.
    views[1].rows[0].location = longName; // longer than the column
    const QStringList csv = PortsListLines(views, true);
    QCOMPARE(csv[0], QString("Übersicht: Basisstationen"));
    // The heading keeps its tab in the semicolon layout as well; only the caption and the port
    // lines use semicolons.
    QCOMPARE(csv[1], QString("Baugruppe: 3\tLage: 1-2-7"));
    QCOMPARE(csv[2],
             QString("Ports;Basisstation;D-Kanal;RPN;Standort;Status;HW Version;SW Version;FW Version"));
    // Besides the 64 port lines the three boards bring four lines each, 76 in all.
    QCOMPARE(csv.size(), 3 * 4 + 16 + 24 + 24);
    // Counted from the heading, +1 is the caption, +2 port 0 and +3 port 1.
    const qsizetype board19 = csv.indexOf("Baugruppe: 19\tLage: 1-1-25");
    QCOMPARE(csv[board19 + 2], "0;5;X;53;" + longName + ";;;;");
    // Without the D-channel flag the base station and the RPN stay empty and the flag's own field
    // holds a blank. The location is quoted because it contains the separator.
    QCOMPARE(csv[board19 + 3], QString("1;; ;;\"a;b\";;;;"));
    const QStringList fixed = PortsListLines(views, false);
    QCOMPARE(fixed[2].left(19), QString("Port   Basisstation"));
    QCOMPARE(fixed[2].size(), 122);
    QCOMPARE(fixed[3].size(), 122);
    QVERIFY(fixed[board19 + 2].contains(longName));
    QCOMPARE(fixed[board19 + 2].size(), fixed[3].size() + 4);
}

// The ending decides, in any mix of upper and lower case, and has to match in full. A ".csv" in
// the name of a folder does not count.
void TestBaseStationOverview::semicolonFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("semicolons");
    QTest::newRow("Csv") << "/tmp/x.Csv" << true;
    QTest::newRow("csvx") << "/tmp/x.csvx" << false;
    QTest::newRow("none") << "/tmp/x" << false;
    QTest::newRow("txt") << "/tmp/x.txt" << false;
    QTest::newRow("dotted folder") << "/tmp/a.csv/x" << false;
}

void TestBaseStationOverview::semicolonFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, semicolons);
    QCOMPARE(IsSemicolonListFile(name), semicolons);
}

QTEST_GUILESS_MAIN(TestBaseStationOverview)
#include "tst_basestationoverview.moc"
