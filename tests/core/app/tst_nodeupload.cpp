// One upload of a node from the simulated PBX as the run window and an unattended network upload start it:
// the flows by UPLOAD_TYPE, the result list of an unattended run, and the node left as it was by every run
// that does not come through.
#include "core/app/NodeUpload.h"
#include "core/base/BuildProfile.h"
#include "core/base/Feedback.h"
#include "core/link/Linkora.h"
#include "core/link/PexonLogin.h"
#include "core/upload/ReadBackRun.h"
#include "platform/store/FolderDatabase.h"
#include "support/FolderSnapshot.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A board with base stations, an extension link carrying its hunting code and two subscribers.
void SeedNode(PbxSimulator& sim) {
    // LTU 2 and slot 25 recur in the rows the tests insert into KRMB and in SetContainerBytes. The
    // tests expect this board back as KRMB 5, so a change here has to be followed in all of them.
    SimNode node;
    SimBoard a = MakeSimBoard(2, 25, 4, 5, "712");
    a.deregNumber = "71299";
    node.boards = {a};
    node.baseStations = {{5, 3, "Halle"}};
    node.extensionLinks = {{5, 24, "8024"}};
    sim.SetNode(node);
    // The subscriber sits on the board above through LTU 2 and EBT 25. Tests look up number 4711
    // in USER to see that the PBX data reached the node.
    sim.AddSubscriber(
        {{"RUFNU", "4711"}, {"LTU", "2"}, {"EBT", "25"}, {"PORT", "88"}, {"NAME", "MEIER HANS"}});
}

// Holds the request and the feedback of one run, so a test can adjust both between construction
// and Go(). The request keeps a bare pointer to the link inside the simulated PBX, so that PBX has
// to outlive this object. Without a PBX the link stays null, as the offline test needs.
struct Upload {
    Upload(StubNodeFixture& n, SimulatedPbx* pbx, int type) {
        request.NodeFolder = n.NodeDir();
        request.Link = pbx ? &pbx->link : nullptr;
        request.UploadType = type;
    }
    NodeUploadOutcome Go() { return RunNodeUpload(request, fb); }
    NodeUploadRequest request;
    Feedback fb;
};

// Opens the folder anew for the query and returns the value as text, so expected numbers are
// written as strings such as "5".
QString Value(const QString& folder, const QString& sql) {
    return FolderDatabase(folder).QueryValue(sql).toString();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests that touch a node build their own fixture, so none depends on
// what another left behind.
class TestNodeUpload : public QObject {
    Q_OBJECT
private slots:
    void headerLine();
    void dialogChoices();
    void configurationUploadReplacesTheNode();
    void statisticsOnlyUnattended();
    void unattendedWarningIsAListLine();
    void offlineUsesNoLink();
    void missingLocationDeletesNothing();
    void failuresLeaveTheNodeFolder_data();
    void failuresLeaveTheNodeFolder();
    void unattendedWithoutLinkServer();
    void missingDeregNumbers();
    void olderProgramReadsAQmx5Node();
    void olderProgramAndANewerPbx_data();
    void olderProgramAndANewerPbx();
};

void TestNodeUpload::headerLine() {
    // 0x1B is 0x10 + 0x8 + 0x2 + 0x1: offline, one board, statistics and configuration. The parts
    // appear in ascending bit order, and the location 1-2-25 follows the one-board part.
    QCOMPARE(
        UploadHeaderLine(0x1B, "1", "2", "25"),
        QString("Selektierte Upload-Funktion:\r\n-- KONFIGURATION -- STATISTIK -- NUR 1 BRQ : LAGE 1-2-25 -- "
                "OFFLINE MODUS -- \r\n"));
    // 0x24 sets the two bits the first case leaves out, 0x20 and 0x4. Without 0x8 there is no
    // location in the line, so the three location arguments can be empty.
    QCOMPARE(
        UploadHeaderLine(0x24, "", "", ""),
        QString("Selektierte Upload-Funktion:\r\n-- RESET STATISTIK -- NAME AUS PEXON ÜBERNEHMEN -- \r\n"));
}

void TestNodeUpload::dialogChoices() {
    // The first argument selects the base type: 0 gives 0x1, 1 gives 0x3 and 2 gives 0x2. The
    // flags true, false add 0x18 for one board and offline (0x3 + 0x18 = 0x1B), while false, true
    // add nothing.
    QCOMPARE(ComposeUploadType(1, true, false), 0x1B);
    QCOMPARE(ComposeUploadType(0, false, true), 0x1);
    QCOMPARE(ComposeUploadType(2, false, true), 0x2);
    // Positions and PinArt values are different numberings: 7 and 12 map to each other in both
    // directions, and position 4 stands for 5. Passing one where the other is expected selects the
    // wrong entry.
    QCOMPARE(PositionOfPinArt(12, true), 7);
    QCOMPARE(PinArtOfPosition(7), 12);
    QCOMPARE(PinArtOfPosition(4), 5);
    QCOMPARE(PositionOfPinArt(3, false), 0); // a node without PBX version
    QCOMPARE(PositionOfPinArt(0, true), 0);
    const QStringList slotItems = UploadSlotItems();
    QCOMPARE(slotItems.size(), 35);
    // The list has gaps: after 17 come 19 and 25. An index is therefore not a slot number; slot 25
    // is at index 18.
    QCOMPARE(slotItems.mid(15, 4), (QStringList{"16", "17", "19", "25"}));
    QCOMPARE(slotItems.last(), QString("121"));
    StubNodeFixture n;
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT) VALUES (5, 1, 2, 25)");
    QCOMPARE(BoardNumberAt(n.NodeDir(), "1", "2", "25"), 5);
    // A location without a board yields 0, so 0 cannot serve as a board number.
    QCOMPARE(BoardNumberAt(n.NodeDir(), "1", "2", "31"), 0);
}

