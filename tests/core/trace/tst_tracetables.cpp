// The line-card trace tables of a node: default rows per board key, the group writes with bound values, the
// field helpers of the dialog, the read-back of a card's trace area and the stop-value normalisation.
#include "core/base/ProgramContext.h"
#include "core/trace/TracePoints.h"
#include "core/trace/TraceTables.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Checks the trace tables of a node through a stub node and a FolderDatabase opened on the same
// folder, so rows written by one can be counted through the other. TraceBoardEntries gives the
// keys, and FixTraceRows must run before filters are written or a read-back is stored, since it
// creates the rows. ReadTraceArea decodes a card's bytes without the database, and
// StoreTraceReadBack then puts the result into the rows. Status tells rows written by the dialog
// functions, which get 0, from default and read-back rows, which have 1.
class TestTraceTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void defaultRowsOncePerKey();
    void writesAreBoundAndFlagged();
    void hexFields_data();
    void hexFields();
    void readBackOfTheTraceArea();
    void readBackValueIsNormalisedAtTheNextShow();
};

void TestTraceTables::initTestCase() {
    // The read-back test turns a trace-point name into a number and expects the name again, which
    // needs the list loaded.
    QVERIFY(LoadTracePoints(QStringLiteral(CORDAVO_PROGRAM_DIR "/TracePoints.txt")));
}

void TestTraceTables::defaultRowsOncePerKey() {
    StubNodeFixture node;
    node.AddBoard(3, "40");
    node.AddBoard(7, "41");
    node.Exec("UPDATE GLOBAL SET NETZ = '4'");
    FolderDatabase db(node.NodeDir());
    const QList<TraceBoardEntry> entries = TraceBoardEntries(db);
    QStringList texts;
    for (const TraceBoardEntry& e : entries)
        texts << e.Text + "=" + QString::number(e.Key);
    // The two boards use their own numbers as keys; -1 is the whole node, and -2 is the network,
    // offered because NETZ is set.
    QCOMPARE(texts, QStringList({"3=3", "7=7", "Whole QMX Node...=-1", "Whole QMX Network...=-2"}));
    // Each of the four keys gets 1 global row, 20 trace filters, 5 stop filters and 20 status
    // requests, 184 rows together.
    QCOMPARE(FixTraceRows(db, entries), 4 + 80 + 20 + 80);
    QCOMPARE(node.Value("SELECT COUNT(*) FROM TR_GLB").toInt(), 4);
    QCOMPARE(node.Value("SELECT COUNT(*) FROM TR_TF").toInt(), 80);
    QCOMPARE(node.Value("SELECT COUNT(*) FROM TR_SF").toInt(), 20);
    QCOMPARE(node.Value("SELECT COUNT(*) FROM TR_STAT").toInt(), 80);
    for (const char* t : {"TR_GLB", "TR_TF", "TR_SF", "TR_STAT"})
        QCOMPARE(
            node.Value(QString("SELECT COUNT(*) FROM %1 WHERE Status IS NULL OR Status <> 1").arg(t)).toInt(),
            0);
    QCOMPARE(node.Value("SELECT TraceLevel || '/' || CrashTrace_Dest FROM TR_GLB WHERE BRQ = -2").toString(),
             QString("2/1"));
    // A second run finds every row present and adds none, so the call can be repeated freely.
    QCOMPARE(FixTraceRows(db, TraceBoardEntries(db)), 0);

    // Without a network the selector ends with the node; a key that lost a table's rows gets them again.
    node.Exec("UPDATE GLOBAL SET NETZ = NULL");
    node.Exec("DELETE FROM TR_SF WHERE BRQ = 7");
    QCOMPARE(TraceBoardEntries(db).size(), 3);
    // Rows are checked per table and key: the five deleted stop filters of key 7 return, and
    // nothing else is added.
    QCOMPARE(FixTraceRows(db, TraceBoardEntries(db)), 5);
}

