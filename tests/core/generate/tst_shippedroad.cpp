// The road of a node on the shipped templates: the first batch and, after changed subscribers and a new one,
// the delta batch of the real generation, sent through our link server to the simulator under the strict
// classifier, every line completed, in both command languages; the simulator then holds what the batches set.
#include "core/base/BuildProfile.h"
#include "core/base/ProtocolFiles.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/CommandValues.h"
#include "core/link/Linkora.h"
#include "linkserver/LinkServer.h"
#include "platform/files/Paths.h"
#include "platform/store/StoreError.h"
#include "simulator/PbxSimulator.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"

#include <QRegularExpression>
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
    void newBoardInDeltaReachesThePbx();
    void outsideValuesNeverChangeACommand_data();
    void outsideValuesNeverChangeACommand();
    void olderNodeFirstAndDelta_data();
    void olderNodeFirstAndDelta();
};

namespace {

using Pbx = SimulatedPbx;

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
    GenerationRequest request = AskingRequest();
    ui.AnswerButton(BtnOk);
    node.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    node.AddBoard(1, "30", {1, 1});
    node.AddSubscriber("3001", 1, 88);
    node.Exec("UPDATE USER SET QMX_PIN = 12345678, Name = 'Meier' WHERE Rufnummer = '3001'");
    node.AddSubscriber("3003", 1, 89); // no name: its change takes the other change template
    node.Exec("UPDATE USER SET QMX_PIN = 11112222 WHERE Rufnummer = '3003'");
    node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, 0, 'Flur', '3000', 1)");
    // The shipped set instead of the fixture's stub set.
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));

    TGenerationDriver driver(node.Session());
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

    QVERIFY(driver.StartFirstGeneration(request));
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
    QVERIFY(driver.StartDeltaGeneration(request));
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

namespace {

// A node of one board with two base stations and one named subscriber, generated on the shipped templates.
struct ShippedNode {
    StubNodeFixture node;
    TGenerationDriver driver{node.Session()};
    QStringList sent;
    ShippedNode() {
        node.AddBoard(1, "30", {1, 1});
        node.AddSubscriber("3001", 1, 88);
        node.Exec("UPDATE USER SET QMX_PIN = 12345678, Name = 'Meier' WHERE Rufnummer = '3001'");
        node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (1, 0, 'Flur', '3000', 1)");
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        driver.Sections = NodeGenerationSections();
        driver.OutputToPbx = true;
        driver.ExecuteTempBatch = [this](const QString& file) {
            sent = StubNodeFixture::Lines(file);
            return true;
        };
    }
};

} // namespace

// A board added before a delta generation is set up with its base stations, and the PBX takes every line.
void TestShippedRoad::newBoardInDeltaReachesThePbx() {
    ShippedNode n;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    ui.AnswerButton(BtnOk);
    Pbx pbx(n.node.Env().Root());
    QVERIFY(n.driver.StartFirstGeneration(request));
    QVERIFY(pbx.Send(n.sent).isEmpty());

    n.node.AddBoard(2, "31", {1, 1});
    n.sent.clear();
    QVERIFY(n.driver.StartDeltaGeneration(request));
    const QString batch = n.sent.join('\n');
    QVERIFY2(batch.contains("CTYP=BSAC,TYP=DATEN,TRANSFER=JA,LTU=3,EBT=31,PORT=01,"), qPrintable(batch));
    const QStringList r = pbx.Send(n.sent);
    QVERIFY2(r.isEmpty(), qPrintable(r.mid(0, 3).join("\n")));
    QCOMPARE(n.node.Value("SELECT SD1 || SD2 || Status FROM KRMB WHERE KRMB = 2").toString(), QString("111"));
}