void TestNodeUpload::configurationUploadReplacesTheNode() {
    StubNodeFixture n;
    // The simulated PBX has no board at 1-7-7. If the upload merged into the old table instead of
    // replacing it, this row would survive.
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE) VALUES (9, 1, 7, 7, 4)"); // gone after the run
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    SeedNode(pbx.sim);
    Upload up(n, &pbx, 0x3);
    const NodeUploadOutcome out = up.Go();
    QVERIFY2(out.Ok(), qPrintable(out.Error + "\n" + out.StatusLines.join('\n')));
    // group_concat puts the whole column into one string, so a surplus board fails the comparison
    // just as a missing one does.
    QCOMPARE(Value(n.NodeDir(), "SELECT group_concat(KRMB) FROM KRMB"), QString("5"));
    QCOMPARE(Value(n.NodeDir(), "SELECT Name FROM USER WHERE Rufnummer = '4711'"), QString("MEIER HANS"));
    QVERIFY(out.StatusLines.contains("*****Fertig*******"));
    QVERIFY(out.StatusLines.filter("Connection: ").size() == 1);
    QVERIFY(out.ResultList.isEmpty()); // interactive: the log lines are in the memo
    // The statistics came with the configuration: the containers were read.
    QVERIFY(!pbx.sim.ReceivedLines().filter("CTYP=BSDC").isEmpty());
}

void TestNodeUpload::statisticsOnlyUnattended() {
    StubNodeFixture n;
    // An unattended run has nobody to ask for a login, so the tests that run unattended store one
    // in the node first.
    QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
    // Type 0x2 reads no configuration, so the board whose statistics are wanted must already be in
    // the node. Its location and prefix match the board of SeedNode.
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX) VALUES (5, 1, 2, 25, 4, '712')");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    SeedNode(pbx.sim);
    Upload up(n, &pbx, 0x2);
    up.request.Unattended = true;
    const NodeUploadOutcome out = up.Go();
    QVERIFY2(out.Ok(), qPrintable(out.Error + "\n" + out.ResultList.join('\n')));
    // Result is 1 for a run that came through; the aborted runs further down expect 2.
    QCOMPARE(out.Result, 1);
    QVERIFY(pbx.sim.ReceivedLines().filter("Uplo2", Qt::CaseInsensitive).isEmpty()); // no read-back batch
    QCOMPARE(pbx.sim.ReceivedLines().filter("-BRQB:").size(), 3);
    // QStringList::contains compares whole entries, so the leading line break belongs to the
    // expected text.
    QVERIFY(out.ResultList.contains("\r\nUpload durchgeführt"));
    QVERIFY(out.ResultList.contains("Ende des Statistik-Uploads"));
    QVERIFY(up.fb.Notices().isEmpty()); // nothing for a person
}

