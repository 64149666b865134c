// The synchronisation overview and the handover statistics: masters of a node, decoding of the containers,
// the commands in both languages, the runs against the simulated PBX (answers matched by location, a missing
// answer, a run that did not complete, writes reaching the PBX), the detail texts, pages and text reports.
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/views/IssOverview.h"
#include "platform/store/StoreError.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Each value is narrowed to one byte, so callers keep to 0 to 255. The result is the raw form in
// which the simulated PBX holds its containers.
QByteArray Bytes(const QList<int>& values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Writes the bytes as two upper-case hex digits with blanks between, the form the decoders take:
// {1, 10} becomes "01 0A". A value above 255 would come out with three digits and spoil the
// record.
QString Record(const QList<int>& values) {
    QStringList bytes;
    for (int v : values)
        bytes << QString("%1").arg(v, 2, 16, QChar('0')).toUpper();
    return bytes.join(' ');
}

// By default the boards share location 1-1-1. That is enough where only the number counts; tests
// that match answers by location pass their own LTU and slot.
IssBoard Board(int number, const QString& node, int ltu = 1, int slot = 1) {
    return IssBoard{number, "1", QString::number(ltu), QString::number(slot), node};
}

// Goes through SetMasterBoards instead of filling the array, so that the master count agrees with
// the boards. The order of the list decides which is Master 1.
IssState Masters(const QList<IssBoard>& masters) {
    IssState s;
    SetMasterBoards(s, masters);
    return s;
}

// A node with boards 0, 3 (LTU 2 slot 5) and 7 (LTU 2 slot 9) of node 1 and board 9 of node 2.
struct IssNode : StubNodeFixture {
    // Both tables are emptied first, so that the counts in the tests are exact. Board 7 is
    // inserted before 0 and 3 on purpose: table order and number order differ, and a test can tell
    // which one a function returns.
    IssNode() {
        Exec("DELETE FROM KRMB");
        Exec("DELETE FROM BRQNode");
        Exec("INSERT INTO BRQNode (NodeNr) VALUES (1), (2)");
        for (const auto& [krmb, ltu, slot, node] : QList<std::tuple<int, int, int, QString>>{
                 {7, 2, 9, "1"}, {0, 2, 1, "1"}, {3, 2, 5, "1"}, {9, 3, 1, "2"}})
            Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_OWN_NODE_ID) VALUES (?, 1, ?, ?, ?)",
                 {krmb, ltu, slot, node});
    }
};

} // namespace

// Most tests build an IssState with one or two master boards and follow it one way: commands out,
// answers decoded into the state, then the state shown as grid, details, page or text. The control
// digits are the shared piece, since reading fills them and both the switches and the CHO reset
// build their writes on them. Tests with a SimulatedPbx use the boards of IssNode, whose locations
// must agree with the containers set in the simulator. The page tests draw into a recorder, so no
// printer is needed.
class TestIssOverview : public QObject {
    Q_OBJECT
private slots:
    void mastersOfANode();
    void oneMasterShowsNotAvailable();
    void decoding_data();
    void decoding();
    void switchesFromDigits();
    void writeCommands();
    void refusedLocationSendsNothing();
    void readsMatchAnswersByLocation();
    void runThatDidNotCompleteIsNotDecoded();
    void writeReachesThePbx();
    void details_data();
    void details();
    void choCounters();
    void choResetDigits();
    void choResetReadsTheMastersFirst();
    void issPage();
    void issTextReport();
    void choPageBreaks();
    void choTextReport();
};

void TestIssOverview::mastersOfANode() {
    IssNode n;
    const QList<IssBoard> boards = ReadIssBoards(n.NodeDir());
    QCOMPARE(boards.size(), 4);
    QCOMPARE(boards[0].number, 7); // table order
    QCOMPARE(ReadIssShelfNodes(n.NodeDir()), QStringList({"1", "2"}));
    // The masters come back in number order, 3 before 7, although the table has 7 first. Board 0
    // belongs to the same node but is not among them.
    QList<IssBoard> m = FindMasterBoards(boards, "1", false);
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].number, 3);
    QCOMPARE(m[1].number, 7);
    QCOMPARE(m[0].Location(), QString("1-2-5"));
    m = FindMasterBoards(boards, "2", false);
    QCOMPARE(m.size(), 1);
    // With the last argument true an empty node name is accepted, and the first two boards found
    // are the same.
    m = FindMasterBoards(boards, "", true);
    QCOMPARE(m[0].number, 3);
    QCOMPARE(m[1].number, 7);
    QVERIFY(FindMasterBoards(boards, "5", false).isEmpty());

    // No master found: the state stays; a changed master forgets the other board's data.
    IssState s = Masters({Board(3, "1"), Board(7, "1")});
    s.masters[0].controlDigits = "0000000";
    s.masters[1].controlDigits = "1000000";
    SetMasterBoards(s, {});
    QCOMPARE(s.masterCount, 2);
    // Master 1 is still board 3 and keeps its digits. Master 2 changes from 7 to 8 and must lose
    // them, or a later write would send board 7's digits to board 8.
    SetMasterBoards(s, {Board(3, "1"), Board(8, "1")});
    QCOMPARE(s.masters[0].controlDigits, QString("0000000"));
    QVERIFY(s.masters[1].controlDigits.isEmpty());
}

