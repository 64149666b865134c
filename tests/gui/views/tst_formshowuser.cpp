// The subscriber overview window on a node built here: the grid and its frozen columns, the sort, the print
// choice, the printout to PDF checked by the poppler tools (pages, orientation, each word's page and place,
// ink only where header and rows belong), the selection, a print that fails, the list file and the
// spreadsheet through the save dialog, the jobs of one print in one PDF file, and the road from the main
// window.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/views/ListFile.h"
#include "gui/app/FormMain.h"
#include "gui/base/PagePrinter.h"
#include "gui/views/FormShowUser.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/PdfText.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"
#include "support/WindowSteps.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Starts with an empty USER table, so row counts and page breaks depend only on what a test adds.
// PIN_LAE = 4 is the PIN length that the grid and the printout cut to.
class OverviewNode : public StubNodeFixture {
public:
    OverviewNode() {
        FolderDatabase db(NodeDir());
        db.Exec("DELETE FROM USER");
        db.Exec("UPDATE GLOBAL SET QMX_VERS = 1, PIN_LAE = 4");
        TestEnvironment::WriteFile(NodeFile("User.dat"), "Knoten1\r\n");
    }
    // Subscribers from..from+n-1 on board 1; extra fields for the first.
    void AddMany(int n, int from = 1001, const QVariantMap& first = {}) {
        FolderDatabase db(NodeDir());
        // One transaction around all the inserts; the rows stay only because Commit() is reached
        // after the loop.
        Transaction t(db);
        for (int i = 0; i < n; ++i) {
            QStringList names{"Rufnummer", "KRMB", "Port", "Name"};
            // The port is the loop counter, so a second call starts again at port 0 of board 1.
            QVariantList values{QString::number(from + i), 1, i, "N"};
            if (i == 0)
                for (auto it = first.begin(); it != first.end(); ++it) {
                    // A field of the basic list is overwritten, another one is appended, so no
                    // column is named twice in the INSERT: "Name" replaces the "N", while "Dummy"
                    // becomes a fifth column.
                    const qsizetype at = names.indexOf(it.key());
                    if (at >= 0) {
                        values[at] = it.value();
                    } else {
                        names << it.key();
                        values << it.value();
                    }
                }
            // Column names cannot be bound and go into the text; the values are bound. Five names
            // give "?, ?, ?, ?, ?", and names and values must stay equally long.
            db.Exec(QString("INSERT INTO USER (%1) VALUES (%2)")
                        .arg(names.join(", "), QStringList(QList<QString>(names.size(), "?")).join(", ")),
                    values);
        }
        t.Commit();
    }
};

} // namespace

// Qt runs init() before and cleanup() after each test slot, so each test has a fresh node and an
// empty answer queue. The window is left to Open(), because rows and versions have to be set
// before it reads the node.
class TestFormShowUser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridColumnsAndSort();
    void printsPagesToPdf();
    void printsTheSelectedSubscribers();
    void olderBuildPrintsLandscape();
    void cancelDoesNothing();
    void failedPrintLetsTheWindowClose();
    void writesListFileAndSpreadsheet();
    void jobsOfOnePrintGoIntoOneFile();
    void roadFromTheMainWindow();

private:
    void Open();
    // Answers the print dialog with a PDF file; portrait or landscape as given, the selection when asked.
    void PrintTo(const QString& file, bool selection = false, bool landscape = false);
    Pdf PrintPdf(bool selection = false);

    // The order matters: members are destroyed from the last to the first, so the window goes
    // before the answers and the node it works on.
    std::unique_ptr<OverviewNode> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormShowUser> window_;
    QRectF paint_; // the paint rectangle of the last print, in points
};

void TestFormShowUser::init() {
    node_ = std::make_unique<OverviewNode>();
    ui_ = std::make_unique<ScriptedUserInterface>();
}

// The print callback goes first, as it holds this object's address. The window follows before the
// node, whose session it was opened with. Resetting a pointer that a test has already emptied does
// no harm.
void TestFormShowUser::cleanup() {
    SetPrintDialogAnswer({});
    window_.reset();
    ui_.reset();
    node_.reset();
}

