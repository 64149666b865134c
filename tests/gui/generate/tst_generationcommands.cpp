#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkServer.h"
#include "simulator/PbxSimulator.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"

#include <QAction>
#include <QFileInfo>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestGenerationCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsAreWired();
    void firstGenerationToFile();
    void firstGenerationToThePbx_data();
    void firstGenerationToThePbx();
};

void TestGenerationCommands::commandsAreWired() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    TFormMain w;
    for (const char* name : {"mnuGenerateNew", "BtnGenerateNew", "mnuGenerateDelta", "BtnGenerateDelta"})
        QVERIFY2(w.IsCommandWired(name), name);
    // The batch mode reaches core through the session, not the menu item.
    w.Action("mnuVonLinkora")->setChecked(true);
    QVERIFY(BatchesRunAsLinkMacro);
    w.Action("mnuVonLinkora")->setChecked(false);
    QVERIFY(!BatchesRunAsLinkMacro);
}

void TestGenerationCommands::firstGenerationToFile() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    TFormMain w;
    w.SetDatabaseState(true);
    w.SetOutputMode(true);
    w.Action("mnuVonLinkora")->setChecked(false);
    const QString target = node.Env().Root() + "/First_Knoten1.amo";
    ui.AnswerText(target);
    w.Action("mnuGenerateNew")->trigger();
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(StubNodeFixture::Lines(target).value(0), QString("T164"));
    QCOMPARE(ui.Texts().last(), "Der Stapel wurde in die Datei geschrieben: " + target);
    w.close();
}

void TestGenerationCommands::firstGenerationToThePbx_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::newRow("log-on refused") << "wrong" << false;
    QTest::newRow("whole batch sent") << QString() << true;
}

// Through the batch runner against the simulator: a run that sends nothing tells the user where the batch
// and its copy are; a run that sends everything does not.
void TestGenerationCommands::firstGenerationToThePbx() {
    QFETCH(QString, password);
    QFETCH(bool, sent);
    StubNodeFixture node;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    sim.AddAccount("admin", "pw-4711");
    sim.AcceptAsDone("T"); // the stub templates write "T<number>" lines
    QVERIFY(sim.Start());
    const QString hostFile = node.Env().Root() + "/LinkHosts.ini";
    linkserver::SaveLinkHost(hostFile, {"PBX", "127.0.0.1", sim.Port(), "admin", {}}, "pw-4711");
    linkserver::RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
    TLinkora* link = ProgramLink();
    link->SetActive(false);
    link->SessionHeld = false;
    link->Stop = false;
    link->SetConnectionName("PBX");
    link->PexonUser.clear();
    link->PexonPW.clear();
    if (!password.isEmpty()) {
        link->SetPexonUser("admin");
        link->SetPexonPW(password);
    }
    node.AddBoard(1, "30", {1});
    node.AddSubscriber("3001", 1, 88);
    {
        TFormMain w;
        w.SetDatabaseState(true);
        w.SetOutputMode(false);
        w.Action("mnuVonLinkora")->setChecked(false);
        ui.Clear();
        ui.AnswerButton(BtnYes);           // send the first generation to this connection
        if (!sent) ui.AnswerButton(BtnNo); // the generation's changes are not kept
        w.Action("mnuGenerateNew")->trigger();
        const TGenerationDriver* driver = node.Session().Driver(); // the open node's, made by the command
        QVERIFY(driver);
        const QString warning = "Der Stapel wurde nicht oder nicht vollständig an die Anlage gesendet.\r\n"
                                "Der Stapel liegt in:\r\n" +
                                driver->BatchCopy;
        QVERIFY(QFileInfo::exists(driver->BatchCopy));
        QCOMPARE(ui.Texts().join('\n').contains(warning), !sent);
        QCOMPARE(QFileInfo::exists(driver->BatchFile), sent);
        QCOMPARE(node.Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(sim.ReceivedLines().value(0), QString("T164"));
        else
            QVERIFY(sim.ReceivedLines().isEmpty());
        w.close();
    }
    link->SessionHeld = false;
    link->SetActive(false);
}

QTEST_MAIN(TestGenerationCommands)
#include "tst_generationcommands.moc"
