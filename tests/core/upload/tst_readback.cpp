// Reading a node's configuration back from the PBX: the read-back batch, its run line by line through the
// link and the simulator, the split into record files, and what a run that does not come through leaves.
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/WorkingDir.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadBatch.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"
#include "support/TestEnvironment.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Two boards on two shelves (the second a board that reports its MAC address), base stations on a low and a
// high port, two extension links, a master and its slave, and the registration subscriber.
void SeedNode(PbxSimulator& sim, int version = 12) {
    // The version decides what this node answers: at the default 12 the batch has five lines with
    // a NAME question, while at 3 it has four and the PBX refuses the tag V365. Several tests
    // count on the exact values below, such as the locations 1-2-25 and 1-3-31, so a change here
    // shows up in their expected lists.
    SimNode node;
    node.version = version;
    SimBoard a = MakeSimBoard(2, 25, 4, 5, "712");
    a.nodeId = 3;
    a.extPrefix = "45";
    a.deregNumber = "71299";
    SimBoard b = MakeSimBoard(3, 31, 6, 6, "713");
    b.nodeId = 3;
    b.mac = "00:1A:E8:01:02:03";
    b.state = "NPR";
    node.boards = {a, b};
    node.baseStations = {{5, 3, "Halle"}, {5, 18, "Hof"}};
    // The second link carries no call number, so the data covers both a numbered and an unnumbered
    // link.
    node.extensionLinks = {{5, 24, "8024"}, {5, 25}};
    node.registrationNumber = "7100";
    sim.SetNode(node);
    // Subscriber 4711 is the only one with a name and a PIN, which is why the tests look for its
    // *FD and *PE records. Subscriber 4712 points to it through MRUFNU and so is the slave.
    sim.AddSubscriber({{"RUFNU", "4711"},
                       {"LTU", "2"},
                       {"EBT", "25"},
                       {"PORT", "88"},
                       {"NAME", "MEIER HANS"},
                       {"PIN", "1234"}});
    sim.AddSubscriber({{"RUFNU", "4712"}, {"LTU", "2"}, {"EBT", "25"}, {"PORT", "89"}, {"MRUFNU", "4711"}});
    sim.AddSubscriber({{"RUFNU", "7100"}, {"TYP", "REG"}});
}

// The node's own board row, so that the board query has a row to store the state in.
void AddBoardRow(StubNodeFixture& n) {
    // Location 1-2-25 and board number 5 are those of the first board in SeedNode. The state of a
    // board can only be stored in a row that exists, so a test that checks ZUSTAND has to call
    // this before the run.
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE) VALUES (5, 1, 2, 25, 4)");
}

QStringList FileLines(int kind) {
    return StubNode::Lines(ProtocolFileName(kind));
}

// The order is that of SplitOutput::files and of the marker table in readBackInBothLanguages,
// which are both indexed in step with it. Reordering one of them alone would compare records with
// the wrong file.
const int kRecordKinds[] = {PrtQmxOut, PrtEmcOut, PrtPortOut, PrtNameOut, PrtPinOut};

QStringList UploadLinesSent(const PbxSimulator& sim) {
    QStringList lines;
    // The language, version and board queries also arrive at the simulator and are left out here.
    // The bare "V362" is kept because it is the link's answer to a refused board tag and travels
    // as a line of its own. The comparison is case-sensitive.
    for (const QString& line : sim.ReceivedLines())
        if (line.startsWith("Exec-Uplo2:") || line == "V362") lines << line;
    return lines;
}

// A read-back of the fixture's node through the simulated PBX (offline without one).
struct Run {
    // Link and Offline are set from the same pointer, so a run can't be online without a link or
    // offline with one. The simulated PBX has to outlive the run, because only the address of its
    // link is stored.
    Run(StubNodeFixture& n, SimulatedPbx* pbx) {
        run.NodeFolder = n.NodeDir();
        run.Link = pbx ? &pbx->link : nullptr;
        run.Offline = !pbx;
    }
    bool Go() {
        // The result, the notices and the run's lists stay in the struct, so a test can check
        // after the run what was reported and what was collected. Tests make a new Run for each
        // read-back, which keeps the notices of one run out of the next.
        result = ReadNodeBack(run, fb);
        return result.Ok();
    }
    ReadBackRun run;
    Feedback fb;
    CommandResult result;
};

} // namespace