void TestIssOverview::oneMasterShowsNotAvailable() {
    IssState s = Masters({Board(4, "1", 2, 3)});
    // A status is planted for the master that does not exist. The grid has to go by the number of
    // masters and must not show such leftovers.
    s.masters[1].krmbStatus = "012";
    const IssGrid g = IssGridCells(s);
    // Column 2 belongs to Master 2. Row 5, the KRMB status, is not in this list because it stays
    // blank instead of showing n.a.
    for (int r : {1, 2, 3, 4, 7, 8, 10, 11, 12, 13})
        QCOMPARE(g[size_t(r)][2], QString("n.a."));
    QVERIFY(g[5][2].isEmpty());
    QCOMPARE(g[1][0], QString("GPS Alarms"));
    QCOMPARE(g[0][2], QString("Master Board 2"));
    // With one master, each container gives one read command, and a write gives one command too;
    // the empty second place sends nothing.
    for (IssContainer c : {IssContainer::Cdac, IssContainer::Cdsc, IssContainer::Cddc})
        QCOMPARE(IssReadCommands(s, 1, c).size(), 1);
    QCOMPARE(IssWriteCommands(s, 1, IssSwitches{}).size(), 1);
    // CDAC is asked only for the seven control digits, from position 62 on, whereas CDDC is read
    // without position or length. The second language changes the keywords as well as the verb:
    // SLOT becomes EBT and DATA becomes DATEN.
    QCOMPARE(IssReadCommands(s, 1, IssContainer::Cdac),
             QStringList{"DISP-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=2,SLOT=3,POS=62,LENGTH=7;"});
    QCOMPARE(IssReadCommands(s, 0, IssContainer::Cddc),
             QStringList{"AB-BRQB:CTYP=CDDC,TYP=DATEN,LTU=2,EBT=3;"});
}

