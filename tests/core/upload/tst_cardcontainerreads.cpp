// The card containers of an upload read from the simulated PBX into the staged copy of the node.
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/upload/CardContainerReads.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadStaging.h"
#include "platform/store/FolderDatabase.h"
#include "support/BoardNodeFixture.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Keeps the container displays and the system type query in the order they arrived. Whatever else
// the session sends is left out, so the expected lists need not name it.
QStringList ContainerLinesSent(const PbxSimulator& sim) {
    QStringList lines;
    for (const QString& line : sim.ReceivedLines())
        if (line.contains("BRQB") || line.contains("DBC")) lines << line;
    return lines;
}

// Appending byte by byte keeps zero bytes, which a C string would end at. Values have to stay
// within 0 to 255 to arrive unchanged.
QByteArray Bytes(const QList<int>& values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A container read of the fixture's node through the simulated PBX into a staged copy.
struct Reads {
    // run holds the link by address, so pbx must outlive this object, and staging lives beside run
    // because run points into its folder. A test prepares the node first, then builds Reads, then
    // sets further fields of run, and calls Go last.
    Reads(BoardNodeFixture& n, SimulatedPbx& pbx) : staging(n.NodeDir()) {
        run.NodeFolder = n.NodeDir();
        run.Link = &pbx.link;
        run.StagedFolder = staging.Folder();
    }
    CommandResult Go(bool statistics, bool configuration) {
        return ReadCardContainers(run, statistics, configuration, fb);
    }
    UploadStaging staging;
    ReadBackRun run;
    Feedback fb;
};

} // namespace

class TestCardContainerReads : public QObject {
    Q_OBJECT
private slots:
    void sequenceSent_data();
    void sequenceSent();
    void valuesReachTheStagedCopy();
    void failedDisplayFailsTheRunAndReadsNoOldFile_data();
    void failedDisplayFailsTheRunAndReadsNoOldFile();
};

void TestCardContainerReads::sequenceSent_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("statistics");
    QTest::addColumn<bool>("configuration");
    QTest::addColumn<bool>("oneBoard");
    QTest::addColumn<QStringList>("sent");
    // REG-DBC stands before GAC because the GAC parser also takes the file with the system type. A
    // change of this order has to keep that pair in sequence.
    const QStringList config{"AB-BRQB:CTYP=BSAC;", "REG-DBC;",           "AB-BRQB:CTYP=GAC,TYP=DATEN;",
                             "AB-BRQB:CTYP=CDAC;", "AB-BRQB:CTYP=CDSC;", "AB-BRQB:CTYP=PPAC;",
                             "AB-BRQB:CTYP=PPSC;"};
    QTest::newRow("statistics") << 0 << true << false << false
                                << QStringList{"AB-BRQB:CTYP=BSSC;", "AB-BRQB:CTYP=BSDC;",
                                               "AB-BRQB:CTYP=CDDC;"};
    QTest::newRow("configuration") << 0 << false << true << false
                                   << QStringList{"AB-BRQB:CTYP=BSSC;"} + config;
    // BSSC belongs to both halves but is sent once: three statistics commands and the seven of
    // config give ten, not eleven.
    QTest::newRow("both") << 0 << true << true << false
                          << QStringList{"AB-BRQB:CTYP=BSSC;", "AB-BRQB:CTYP=BSDC;", "AB-BRQB:CTYP=CDDC;"} +
                                 config;
    QTest::newRow("one board, German")
        << 0 << true << false << true
        << QStringList{"AB-BRQB:CTYP=BSSC,TYP=DATEN,LTU=3,EBT=7;", "AB-BRQB:CTYP=BSDC,TYP=DATEN,LTU=3,EBT=7;",
                       "AB-BRQB:CTYP=CDDC,TYP=DATEN,LTU=3,EBT=7;"};
    // GAC and REG-DBC concern the whole node, so they go out without LTU and slot even for one
    // board. The other six carry both filters.
    QTest::newRow("one board, English, global container unfiltered")
        << 1 << false << true << true
        << QStringList{"DISP-BRQB:CTYPE=BSSC,TYPE=DATA,LTU=3,SLOT=7;",
                       "DISP-BRQB:CTYPE=BSAC,TYPE=DATA,LTU=3,SLOT=7;",
                       "REG-DBC;",
                       "DISP-BRQB:CTYPE=GAC,TYPE=DATA;",
                       "DISP-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=3,SLOT=7;",
                       "DISP-BRQB:CTYPE=CDSC,TYPE=DATA,LTU=3,SLOT=7;",
                       "DISP-BRQB:CTYPE=PPAC,TYPE=DATA,LTU=3,SLOT=7;",
                       "DISP-BRQB:CTYPE=PPSC,TYPE=DATA,LTU=3,SLOT=7;"};
}