// Qt Test calls each private slot as a test and runs the slot with the same name plus "_data"
// before it to fill its rows. The class has no members, so each test builds its own node and
// simulator and can't rely on what another test did.
class TestReadBack : public QObject {
    Q_OBJECT
private slots:
    void batchLines_data();
    void batchLines();
    void splitSortsByMarker();
    void embeddedCarriageReturnBecomesBlank();
    void answerFaults_data();
    void answerFaults();
    void readBackInBothLanguages_data();
    void readBackInBothLanguages();
    void refusedTagIsAskedAgainWithV362_data();
    void refusedTagIsAskedAgainWithV362();
    void failedRunsLeaveNothingToParse_data();
    void failedRunsLeaveNothingToParse();
    void offlineReadsWhatTheLastRunKept();
    void oneBoardNeedsItsLocationInTheBoardTable();
    void batchThatCannotBeWrittenIsNotRun();
};

void TestReadBack::batchLines_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("pexon");
    QTest::addColumn<bool>("v362Switch");
    QTest::addColumn<bool>("v23");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("lines");
    // This is the four-line batch of PBX version 4, and the later rows are derived from it. It has
    // no NAME question, and its PIN question carries V330 although the other three carry V312.
    const QStringList v312{"Exec-Uplo2:QMXBOARD,,,,V312;", "Exec-Uplo2:EMC,,,,,V312;",
                           "Exec-Uplo2:Port,,V312;", "Exec-Uplo2:PIN,,,,V330;"};
    QTest::newRow("Q7 P4") << 7 << 4 << false << false << "" << v312;
    // Version 12 moves every question to V600, including PIN, and adds the NAME question as the
    // fourth line.
    QTest::newRow("Q7 P12") << 7 << 12 << false << false << ""
                            << QStringList{"Exec-Uplo2:QMXBOARD,,,,V600;", "Exec-Uplo2:EMC,,,,,V600;",
                                           "Exec-Uplo2:Port,,V600;", "Exec-Uplo2:NAME,,V600;",
                                           "Exec-Uplo2:PIN,,,,V600;"};
    // With QMX version 0 the PBX version picks the tag of the first three lines: 1 gives V310 and
    // 3 gives V311. The next row sets both flags to true to show that neither changes the board
    // line for this QMX version.
    QTest::newRow("Q0 P1") << 0 << 1 << false << false << ""
                           << QStringList{"Exec-Uplo2:QMXBOARD,,,,V310;", "Exec-Uplo2:EMC,,,,,V310;",
                                          "Exec-Uplo2:Port,,V310;", "Exec-Uplo2:PIN,,,,V330;"};
    QTest::newRow("Q0 P3") << 0 << 3 << true << true << ""
                           << QStringList{"Exec-Uplo2:QMXBOARD,,,,V311;", "Exec-Uplo2:EMC,,,,,V311;",
                                          "Exec-Uplo2:Port,,V311;", "Exec-Uplo2:PIN,,,,V330;"};
    // For QMX versions 2 and 3 at PBX version 3 only the board question gets a tag of its own. The
    // other three lines stay as in the V312 batch, so just element 0 is replaced.
    QStringList v362 = v312;
    v362[0] = "Exec-Uplo2:QMXBOARD,,,,V362;";
    QStringList v365 = v312;
    v365[0] = "Exec-Uplo2:QMXBOARD,,,,V365;";
    // Both flags are true here and the result is V362, so the switch outranks the board
    // generation. Without the switch the second flag decides: true gives V365 and false gives
    // V362.
    QTest::newRow("Q2 P3 switch") << 2 << 3 << true << true << "" << v362;
    QTest::newRow("Q2 P3 V2.3 or higher") << 2 << 3 << false << true << "" << v365;
    QTest::newRow("Q2 P3 older boards") << 2 << 3 << false << false << "" << v362;
    QTest::newRow("Q3 P3") << 3 << 3 << false << false << "" << v365;
    QTest::newRow("Q5 P3 takes the version tag") << 5 << 3 << true << false << "" << v312;
    // The location goes into the board question alone. The other questions still ask for the whole
    // node, so a one-board batch has as many lines as a full one.
    QTest::newRow("one board P12") << 7 << 12 << false << false << "1-2-25"
                                   << QStringList{"Exec-Uplo2:QMXBOARD,1,2,25,V600;",
                                                  "Exec-Uplo2:EMC,,,,,V600;", "Exec-Uplo2:Port,,V600;",
                                                  "Exec-Uplo2:NAME,,V600;", "Exec-Uplo2:PIN,,,,V600;"};
}