void TestTraceTables::writesAreBoundAndFlagged() {
    StubNodeFixture node;
    node.AddBoard(3, "40");
    FolderDatabase db(node.NodeDir());
    FixTraceRows(db, TraceBoardEntries(db));
    TraceFilterValues tf;
    // The quote would end a string literal if the text were pasted into the SQL, so reading it
    // back unchanged, with one row flagged, shows that it was bound.
    tf.Location = "x' OR BRQ = 3 --";
    tf.FeatureId = "0A 1F";
    WriteTraceFilter(db, 3, 2, tf);
    QCOMPARE(ReadTraceFilter(db, 3, 2).Location, tf.Location);
    QCOMPARE(node.Value("SELECT COUNT(*) FROM TR_TF WHERE Status = 0").toInt(), 1);
    // The row that asks is left out of the search: row 5 finds the location in row 2, but row 2
    // does not find itself.
    QVERIFY(TraceLocationUsed(db, false, 3, 5, tf.Location));
    QVERIFY(!TraceLocationUsed(db, false, 3, 2, tf.Location));

    StopFilterValues sf;
    sf.Location = "TP_CTRL2_MESSAGE";
    sf.Conditions[0] = {"2", "00 10", "12 34"};
    // Writes the filter and also the card's global row, which receives the follow-up count and the
    // control bits.
    WriteStopFilter(db, 3, 4, sf, "00 05", TraceControlBits(true, true, 1));
    const StopFilterValues back = ReadStopFilter(db, 3, 4);
    // Values are stored at four bytes, filled with zeros on the right. StopValueShown cuts them
    // back by type, to two bytes for type 2.
    QCOMPARE(back.Conditions[0].Value, QString("12 34 00 00"));
    QCOMPARE(StopValueShown(back.Conditions[0].Value, back.Conditions[0].Type), QString("12 34"));
    const TraceGlobalValues g = ReadTraceGlobal(db, 3);
    QCOMPARE(g.FollowUpCount, QString("00 05"));
    QCOMPARE(g.TraceControl, 7);
    QCOMPARE(g.Status, 0);

    // Clears the card's stop filters and its follow-up count, and replaces the control bits: 7
    // becomes 1.
    ClearStopFilters(db, 3, TraceControlBits(true, false, 0));
    QVERIFY(ReadStopFilter(db, 3, 4).Location.isEmpty());
    QCOMPARE(ReadTraceGlobal(db, 3).TraceControl, 1);
    QVERIFY(ReadTraceGlobal(db, 3).FollowUpCount.isEmpty());
    ClearTraceFilters(db, 3);
    QVERIFY(ReadTraceFilter(db, 3, 2).FeatureId.isEmpty());
}

void TestTraceTables::hexFields_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("madeUp");
    QTest::newRow("lower case") << "0a 1f"
                                << "0A 1F"
                                << "0A 1F";
    // The text is cut before the g, not refused, and keeps its trailing blank; making up then
    // fills the second byte with 00.
    QTest::newRow("cut at a bad character") << "0a g1"
                                            << "0A "
                                            << "0A 00";
    // A lone digit becomes the high half of its byte, A0 and not 0A.
    QTest::newRow("one digit") << "A"
                               << "A"
                               << "A0 00";
    QTest::newRow("blank") << "  "
                           << "  "
                           << "";
}

void TestTraceTables::hexFields() {
    QFETCH(QString, typed);
    QFETCH(QString, checked);
    QFETCH(QString, madeUp);
    int caret = -1;
    QCOMPARE(CheckHexText(typed, &caret), checked);
    // The caret goes to the end of the accepted text, which is where input was cut.
    QCOMPARE(caret, int(checked.size()));
    QCOMPARE(MakeUpHexField(CheckHexText(typed)), madeUp);
}

