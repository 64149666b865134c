// The read-back of the cards' trace settings through the link from the simulator's trace containers in both
// command languages: the whole node, offline from the kept answers, a trace point read back by number, and
// the runs and answers that must leave every row as it was (a dropped connection, no link, a cut answer, a
// record of a location without board).
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/WorkingDir.h"
#include "core/trace/TracePoints.h"
#include "core/trace/TraceTables.h"
#include "core/tracesend/TraceReadBack.h"
#include "platform/store/FolderDatabase.h"
#include "support/FolderSnapshot.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The trace area of a card: every byte FF but the level and a status request; filters unset.
QByteArray Area(int level, int period) {
    // The 985 bytes run from offset 0 to 984. FF stands for an unset value, so a test sets just
    // the offsets whose columns it checks afterwards.
    QByteArray c(985, char(0xFF));
    c[52] = 1;
    c[122] = char(level);
    // Offsets 638 and 639 hold the period, high byte first: 0 and 12 read back as "12". With the
    // high byte fixed at 0, the period argument has to stay within 0 to 255.
    c[638] = 0;
    c[639] = char(period);
    c[640] = 9; // STB
    c[641] = 7; // READ_BLOCK
    const char digits[] = {0x00, 0x12, char(0xAB), 0x00, 0x01, 0x00, char(0xFF), char(0xFF)};
    // The length 8 is given because the digits start with a zero byte, where a plain C string
    // would end. Eight bytes replace eight, so no later offset moves. They read back as the hex
    // text 0012AB000100FFFF.
    c.replace(642, 8, QByteArray(digits, 8));
    return c;
}

// Node 1 with boards 3 and 7 (LTU 4 and 8, slot 31) and their default trace rows; the simulator holds the
// boards' containers.
struct World {
    // node stands before pbx because members are built in this order and pbx takes the node's root
    // folder.
    StubNodeFixture node;
    SimulatedPbx pbx{node.Env().Root()};
    ForbiddenUserInterface ui;
    Feedback fb;

    // The default rows start at level 2, which the tests of unchanged rows rely on. Levels 5 and 6
    // differ from it and from each other, so a value that reaches the wrong board shows. amoLang
    // selects the command language, 0 for German and 1 for English.
    explicit World(int amoLang = 0) {
        GetWorkDir();
        node.AddBoard(3, "40");
        node.AddBoard(7, "41");
        node.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {amoLang});
        FolderDatabase db(node.NodeDir());
        FixTraceRows(db, TraceBoardEntries(db));
        pbx.sim.SetContainerBytes("CDAC", 4, 31, 0, Area(5, 12));
        pbx.sim.SetContainerBytes("CDAC", 8, 31, 0, Area(6, 0));
    }
    // Runs one read-back for a board number or, with kNodeKey, for the whole node. The link is
    // handed over offline too, so that a test can show nothing was sent on it.
    TraceReadBackOutcome Read(int key, bool offline = false) {
        TraceReadBackRequest r;
        r.NodeFolder = node.NodeDir();
        r.Key = key;
        r.Offline = offline;
        r.Link = &pbx.link;
        return ReadBackTraceSettings(r, fb);
    }
    QString Level(int key) {
        return node.Value("SELECT TraceLevel FROM TR_GLB WHERE BRQ = ?", {key}).toString();
    }
    // The node folder as it is, to show nothing changed.
    QMap<QString, QByteArray> Rows() { return FolderSnapshot(node.NodeDir()); }
    // Puts text where a run keeps the PBX's answers, replacing what was there. The folder is made
    // first because QFile creates none, and f closes on return, so the text is on disk before a
    // read. A failing QVERIFY leaves just this helper; the calling test runs on, marked as failed.
    void KeepAnswer(const QString& text) {
        MakePrtklDir();
        QFile f(ProtocolFileName(PrtTraceSettings));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
};

// One answer table as the PBX prints it.
QString Table(int ltu, int slot, const QByteArray& bytes, bool cutRow = false) {
    QStringList lines{QString("LTU = %1  EBT = %2").arg(ltu).arg(slot), "+--------+------+",
                      "| OFFSET | DATEN |", "+--------+------+"};
    // Offsets are decimal: the full area of 985 bytes takes 62 rows, the last one starting at 0976
    // with nine bytes.
    for (int i = 0; i < bytes.size(); i += 16) {
        QStringList b;
        // quint8 keeps FF from being taken as -1 where char is signed.
        for (const char c : bytes.mid(i, 16))
            b << QString("%1").arg(quint8(c), 2, 16, QChar('0')).toUpper();
        lines << QString("| %1   | %2 |").arg(i, 4, 10, QChar('0')).arg(b.join(' '));
    }
    // Has to run before the closing border is added, since it works on the last line. The final
    // space and bar go, so each byte is still there but the row has no end.
    if (cutRow) lines.last().chop(2);
    lines << "+--------+------+";
    return lines.join("\r\n") + "\r\n";
}

} // namespace

