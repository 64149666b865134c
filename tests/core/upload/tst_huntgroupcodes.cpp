// The numbering mode and the hunt-group codes of the card container reads, against the simulated PBX: the
// codes reach the staged copy, stored values that are not digits never reach a command, the consistency
// warning, and a dropped connection at any read of the sequence leaves the node folder as it was.
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/upload/CardContainerReads.h"
#include "core/upload/HuntGroupCodes.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadStaging.h"
#include "platform/store/FolderDatabase.h"
#include "support/BoardNodeFixture.h"
#include "support/FolderSnapshot.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The fixture's boards 1 (prefix 20) and 5 (prefix 25) on the simulated PBX; the extension link on port 24
// of board 1 carries the hunting code 350.
SimNode NodeWithHuntGroups(bool virtualNumbering) {
    SimNode node;
    // The mode a caller picks here decides the whole hunt-group part: with true the tests below
    // see one hunt-group command per usable board, with false they see none at all.
    node.virtualNumbering = virtualNumbering;
    node.boards << MakeSimBoard(2, 3, 4, 1, "20") << MakeSimBoard(10, 1, 6, 5, "25");
    SimExtensionLink link;
    link.board = 1;
    link.port = 24;
    link.number = "350";
    node.extensionLinks << link;
    return node;
}

// One read-back run against the simulator: a staged copy made from the node folder, the run that
// reads into it, and the feedback it collects. The run holds a pointer to the simulator's link, so
// the SimulatedPbx must outlive this object. Settings such as AmoLang and Offline are put on run
// after construction and before Go().
struct Reads {
    Reads(BoardNodeFixture& n, SimulatedPbx& pbx) : staging(n.NodeDir()) {
        run.NodeFolder = n.NodeDir();
        run.Link = &pbx.link;
        run.StagedFolder = staging.Folder();
    }
    // The defaults read the configuration without the statistics; Go(true, false) turns that
    // round, and Go(true, true) runs both.
    CommandResult Go(bool statistics = false, bool configuration = true) {
        return ReadCardContainers(run, statistics, configuration, fb);
    }
    // Queries the staged copy and not the node's own database, which is how a test can see that a
    // code was written there while the node folder kept its bytes. A NULL comes back as an empty
    // string.
    QString Staged(const QString& sql) { return FolderDatabase(staging.Folder()).QueryValue(sql).toString(); }
    QString Notices() const {
        QStringList texts;
        for (const Notice& n : fb.Notices())
            texts << n.text;
        return texts.join(" | ");
    }
    UploadStaging staging;
    ReadBackRun run;
    Feedback fb;
};

} // namespace

class TestHuntGroupCodes : public QObject {
    Q_OBJECT
private slots:
    void answerLines_data();
    void answerLines();
    void codesReachTheStagedCopy_data();
    void codesReachTheStagedCopy();
    void noVirtualNumberingAsksNoHuntGroup();
    void storedValuesNotDigitsAreNotSent();
    void offlineReadsTheKeptAnswers();
    void consistencyWarning_data();
    void consistencyWarning();
    void droppedConnectionLeavesTheNodeFolder();
};

void TestHuntGroupCodes::answerLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("ownPilots");
    // This is the command for prefix 20 with no access code: the place that holds 89 in the later
    // test stays empty, and 2024 is the prefix followed by 24.
    const QString cmd = "abfragen-sa:,,,2024,,;";
    // Both numbers begin with prefix 20 and their second column is blank, so the board did answer
    // but carries no code.
    QTest::newRow("own pilots only") << QStringList{cmd, "TLNNU:     2024 |      |",
                                                    "TLNNU:     2025 |      |", "ABFRAGEN DURCHGEFUEHRT;"}
                                     << QString() << true;
    // 2024 sets ownPilots; the line of 350 then has a filled second column, which gives the code
    // without resetting the flag.
    QTest::newRow("code after the pilots")
        << QStringList{cmd, "TLNNU:     2024 |      |", "TLNNU:      350 | 350  |x",
                       "ABFRAGEN DURCHGEFUEHRT;"}
        << "350" << true;
    // Only lines between the command and its closing line belong to the answer: 999 stands ahead
    // of the command, and 777 follows the closing line, which is matched here in lower case as
    // well.
    QTest::newRow("key lines before the command do not count")
        << QStringList{"TLNNU:      999 | 999  |", cmd, "abfragen durchgefuehrt;", "TLNNU: 1 |777|"}
        << QString() << false;
    // The command shown asks for 3024, not for 2024, so the 777 below it belongs to a different
    // board and must not be taken.
    QTest::newRow("no answer of the board")
        << QStringList{"abfragen-sa:,,,3024,,;", "TLNNU: 1 |777|"} << QString() << false;
}