void TestFormShowUser::Open() {
    window_ = std::make_unique<TFormShowUser>();
    window_->OpenNode(node_->Session());
    window_->show();
    // A failure here leaves only Open(); the calling test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestFormShowUser::PrintTo(const QString& file, bool selection, bool landscape) {
    // The arguments are copied because the callback runs later, when BtnPrint is clicked and
    // PrintTo() has long returned.
    SetPrintDialogAnswer([=, this](QPrinter& printer, bool allowSelection) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The selection is set only if the caller of the dialog offers it.
        if (selection && allowSelection) printer.setPrintRange(QPrinter::Selection);
        // Read after the orientation is set, since turning the page changes the rectangle.
        paint_ = printer.pageLayout().paintRect(QPageLayout::Point);
        return true;
    });
}

// Does the whole round of one print: file name, answer, click, reading back. The answer has to be
// queued before the click, which asks for it.
Pdf TestFormShowUser::PrintPdf(bool selection) {
    const QString file = node_->Env().Root() + "/out.pdf";
    // Tests print to this name more than once; without the removal, a print that writes nothing
    // would be judged by the pages of the one before.
    QFile::remove(file);
    PrintTo(file, selection);
    ui_->AnswerButton(1); // the printer
    Click(window_.get(), "BtnPrint");
    return ReadPdf(file);
}

void TestFormShowUser::gridColumnsAndSort() {
    node_->AddMany(3, 3001, {{"Pexon_PIN", "123456"}});
    // Without a call number this subscriber is left out at first: the table holds four rows, the
    // grid shows three.
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port) VALUES ('', 0, 1)");
    Open();
    auto* grid = Child<QTableView>(window_.get(), "Grid");
    QCOMPARE(grid->model()->columnCount(), 27);
    QCOMPARE(grid->model()->rowCount(), 3);
    // The last PIN_LAE digits are shown: "123456" cut to 4 gives "3456".
    QCOMPARE(grid->model()->index(0, 8).data().toString(), QString("3456"));
    QCOMPARE(grid->columnWidth(6), 120);
    // Running number and call number stay in view.
    auto* frozen = Child<QTableView>(window_.get(), "GridFixedColumns");
    QVERIFY(frozen->isVisible());
    QVERIFY(!frozen->isColumnHidden(1));
    QVERIFY(frozen->isColumnHidden(2));
    // Exactly the widths of the two columns that stay, 40 and 62; anything wider would cover part
    // of the scrolling grid.
    QCOMPARE(frozen->width(), 40 + 62);
    // Enter runs the sort once a sort is chosen; the subscriber without a call number shows after it.
    QVERIFY(Choose(window_.get(), "cbxSort", "KRMB/Port"));
    QVERIFY(Child<QPushButton>(window_.get(), "BtnSort")->isDefault());
    Click(window_.get(), "BtnSort");
    QCOMPARE(grid->model()->rowCount(), 4);
    // By board and port, the row on board 0 comes ahead of those on board 1, so the empty call
    // number is first.
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());
    // After the sort, Enter belongs to the OK button again.
    QVERIFY(Child<QPushButton>(window_.get(), "BtnOK")->isDefault());
    QCOMPARE(Child<QComboBox>(window_.get(), "cbxSort")->count(), 8);
}