void TestTraceTables::readBackOfTheTraceArea() {
    QByteArray c(985, char(0));
    c[52] = 1;
    c[122] = char(0xFF); // no level: the next batch sends the default
    c[123] = 4;
    // The called number has one digit per byte in 102 to 121, and FF marks the unused places, so
    // these four bytes read as 0891.
    c[102] = 0;
    c[103] = 8;
    c[104] = 9;
    c[105] = 1;
    for (int i = 106; i < 122; ++i)
        c[i] = char(0xFF);
    const int number = TracePointNumber("TP_DLCH_TO_LLME").toInt();
    // Trace filters start at 128 with 14 bytes each, and the location's number takes bytes 12 and
    // 13, high byte first. Twenty of them end at 408, where the stop filters begin.
    c[128 + 12] = char(number >> 8);
    c[128 + 13] = char(number & 0xFF);
    c[128] = 0x0A;
    c[129] = 0x1F;
    c[408 + 14 + 1] = 1; // condition 0 type 1
    c[408 + 14 + 7] = 5; // its value read as 00 00 00 05
    // Five stop filters of 46 bytes end here. The period is two bytes, high byte first, so 0 and
    // 30 give 30.
    c[638] = 0;
    c[639] = 30;
    c[640] = 3;
    const TraceReadBack r = ReadTraceArea(c);
    QVERIFY(!r.Global.value("TraceLevel").isValid());
    QCOMPARE(r.Global.value("TriggerTrace").toInt(), 1);
    QCOMPARE(r.Global.value("CrashTrace_Dest").toInt(), 4);
    QCOMPARE(r.Global.value("Bch_Dest_Number").toString(), QString("0891"));
    QVERIFY(!r.Global.contains("Command"));
    QCOMPARE(r.TraceFilters[0].value("Location").toString(), QString("TP_DLCH_TO_LLME"));
    QCOMPARE(r.TraceFilters[0].value("FeatureID").toString(), QString("0A 1F"));
    QVERIFY(!r.TraceFilters[0].value("Event").isValid());
    // This filter's bytes are zero, and a location number of 0 is stored as no value rather than
    // as a name.
    QVERIFY(!r.TraceFilters[1].value("Location").isValid());
    QCOMPARE(r.StopFilters[0].value("PosValAry_0_Type").toString(), QString("1"));
    QCOMPARE(r.StopFilters[0].value("PosValAry_0_Value").toString(), QString("00 00 00 05"));
    QCOMPARE(r.StatusRequests[0].value("Period").toString(), QString("30"));
    QCOMPARE(r.StatusRequests[0].value("Component").toInt(), 3);
    QVERIFY(!r.StatusRequests[1].value("Additional_Digits").isValid());

    // A short answer gives blanks, never a read past its end.
    const TraceReadBack shortOne = ReadTraceArea(c.left(130));
    QVERIFY(!shortOne.StatusRequests[19].value("Period").isValid());
    QVERIFY(!shortOne.TraceFilters[0].value("Location").isValid());
}

void TestTraceTables::readBackValueIsNormalisedAtTheNextShow() {
    StubNodeFixture node;
    node.AddBoard(3, "40");
    FolderDatabase db(node.NodeDir());
    FixTraceRows(db, TraceBoardEntries(db));
    QByteArray c(985, char(0));
    c[408 + 14 + 1] = 1;
    c[408 + 14 + 7] = 5;
    // The next stop filter lies 46 bytes on. Its type 2 value sits in the last two of the four
    // value bytes.
    c[408 + 46 + 14 + 1] = 2;
    c[408 + 46 + 14 + 6] = 0x12;
    c[408 + 46 + 14 + 7] = 0x34;
    StoreTraceReadBack(db, 3, ReadTraceArea(c));
    // The store keeps the card's form, with the value at the right end; normalising is a separate
    // step.
    QCOMPARE(ReadStopFilter(db, 3, 0).Conditions[0].Value, QString("00 00 00 05"));
    QCOMPARE(node.Value("SELECT COUNT(*) FROM TR_SF WHERE BRQ = 3 AND Status = 1").toInt(), 5);
    // Moves each value to the left end by the width of its type: one byte for type 1, so 05 leads,
    // and two for type 2, so 12 34 leads.
    QCOMPARE(NormaliseStopFilterValues(db), 2);
    QCOMPARE(ReadStopFilter(db, 3, 0).Conditions[0].Value, QString("05 00 00 00"));
    QCOMPARE(ReadStopFilter(db, 3, 1).Conditions[0].Value, QString("12 34 00 00"));
    // Normalising must leave Status alone, or the rows would look as if the user had changed them.
    QCOMPARE(node.Value("SELECT COUNT(*) FROM TR_SF WHERE BRQ = 3 AND Status = 1").toInt(), 5);
    // Values already at the left end stay put, so repeated shows do not shift them again.
    QCOMPARE(NormaliseStopFilterValues(db), 0);
}

QTEST_GUILESS_MAIN(TestTraceTables)
#include "tst_tracetables.moc"