void TestNodeUpload::unattendedWarningIsAListLine() {
    StubNodeFixture n;
    QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    SeedNode(pbx.sim);
    // Takes the seeded node out, changes its shelves and puts it back, so boards and links from
    // SeedNode stay in place.
    SimNode node = pbx.sim.Node();
    SimShelf noLtu;
    noLtu.ltu = QString(); // a frame the PBX lists without its LTU: skipped with a warning
    noLtu.partNo = "S30810-K2935-Z";
    noLtu.frameType = "L80XF";
    noLtu.connection = "DIRECT";
    node.shelves = {noLtu};
    pbx.sim.SetNode(node);
    Upload up(n, &pbx, 0x1);
    up.request.Unattended = true;
    const NodeUploadOutcome out = up.Go();
    QVERIFY2(out.Ok(), qPrintable(out.Error + "\n" + out.ResultList.join('\n')));
    // The anchor ties the match to the start of a list entry, and the count of one also rules out
    // a repeated warning.
    QVERIFY2(out.ResultList.filter(QRegularExpression("^Warnung: Rahmen ohne gültige LTU")).size() == 1,
             qPrintable(out.ResultList.join('\n')));
    QVERIFY(up.fb.Notices().isEmpty());
    // A configuration upload reads the card containers too, without the statistics.
    QVERIFY(!pbx.sim.ReceivedLines().filter("-BRQB:").isEmpty());
    // The counterpart to configurationUploadReplacesTheNode: type 0x3 requests the BSDC
    // containers, type 0x1 must not.
    QVERIFY(pbx.sim.ReceivedLines().filter("CTYP=BSDC").isEmpty());
}

void TestNodeUpload::offlineUsesNoLink() {
    StubNodeFixture n;
    ForbiddenUserInterface ui;
    {
        SimulatedPbx pbx(n.Env().Root());
        pbx.sim.SetLanguage(PbxLanguage::German);
        SeedNode(pbx.sim);
        QVERIFY(Upload(n, &pbx, 0x1).Go().Ok());
    }
    // Empties the table the first run filled, so the name checked at the end can come only from
    // the offline run.
    n.Exec("DELETE FROM USER");
    TLinkora* link = IdleProgramLink();
    // The program's own link gets a name with no PBX behind it. The offline run must not fall back
    // to this link when its request has none, which the check on Active confirms.
    link->SetConnectionName("nowhere");
    // 0x11 is configuration (0x1) with the offline bit (0x10).
    Upload up(n, nullptr, 0x11);
    const NodeUploadOutcome out = up.Go();
    QVERIFY2(out.Ok(), qPrintable(out.Error + "\n" + out.StatusLines.join('\n')));
    QVERIFY(out.StatusLines.filter("Connection: ").isEmpty());
    QVERIFY(!link->Active);
    QCOMPARE(Value(n.NodeDir(), "SELECT Name FROM USER WHERE Rufnummer = '4711'"), QString("MEIER HANS"));
}

void TestNodeUpload::missingLocationDeletesNothing() {
    StubNodeFixture n;
    QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE) VALUES (5, 1, 2, 25, 4)");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    SeedNode(pbx.sim);
    // Taken after the login and the board row are stored, so a difference later can come only from
    // the run.
    const QMap<QString, QByteArray> before = FolderSnapshot(n.NodeDir());
    // 0x9 is configuration (0x1) limited to one board (0x8). The location set below, 1-3-7, is
    // empty in the PBX, whose board is at LTU 2, slot 25.
    Upload up(n, &pbx, 0x9);
    up.request.Ltg = "1";
    up.request.Ltu = "3";
    up.request.Slot = "7";
    up.request.Unattended = true;
    const NodeUploadOutcome out = up.Go();
    QCOMPARE(out.Result, 2);
    QVERIFY(out.ResultList.contains("Upload abgebrochen\r\n"));
    QVERIFY(out.StatusLines.contains("Auf der gewählten Lage existiert keine BRQ: 1-3-7"));
    // The board row inserted at 1-2-25 must survive too: the run has to notice the empty location
    // before it deletes anything.
    QVERIFY(FolderSnapshot(n.NodeDir()) == before);
}

