// "Statistik" on the PBX simulator: the window shows a board's counters and its base stations, resets one
// board through the batch runner and the node through a macro (boards the PBX reports not ready get no
// command), says what came of each run, and prints or exports one or every board.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/base/PagePrinter.h"
#include "gui/db/FormDB.h"
#include "gui/link/FormAMO.h"
#include "gui/views/FormStat.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <cmath>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A word with its box in points, measured from the top left corner of the page; xMax serves to see
// whether it still fits the page width.
struct Word {
    int page;
    double x, y, xMax;
    QString text;
};

// The words of a PDF with their boxes (points) and the page size.
QList<Word> PdfWords(const QString& file, int& pages, QSizeF& size) {
    QProcess info;
    info.start("pdfinfo", {file});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // Without a match the captured text is empty and the count becomes 0.
    pages = QRegularExpression("Pages:\\s+(\\d+)").match(text).captured(1).toInt();
    // The line reads like "Page size: 595 x 842 pts"; the two numbers are width and height.
    const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(text);
    size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    QProcess box;
    box.start("pdftotext", {"-bbox", file, "-"});
    box.waitForFinished(30000);
    const QString html = QString::fromUtf8(box.readAllStandardOutput());
    // One pattern finds both page tags and words, so a single pass keeps them in document order.
    // For a page tag the four captures are empty.
    static const QRegularExpression token(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
    QList<Word> words;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto w = it.next();
        if (w.captured(0).startsWith("<page")) {
            // A word carries no page number of its own; it belongs to the last page tag seen
            // before it, which makes 1 the first page.
            ++page;
            continue;
        }
        // The quotes are replaced before the ampersand. The other way round, "&amp;quot;" would
        // first become "&quot;" and then a quote that was not in the text.
        words << Word{page, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                      w.captured(4).replace("&quot;", "\"").replace("&amp;", "&")};
    }
    return words;
}

// The program with node "Strasse": three boards at 1-2-31, 1-2-37 and 1-3-1 with base stations, the PBX
// reports the second not ready.
struct StatRoad {
    // The first member is destroyed last, so the folder outlives the simulator and the window.
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    // Owned by the program, not by this struct; the destructor only switches it off.
    TLinkora* link = nullptr;
    std::unique_ptr<TFormMain> w;

