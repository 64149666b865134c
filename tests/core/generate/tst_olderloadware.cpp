// The loadware change of a first generation from the shipped templates: cordavo7 changes the loadware of
// its newest boards (types 7 and 8) too; cordavo3 has no such step, whatever types the node's boards hold.
#include "core/base/BuildProfile.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestOlderLoadware : public QObject {
    Q_OBJECT
private slots:
    void firstGenerationLoadware_data();
    void firstGenerationLoadware();
};

void TestOlderLoadware::firstGenerationLoadware_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("newestBoards");
    QTest::newRow("cordavo3, German") << true << 0 << false;
    QTest::newRow("cordavo3, English") << true << 1 << false;
    QTest::newRow("cordavo7, German") << false << 0 << true;
    QTest::newRow("cordavo7, English") << false << 1 << true;
}

void TestOlderLoadware::firstGenerationLoadware() {
    QFETCH(bool, older);
    QFETCH(int, language);
    QFETCH(bool, newestBoards);
    StubNodeFixture node(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    Program().AddSwitch(older ? Switch::OlderGeneration : Switch::NewerGeneration);
    if (older) Program().RemoveSwitch(Switch::NewerGeneration);
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    GenerationRequest request = AskingRequest();
    node.Exec("UPDATE GLOBAL SET QMX_VERS = ?, PEXON_VERS = 12, AMO_LANG = ?", {older ? 5 : 7, language});
    node.AddBoard(1, "30", {1, 1});
    node.AddBoard(2, "31", {1, 1});
    // A board of the newest type, as a node of the other generation may hold it.
    node.Exec("UPDATE KRMB SET BRQ_TYPE = CASE KRMB WHEN 1 THEN 4 ELSE 7 END");
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    TGenerationDriver driver(node.Session());
    driver.Sections = NodeGenerationSections();
    driver.OutputToPbx = true;
    QStringList sent;
    driver.ExecuteTempBatch = [&sent](const QString& file) {
        sent = StubNodeFixture::Lines(file);
        return true;
    };
    QVERIFY2(driver.StartFirstGeneration(request), qPrintable(ui.Texts().join('\n')));
    const QString batch = sent.join('\n');
    const QString word = language == 0 ? "LWTYP=" : "LWTYPE=";
    QVERIFY2(batch.contains(word + "\"BRQ24\""), qPrintable(batch));
    QCOMPARE(batch.contains(word + "\"BRQU\""), newestBoards);
}

QTEST_GUILESS_MAIN(TestOlderLoadware)
#include "tst_olderloadware.moc"