class TestTraceReadBack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each of its data rows. Loading the trace
    // points anew matters because tracePointReadBackByNumber replaces the loaded list with its own
    // short one.
    void init() {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        LoadTracePoints(QStringLiteral(CORDAVO_PROGRAM_DIR "/TracePoints.txt"));
    }
    void wholeNodeInBothLanguages_data();
    void wholeNodeInBothLanguages();
    void offlineParsesTheKeptAnswersAgain();
    void tracePointReadBackByNumber_data();
    void tracePointReadBackByNumber();
    void failedRunLeavesEveryRow_data();
    void failedRunLeavesEveryRow();
    void answersThatAreNotWhole_data();
    void answersThatAreNotWhole();
    void recordOfNoBoardIsSkipped();
};

void TestTraceReadBack::wholeNodeInBothLanguages_data() {
    QTest::addColumn<int>("amoLang");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("German") << 0 << QStringList{"AB-BRQB:CDAC,DATEN,4,31,,;", "AB-BRQB:CDAC,DATEN,8,31,,;"};
    QTest::newRow("English") << 1
                             << QStringList{"DISP-BRQB:CDAC,DATA,4,31,,;", "DISP-BRQB:CDAC,DATA,8,31,,;"};
}

void TestTraceReadBack::wholeNodeInBothLanguages() {
    QFETCH(int, amoLang);
    QFETCH(QStringList, commands);
    World w(amoLang);
    // The node's own row gets level 7 first, so the 5 expected below has to come from the read.
    w.node.Exec("UPDATE TR_GLB SET TraceLevel = '7', Status = 0 WHERE BRQ = -1");
    const TraceReadBackOutcome r = w.Read(kNodeKey);
    QVERIFY2(r.Read, qPrintable(r.Status.join(" | ") + " / " + w.fb.Texts().join(" | ")));
    // One display per board, in board order, with LTU and slot as positional parameters. Comparing
    // the whole list also catches an extra or repeated command.
    QCOMPARE(w.pbx.sim.ReceivedLines(), commands);
    QCOMPARE(r.Boards, (QList<int>{3, 7}));
    QCOMPARE(w.Level(3), QString("5"));
    QCOMPARE(w.Level(7), QString("6"));
    QCOMPARE(w.Level(kNodeKey), QString("5")); // from the first record
    QCOMPARE(w.node.Value("SELECT TriggerTrace FROM TR_GLB WHERE BRQ = 3").toInt(), 1);
    // The node row takes the level from the first record but not the trigger, which stays NULL
    // although board 3 got a 1 from the same record.
    QVERIFY(w.node.Value("SELECT TriggerTrace FROM TR_GLB WHERE BRQ = -1").isNull());
    QCOMPARE(
        w.node.Value("SELECT Additional_Digits FROM TR_STAT WHERE BRQ = 3 AND Filter_Index = 0").toString(),
        QString("0012AB000100FFFF"));
    QCOMPARE(w.node.Value("SELECT Period FROM TR_STAT WHERE BRQ = 3 AND Filter_Index = 0").toString(),
             QString("12"));
    QCOMPARE(w.node.Value("SELECT Component FROM TR_STAT WHERE BRQ = 7 AND Filter_Index = 0").toInt(), 9);
    // 60 is the total over the three keys, so rows left out or not marked with Status 1 for a
    // board or for the node show here.
    QCOMPARE(w.node.Value("SELECT COUNT(*) FROM TR_TF WHERE BRQ IN (3, 7, -1) AND Status = 1").toInt(), 60);
    QCOMPARE(r.Status.first(), QString("Start Trace Einstellungen lesen"));
    QVERIFY(r.Status.contains("Reading TR Status data: BRQ 7"));
    QCOMPARE(r.Status.last(), QString("Ende Log-Datei parsen"));
    QVERIFY2(w.ui.Calls().isEmpty(), qPrintable(w.ui.Calls().join('\n')));
}

void TestTraceReadBack::offlineParsesTheKeptAnswersAgain() {
    World w;
    QVERIFY(w.Read(3).Read);
    const qsizetype sent = w.pbx.sim.ReceivedLines().size();
    w.node.Exec("UPDATE TR_GLB SET TraceLevel = '1' WHERE BRQ = 3");
    // Three levels tell the sources apart: 1 would be the row left alone, 4 the card asked again,
    // 5 the kept answer parsed.
    w.pbx.sim.SetContainerBytes("CDAC", 4, 31, 0, Area(4, 0));
    const TraceReadBackOutcome r = w.Read(3, true);
    QVERIFY(r.Read);
    QCOMPARE(w.pbx.sim.ReceivedLines().size(), sent);
    QCOMPARE(w.Level(3), QString("5")); // the kept answer, not the card
}

void TestTraceReadBack::tracePointReadBackByNumber_data() {
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("location");
    QTest::newRow("trace point 0 named") << "abc TP_ZERO = 0;\r\nabc TP_ONE = 1;\r\n"
                                         << "TP_ZERO";
    QTest::newRow("no trace point 0") << "abc TP_ONE = 1;\r\n"
                                      << "";
}

