// The line-card trace batches on the shipped templates: the first batch of a board, the delta batch of what
// is not in step, the summary head, the data-array bytes, the network's files and its member writes, and
// the refusals (a node held read-only, a member held elsewhere).
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/trace/TracePoints.h"
#include "core/trace/TraceTables.h"
#include "core/tracesend/TraceBatches.h"
#include "core/tracesend/TraceSubscribers.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QDir>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Node 1 with boards 3 and 7 (LTU 4 and 8, slot 31) on the shipped templates, in network 4 with node 2.
struct BatchWorld {
    StubNodeFixture node;
    // out lies under the node's root, so node has to be declared first; stubProgram below is
    // likewise read before the constructor switches the program folder.
    QString out = node.Env().Root() + "/out";
    // Where the stub nodes write their stub templates: never the shipped set.
    QString stubProgram = Program().ProgramFolder();

    BatchWorld() {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        LoadTracePoints(QStringLiteral(CORDAVO_PROGRAM_DIR "/TracePoints.txt"));
        node.AddBoard(3, "40");
        node.AddBoard(7, "41");
        QDir().mkpath(out);
        FolderDatabase db(node.NodeDir());
        // The default trace rows are made for the boards found in the node, so this has to follow
        // AddBoard; the tests update these rows and expect them to exist.
        FixTraceRows(db, TraceBoardEntries(db));
    }
    static TraceSummary Summary(bool filters = true) {
        TraceSummary s;
        s.BoardCaption = "BRQ Nr.";
        s.BoardText = "3";
        s.Globals = {{{"Trace Kommando:", "NO_COMMAND"},
                      {"Trace-Level:", "2"},
                      {"Online Trace Schnittstelle:", "OFF"},
                      {"Buffered Trace Schnittstelle:", "HISTA"}}};
        s.FilterCaption = "Trace Filter aktivieren";
        s.FiltersActive = filters;
        s.IndexCaption = "Filter-Index:";
        s.LocationCaption = "Location:";
        return s;
    }
    // A refused write does not end the test: its reasons go to a warning, and the lines of the
    // file are returned whatever happened. An empty board list with the node key covers both
    // boards.
    QStringList Write(const QString& name, int key, bool delta, const QList<int>& boards, bool filters = true,
                      bool prompt = false) {
        GenerationRequest r;
        r.Switches.LinkMacroPrompt = prompt;
        const QString file = out + "/" + name;
        if (!WriteTraceBatchFile(node.NodeDir(), file, key, delta, boards, Summary(filters), r))
            qWarning("%s", qPrintable(r.Fb.Texts().join(" | ")));
        return StubNode::Lines(file);
    }
    // Rows count as pending while Status is NULL or other than 1; a batch that was written sets 1.
    // A key without rows gives 0 as well. The table name is inserted as text because SQL cannot
    // bind a name as a parameter.
    int Pending(const char* table, int key) {
        return node
            .Value(QString("SELECT COUNT(*) FROM %1 WHERE BRQ = ? AND (Status IS NULL OR Status <> 1)")
                       .arg(table),
                   {key})
            .toInt();
    }
};

// Lines are kept in file order, which lets tests address commands by position; the match at the
// start of the line leaves commented lines out.
QStringList Commands(const QStringList& lines, const QString& head) {
    QStringList found;
    for (const QString& l : lines)
        if (l.startsWith(head)) found << l;
    return found;
}

} // namespace

class TestTraceBatches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstBatchOfABoard();
    void deltaRightAfterIsSummaryOnly();
    void summaryWithoutFilters();
    void dataArrayBytes();
    void deltaOfTheNodeMarksAfterTheLastBoard();
    void fileNames_data();
    void fileNames();
    void networkBatchesAndWrites();
    void readOnlyNodeIsRefused();
    void subscriberList();
};