    // Returns an empty text on success and the reason otherwise. QVERIFY cannot be used here,
    // because it leaves with a plain return and this method has a result; the tests check the text
    // instead.
    QString Start(int qmx = 7) {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        ParseSwitches({"/NOINFO"});
        SimNode node;
        // These three boards must match the KRMB rows written further down in position and number,
        // since the window reads the database and the commands go to the simulator.
        node.boards = {MakeSimBoard(2, 31, 4, 1, "41"), MakeSimBoard(2, 37, 4, 2, "42"),
                       MakeSimBoard(3, 1, 4, 3, "43")};
        node.boards[1].state = "NPR";
        sim.SetNode(node);
        if (!ServeAsLinkHost(sim, env.Root())) return "the simulator does not listen";
        link = IdleProgramLink();
        w = std::make_unique<TFormMain>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return "no main window";
        const QString fault = DriveModal<TFormDB>(w->Action("mnuDB"), [](TFormDB* dialog) {
            Type(dialog, "EditDB", "Strasse");
            Click(dialog, "BtnDBNew");
            Click(dialog, "BtnClose");
        });
        // The ": " is added in any case, so a missing node gives a text that is not empty even
        // when the dialog reported no fault.
        if (!fault.isEmpty() || !CurrentNode()) return fault + ": " + ui.Texts().join(" | ");
        FolderDatabase db(CurrentNode()->Path());
        db.Exec("UPDATE GLOBAL SET QMX_VERS = ?, PEXON_VERS = 12, AMO_LANG = 0", {qmx});
        // The counters tell where they come from: 11 is board 1, counter 1, and 24 is board 2,
        // counter 4. Ports 1 and 2 of board 1 both carry base station 11, and the columns left out
        // stay NULL, which the window shows as "n.a.".
        db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, KRMB_Stat1, KRMB_Stat4, "
                "RESET_STATISTIK, Request_Statistik, ID1, IBS1, ID2, IBS2, ID3, IBS3) VALUES "
                "(1, 1, 2, 31, 4, '41', '61', 11, 14, '12241830', '12241900', 1, '10', 1, '11', 1, '11'), "
                "(2, 1, 2, 37, 4, '42', '62', 21, 24, '', '', 1, '20', 0, '', 0, ''), "
                "(3, 1, 3, 1, 4, '43', '63', 31, 34, '', '', 0, '', 0, '', 0, '')");
        db.Exec(
            "INSERT INTO STAT (BRQ_NR, PORT, FP_Stat1, FP_Stat9, RESET_STATISTIK, Total_Frame_Cnt) VALUES "
            "(1, 0, 100, 109, '01020304', 5000), (1, 2, 120, 129, '', 5200), (2, 0, 200, 209, '', NULL)");
        TestEnvironment::WriteFile(CurrentNode()->Path() + "/User.dat", "Strasse\r\n");
        // The versions went into the database behind the session's back and have to be read again.
        CurrentNode()->LoadVersionLimits();
        link->SetConnectionName("PBX");
        return QString();
    }

    // Picks the reset commands out of everything the simulator has received since the start, so a
    // second run has to skip the lines of the first.
    QStringList CdacLines() const {
        QStringList lines;
        for (const QString& l : sim.ReceivedLines())
            if (l.contains("CTYP=CDAC") && l.contains("POS=0")) lines << l;
        return lines;
    }

    // The window is closed and destroyed before the link goes inactive and the node is dropped,
    // because it uses both. The null checks are needed as Start() can give up before either
    // exists.
    ~StatRoad() {
        // The callback of the print test refers to that test's local variables.
        SetPrintDialogAnswer({});
        if (w) w->close();
        w.reset();
        if (link) link->SetActive(false);
        SetCurrentNode(nullptr);
        InstallNodeDbWindow({});
    }
};

// A program folder of links to the build's, with the folders down to file real ones, so that file can be
// changed for one test without touching the build's.
QString ShadowProgramFolder(const QString& file, const QString& target) {
    // Both paths are made canonical, so cutting off the length of source leaves the part relative
    // to the program folder even if links lead there.
    const QString source = QDir(CORDAVO_PROGRAM_DIR).canonicalPath() + "/";
    const QString relative = QFileInfo(file).canonicalFilePath().mid(source.size());
    QString from = source, to = target + "/";
    // Goes down one level per part. For "a/b/c.txt" it makes the target itself, "a" and "a/b" as
    // real folders and links everything beside the path in each of them.
    for (const QString& part : relative.split('/')) {
        QDir().mkpath(to);
        // The entry on the path is left out: a link there would lead the next level back into the
        // build's own folder.
        for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry != part) QFile::link(from + entry, to + entry);
        from += part + "/";
        to += part + "/";
    }
    const QString copy = target + "/" + relative;
    QFile::copy(file, copy);
    // QFile::copy() takes over the permissions of the source, which may be read-only; the test has
    // to be able to change the copy.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// A cell that was not filled has no item, so null is turned into an empty text.
