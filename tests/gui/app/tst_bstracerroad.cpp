// The base-station tracer on the road of a new user: a node made in the database administration, with the
// README's board (board 1 at LTU 2, slot 31, base stations from 40), then through the windows "BS-Trace": a
// trace mask of the shipped list taken over, call number and port, sent to the board on the simulator and the
// protocol saved.
#include "core/base/Switches.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/db/FormDB.h"
#include "gui/trace/FormBSTracer.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestBSTracerRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void traceMaskReachesTheBoard();
};

void TestBSTracerRoad::traceMaskReachesTheBoard() {
    // The program folder with its shipped lists and templates, before the main window reads it.
    TestEnvironment env;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    ParseSwitches({"/NOINFO"});
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    TLinkora* link = IdleProgramLink();
    const auto said = [&ui] { return ui.Texts().join(" | "); };

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.Action("mnuConfigBSTrace")->isEnabled()); // no node yet

    QString fault = DriveModal<TFormDB>(w.Action("mnuDB"), [](TFormDB* dialog) {
        Type(dialog, "EditDB", "Strasse");
        Click(dialog, "BtnDBNew");
        Click(dialog, "BtnClose");
    });
    QVERIFY2(fault.isEmpty() && CurrentNode(), qPrintable(fault + ": " + said()));
    QVERIFY(w.Action("mnuConfigBSTrace")->isEnabled());

    // The versions as the cordless environment leaves them and the README's board as its editor leaves it:
    // number 1 at LTU 2, slot 31, base stations from 40. The tracer's run logs on by itself through the
    // connection the link knows.
    FolderDatabase db(CurrentNode()->Path());
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0");
    db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, DEREG_NR, Status) "
            "VALUES (1, 1, 2, 31, 4, 216, '40', '4099', 1)");
    link->SetConnectionName("PBX");

    // The tracer: the shipped mask "Funkschicht" into the container, number 4711, port 3, board 1.
    ui.Clear();
    const QString saved = env.Root() + "/trace-protokoll.txt";
    ui.AnswerText(saved);
    QStringList protocol;
    fault = DriveModal<TFormBSTracer>(w.Action("mnuConfigBSTrace"), [&protocol](TFormBSTracer* tracer) {
        QVERIFY(Choose(tracer, "CmbTraceMaske", "Funkschicht"));
        Click(tracer, "BtnTrMaskUebernehmen");
        Type(tracer, "EdtRufnummer", "4711");
        QVERIFY(Choose(tracer, "CmbBRQ", "1"));
        QVERIFY(Choose(tracer, "CmbPort", "3"));
        Click(tracer, "btnGenerate");
        protocol = Child<QPlainTextEdit>(tracer, "StatusMemo")->toPlainText().split('\n');
        Click(tracer, "BtnSaveLog");
        Click(tracer, "BtnCancel");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QVERIFY2(protocol.contains("BRQ 1: updating BRQ database"), qPrintable(protocol.join('\n') + said()));
    QCOMPARE(ui.PendingAnswers(), 0);
    const QStringList data = sim.ReceivedLines().filter("QBSTR");
    QVERIFY2(data.size() == 4, qPrintable(protocol.join('\n') + "\n---\n" + sim.ReceivedLines().join('\n')));
    QVERIFY2(
        data[0].startsWith("EINR-QBSTR:LTU=2,EBT=31,PORT=03,LAENGE=04,RUFNU=47-11-FF-FF-FF-FF-FF-FF-FF-FF,"),
        qPrintable(data[0]));
    // The container: its length, the number 4711 filled with F, then the mask element 04 04 00 00 00 0F.
    QVERIFY2(data[0].contains(",DATEN=13-01-0B-04-47-11-FF-FF-FF-FF-FF-FF-FF-FF-04-04-00-00-00-0F-00-"),
             qPrintable(data[0]));
    QVERIFY(sim.ReceivedLines().contains("REG-ZIEL:NA,40,07,0;"));
    const QByteArray file = TestEnvironment::ReadFile(saved);
    QVERIFY(file.contains("BRQ 1: updating BRQ database\r\n"));
    QVERIFY(file.contains("Funktion beendet\r\n"));
    // No session was held from the main window: the tracer gave the link up as it closed.
    QVERIFY(!link->Active);

    w.close();
    link->SetActive(false);
    SetCurrentNode(nullptr);
    InstallNodeDbWindow({});
}

QTEST_MAIN(TestBSTracerRoad)
#include "tst_bstracerroad.moc"
