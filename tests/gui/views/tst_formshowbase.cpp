// The board overview window on a node built here: its panels, grid and shelf-node grid, a read-only node
// left unwritten, the printout to PDF read back by the poppler tools (pages, orientation in both programs,
// every word inside its page), the list file through the save dialog, and the road from the main window.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormMain.h"
#include "gui/base/PagePrinter.h"
#include "gui/views/FormShowBase.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/PdfText.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"
#include "support/WindowSteps.h"

#include <QGroupBox>
#include <QPrinter>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A stub node emptied of its subscribers and boards, so that the counts and rows a test expects
// come from what it adds itself.
class BoardNode : public StubNodeFixture {
public:
    explicit BoardNode(const BuildProfile& profile = BuildProfile::NewerBuild()) : StubNodeFixture(profile) {
        FolderDatabase db(NodeDir());
        db.Exec("DELETE FROM USER");
        db.Exec("DELETE FROM KRMB");
        // 305419896 is 12345678 in hexadecimal, which makes both forms on the panel easy to
        // recognise.
        db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, DECT_SYS = '305419896', AMO_LANG = 0, SOFTKEY = 0");
        // The printout shows this name in quotes in its heading.
        TestEnvironment::WriteFile(NodeFile("User.dat"), "Knoten1\r\n");
    }
    // Adds boards 1 to n in one transaction. Numbering restarts at 1 on each call, so a test that
    // wants a second set deletes the first. Board 1 gets slot 3 and prefix 21; the prefix repeats
    // every ten boards, so board 11 has 21 as well. Odd boards have a loadware version, even ones
    // NULL.
    void Boards(int n) {
        FolderDatabase db(NodeDir());
        Transaction t(db);
        for (int i = 1; i <= n; ++i)
            db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, VV_Anz, Comm_Anz, "
                    "Daten_VLV_Anz, LOADWARE_VERS, BRQ_OWN_NODE_ID) VALUES (?, 1, 2, ?, 4, ?, '9', 10, 216, "
                    "105, ?, '1')",
                    {i, i + 2, QString::number(20 + i % 10), i % 2 ? QVariant("V7R3.12") : QVariant()});
        t.Commit();
    }
};

// Every word of the PDF lies within its page.
QString WordOutside(const Pdf& pdf) {
    // Returns the first word whose position is off the page, with its place for the failure text.
    // A position exactly on the edge counts as inside. A PDF without words gives an empty result
    // too, so the callers also look for particular words.
    for (const PdfWord& w : pdf.words)
        if (w.x < 0 || w.y < 0 || w.x > pdf.width || w.y > pdf.height)
            return QString("%1 at %2,%3 on page %4").arg(w.text).arg(w.x).arg(w.y).arg(w.page);
    return QString();
}

} // namespace

class TestFormShowBase : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and cleanup() after it, so answers and texts do
    // not carry over.
    void init() { ui_ = std::make_unique<ScriptedUserInterface>(); }
    void cleanup();
    void panelsAndGrid();
    void readOnlyNodeIsNotWritten();
    void printsPortraitAndLandscape();
    void olderBuildPrintsPortrait();
    void listFileStartsInTheWorkingDirectory();
    void roadFromTheMainWindow();

private:
    void Open(BoardNode& node);
    Pdf Print(BoardNode& node, bool landscape);

    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormShowBase> window_;
};

// Runs after a failed test as well. The print answer is set for the whole program and has to be
// taken back; the window goes before the user interface it puts its questions to.
void TestFormShowBase::cleanup() {
    SetPrintDialogAnswer({});
    window_.reset();
    ui_.reset();
}