void TestCardContainerReads::sequenceSent() {
    QFETCH(int, language);
    QFETCH(bool, statistics);
    QFETCH(bool, configuration);
    QFETCH(bool, oneBoard);
    QFETCH(QStringList, sent);
    BoardNodeFixture n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    // The simulator's language and run.AmoLang have to agree, since the command words and
    // parameter names differ: AB, CTYP and EBT against DISP, CTYPE and SLOT.
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    Reads reads(n, pbx);
    reads.run.AmoLang = language;
    // Without these three fields the run covers the whole node and its commands carry no location.
    if (oneBoard) {
        reads.run.UploadType = kUploadOneBoard;
        reads.run.Ltu = "3";
        reads.run.Slot = "7";
    }
    const CommandResult r = reads.Go(statistics, configuration);
    QVERIFY2(r.Ok(), qPrintable(r.Error()));
    QCOMPARE(ContainerLinesSent(pbx.sim), sent);
    QVERIFY(reads.run.StatusLines.contains("Start reading Base Station Status Container"));
    // Holds in each of the five rows, whichever half was asked for.
    QCOMPARE(FolderDatabase(reads.staging.Folder()).QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt(), 7);
}

void TestCardContainerReads::valuesReachTheStagedCopy() {
    BoardNodeFixture n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    pbx.sim.SetSystemType("7904", 4);
    // A 3 at position 57 is stored as 303; the failure test below uses 5, which becomes 505.
    pbx.sim.SetContainerBytes("CDAC", 2, 3, 57, Bytes({3}));
    // Nine characters from position 81: the date 250314 as year, month and day, then from 87 the
    // version 071. Together they give KV071 (25.03.14).
    pbx.sim.SetContainerBytes("CDSC", 2, 3, 81, QByteArray("250314071"));
    // Two-byte values, high byte first: 1, 2, 3 and 4 are written with two digits each as
    // 01020304. The four bytes at 36 form one number, 0 0 1 0 being 256. The last argument is the
    // port and leads to the STAT row with PORT 2.
    pbx.sim.SetContainerBytes("BSDC", 2, 3, 0, Bytes({0, 1, 0, 2, 0, 3, 0, 4}), 2);
    pbx.sim.SetContainerBytes("BSDC", 2, 3, 36, Bytes({0, 0, 1, 0}), 2);
    // The STAT row must exist before Reads stages the node, so that the copy has a row for the
    // port's values. Board 1 is the card at LTU 2, slot 3.
    n.Exec("INSERT INTO STAT (BRQ_NR, PORT) VALUES (1, 2)");
    const QByteArray before = n.DatabaseBytes();
    Reads reads(n, pbx);
    const CommandResult r = reads.Go(true, true);
    QVERIFY2(r.Ok(), qPrintable(r.Error()));
    FolderDatabase db(reads.staging.Folder());
    QCOMPARE(db.QueryValue("SELECT Daten_VLV_Anz FROM KRMB WHERE KRMB = 1").toInt(), 303);
    QCOMPARE(db.QueryValue("SELECT LOADWARE_VERS FROM KRMB WHERE KRMB = 1").toString(),
             QString("KV071 (25.03.14)"));
    // In SQL a NULL on either side makes the joined text NULL, so this one comparison proves both
    // columns were filled.
    QCOMPARE(db.QueryValue(
                   "SELECT RESET_STATISTIK || '/' || Total_Frame_Cnt FROM STAT WHERE BRQ_NR = 1 AND PORT = 2")
                 .toString(),
             QString("01020304/256"));
    QCOMPARE(db.QueryValue("SELECT ZAND_LW FROM GLOBAL").toString(), QString("********"));
    QCOMPARE(n.DatabaseBytes(), before); // the node itself waits for the install
}