void TestReadBack::batchLines() {
    QFETCH(int, qmx);
    QFETCH(int, pexon);
    QFETCH(bool, v362Switch);
    QFETCH(bool, v23);
    QFETCH(QString, location);
    QFETCH(QStringList, lines);
    // Splitting an empty string gives a list with one element, and where[1] would then be out of
    // range. The three empty strings stand for the whole node, while "1-2-25" gives "1", "2" and
    // "25".
    const QStringList where = location.isEmpty() ? QStringList{"", "", ""} : location.split('-');
    const UploadBatch batch = BuildUploadBatch(qmx, pexon, v362Switch, v23, where[0], where[1], where[2]);
    QCOMPARE(batch.lines, lines);
    // The expected tag is taken from the first line: the part after the last comma of
    // "Exec-Uplo2:QMXBOARD,,,,V600;" is "V600;", and without its last character it is "V600".
    QCOMPARE(batch.boardTag, lines.first().section(',', -1).chopped(1));
}

void TestReadBack::splitSortsByMarker() {
    const QStringList log{"***** Protokoll Start: 18/12/2026 - 10:00:00 *****",
                          " ",
                          "Exec-Uplo2:QMXBOARD,,,,V600;",
                          "*CI1,2,25,5,0,5,300000000,4711,4,0,1,1,0;",
                          "*CN3,3,3;",
                          "*CN0;",
                          "*CN0;",
                          "*CI1,3,31,7,0,6,300000000,4711,4,0,1,1,0;",
                          "*EM1,0,0,0,2;",
                          "*LI4711,1,2,25,88;",
                          "*LN0,4711,0,0;",
                          "*FD4711,\"MEIER     \",0;",
                          "*PE4711,1,\"1234\",0;",
                          " *CI not at the start",
                          "AMO-UPLO2 DURCHGEFUEHRT;",
                          " ",
                          "***** Protokoll Ende: 18.12.26 - 10:00:01 *****"};
    // Records are told apart by the marker in the first column. The echoed command, the frame
    // lines, the completion line and the *CI with a blank before it must therefore reach no file;
    // if that last one were taken, a fourth count would appear.
    const SplitOutput out = SplitUploadLines(log);
    // Element 0 counts the *CN lines before any board, and each *CI opens a new element. Here no
    // node line comes first, three follow the board at 1-2-25 and none follow the one at 1-3-31,
    // which gives 0, 3, 0.
    QCOMPARE(out.nodeLineCounts, QList<int>({0, 3, 0}));
    QCOMPARE(out.files[0], log.mid(3, 5));
    QCOMPARE(out.files[1], QStringList{log[8]});
    QCOMPARE(out.files[2], log.mid(9, 2));
    QCOMPARE(out.files[3], QStringList{log[11]});
    QCOMPARE(out.files[4], QStringList{log[12]});
}

