// The synchronisation overview from the Cordless menu against the simulated PBX: read, switch, write, the
// handover statistics read and reset, the printed page as PDF, and the text report.
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/base/PagePrinter.h"
#include "gui/db/FormDB.h"
#include "gui/views/FormISS.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QByteArray Bytes(const QList<int>& values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

QString PdfWords(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-bbox", file, "-"});
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestIssRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overviewFromTheMenu();
};

void TestIssRoad::overviewFromTheMenu() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    ParseSwitches({"/NOINFO"});
    Program().Iss() = IssState{};
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    TLinkora* link = IdleProgramLink();
    sim.SetLanguage(PbxLanguage::English);
    sim.SetContainerBytes("CDAC", 2, 5, 62, Bytes({1, 0, 0, 0, 0, 0, 0}));
    sim.SetContainerBytes("CDDC", 2, 5, 64, Bytes({0, 1, 2}));
    sim.SetContainerBytes("CDDC", 2, 9, 67, Bytes({1, 0x2C}));
    auto w = std::make_unique<TFormMain>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QString fault = DriveModal<TFormDB>(w->Action("mnuDB"), [](TFormDB* dialog) {
        Type(dialog, "EditDB", "Strasse");
        Click(dialog, "BtnDBNew");
        Click(dialog, "BtnClose");
    });
    QVERIFY2(fault.isEmpty() && CurrentNode(), qPrintable(fault));
    {
        FolderDatabase db(CurrentNode()->Path());
        db.Exec("UPDATE GLOBAL SET AMO_LANG = 1");
        db.Exec("DELETE FROM BRQNode");
        db.Exec("INSERT INTO BRQNode (NodeNr) VALUES (1)");
        db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_OWN_NODE_ID) VALUES (3, 1, 2, 5, '1'), "
                "(7, 1, 2, 9, '1'), (0, 1, 3, 1, '1')");
    }
    link->SetConnectionName("PBX");
    QVERIFY(w->Action("mnISS")->isEnabled());

    const QString pdf = env.Root() + "/iss.pdf";
    const QString report = env.Root() + "/iss.txt";
    fault = DriveModal<TFormISS>(w->Action("mnISS"), [&](TFormISS* iss) {
        QCOMPARE(iss->Location(0)->text(), QString("1-2-5"));
        QCOMPARE(iss->Grid()->item(5, 1)->text(), QString("012"));
        QVERIFY(ui.Texts().join('|').contains("ISS-Daten eingelesen."));
        QVERIFY(!iss->Box("cb_M1_ISSOnOff")->isChecked());
        QVERIFY(!iss->Box("cbSyncMasters")->isEnabled());
        iss->Box("cb_M1_ISSOnOff")->click();
        QVERIFY(iss->Box("cbSyncMasters")->isEnabled());
        Click(iss, "btnWriteISS");
        QCOMPARE(sim.Container("CDAC", 2, 5).mid(62, 7), Bytes({0, 0, 0, 0, 0, 0, 0}));
        QVERIFY(sim.ReceivedLines().contains("CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=5,POS=62,"
                                             "FORMAT=HEX,CMDARY=00-00-00-00-00-00-00;"));

        const QString cho = DriveModal<TCHO_Stat>(iss, "btnReadCHO", [&](TCHO_Stat* stat) {
            QCOMPARE(stat->Grid()->rowCount(), 4);
            QCOMPARE(stat->Grid()->item(2, 1)->text(), QString("300"));
            Click(stat, "btnResetCHO");
            QCOMPARE(sim.Container("CDAC", 2, 5).mid(62, 7), Bytes({0, 0, 0, 0, 0, 1, 0}));
            QCOMPARE(sim.Container("CDAC", 3, 1).mid(62, 7), Bytes({0, 0, 0, 0, 0, 1, 0}));
            Click(stat, "btnClose");
        });
        QVERIFY2(cho.isEmpty(), qPrintable(cho));

        SetPrintDialogAnswer([&](QPrinter& printer, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        ui.AnswerButton(1); // the printer
        Click(iss, "btnPrint");
        SetPrintDialogAnswer({});
        ui.AnswerButton(2); // the text report
        ui.AnswerText(report);
        Click(iss, "btnPrint");
        ui.AnswerButton(3); // cancelled: nothing
        Click(iss, "btnPrint");
        Click(iss, "OKBtn");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + " | " + ui.Texts().join(" | ")));
    const QString words = PdfWords(pdf);
    QVERIFY(words.contains(">Alarms</word>"));
    QVERIFY(words.contains(">012</word>") == false); // the KRMB status row is not printed
    QFile text(report);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    QVERIFY(bytes.contains(" KRMB Nr. = 3\r\n"));
    QVERIFY(bytes.contains("   GPS Alarms = n.a.") == false);
    w->close();
    w.reset();
    link->SetActive(false);
    SetCurrentNode(nullptr);
    InstallNodeDbWindow({});
}

QTEST_MAIN(TestIssRoad)
#include "tst_issroad.moc"
