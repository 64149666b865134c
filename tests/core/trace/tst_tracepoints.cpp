// Trace-point list: loading TracePoints.txt and the lookups by name, number, group and display text.
#include "core/base/ProgramContext.h"
#include "core/trace/TracePoints.h"

#include <QTemporaryDir>
#include <QTest>

using namespace cordavo;

// Checks the loading of the trace-point list and the lookups that work on it. LoadTracePoints
// fills one table held by Program(), and the lookups read that table without being handed it, so a
// test must load its list first. Most tests write a small list to a temporary folder, load it and
// compare the table or the lookup results. Since the table outlives a test, cleanup empties it
// after every test function and data row.
class TestTracePoints : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void definitionLine();
    void loadsTheShippedList();
    void badFiles_data();
    void badFiles();
    void lookups();
    void displayTextTakesTheFirstEntry();
    void definitionsBeyondTheTableAreNotStored();

private:
    QString Write(const QByteArray& content);
    QTemporaryDir dir_;
};

void TestTracePoints::cleanup() {
    // Loading a missing file fails but also empties the table, which badFiles confirms, so the
    // result is ignored here.
    LoadTracePoints(dir_.filePath("missing.txt"));
}

QString TestTracePoints::Write(const QByteArray& content) {
    const QString name = dir_.filePath("TracePoints.txt");
    // Each call overwrites the same file. The local QFile is closed and flushed when the method
    // returns, before LoadTracePoints opens the name.
    QFile file(name);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return name;
}

void TestTracePoints::definitionLine() {
    // Mixes CRLF, LF and a lone CR as line ends, with blank lines between. Text after the
    // semicolon is ignored, and blanks before the number are allowed.
    QVERIFY(LoadTracePoints(Write("\r\n   \nabc TP_DLCH_TO_LLME = 17; comment\rxyz OTHER=  -4;\n")));
    QCOMPARE(Program().TracePoints().Count, 2);
    QCOMPARE(Program().TracePoints().Points[0].Name, QStringLiteral("TP_DLCH_TO_LLME"));
    // Text keeps the leading word, whereas Name is just the word before the equals sign.
    QCOMPARE(Program().TracePoints().Points[0].Text, QStringLiteral("abc TP_DLCH_TO_LLME"));
    QCOMPARE(Program().TracePoints().Points[0].Number, 17);
    QCOMPARE(Program().TracePoints().Points[0].Group, 1);
    QCOMPARE(Program().TracePoints().Points[1].Name, QStringLiteral("OTHER"));
    QCOMPARE(Program().TracePoints().Points[1].Number, -4);
    QCOMPARE(Program().TracePoints().Points[1].Group, 0);
}

void TestTracePoints::loadsTheShippedList() {
    QString error;
    QVERIFY2(LoadTracePoints(QStringLiteral(CORDAVO_PROGRAM_DIR "/TracePoints.txt"), &error),
             qPrintable(error));
    QVERIFY(Program().TracePoints().Count >= 20);
    // "0" is the answer for an unknown name, so any other value shows that the entry was found.
    QVERIFY(TracePointNumber("TP_TR_TRIGGER_REQ") != "0");
    QCOMPARE(TracePointGroup("TP_CTRL2_MESSAGE"), 3);
}

void TestTracePoints::badFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("loaded");
    // Loading stops at the first bad line: A stays in the table and C is never reached, hence 1.
    QTest::newRow("no equals sign") << QByteArray("abc A = 1;\nabc B 2;\nabc C = 3;\n") << 1;
    QTest::newRow("no semicolon") << QByteArray("abc A = 1\n") << 0;
    // Blanks may stand before the number but not between it and the semicolon.
    QTest::newRow("blank after the digits") << QByteArray("abc A = 1;\nabc B = 2 ;\n") << 1;
    QTest::newRow("letters") << QByteArray("abc A = x1;\n") << 0;
}

void TestTracePoints::badFiles() {
    QFETCH(QByteArray, content);
    QString error;
    QVERIFY(!LoadTracePoints(Write(content), &error));
    QVERIFY(error.contains("not a valid integer"));
    // A failed load keeps the entries read before the bad line, so a false result does not mean an
    // empty table.
    QTEST(Program().TracePoints().Count, "loaded");
    QVERIFY(!LoadTracePoints(dir_.filePath("missing.txt"), &error));
    QCOMPARE(Program().TracePoints().Count, 0);
    QCOMPARE(TracePointNumber("A"), QStringLiteral("0"));
}

void TestTracePoints::lookups() {
    QVERIFY(LoadTracePoints(Write("001 TP_A = 5;\n002 TP_A = 6;\n003 TP_CTRL2_MESSAGE = 7;\n")));
    QString text;
    TracePointNumber("TP_A", text);
    // TP_A is defined twice and the first definition wins by name, while 6 still finds its name by
    // number.
    QCOMPARE(text, QStringLiteral("5"));
    QCOMPARE(TracePointNumber("tp_a"), QStringLiteral("0"));
    QCOMPARE(TracePointNumber("TP_B"), QStringLiteral("0"));
    QCOMPARE(TracePointName(6), QStringLiteral("TP_A"));
    QCOMPARE(TracePointName(9), QString());
    QVERIFY(!TracePointSupportsIdType("TP_CTRL2_MESSAGE", 2));
    QVERIFY(TracePointSupportsIdType("TP_CTRL2_MESSAGE", 3));
    QVERIFY(TracePointSupportsIdType("TP_A", 4));
    QVERIFY(TracePointSupportsIdType("TP_A", 0));
    QVERIFY(!TracePointSupportsIdType("TP_A", 1));
    // This name is not in the loaded list, so the group comes from the name itself and not from
    // the table.
    QCOMPARE(TracePointGroup("STB_TP_CTRL3MUX_TO_STB"), 2);
    QCOMPARE(TracePointGroup("tp_ctrl2_message"), 0);
}

void TestTracePoints::displayTextTakesTheFirstEntry() {
    QVERIFY(LoadTracePoints(Write("001 TP_CTRL2 = 1;\n002 TP_CTRL2_MESSAGE = 2;\n")));
    // Table order decides, not the best match: TP_CTRL2 occurs within the text, ignoring case, and
    // stands before the longer name.
    QCOMPARE(TracePointDisplayText("x tp_ctrl2_message y"), QStringLiteral("001 TP_CTRL2"));
    QVERIFY(LoadTracePoints(Write("002 TP_CTRL2_MESSAGE = 2;\n")));
    // The figure in brackets is the group, 3 for this name.
    QCOMPARE(TracePointDisplayText("TP_CTRL2_MESSAGE"), QStringLiteral("002 TP_CTRL2_MESSAGE   (3)"));
    QCOMPARE(TracePointDisplayText("nothing"), QStringLiteral("0"));
}

void TestTracePoints::definitionsBeyondTheTableAreNotStored() {
    QByteArray content;
    for (int i = 0; i < kMaxTracePoints + 3; ++i)
        content += "tp TP_" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    QString error;
    QVERIFY(LoadTracePoints(Write(content), &error));
    QCOMPARE(Program().TracePoints().Count, kMaxTracePoints);
    // Overflow is no failure: the load returns true, and the error text still tells how many
    // definitions were dropped.
    QVERIFY(error.contains("3 trace points"));
    // This needs kMaxTracePoints to be at most 501; with a larger table the entry would be stored
    // and the check would fail.
    QCOMPARE(TracePointNumber("TP_501"), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestTracePoints)
#include "tst_tracepoints.moc"
