// A whole first and delta generation of a fixture node with the stub template set, through the driver and
// every section in the driver's order.
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/Generators.h"
#include "core/generate/NodeTableBatch.h"
#include "core/generate/TemplateFiles.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Positions of the markers in lines, each searched after the previous one; -1 for a marker not found then.
QList<int> InOrder(const QStringList& lines, const QStringList& markers) {
    // The result has one entry per marker, so a caller asks for -1 to learn whether the whole
    // sequence is there. Lines between the markers are ignored.
    QList<int> at;
    int from = 0;
    for (const QString& marker : markers) {
        const int i = lines.indexOf(marker, from);
        at << i;
        // Starting behind the hit makes a marker named twice need two separate lines. A miss
        // leaves the start where it was, so the later markers still get their own answer: A, X, B
        // looked for in the lines A, B gives 0, -1, 1.
        if (i >= 0) from = i + 1;
    }
    return at;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a _data partner once
// per row of it. Each test builds its own node, user interface and driver, so the rows of one test
// do not feed the next.
class TestGenerationRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstThenDelta();
    void nodeTableBatch();
    void nodeTableBatchPromptOfItsNode();
    void upgradeRequestReachesTheBoardSection_data();
    void upgradeRequestReachesTheBoardSection();
    void missingSettingsAreListedTogetherBeforeTheQuestion();
    void missingRegistrationSubscriberIsAskedByProgram_data();
    void missingRegistrationSubscriberIsAskedByProgram();
};

// Nobody watches: the run talks to no user interface and says nothing.
void TestGenerationRun::firstThenDelta() {
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    node.AddBoard(1, "30", {1});
    // The count comes back below as ten T91 lines in the first batch. No WHERE is needed while the
    // node has one board.
    node.Exec("UPDATE KRMB SET VV_Anz = 10");
    node.AddSubscriber("3001", 1, 88);
    node.AddSubscriber("3003", 1, 90);

    TGenerationDriver driver(node.Session());
    driver.Sections = NodeGenerationSections();
    QStringList sent;
    // Stands in for the step that takes the finished batch: it keeps the lines for the comparison
    // with first.amo and reports success. sent is captured by reference, so it has to outlive the
    // driver's use of this function.
    driver.ExecuteTempBatch = [&sent](const QString& file) {
        sent = StubNodeFixture::Lines(file);
        return true;
    };
    GenerationRequest first;
    QVERIFY(driver.StartFirstGeneration(first));
    QStringList lines = StubNodeFixture::Lines(node.NodeFile("first.amo"));
    const QString head = "EINR-SA:TLN,30924,,,SPR,";
    QStringList markers{"T12", "T116", "T91", "T6", "T140", "T27", "T157"};
    // T65 and T52 stand here twice on purpose: the second pair has to follow T59, so a batch with
    // just one pair fails.
    markers << "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=22,FORMAT=HEX,KMDARY=00-01;"
            << "T73"
            << "T65"
            << "T52"
            << "T59"
            << "T65"
            << "T52"
            << "T64"
            << "EINS-BSSU:UL,1,2,31;";
    QVERIFY2(!InOrder(lines, markers).contains(-1), qPrintable(lines.join('\n')));
    QCOMPARE(lines.count("T91"), 10);
    // The batch is joined because head is just the beginning of a line; lines.contains() matches
    // whole lines and would miss it.
    QVERIFY2(!lines.join('\n').contains(head), "ten links have no member line of the prefix group");
    QVERIFY(!lines.contains("T167"));
    QCOMPARE(sent, lines);
    QVERIFY2(first.Fb.Notices().isEmpty(), qPrintable(first.Fb.Texts().join('\n')));
    QVERIFY(first.Fb.Answers().isEmpty());
    // The run leaves the rows at Status 1. The delta below starts from that state, so what it
    // writes comes from the rows added or changed after this point.
    QCOMPARE(node.Value("SELECT count(*) FROM USER WHERE Status <> 1").toInt(), 0);
    QCOMPARE(node.Value("SELECT Status FROM KRMB").toInt(), 1);

    // A new board with a subscriber, a changed subscriber on the generated board.
    node.AddBoard(2, "31", {1});
    node.AddSubscriber("3101", 2, 88);
    node.Exec("UPDATE USER SET Status = 3 WHERE Rufnummer = '3003'");
    // A fresh request, so that the notices checked after the delta are those of the delta alone.
    GenerationRequest delta;
    QVERIFY(driver.StartDeltaGeneration(delta));
    lines = StubNodeFixture::Lines(node.NodeFile("delta.amo"));
    markers = QStringList{"T167", "T12", "T116", "T6", "T27"};
    markers << "EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=74;"
            << "T81"
            << "T65"
            << "T52"
            << "T64"
            << "EINS-BSSU:UL,1,3,31;";
    QVERIFY2(!InOrder(lines, markers).contains(-1), qPrintable(lines.join('\n')));
    // The line of board 1 went out with the first batch and must not be repeated. The delta
    // carries the one ending in 1,3,31 instead, after board 2 was added.
    QVERIFY(!lines.contains("EINS-BSSU:UL,1,2,31;"));
    QVERIFY(!lines.contains("T73"));
    QVERIFY(delta.Fb.Notices().isEmpty());
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
    QCOMPARE(node.Value("SELECT count(*) FROM USER WHERE Status <> 1").toInt(), 0);
    QCOMPARE(node.Value("SELECT count(*) FROM KRMB WHERE Status = 1").toInt(), 2);
}