void TestIssOverview::decoding_data() {
    QTest::addColumn<int>("container");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // A byte of FF counts as not set. The record needs 91 bytes because the last error counter
    // takes bytes 89 and 90.
    QList<int> cddc(91, 0xFF);
    // The record is taken by value, so each row changes its own copy and the base stays all FF.
    // The values must fit into the record, as nothing here makes it longer.
    auto with = [](QList<int> bytes, int at, const QList<int>& values) {
        for (int i = 0; i < values.size(); ++i)
            bytes[at + i] = values[i];
        return bytes;
    };
    // The three status bytes from 64 on are plain numbers, each written as one digit: 0, 1, 2
    // becomes "012".
    QTest::newRow("KRMB status 012") << int(IssContainer::Cddc) << Record(with(cddc, 64, {0, 1, 2})) << "krmb"
                                     << "012";
    QTest::newRow("KRMB status 001") << int(IssContainer::Cddc) << Record(with(cddc, 64, {0, 0, 1})) << "krmb"
                                     << "001";
    // The high byte comes first: 1 × 256 + 0 = 256, padded to four digits. The next row reads the
    // neighbouring counter, bytes 89 and 90, the same way.
    QTest::newRow("errors 0256") << int(IssContainer::Cddc) << Record(with(cddc, 87, {1, 0})) << "toBrqsm"
                                 << "0256";
    QTest::newRow("errors 0005") << int(IssContainer::Cddc) << Record(with(cddc, 89, {0, 5})) << "fromBrqsm"
                                 << "0005";
    // Two FF bytes are no count of 65535. The decoder leaves the field alone, so the "held" set
    // before decoding is still there.
    QTest::newRow("unset errors stay") << int(IssContainer::Cddc) << Record(cddc) << "toBrqsm"
                                       << "held";
    // The alarms are sixteen characters '0' or '1' from byte 0, not numbers. Index 6 is therefore
    // the seventh digit of the text.
    QList<int> alarms = with(cddc, 0, QList<int>(16, '0'));
    alarms[6] = '1';
    QTest::newRow("GPS alarms") << int(IssContainer::Cddc) << Record(alarms) << "gpsAlarms"
                                << "0000001000000000";
    QList<int> cdsc(80, 0xFF);
    // A version has 20 bytes, cut into parts of 7, 7 and 6. Bytes that cannot be printed turn into
    // dots, so the first part is "V1.2.xy". The second has only A and B set and gives "AB.....";
    // the third is all FF and is left out, which makes 14 characters.
    QTest::newRow("version byte 0A") << int(IssContainer::Cdsc)
                                     << Record(with(cdsc, 0, {'V', '1', 0x0A, '2', 0x80, 'x', 'y', 'A', 'B'}))
                                     << "gpsFw"
                                     << "V1.2.xyAB.....";
    // The versions follow each other in steps of 20 bytes, so number 3 starts at byte 60. All
    // three parts are set here and must join without gaps or repeats.
    QTest::newRow("version parts of 7, 7, 6")
        << int(IssContainer::Cdsc)
        << Record(with(cdsc, 60, QList<int>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                            'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't'}))
        << "brqsmHw"
        << "abcdefghijklmnopqrst";
    // Only the first seven bytes from 20 on are set. The two parts that are wholly FF add nothing,
    // not even dots.
    QTest::newRow("unset middle part")
        << int(IssContainer::Cdsc) << Record(with(cdsc, 20, {'A', 'B', 'C', 'D', 'E', 'F', 'G'})) << "gpsHw"
        << "ABCDEFG";
    // The record holds just seven bytes, because the read command already starts at position 62;
    // the decoder counts from 0 here.
    QTest::newRow("control digits") << int(IssContainer::Cdac) << Record({1, 0, 1, 1, 0, 0, 0}) << "digits"
                                    << "1011000";
}

void TestIssOverview::decoding() {
    QFETCH(int, container);
    QFETCH(QString, record);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    IssMasterData m;
    // Set before decoding, so that a decoder which overwrites an unset counter is caught.
    m.transmToBrqsm = "held";
    DecodeIssRecord(IssContainer(container), record, m);
    // The map lets a row name the field it checks. An unknown name would give an empty text and
    // fail the comparison.
    const QMap<QString, QString> fields{{"krmb", m.krmbStatus},           {"toBrqsm", m.transmToBrqsm},
                                        {"fromBrqsm", m.transmFromBrqsm}, {"gpsAlarms", m.gpsAlarms},
                                        {"gpsFw", m.Version(0)},          {"gpsHw", m.Version(1)},
                                        {"brqsmHw", m.Version(3)},        {"digits", m.controlDigits}};
    QCOMPARE(fields.value(field), expected);
}

void TestIssOverview::switchesFromDigits() {
    IssState s = Masters({Board(3, "1"), Board(7, "1")});
    // The first digit works the other way round: 1 means ISS is off and 0 means it is on. The
    // fifth digit carries kesto and is 0 here.
    s.masters[0].controlDigits = "1011000";
    IssSwitches sw = IssSwitchesFromDigits(s);
    QVERIFY(!sw.iss[0]);
    QVERIFY(!sw.kesto);
    QVERIFY(!sw.iss[1]); // Master 2 never read: unchecked
    QVERIFY(!sw.TriggersEnabled());
    // Both masters now start with 0 and have their fifth digit set, so both switches and kesto are
    // on and the triggers become available.
    s.masters[1].controlDigits = "0000100";
    s.masters[0].controlDigits = "0000100";
    sw = IssSwitchesFromDigits(s);
    QVERIFY(sw.iss[0] && sw.iss[1] && sw.kesto && sw.TriggersEnabled());
}

void TestIssOverview::writeCommands() {
    IssState s = Masters({Board(3, "1", 2, 5), Board(7, "1", 2, 9)});
    IssSwitches sw;
    // Checking Master 1 gives a leading 0, so with no trigger set the whole text is zeros. In the
    // command each digit becomes a two-figure byte, joined by dashes.
    sw.iss[0] = true;
    QCOMPARE(IssWriteDigits(s, 0, sw), QString("0000000"));
    QCOMPARE(IssWriteCommands(s, 1, sw).value(0),
             QString("CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=5,POS=62,FORMAT=HEX,"
                     "CMDARY=00-00-00-00-00-00-00;"));
    QCOMPARE(IssWriteCommands(s, 0, sw).value(0),
             QString("AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=5,POS=62,FORMAT=HEX,"
                     "KMDARY=00-00-00-00-00-00-00;"));
    // Master 2 unchecked, its digit 2 as read, every trigger of its own.
    s.masters[1].controlDigits = "0700000";
    sw.kesto = sw.resetCho = sw.syncMasters = true;
    sw.resetBrqsm[1] = sw.transmErrors[1] = true;
    // Master 2 is not checked, so its first digit turns from the 0 read before into 1. The 7 has
    // no switch and is carried over. The other five come from the three common switches and Master
    // 2's own two.
    QCOMPARE(IssWriteDigits(s, 1, sw), QString("1711111"));
    // Master 1 gets the three common switches as digits 3, 5 and 6. Digits 4 and 7 stay 0, since
    // the triggers of one master must not reach the other.
    QCOMPARE(IssWriteDigits(s, 0, sw), QString("0010110"));
}

void TestIssOverview::refusedLocationSendsNothing() {
    // The slot goes into the command text, where its semicolon would end the command and start a
    // second one. Building the commands therefore throws.
    IssState s = Masters({IssBoard{3, "1", "2", "5;DEL-X", "1"}});
    QVERIFY_THROWS_EXCEPTION(StoreError, IssReadCommands(s, 1, IssContainer::Cdac));
    ForbiddenUserInterface ui;
    Feedback fb;
    // The run turns the exception into an error in the feedback and reports itself as not
    // completed, so callers need no handler of their own.
    const IssRunReport r = ReadIssData(s, 1, nullptr, fb);
    QVERIFY(!r.completed);
    QVERIFY(fb.HasErrors());
    // An empty LTU is refused in the same way, and the CHO commands keep to the same rule as the
    // ISS ones.
    QVERIFY_THROWS_EXCEPTION(StoreError, ChoReadCommands(ChoRowsFor({IssBoard{1, "1", "", "3", ""}}), 1));
}

void TestIssOverview::readsMatchAnswersByLocation() {
    IssNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::English);
    // Master 1 has digits in the simulator that would decode to "1011000". They must stay unseen,
    // because its answers are withheld below.
    pbx.sim.SetContainerBytes("CDAC", 2, 5, 62, Bytes({1, 0, 1, 1, 0, 0, 0}));
    pbx.sim.SetContainerBytes("CDAC", 2, 9, 62, Bytes({0, 3, 0, 0, 1, 0, 0}));
    pbx.sim.SetContainerBytes("CDDC", 2, 9, 64, Bytes({1, 0, 0}));
    pbx.sim.SetContainerBytes("CDDC", 2, 9, 87, Bytes({0, 5, 1, 0}));
    pbx.sim.SetContainerBytes("CDSC", 2, 9, 0, QByteArray("FW-7"));
    // All three answers for the first master are held back, so the first one to arrive belongs to
    // the second. Matching by order instead of by LTU and slot would give Master 1 the data of
    // Master 2.
    pbx.sim.WithholdContainer("CDAC", 2, 5);
    pbx.sim.WithholdContainer("CDDC", 2, 5);
    pbx.sim.WithholdContainer("CDSC", 2, 5);
    IssState s = Masters(FindMasterBoards(ReadIssBoards(n.NodeDir()), "1", false));
    Feedback fb;
    const IssRunReport r = ReadIssData(s, 1, &pbx.link, fb);
    // A missing answer does not make the run incomplete. It is told as a line, and the fields of
    // that master stay empty.
    QVERIFY2(r.completed, qPrintable(r.lines.join('\n')));
    QCOMPARE(r.lines.size(), 3); // Master 1 named for each container
    QVERIFY(r.lines[0].contains("Master 1 (KRMB 3)"));
    QVERIFY(s.masters[0].controlDigits.isEmpty());
    QVERIFY(s.masters[0].krmbStatus.isEmpty());
    QCOMPARE(s.masters[1].controlDigits, QString("0300100"));
    QCOMPARE(s.masters[1].krmbStatus, QString("100"));
    // The bytes 0, 5 and 1, 0 from 87 on are the two error counters: 5, then 1 × 256 = 256.
    QCOMPARE(s.masters[1].transmToBrqsm, QString("0005"));
    QCOMPARE(s.masters[1].transmFromBrqsm, QString("0256"));
    QVERIFY(s.masters[1].Version(0).startsWith("FW-7"));
    const QStringList sent = pbx.sim.ReceivedLines().filter("BRQB");
    // The order is container by container, CDAC, CDSC, CDDC, with Master 1 before Master 2 in
    // each. The filter drops the lines that are not BRQB commands.
    QCOMPARE(sent, QStringList({"DISP-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=2,SLOT=5,POS=62,LENGTH=7;",
                                "DISP-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=2,SLOT=9,POS=62,LENGTH=7;",
                                "DISP-BRQB:CTYPE=CDSC,TYPE=DATA,LTU=2,SLOT=5;",
                                "DISP-BRQB:CTYPE=CDSC,TYPE=DATA,LTU=2,SLOT=9;",
                                "DISP-BRQB:CTYPE=CDDC,TYPE=DATA,LTU=2,SLOT=5;",
                                "DISP-BRQB:CTYPE=CDDC,TYPE=DATA,LTU=2,SLOT=9;"}));
}

void TestIssOverview::runThatDidNotCompleteIsNotDecoded() {
    IssNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    // The first read command gets an answer that breaks the run off, so no fresh CDAC data
    // arrives.
    pbx.sim.OverrideAnswer("AB-BRQB:CTYP=CDAC", "Restart");
    // An earlier run's answers (maybe of another node) for Master 1's location.
    MakePrtklDir();
    {
        // The leftover has the location of Master 1 and would decode to "0000100". The inner scope
        // closes the file before the run uses it.
        QFile f(ProtocolFileName(PrtCdac));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("LTU = 2  EBT = 5\r\n+--------+---+\r\n| OFFSET | DATEN |\r\n+--------+---+\r\n"
                "| 0000   | 00 00 00 00 01 00 00 |\r\n+--------+---+\r\n");
    }
    IssState s = Masters(FindMasterBoards(ReadIssBoards(n.NodeDir()), "1", false));
    Feedback fb;
    IssRunReport r = ReadIssData(s, 0, &pbx.link, fb);
    QVERIFY(!r.completed);
    QVERIFY(!r.lines.isEmpty());
    QVERIFY(s.masters[0].controlDigits.isEmpty());
    // It is left open how the old answers go: the file may be gone, empty or written anew, as long
    // as the old bytes are not in it.
    QVERIFY(!QFile::exists(ProtocolFileName(PrtCdac)) || QFile(ProtocolFileName(PrtCdac)).size() == 0 ||
            !QString::fromLatin1([] {
                 QFile f(ProtocolFileName(PrtCdac));
                 f.open(QIODevice::ReadOnly);
                 return f.readAll();
             }())
                 .contains("00 00 00 00 01"));
    // No link at all: nothing is sent, nothing decoded.
    TLinkora* idle = IdleProgramLink();
    Feedback offline;
    // Uses the same state as before, so this also shows that a second failed run leaves the digits
    // empty.
    r = ReadIssData(s, 0, idle, offline);
    QVERIFY(!r.completed);
    QVERIFY(s.masters[0].controlDigits.isEmpty());
}

void TestIssOverview::writeReachesThePbx() {
    IssNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::English);
    // Master 1 starts with all digits at 1, so a write that reached only some of them would show.
    pbx.sim.SetContainerBytes("CDAC", 2, 5, 62, Bytes({1, 1, 1, 1, 1, 1, 1}));
    IssState s = Masters(FindMasterBoards(ReadIssBoards(n.NodeDir()), "1", false));
    IssSwitches sw;
    sw.iss[0] = true;
    Feedback fb;
    IssRunReport r = WriteIssSwitches(s, 1, sw, &pbx.link, fb);
    QVERIFY2(r.completed, qPrintable(r.lines.join('\n')));
    QCOMPARE(pbx.sim.Container("CDAC", 2, 5).mid(62, 7), Bytes({0, 0, 0, 0, 0, 0, 0}));
    // Master 2 was never read and is not checked: it gets 1 for ISS off and zeros for the rest.
    // One write covers both masters, not just the one whose switch was set.
    QCOMPARE(pbx.sim.Container("CDAC", 2, 9).mid(62, 7), Bytes({1, 0, 0, 0, 0, 0, 0}));
    // After a completed write the state holds the digits that were sent, without another read.
    QCOMPARE(s.masters[0].controlDigits, QString("0000000")); // a later CHO reset keeps ISS on
    // A refused write is told.
    pbx.sim.OverrideAnswer("CHA-BRQB", "Restart");
    // The override now matches the write command itself. The run must not count as completed just
    // because the command went out.
    r = WriteIssSwitches(s, 1, sw, &pbx.link, fb);
    QVERIFY(!r.completed);
}