void TestHuntGroupCodes::answerLines() {
    QFETCH(QStringList, lines);
    QFETCH(QString, code);
    QFETCH(bool, ownPilots);
    const HuntGroupCode found =
        HuntGroupCodeFromLines(lines, HuntGroupDisplayCommand(0, QString(), "20"), 0, "20");
    QCOMPARE(found.code, code);
    // ownPilots tells an answer that covers the board but holds no code from no answer at all; the
    // code is empty in both cases.
    QCOMPARE(found.ownPilots, ownPilots);
}

void TestHuntGroupCodes::codesReachTheStagedCopy_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << 0;
    QTest::newRow("English") << 1;
}

void TestHuntGroupCodes::codesReachTheStagedCopy() {
    QFETCH(int, language);
    BoardNodeFixture n;
    // WABE_VV becomes the second field of the command, so both boards are asked with 89 there.
    n.Exec("UPDATE KRMB SET WABE_VV = '89' WHERE KRMB IN (1, 5)");
    // Without a prefix a board is not asked, which leaves exactly boards 1 and 5 for the full
    // comparison of the sent commands below.
    n.Exec("UPDATE KRMB SET PREFIX = NULL WHERE KRMB <> 1 AND KRMB <> 5");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    pbx.sim.SetNode(NodeWithHuntGroups(true));
    const QByteArray before = n.DatabaseBytes();
    Reads reads(n, pbx);
    // The run's language has to match the one set on the simulator above, because it selects both
    // the command words and the keywords looked for in the answers.
    reads.run.AmoLang = language;
    const CommandResult r = reads.Go();
    QVERIFY2(r.Ok(), qPrintable(r.Error()));
    const QString sa = language == 0 ? "abfragen-sa:,89,," : "disp-sa:,89,,";
    // Comparing the whole list also checks the order and that each board is asked once: prefix 20
    // gives 2024, prefix 25 gives 2524.
    QCOMPARE(pbx.sim.ReceivedLines().filter("-sa:"), (QStringList{sa + "2024,,;", sa + "2524,,;"}));
    QVERIFY(pbx.sim.ReceivedLines().contains(language == 0 ? "AB-ZANDE:DATENALL;" : "DISP-ZANDE:ALLDATA;"));
    QCOMPARE(reads.Staged("SELECT SAKENNZ FROM KRMB WHERE KRMB = 1"), QString("350"));
    // Board 5's answer names only its own pilots: its code stays, and nothing is said.
    QCOMPARE(reads.Staged("SELECT SAKENNZ FROM KRMB WHERE KRMB = 5"), QString("400"));
    QVERIFY(reads.run.StatusLines.filter("SA code").isEmpty());
    QVERIFY(reads.run.StatusLines.contains("Start VNR SA prufen"));
    QVERIFY(QFile::exists(GetProtocolDir() + "/dispSA.log"));
    // The run may write to the staged copy alone; the node's own database must be the same byte
    // for byte.
    QCOMPARE(n.DatabaseBytes(), before);
}

