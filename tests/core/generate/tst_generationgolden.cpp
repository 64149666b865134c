// The batches of a small node on the shipped templates, byte for byte: boards with base stations and data
// links, masters and slaves, data subscribers with and without an MSN, then a delta with a changed, a new and
// a deleted subscriber; and the node's subscriber, board and global rows each generation leaves. Set
// CORDAVO_WRITE_GOLDEN=1 to write the expected files again after a wanted change.
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/Paths.h"
#include "support/GenerationRequests.h"
#include "support/GoldenText.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestGenerationGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchesAsBefore_data();
    void batchesAsBefore();
    void twoNodesInOneProcess();
};

namespace {

QString GoldenFile(const QString& name) {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/generate/golden/") + name;
}

// Compares with the expected file, or writes it when asked to.
void CompareWithGolden(const QString& batch, const QString& name) {
    QFile produced(batch);
    QVERIFY2(produced.open(QIODevice::ReadOnly), qPrintable(batch));
    CompareWithGoldenFile(produced.readAll(), GoldenFile(name));
}

// The rows of the tables a generation writes, under their field names, every value quoted, in row order.
QByteArray TableRows(StubNode& node) {
    QByteArray text;
    for (const char* table : {"USER", "KRMB", "GLOBAL"}) {
        const QString columns = node.Value("SELECT group_concat('quote(\"' || name || '\")', \" || '|' || "
                                           "\") FROM pragma_table_info(?)",
                                           {QString(table)})
                                    .toString();
        const QString names =
            node.Value("SELECT group_concat(name, '|') FROM pragma_table_info(?)", {QString(table)})
                .toString();
        text +=
            QByteArray(table) + "\n" + names.toUtf8() + "\n" +
            node.Value(
                    QString("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM %2 ORDER BY rowid)")
                        .arg(columns, table))
                .toString()
                .toUtf8() +
            "\n";
    }
    return text;
}

// The small node of the golden batches: three boards with base stations (and data links when asked), masters
// and slaves, named and unnamed, data subscribers with and without an MSN.
void FillNode(StubNode& node, int language, bool dataSubscribers) {
    node.Exec("UPDATE GLOBAL SET AMO_LANG = ?, MDC_Global_Switch = ?", {language, dataSubscribers ? 1 : 0});
    for (int b = 1; b <= 3; ++b) {
        node.AddBoard(b, QString::number(30 + b), {1, 1, 0, 1});
        node.Exec("UPDATE KRMB SET Daten_VLV_Anz = ?, VV_Anz = 4 WHERE KRMB = ?",
                  {dataSubscribers ? b : 0, b});
        for (int p = 0; p < 3; ++p)
            node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (?, ?, ?, ?, 1)",
                      {b, p, QString("Station %1-%2").arg(b).arg(p), QString("%1%2").arg(30 + b).arg(p)});
    }
    int n = 0;
    for (int b = 1; b <= 3; ++b) {
        for (int p = 88; p < 94; ++p) {
            const QString number = QString::number(4000 + n);
            node.AddSubscriber(number, b, p, 1);
            node.Exec(
                "UPDATE USER SET Name = ?, QMX_PIN = ?, COS1 = 5, COS2 = 6, WABE = '3' WHERE Rufnummer = ?",
                {n % 3 ? QString("Teilnehmer %1").arg(n) : QString(), 10000000 + n * 7, number});
            if (n % 5 == 0) node.AddSubscriber(QString::number(5000 + n), b, p, 0); // a slave on the port
            if (dataSubscribers && n % 4 == 1)
                node.Exec("UPDATE USER SET User_MDC_Config = 1, MSN = ? WHERE Rufnummer = ?",
                          {n % 8 == 1 ? QString::number(6000 + n) : QString(), number});
            ++n;
        }
    }
}

// What the delta batch carries: a changed, a deleted and a new subscriber.
void ChangeNode(StubNode& node, bool dataSubscribers) {
    node.Exec("UPDATE USER SET Name = 'Umbenannt', Status = 2 WHERE Rufnummer = '4002'");
    node.Exec("UPDATE USER SET Status = 16384 WHERE Rufnummer = '4007'");
    node.AddSubscriber("4100", 2, 100);
    if (dataSubscribers)
        node.Exec("UPDATE USER SET User_MDC_Config = 1, MSN = '6100' WHERE Rufnummer = '4100'");
}

} // namespace

void TestGenerationGolden::batchesAsBefore_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("dataSubscribers");
    QTest::newRow("German, data subscribers") << 0 << true;
    QTest::newRow("English, no data switch") << 1 << false;
}

void TestGenerationGolden::batchesAsBefore() {
    QFETCH(int, language);
    QFETCH(bool, dataSubscribers);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    for (int i = 0; i < 20; ++i)
        ui.AnswerButton(BtnOk);
    FillNode(node, language, dataSubscribers);
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));

    TGenerationDriver driver(node.Session());
    driver.Sections = NodeGenerationSections();
    driver.ExecuteTempBatch = [](const QString&) { return true; };
    QVERIFY(driver.StartFirstGeneration(request));
    CompareWithGolden(node.NodeFile("first.amo"), QString("first_%1.amo").arg(language));
    QCOMPARE(node.Value("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL").toInt(), 3);
    CompareWithGoldenFile(TableRows(node), GoldenFile(QString("tables_first_%1.txt").arg(language)));

    ChangeNode(node, dataSubscribers);
    QVERIFY(driver.StartDeltaGeneration(request));
    CompareWithGolden(node.NodeFile("delta.amo"), QString("delta_%1.amo").arg(language));
    CompareWithGoldenFile(TableRows(node), GoldenFile(QString("tables_delta_%1.txt").arg(language)));
}

// Two nodes open side by side, each session with its own driver: the second node's first generation runs
// while the first node's session (tables, generator, lock) still lives, and the deltas in the other order.
// Each batch is the one its node gives alone.
void TestGenerationGolden::twoNodesInOneProcess() {
    StubNodeFixture german; // node 1, the open one
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    for (int i = 0; i < 40; ++i)
        ui.AnswerButton(BtnOk);
    StubNode english(2, QStringLiteral("Knoten2"), false);
    FillNode(german, 0, true);
    FillNode(english, 1, false);
    QVERIFY(german.Session().OpenLock());
    QVERIFY(english.Session().OpenLock());
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));

    TGenerationDriver& first = NodeGenerationDriver(german.Session());
    TGenerationDriver& second = NodeGenerationDriver(english.Session());
    QVERIFY(&first != &second);
    QCOMPARE(&NodeGenerationDriver(german.Session()), &first); // one driver per session
    for (TGenerationDriver* d : {&first, &second})
        d->ExecuteTempBatch = [](const QString&) { return true; };

    QVERIFY(first.StartFirstGeneration(request));
    QVERIFY(second.StartFirstGeneration(request));
    CompareWithGolden(german.NodeFile("first.amo"), "first_0.amo");
    CompareWithGolden(english.NodeFile("first.amo"), "first_1.amo");
    QVERIFY(first.BatchFile.startsWith(german.NodeDir()));
    QVERIFY(second.BatchFile.startsWith(english.NodeDir()));

    ChangeNode(german, true);
    ChangeNode(english, false);
    QVERIFY(second.StartDeltaGeneration(request));
    QVERIFY(first.StartDeltaGeneration(request));
    CompareWithGolden(german.NodeFile("delta.amo"), "delta_0.amo");
    CompareWithGolden(english.NodeFile("delta.amo"), "delta_1.amo");
}

QTEST_GUILESS_MAIN(TestGenerationGolden)
#include "tst_generationgolden.moc"