void TestIssOverview::details_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    // Characters 7 and 16 are set and turn on the first and the last of the ten lines. The six
    // characters before them have no line of their own.
    QString gps(16, '0');
    gps[6] = gps[15] = '1';
    QTest::newRow("GPS alarms 7 and 16")
        << 1 << gps << QStringList{"On", "Off", "Off", "Off", "Off", "Off", "Off", "Off", "Off", "On"};
    QTest::newRow("empty BRQSM alarms") << 2 << QString() << QStringList(6, "Off");
    // With 15 characters the last of the three lines has no digit to read. It counts as off and
    // must not read past the end of the text.
    QTest::newRow("short BRQSM status") << 4 << QString(15, '1') << QStringList{"On", "On", "Off"};
    // Each of the three digits has its own texts, so the same digit means different things by
    // place: 0 is "No Message received" in the first, but "Deviation > 2 DECT bits" in the third,
    // as the next row shows.
    QTest::newRow("KRMB 012") << 5 << "012"
                              << QStringList{"No Message received", "Master synchron to GPS",
                                             "Deviation not avail."};
    QTest::newRow("KRMB 100") << 5 << "100"
                              << QStringList{"Message received", "Master not synchron to GPS",
                                             "Deviation > 2 DECT bits"};
    // A 2 in the first place counts as a received message just like 1. The third digit is missing
    // and shows a dash, while a wholly empty status says that no info is available.
    QTest::newRow("KRMB 21") << 5 << "21" << QStringList{"Message received", "Master synchron to GPS", "-"};
    QTest::newRow("KRMB none") << 5 << QString() << QStringList(3, "No info available");
}