void TestTraceBatches::firstBatchOfABoard() {
    BatchWorld w;
    const QStringList lines = w.Write("first.amo", 3, false, {3});
    // One global command, 20 filters, 5 for the stop filters and 20 more make 46 commands, which
    // fill positions 101 to 877, the 777 of the execute command.
    QCOMPARE(Commands(lines, "AEND-BRQB:CTYP=CDAC").size(), 46);
    QCOMPARE(Commands(lines, "EXEC-BRQB"),
             QStringList{"EXEC-BRQB:CTYP=CDAC,LTU=4,EBT=31,POS=101,LAENGE=777;"});
    QCOMPARE(lines.first(), QString("// ***** Trace Settings Summary *****"));
    QCOMPARE(lines.at(1), QString("// BRQ Nr. = 3"));
    QCOMPARE(lines.at(2), QString("// Trace Kommando:  NO_COMMAND"));
    for (const char* t : {"TR_GLB", "TR_TF", "TR_SF", "TR_STAT"})
        QCOMPARE(w.Pending(t, 3), 0);

    // English node: the English execute command.
    w.node.Exec("UPDATE GLOBAL SET AMO_LANG = 1");
    const QStringList english = w.Write("first_en.amo", 3, false, {3});
    QCOMPARE(Commands(english, "EXEC-BRQB"),
             QStringList{"EXEC-BRQB:CTYPE=CDAC,LTU=4,SLOT=31,POS=101,LENGTH=777;"});
    QCOMPARE(Commands(english, "CHANGE-BRQB").size() + Commands(english, "CHA-BRQB").size(), 46);
}

void TestTraceBatches::deltaRightAfterIsSummaryOnly() {
    BatchWorld w;
    w.Write("first.amo", 3, false, {3});
    const QStringList delta = w.Write("delta.amo", 3, true, {3});
    // 28 comment lines: title and board, four globals, the filter line, twenty filter indexes and
    // the end line.
    QCOMPARE(delta.size(), 2 + 4 + 1 + 20 + 1);
    for (const QString& l : delta)
        QVERIFY2(l.startsWith("//"), qPrintable(l));
    // The prompt switch may add lines behind the summary, but with nothing pending it must not
    // bring commands along.
    const QStringList prompted = w.Write("delta2.amo", 3, true, {3}, true, true);
    QCOMPARE(prompted.mid(0, delta.size()), delta);
    QCOMPARE(Commands(prompted, "EXEC-BRQB").size(), 0);
    QCOMPARE(Commands(prompted, "AEND-BRQB").size(), 0);
}

void TestTraceBatches::summaryWithoutFilters() {
    BatchWorld w;
    const QStringList lines = w.Write("first.amo", 3, false, {3}, false);
    // Two head lines and four globals come first, so the filter line is entry 6. With filters off
    // the end line follows at once; with filters on entry 7 is the first of the index lines.
    QCOMPARE(lines.at(6), QString("// Trace Filter aktivieren is OFF "));
    QCOMPARE(lines.at(7), QString("// *****      Summary End       *****"));
    const QStringList on = w.Write("first2.amo", 3, false, {3}, true);
    QCOMPARE(on.at(6), QString("// Trace Filter aktivieren : "));
    QCOMPARE(on.at(7), QString("// Filter-Index: 00  Location: "));
}

void TestTraceBatches::dataArrayBytes() {
    BatchWorld w;
    w.node.Exec("UPDATE TR_TF SET Location = 'TP_DLCH_TO_LLME' WHERE BRQ = 3 AND Filter_Index = 0");
    const QStringList lines = Commands(w.Write("first.amo", 3, false, {3}), "AEND-BRQB");
    // The trace point number is written as four hex digits and split into two bytes, high byte
    // first, at the end of the 14-byte filter block.
    const QString number =
        QString("%1").arg(TracePointNumber("TP_DLCH_TO_LLME").toInt(), 4, 16, QChar('0')).toUpper();
    QVERIFY2(lines.at(1).endsWith(",POS=128,FORMAT=HEX,KMDARY=FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-" +
                                  number.left(2) + "-" + number.mid(2) + ";"),
             qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).endsWith(",POS=142,FORMAT=HEX,KMDARY=00-00-00-00-00-00-00-00-00-00-00-00-00-00;"),
             qPrintable(lines.at(2)));
    // The blocks follow without gaps: the global block takes 27 positions from 101, twenty filters
    // of 14 run from 128 up to 408, then 230 positions of stop filters lead to 638, and twenty
    // commands 12 positions apart end with the one at 866.
    QVERIFY(lines.at(21).contains(",POS=408,"));
    QVERIFY(lines.at(26).contains(",POS=638,"));
    QVERIFY(lines.at(45).contains(",POS=866,"));
    // The global block: no command 0xFF while the dialog starts on NO_COMMAND; level 2 by default.
    QVERIFY2(lines.at(0).contains(",POS=101,"), qPrintable(lines.at(0)));
}