void TestFormShowUser::printsPagesToPdf() {
    // A page holds 35 subscribers, so 70 fill exactly two: 1001 to 1035 and 1036 to 1070.
    node_->AddMany(70, 1001,
                   {{"Name", QString(30, 'n')}, {"Pexon_PIN", "123456"}, {"Eco_PPSC", 4}, {"Dummy", 1}});
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = 2");
    Open();
    Pdf pdf = PrintPdf();
    QCOMPARE(pdf.pages, 2);
    QVERIFY(!window_->Printing());
    QVERIFY(pdf.height > pdf.width);
    QVERIFY(pdf.HasRun(1, {"Übersicht:", "Teilnehmer", "(Seite", "1", "von", "2)"}));
    QVERIFY(pdf.On(2).contains("1070"));
    // The dummy is printed with its name cut to 22 characters, its PIN to PIN_LAE and its Eco text.
    QVERIFY(pdf.On(1).contains("1001"));
    QVERIFY(pdf.Find(QString(22, 'n')));
    // Together with the line above this fixes the cut: 22 characters are found, a run of 23 is
    // not.
    QVERIFY(!pdf.Find(QString(23, 'n')));
    // The PEX-PIN column starts where an 8-digit QMX-PIN at 8 points ends, so the two may touch.
    QVERIFY(std::any_of(pdf.words.begin(), pdf.words.end(),
                        [](const PdfWord& w) { return w.text.endsWith("3456"); }));
    // The full six digits must not appear anywhere, not even joined to the text of the column
    // before.
    QVERIFY(std::none_of(pdf.words.begin(), pdf.words.end(),
                         [](const PdfWord& w) { return w.text.contains("123456"); }));
    QVERIFY(pdf.Find("succ."));
    // Places in page units: the paint rectangle divided into 135 columns and 94 lines.
    const double cu = int(paint_.width() * 1200 / 72 / 135) * 72.0 / 1200;
    // The unit is cut to whole pixels at 1200 per inch, as the drawing does it. A height of 800
    // points is 13333 pixels; divided by 94 that gives 141, which is 8.46 points.
    const double lu = int(paint_.height() * 1200 / 72 / 94) * 72.0 / 1200;
    const PdfWord* title = pdf.Find("Übersicht:");
    const PdfWord* port = pdf.Find("0-S");
    QVERIFY(title && port);
    QVERIFY(std::abs((title->x - paint_.left()) / cu - 8) < 0.3);
    // The title starts at column 8 and the port column at 30, each within a third of a column.
    QVERIFY(std::abs((port->x - paint_.left()) / cu - 30) < 0.3);
    QVERIFY(std::abs((port->y - title->y) / lu - 8) < 1.0);
    const PdfWord* last = nullptr;
    for (const PdfWord& w : pdf.words)
        if (w.text == "1035") last = &w;
    QCOMPARE(last->page, 1);
    // Each subscriber takes two lines: from 1001 to 1035 there are 34 steps, so 68 lines.
    QVERIFY(std::abs((last->y - port->y) / lu - 68) < 0.3);

    // One more row: a third page holding one row; its ink lies between the title and that row.
    node_->AddMany(1, 1071);
    // The window is already open; the sort reads the subscribers again and brings in the new one.
    Click(window_.get(), "BtnSort");
    pdf = PrintPdf();
    // 35, 35 and 1: the page count has to be rounded up.
    QCOMPARE(pdf.pages, 3);
    QVERIFY(pdf.HasRun(3, {"Übersicht:", "Teilnehmer", "(Seite", "3", "von", "3)"}));
    const QList<int> ink = InkRows(node_->Env().Root() + "/out.pdf", 3);
    QVERIFY(!ink.isEmpty());
    const double top = paint_.top() + 8 * lu, rowBottom = paint_.top() + 18 * lu;
    QVERIFY2(ink.first() >= top - 2 && ink.first() <= top + lu, qPrintable(QString::number(ink.first())));
    QVERIFY2(ink.last() <= rowBottom && ink.last() > paint_.top() + 16 * lu,
             qPrintable(QString::number(ink.last())));
}

void TestFormShowUser::printsTheSelectedSubscribers() {
    // This one has no row in the grid, where row 2 is 1003, although the full printout includes
    // such entries. Taking grid row numbers as places in the print list would therefore be off by
    // one.
    node_->AddMany(1, 1000, {{"Dummy", 1}}); // ahead of the selection
    node_->AddMany(6);
    Open();
    auto* grid = Child<QTableView>(window_.get(), "Grid");
    // Only column 0 is named; the Rows flag widens the selection to whole rows 2 to 4.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(2, 0), grid->model()->index(4, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const Pdf pdf = PrintPdf(true);
    QCOMPARE(pdf.pages, 1);
    QStringList numbers;
    // The pattern also matches 1000, so the comparison below would notice it if it were printed.
    for (const PdfWord& w : pdf.words)
        if (QRegularExpression("^10\\d\\d$").match(w.text).hasMatch()) numbers << w.text;
    QCOMPARE(numbers, QStringList({"1003", "1004", "1005"}));
}