void TestReadBack::embeddedCarriageReturnBecomesBlank() {
    TestEnvironment env;
    MakePrtklDir();
    // The folder is made first, since opening a QFile for writing doesn't create missing
    // directories. The file is opened without text mode so that the bytes, including the lone
    // carriage return, reach the disk unchanged on every platform.
    QFile f(ProtocolFileName(PrtMylog));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("*CI1,2,25;\r\n*FD4711,\"A\rB      \",0;\r\n");
    f.close();
    ForbiddenUserInterface ui;
    ReadBackRun run;
    Feedback fb;
    QVERIFY(SplitUploadOutput(run, fb));
    // A carriage return inside the quotes must neither end the record nor vanish: it becomes one
    // blank, so the name field keeps its width. The \r\n at the end of the line is still the line
    // end.
    QCOMPARE(FileLines(PrtNameOut), QStringList{"*FD4711,\"A B      \",0;"});
    QCOMPARE(run.NodeLineCounts, QList<int>({0, 0}));
    QVERIFY(ui.Calls().isEmpty());
}

void TestReadBack::answerFaults_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("cut");
    // The link writes these closing lines even after an answer that broke off. The check for a cut
    // record therefore has to look past them to the last line that came from the PBX.
    const QStringList frameEnd{" ", "***** Protokoll Ende: 18.12.26 - 10:00:01 *****"};
    QTest::newRow("whole")
        << (QStringList{"Exec-Uplo2:PIN,,,,V600;", "*PE4711,1,\"1\",0;", "AMO DURCHGEFUEHRT;"} << frameEnd)
        << true << "" << false;
    // A record without its end counts as cut only when the answer was not completed and nothing
    // more of the PBX follows. The next row has a similar record, but with a further record and a
    // completion line after it, so it is malformed and cut stays false.
    QTest::newRow("cut in the last record")
        << (QStringList{"Exec-Uplo2:PIN,,,,V600;", "*PE4711,1,\"1\",0;", "*PE4712,1,\"1"} << frameEnd)
        << false << "mitten in einem Datensatz" << true;
    QTest::newRow("record without end")
        << QStringList{"*PE4711,1,\"1\",0", "*PE4712,1,\"1\",0;", "AMO DURCHGEFUEHRT;"} << true
        << "fehlerhaften Datensatz" << false;
    // The line ends with a semicolon, yet the quote opened before the name is never closed, so the
    // semicolon belongs to the text and the record has no end.
    QTest::newRow("open quote") << QStringList{"*FD4711,\"MEIER,0;", "AMO DURCHGEFUEHRT;"} << true
                                << "fehlerhaften Datensatz" << false;
    QTest::newRow("unknown marker") << QStringList{"*XQ1,2;", "AMO DURCHGEFUEHRT;"} << true
                                    << "unbekannten Datensatz" << false;
    // An error line is F, one or two digits and a colon, with blanks or tabs allowed before it.
    // F23 and F5 are faults even in a completed answer, while F123 is ordinary text.
    QTest::newRow("error line") << QStringList{"*PE4711,1,\"1\",0;", "F23: DATENSATZ NICHT LESBAR",
                                               "AMO DURCHGEFUEHRT;"}
                                << true << "Fehler gemeldet" << false;
    QTest::newRow("error line after blanks")
        << QStringList{" \tF5: KEIN ZUGRIFF", "AMO DURCHGEFUEHRT;"} << true << "Fehler gemeldet" << false;
    QTest::newRow("three digits are no error code")
        << QStringList{"F123: HINWEIS", "AMO DURCHGEFUEHRT;"} << true << "" << false;
    QTest::newRow("small letters are no record marker")
        << QStringList{"*pe4711,1", "AMO DURCHGEFUEHRT;"} << true << "" << false;
    QTest::newRow("protocol lines are no records")
        << QStringList{"***** Protokoll Start: 18/12/2026 - 10:00:00 *****", "AMO DURCHGEFUEHRT;"} << true
        << "" << false;
}

void TestReadBack::answerFaults() {
    QFETCH(QStringList, lines);
    QFETCH(bool, completed);
    QFETCH(QString, what);
    QFETCH(bool, cut);
    const AnswerFault fault = CheckUploadAnswer(lines, completed);
    // An empty expectation means that no fault at all may be found. Otherwise a part of the
    // message is enough, and on failure the message that was really given is printed.
    QVERIFY2(what.isEmpty() ? fault.IsEmpty() : fault.what.contains(what), qPrintable(fault.what));
    QCOMPARE(fault.cut, cut);
}