void TestTraceBatches::deltaOfTheNodeMarksAfterTheLastBoard() {
    BatchWorld w;
    // The first batch brings the node's rows in step, so that the delta below contains just the
    // stop filter's change.
    w.Write("first.amo", kNodeKey, false, {});
    FolderDatabase db(w.node.NodeDir());
    StopFilterValues sf;
    sf.Location = "TP_CTRL2_MESSAGE";
    WriteStopFilter(db, kNodeKey, 0, sf, "00 01", TraceControlBits(false, true, 0));
    const QStringList delta = w.Write("delta.amo", kNodeKey, true, {});
    QCOMPARE(Commands(delta, "EXEC-BRQB"),
             QStringList({"EXEC-BRQB:CTYP=CDAC,LTU=4,EBT=31,POS=101,LAENGE=27;",
                          "EXEC-BRQB:CTYP=CDAC,LTU=4,EBT=31,POS=408,LAENGE=230;",
                          "EXEC-BRQB:CTYP=CDAC,LTU=8,EBT=31,POS=101,LAENGE=27;",
                          "EXEC-BRQB:CTYP=CDAC,LTU=8,EBT=31,POS=408,LAENGE=230;"}));
    // Per board there is one command for the global block and five for the stop filters. If the
    // rows were marked after the first board, the second would find nothing pending and get no
    // commands.
    QCOMPARE(Commands(delta, "AEND-BRQB").size(), 2 * (1 + 5));
    QCOMPARE(w.Pending("TR_GLB", kNodeKey) + w.Pending("TR_SF", kNodeKey), 0);
    QCOMPARE(Commands(w.Write("delta2.amo", kNodeKey, true, {}), "EXEC-BRQB").size(), 0);
}

void TestTraceBatches::fileNames_data() {
    QTest::addColumn<bool>("delta");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("board") << false << "BRQ3"
                           << "BRQTracer_First_BRQ3.amo";
    // The slashes, the colon and the star become underscores; the leading dots may stay because a
    // prefix stands before them.
    QTest::newRow("folders and odd characters") << true << "../a/b:c*"
                                                << "BRQTracer_Delta_.._a_b_c_.amo";
    QTest::newRow("only dots") << true << ".."
                               << "BRQTracer_Delta__.amo";
}

void TestTraceBatches::fileNames() {
    QFETCH(bool, delta);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(TraceBatchFileName(delta, name), file);
}

