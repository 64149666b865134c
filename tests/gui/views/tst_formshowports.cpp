// The base-station overview window: a board's rows with their colours, the question on unstored locations,
// a read-only node, the information on an old node, and the road from the main window against the simulated
// PBX: refresh, switching, a location typed and stored, an import, the location batch and the printout.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/base/PagePrinter.h"
#include "gui/db/FormDB.h"
#include "gui/views/FormShowPorts.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Empties the three tables first, so the tests can count on exact rows. Board 19 is inserted ahead
// of board 3 on purpose: the window lists by key, so index 0 is board 3 and index 1 is board 19.
class PortsNode : public StubNodeFixture {
public:
    PortsNode() {
        Exec("DELETE FROM KRMB");
        Exec("DELETE FROM STAT");
        // The tests count this table's rows: 0 as long as nothing is stored, 16 once board 3 is
        // saved.
        Exec("DELETE FROM BS");
        Exec("UPDATE GLOBAL SET AMO_LANG = 0, QMX_VERS = 7");
        // LTG 1, LTU 2 and SLOT 7 of board 3 come back as the position text "1-2-7". BRQ_TYPE 4
        // gives board 19 its 24 ports, BRQ_TYPE 1 gives board 3 its 16.
        Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, ID1, IBS1, ID2, IBS2) VALUES "
             "(19, 1, 1, 25, 4, 1, '5', 1, '6'), (3, 1, 2, 7, 1, 0, '0', 0, '0')");
        // Ports count from 0 here and from 1 in the widget names, so port 0 fills Status1 and port
        // 1 fills Status2. The other ports have no row, which leaves their status label empty.
        Exec("INSERT INTO STAT (BRQ_NR, PORT, Status) VALUES (19, 0, 'EIN'), (19, 1, 'AUS')");
        // With this flag off, board 19 shows 16 ports instead of 24; the test for the old node
        // clears it again before it opens the window.
        Session().QmxV23OrHigher = true;
    }
};

// Gives null when the window has no label of that name; the callers dereference the result at
// once, so the name must exist.
QLabel* Label(QWidget* w, const QString& name) {
    return w->findChild<QLabel*>(name);
}

// Both marks must be there. The colour is read from the label's palette, WindowText role, so the
// red has to be set on that role to be seen here.
bool RedBold(QLabel* l) {
    return l->font().bold() && l->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
}

// Takes the rest of the line after "Pages:", so "Pages:   1" gives 1. Output without that line
// gives 0, which also covers a tool that did not start, because its output is then empty.
int PdfPages(const QString& file) {
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished();
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const qsizetype at = out.indexOf("Pages:");
    return at < 0 ? 0 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
}

} // namespace

class TestFormShowPorts : public QObject {
    Q_OBJECT
private slots:
    void rowsAndColours();
    void pendingLocationsAreAskedFor();
    void readOnlyNodeWritesNothing();
    void oldNodeShows16RowsAndSaysWhy();
    void roadFromTheMainWindow();
};

void TestFormShowPorts::rowsAndColours() {
    PortsNode n;
    ScriptedUserInterface ui;
    TFormShowPorts w;
    w.OpenNode(n.Session());
    // The isVisible() checks below need a shown window: a child of a hidden window counts as
    // invisible whatever its own state.
    w.show();
    // Board 3 first (key order): 16 ports.
    QCOMPARE(w.PortCount(), 16);
    QVERIFY(!w.findChild<QWidget*>("pnlBRQ24")->isVisible());
    QCOMPARE(w.findChild<QComboBox*>("ComboBoxLage")->currentText(), QString("1-2-7"));
    // Marks toggle all, then none.
    Click(&w, "BtnON");
    QVERIFY(w.findChild<QCheckBox*>("CkOn16")->isChecked());
    // With every port marked, the same button takes the marks away.
    Click(&w, "BtnON");
    QVERIFY(!w.findChild<QCheckBox*>("CkOn1")->isChecked());
    // Board 19: 24 ports.
    w.ComboBoxBRQChange(1);
    QCOMPARE(w.PortCount(), 24);
    QVERIFY(w.findChild<QWidget*>("pnlBRQ24")->isVisible());
    QCOMPARE(Label(&w, "RPN1")->text(), QString("53"));
    QCOMPARE(Label(&w, "Status1")->text(), QString("EIN"));
    QVERIFY(!RedBold(Label(&w, "Status1")));
    QCOMPARE(Label(&w, "Status2")->text(), QString("AUS"));
    QVERIFY(RedBold(Label(&w, "Status2")));
    // The base station label of a port that is switched off is marked like its status label.
    QVERIFY(RedBold(Label(&w, "BS2")));
    QCOMPARE(Label(&w, "Status3")->text(), QString()); // no STAT row
    QVERIFY(ui.Messages().isEmpty());
}