void TestReadBack::readBackInBothLanguages_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << 0;
    QTest::newRow("English") << 1;
}

// The PBX speaks the other language than the node remembers: the language query finds it, the version
// query names the PBX version, every record reaches its file and each board its count of node lines.
void TestReadBack::readBackInBothLanguages() {
    QFETCH(int, language);
    StubNodeFixture n;
    AddBoardRow(n);
    // The node is given the opposite language and an outdated PBX version. Both can only be right
    // afterwards if the queries replaced them; for the German row 1 is stored and 0 is expected.
    n.Exec("UPDATE GLOBAL SET AMO_LANG = ?, PEXON_VERS = 4", {1 - language});
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    SeedNode(pbx.sim);
    ForbiddenUserInterface ui;
    Run r(n, &pbx);
    QVERIFY2(r.Go(), qPrintable(r.result.Error() + "\n" + r.run.StatusLines.join('\n')));
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
    QVERIFY(r.fb.Notices().isEmpty());

    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), language);
    QCOMPARE(n.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 12);
    // "<>" marks a change of language in the status lines. Exactly one is expected, since the
    // version query already runs in the corrected language and has no reason to switch again.
    QVERIFY(r.run.StatusLines.filter("<>").size() == 1);
    QVERIFY(r.run.StatusLines.contains("Systemversion gefunden: Norvane V7.0"));
    QCOMPARE(n.Value("SELECT ZUSTAND FROM KRMB WHERE KRMB = 5").toString(), QString("READY"));
    QCOMPARE(n.Value("SELECT ZAND_LW FROM GLOBAL").toString(), QString("BRQ2 = 6"));
    QCOMPARE(r.run.BoardLocations, QStringList({"1-2-25", "1-3-31"}));
    // A board that reports no MAC address keeps its entry, with nothing after the equals sign.
    QCOMPARE(r.run.MacAddressList, QStringList({"1-2-25=", "1-3-31=00:1A:E8:01:02:03"}));

    QCOMPARE(UploadLinesSent(pbx.sim),
             QStringList({"Exec-Uplo2:QMXBOARD,,,,V600;", "Exec-Uplo2:EMC,,,,,V600;",
                          "Exec-Uplo2:Port,,V600;", "Exec-Uplo2:NAME,,V600;", "Exec-Uplo2:PIN,,,,V600;"}));
    // The batch is the same whatever the language.
    QCOMPARE(StubNode::Lines(GetWorkDir() + kUploadBatchFile), UploadLinesSent(pbx.sim));
    QCOMPARE(r.run.BoardTagUsed, QString("V600"));
    // Extended layout: 29 node lines, 29 lines up to the registration line, 52 prefix-table lines.
    QCOMPARE(r.run.NodeLineCounts, QList<int>({0, 110, 110}));

    // Each element lists the markers allowed in the file with the same index in kRecordKinds.
    // Checking that no file is empty matters, because the inner loop would pass over an empty file
    // without comparing anything.
    const QStringList markers[] = {{"*CI", "*CN"}, {"*EM"}, {"*LI", "*LN"}, {"*FD"}, {"*PE"}};
    for (int f = 0; f < 5; ++f) {
        const QStringList lines = FileLines(kRecordKinds[f]);
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines)
            QVERIFY2(markers[f].contains(line.left(3)), qPrintable(line));
    }
    QCOMPARE(FileLines(PrtEmcOut).size(), 5);
    // The name arrives padded with blanks to its field width, and the split has to keep that
    // padding inside the quotes.
    QVERIFY(FileLines(PrtNameOut).contains("*FD4711,\"MEIER HANS          \",0;"));
    QVERIFY(FileLines(PrtPinOut).contains("*PE4711,1,\"1234\",0;"));
    // The registration subscriber: no location, kind code at the start of its *LN line (version 12).
    QVERIFY(FileLines(PrtPortOut).contains("*LI7100,,,,,0,0,0,1,1,0,0,1,0,0,1;"));
    // Everything the link wrote around the answers stays in mylog.txt only.
    QVERIFY(FileLines(PrtMylog).filter("***** Protokoll Start").size() == 5);
}