void TestNodeUpload::failuresLeaveTheNodeFolder_data() {
    QTest::addColumn<int>("type");
    // The number of the received line at which the connection drops. A statistics run reaches its
    // containers sooner than a configuration run reaches its read-back, hence 2 there and 5 here.
    QTest::addColumn<int>("dropAt"); // 0: none
    QTest::addColumn<QString>("override");
    QTest::addColumn<int>("uploadFault"); // UploadFault of the first read-back command
    QTest::addColumn<int>("stopAt");      // "Abbrechen" at the n-th test of the stop (0: never)
    // The fault travels as an int because a test data column needs a type known to Qt's meta-type
    // system; the test casts it back.
    const int none = int(UploadFault::None);
    QTest::newRow("refused read-back") << 0x1 << 0 << "EXEC-UPLO2:PORT" << none << 0;
    // Type 0x3 gets as far as the card containers before it fails, so this row covers an abort
    // after the read-back.
    QTest::newRow("restart at the containers") << 0x3 << 0 << "AB-BRQB:CTYP=CDAC" << none << 0;
    QTest::newRow("dropped at the language query") << 0x1 << 1 << "" << none << 0;
    QTest::newRow("dropped at the read-back") << 0x1 << 5 << "" << none << 0;
    QTest::newRow("dropped at the statistics") << 0x2 << 2 << "" << none << 0;
    QTest::newRow("malformed read-back answer") << 0x1 << 0 << "" << int(UploadFault::Malformed) << 0;
    QTest::newRow("cut read-back answer") << 0x1 << 0 << "" << int(UploadFault::CutRecord) << 0;
    QTest::newRow("cancelled at the start") << 0x1 << 0 << "" << none << 1;
    QTest::newRow("cancelled in the parse") << 0x1 << 0 << "" << none << 4;
    QTest::newRow("cancelled in the statistics") << 0x2 << 0 << "" << none << 2;
}

void TestNodeUpload::failuresLeaveTheNodeFolder() {
    QFETCH(int, type);
    QFETCH(int, dropAt);
    QFETCH(QString, override);
    QFETCH(int, uploadFault);
    QFETCH(int, stopAt);
    StubNodeFixture n;
    QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX) VALUES (5, 1, 2, 25, 4, '712')");
    // The PBX does not know subscriber 4000. A run that had begun to replace the node before
    // failing would lose this row and change the snapshot.
    n.Exec("INSERT INTO USER (Rufnummer, KRMB, Port) VALUES ('4000', 5, 88)");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    SeedNode(pbx.sim);
    SimulatorFaults faults;
    faults.dropAtLine = dropAt;
    faults.upload = UploadFault(uploadFault);
    // Counts from 1, so the fault hits the first read-back command. With UploadFault::None the
    // number has no effect.
    faults.uploadAt = 1;
    pbx.sim.SetFaults(faults);
    // The command named by the row is answered with "Restart" in place of its normal answer.
    if (!override.isEmpty()) pbx.sim.OverrideAnswer(override, "Restart");
    const QMap<QString, QByteArray> before = FolderSnapshot(n.NodeDir());
    Upload up(n, &pbx, type);
    up.request.Unattended = true;
    int stopTests = 0;
    // Counts the polls and stays true once the limit is reached: with stopAt 4 the first three
    // return false, the fourth and later ones true. The counter is captured by reference and so
    // must outlive Go().
    if (stopAt > 0) up.request.StopRequested = [&] { return ++stopTests >= stopAt; };
    const NodeUploadOutcome out = up.Go();
    // The checks from here on are the same for all rows: wherever a run breaks off, it reports
    // result 2 with a reason, lists the abort, leaves no notice and restores the folder byte for
    // byte.
    QCOMPARE(out.Result, 2);
    QVERIFY(!out.Error.isEmpty());
    QVERIFY(out.ResultList.contains("Upload abgebrochen\r\n"));
    QVERIFY(up.fb.Notices().isEmpty());
    QVERIFY(FolderSnapshot(n.NodeDir()) == before);
}