void TestTraceReadBack::tracePointReadBackByNumber() {
    QFETCH(QString, points);
    QFETCH(QString, location);
    World w;
    const QString file = w.node.Env().Root() + "/TracePoints.txt";
    {
        // The block ends the life of f, so the text is flushed and the file closed before
        // LoadTracePoints opens it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(points.toUtf8());
    }
    LoadTracePoints(file);
    QByteArray c = Area(5, 0);
    c[140] = 0; // filter 0's trace point number (offsets 12, 13 of the entry); every other byte FF
    c[141] = 0;
    w.pbx.sim.SetContainerBytes("CDAC", 4, 31, 0, c);
    QVERIFY(w.Read(3).Read);
    // Number 0 is a valid trace point, not an unset one: it takes its name from the loaded list
    // and gives an empty location when the list has none for it. A NULL would pass as empty here
    // too.
    QCOMPARE(w.node.Value("SELECT Location FROM TR_TF WHERE BRQ = 3 AND Filter_Index = 0").toString(),
             location);
    QVERIFY(w.node.Value("SELECT FeatureID FROM TR_TF WHERE BRQ = 3 AND Filter_Index = 0").isNull());
    QVERIFY(w.node.Value("SELECT TraceID_Number FROM TR_TF WHERE BRQ = 3 AND Filter_Index = 0").isNull());
}

void TestTraceReadBack::failedRunLeavesEveryRow_data() {
    QTest::addColumn<int>("dropAt");
    QTest::addColumn<bool>("pbxGone");
    // By the second command board 3 has already answered with level 5. Its row must stay as it was
    // all the same: the rows change after all answers are in, or not at all.
    QTest::newRow("connection dropped at the second board") << 2 << false;
    QTest::newRow("no link") << 0 << true;
}

void TestTraceReadBack::failedRunLeavesEveryRow() {
    QFETCH(int, dropAt);
    QFETCH(bool, pbxGone);
    World w;
    // An earlier run's answers are kept: they must not be taken for this run's.
    w.KeepAnswer(Table(4, 31, Area(1, 0)));
    const auto before = w.Rows();
    SimulatorFaults faults;
    faults.dropAtCommand = dropAt;
    w.pbx.sim.SetFaults(faults);
    if (pbxGone) w.pbx.sim.Stop();
    const TraceReadBackOutcome r = w.Read(kNodeKey);
    QVERIFY(!r.Read);
    QCOMPARE(w.Rows(), before);
    // 2 is the row as it was; 1 would be the kept answer of the earlier run, 5 this run's answer
    // for the first board.
    QCOMPARE(w.Level(3), QString("2"));
    QCOMPARE(r.Status.last(), QString("Die Trace-Einstellungen bleiben unverändert."));
    // The reason may arrive by either way, as a feedback text or as a status line naming the
    // connection.
    QVERIFY(!w.fb.Texts().isEmpty() || !r.Status.filter("Verbindung").isEmpty());
}

void TestTraceReadBack::answersThatAreNotWhole_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("a row cut before its end") << Table(4, 31, Area(5, 0), true);
    // This table is well formed, with 44 closed rows, but ends at offset 699 instead of 984.
    QTest::newRow("a container shorter than the trace area") << Table(4, 31, Area(5, 0).left(700));
}

void TestTraceReadBack::answersThatAreNotWhole() {
    QFETCH(QString, answer);
    World w;
    // Board 7's table is whole and stands first. It must not be stored either, since one bad table
    // rejects the whole run.
    w.KeepAnswer(Table(8, 31, Area(6, 0)) + answer);
    const auto before = w.Rows();
    const TraceReadBackOutcome r = w.Read(kNodeKey, true);
    QVERIFY(!r.Read);
    QCOMPARE(w.Rows(), before);
    QVERIFY(!r.Status.filter("abgeschnitten").isEmpty());
    QVERIFY(w.pbx.sim.ReceivedLines().isEmpty());
}

void TestTraceReadBack::recordOfNoBoardIsSkipped() {
    World w;
    // The record without board comes first and carries level 1. The node row still ends at 5, so
    // it takes its level from the first record that belongs to a board.
    w.KeepAnswer(Table(99, 1, Area(1, 0)) + Table(4, 31, Area(5, 0)));
    const TraceReadBackOutcome r = w.Read(kNodeKey, true);
    QVERIFY(r.Read);
    QCOMPARE(r.Boards, QList<int>{3});
    QCOMPARE(w.Level(3), QString("5"));
    QCOMPARE(w.Level(kNodeKey), QString("5"));
    QCOMPARE(w.Level(7), QString("2")); // no answer: as it was
    QVERIFY(!r.Skipped.filter("LTU 99").isEmpty());
    QVERIFY(!r.Skipped.filter("Keine Antwort der BRQ 7").isEmpty());
}

QTEST_GUILESS_MAIN(TestTraceReadBack)
#include "tst_tracereadback.moc"