void TestFormShowUser::olderBuildPrintsLandscape() {
    node_->AddMany(2);
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = 5");
    // Must be in force before Open(), so that the window is built for this profile.
    ProgramScope older(BuildProfile::OlderBuild()); // the older generation's program
    Open();
    QCOMPARE(window_->width(), 842);
    QCOMPARE(Child<QTableView>(window_.get(), "Grid")->model()->columnCount(), 31);
    // PrintPdf() asks for portrait, yet the page comes out landscape: the print job sets its own
    // orientation.
    const Pdf pdf = PrintPdf(); // the printer stands in portrait
    // Destroyed here, while the older profile is still in force; cleanup() runs only after the
    // scope has ended.
    window_.reset();
    QCOMPARE(pdf.pages, 1);
    QVERIFY(pdf.width > pdf.height);
    QVERIFY(pdf.Find("ST-PIN/Reg.Ty."));
    QVERIFY(!pdf.Find("Eco"));
}

void TestFormShowUser::cancelDoesNothing() {
    node_->AddMany(2);
    Open();
    const QString file = node_->Env().Root() + "/out.pdf";
    // A print that went ahead in spite of the cancel would leave this file behind.
    PrintTo(file);
    ui_->AnswerButton(3);
    Click(window_.get(), "BtnPrint");
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(ui_->Messages().size(), 1); // the choice
    // The queued answer was used, so the choice really came up and was cancelled.
    QCOMPARE(ui_->PendingAnswers(), 0);
}

void TestFormShowUser::failedPrintLetsTheWindowClose() {
    node_->AddMany(2);
    Open();
    // The folder does not exist, so the printer cannot open its output file.
    PrintTo(node_->Env().Root() + "/missing/folder/out.pdf");
    ui_->AnswerButton(1);
    Click(window_.get(), "BtnPrint");
    QVERIFY(!window_->Printing());
    QVERIFY(ui_->Texts().contains("Der Druck konnte nicht gestartet werden."));
    // Either outcome will do: the status window is gone, or it is still there but hidden.
    QVERIFY(!window_->findChild<QDialog*>("TFormPrintStatus", Qt::FindDirectChildrenOnly) ||
            !window_->findChild<QDialog*>("TFormPrintStatus")->isVisible());
    Click(window_.get(), "BtnOK");
    QVERIFY(!window_->isVisible());
}