void TestReadBack::refusedTagIsAskedAgainWithV362_data() {
    readBackInBothLanguages_data();
}

// An older PBX does not know "V365": the link answers its question with "V362", and the board records come
// in the standard layout with the one more line that tag adds.
void TestReadBack::refusedTagIsAskedAgainWithV362() {
    QFETCH(int, language);
    StubNodeFixture n;
    // QMX version 2 with PBX version 3 is the combination where the board tag depends on the
    // boards found: V365 if the table shows newer ones, else V362. Stored language and PBX
    // language agree here, so only the tag is in question.
    n.Exec("UPDATE GLOBAL SET QMX_VERS = 2, PEXON_VERS = 3, AMO_LANG = ?", {language});
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    SeedNode(pbx.sim, 3);
    ForbiddenUserInterface ui;
    Run r(n, &pbx);
    QVERIFY2(r.Go(), qPrintable(r.result.Error()));
    QVERIFY(r.run.QmxV23OrHigher); // the board table lists BRQ24 boards
    // The "V362" comes right after the board question and before the next batch line, so the link
    // answers within the same question instead of repeating the command. At this version there is
    // no NAME question.
    QCOMPARE(UploadLinesSent(pbx.sim),
             QStringList({"Exec-Uplo2:QMXBOARD,,,,V365;", "V362", "Exec-Uplo2:EMC,,,,,V312;",
                          "Exec-Uplo2:Port,,V312;", "Exec-Uplo2:PIN,,,,V330;"}));
    // The run keeps the tag that was asked for, even though the PBX answered to V362. Code that
    // needs the layout of the records can't take it from this value alone.
    QCOMPARE(r.run.BoardTagUsed, QString("V365"));
    QCOMPARE(r.run.NodeLineCounts, QList<int>({0, 30, 30}));
    QVERIFY(ui.Calls().isEmpty());
}

// A positive "at" is the batch line with the fault, counted from 1. Zero means that the fault
// comes from an overridden answer, and a negative value drops the connection at that batch line.
// linesSent includes the failing line.
void TestReadBack::failedRunsLeaveNothingToParse_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("override");
    QTest::addColumn<int>("linesSent");
    QTest::addColumn<QString>("message");
    QTest::newRow("first line refused")
        << int(UploadFault::Refused) << 1 << "" << 1
        << "Fehler bei Ausführung des UPLO2 AMOs. Exec-Uplo2:QMXBOARD,,,,V600;";
    QTest::newRow("line 3 refused") << int(UploadFault::Refused) << 3 << "" << 3
                                    << "Fehler bei Ausführung des UPLO2 AMOs. Exec-Uplo2:Port,,V600;";
    QTest::newRow("line 2 not possible")
        << int(UploadFault::NotPossible) << 2 << "" << 2 << "Installierte Version vom AMO UPLO2 überprüfen!";
    QTest::newRow("cut inside a record") << int(UploadFault::CutRecord) << 3 << "" << 3
                                         << "mitten in einem Datensatz ab.\r\nZeile 3 des Stapels: "
                                            "Exec-Uplo2:Port,,V600;";
    QTest::newRow("malformed record") << int(UploadFault::Malformed) << 1 << "" << 1
                                      << "fehlerhaften Datensatz geliefert.\r\nZeile 1 des Stapels";
    QTest::newRow("unknown marker") << int(UploadFault::UnknownMarker) << 4 << "" << 4
                                    << "unbekannten Datensatz geliefert.\r\nZeile 4 des Stapels: "
                                       "Exec-Uplo2:NAME,,V600;\r\n*XQ1,2,3;";
    QTest::newRow("F23 line") << int(UploadFault::ErrorLine) << 5 << "" << 5
                              << "Fehler gemeldet.\r\nZeile 5 des Stapels: Exec-Uplo2:PIN,,,,V600;\r\nF23:";
    QTest::newRow("restart")
        << int(UploadFault::None) << 0 << "EXEC-UPLO2:EMC" << 2
        << "Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.\r\nZeile 2 des Stapels";
    // With -3 the connection drops at command 4 - (-3) = 7, which is the third batch line after
    // the four queries of the session.
    QTest::newRow("dropped connection")
        << int(UploadFault::None) << -3 << "" << 3
        << "Keine Verbindung hergestellt, Verbindung unterbrochen oder\r\nFehler "
           "bei Ausführung des UPLO2 AMOs. Exec-Uplo2:Port,,V600;";
}