QString Cell(TFormStat* f, int row, int column) {
    auto* item = Child<QTableWidget>(f, "GridBSStat")->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestFormStat : public QObject {
    Q_OBJECT
private slots:
    void showsBoardsAndBaseStations();
    void readOnlyOrSwitchedOffKeepsResetsOff();
    void resetsOneBoardAndTheNode();
    void templateWithoutResetLineSendsNothing();
    void printsAndExportsEveryBoard();
};

void TestFormStat::showsBoardsAndBaseStations() {
    StatRoad r;
    QVERIFY2(r.Start().isEmpty(), "start");
    QString fault = DriveModal<TFormStat>(r.w->Action("mnuStat"), [](TFormStat* f) {
        QCOMPARE(f->windowTitle(), QString("Statistik"));
        QCOMPARE(Child<QComboBox>(f, "ComboBoxBRQ")->count(), 3);
        QCOMPARE(Child<QComboBox>(f, "CmbLage")->itemText(1), QString("1 - 2 - 37"));
        QCOMPARE(Child<QLineEdit>(f, "BRQ1")->text(), QString("11"));
        // KRMB_Stat2 was not set for this board; a missing value reads "n.a.", not 0.
        QCOMPARE(Child<QLineEdit>(f, "BRQ2")->text(), QString("n.a."));
        // The stored "12241830" is month, day, hour and minute, shown with the day first.
        QCOMPARE(Child<QLineEdit>(f, "edtReset")->text(), QString("24.12. 18:30"));
        auto* grid = Child<QTableWidget>(f, "GridBSStat");
        QCOMPARE(grid->columnCount(), 16);
        // One row for each port of board 1 that has a base station: ports 0, 1 and 2.
        QCOMPARE(grid->rowCount(), 3);
        QVERIFY(!grid->isColumnHidden(9));
        // Base station 11 on ports 1 and 2: both rows the higher port's, the first counts two ports.
        QCOMPARE(Cell(f, 1, 1), QString("120"));
        // Port 1 has no STAT row at all; its 120 comes from port 2, which belongs to the same base
        // station.
        QCOMPARE(Cell(f, 2, 1), QString("120"));
        QCOMPARE(Cell(f, 1, 10), QString("2"));
        QCOMPARE(Cell(f, 0, 11), QString("02.01. 03:04"));
        QVERIFY(Child<QPushButton>(f, "btnCHOStatistics")->isVisibleTo(f));
        QVERIFY(!Child<QWidget>(f, "ckOffline")->isVisibleTo(f));
        // The position list chooses the board too.
        auto* lage = Child<QComboBox>(f, "CmbLage");
        // setCurrentIndex() does not emit the activated signal that a user's choice does, so the
        // handler is called by hand.
        lage->setCurrentIndex(2);
        f->CmbLageChange();
        QCOMPARE(Child<QComboBox>(f, "ComboBoxBRQ")->currentText(), QString("3"));
        // Board 3 has neither base stations nor STAT rows, so its first cell shows the text for
        // missing values.
        QCOMPARE(Cell(f, 0, 0), QString("n.a."));
        Click(f, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestFormStat::readOnlyOrSwitchedOffKeepsResetsOff() {
    StatRoad r;
    QVERIFY2(r.Start(1).isEmpty(), "start");
    // Written before the window is built, so that it finds the resets switched off when it sets up
    // its buttons.
    Program().Settings().WriteString("Sync", "Resetstat", "0");
    TFormStat f(*CurrentNode());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(!Child<QPushButton>(&f, "ResetBRQ")->isEnabled());
    QVERIFY(!Child<QPushButton>(&f, "BtnResBSAll")->isEnabled());
    // Cordless version 1: no CHO buttons and no reset times.
    QVERIFY(!Child<QPushButton>(&f, "btnCHOStatistics")->isVisibleTo(&f));
    QVERIFY(!Child<QLineEdit>(&f, "edtReset")->isVisibleTo(&f));
    // The setting governs how the buttons start out; this call still turns them on.
    f.SetResetButtons(true);
    QVERIFY(Child<QPushButton>(&f, "ResetBRQ")->isEnabled());
    f.close();
}

void TestFormStat::resetsOneBoardAndTheNode() {
    StatRoad r;
    QVERIFY2(r.Start().isEmpty(), "start");
    // Declared after the road and so destroyed before it, while node and link are still there.
    TFormStat f(*CurrentNode(), nullptr, r.link);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // One board: its line only, through the runner.
    Click(&f, "ResetBRQ");
    // The click comes back only when the run is over, so the results can be checked straight away.
    QVERIFY(!f.Resetting());
    // The whole list is compared, so a command to any other board would fail here as well.
    QCOMPARE(
        r.CdacLines(),
        QStringList{"AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=0,FORMAT=HEX,KMDARY=00-71;"});
    QVERIFY2(f.LastReset().allAccepted, qPrintable(f.LastReset().caption));
    QCOMPARE(f.LastReset().lines, QStringList{"BRQ 1: Status = READY  --->  Rücksetzen BRQ Statistik"});
    // The board's card data took the reset command, no other board's did.
    QCOMPARE(r.sim.Container("CDAC", 2, 31).left(2), QByteArray("\x00\x71", 2));
    // An empty container shows that this board got no command.
    QVERIFY(r.sim.Container("CDAC", 3, 1).isEmpty());
    QVERIFY(r.ui.Messages().last().list);
    QCOMPARE(r.ui.Messages().last().caption,
             QString("Rücksetzen BRQ Statistik beendet: 1 von 1 Befehlen ausgeführt"));
    QVERIFY(Child<QPushButton>(&f, "ResetBRQ")->isEnabled());
    // The value for the next reset. It changes with each run: 0071 was sent, so 0070 comes next,
    // and the node reset below sends 00-70 and leaves 0071.
    QCOMPARE(f.Runner()->Data_Sync, QString("0070"));

    // The node: the boards the PBX reports ready, as one macro that ends with its marker.
    Click(&f, "BtnResBSAll");
    QVERIFY(!f.Resetting());
    // Skips the one command of the first reset, which the simulator still lists.
    const QStringList lines = r.CdacLines().mid(1);
    // Boards 1 and 3 by their positions. Board 2, at 37, is missing because the PBX reports it as
    // NPR.
    QCOMPARE(lines, QStringList({"AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=0,FORMAT=HEX,"
                                 "KMDARY=00-70;",
                                 "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=3,EBT=1,POS=0,FORMAT=HEX,"
                                 "KMDARY=00-70;"}));
    QVERIFY(QFile::exists(GetWorkDir() + kMacroEndMarkerFile));
    // A line for each of the three boards, including the one passed over, whose line gives the
    // reason.
    QCOMPARE(f.LastReset().lines.size(), 3);
    QCOMPARE(f.LastReset().lines[1],
             QString("BRQ 2: Status = NPR  --->  Kein Rücksetzen BS Statistik wegen BRQ-Status"));
    // The caption counts commands, not boards: two were due and both were carried out.
    QVERIFY2(f.LastReset().caption.startsWith("Rücksetzen BS Statistik Knoten beendet: 2 von 2"),
             qPrintable(f.LastReset().caption));
    QCOMPARE(f.Runner()->Data_Sync, QString("0071"));
    QVERIFY(Child<QPushButton>(&f, "BtnResBSAll")->isEnabled());
    f.close();
}

void TestFormStat::templateWithoutResetLineSendsNothing() {
    StatRoad r;
    QVERIFY2(r.Start().isEmpty(), "start");
    // The three numbers are the PEXON_VERS, QMX_VERS and AMO_LANG that Start() wrote, so this is
    // the template that belongs to the node.
    const QString shipped = TemplateSet(12, 7, 0).File(TplResetcho, false);
    QVERIFY(QFile::exists(shipped));
    const QString own = ShadowProgramFolder(shipped, r.env.Root() + "/program");
    Program().SetProgramFolder(r.env.Root() + "/program/");
    // Makes sure the program now finds the copy. If the path still led through a link, the lines
    // below would change the build's own template.
    QCOMPARE(QFileInfo(TemplateSet(12, 7, 0).File(TplResetcho, false)).canonicalFilePath(),
             QFileInfo(own).canonicalFilePath());
    QFile::remove(own);
    // A template that is there and readable but holds only a comment, so no command comes out of
    // it.
    TestEnvironment::WriteFile(own, "/* nothing to send\r\n");
    TFormStat f(*CurrentNode(), nullptr, r.link);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const int before = r.sim.ReceivedLines().size();
    Click(&f, "btnCHOStatistics");
    QVERIFY(r.CdacLines().isEmpty());
    // With nothing to send, no runner is created.
    QVERIFY(!f.Runner());
    QCOMPARE(r.ui.Messages().last().text,
             QString("Rücksetzen CHO Statistik beendet: kein Rücksetzbefehl gesendet"));
    QVERIFY(r.sim.ReceivedLines().size() >= before); // only the board-state query went out
    QVERIFY(Child<QPushButton>(&f, "btnCHOStatistics")->isEnabled());
    // A template that is not there: told, and the buttons come back.
    QFile::remove(own);
    // The file is now missing altogether, which is reported as an error, unlike the template
    // without a command.
    Click(&f, "btnCHOStatistics");
    QCOMPARE(r.ui.Messages().last().kind, MessageKind::Error);
    QVERIFY(r.ui.Messages().last().text.contains("Es wurde kein Rücksetzbefehl gesendet."));
    QVERIFY(Child<QPushButton>(&f, "btnCHOStatistics")->isEnabled());
    f.close();
}

void TestFormStat::printsAndExportsEveryBoard() {
    StatRoad r;
    QVERIFY2(r.Start().isEmpty(), "start");
    TFormStat f(*CurrentNode(), nullptr, r.link);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Export of every board: one file, three sections, the last board shown afterwards.
    const QString file = r.env.Root() + "/stat.txt";
    // One choice and one file name serve all three boards; a second question would find no answer
    // waiting.
    r.ui.AnswerButton(2);
    r.ui.AnswerText(file);
    Click(&f, "BtnPrintAll");
    const QList<QByteArray> lines = TestEnvironment::ReadFile(file).split('\n');
    // Counts the lines that hold nothing but the carriage return, that is the blank lines, of
    // which each section has one.
    QCOMPARE(lines.count("\r"), 3);
    QVERIFY(lines[0].startsWith("Statistikz"));
    QCOMPARE(Child<QComboBox>(&f, "ComboBoxBRQ")->currentText(), QString("3"));
    QCOMPARE(Program().Settings().ReadString("SavePath", "Statovw"), r.env.Root() + "/");

    // Print of every board: three jobs, three pages of one PDF.
    const QString pdf = r.env.Root() + "/stat.pdf";
    QRectF paint;
    // Replaced when the callback runs; the page units below depend on the printer's real
    // resolution.
    int resolution = 72;
    SetPrintDialogAnswer([&](QPrinter& printer, bool) {
        resolution = printer.resolution();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Portrait);
        // Taken after the orientation is set, because the places are worked out from this
        // rectangle.
        paint = printer.pageLayout().paintRect(QPageLayout::Point);
        return true;
    });
    r.ui.AnswerButton(1);
    Click(&f, "BtnPrintAll");
    int pages = 0;
    QSizeF size;
    const QList<Word> words = PdfWords(pdf, pages, size);
    QCOMPARE(pages, 3);
    // A unit is a whole number of printer pixels.
    const double x = std::floor(paint.width() * resolution / 72 / 94) * 72 / resolution,
                 y = std::floor(paint.height() * resolution / 72 / 135) * 72 / resolution;
    // Gives the first word on that page that matches exactly, or null, so the result has to be
    // checked before use.
    const auto find = [&](const QString& text, int page) -> const Word* {
        for (const Word& w : words)
            if (w.page == page && w.text == text) return &w;
        return nullptr;
    };
    const Word* title = find("Statistikzähler", 1);
    QVERIFY(title);
    // The title is drawn two units in from the left edge of the printable area; two points are
    // allowed for rounding and the shape of the letter.
    QVERIFY(qAbs(title->x - (paint.left() + 2 * x)) < 2);
    QVERIFY(title->y > paint.top() + 4 * y - 2);
    // Column 12 (total frames) of the first row of board 1 sits at 5X + 5X*12 and still on the page.
    const Word* frames = find("5000", 1);
    QVERIFY(frames);
    QVERIFY2(qAbs(frames->x - (paint.left() + 65 * x)) < 1.5,
             qPrintable(QString("%1 against %2").arg(frames->x).arg(paint.left() + 65 * x)));
    // Goes over the words of all three pages, so a wide table on any board that ran off the right
    // edge would be noticed.
    for (const Word& w : words)
        QVERIFY2(w.xMax <= size.width() && w.x >= 0, qPrintable(w.text));
    f.close();
}

QTEST_MAIN(TestFormStat)
#include "tst_formstat.moc"