void TestFormShowUser::writesListFileAndSpreadsheet() {
    // The name holds the separator, quotes and an umlaut, so one row checks the quoting, the
    // doubled quotes and the single-byte encoding, where the umlaut becomes E4.
    node_->AddMany(2, 1001, {{"Name", QString::fromUtf8("Jäger; \"Hof\"")}, {"Pexon_PIN", "123456"}});
    Open();
    const QString list = node_->Env().Root() + "/lists/users.txt";
    QDir().mkpath(QFileInfo(list).absolutePath());
    ui_->AnswerButton(2); // the list file
    ui_->AnswerText(list);
    Click(window_.get(), "BtnPrint");
    QCOMPARE(ui_->PendingAnswers(), 0);
    const QByteArray bytes = TestEnvironment::ReadFile(list);
    const QList<QByteArray> lines = bytes.split('\n');
    // The header and two subscribers; the fourth piece is the empty rest after the last line feed.
    QCOMPARE(lines.size(), 4); // three lines ended by CR LF
    QVERIFY(lines[0].startsWith("Rufnr;Name;KRMB;Port;"));
    // The list file carries the whole PIN "123456", while the grid and the printout cut it to 4
    // digits.
    QVERIFY(lines[1].startsWith("1001;\"J\xe4ger; \"\"Hof\"\"\";1;0-S;00000000;123456;SMT;"));
    QVERIFY(lines[1].endsWith("\r"));
    // Neither group nor others may read the file, because it holds full PINs.
    QCOMPARE(QFileInfo(list).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(Program().Settings().ReadString("SavePath", "Usersovw"), QFileInfo(list).absolutePath() + "/");

    const QString xls = node_->Env().Root() + "/Subscribers_Overview.xls";
    ui_->AnswerText(xls);
    Click(window_.get(), "BtnExportCsv");
    const QByteArray sheet = TestEnvironment::ReadFile(xls);
    QCOMPARE(sheet, SpreadsheetBytes(window_->GridTexts()));
    QVERIFY(sheet.contains("J\xe4ger"));
    // Row 0 of GridTexts() is the header, so row 1 is the first subscriber.
    QCOMPARE(window_->GridTexts().value(1).value(6), QString::fromUtf8("Jäger; \"Hof\""));
    QCOMPARE(QFileInfo(xls).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestFormShowUser::jobsOfOnePrintGoIntoOneFile() {
    const QString file = node_->Env().Root() + "/two.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    {
        // Lives in its own block, so the drawer is gone before the file is read.
        QtPageDrawer drawer(printer);
        const PrintJob job{"two", {135, 94}, PageOrientation::AsPrinter};
        // Returns a drawing function that keeps its own copy of the text, since it is run after
        // this call has returned.
        const auto page = [](const QString& text) {
            return [text](PageDrawer& d) {
                d.Text(10, 10, text, PageFont::Body());
                d.Line(0, 20, 135, 20, 2);
            };
        };
        QVERIFY(RunPrintJob(drawer, job, page("first")));
        QVERIFY(RunPrintJob(drawer, job, page("second")));
        QVERIFY(drawer.CharUnit() > 0);
        // Ends the output for both jobs; the file is complete only from here on.
        QVERIFY(drawer.Finish());
    }
    const Pdf pdf = ReadPdf(file);
    QCOMPARE(pdf.pages, 2);
    // The exact word lists show that the second job begins on a new page and that nothing of it
    // lands on the first.
    QCOMPARE(pdf.On(1), QStringList{"first"});
    QCOMPARE(pdf.On(2), QStringList{"second"});
}

void TestFormShowUser::roadFromTheMainWindow() {
    node_.reset(); // the road makes its own node through the windows
    TestEnvironment env;
    PrepareRoadProgram();
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + ui_->Texts().join(" | ")));
    const QString pdf = env.Root() + "/road.pdf";
    const QString list = env.Root() + "/road.txt";
    const QString xls = env.Root() + "/road.xls";
    // Set before the window opens, since the print is started from inside its modal run.
    PrintTo(pdf);
    fault = DriveModal<TFormShowUser>(w.Action("mnuViewUser"), [&](TFormShowUser* view) {
        const QList<QStringList> grid = view->GridTexts();
        QStringList numbers;
        // The header row is collected too; that does no harm, as the numbers are only looked up. A
        // short row gives an empty text.
        for (const QStringList& row : grid)
            numbers << row.value(1);
        for (int n = 3001; n <= 3020; ++n)
            QVERIFY(numbers.contains(QString::number(n)));
        QVERIFY(Choose(view, "cbxSort", "KRMB/Port"));
        Click(view, "BtnSort");
        // The queue is shared by every question, so each answer is added just ahead of the click
        // that uses it.
        ui_->AnswerButton(1);
        Click(view, "BtnPrint");
        ui_->AnswerButton(2);
        ui_->AnswerText(list);
        Click(view, "BtnPrint");
        ui_->AnswerText(xls);
        Click(view, "BtnExportCsv");
        Click(view, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + ui_->Texts().join(" | ")));
    QCOMPARE(ReadPdf(pdf).pages, 1);
    QVERIFY(StubNode::Lines(list).size() >= 21); // the header and at least the 20 subscribers
    QVERIFY(QFileInfo(xls).size() > 16);
    QVERIFY(w.Button("BtnShowUser")->isEnabled());
}

QTEST_MAIN(TestFormShowUser)
#include "tst_formshowuser.moc"
