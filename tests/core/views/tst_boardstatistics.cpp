// The statistics of a board and its base stations: what the window shows from KRMB and STAT, the reset
// batch built from a template for one board or the node with its result list, the text export and the page.
#include "core/base/ProgramContext.h"
#include "core/views/BoardStatistics.h"
#include "core/views/StatisticsReset.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Supplies a node whose boards and port counters come from the test alone. Tests write rows, take
// them out with Read as a StatisticsNode, and hand that to the functions for the view or the reset
// batch; rows written after a Read call need another one.
class StatNode : public StubNodeFixture {
public:
    explicit StatNode(const BuildProfile& profile = BuildProfile::NewerBuild()) : StubNodeFixture(profile) {
        Exec("DELETE FROM KRMB");
        Exec("DELETE FROM STAT");
        // Version 7 is the starting point; exportLines sets it to 0 before it reads.
        Exec("UPDATE GLOBAL SET QMX_VERS = 7");
    }
    // A board at LTU 1, slot krmb, with base stations on the ports given (port -> base-station number).
    void Board(int krmb, const QString& state = "READY", const QMap<int, QString>& bs = {},
               const QString& sprefix = "77", const QString& reset = {}) {
        // Names and values are matched by position. KRMB_Stat1 is the one board counter filled,
        // with 5, so the others can be checked for "n.a.".
        QStringList names{"KRMB",    "LTG",     "LTU",        "SLOT",           "PREFIX",
                          "SPREFIX", "ZUSTAND", "KRMB_Stat1", "RESET_STATISTIK"};
        QVariantList values{krmb, 1, 1, krmb, "4" + QString::number(krmb), sprefix, state, 5, reset};
        for (auto it = bs.begin(); it != bs.end(); ++it) {
            // Ports count from 0 but the columns from 1: a base station on port 4 goes into ID5
            // and IBS5.
            names << QString("ID%1").arg(it.key() + 1) << QString("IBS%1").arg(it.key() + 1);
            values << 1 << it.value();
        }
        Exec(QString("INSERT INTO KRMB (%1) VALUES (%2)")
                 .arg(names.join(", "), QStringList(QList<QString>(names.size(), "?")).join(", ")),
             values);
    }
    // Counters 1, 2 and 9 get first, first + 1 and first + 8, so a number in a cell tells which
    // counter it came from: with first = 10 these are 10, 11 and 18. The others stay NULL.
    void Port(int krmb, int port, int first, const QString& reset = {}) {
        Exec("INSERT INTO STAT (BRQ_NR, PORT, FP_Stat1, FP_Stat2, FP_Stat9, RESET_STATISTIK, PWM) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {krmb, port, first, first + 1, first + 8, reset, 3});
    }
    StatisticsNode Read() { return ReadStatisticsNode(NodeDir()); }
    // The template of the kind with these lines.
    QString Template(StatResetKind kind, const QByteArray& text) {
        // The path follows from the kind of reset, so the returned name must go into the request
        // of the same kind.
        const QString file = Templates().File(StatResetTemplate(kind), false);
        TestEnvironment::WriteFile(file, text);
        return file;
    }
};

// The two literals join into a single line. $LTU$ and $SLOT$ are filled in for each board that
// gets a command.
const QByteArray kResetLine =
    "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=0,FORMAT=HEX,"
    "KMDARY=00-71;";

StatisticsSheet SheetOf(const StatisticsNode& node, const QString& krmb, int columns) {
    // The column count used here must be the one given to the headers and widths below, or the
    // rows would not fit under them.
    const BoardStatisticsView v = ShowBoardStatistics(node, krmb, columns);
    StatisticsSheet s;
    s.board = krmb;
    // The fixed 1 - 1 holds because Board places every board at LTG 1 and LTU 1 with its own
    // number as slot.
    s.position = "1 - 1 - " + krmb;
    s.boardCaption = "BRQ Nr.:";
    s.positionCaption = "BRQ Lage:";
    s.captions = {"A:", "B:", "C:", "HDLC Fehler:", "Start:", "Abfrage:", "CHO:"};
    // Seven values stand under the seven captions by position: four counters and three times.
    s.values = {v.counters[0], v.counters[1], v.counters[2], v.counters[3], v.reset, v.request, v.choReset};
    // The header is row 0 of the grid and the base stations follow from row 1, which the expected
    // heights on the printed page depend on.
    s.grid << StatGridHeaders(columns, node.qmxText, "Startzeitpunkt") << v.rows;
    s.widths = StatGridWidths(columns, node.qmxText);
    return s;
}

} // namespace

class TestBoardStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boardAndBaseStations();
    void columnsByVersionAndBuild();
    void nodeWithoutBoards();
    void resetBatchOfTheNode();
    void resetBatchOfOneBoard();
    void templateWithoutResetLine();
    void resultListAfterTheRun();
    void exportLines();
    void printedPage_data();
    void printedPage();
};

void TestBoardStatistics::boardAndBaseStations() {
    StatNode n;
    // Base station 15 occupies ports 4 and 5, the case of the shared rows checked at the end. The
    // reset stamp is month, day, hour and minute, so 12241830 becomes "24.12. 18:30".
    n.Board(3, "READY", {{0, "12"}, {4, "15"}, {5, "15"}}, "77", "12241830");
    n.Port(3, 0, 10, "");
    n.Port(3, 4, 40);
    n.Port(3, 5, 50, "01020304");
    const BoardStatisticsView v = ShowBoardStatistics(n.Read(), "3", 16);
    QVERIFY(v.found);
    QCOMPARE(v.counters[0], QString("5"));
    QCOMPARE(v.counters[1], QString("n.a."));
    QCOMPARE(v.reset, QString("24.12. 18:30"));
    // Nothing was stored for the request, and an absent stamp shows as zeros, not as "n.a.".
    QCOMPARE(v.request, QString("00.00. 00:00"));
    // The list has one entry for each occupied port, so 15 appears twice.
    QCOMPARE(v.baseStations, QStringList({"12", "15", "15"}));
    QCOMPARE(v.rows.size(), 3);
    QCOMPARE(v.rows[0][1], QString("10"));
    QCOMPARE(v.rows[0][3], QString("n.a."));
    QCOMPARE(v.rows[0][11], QString("00.00. 00:00"));
    QCOMPARE(v.rows[0][14], QString("3"));
    // Column 10 holds the number of ports a base station uses.
    QCOMPARE(v.rows[0][10], QString("1"));
    // One base station on two ports: both rows show the higher port, the first counts the ports.
    QCOMPARE(v.rows[1][1], QString("50"));
    QCOMPARE(v.rows[2][1], QString("50"));
    // The row of port 4 also takes the reset stamp of port 5, where 01020304 reads as 2 January,
    // 03:04.
    QCOMPARE(v.rows[1][11], QString("02.01. 03:04"));
    QCOMPARE(v.rows[1][10], QString("2"));
    // The second row of the same base station leaves the port count blank.
    QCOMPARE(v.rows[2][10], QString());
}

void TestBoardStatistics::columnsByVersionAndBuild() {
    // The argument says whether it is the older build: 16 columns without it, 12 with it.
    QCOMPARE(StatGridColumns(false), 16);
    QCOMPARE(StatGridColumns(true), 12);
    const QStringList v0 = StatGridHeaders(16, "0", "Start");
    QCOMPARE(v0[6], QString("BHO"));
    // A column that does not apply to version 0 gets width 0 but keeps its place, so the indexes
    // of the columns after it do not shift.
    QCOMPARE(StatGridWidths(16, "0")[9], 0);
    QCOMPARE(StatGridHeaders(16, "1", "Start")[6], QString(" BHO\r succ."));
    // Header texts carry a carriage return where the line breaks; this splits them and strips the
    // blanks.
    QCOMPARE(StatHeaderLines(StatGridHeaders(16, "7", "Start")[8]), QStringList({"L1/L2", "errors"}));
    QCOMPARE(StatGridWidths(16, "7")[9], 60);
    const QStringList older = StatGridHeaders(12, "7", "Start");
    QCOMPARE(older.size(), 12);
    QCOMPARE(older.last(), QString("Start"));
    StatNode n;
    n.Board(1, "READY", {{0, "7"}});
    QCOMPARE(ShowBoardStatistics(n.Read(), "1", 12).rows[0].size(), 12);
}

void TestBoardStatistics::nodeWithoutBoards() {
    StatNode n;
    const StatisticsNode node = n.Read();
    QVERIFY(node.boards.isEmpty());
    // With no board to select, the view reports found as false but still fills every text and one
    // row of 16 cells, so the window has something to show.
    const BoardStatisticsView v = ShowBoardStatistics(node, "", 16);
    QVERIFY(!v.found);
    QCOMPARE(v.counters[3], QString("n.a."));
    // This placeholder ends without a dot, unlike those of the counters and the CHO reset.
    QCOMPARE(v.reset, QString("n.a"));
    QCOMPARE(v.choReset, QString("n.a."));
    QCOMPARE(v.rows, QList<QStringList>{QStringList(16, "n.a.")});
}