void TestHuntGroupCodes::noVirtualNumberingAsksNoHuntGroup() {
    BoardNodeFixture n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    pbx.sim.SetNode(NodeWithHuntGroups(false));
    Reads reads(n, pbx);
    QVERIFY(reads.Go().Ok());
    // The numbering mode is still asked for, since its answer is what rules out the hunt-group
    // commands.
    QVERIFY(pbx.sim.ReceivedLines().contains("AB-ZANDE:DATENALL;"));
    QVERIFY(pbx.sim.ReceivedLines().filter("-sa:").isEmpty());
    QVERIFY(!reads.run.StatusLines.contains("Start VNR SA prufen"));
    QVERIFY(reads.run.StatusLines.contains("Uberprufen der SA-Konfiguration"));
    // Statistics alone read no numbering mode.
    Reads statistics(n, pbx);
    // The simulator keeps collecting lines over both runs, so the second one is judged by the
    // lines after this count.
    const int sent = pbx.sim.ReceivedLines().size();
    QVERIFY(statistics.Go(true, false).Ok());
    QVERIFY(pbx.sim.ReceivedLines().mid(sent).filter("ZANDE").isEmpty());
}

void TestHuntGroupCodes::storedValuesNotDigitsAreNotSent() {
    BoardNodeFixture n;
    // The prefix becomes part of the command text. Sent as it stands, this value would close the
    // display command at its semicolon and put a second command behind it.
    n.Exec("UPDATE KRMB SET PREFIX = '20,,;LOES-SA:1' WHERE KRMB = 1");
    // Board 5 keeps its good prefix 25, so this row shows that the access code is checked too: the
    // blank in it is enough to hold the command back.
    n.Exec("UPDATE KRMB SET WABE_VV = '8 9' WHERE KRMB = 5");
    n.Exec("UPDATE KRMB SET PREFIX = NULL WHERE KRMB <> 1 AND KRMB <> 5");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    pbx.sim.SetNode(NodeWithHuntGroups(true));
    Reads reads(n, pbx);
    // A value that cannot be sent costs that board its query and leaves a notice, but the run as a
    // whole still succeeds.
    QVERIFY(reads.Go().Ok());
    // Case is ignored here because the program writes its command in lower case while the stored
    // value carries LOES-SA in capitals; either one would be found.
    QVERIFY(pbx.sim.ReceivedLines().filter("-sa:", Qt::CaseInsensitive).isEmpty());
    QVERIFY2(reads.Notices().contains("BRQ 1 PREFIX=20,,;LOES-SA:1"), qPrintable(reads.Notices()));
    QVERIFY2(reads.Notices().contains("BRQ 5 PREFIX=25 WABE_VV=8 9"), qPrintable(reads.Notices()));
    QCOMPARE(reads.Staged("SELECT SAKENNZ FROM KRMB WHERE KRMB = 5"), QString("400"));
}

void TestHuntGroupCodes::offlineReadsTheKeptAnswers() {
    BoardNodeFixture n;
    n.Exec("UPDATE KRMB SET PREFIX = NULL WHERE KRMB <> 1 AND KRMB <> 5");
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    pbx.sim.SetNode(NodeWithHuntGroups(true));
    {
        // The online run has its own block and its own staging, so the offline run below starts
        // from a new copy of the node and has to find the code again by itself.
        Reads online(n, pbx);
        QVERIFY(online.Go().Ok());
    }
    const int sent = pbx.sim.ReceivedLines().size();
    Reads offline(n, pbx);
    // The link stays set, so the unchanged line count below shows that this flag alone keeps the
    // run from sending.
    offline.run.Offline = true;
    const CommandResult r = offline.Go();
    QVERIFY2(r.Ok(), qPrintable(r.Error()));
    QCOMPARE(pbx.sim.ReceivedLines().size(), sent);
    QVERIFY(offline.run.StatusLines.contains("Start VNR SA prufen -offline"));
    QCOMPARE(offline.Staged("SELECT SAKENNZ FROM KRMB WHERE KRMB = 1"), QString("350"));
}

void TestHuntGroupCodes::consistencyWarning_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("wabe");
    QTest::addColumn<bool>("warned");
    // The rows rely on the two virtual nodes the test inserts: WABE 89 with access code 17, and
    // WABE 77 with an empty one. Here 89 matches a node, and the length of the code is enough for
    // a warning.
    QTest::newRow("nine digits on a virtual node") << "123456789"
                                                   << "89" << true;
    // 17350 begins with 17, the access code of the node with WABE 89; 350 in the next row does not
    // contain it.
    QTest::newRow("names the access code") << "17350"
                                           << "89" << true;
    QTest::newRow("own code") << "350"
                              << "89" << false;
    QTest::newRow("nine digits, no virtual node there") << "123456789"
                                                        << "55" << false;
    // An empty text is part of every text, so without a special case each code on WABE 77 would be
    // reported.
    QTest::newRow("an empty access code names nothing") << "350"
                                                        << "77" << false;
}

