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
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Each number becomes exactly one byte, zeros included, so Bytes({1, 0x2C}) is the two bytes 01
// 2C.
QByteArray Bytes(const QList<int>& values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Has pdftotext write its -bbox markup, one element per word with its coordinates, to standard
// output. If the tool does not start or takes longer than 30 seconds the result is empty, and
// ReadPdf then reports a page 0 wide, which the callers check for.
QString PdfWords(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-bbox", file, "-"});
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfWord {
    double x = 0, y = 0;
};
struct PdfPage {
    double width = 0, height = 0;
    QMultiMap<QString, PdfWord> words;
};
// The size comes from the first page element alone, while the words of the whole document land in
// one map. A word printed several times keeps all its positions, which is why words is a
// QMultiMap.
PdfPage ReadPdf(const QString& file) {
    PdfPage page;
    const QString html = PdfWords(file);
    const auto size = QRegularExpression("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"").match(html);
    page.width = size.captured(1).toDouble();
    page.height = size.captured(2).toDouble();
    static const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        page.words.insert(m.captured(3), PdfWord{m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return page;
}

// The callback runs only when something is printed, after PrintTo has returned, so it holds its
// own copies of file and orientation. It stays installed until the next SetPrintDialogAnswer.
void PrintTo(const QString& file, QPageLayout::Orientation orientation) {
    SetPrintDialogAnswer([=](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(orientation);
        return true;
    });
}

} // namespace

class TestIssRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overviewFromTheMenu();
    void olderBuild();
};

void TestIssRoad::overviewFromTheMenu() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    ParseSwitches({"/NOINFO"});
    // The ISS state belongs to the program and not to the window, so it is emptied before the
    // window first reads into it.
    Program().Iss() = IssState{};
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    TLinkora* link = IdleProgramLink();
    sim.SetLanguage(PbxLanguage::English);
    // The 1 at position 62 is what leaves cb_M1_ISSOnOff unchecked further down: the box shows the
    // byte inverted, so checking it writes 0.
    sim.SetContainerBytes("CDAC", 2, 5, 62, Bytes({1, 0, 0, 0, 0, 0, 0}));
    // These three bytes come back as the text "012" in row 5, column 1 of the overview grid.
    sim.SetContainerBytes("CDDC", 2, 5, 64, Bytes({0, 1, 2}));
    // The two sixteen-character values differ so that the printed page can be checked by column:
    // the one of slot 5 belongs at x 31, the one of slot 9 at x 54.
    sim.SetContainerBytes("CDDC", 2, 5, 0, QByteArray("1000000000000000"));
    sim.SetContainerBytes("CDDC", 2, 9, 0, QByteArray("0000000000000001"));
    // A counter with the high byte first: 01 2C is 256 + 44 = 300, the number expected in the
    // handover statistics.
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
        // The block ends the test's own database object before the ISS window opens the same node.
        FolderDatabase db(CurrentNode()->Path());
        db.Exec("UPDATE GLOBAL SET AMO_LANG = 1");
        db.Exec("DELETE FROM BRQNode");
        db.Exec("INSERT INTO BRQNode (NodeNr) VALUES (1)");
        // The board with KRMB 0 has the lowest number but does not become the first master:
        // location 0 is 1-2-5, the board with KRMB 3. The statistics reset still reaches it at LTU
        // 3, slot 1.
        db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_OWN_NODE_ID) VALUES (3, 1, 2, 5, '1'), "
                "(7, 1, 2, 9, '1'), (0, 1, 3, 1, '1')");
    }
    link->SetConnectionName("PBX");
    QVERIFY(w->Action("mnISS")->isEnabled());

    const QString pdf = env.Root() + "/iss.pdf";
    // Filled by the print callback below and used after the dialog has closed to turn PDF points
    // back into page units.
    QRectF paint;
    const QString report = env.Root() + "/iss.txt";
    fault = DriveModal<TFormISS>(w->Action("mnISS"), [&](TFormISS* iss) {
        // The boards are read while the window is already open, so a filled cell (5, 1) serves as
        // the sign that the data has arrived. A QVERIFY that fails in here leaves only the lambda,
        // not the test function.
        QVERIFY(QTest::qWaitFor(
            [iss] { return iss->Grid()->item(5, 1) && !iss->Grid()->item(5, 1)->text().isEmpty(); }, 10000));
        QCOMPARE(iss->Location(0)->text(), QString("1-2-5"));
        QVERIFY2(
            iss->grab().width() > 400,
            qPrintable(QString("%1x%2 %3").arg(iss->width()).arg(iss->height()).arg(iss->grab().width())));
        QCOMPARE(iss->Grid()->item(5, 1)->text(), QString("012"));
        QVERIFY(ui.Texts().join('|').contains("ISS-Daten eingelesen."));
        QVERIFY(!iss->Box("cb_M1_ISSOnOff")->isChecked());
        QVERIFY(!iss->Box("cbSyncMasters")->isEnabled());
        // One click takes the box from unchecked to checked, which enables cbSyncMasters and turns
        // the byte at position 62 from 1 into 0 in the write that follows.
        iss->Box("cb_M1_ISSOnOff")->click();
        QVERIFY(iss->Box("cbSyncMasters")->isEnabled());
        Click(iss, "btnWriteISS");
        QCOMPARE(sim.Container("CDAC", 2, 5).mid(62, 7), Bytes({0, 0, 0, 0, 0, 0, 0}));
        QVERIFY(sim.ReceivedLines().contains("CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=5,POS=62,"
                                             "FORMAT=HEX,CMDARY=00-00-00-00-00-00-00;"));

        // A second modal window on top of the first. Its fault text is separate from the outer one
        // and has to be checked on its own.
        const QString cho = DriveModal<TCHO_Stat>(iss, "btnReadCHO", [&](TCHO_Stat* stat) {
            QCOMPARE(stat->Grid()->rowCount(), 4);
            QVERIFY(QTest::qWaitFor([stat] { return !stat->Grid()->item(2, 1)->text().isEmpty(); }, 10000));
            QCOMPARE(stat->Grid()->item(2, 1)->text(), QString("300"));
            QTableWidget* grid = stat->Grid();
            // Sends the grid a mouse move over the middle of a cell without moving a real pointer.
            // sendEvent returns after the event has been handled, so the tool tip read next
            // belongs to that cell.
            const auto hintOver = [grid](int row, int column) {
                const QPointF at = grid->visualItemRect(grid->item(row, column)).center();
                QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(grid->viewport(), &move);
                return grid->toolTip();
            };
            QVERIFY(hintOver(0, 1).startsWith(" S: "));
            QVERIFY(hintOver(0, 10).contains("Visitor"));
            // Asked straight after a cell that has a hint, so it also shows that the old hint is
            // cleared and not left standing.
            QVERIFY(hintOver(0, 0).isEmpty());
            QVERIFY(hintOver(1, 3).isEmpty());
            Click(stat, "btnResetCHO");
            // The reset sets the sixth of the seven bytes, position 62 + 5 = 67, and leaves
            // position 62 at the 0 written before.
            QCOMPARE(sim.Container("CDAC", 2, 5).mid(62, 7), Bytes({0, 0, 0, 0, 0, 1, 0}));
            QCOMPARE(sim.Container("CDAC", 3, 1).mid(62, 7), Bytes({0, 0, 0, 0, 0, 1, 0}));
            Click(stat, "btnClose");
        });
        QVERIFY2(cho.isEmpty(), qPrintable(cho));

        // PrintTo is not enough here because the paint rectangle is needed too. The lambda refers
        // to the locals pdf and paint, so it is removed again right after the print.
        SetPrintDialogAnswer([&](QPrinter& printer, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            paint = printer.pageLayout().paintRect(QPageLayout::Point);
            return true;
        });
        // The button is put in the script before the click, because btnPrint asks its question
        // while the click is still being handled.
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
    QVERIFY(!link->SessionHeld); // the window's own session went with it
    const QString words = PdfWords(pdf);
    QVERIFY(words.contains(">Alarms</word>"));
    // "GPS Alarms" at units (10, 34), the values at x 31 and 54 (94 by 135 units).
    const PdfPage page = ReadPdf(pdf);
    QVERIFY(page.width > 0);
    // With a paint rectangle 564 points wide a unit is 6 points, so a word 60 points right of the
    // left margin stands at x 10.
    const double xu = paint.width() / 94, yu = paint.height() / 135;
    // Begins far outside the page so that the topmost "GPS" wins. If the word is missing, the huge
    // coordinates make the position check fail.
    PdfWord gps{1e9, 1e9};
    for (const PdfWord& g : page.words.values("GPS"))
        if (g.y < gps.y) gps = g;
    const double gx = (gps.x - paint.left()) / xu, gy = (gps.y - paint.top()) / yu;
    QVERIFY2(qAbs(gx - 10) < 0.7 && qAbs(gy - 34) < 1.0, qPrintable(QString("%1 %2").arg(gx).arg(gy)));
    // A word that is not on the page yields x 0, which lies far outside the tolerance, so a
    // missing value fails here as well.
    QVERIFY(qAbs((page.words.value("1000000000000000").x - paint.left()) / xu - 31) < 0.7);
    QVERIFY(qAbs((page.words.value("0000000000000001").x - paint.left()) / xu - 54) < 0.7);
    QVERIFY(words.contains(">012</word>") == false); // the KRMB status row is not printed
    QFile text(report);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    QVERIFY(bytes.contains(" KRMB Nr. = 3\r\n"));
    // The alarm values were read from the PBX, so the report must not give them as not available.
    QVERIFY(bytes.contains("   GPS Alarms = n.a.") == false);
    // The link, the current node and the installed database window outlive this function, so they
    // are put back by hand for the next test, after the window that uses them is gone.
    w->close();
    w.reset();
    link->SetActive(false);
    SetCurrentNode(nullptr);
    InstallNodeDbWindow({});
}

// cordavo3: the node list ends in "Whole Node", a node change warns nothing, the overview page is portrait
// and the handover page landscape whatever the printer is set to.
void TestIssRoad::olderBuild() {
    StubNodeFixture n(BuildProfile::OlderBuild());
    ScriptedUserInterface ui;
    Program().Iss() = IssState{};
    n.Exec("DELETE FROM KRMB");
    n.Exec("DELETE FROM BRQNode");
    n.Exec("INSERT INTO BRQNode (NodeNr) VALUES (1), (2)");
    // Board 5 belongs to node 2, boards 8 and 12 to node 1. The whole node therefore starts with 5
    // and 8, node 1 alone with 8 and 12.
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_OWN_NODE_ID) VALUES (5, 1, 2, 5, '2'), (8, 1, 2, 8, "
           "'1'), "
           "(12, 1, 2, 12, '1')");
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName("nowhere");
    auto iss = std::make_unique<TFormISS>(nullptr, n.Session());
    iss->show();
    QVERIFY(QTest::qWaitForWindowExposed(iss.get()));
    QVERIFY(QTest::qWaitFor([&] { return Program().Iss().masters[0].board == 5; }, 10000));
    QCOMPARE(iss->NodeList()->currentText(), QString("Whole Node"));
    QCOMPARE(Program().Iss().masters[0].board, 5);
    QCOMPARE(Program().Iss().masters[1].board, 8);
    // Drops the messages from opening the window, so that the check for no texts covers the node
    // change alone.
    ui.Clear();
    iss->NodeList()->setCurrentIndex(0);
    iss->NodeChange();
    QCOMPARE(Program().Iss().masters[0].board, 8);
    QCOMPARE(Program().Iss().masters[1].board, 12);
    QVERIFY(ui.Texts().isEmpty());

    const QString pdf = n.Env().Root() + "/older.pdf";
    // The printer is set to the opposite of what is expected, so the page comes out upright only
    // if the form sets the orientation itself. The handover page below does the same the other way
    // round.
    PrintTo(pdf, QPageLayout::Landscape);
    ui.AnswerButton(1);
    iss->BtnPrintClick();
    PdfPage page = ReadPdf(pdf);
    QVERIFY(page.width > 0 && page.width < page.height);
    // An object on the stack that is handed the overview window: declared after iss, it is
    // destroyed before it.
    TCHO_Stat cho(iss.get(), ReadIssBoards(n.NodeDir()), 0, false, true);
    // Without the old file gone, a second print that writes nothing would have ReadPdf measure the
    // overview page again.
    QFile::remove(pdf);
    PrintTo(pdf, QPageLayout::Portrait);
    ui.AnswerButton(1);
    cho.BtnPrintClick();
    page = ReadPdf(pdf);
    QVERIFY(page.width > page.height);
    SetPrintDialogAnswer({});
    iss->close();
}

// The test opens widgets and therefore needs a full QApplication.
QTEST_MAIN(TestIssRoad)
#include "tst_issroad.moc"
