#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "gui/app/FormMain.h"
#include "gui/generate/GenerationCommands.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QAction>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestGenerationCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsAreWired();
    void firstGenerationToFile();
};

void TestGenerationCommands::commandsAreWired() {
    StubNodeFixture node;
    ScriptedUserInterface ui;
    TFormMain w;
    for (const char* name : {"mnuGenerateNew", "BtnGenerateNew", "mnuGenerateDelta", "BtnGenerateDelta"})
        QVERIFY2(w.IsCommandWired(name), name);
    QVERIFY(MainGenerationDriver());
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

QTEST_MAIN(TestGenerationCommands)
#include "tst_generationcommands.moc"