void TestBoardStatistics::resetBatchOfTheNode() {
    StatNode n;
    // Of the six boards, 1 and 6 are to receive commands. Board 2 fails by its state, 3 by its
    // empty SPREFIX, 4 by the LTU removed below and 5 by its NULL PREFIX.
    n.Board(1);
    n.Board(2, "NPR");
    n.Board(3, "", {}, ""); // no extension-link block
    n.Board(4, "");         // a state never asked counts as ready
    n.Exec("UPDATE KRMB SET LTU = NULL WHERE KRMB = 4");
    n.Board(5);
    n.Exec("UPDATE KRMB SET PREFIX = NULL WHERE KRMB = 5"); // not a board of the node-wide reset
    n.Board(6);
    StatResetRequest r;
    r.kind = StatResetKind::BaseStations;
    // The template mixes two reset lines with a comment that contains the same keywords and a
    // different command; those two must produce nothing. The constant is copied before replace,
    // which changes the array it is called on.
    r.templateFile = n.Template(r.kind, "/* comment AEND-BRQB CDAC POS=0\r\n" + kResetLine +
                                            "\r\nEINR-ZIEL:NA,4100,1,130,BG1,1;\r\n" +
                                            QByteArray(kResetLine).replace("00-71", "00-72") + "\r\n");
    // The quotation marks in the folder name test the escaping in the @define line.
    r.workDir = n.Env().Root() + "/wd \"x\"/";
    r.shortTitle = "Rücksetzen BS Statistik";
    const Result<StatResetBatch> built = BuildStatResetBatch(n.Read(), r);
    QVERIFY2(built, qPrintable(built.Error()));
    const StatResetBatch& b = built.Value();
    // arg fills the lowest marker that is left, so the first call sets the slot and the second the
    // last digit of the range, 1 or 2.
    const QString first =
        "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=1,EBT=%1,POS=0,FORMAT=HEX,KMDARY=00-7%2;";
    // The template lines form the outer loop and the boards the inner one: boards 1 and 6 with
    // 00-71 come first, then both again with 00-72.
    QCOMPARE(b.commands, QStringList({first.arg(1).arg(1), first.arg(6).arg(1), first.arg(1).arg(2),
                                      first.arg(6).arg(2)}));
    // The first four lines are the commands. Here replace changes r.workDir itself, so this
    // comparison has to come after the batch is built.
    QCOMPARE(b.lines.mid(4),
             QStringList({"@define fp fname = \"" + r.workDir.replace("\"", "\\\"") + "macro_fi.txt\"",
                          "FOPEN fp \"%fname\"", "FCLOSE fp", "// Ende des AMO-Stapels"}));
    QStringList texts;
    for (const StatResetEntry& e : b.entries)
        texts << e.text;
    // The state is reported once for each of the two reset lines, whereas boards 3 and 4 below
    // have one entry each for the whole run.
    QCOMPARE(texts.count("BRQ 2: Status = NPR  --->  Kein Rücksetzen BS Statistik wegen BRQ-Status"), 2);
    QCOMPARE(texts.filter("BRQ 3:").size(), 1);
    QVERIFY(texts.filter("BRQ 3:").first().contains("übergangen"));
    QCOMPARE(texts.filter("BRQ 4:").size(), 1);
    QVERIFY(texts.filter("BRQ 4:").first().contains("LTU"));
    // Board 5 is left out without any message.
    QVERIFY(texts.filter("BRQ 5:").isEmpty());

    // The file: CR LF between lines, the end comment without one.
    const QString file = n.Env().Root() + "/zdv.tmp";
    QVERIFY(WriteStatResetBatch(b, file, true));
    const QByteArray bytes = TestEnvironment::ReadFile(file);
    QVERIFY(bytes.startsWith(first.arg(1).arg(1).toUtf8() + "\r\n"));
    // The last line must stay without a line end.
    QVERIFY(bytes.endsWith("FCLOSE fp\r\n// Ende des AMO-Stapels"));
}

