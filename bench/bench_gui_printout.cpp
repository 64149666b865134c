// The overviews' printouts to PDF through the windows' page drawer, each beside a plain QPainter loop that
// draws the same texts and lines in the same fonts at the same places, timed in turn in the same run: the
// subscriber overview of 10,000 subscribers and the board overview of 511 boards. Limit: 1.5x.
#include "BenchRatio.h"
#include "BoardOverviewNode.h"
#include "OverviewNode.h"
#include "core/views/BoardOverview.h"
#include "gui/base/PagePrinter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

using namespace cordavo;
using namespace cordavo::bench;

namespace {

constexpr int kRows = 10000;
constexpr int kBoards = 511;
// Each side is timed three times, in turn with the other.
constexpr int kPairs = 3;

void ToPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// The printout through the windows' drawer, and the plain loop over the steps it recorded.
bool CheckPrintout(const char* what, const QString& file, const PrintJob& job,
                   const std::function<void(PageDrawer&)>& layout) {
    // This first run of the layout is outside both clocks. It only collects the steps that the
    // plain loop replays, so the layout must draw the same things every time it is called.
    RecordingPageDrawer recorded;
    RunPrintJob(recorded, job, layout);
    return CheckInTurn(what,
                       TimeInTurn(
                           [&](std::string& error) {
                               // Setting up the printer and closing the document lie inside the
                               // clock on both sides, so the ratio covers the whole way to a
                               // finished PDF.
                               return Seconds([&] {
                                   QPrinter printer(QPrinter::HighResolution);
                                   ToPdf(printer, file);
                                   QtPageDrawer drawer(printer);
                                   // Finish is called only when the job ran through. A failure is
                                   // reported through error, while the elapsed seconds are
                                   // returned either way.
                                   if (!RunPrintJob(drawer, job, layout) || !drawer.Finish())
                                       error = "not printed";
                               });
                           },
                           [&](std::string& error) {
                               return Seconds([&] {
                                   QPrinter printer(QPrinter::HighResolution);
                                   ToPdf(printer, file);
                                   // The orientation has to be set before the painter begins,
                                   // otherwise the first page and the paint rectangle measured
                                   // below would still be upright.
                                   if (job.orientation == PageOrientation::Landscape)
                                       printer.setPageOrientation(QPageLayout::Landscape);
                                   QPainter painter;
                                   if (!painter.begin(&printer)) {
                                       error = "no painter";
                                       return;
                                   }
                                   const QRect paint =
                                       printer.pageLayout().paintRectPixels(printer.resolution());
                                   // A grid cell in whole printer pixels, with the remainder
                                   // dropped: a width of 4,750 over 100 columns gives 47 and
                                   // leaves 50 pixels unused at the right.
                                   const int cu = paint.width() / job.grid.columns,
                                             lu = paint.height() / job.grid.lines;
                                   // Beginning the painter already opens page 1, so a new page is
                                   // started only when a step's page number differs: steps on
                                   // pages 1, 1, 2 cause one newPage. This relies on the steps
                                   // being in page order.
                                   int page = 1;
                                   // Size 0 equals no real font, so the first text sets the font
                                   // and its ascent.
                                   PageFont current{0, false, false};
                                   qreal ascent = 0;
                                   for (const RecordingPageDrawer::Step& s : recorded.Steps()) {
                                       if (s.page != page) {
                                           printer.newPage();
                                           page = s.page;
                                       }
                                       if (s.kind == RecordingPageDrawer::Step::Kind::Line) {
                                           painter.drawLine(QPointF(s.column * cu, s.line * lu),
                                                            QPointF(s.column2 * cu, s.line2 * lu));
                                           continue;
                                       }
                                       // Font and metrics are rebuilt only on a change, since
                                       // consecutive texts often share them.
                                       if (!(s.font == current)) {
                                           QFont f(QStringLiteral("Times New Roman"));
                                           f.setPointSize(s.font.pointSize);
                                           f.setBold(s.font.bold);
                                           f.setItalic(s.font.italic);
                                           painter.setFont(f);
                                           // Measured for the printer, because metrics for the
                                           // screen would give an ascent in the wrong pixels.
                                           ascent = QFontMetricsF(f, &printer).ascent();
                                           current = s.font;
                                       }
                                       painter.drawText(QPointF(s.column * cu, s.line * lu + ascent), s.text);
                                   }
                                   painter.end();
                               });
                           },
                           kPairs),
                       1.5);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Taken once, so that the recorded run and all timed runs print the same time.
    const QDateTime now = QDateTime::currentDateTime();
    bool ok = true;
    {
        OverviewNode node(kRows);
        SubscriberOverview overview(node.folder, OverviewOptions{});
        // The reading is done before CheckPrintout and counts for neither side.
        overview.ReadBoards();
        overview.ReadFirstList();
        SubscriberOverview::PrintRequest request;
        request.nodeName = QStringLiteral("Knoten1");
        request.printedAt = now;
        request.versionText = QStringLiteral("Cordavo V7.0.50");
        // &= does not short-circuit, so the board overview is measured even if this check fails,
        // and one failure is enough for exit code 1.
        ok &= CheckPrintout(
            "subscriber overview, printout of 10,000 subscribers to PDF, against a plain QPainter loop",
            node.dir.filePath(QStringLiteral("out.pdf")), overview.Job(),
            [&](PageDrawer& d) { overview.Print(d, request); });
    }
    {
        BoardOverviewNode node(kBoards, kRows);
        BoardOverviewOptions options;
        options.nodeIdentification = true;
        BoardOverview overview(node.folder, options);
        overview.Read();
        const BoardOverview::PrintRequest request{QStringLiteral("Knoten1"), now,
                                                  QStringLiteral("Cordavo V7.0.50")};
        // The same job gives the plain loop its grid and orientation and is handed to Print, so
        // both sides lay out on the same cells.
        const PrintJob job = overview.Job(false);
        ok &= CheckPrintout("board overview, printout of 511 boards to PDF, against a plain QPainter loop",
                            node.dir.filePath(QStringLiteral("out.pdf")), job,
                            [&](PageDrawer& d) { overview.Print(d, job, request); });
    }
    return ok ? 0 : 1;
}