void TestTraceBatches::networkBatchesAndWrites() {
    BatchWorld w;
    // The second stub node writes its templates into the stub folder; building it under the
    // shipped folder would put them there. The shipped one is set again for the batches.
    Program().SetProgramFolder(w.stubProgram);
    StubNode second(2, "Knoten2", false);
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    second.AddBoard(5, "50");
    MakeStubNetwork(4, {{"Knoten1", 1}, {"Knoten2", 2}});
    for (StubNode* n : {static_cast<StubNode*>(&w.node), &second})
        n->Exec("UPDATE GLOBAL SET NETZ = '4'");

    // A member's write: its -2 rows in each member, default rows made first.
    Feedback fb;
    TraceNetworkWrite o;
    QVERIFY(WriteTraceNetwork(
        w.node.NodeDir(), [](FolderDatabase& db) { WriteTraceControl(db, kNetworkKey, 3); }, fb, &o));
    QCOMPARE(o.Written, 2);
    QCOMPARE(second.Value("SELECT TraceControl FROM TR_GLB WHERE BRQ = -2").toInt(), 3);
    // The twenty filter rows of board 5 come from the network write, which adds missing default
    // rows before it calls the function.
    QCOMPARE(second.Value("SELECT COUNT(*) FROM TR_TF WHERE BRQ = 5").toInt(), 20);

    // Both members' batches, one file each.
    TraceBatchRequest r;
    r.NodeFolder = w.node.NodeDir();
    r.NodeName = "Knoten1";
    r.Key = kNetworkKey;
    r.Summary = BatchWorld::Summary();
    r.ChooseFolder = [&w](const QString&, const QString&) { return w.out; };
    TraceBatchOutcome out = GenerateTraceBatches(r);
    QVERIFY2(out.Ok, qPrintable(r.Gen.Fb.Texts().join(" | ")));
    QCOMPARE(out.Files,
             QStringList({w.out + "/BRQTracer_First_Knoten1.amo", w.out + "/BRQTracer_First_Knoten2.amo"}));
    QCOMPARE(Commands(StubNode::Lines(out.Files[1]), "EXEC-BRQB"),
             QStringList{"EXEC-BRQB:CTYP=CDAC,LTU=6,EBT=31,POS=101,LAENGE=777;"});
    QCOMPARE(second.Value("SELECT COUNT(*) FROM TR_TF WHERE BRQ = -2 AND Status = 1").toInt(), 20);

    // A member another copy holds is left out and named; the others are written.
    second.Session().SetReadOnly(true);
    Feedback held;
    TraceNetworkWrite partial;
    // One member that cannot be written makes the result false, but the write to the others is
    // kept: Knoten1 now has 1 and Knoten2 still the earlier 3.
    QVERIFY(!WriteTraceNetwork(
        w.node.NodeDir(), [](FolderDatabase& db) { WriteTraceControl(db, kNetworkKey, 1); }, held, &partial));
    QCOMPARE(partial.Skipped, QStringList{"Knoten2"});
    QCOMPARE(partial.Written, 1);
    QCOMPARE(second.Value("SELECT TraceControl FROM TR_GLB WHERE BRQ = -2").toInt(), 3);
    QCOMPARE(w.node.Value("SELECT TraceControl FROM TR_GLB WHERE BRQ = -2").toInt(), 1);
    QVERIFY(held.Texts().join(" ").contains("Knoten2"));
}

void TestTraceBatches::readOnlyNodeIsRefused() {
    BatchWorld w;
    w.node.Session().SetReadOnly(true);
    TraceBatchRequest r;
    r.NodeFolder = w.node.NodeDir();
    r.Key = 3;
    bool asked = false;
    // Stands in for the file dialog and notes that it was asked; the refusal has to come before
    // the user is bothered with a file name.
    r.Gen.ChooseFile = [&asked](const FileRequest&) {
        asked = true;
        return QString();
    };
    const TraceBatchOutcome out = GenerateTraceBatches(r);
    QVERIFY(!out.Ok && !asked);
    QVERIFY(r.Gen.Fb.LastError().contains("schreibgeschützt"));
    QCOMPARE(w.Pending("TR_GLB", 3), 0);
}

void TestTraceBatches::subscriberList() {
    BatchWorld w;
    w.node.AddSubscriber("3001", 3, 1);
    w.node.AddSubscriber("3002", 7, 2);
    w.node.AddSubscriber("3003", 7, 0);
    w.node.AddSubscriber("3004", 7, 3, 1, 16384);
    Feedback fb;
    // Of the three subscribers on board 7 one qualifies; with 3001 on board 3 the whole node has
    // two.
    QCOMPARE(TraceSubscriberList(w.node.NodeDir(), 7, fb).size(), 1);
    QCOMPARE(TraceSubscriberList(w.node.NodeDir(), kNodeKey, fb).size(), 2);
    QCOMPARE(TraceSubscriberList(w.node.NodeDir(), 3, fb).first().Number, QString("3001"));
}

QTEST_GUILESS_MAIN(TestTraceBatches)
#include "tst_tracebatches.moc"
