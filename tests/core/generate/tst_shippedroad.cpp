// The road of a node on the shipped templates: the first batch and, after a new subscriber, the delta batch
// of the real generation, every line accepted by the simulator under the strict classifier, in both command
// languages; the simulator then holds what the batches set.
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/AnswerClassifiers.h"
#include "platform/files/Paths.h"
#include "simulator/PbxSimulator.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestShippedRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstAndDeltaReachThePbx_data();
    void firstAndDeltaReachThePbx();
    void versionWithoutTemplateSetWritesNoBatch();
};

namespace {

// Sends every line of a batch as the strict batch runner would; the lines that were not completed.
QStringList Send(PbxSimulator& sim, PbxSimulator::SessionState& session, const QStringList& batch) {
    QStringList refused;
    for (const QString& line : batch) {
        if (line.trimmed().isEmpty()) continue;
        const QString answer = sim.Process(line, session).text;
        if (ClassifyReply(answer) != 0) refused << line + " -> " + answer;
    }
    return refused;
}

} // namespace

void TestShippedRoad::firstAndDeltaReachThePbx_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("German") << 0;
    QTest::newRow("English") << 1;
}

void TestShippedRoad::firstAndDeltaReachThePbx() {
    QFETCH(int, language);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    node.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    node.AddBoard(1, "30", {1, 1});
    node.AddSubscriber("3001", 1, 88);
    node.Exec("UPDATE USER SET QMX_PIN = 12345678, Name = 'Meier' WHERE Rufnummer = '3001'");
    node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, 0, 'Flur', '3000', 1)");
    // The shipped set instead of the fixture's stub set.
    SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    InitTemplatePathTable();

    TGenerationDriver driver;
    driver.Sections = NodeGenerationSections();
    driver.OutputToPbx = true;
    QStringList sent;
    driver.ExecuteTempBatch = [&sent](const QString& file) {
        sent = StubNodeFixture::Lines(file);
        return true;
    };
    PbxSimulator sim;
    sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    PbxSimulator::SessionState session;
    session.language = language == 0 ? "Deutsch" : "English";

    QVERIFY(driver.StartFirstGeneration());
    QVERIFY(!sent.isEmpty());
    QVERIFY2(!sent.join('\n').contains("$"), qPrintable(sent.join('\n')));
    QCOMPARE(Send(sim, session, sent), QStringList());
    // The subscriber's PIN reached its port's container (board 1 is LTU 2, slot 31).
    QCOMPARE(sim.Container("PPAC", 2, 31, 88).left(8), QByteArray::fromHex("0102030405060708"));

    node.AddSubscriber("3002", 1, 89);
    sent.clear();
    QVERIFY(driver.StartDeltaGeneration());
    QVERIFY(!sent.isEmpty());
    QCOMPARE(Send(sim, session, sent), QStringList());
    // The new subscriber reached the PBX; the first batch's board is not set up again.
    QVERIFY(!sim.Container("PPAC", 2, 31, 89).isEmpty());
    QVERIFY(sent.join('\n').contains("3002"));
    QVERIFY(!sent.join('\n').contains("-QBRQ:LTG=1,LTU=2,EBT=31,BRQ=") &&
            !sent.join('\n').contains("-QBRQ:LTG=1,LTU=2,SLOT=31,BRQ="));
}

// A PBX version below the first one with a template set resolves every template to the default file: the
// user is told instead of getting an empty batch.
void TestShippedRoad::versionWithoutTemplateSetWritesNoBatch() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    node.Exec("UPDATE GLOBAL SET PEXON_VERS = 6");
    node.AddBoard(1, "30", {1});
    SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    InitTemplatePathTable();
    TGenerationDriver driver;
    driver.Sections = NodeGenerationSections();
    bool sent = false;
    driver.ExecuteTempBatch = [&sent](const QString&) { return sent = true; };
    QVERIFY(!driver.StartFirstGeneration());
    QVERIFY(!sent);
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
    QVERIFY2(ui.Texts().join('\n').contains("kein Vorlagensatz"), qPrintable(ui.Texts().join('\n')));
}

QTEST_GUILESS_MAIN(TestShippedRoad)
#include "tst_shippedroad.moc"