void TestFormShowPorts::pendingLocationsAreAskedFor() {
    PortsNode n;
    ScriptedUserInterface ui;
    TFormShowPorts w;
    w.OpenNode(n.Session());
    w.show();
    // The fields are reused from board to board and only their text changes, so this pointer stays
    // good across the switches below.
    auto* edit = w.findChild<QLineEdit*>("Standort1");
    // Typed as key presses: QLineEdit emits textEdited for these, but not for setText().
    QTest::keyClicks(edit, "Halle");
    QVERIFY(w.StandortModified());
    QVERIFY(w.findChild<QPushButton*>("btnAccept")->isEnabled());
    // Queued before the board changes, because the question comes up inside ComboBoxBRQChange().
    ui.AnswerButton(BtnNo);
    w.ComboBoxBRQChange(1);
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().last().text,
             QString("Standortdaten wurden geändert. Wollen Sie die Änderung übernehmen?"));
    // "No" writes nothing and drops the typed text: back on board 3 the field is empty.
    QCOMPARE(n.Value("SELECT COUNT(*) FROM BS").toInt(), 0);
    w.ComboBoxBRQChange(0);
    QCOMPARE(edit->text(), QString());

    QTest::keyClicks(edit, "Halle");
    ui.AnswerButton(BtnYes);
    w.ComboBoxBRQChange(1);
    QCOMPARE(n.Value("SELECT PNAME || '/' || CHANGED FROM BS WHERE KRMB = 3 AND Port = 0").toString(),
             QString("Halle/1"));
    // Storing writes a row for each of the board's 16 ports, not just for the one with a text.
    QCOMPARE(n.Value("SELECT COUNT(*) FROM BS WHERE KRMB = 3").toInt(), 16);
    QVERIFY(w.findChild<QPushButton*>("BtnStandortDelta")->isEnabled());
    bool sent = false;
    // The assignment is also the return value, so the handler reports true; after that the button
    // is off again.
    w.SetStandortDelta([&] { return sent = true; });
    Click(&w, "BtnStandortDelta");
    QVERIFY(sent);
    QVERIFY(!w.findChild<QPushButton*>("BtnStandortDelta")->isEnabled());
}

void TestFormShowPorts::readOnlyNodeWritesNothing() {
    PortsNode n;
    ScriptedUserInterface ui;
    // Set before OpenNode(), so that the window finds the node read-only when it takes it over.
    n.Session().SetReadOnly(true);
    // Joins number and status of the STAT rows into one text, such as "19EIN,19AUS", so a single
    // comparison notices a changed, added or lost row.
    const QVariant before = n.Value("SELECT group_concat(BRQ_NR || Status) FROM STAT");
    TFormShowPorts w;
    w.OpenNode(n.Session());
    w.show();
    for (const char* b : {"BtnUpdateBaugr", "BtnUpdateNode", "btnSwitch", "BtnStandortImport", "btnAccept"})
        QVERIFY2(!w.findChild<QPushButton*>(b)->isEnabled(), b);
    QVERIFY(w.findChild<QPushButton*>("BtnPrint")->isEnabled());
    QVERIFY(w.findChild<QLineEdit*>("Standort1")->isReadOnly());
    // Called directly, since a disabled button ignores clicks: the handlers themselves must write
    // nothing on a read-only node.
    w.BtnUpdateBaugrClick(true);
    w.btnAcceptClick();
    QCOMPARE(n.Value("SELECT group_concat(BRQ_NR || Status) FROM STAT"), before);
    QCOMPARE(n.Value("SELECT COUNT(*) FROM BS").toInt(), 0);
}

void TestFormShowPorts::oldNodeShows16RowsAndSaysWhy() {
    PortsNode n;
    ScriptedUserInterface ui;
    n.Session().QmxV23OrHigher = false;
    TFormShowPorts w;
    w.OpenNode(n.Session());
    w.show();
    QVERIFY(ui.Messages().isEmpty()); // board 3 has 16 ports anyway
    w.ComboBoxBRQChange(1);
    // The same board shows 24 ports when QmxV23OrHigher is set; here the rows stop at 16 and one
    // message gives the reason.
    QCOMPARE(w.PortCount(), 16);
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages()[0].kind, MessageKind::Information);
    QVERIFY(ui.Messages()[0].text.startsWith("BRQ24 benötigt Upgrade auf QMX V2.3"));
}