// The node table is written by a direct call, without sections or a generation before it. The path
// comes from the user's answer, and the closing message names it.
void TestGenerationRun::nodeTableBatch() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1}, 1);
    node.Exec("UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = 1, BRQ_CONFIG = 0");
    TGenerationDriver driver(node.Session());
    const QString chosen = node.Env().Root() + "/out/NodeTable.amo";
    QDir().mkpath(node.Env().Root() + "/out");
    ui.AnswerText(chosen);
    GenerationRequest request = AskingRequest();
    QVERIFY(GenerateNodeTableBatch(driver, request));
    const QStringList lines = StubNodeFixture::Lines(chosen);
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines.first().contains("POS=22,FORMAT=HEX,KMDARY=00-01;"));
    QCOMPARE(lines.last(), QString("EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=56;"));
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.endsWith(chosen));
    // No partial file may stay behind in the node's folder, although the finished one goes
    // elsewhere.
    QVERIFY(!QFile::exists(node.NodeFile("NodeTable.amo.part")));

    // The false stands for a dialog the user leaves without a choice: the call then returns false
    // and adds no message, so the count stays at 1.
    ui.AnswerText(QString(), false);
    QVERIFY(!GenerateNodeTableBatch(driver, request));
    QCOMPARE(ui.Messages().size(), 1);
}

// The macro prompt is a template of the node's own set, whatever set the generator wrote with before.
void TestGenerationRun::nodeTableBatchPromptOfItsNode() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1}, 1);
    node.Exec("UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = 1, BRQ_CONFIG = 0");
    // With this switch the batch gets the prompt line in front: nine lines here against eight in
    // nodeTableBatch, with the same last line.
    Program().BatchesRunAsLinkMacro = true;
    TGenerationDriver driver(node.Session());
    const TemplateSet english(12, 7, 1); // an English node's, not this German one's
    // The other set gets a prompt with a text of its own, so a first line of T156 proves that the
    // set left in the driver was not used.
    QVERIFY(TestEnvironment::WriteFile(english.File(TplLinkoraPrompt, false), "ENGLISH-PROMPT;\r\n"));
    driver.GenerateParam.Templates = english;
    const QString chosen = node.Env().Root() + "/out/NodeTable.amo";
    QDir().mkpath(node.Env().Root() + "/out");
    ui.AnswerText(chosen);
    GenerationRequest request = AskingRequest();
    QVERIFY(GenerateNodeTableBatch(driver, request));
    const QStringList lines = StubNodeFixture::Lines(chosen);
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.first(), QString("T156"));
    QCOMPARE(lines.last(), QString("EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=56;"));
}

void TestGenerationRun::upgradeRequestReachesTheBoardSection_data() {
    QTest::addColumn<bool>("forUpgrade");
    QTest::newRow("upgrade of a network member") << true;
    QTest::newRow("plain generation") << false;
}

// The upgrade's generation of a network member writes the network's node table: without the network's
// folder the node's own is written and the run says what it left out.
void TestGenerationRun::upgradeRequestReachesTheBoardSection() {
    QFETCH(bool, forUpgrade);
    StubNodeFixture node;
    ForbiddenUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    // Both rows have the network number set and differ in the request flag alone, so the plain row
    // shows that membership by itself brings no warning.
    node.Exec("UPDATE GLOBAL SET NETZ = '7'");
    TGenerationDriver driver(node.Session());
    driver.Sections = NodeGenerationSections();
    driver.ExecuteTempBatch = [](const QString&) { return true; };
    GenerationRequest request;
    request.ForUpgrade = forUpgrade;
    QVERIFY(driver.StartFirstGeneration(request));
    const QStringList told = request.Fb.Texts();
    // The missing network folder is a warning and no stop: the run succeeds in both rows, and the
    // text lands in the request's feedback, not at the user interface.
    QCOMPARE(told.size(), forUpgrade ? 1 : 0);
    if (forUpgrade) {
        QCOMPARE(request.Fb.Notices().first().kind, MessageKind::Warning);
        QVERIFY2(told.first().endsWith("NETZ \"7\": Netzdatenbank nicht gefunden"), qPrintable(told.first()));
    }
    QVERIFY(ui.Calls().isEmpty());
}