void TestShippedRoad::outsideValuesNeverChangeACommand_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    const QString nonLatin = QString::fromUtf8("Ωmega");
    const struct {
        const char* table;
        const char* field;
        QString value;
    } rows[] = {
        {"KRMB", "LTU", "2;EXEC-X:1"},
        {"KRMB", "SLOT", "31,PORT=9"},
        {"KRMB", "LTG", "1\r\nDEL-X;"},
        {"KRMB", "PREFIX", "3\"0"},
        {"KRMB", "SPREFIX", "39=1"},
        {"KRMB", "SAKENNZ", "1;2"},
        {"KRMB", "WABE_VV", "1,2"},
        {"KRMB", "BRQ_OWN_NODE_ID", "99999"},
        {"KRMB", "KRMB", "70000"},
        {"USER", "Name", "Mei;er\r\n\x1b"},
        {"USER", "Name", nonLatin},
        {"USER", "Name", QString(200, 'N')},
        {"USER", "QMX_PIN", "12a4"},
        {"USER", "TAPRO", "1;"},
        {"USER", "COS1", "1\u2028"},
        {"USER", "IPUI_N", "123456789012345"},
        {"USER", "PP_DEV_NAME", nonLatin},
        {"BS", "PNAME", "Flur\";X"},
        {"BS", "PNAME", nonLatin},
        {"GLOBAL", "TAPRO", "1,2"},
        {"GLOBAL", "DECT_SYS", "12345678901"},
        {"GLOBAL", "EMC1", "70000"},
        {"GLOBAL", "NODE_NR", "-1"},
        {"GLOBAL", "VLV_COS", "1\u0000"},
        {"GLOBAL", "EXT_NR", "12=3"},
        {"GLOBAL", "BRQ_MAX_CARD_NUM", "1;"},
    };
    int number = 0;
    for (const auto& row : rows)
        QTest::newRow(qPrintable(QString("%1 %2.%3").arg(++number).arg(row.table, row.field)))
            << row.table << row.field << row.value;
}

// Whatever a table holds, a first or delta generation on the shipped templates writes only lines that are one
// command each, or stops with a message naming the field and writes no batch.
void TestShippedRoad::outsideValuesNeverChangeACommand() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, value);
    for (const bool delta : {false, true}) {
        ShippedNode n;
        ScriptedUserInterface ui;
        GenerationRequest request = AskingRequest();
        ui.AnswerButton(BtnOk);
        if (delta) {
            QVERIFY(n.driver.StartFirstGeneration(request));
            n.node.AddBoard(2, "31", {1});
            n.node.AddSubscriber("3002", 1, 89);
        }
        try {
            n.node.Exec(QString("UPDATE %1 SET \"%2\" = ?").arg(table, field), {value});
        } catch (const StoreError&) {
            return; // the store itself refuses the value (a width or a type): it never reaches a command
        }
        n.sent.clear();
        const QString batch = n.node.NodeFile(delta ? "delta.amo" : "first.amo");
        QFile::remove(batch);
        const bool done =
            delta ? n.driver.StartDeltaGeneration(request) : n.driver.StartFirstGeneration(request);
        if (done) {
            for (const QString& line : StubNodeFixture::Lines(batch))
                QVERIFY2(CommandLineFault(line).isEmpty() && !line.contains("$"), qPrintable(line));
        } else {
            QVERIFY(!QFile::exists(batch));
            const QString messages = ui.Texts().join('\n');
            QVERIFY2(messages.contains(field, Qt::CaseInsensitive) || messages.contains("Befehlszeile"),
                     qPrintable(messages));
        }
    }
}

// A PBX version below the first one with a template set resolves every template to the default file: the
// user is told instead of getting an empty batch.
void TestShippedRoad::versionWithoutTemplateSetWritesNoBatch() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    ui.AnswerButton(BtnOk);
    node.Exec("UPDATE GLOBAL SET PEXON_VERS = 6");
    node.AddBoard(1, "30", {1});
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    TGenerationDriver driver(node.Session());
    driver.Sections = NodeGenerationSections();
    bool sent = false;
    driver.ExecuteTempBatch = [&sent](const QString&) { return sent = true; };
    QVERIFY(!driver.StartFirstGeneration(request));
    QVERIFY(!sent);
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
    QVERIFY2(ui.Texts().join('\n').contains("kein Vorlagensatz"), qPrintable(ui.Texts().join('\n')));
}