// A run that does not come through ends at the failing line with one message naming it; the files of the
// good run before are gone, and nothing is split.
void TestReadBack::failedRunsLeaveNothingToParse() {
    QFETCH(int, fault);
    QFETCH(int, at);
    QFETCH(QString, override);
    QFETCH(int, linesSent);
    QFETCH(QString, message);
    StubNodeFixture n;
    SimulatedPbx pbx(n.Env().Root());
    SeedNode(pbx.sim);
    ForbiddenUserInterface ui;
    {
        // A complete run comes first so that record files exist. Without them, their absence at
        // the end would prove nothing about the failed run.
        Run good(n, &pbx);
        QVERIFY(good.Go());
        QVERIFY(QFileInfo::exists(ProtocolFileName(PrtPortOut)));
    }
    const int before = int(UploadLinesSent(pbx.sim).size());
    SimulatorFaults faults;
    faults.upload = UploadFault(fault);
    faults.uploadAt = at > 0 ? before + at : 0;
    // The session's commands: language, version, loadware and board table, then the batch lines.
    if (at < 0) faults.dropAtCommand = 4 - at;
    pbx.sim.SetFaults(faults);
    if (!override.isEmpty()) pbx.sim.OverrideAnswer(override, "Restart");

    Run r(n, &pbx);
    QVERIFY(!r.Go());
    QCOMPARE(int(UploadLinesSent(pbx.sim).size()) - before, linesSent);
    // One failure gives one message. A second notice from a caller higher up would break this,
    // even if its text were right.
    QCOMPARE(r.fb.Notices().size(), 1);
    QVERIFY2(r.fb.Notices().first().text.contains(message), qPrintable(r.fb.Notices().first().text));
    for (int kind : kRecordKinds)
        QVERIFY2(!QFileInfo::exists(ProtocolFileName(kind)), ProtocolFileNames[kind]);
    // mylog.txt holds the answers up to the failing line, no more.
    QCOMPARE(FileLines(PrtMylog).filter("***** Protokoll Start").size(), linesSent);
    QVERIFY(r.run.StatusLines.last().contains("Abbruch"));
    QVERIFY(ui.Calls().isEmpty());
}

// Offline nothing is sent: the language, version, board states and answers the last online run kept are
// read. Answers of a run that failed are no read-back to take.
void TestReadBack::offlineReadsWhatTheLastRunKept() {
    StubNodeFixture n;
    AddBoardRow(n);
    SimulatedPbx pbx(n.Env().Root());
    SeedNode(pbx.sim);
    ForbiddenUserInterface ui;
    Run online(n, &pbx);
    QVERIFY(online.Go());
    const QStringList ports = FileLines(PrtPortOut);
    const int received = int(pbx.sim.ReceivedLines().size());

    // The stored version, language and board state are spoilt and one record file is deleted. The
    // offline run can only restore them from the kept answers, and the unchanged count of received
    // lines shows that it asked the PBX nothing.
    n.Exec("UPDATE GLOBAL SET PEXON_VERS = 4, AMO_LANG = 1");
    n.Exec("UPDATE KRMB SET ZUSTAND = NULL");
    QFile::remove(ProtocolFileName(PrtPortOut));
    Run offline(n, nullptr);
    QVERIFY2(offline.Go(), qPrintable(offline.fb.Texts().join('\n')));
    QCOMPARE(int(pbx.sim.ReceivedLines().size()), received);
    QCOMPARE(n.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 12);
    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 0);
    QCOMPARE(n.Value("SELECT ZUSTAND FROM KRMB WHERE KRMB = 5").toString(), QString("READY"));
    QCOMPARE(FileLines(PrtPortOut), ports);
    QVERIFY(offline.run.StatusLines.contains("Systemversion gefunden: Norvane V7.0"));

    SimulatorFaults faults;
    faults.upload = UploadFault::Refused;
    // Five upload lines were sent by the online run and none offline, so 5 + 3 makes the third
    // line of the next run fail.
    faults.uploadAt = int(UploadLinesSent(pbx.sim).size()) + 3;
    pbx.sim.SetFaults(faults);
    Run failed(n, &pbx);
    QVERIFY(!failed.Go());
    // The failed run replaced the kept answers with incomplete ones. Reading offline must then
    // refuse and write no record file, instead of taking half a node for a whole one.
    Run again(n, nullptr);
    QVERIFY(!again.Go());
    QVERIFY2(again.fb.LastError().contains("unvollständig"), qPrintable(again.fb.LastError()));
    QVERIFY(!QFileInfo::exists(ProtocolFileName(PrtQmxOut)));
    QVERIFY(ui.Calls().isEmpty());
}