void TestHuntGroupCodes::consistencyWarning() {
    QFETCH(QString, code);
    QFETCH(QString, wabe);
    QFETCH(bool, warned);
    BoardNodeFixture n;
    // DEFAULT is an SQL keyword and has to be quoted to serve as a column name.
    n.Exec("CREATE TABLE IF NOT EXISTS VirtualNodes (VNID TEXT, VNAC TEXT, WABE TEXT, \"DEFAULT\" INTEGER)");
    n.Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE) VALUES ('1-89-100', '17', '89'), ('1-89-101', '', "
           "'77')");
    n.Exec("UPDATE KRMB SET SAKENNZ = ?, WABE_VV = ? WHERE KRMB = 1", {code, wabe});
    FolderDatabase db(n.NodeDir());
    const QString report = VnrHuntGroupReport(db, 0);
    // An empty report means that nothing was found; the second argument of the call selects its
    // language, 0 for German and 1 for English.
    QCOMPARE(!report.isEmpty(), warned);
    if (warned) QVERIFY(report.startsWith("Eine Inkonsistenz in der VNR-Master-Sammelanschluss Gruppe"));
    if (warned)
        QVERIFY(VnrHuntGroupReport(db, 1).startsWith("An inconsistency in the VNR master hunting group"));
}

void TestHuntGroupCodes::droppedConnectionLeavesTheNodeFolder() {
    // The whole sequence: every container, the system type, the numbering mode and two hunt groups.
    BoardNodeFixture n;
    n.Exec("UPDATE KRMB SET PREFIX = NULL WHERE KRMB <> 1 AND KRMB <> 5");
    ForbiddenUserInterface ui;
    // A first run without faults records the lines sent, so the loop below can drop the connection
    // at each of them in turn.
    int commands = 0;
    QStringList lines;
    {
        SimulatedPbx pbx(n.Env().Root());
        pbx.sim.SetLanguage(PbxLanguage::German);
        pbx.sim.SetNode(NodeWithHuntGroups(true));
        Reads reads(n, pbx);
        QVERIFY(reads.Go(true, true).Ok());
        lines = pbx.sim.ReceivedLines();
        commands = int(lines.size());
    }
    // Guards the loop: with a shorter sequence it would pass while testing fewer drops than
    // intended.
    QVERIFY(commands >= 13); // ten displays, the numbering mode and two hunt groups
    const QMap<QString, QByteArray> before = FolderSnapshot(n.NodeDir());
    for (int at = 1; at <= commands; ++at) {
        // at counts from 1 and the list from 0. LOGOFF reads nothing, so a drop there need not
        // make the run fail as the check below demands.
        if (lines[at - 1].trimmed().compare("LOGOFF", Qt::CaseInsensitive) == 0) continue;
        // Each round needs a new simulator with the same settings, so that its line count starts
        // over and line number at is the same command as in the recorded run.
        SimulatedPbx pbx(n.Env().Root());
        pbx.sim.SetLanguage(PbxLanguage::German);
        pbx.sim.SetNode(NodeWithHuntGroups(true));
        SimulatorFaults faults;
        faults.dropAtLine = at;
        pbx.sim.SetFaults(faults);
        Reads reads(n, pbx);
        QVERIFY2(!reads.Go(true, true).Ok(), qPrintable(QString("dropped at %1").arg(at)));
        // The snapshot maps file names to contents, so an added or missing file is noticed as well
        // as a changed one.
        QVERIFY(FolderSnapshot(n.NodeDir()) == before);
    }
}

QTEST_GUILESS_MAIN(TestHuntGroupCodes)
#include "tst_huntgroupcodes.moc"