void TestBoardStatistics::resetBatchOfOneBoard() {
    StatNode n;
    n.Board(1);
    n.Board(2);
    StatResetRequest r;
    r.kind = StatResetKind::Board;
    r.board = "2";
    r.templateFile = n.Template(r.kind, kResetLine + "\r\n");
    const Result<StatResetBatch> built = BuildStatResetBatch(n.Read(), r);
    QVERIFY(built);
    // The batch for one board is the command alone, without the macro lines that close the one for
    // the node.
    QCOMPARE(
        built.Value().lines,
        QStringList{"AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=1,EBT=2,POS=0,FORMAT=HEX,KMDARY=00-71;"});
    QCOMPARE(StatResetSyncCode(StatResetKind::Board), QString("0070"));
    QCOMPARE(StatResetSyncCode(StatResetKind::BaseStations), QString("0071"));
    QCOMPARE(StatResetSyncCode(StatResetKind::Cho), QString("0072"));
    // A template that is not there fails with its name.
    QFile::remove(r.templateFile);
    const Result<StatResetBatch> missing = BuildStatResetBatch(n.Read(), r);
    QVERIFY(!missing);
    QVERIFY(missing.Error().contains(r.templateFile));
}

void TestBoardStatistics::templateWithoutResetLine() {
    StatNode n;
    n.Board(1);
    StatResetRequest r;
    r.kind = StatResetKind::Cho;
    // Each line differs from a reset line in one point: the first has another verb, the second
    // CDSC in place of CDAC. Placeholders and POS=0 alone do not make a match.
    r.templateFile = n.Template(r.kind, "AB-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=0;\r\n"
                                        "AEND-BRQB:CTYP=CDSC,LTU=$LTU$,EBT=$SLOT$,POS=0;\r\n");
    r.shortTitle = "CHO";
    const Result<StatResetBatch> built = BuildStatResetBatch(n.Read(), r);
    QVERIFY(built);
    QCOMPARE(built.Value().Written(), 0);
    // The run counts as offline here, yet the caption speaks of no reset command: having nothing
    // to send takes precedence over being offline.
    const StatResetOutcome out = StatResetResult(built.Value(), "Rücksetzen CHO Statistik Knoten", false, {});
    QVERIFY(out.lines.isEmpty());
    QCOMPARE(out.caption, QString("Rücksetzen CHO Statistik Knoten beendet: kein Rücksetzbefehl gesendet"));
}

void TestBoardStatistics::resultListAfterTheRun() {
    StatResetBatch b;
    b.shortTitle = "R";
    b.commands = {"L1;", "L2;", "L3;"};
    // The second value is the index of the command in the list above, and -1 marks a board for
    // which none was written.
    b.entries = {{"BRQ 1: Status = READY", 0},
                 {"BRQ 2: Status = NPR  --->  Kein R wegen BRQ-Status", -1},
                 {"BRQ 3: Status = READY", 1},
                 {"BRQ 4: Status = READY", 2}};
    TBatchRunReport report;
    report.Total = 3;
    // Two of three commands went out and one of these was refused. L1 is therefore accepted, L2
    // refused by its text, and L3, at index 2, was not reached.
    report.Sent = 2;
    report.Accepted = 1;
    report.Refused << TBatchRunReport::RefusedLine{"L2;", "AMO-BRQB NICHT DURCHGEFUEHRT"};
    const StatResetOutcome out = StatResetResult(b, "T", true, report);
    QCOMPARE(out.lines, QStringList({"BRQ 1: Status = READY  --->  R",
                                     "BRQ 2: Status = NPR  --->  Kein R wegen BRQ-Status",
                                     "BRQ 3: Status = READY  --->  R: von der Anlage abgelehnt",
                                     "BRQ 4: Status = READY  --->  R: nicht gesendet"}));
    QCOMPARE(out.caption, QString("T beendet: 1 von 3 Befehlen ausgeführt"));
    QVERIFY(!out.allAccepted);
    // Assigning a new report also clears the refused line left from above.
    report = TBatchRunReport{.Total = 3, .Sent = 3, .Accepted = 3};
    QVERIFY(StatResetResult(b, "T", true, report).allAccepted);
    QCOMPARE(StatResetResult(b, "T", false, {}).caption, QString("T beendet: offline, nichts gesendet"));
}