void TestCardContainerReads::failedDisplayFailsTheRunAndReadsNoOldFile_data() {
    QTest::addColumn<QString>("command");
    // The four commands stand at the start, at the system type query, in the middle and at the end
    // of the sequence, so a failure is tried at different stages of the run.
    QTest::newRow("first") << "AB-BRQB:CTYP=BSSC";
    QTest::newRow("system type") << "REG-DBC";
    QTest::newRow("common admin") << "AB-BRQB:CTYP=CDAC";
    QTest::newRow("last") << "AB-BRQB:CTYP=PPSC";
}

void TestCardContainerReads::failedDisplayFailsTheRunAndReadsNoOldFile() {
    QFETCH(QString, command);
    BoardNodeFixture n;
    ForbiddenUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(PbxLanguage::German);
    pbx.sim.OverrideAnswer(command, "Restart");
    // What an earlier run (maybe of another node) left must not be read: a common admin container of
    // board 1 with 5 data links.
    MakePrtklDir();
    {
        QFile f(ProtocolFileName(PrtCdac));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A byte takes three characters with its space, so byte 57 starts at character 171, and
        // two characters are replaced to keep the rest in place.
        QString record = QStringList(100, "FF").join(' ');
        record.replace(57 * 3, 2, "05");
        f.write(("LTU = 2  EBT = 3\r\n+--------+---+\r\n| OFFSET | DATEN |\r\n+--------+---+\r\n| 0000   | " +
                 record + " |\r\n+--------+---+\r\n")
                    .toLatin1());
    }
    const QByteArray before = n.DatabaseBytes();
    // Proves that the kept file is readable and yields 505. Without this, the check for the
    // absence of 505 at the end could pass just because the file was malformed. The offline run
    // has its own staged copy, so its 505 cannot reach the later one.
    if (command == "AB-BRQB:CTYP=BSSC") {
        // Offline the kept file is read on purpose.
        Reads offline(n, pbx);
        offline.run.Offline = true;
        QVERIFY(offline.Go(false, true).Ok());
        QCOMPARE(FolderDatabase(offline.staging.Folder())
                     .QueryValue("SELECT Daten_VLV_Anz FROM KRMB WHERE KRMB = 1")
                     .toInt(),
                 505);
    }
    Reads reads(n, pbx);
    QVERIFY(!reads.Go(true, true).Ok());
    // Guards the next line, as last() must not be called on an empty list. The next line shows
    // that the run stops at the failed display: with BSSC failing, none of the later containers is
    // asked for.
    QVERIFY(!ContainerLinesSent(pbx.sim).isEmpty());
    QVERIFY(ContainerLinesSent(pbx.sim).last().startsWith(command));
    QCOMPARE(n.DatabaseBytes(), before);
    // In the rows that fail at CDAC or before it, no new CDAC answer was taken, so a 505 here
    // would have come from the kept file.
    QVERIFY(FolderDatabase(reads.staging.Folder())
                .QueryValue("SELECT Daten_VLV_Anz FROM KRMB WHERE KRMB = 1")
                .toInt() != 505);
}

QTEST_GUILESS_MAIN(TestCardContainerReads)
#include "tst_cardcontainerreads.moc"
