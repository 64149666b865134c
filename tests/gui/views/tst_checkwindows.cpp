// The checks against the PBX from the "Pexon" menu, on the simulator: "Gruppen Prüfung ..." regenerates the
// groups into a regen file (this run's answers only) and evaluates it into the protocol;
// "Plausibilitätsprüfung der NA" regenerates the name keys of the boards into the log file and checks them.
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/db/FormDB.h"
#include "gui/link/FormAMO.h"
#include "gui/views/FormGruppe.h"
#include "gui/views/FormPlaus.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Collects the texts of a list widget from top to bottom, so a test can compare content, order and
// repeats in one go.
QStringList Items(QWidget* window, const char* list) {
    QStringList items;
    auto* widget = Child<QListWidget>(window, list);
    for (int i = 0; i < widget->count(); ++i)
        items << widget->item(i)->text();
    return items;
}

// The program with a node "Strasse" made in the administration: board 1 with the number block 40, the
// subscribers 3001 to 3005 (3004 deleted) and the connection the link logs on to.
struct CheckRoad {
    // Members are destroyed from last to first, so the environment with its folders outlives the
    // simulator and the window declared after it.
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    // Not owned here: Start() gets it from the program, and the destructor switches it off without
    // deleting it.
    TLinkora* link = nullptr;
    std::unique_ptr<TFormMain> w;

    // All texts shown so far in one string. It explains a failure and lets a test search for a
    // message without knowing its position.
    QString Said() const { return ui.Texts().join(" | "); }

    // Returns an empty string on success, otherwise the reason. QVERIFY leaves its function with a
    // plain return and would not compile in one that returns a QString, so the test checks the
    // result instead.
    QString Start() {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        ParseSwitches({"/NOINFO"});
        // The simulator has to listen before the link is used, so this comes ahead of the window
        // and all its actions.
        if (!ServeAsLinkHost(sim, env.Root())) return "the simulator does not listen";
        link = IdleProgramLink();
        w = std::make_unique<TFormMain>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return "no main window";
        // No node is open yet. The plausibility test later expects the same action to be enabled,
        // so together they cover both states.
        if (w->Action("mnuplaus")->isEnabled()) return "the plausibility check is on without a node";
        const QString fault = DriveModal<TFormDB>(w->Action("mnuDB"), [](TFormDB* dialog) {
            Type(dialog, "EditDB", "Strasse");
            Click(dialog, "BtnDBNew");
            Click(dialog, "BtnClose");
        });
        // The node pointer is used right below. If the dialog ran without a fault but left no
        // node, the returned text still starts with ": " and so counts as a failure.
        if (!fault.isEmpty() || !CurrentNode()) return fault + ": " + Said();
        FolderDatabase db(CurrentNode()->Path());
        db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0");
        db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, DEREG_NR, Status) "
                "VALUES (1, 1, 2, 31, 4, 216, '40', '4099', 1)");
        // The deleted subscriber carries a minus sign and status 16384, while 3005 has status 0.
        // The group test relies on this: 3001&&3005 yields 3001, 3002, 3003 and 3005, without
        // 3004.
        db.Exec(
            "INSERT INTO USER (Rufnummer, KRMB, Port, Status) VALUES ('3001', 1, 88, 1), ('3002', 1, 89, 1), "
            "('3003', 1, 90, 1), ('-3004', 1, 91, 16384), ('3005', 1, 92, 0)");
        // The versions were written to the table behind the session's back, so the limits are
        // loaded after the update.
        CurrentNode()->LoadVersionLimits();
        link->SetConnectionName("PBX");
        return QString();
    }

    // Start() can return early, hence the two null checks. The window goes first, while link and
    // node are still there. The current node and the database window hook belong to the whole
    // program and would otherwise reach into the next test.
    ~CheckRoad() {
        if (w) w->close();
        w.reset();
        if (link) link->SetActive(false);
        SetCurrentNode(nullptr);
        InstallNodeDbWindow({});
    }
};

} // namespace

class TestCheckWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupCheckFromTheMenu();
    void plausibilityCheckFromTheMenu();
};

void TestCheckWindows::groupCheckFromTheMenu() {
    CheckRoad road;
    QString fault = road.Start();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    road.sim.AddGroup({"NAVAR", "5", {}, {}, {}, "3001&&3005", 0});
    // The final 12 is the line width at which the answer is broken. "EINR-SA:TLN," has exactly
    // twelve characters and is therefore the first piece searched for in the regen file.
    road.sim.AddGroup({"SA", {}, "3000", "TLN", "Zentrale, Empfang", "3002&3003", 12});
    road.sim.AddGroup({"SA", {}, "3010", "FAX", "Fax, Büro", "3005", 0});
    road.sim.AddGroup({"CHESE", "2", "3003", {}, {}, "3001", 0});
    // An earlier run's answers stay in the answer log; the regen file takes only this run's.
    QVERIFY(TestEnvironment::WriteFile(GetWorkDir() + "zdv.log", "EINR-AUN:1,,3001&3002;\r\n"));

    const QString regen = road.env.Root() + "/gruppen.reg";
    const QString protocol = road.env.Root() + "/gruppen.txt";
    // The answers are used up in this order: regenerating asks for the first, choosing the
    // protocol for the second, evaluating for the third.
    road.ui.AnswerText(regen);    // the regen file to write
    road.ui.AnswerText(protocol); // the protocol file
    road.ui.AnswerText(regen);    // the regen file to evaluate
    QByteArray regenBefore;
    // A failing QVERIFY in here leaves just the lambda; the checks after the dialog still run.
    fault = DriveModal<TFormGruppe>(road.w->Action("mnuGruppe"), [&](TFormGruppe* window) {
        Click(window, "BtnRegGrp");
        QVERIFY(window->Runner() && window->Runner()->isVisible());
        QVERIFY(Child<QPushButton>(window, "BtnAuswert")->isEnabled());
        // Kept for the comparison after the dialog has closed, which shows that evaluating leaves
        // the regen file as it was.
        regenBefore = TestEnvironment::ReadFile(regen);
        Click(window, "BtnSuchprot");
        QCOMPARE(Child<QLineEdit>(window, "ProtFile")->text(), protocol);
        Click(window, "BtnAuswert");
        QVERIFY(Child<QPushButton>(window, "BtnClose")->isEnabled());
        Click(window, "BtnClose");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + road.Said()));
    // Nothing left over means that all three file questions were really asked.
    QCOMPARE(road.ui.PendingAnswers(), 0);
    for (const char* line : {"reg-navar:;", "reg-sa:;", "reg-aun:ANL;", "reg-chese:ANL;"})
        QVERIFY2(road.sim.ReceivedLines().contains(line), line);
    // An empty file would also pass the next check, so it is ruled out first.
    QVERIFY(!regenBefore.isEmpty());
    QVERIFY(!regenBefore.contains("EINR-AUN:1"));
    // The broken hunt-group command comes in lines of 12 characters.
    QVERIFY2(regenBefore.contains("EINR-SA:TLN,"), regenBefore.constData());
    QCOMPARE(TestEnvironment::ReadFile(regen), regenBefore);
    // Ranges and lists are resolved to one line per subscriber. For CHESE the main number 3003 and
    // the member 3001 both get a line, the lower number first.
    QCOMPARE(
        QString::fromUtf8(TestEnvironment::ReadFile(protocol)),
        QString("3001 in NAVAR ; Navarnummer: 5\r\n3002 in NAVAR ; Navarnummer: 5\r\n"
                "3003 in NAVAR ; Navarnummer: 5\r\n3005 in NAVAR ; Navarnummer: 5\r\n"
                "3002 in SA ; Name:  ; Hauptrufnummer: 3000\r\n3003 in SA ; Name:  ; Hauptrufnummer: 3000\r\n"
                "3005 in SA ; Name: Fax,Büro ; Hauptrufnummer: 3010\r\n"
                "3001 in CHESE ; CHESE-Nummer: 2\r\n3003 in CHESE ; CHESE-Nummer: 2\r\n"));
    // Four lines for NAVAR, two and one for the SA groups and two for CHESE make 9.
    QVERIFY2(road.Said().contains("Zeilen im Protokoll: 9"), qPrintable(road.Said()));
}