void TestBoardStatistics::exportLines() {
    StatNode n;
    n.Exec("UPDATE GLOBAL SET QMX_VERS = 0");
    n.Board(1, "READY", {{0, "7"}});
    n.Port(1, 0, 10);
    const StatisticsNode node = n.Read();
    const StatisticsSheet s = SheetOf(node, "1", 16);
    // The last argument is the language: 0 gives the German headings and 1, further down, the
    // English ones.
    const QStringList lines = BoardStatisticsExportLines(s, 0);
    // The eight lines are the title, the board heading with captions and values, the base-station
    // heading with header and one row, and an empty line at the end.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QString("Statistikzähler: Baugruppe: 1  BRQ Lage: 1 - 1 - 1"));
    QCOMPARE(lines[1], QString("BRQ Statistikzähler: "));
    QCOMPARE(lines[2], QString("A:;B:;C:;HDLC errors;Start:;Abfrage:;CHO:"));
    QCOMPARE(lines[4], QString("BS Statistikzähler"));
    const QStringList header = lines[5].split(';');
    QCOMPARE(header.size(), 16);
    QCOMPARE(header[1], QString("Intra BRQ HO"));
    // The line break within a header text is dropped without a blank in its place, so "L1/L2" and
    // "errors" run together and the header stays on one line.
    QCOMPARE(header[8], QString("L1/L2errors"));
    // A hidden column keeps its semicolon but loses its text, so header and rows still have 16
    // fields each.
    QCOMPARE(header[9], QString());
    const QStringList row = lines[6].split(';');
    QCOMPARE(row[1], QString("10"));
    QCOMPARE(row[9], QString()); // hidden with version 0
    QCOMPARE(lines.last(), QString());
    QVERIFY(
        BoardStatisticsExportLines(s, 1)[0].startsWith("Statistic Counter: Module: 1  BRQ Slot Position: "));
}

void TestBoardStatistics::printedPage_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("step");
    // Starting at 5, sixteen columns of 5 units end at 85, and the older build's twelve columns of
    // 7 end at 89, both within the 94 of the grid.
    QTest::newRow("cordavo7: 16 columns of 5 units") << false << 5;
    QTest::newRow("cordavo3: 12 columns of 7 units") << true << 7;
}

void TestBoardStatistics::printedPage() {
    QFETCH(bool, older);
    QFETCH(int, step);
    StatNode n(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    n.Board(1, "READY", {{0, "7"}, {1, "8"}});
    n.Port(1, 0, 10);
    n.Port(1, 1, 20);
    const int columns = StatGridColumns(older);
    const StatisticsSheet s = SheetOf(n.Read(), "1", columns);
    RecordingPageDrawer d;
    const CommandResult done = RunPrintJob(d, BoardStatisticsJob(older), [&](PageDrawer& p) {
        PrintBoardStatistics(p, s, {"Knoten1", "19.12.2026 07:40", "V 1.0", 1});
    });
    QVERIFY(done);
    // The older build insists on landscape while the newer one follows the printer. The grid is
    // the same 94 by 135 for both.
    QCOMPARE(d.Jobs().first().orientation, older ? PageOrientation::Landscape : PageOrientation::AsPrinter);
    QCOMPARE(d.Jobs().first().grid.columns, 94);
    QCOMPARE(d.Jobs().first().grid.lines, 135);
    const auto* title = d.Find("Statistic Counter");
    QVERIFY(title);
    QCOMPARE(title->column, 2.0);
    QCOMPARE(title->line, 4.0);
    QVERIFY(d.Find("of DB \"Knoten1\",  Report at 19.12.2026 07:40 with V 1.0"));
    QVERIFY(d.Find("HDLC errors:"));
    const auto* head = d.Find("Intra BRQ HO");
    QVERIFY(head);
    // This is the second column, one step to the right of the table's start at 5: 10 for the newer
    // build and 12 for the older one.
    QCOMPARE(head->column, 5.0 + step);
    QCOMPARE(head->line, 46.0);
    const auto* cell = d.Find("20");
    QVERIFY(cell);
    QCOMPARE(cell->column, 5.0 + step);
    // The value belongs to the second base station, two rows of 3 units below the header, so it
    // stands at 52.
    QCOMPARE(cell->line, 46.0 + 3 * 2);
    // Every text starts inside the page, with room for a cell after the last column.
    for (const RecordingPageDrawer::Step& st : d.Steps()) {
        QVERIFY2(st.column + (st.line >= 46 ? step : 0) <= 94, qPrintable(st.text));
        QVERIFY(st.line < 135);
    }
}

// A core application is enough here, because the page is drawn on a recording drawer and no window
// is opened.
QTEST_GUILESS_MAIN(TestBoardStatistics)
#include "tst_boardstatistics.moc"