void TestFormShowPorts::roadFromTheMainWindow() {
    // Declared first and so destroyed last, after the main window, the simulator and the database
    // that use its folder.
    TestEnvironment env;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    ParseSwitches({"/NOINFO"});
    Program().Settings().WriteInteger("Properties", "OUTPUT", 0);
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    TLinkora* link = IdleProgramLink();
    const auto said = [&ui] { return ui.Texts().join(" | "); };
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = DriveModal<TFormDB>(w.Action("mnuDB"), [](TFormDB* dialog) {
        Type(dialog, "EditDB", "Strasse");
        Click(dialog, "BtnDBNew");
        Click(dialog, "BtnClose");
    });
    // The lines below dereference CurrentNode(), so the test must stop here if the dialog made no
    // node.
    QVERIFY2(fault.isEmpty() && CurrentNode(), qPrintable(fault + ": " + said()));
    FolderDatabase db(CurrentNode()->Path());
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0");
    // The board's position has to agree with the simulator's data below, which addresses the same
    // board as 2 and 31.
    db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, DEREG_NR, Status) "
            "VALUES (1, 1, 2, 31, 4, 216, '40', '4099', 1)");
    // The versions were written straight into the database, so the open session has to read them
    // again.
    CurrentNode()->LoadVersionLimits();
    link->SetConnectionName("PBX");
    QByteArray bssc(32, char(0xFF));
    // Both replacements keep the length at 32 bytes: seven characters at 0 to 6, two bytes at 12
    // and 13. The length 2 is given because the second byte is zero and would end a C string.
    bssc.replace(0, 7, "FW-0815").replace(12, 2, QByteArray("\x01\x00", 2));
    sim.SetContainerBytes("BSSC", 2, 31, 0, bssc, 0);
    // One state for each of the 24 ports. Port 0 gets 4, which the window shows as "EIN" after the
    // refresh.
    QList<int> states(24, 5);
    states[0] = 4;
    sim.ScriptPortStates(2, 31, states);
    const QString import = env.Root() + "/orte.csv";
    // Port 3 counts from 0, so the imported text must turn up in the field Standort4.
    TestEnvironment::WriteFile(import, "BRQ-Nr;Port;Standort\r\n1;3;Treppenhaus\r\n");
    const QString pdf = env.Root() + "/ports.pdf";
    // Runs in place of the print dialog; returning true lets the print go on, into the PDF file.
    SetPrintDialogAnswer([pdf](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    const QString list = env.Root() + "/ports.csv";

    QVERIFY(w.Button("BtnShowBasestations")->isEnabled());
    // A check that fails in here returns from this lambda only, skipping its remaining steps; the
    // checks after the call still run.
    fault = DriveModal<TFormShowPorts>(w.Action("mnuViewBasestations"), [&](TFormShowPorts* v) {
        Click(v, "BtnUpdateBaugr");
        QCOMPARE(Label(v, "Status1")->text(), QString("EIN"));
        QCOMPARE(Label(v, "RPN1")->text(), QString("16"));
        // Switching port 0 off; the wait before the states is cut short.
        v->findChild<QCheckBox*>("CkOff1")->setChecked(true);
        // Armed before the click, because btnSwitch does not return until its wait is over. The
        // timer fires during that wait and ends it by setting the remaining time to 0.
        QTimer::singleShot(100, v, [v] { v->findChild<QSpinBox*>("SpinEdit1")->setValue(0); });
        Click(v, "btnSwitch");
        QCOMPARE(Label(v, "Status1")->text(), QString("AUS"));
        QVERIFY(!v->findChild<QCheckBox*>("CkOff1")->isChecked());
        // A location typed and stored, one imported, the batch of both.
        QTest::keyClicks(v->findChild<QLineEdit*>("Standort1"), "Halle 3");
        Click(v, "btnAccept");
        ui.AnswerText(import);
        Click(v, "BtnStandortImport");
        QCOMPARE(v->findChild<QLineEdit*>("Standort4")->text(), QString("Treppenhaus"));
        Click(v, "BtnStandortDelta");
        // Printed, then listed.
        ui.AnswerButton(1);
        Click(v, "BtnPrint");
        // The answers are used up in order: first the choice of the list file, then its name.
        ui.AnswerButton(2);
        ui.AnswerText(list);
        Click(v, "BtnPrint");
        Click(v, "BtnClose");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    // One write for the whole board with a value per port: "02" for port 0, which was switched
    // off, and "00" for the 23 left alone.
    QCOMPARE(sim.SwitchingWrites(), QStringList{"2-31:02-" + QStringList(23, "00").join('-')});
    // The batch clears the CHANGED mark of both the typed and the imported location.
    QCOMPARE(db.QueryValue("SELECT COUNT(*) FROM BS WHERE CHANGED = 1").toInt(), 0);
    QCOMPARE(db.QueryValue("SELECT PNAME FROM BS WHERE KRMB = 1 AND Port = 3").toString(),
             QString("Treppenhaus"));
    QCOMPARE(PdfPages(pdf), 1);
    const QStringList lines = StubNode::Lines(list);
    // Two lines, the column heads and 24 ports make 27; lines[3] is therefore port 0.
    QVERIFY(lines.size() >= 27);
    QCOMPARE(lines[2],
             QString("Ports;Basisstation;D-Kanal;RPN;Standort;Status;HW Version;SW Version;FW Version"));
    // Carries the results of all the steps above: the RPN read by the refresh, the typed location
    // and the status after switching.
    QVERIFY2(lines[3].startsWith("0;0;X;16;Halle 3;AUS"), qPrintable(lines[3]));
}

QTEST_MAIN(TestFormShowPorts)
#include "tst_formshowports.moc"