void TestCheckWindows::plausibilityCheckFromTheMenu() {
    CheckRoad road;
    QString fault = road.Start();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(road.w->Action("mnuplaus")->isEnabled());
    // Keys 1 to 4 of 4000 give the four messages expected in admin1bis15, in the same order.
    road.sim.SetNameKey("4000", "1", "2x");
    road.sim.SetNameKey("4000", "2", "16");
    road.sim.SetNameKey("4000", "3", "0300000000");
    road.sim.SetNameKey("4000", "4", "#");
    road.sim.SetNameKey("4001", "5", "x", 3, 1);
    // 4005 lies in the range asked for all boards, 4000&&4006, but outside that of the board
    // alone, 4000&&4004. It shows whether the second run replaced the log.
    road.sim.SetNameKey("4005", "1", "3x");
    const QString log = road.env.Root() + "/namen.reg";

    fault = DriveModal<TFormPlaus>(road.w->Action("mnuplaus"), [&](TFormPlaus* window) {
        auto* boards = Child<QComboBox>(window, "BrqBox");
        // The entry for all boards plus the single board of the node.
        QCOMPARE(boards->count(), 2);
        QCOMPARE(boards->itemText(0), QString("Alle"));
        // No log file named: refused before anything is sent.
        Child<QLineEdit>(window, "outfname")->clear();
        // Counted before the click, so that any command sent despite the missing file name would
        // show up as a difference.
        const int sent = int(road.sim.ReceivedLines().size());
        Click(window, "startplaus");
        QCOMPARE(int(road.sim.ReceivedLines().size()), sent);
        Type(window, "outfname", log);
        Click(window, "startplaus");
        // The board alone, checked again from the file: the messages accumulate.
        QVERIFY(Choose(window, "BrqBox", "1"));
        // This step regenerates without checking; the next one checks the file. With the combined
        // run above that makes two checks, hence each message twice and not three times.
        Click(window, "startreg");
        Click(window, "checkfromfile");
        const QStringList once = {"Sync: Sync positiv", "BRQ NR: 16", "DECT ID: 0300000000",
                                  "Ext Ansageger: Kein externes Ansagegerät vorhanden"};
        QCOMPARE(Items(window, "admin1bis15"), once + once);
        QCOMPARE(Items(window, "zuvList"), (QStringList{"1315", "1315"}));
        QCOMPARE(Items(window, "zwList").value(0), QString("4001"));
        Click(window, "abbr");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + road.Said()));
    QVERIFY2(road.Said().contains("Die Logdatei kann nicht geschrieben werden; es wurde nichts gesendet:"),
             qPrintable(road.Said()));
    QVERIFY(road.sim.ReceivedLines().contains("REG-ZIEL:NA,4000&&4006&4008&&4023;"));
    QVERIFY(road.sim.ReceivedLines().contains("REG-ZIEL:NA,4000&&4004&4008&&4023;"));
    const QByteArray file = TestEnvironment::ReadFile(log);
    // The key text arrives in the log in quotes, as the simulator was given it.
    QVERIFY2(file.contains("EINR-ZIEL:NA,4000,1,\"2x\",BG001,1;"), file.constData());
    // The board alone asks for 00 to 04: the entry of 05 is not in the last log.
    QVERIFY(!file.contains("4005"));
    // The typed log file name is kept in the settings.
    QCOMPARE(Program().Settings().ReadString("SavePath", "RegLog"), log);
}

QTEST_MAIN(TestCheckWindows)
#include "tst_checkwindows.moc"