// A node missing its settings: every finding in one error list, in the order of the checks, then the
// question.
void TestGenerationRun::missingSettingsAreListedTogetherBeforeTheQuestion() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    // Four of the five findings come from emptied settings, the fifth from the node having no
    // board. The empty USER table leads to the question instead.
    node.Exec("UPDATE GLOBAL SET DECT_SYS = NULL, BRQ_REGNR = NULL, PIN_LAE = NULL, NODE_NR = NULL");
    node.Exec("DELETE FROM BRQNode");
    node.Exec("DELETE FROM USER");
    TGenerationDriver driver(node.Session());
    driver.Sections = NodeGenerationSections();
    // Yes agrees to go on without subscribers, yet the run still returns false: the answer does
    // not outweigh the listed errors.
    ui.AnswerButton(BtnYes);
    GenerationRequest request = AskingRequest(); // as the main window asks
    QVERIFY(!driver.StartFirstGeneration(request));
    QCOMPARE(ui.Messages().size(), 2);
    QVERIFY(ui.Messages()[0].list);
    // The whole list is compared, so an additional, missing or reordered finding fails the test.
    QCOMPARE(ui.Messages()[0].text.split('\n'),
             QStringList({"EIC-Kennung fehlt", "Registriernummer fehlt",
                          "Nur Werte von 1 bis 12 erlaubt fuer PIN Laenge.", "BRQ-Knotennummer fehlt",
                          "Es sind keine Baugruppen eingerichtet."}));
    QCOMPARE(ui.Messages()[1].text,
             QString("Es sind keine Teilnehmer eingerichtet. Soll dennoch generiert werden?"));
    QCOMPARE(ui.PendingAnswers(), 0);
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
}

void TestGenerationRun::missingRegistrationSubscriberIsAskedByProgram_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("translated");
    QTest::newRow("cordavo7: in the user's language")
        << false << "Inkonsistenz in der Konfiguration für den Registrierungsteilnehmer!" << false;
    QTest::newRow("cordavo3: the translated message box")
        << true << "Registrier teilnehmer fehlt. Wollen Sie irgendwie weitermachen?" << true;
}

// Subscribers but no registration subscriber: each program asks its own warning, and No stops the generation.
void TestGenerationRun::missingRegistrationSubscriberIsAskedByProgram() {
    QFETCH(bool, older);
    QFETCH(QString, question);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    // Takes out the rows without a port. Subscriber 3001 sits on port 88 and stays, so the node is
    // not simply empty and the question about missing subscribers is not the one expected.
    node.Exec("DELETE FROM USER WHERE Port IS NULL");
    TGenerationDriver driver(node.Session());
    driver.Sections = NodeGenerationSections();
    driver.ExecuteTempBatch = [](const QString&) { return true; };
    ui.AnswerButton(BtnNo);
    GenerationRequest request = AskingRequest();
    // The build profile in the request decides which program's wording is asked; node and answer
    // are the same in both rows.
    request.Switches.Build = older ? &BuildProfile::OlderBuild() : &BuildProfile::NewerBuild();
    QVERIFY(!driver.StartFirstGeneration(request));
    QCOMPARE(ui.PendingAnswers(), 0);
    QVERIFY(!ui.Messages().isEmpty());
    // The last message is taken because others may come before the question.
    const ScriptedUserInterface::Record& asked = ui.Messages().last();
    QVERIFY2(asked.text.startsWith(question), qPrintable(asked.text));
    QCOMPARE(asked.kind, MessageKind::Warning);
    QCOMPARE(asked.buttons, int(BtnYes | BtnNo));
    // QTEST compares with the column of the current row by its name, which is why translated is
    // not fetched above.
    QTEST(request.Fb.Answers().last().question.translate, "translated");
    QVERIFY(!QFile::exists(node.NodeFile("first.amo")));
}

// Runs the slots without a GUI application. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGenerationRun)
#include "tst_generationrun.moc"