// Whoever opens a second time resets window_ first: the assignment alone would build the new
// window while the old one still exists. The QVERIFY here ends this helper, not the calling test.
void TestFormShowBase::Open(BoardNode& node) {
    window_ = std::make_unique<TFormShowBase>();
    window_->OpenNode(node.Session());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Prints through the button of the open window and reads the result back. The orientation is what
// the printer is set to beforehand; the window may still choose another, as the older build does.
Pdf TestFormShowBase::Print(BoardNode& node, bool landscape) {
    const QString file = node.Env().Root() + "/out.pdf";
    // Without this a print that fails would be hidden by the PDF of an earlier call.
    QFile::remove(file);
    // The lambda copies the path and the orientation, because it stays installed after this
    // function has returned. Returning true stands for a confirmed print dialog.
    SetPrintDialogAnswer([=](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return true;
    });
    // The question comes up during the click, so its answer has to be queued before it.
    ui_->AnswerButton(1); // the printer
    Click(window_.get(), "BtnPrint");
    return ReadPdf(file);
}

void TestFormShowBase::panelsAndGrid() {
    BoardNode node;
    node.Boards(3);
    // Both subscribers count on the panel, which expects 2. The row of board 1 expects 1, so the
    // one with a NULL status is left out there.
    node.Exec("INSERT INTO USER (Rufnummer, KRMB, Status) VALUES ('2001', 1, 1), ('2002', 1, NULL)");
    node.Session().JT6100Enabled = true;
    node.Exec("DELETE FROM BRQNode");
    node.Exec("INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf) VALUES (1, 'Halle', 1)");
    Open(node);
    // Nine digits in the table, filled up to ten with a leading zero.
    QCOMPARE(window_->PanelValue("ValDectDec"), QString("0305419896"));
    QCOMPARE(window_->PanelValue("ValDectHex"), QString("12345678"));
    QCOMPARE(window_->PanelValue("ValAmoLanguage"), QString("deutsch"));
    QCOMPARE(window_->PanelValue("ValSoftkey"), QString("links"));
    QCOMPARE(window_->PanelValue("ValBoardCount"), QString("3"));
    QCOMPARE(window_->PanelValue("ValSubscriberCount"), QString("2"));
    QVERIFY(Child<QWidget>(window_.get(), "Panel6")->isEnabled());
    const QList<QStringList> grid = window_->GridTexts();
    // The caption row and three boards.
    QCOMPARE(grid.size(), 4);
    QCOMPARE(grid[0].value(3), QString("Knoten-Nr."));
    // Board 1 traced: 1-2-3 is LTG, LTU and slot; prefix 21 gives 2100 - 2123; prefix 9 with ten
    // numbers starting at 24 gives 924 - 933. The 105 stored in Daten_VLV_Anz appears as 5.
    QCOMPARE(grid[1], QStringList({"1", "1-2-3", "BRQ24", "1", "", "2100 - 2123", "924 - 933", "924", "1",
                                   "216", "5", "V7R3.12"}));
    auto* table = Child<QTableWidget>(window_.get(), "Grid");
    // The last column has no width and holds the current cell, which keeps the selection out of
    // sight.
    QCOMPARE(table->columnWidth(table->columnCount() - 1), 0);
    QCOMPARE(table->currentColumn(), table->columnCount() - 1); // nothing looks selected
    QVERIFY(Child<QGroupBox>(window_.get(), "GrpExtNodes")->isVisible());
    QCOMPARE(window_->ShelfGridTexts().value(1), QStringList({"1", "Ja", "Halle"}));

    // Below QMX_VERS 2 and without node identification: fewer columns, the extended panel disabled.
    window_.reset();
    // The window reads the node when it is opened, so the change is made between closing and
    // reopening it.
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 1");
    node.Session().JT6100Enabled = false;
    Open(node);
    QCOMPARE(window_->GridTexts()[0].size(), 9);
    QVERIFY(!Child<QWidget>(window_.get(), "Panel6")->isEnabled());
    QVERIFY(!Child<QGroupBox>(window_.get(), "GrpExtNodes")->isVisible());
}

void TestFormShowBase::readOnlyNodeIsNotWritten() {
    BoardNode node;
    node.Boards(2);
    // Both tables are missing on purpose: opening the window would normally create them, which a
    // read-only node must not allow.
    node.Exec("DROP TABLE BRQNode");
    node.Exec("DROP TABLE BS");
    node.Session().JT6100Enabled = true;
    node.Session().SetReadOnly(true);
    Open(node);
    // The missing tables must not lead to an error message either; the window shows what it can.
    QVERIFY2(!ui_->Texts().join(" | ").contains("Datenbankfehler"), qPrintable(ui_->Texts().join(" | ")));
    QCOMPARE(window_->GridTexts().size(), 3);
    QCOMPARE(window_->ShelfGridTexts().size(), 2); // the caption and one empty row
    // Looks into the node folder through a database object of its own, independent of the session.
    QVERIFY(!FolderDatabase(node.NodeDir()).TableExists("BRQNode"));
    // A node that may be written gets its missing tables.
    window_.reset();
    node.Session().SetReadOnly(false);
    // Needed before reopening, since the missing tables are made from the empty ones in the
    // program folder.
    Program().SetProgramFolder(CORDAVO_PROGRAM_DIR "/"); // the empty tables
    Open(node);
    QVERIFY2(!ui_->Texts().join(" | ").contains("Datenbankfehler"), qPrintable(ui_->Texts().join(" | ")));
    QVERIFY(FolderDatabase(node.NodeDir()).TableExists("BRQNode"));
    QVERIFY(FolderDatabase(node.NodeDir()).TableExists("BS"));
}

void TestFormShowBase::printsPortraitAndLandscape() {
    BoardNode node;
    // A version below 2 gives the narrower table, which is printed in portrait here.
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 1");
    node.Boards(40);
    Open(node);
    Pdf pdf = Print(node, false);
    QVERIFY(!window_->Printing());
    // 40 boards do not fit on one page. The checks below expect page number, title and column
    // captions on the second page too.
    QCOMPARE(pdf.pages, 2);
    QVERIFY(pdf.height > pdf.width);
    QVERIFY(pdf.HasRun(1, {"Seite", "1"}));
    QVERIFY(pdf.HasRun(2, {"Seite", "2"}));
    QVERIFY(pdf.HasRun(2, {"Übersicht:", "Baugruppen"}));
    QVERIFY(pdf.On(2).contains("Rufnummern-"));
    QVERIFY(pdf.On(1).contains("N.A"));
    QVERIFY(pdf.On(1).contains("\"Knoten1\""));
    QVERIFY2(WordOutside(pdf).isEmpty(), qPrintable(WordOutside(pdf)));

    // 60 boards on a printer standing in landscape: the landscape layout, every row on its page.
    window_.reset();
    // Boards() starts at 1 again, so the 40 earlier rows have to go first.
    node.Exec("DELETE FROM KRMB");
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 7");
    node.Boards(60);
    Open(node);
    pdf = Print(node, true);
    QVERIFY(pdf.width > pdf.height);
    QVERIFY(pdf.pages >= 2);
    // The number of the last board on the last page shows that the rows were printed to the end.
    QVERIFY(pdf.On(pdf.pages).contains("60"));
    // This column belongs to the landscape layout; the older build's portrait printout is checked
    // for not having it.
    QVERIFY(pdf.On(1).contains("LW"));
    QVERIFY2(WordOutside(pdf).isEmpty(), qPrintable(WordOutside(pdf)));
    // The ink of each page ends above its bottom margin.
    for (int page = 1; page <= pdf.pages; ++page) {
        // Words alone would miss lines and frames. This looks at the rendered page, where the last
        // entry is the lowest row with ink.
        const QList<int> ink = InkRows(node.Env().Root() + "/out.pdf", page);
        QVERIFY(!ink.isEmpty() && ink.last() < pdf.height);
    }
}

void TestFormShowBase::olderBuildPrintsPortrait() {
    BoardNode node(BuildProfile::OlderBuild());
    node.Boards(5);
    Open(node);
    QVERIFY(window_->GridTexts()[0].contains("Loadware Version")); // the window keeps its column
    // Landscape is requested on purpose: the older build has to turn the page to portrait whatever
    // the printer is set to.
    const Pdf pdf = Print(node, true);                             // the printer stands in landscape
    QCOMPARE(pdf.pages, 1);
    QVERIFY(pdf.height > pdf.width);
    // The loadware column is dropped with its values, while the DVLV column stays.
    QVERIFY(!pdf.On(1).contains("LW"));
    QVERIFY(!pdf.On(1).contains("V7R3.12"));
    QVERIFY(pdf.On(1).contains("DVLV"));
    QVERIFY2(WordOutside(pdf).isEmpty(), qPrintable(WordOutside(pdf)));
}

void TestFormShowBase::listFileStartsInTheWorkingDirectory() {
    BoardNode node;
    node.Boards(2);
    // A folder left by an earlier save. The first dialog must still start there; afterwards the
    // setting holds the working directory.
    Program().Settings().WriteString("SavePath", "Baseovw", node.Env().Root() + "/elsewhere/");
    Open(node);
    const QString list = node.Env().Root() + "/lists/boards.txt";
    // The target folder has to exist before the list can be written into it.
    QDir().mkpath(QFileInfo(list).absolutePath());
    // Two questions follow one click: first where to print, then the file name.
    ui_->AnswerButton(2); // the list file
    ui_->AnswerText(list);
    Click(window_.get(), "BtnPrint");
    QCOMPARE(ui_->PendingAnswers(), 0);
    QCOMPARE(ui_->FileRequests().value(0).directory, node.Env().Root() + "/elsewhere/");
    QCOMPARE(Program().Settings().ReadString("SavePath", "Baseovw"), GetWorkingDir());
    const QStringList lines = StubNode::Lines(list);
    // One caption line and two boards. Equal field counts in the next check keep the captions
    // above their values.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].split(';').size(), lines[1].split(';').size());
    QVERIFY(lines[0].endsWith(";Anz.Daten-VLV;LW Vers."));
    // The list names the whole hundred, 2100 - 2199, where the grid ends at 2123. The 0 after 924
    // fits a board without subscribers.
    QVERIFY(lines[1].startsWith("1;1;2;3;;2100 - 2199;924 - 933;924;0;216;5;V7R3.12"));
    // The mask picks out the read rights of group and others; an empty result means that neither
    // may read the list.
    QCOMPARE(QFileInfo(list).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The next list file's dialog starts in the working directory.
    ui_->AnswerButton(2);
    // The false cancels the dialog. Its request is recorded all the same, so the starting folder
    // can be read as entry 1.
    ui_->AnswerText(QString(), false);
    Click(window_.get(), "BtnPrint");
    QCOMPARE(ui_->FileRequests().value(1).directory, GetWorkingDir());
}

// The same window reached as a user would, through the main window's button. The environment is
// declared before the main window and therefore outlives it.
void TestFormShowBase::roadFromTheMainWindow() {
    TestEnvironment env;
    PrepareRoadProgram();
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + ui_->Texts().join(" | ")));
    const QString pdf = env.Root() + "/road.pdf";
    const QString list = env.Root() + "/road.txt";
    // No orientation is set here, unlike in Print(), so the page check further down does not ask
    // for one.
    SetPrintDialogAnswer([=](QPrinter& printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QVERIFY(w.Button("BtnShowBRQ")->isEnabled());
    fault =
        DriveModal<TFormShowBase>([&] { w.Button("BtnShowBRQ")->click(); },
                                  [&](TFormShowBase* view) {
                                      const QList<QStringList> grid = view->GridTexts();
                                      QCOMPARE(grid.size(), 2);
                                      QCOMPARE(grid[1].value(0), QString("1"));
                                      // The road node brings its own subscribers; a lower bound is
                                      // enough to show that they are counted.
                                      QCOMPARE(view->PanelValue("ValSubscriberCount").toInt() >= 20, true);
                                      // Each click on the print button takes its own answer: 1 for
                                      // the printer, then 2 with a path for the list file.
                                      ui_->AnswerButton(1);
                                      Click(view, "BtnPrint");
                                      ui_->AnswerButton(2);
                                      ui_->AnswerText(list);
                                      Click(view, "BtnPrint");
                                      Click(view, "BtnOK");
                                  });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + ui_->Texts().join(" | ")));
    // Read after the view has closed. One board fits on one page, and the list has a caption line
    // and one row.
    QCOMPARE(ReadPdf(pdf).pages, 1);
    QVERIFY(ReadPdf(pdf).HasRun(1, {"Übersicht:", "Baugruppen"}));
    QCOMPARE(StubNode::Lines(list).size(), 2);
}

QTEST_MAIN(TestFormShowBase)
#include "tst_formshowbase.moc"