void TestIssOverview::details() {
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    // The master is counted from 0, so 1 gives the caption "Master 2".
    const IssDetail d = IssDetailFor(row, text, 1);
    QStringList got;
    for (const auto& r : d.rows)
        got << r.second;
    QCOMPARE(got, values);
    QVERIFY(d.caption.endsWith("  (Master 2)"));
    IssState s;
    // Cells without a detail give an empty result, which callers have to check before use. The
    // last cell has one even though this state holds no master.
    QVERIFY(!IssDetailForCell(s, 1, 6));
    QVERIFY(!IssDetailForCell(s, 0, 1));
    QVERIFY(IssDetailForCell(s, 2, 5));
}

void TestIssOverview::choCounters() {
    ChoRow row;
    row.cells[2] = "held";
    QList<int> bytes(20, 0);
    // Each counter takes two bytes, the high one first: 01 2C is 1 × 256 + 44 = 300. Unlike the
    // error counters, these are not padded.
    bytes[2] = 0x01;
    bytes[3] = 0x2C;
    // Only the high byte of the third counter is FF, and the one after it is 0. That is enough for
    // it to count as not set, so the old text stays.
    bytes[4] = 0xFF;
    DecodeChoRecord(Record(bytes), row);
    QCOMPARE(row.cells[0], QString("0"));
    QCOMPARE(row.cells[1], QString("300"));
    QCOMPARE(row.cells[2], QString("held"));

    IssNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    // Ten counters of two bytes run from 67 to 86 and end just before the error counters at 87.
    // The first holds 7 and the last 1, 0, which is 256.
    pbx.sim.SetContainerBytes("CDDC", 2, 9, 67,
                              Bytes({0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    // Board 3 answers with real zeros, which must show as "0" and so differ from the empty cells
    // of a board that did not answer.
    pbx.sim.SetContainerBytes("CDDC", 2, 5, 67, Bytes(QList<int>(20, 0)));
    pbx.sim.WithholdContainer("CDDC", 2, 1); // board 0 answers nothing: the others keep their rows
    // The rows keep the table order 7, 0, 3, 9, which gives the indexes used below.
    QList<ChoRow> rows = ChoRowsFor(ReadIssBoards(n.NodeDir()));
    QCOMPARE(rows.size(), 4);
    Feedback fb;
    const IssRunReport r = ReadChoStatistics(rows, 0, &pbx.link, fb);
    QVERIFY(r.completed);
    QCOMPARE(pbx.sim.ReceivedLines().filter("BRQB").value(0),
             QString("AB-BRQB:CTYP=CDDC,TYP=DATEN,LTU=2,EBT=9,POS=67,LAENGE=20;"));
    QCOMPARE(rows[0].board.number, 7);
    QCOMPARE(rows[0].cells[0], QString("7"));
    QCOMPARE(rows[0].cells[9], QString("256"));
    QVERIFY(rows[1].cells[0].isEmpty()); // board 0
    QCOMPARE(rows[2].cells[0], QString("0"));
    QVERIFY(r.lines.join('\n').contains("BRQ 0"));
    // The three boards share one location and still give three commands; equal ones are not
    // merged.
    QCOMPARE(ChoReadCommands(ChoRowsFor({Board(1, "1"), Board(2, "1"), Board(3, "1")}), 1).size(), 3);
    QVERIFY(ChoLegend(1).startsWith(" S: Number of succ. CHO\n\r U: "));
}

void TestIssOverview::choResetDigits() {
    IssState s = Masters({Board(3, "1"), Board(7, "1")});
    // Only the sixth digit is set, and the others come from the state. A board that was never
    // read, or is no master like 9 below, starts from zeros.
    QCOMPARE(ChoResetDigits(s, 3), QString("0000010")); // never read
    s.masters[0].controlDigits = "1000100";
    s.masters[1].controlDigits = "0200000";
    // The board number picks the master: 3 takes the first set of digits and 7 the second, and
    // both keep what was read.
    QCOMPARE(ChoResetDigits(s, 3), QString("1000110"));
    QCOMPARE(ChoResetDigits(s, 7), QString("0200010"));
    QCOMPARE(ChoResetDigits(s, 9), QString("0000010"));
}

void TestIssOverview::choResetReadsTheMastersFirst() {
    IssNode n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::English);
    // These digits are only in the PBX, as the new state has none. Without a read first the write
    // would be 0000010 and would wipe out the 1, the 4 and the fifth digit.
    pbx.sim.SetContainerBytes("CDAC", 2, 5, 62, Bytes({1, 4, 0, 0, 1, 0, 0}));
    pbx.sim.SetContainerBytes("CDAC", 2, 9, 62, Bytes({0, 0, 0, 0, 0, 0, 0}));
    const QList<IssBoard> boards = ReadIssBoards(n.NodeDir());
    IssState s = Masters(FindMasterBoards(boards, "1", false));
    Feedback fb;
    IssRunReport r = ResetChoCounters(ChoRowsFor(boards), s, false, 1, &pbx.link, fb);
    QVERIFY2(r.completed, qPrintable(r.lines.join('\n')));
    QCOMPARE(pbx.sim.Container("CDAC", 2, 5).mid(62, 7), Bytes({1, 4, 0, 0, 1, 1, 0}));
    QCOMPARE(pbx.sim.Container("CDAC", 2, 9).mid(62, 7), Bytes({0, 0, 0, 0, 0, 1, 0}));
    // Board 9 is no master of node 1, so it gets zeros and the reset digit. The reset covers all
    // boards in the rows, not only the masters.
    QCOMPARE(pbx.sim.Container("CDAC", 3, 1).mid(62, 7), Bytes({0, 0, 0, 0, 0, 1, 0}));

    // Master 1's digits cannot be read: nothing is written.
    IssState fresh = Masters(FindMasterBoards(boards, "1", false));
    pbx.sim.WithholdContainer("CDAC", 2, 5);
    // Board 9 needs no digits from a read, so it could be written even now. The nines show that
    // the whole reset stops before its first write.
    pbx.sim.SetContainerBytes("CDAC", 3, 1, 62, Bytes({9, 9, 9, 9, 9, 9, 9}));
    r = ResetChoCounters(ChoRowsFor(boards), fresh, false, 1, &pbx.link, fb);
    QVERIFY(!r.completed);
    QCOMPARE(pbx.sim.Container("CDAC", 3, 1).mid(62, 7), Bytes({9, 9, 9, 9, 9, 9, 9}));
}

void TestIssOverview::issPage() {
    IssState s = Masters({Board(3, "1", 2, 5)});
    s.masters[0].gpsAlarms = "0101";
    s.masters[0].krmbStatus = "012";
    // The date and version are passed in as text, which keeps the page the same on each run.
    const IssPrint p = IssPrintFor(s, 1, "01.02.2026 10:00", "V1");
    QCOMPARE(p.dateLine, QString("01.02.2026 10:00 with V1"));
    RecordingPageDrawer d;
    // The layout runs against the recorder through the same job call as a real print, so columns,
    // lines and page counts can be read back.
    QVERIFY(RunPrintJob(d, IssPageJob(false), [&](PageDrawer& dr) { LayoutIssPage(dr, p); }).Ok());
    const auto* label = d.Find("GPS Alarms");
    QVERIFY(label);
    QCOMPARE(label->column, 10.0);
    QCOMPARE(label->line, 34.0);
    const auto* value = d.Find("0101");
    QVERIFY(value);
    QCOMPARE(value->column, 31.0);
    // Master 1's values stand in column 31 and Master 2's in column 54. With one master the second
    // column prints n.a.
    QCOMPARE(d.Find("n.a.")->column, 54.0);
    // The grid on screen shows the KRMB status, but the printed page leaves out both its value and
    // its label.
    QVERIFY(!d.Find("012"));
    QVERIFY(!d.Find("KRMB Status"));
    QCOMPARE(d.Pages(), 1);
    QCOMPARE(d.Jobs().value(0).grid.columns, 94);
    QCOMPARE(d.Jobs().value(0).grid.lines, 135);
    // The flag makes the job set the orientation itself, portrait for ISS and landscape for the
    // wider CHO table. Without it the printer's own setting is used.
    QCOMPARE(IssPageJob(true).orientation, PageOrientation::Portrait);
    QCOMPARE(ChoPageJob(true).orientation, PageOrientation::Landscape);
    QCOMPARE(ChoPageJob(false).orientation, PageOrientation::AsPrinter);
}

void TestIssOverview::issTextReport() {
    IssState s = Masters({Board(3, "1", 2, 5)});
    s.masters[0].transmToBrqsm = "0005";
    const QStringList lines = IssTextReport(IssPrintFor(s, 0, "d", "V"));
    // Three lines of heading and two blocks of 16 lines make 35, the last one empty. Master 2's
    // block starts at 3 + 16 = 19 and is written even when there is no such master.
    QCOMPARE(lines.size(), 35);
    QCOMPARE(lines[0], QString("Übersicht: ISS Status (d mit V)"));
    QCOMPARE(lines[3], QString(" KRMB Nr. = 3"));
    QCOMPARE(lines[10], QString("   KRMB -> BRQSM = 0005"));
    // A missing master has the number 0 and n.a. for its values.
    QCOMPARE(lines[19], QString(" KRMB Nr. = 0"));
    QCOMPARE(lines[21], QString("   GPS Alarms = n.a."));
    QVERIFY(lines[34].isEmpty());
}

void TestIssOverview::choPageBreaks() {
    auto boards = [](int n) {
        QList<IssBoard> b;
        for (int i = 1; i <= n; ++i)
            b << Board(i, "1");
        return b;
    };
    RecordingPageDrawer three;
    const ChoPrint p3 = ChoPrintFor(ChoRowsFor(boards(3)), 1, "d", "V");
    QVERIFY(RunPrintJob(three, ChoPageJob(false), [&](PageDrawer& d) { LayoutChoPage(d, p3); }).Ok());
    double bottom = 0;
    // Both ends of each line are compared, since a line may be drawn in either direction.
    for (const auto& step : three.Steps())
        if (step.kind == RecordingPageDrawer::Step::Kind::Line)
            bottom = std::max({bottom, step.line, step.line2});
    QCOMPARE(bottom, 30.0);
    QCOMPARE(three.Find("BRQ 3")->line, 27.0);
    QCOMPARE(three.Pages(), 1);

    RecordingPageDrawer forty;
    const ChoPrint p40 = ChoPrintFor(ChoRowsFor(boards(40)), 1, "d", "V");
    QVERIFY(RunPrintJob(forty, ChoPageJob(false), [&](PageDrawer& d) { LayoutChoPage(d, p40); }).Ok());
    QCOMPARE(forty.Pages(), 2);
    const auto* b33 = forty.Find("BRQ 33");
    QVERIFY(b33);
    QCOMPARE(b33->page, 2);
    QCOMPARE(b33->line, 21.0);
    QVERIFY(forty.TextsOn(2).contains("KRMB")); // the header repeats
    for (const auto& step : forty.Steps())
        QVERIFY(step.line < 120 && step.line2 < 120);
}

void TestIssOverview::choTextReport() {
    QList<ChoRow> rows = ChoRowsFor({Board(5, "1")});
    // Each counter gets its own number, so a swapped or skipped one shows in the text. Counters 1
    // to 5 are the successful handovers and 6 to 10 the unsuccessful ones, with the same five
    // directions in the same order.
    for (int i = 0; i < kChoCounters; ++i)
        rows[0].cells[size_t(i)] = QString::number(i + 1);
    const QStringList lines = ChoTextReport(ChoPrintFor(rows, 1, "d", "V"));
    QCOMPARE(lines, QStringList({"Overview: ISS CHO Statistics (d with V)", "", "BRQ 5",
                                 " successful CHO:", "   Home->Home = 1", "   Home->Vis. = 2",
                                 "   Vis.->Home = 3", "   Vis.1->Vis.1 = 4", "   Vis.1->Vis.2 = 5",
                                 " unsuccessful CHO:", "   Home->Home = 6", "   Home->Vis. = 7",
                                 "   Vis.->Home = 8", "   Vis.1->Vis.1 = 9", "   Vis.1->Vis.2 = 10", ""}));
}

// No GUI application is created, so the page layout must work without one.
QTEST_GUILESS_MAIN(TestIssOverview)
#include "tst_issoverview.moc"
