// The main window's "&MDC einschalten": switching on through the menu leaves the item checked and disabled
// for good; a node another copy holds cannot be switched on.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QAction>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Both tests register the info and start forms with the main window, report the database as open
// and call UpdateMdcMenu() with the same arguments before they look at the item.
class TestMdcMenu : public QObject {
    Q_OBJECT
private slots:
    void switchesOnOnce();
    void readOnlyNodeKeepsItOff();
};

void TestMdcMenu::switchesOnOnce() {
    StubNodeFixture node;
    // The two adjacent literals join into one path, so the folder ends with a slash.
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    node.Exec("UPDATE GLOBAL SET VLV_COS = '10', VLV_LCOSS = '11', VLV_LCOSD = '12', VLV_WABE = '1', "
              "VLV_VBZ = '2', COS1_DATA = '21', COS2_DATA = '22'");
    node.AddBoard(1, "30", {1}, 1);
    ScriptedUserInterface ui;
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    QVERIFY(main.IsCommandWired("MenuMdcEinschalten"));
    main.SetDatabaseState(true);
    main.UpdateMdcMenu(7, 0, 1);
    QAction* item = main.Action("MenuMdcEinschalten");
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), QString("&MDC einschalten"));
    // The answer is queued before trigger(), because the handler runs inside that call and asks
    // its question there.
    ui.AnswerButton(BtnOk); // confirmed
    item->trigger();
    // The switch must reach the database and the batch file as well as the menu.
    QCOMPARE(node.Value("SELECT MDC_Global_Switch FROM GLOBAL").toInt(), 1);
    QCOMPARE(StubNode::Lines(node.NodeFile("mdc.amo")).size(), 3);
    QVERIFY(item->isChecked());
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->text(), QString("&MDC ist eingeschaltet"));
}

void TestMdcMenu::readOnlyNodeKeepsItOff() {
    StubNodeFixture node;
    node.Session().SetReadOnly(true);
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    main.SetDatabaseState(true);
    main.UpdateMdcMenu(7, 0, 1);
    // With the same arguments switchesOnOnce() finds the item enabled; here the session is
    // read-only and the item must stay disabled.
    QVERIFY(!main.Action("MenuMdcEinschalten")->isEnabled());
    // Set back while the fixture still exists; node is declared first and so destroyed last.
    node.Session().SetReadOnly(false);
}

QTEST_MAIN(TestMdcMenu)
#include "tst_mdcmenu.moc"