void TestNodeUpload::unattendedWithoutLinkServer() {
    StubNodeFixture n;
    QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
    ForbiddenUserInterface ui;
    TLinkora link; // no host behind it
    link.SetConnectionName("PBX");
    const QMap<QString, QByteArray> before = FolderSnapshot(n.NodeDir());
    // The constructor takes its link from a simulated PBX, and there is none here, so the bare
    // link is set by hand below.
    Upload up(n, nullptr, 0x1);
    up.request.Link = &link;
    up.request.Unattended = true;
    const NodeUploadOutcome out = up.Go();
    QCOMPARE(out.Result, 2);
    QVERIFY2(out.ResultList.size() >= 3, qPrintable(out.ResultList.join('\n'))); // header, why, aborted
    QVERIFY(FolderSnapshot(n.NodeDir()) == before);
}

void TestNodeUpload::missingDeregNumbers() {
    StubNodeFixture n;
    // Creates boards 1 to 41 with numbers 5001 to 5041, while no subscriber holds any of them on
    // port 152. With that many missing, the report gives a summary instead of one line per board.
    for (int i = 1; i <= 41; ++i)
        n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, DEREG_NR) VALUES (?, 1, ?, 1, ?)",
               {i, i, QString::number(5000 + i)});
    QCOMPARE(
        MissingDeregNumbersReport(n.NodeDir()),
        QString("WARNING : Configuration discrepancy !\r\nMore then 41 deregistration subscriber numbers on "
                "port 152 are missing.\r\nSubscriber configuration should be manually checked."));
    n.Exec("DELETE FROM KRMB WHERE KRMB > 2");
    // Boards 1 and 2 are left, and this subscriber covers 5001 on port 152. The report now lists
    // board 2 with 5002 alone.
    n.Exec("INSERT INTO USER (Rufnummer, KRMB, Port) VALUES ('5001', 1, 152)");
    QCOMPARE(
        MissingDeregNumbersReport(n.NodeDir()),
        QString("WARNING : Configuration discrepancy !\r\nDeregistration subscriber numbers are missing, see "
                "below:\r\nKRMB DEREG_NR   Port \n\r=================================\n\r2       5002       "
                "DEREG_NR on port 152 is missing !\r\n"));
    n.Exec("INSERT INTO USER (Rufnummer, KRMB, Port) VALUES ('5002', 2, 152)");
    // An empty text means that nothing is missing, so callers can test for that.
    QVERIFY(MissingDeregNumbersReport(n.NodeDir()).isEmpty());
}

namespace {

// A QMX-5 node of the simulator: release 4900, one board whose CDAC names the central clock (32) and holds
// eco, Easy-service and security bytes as a newer board would.
void SeedOlderNode(PbxSimulator& sim, int version = 12) {
    SeedNode(sim);
    // SeedNode has to run first: its node is read back, given the older versions and set again
    // with the boards intact.
    SimNode node = sim.Node();
    node.qmxVersion = 5;
    node.version = version;
    sim.SetNode(node);
    // The bytes written below reach position 982 and so lie within this fill length of 985.
    sim.SetFillLength("CDAC", 985);
    // LTU 2 and slot 25 address the board of SeedNode. The two bytes are 0x0020, the 32 of the
    // central clock.
    sim.SetContainerBytes("CDAC", 2, 25, 69, QByteArray::fromHex("0020"));
    sim.SetContainerBytes("CDAC", 2, 25, 966, QByteArray::fromHex("01020304"));
    sim.SetContainerBytes("CDAC", 2, 25, 982, QByteArray::fromHex("01"));
}

// Returning by value is sound because the request points at the PBX and the build profile, not
// into the returned object itself.
Upload OlderUpload(StubNodeFixture& n, SimulatedPbx& pbx, int type) {
    Upload up(n, &pbx, type);
    up.request.Build = &BuildProfile::OlderBuild();
    up.request.PinArt = 1; // the dialog's start values
    return up;
}

} // namespace

