// The road of a node on the shipped templates: the first batch and, after changed subscribers and a new one,
// the delta batch of the real generation, sent through our link server to the simulator under the strict
// classifier, every line completed, in both command languages; the simulator then holds what the batches set.
#include "core/app/ProtocolFiles.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/Linkora.h"
#include "linkserver/LinkServer.h"
#include "platform/files/Paths.h"
#include "simulator/PbxSimulator.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"

#include <QTest>
#include <QTextStream>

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

// The PBX simulator behind our link server, reached through the link component as a batch run does.
struct Pbx {
    TestClock clock; // the log-on pauses take no real time
    PbxSimulator sim;
    TLinkora link;
    explicit Pbx(const QString& folder) {
        sim.AddAccount("admin", "pw-4711");
        sim.Start();
        const QString hostFile = folder + "/LinkHosts.ini";
        SaveLinkHost(hostFile, linkserver::LinkHost{"PBX", "127.0.0.1", sim.Port(), "admin", {}}, "pw-4711");
        linkserver::RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
        link.SetActive(true);
        link.SetConnectionName("PBX");
    }
    // Runs the batch with the strict classifier; empty when every line was sent and completed, else what
    // stopped the run.
    QStringList Send(const QStringList& batch) {
        QString text = batch.join("\r\n") + "\r\n";
        QTextStream input(&text, QIODevice::ReadOnly);
        QString logText;
        QTextStream log(&logText);
        QStringList commands, answers;
        quint8 result = 99;
        int sync = 0;
        link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, ClassifyReply, result, input, log, &commands,
                          &answers, false, false, "130", sync);
        QStringList refused;
        // The strict classifier stops the run at the first answer that is not "completed".
        if (result != 0 || commands.size() != batch.size())
            refused
                << QString("class %1 after %2 of %3 lines").arg(result).arg(commands.size()).arg(batch.size())
                << logText.right(600);
        return refused;
    }
};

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
    node.AddSubscriber("3003", 1, 89); // no name: its change takes the other change template
    node.Exec("UPDATE USER SET QMX_PIN = 11112222 WHERE Rufnummer = '3003'");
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
    Pbx pbx(node.Env().Root());
    PbxSimulator& sim = pbx.sim;
    sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);

    QVERIFY(driver.StartFirstGeneration());
    QVERIFY(!sent.isEmpty());
    QVERIFY2(!sent.join('\n').contains("$"), qPrintable(sent.join('\n')));
    {
        const QStringList r = pbx.Send(sent);
        QVERIFY2(r.isEmpty(), qPrintable(r.mid(0, 3).join("\n")));
    }
    // The subscriber's PIN reached its port's container (board 1 is LTU 2, slot 31).
    QCOMPARE(sim.Container("PPAC", 2, 31, 88).left(8), QByteArray::fromHex("0102030405060708"));
    QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Meier"));

    // Changed: the named master's name and PIN, the other master's PIN; new: a subscriber on port 90.
    node.Exec("UPDATE USER SET QMX_PIN = 87654321, Name = 'Schulze', Status = 2 WHERE Rufnummer = '3001'");
    node.Exec("UPDATE USER SET QMX_PIN = 33334444, Status = 2 WHERE Rufnummer = '3003'");
    node.AddSubscriber("3002", 1, 90);
    sent.clear();
    QVERIFY(driver.StartDeltaGeneration());
    QVERIFY(!sent.isEmpty());
    {
        const QStringList r = pbx.Send(sent);
        QVERIFY2(r.isEmpty(), qPrintable(r.mid(0, 3).join("\n")));
    }
    // The changes and the new subscriber reached the PBX; the first batch's board is not set up again.
    QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Schulze"));
    QCOMPARE(sim.Container("PPAC", 2, 31, 88).left(8), QByteArray::fromHex("0807060504030201"));
    QCOMPARE(sim.Container("PPAC", 2, 31, 89).left(8), QByteArray::fromHex("0303030304040404"));
    QVERIFY(sim.HasSubscriber("3002"));
    QVERIFY(!sim.Container("PPAC", 2, 31, 90).isEmpty());
    QCOMPARE(node.Value("SELECT count(*) FROM USER WHERE Status <> 1").toInt(), 0);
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