void TestShippedRoad::olderNodeFirstAndDelta_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::newRow("German") << 0 << false;
    QTest::newRow("English") << 1 << false;
    QTest::newRow("German, virtual numbering") << 0 << true;
    QTest::newRow("English, virtual numbering") << 1 << true;
}

// cordavo3 on a node of its own generation (QMX V3.0) at "Talvex V6.0": the first batch, then after a new
// board and a changed subscriber the delta, from its own catalogue; the PBX takes every line.
void TestShippedRoad::olderNodeFirstAndDelta() {
    QFETCH(int, language);
    QFETCH(bool, virtualNumbering);
    StubNodeFixture node(BuildProfile::OlderBuild());
    Program().AddSwitch(Switch::OlderGeneration);
    Program().RemoveSwitch(Switch::NewerGeneration);
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    ui.AnswerButton(BtnOk);
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 5, PEXON_VERS = 11, AMO_LANG = ?", {language});
    if (virtualNumbering) {
        node.Exec("UPDATE GLOBAL SET NUNP_ACTIVE = 1, VLV_WABE = 4");
        node.Session().VirtualNumbering = true;
    }
    node.AddBoard(1, "30", {1, 1});
    node.Exec("UPDATE KRMB SET WABE_VV = '3', BRQ_OWN_NODE_ID = '1'");
    node.Exec("UPDATE BRQNode SET ClockOutput = 2");
    node.AddSubscriber("3001", 1, 88);
    node.Exec("UPDATE USER SET QMX_PIN = 12345678, Name = 'Meier', WABE = '2' WHERE Rufnummer = '3001'");
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    const TemplateSet templates = node.Templates();
    QCOMPARE(templates.Profile().ProgramName, BuildProfile::OlderBuild().ProgramName);
    QVERIFY(templates.File(TplBase, virtualNumbering)
                .contains(virtualNumbering ? "/UV60/V30_NUN/" : "/UV60/V30/"));

    TGenerationDriver driver(node.Session());
    QCOMPARE(driver.GenerateParam.Profile().ProgramName, BuildProfile::OlderBuild().ProgramName);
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

    QVERIFY2(driver.StartFirstGeneration(request), qPrintable(ui.Texts().join('\n')));
    QVERIFY(!sent.isEmpty());
    QVERIFY2(!sent.join('\n').contains("$"), qPrintable(sent.join('\n')));
    {
        const QStringList r = pbx.Send(sent);
        QVERIFY2(r.isEmpty(), qPrintable(r.mid(0, 3).join("\n")));
    }
    QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Meier"));
    // UNITYVER by cordavo3's rule: "Talvex V6.0" is 6, the shelf's clock output 2 adds nothing.
    static const QRegularExpression unityver("POS=69,FORMAT=HEX,(KMDARY|CMDARY)=00-06;");
    QVERIFY2(sent.join('\n').contains(unityver), qPrintable(sent.join('\n')));

    node.AddBoard(2, "31", {1, 1});
    node.Exec("UPDATE USER SET QMX_PIN = 87654321, Name = 'Schulze', Status = 2 WHERE Rufnummer = '3001'");
    sent.clear();
    QVERIFY2(driver.StartDeltaGeneration(request), qPrintable(ui.Texts().join('\n')));
    QVERIFY(!sent.isEmpty());
    {
        const QStringList r = pbx.Send(sent);
        QVERIFY2(r.isEmpty(), qPrintable(r.mid(0, 3).join("\n")));
    }
    QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Schulze"));
    QCOMPARE(sim.Container("PPAC", 2, 31, 88).left(8), QByteArray::fromHex("0807060504030201"));
    QVERIFY(sent.join('\n').contains("LTU=3,"));
    QCOMPARE(node.Value("SELECT count(*) FROM USER WHERE Status <> 1").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestShippedRoad)
#include "tst_shippedroad.moc"