// cordavo3 reads a node of its generation: QMX_VERS 5, the release from its own codes, the shelf node's
// clock as the board master's, and the fields it does not know as the node held them.
void TestNodeUpload::olderProgramReadsAQmx5Node() {
    // The fixture is created with the same build profile that OlderUpload puts into the request,
    // so folder and run agree on the generation.
    StubNodeFixture n(BuildProfile::OlderBuild());
    // These values differ from the bytes SeedOlderNode puts into the container. Finding them
    // unchanged after the run shows that the older program did not take over fields it does not
    // know.
    n.Exec("UPDATE GLOBAL SET Eco_Mode = 0, Enhanced_Sec = 0, Easy_Services = '9 8'");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    SeedOlderNode(pbx.sim);
    Upload up = OlderUpload(n, pbx, 0x3);
    const NodeUploadOutcome out = up.Go();
    QVERIFY2(out.Ok(), qPrintable(out.Error + "\n" + out.StatusLines.join('\n')));
    QVERIFY(out.StatusLines.contains("Systemversion gefunden: Norvane V7.0"));
    QCOMPARE(Value(n.NodeDir(), "SELECT QMX_VERS || '/' || PEXON_VERS FROM GLOBAL"), QString("5/12"));
    QCOMPARE(Value(n.NodeDir(), "SELECT Eco_Mode || '/' || Enhanced_Sec || '/' || Easy_Services FROM GLOBAL"),
             QString("0/0/9 8"));
    // The container names clock 32, yet the shelf node must show 1, which is the board master's
    // value.
    QCOMPARE(Value(n.NodeDir(), "SELECT group_concat(ClockOutput) FROM BRQNode"), QString("1"));
    QCOMPARE(Value(n.NodeDir(), "SELECT group_concat(KRMB) FROM KRMB"), QString("5"));
    // No advice on short containers, fill lengths or gateway shelves.
    QVERIFY2(up.fb.Texts().filter(QRegularExpression("position|FUELLNG|Gatrix|ECO")).isEmpty(),
             qPrintable(up.fb.Texts().join('\n')));
}

void TestNodeUpload::olderProgramAndANewerPbx_data() {
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<int>("answer");
    // The answer is used for the question about the newer release. An unattended run asks nothing,
    // so its row carries NoButton.
    QTest::newRow("the user goes on") << false << int(BtnYes);
    QTest::newRow("the user stops") << false << int(BtnNo);
    QTest::newRow("unattended") << true << int(NoButton);
}

// Release 5000 is newer than cordavo3 knows: asked, the user decides; unattended, the run stops with the
// reason and the node is as it was.
void TestNodeUpload::olderProgramAndANewerPbx() {
    QFETCH(bool, unattended);
    QFETCH(int, answer);
    StubNodeFixture n(BuildProfile::OlderBuild());
    QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
    // Differs from version 6 of the simulated node, so reading 6 after a successful run proves
    // that the run wrote it.
    n.Exec("UPDATE GLOBAL SET PEXON_VERS = 9");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    SeedOlderNode(pbx.sim, 6);
    SimNode node = pbx.sim.Node();
    // The 5000 in the part number is the release the error text quotes, while the version stays at
    // 6.
    node.partNumber = "P30252-B5000-X100"; // records in the layouts the preset version asks for
    pbx.sim.SetNode(node);
    const QMap<QString, QByteArray> before = FolderSnapshot(n.NodeDir());
    Upload up = OlderUpload(n, pbx, 0x1);
    up.request.Unattended = unattended;
    int asked = 0;
    // Counts all questions but answers just the one on the newer release with the row's choice;
    // others get their default. A count of exactly 1 therefore also rules out further questions.
    up.fb.OnQuestion = [&](const Question& q) {
        ++asked;
        return q.key == "NewerPbxRelease" ? answer : q.defaultAnswer;
    };
    const NodeUploadOutcome out = up.Go();
    QCOMPARE(asked, unattended ? 0 : 1);
    if (answer == BtnYes) {
        QVERIFY2(out.Ok(), qPrintable(out.Error));
        QCOMPARE(Value(n.NodeDir(), "SELECT PEXON_VERS FROM GLOBAL"), QString("6")); // the preset stays
        return;
    }
    QCOMPARE(out.Result, 2);
    QCOMPARE(out.Error,
             QString("Die Systemversion der Anlage ist neuer als alle, die dieses Programm kennt: 5000"));
    QVERIFY(FolderSnapshot(n.NodeDir()) == before);
    // The release is checked before the read-back batch is sent, so a refused run has not yet
    // asked the PBX for its configuration.
    QVERIFY(pbx.sim.ReceivedLines().filter("Uplo2", Qt::CaseInsensitive).isEmpty());
    QVERIFY(up.fb.Notices().isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestNodeUpload)
#include "tst_nodeupload.moc"