// A one-board read-back runs only for a location the board table lists, and asks for that board alone.
void TestReadBack::oneBoardNeedsItsLocationInTheBoardTable() {
    StubNodeFixture n;
    SimulatedPbx pbx(n.Env().Root());
    SeedNode(pbx.sim);
    ForbiddenUserInterface ui;
    Run missing(n, &pbx);
    missing.run.Ltg = "1";
    missing.run.Ltu = "2";
    missing.run.Slot = "2"; // a prefix of 1-2-25 names no board
    QVERIFY(!missing.Go());
    // The location is checked against the board table before the first batch line goes out, so a
    // location that isn't listed costs no upload.
    QVERIFY(UploadLinesSent(pbx.sim).isEmpty());
    QCOMPARE(missing.fb.Texts(), QStringList{"Auf der gewählten Lage existiert keine BRQ"});

    Run one(n, &pbx);
    one.run.Ltg = "1";
    one.run.Ltu = "3";
    one.run.Slot = "31";
    QVERIFY(one.Go());
    QCOMPARE(UploadLinesSent(pbx.sim).first(), QString("Exec-Uplo2:QMXBOARD,1,3,31,V600;"));
    // One *CI record gives one count behind the leading 0. The board has the same 110 node lines
    // as in a full read-back.
    QCOMPARE(one.run.NodeLineCounts, QList<int>({0, 110}));
    QVERIFY(FileLines(PrtQmxOut).first().startsWith("*CI1,3,31,"));

    // A location that is no number never reaches a command.
    Run bad(n, &pbx);
    bad.run.Ltg = "1";
    bad.run.Ltu = "3";
    bad.run.Slot = "31;X";
    // CreateUploadBatch is called directly, with no board table read before it, so the refusal
    // comes from its own check of the number. The semicolon in "31;X" would otherwise end the
    // command early and leave the rest as further input.
    Feedback fb;
    QVERIFY(!CreateUploadBatch(bad.run, fb));
    QVERIFY(fb.LastError().contains("SLOT"));
    QVERIFY(ui.Calls().isEmpty());
}

// No batch file, no run: whatever an earlier run left in its place is not sent.
void TestReadBack::batchThatCannotBeWrittenIsNotRun() {
    StubNodeFixture n;
    SimulatedPbx pbx(n.Env().Root());
    SeedNode(pbx.sim);
    // A directory now stands where the batch file should be, and the folder inside it keeps it
    // from being removed as an empty one. Opening that path for writing fails, which brings about
    // the write error without touching permissions.
    QVERIFY(QDir().mkpath(GetWorkDir() + kUploadBatchFile + QString("/held")));
    ForbiddenUserInterface ui;
    Run r(n, &pbx);
    QVERIFY(!r.Go());
    QVERIFY(r.fb.LastError().startsWith("File Error CreateUploadBatch "));
    QVERIFY(UploadLinesSent(pbx.sim).isEmpty());
    QVERIFY(ui.Calls().isEmpty());
}

// This main creates a QCoreApplication and no graphical one, so the tests also run on a machine
// without a display.
QTEST_GUILESS_MAIN(TestReadBack)
#include "tst_readback.moc"
