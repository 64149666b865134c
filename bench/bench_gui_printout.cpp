// The subscriber overview's printout of 10,000 subscribers to PDF through the windows' page drawer, beside a
// plain QPainter loop that draws the same texts in the same fonts at the same places, timed in turn in the
// same run. Limit: 1.5x.
#include "BenchRatio.h"
#include "OverviewNode.h"
#include "gui/base/PagePrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

using namespace cordavo;
using namespace cordavo::bench;

namespace {

constexpr int kRows = 10000;
constexpr int kPairs = 3;

template <typename F> double Seconds(F&& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

void ToPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OverviewNode node(kRows);
    SubscriberOverview overview(node.folder, OverviewOptions{});
    overview.ReadBoards();
    overview.ReadFirstList();
    SubscriberOverview::PrintRequest request;
    request.nodeName = QStringLiteral("Knoten1");
    request.printedAt = QDateTime::currentDateTime();
    request.versionText = QStringLiteral("Cordavo V7.0.50");
    // What the plain loop draws: the layout's steps, made once beforehand.
    RecordingPageDrawer recorded;
    RunPrintJob(recorded, overview.Job(), [&](PageDrawer& d) { overview.Print(d, request); });
    const QString file = node.dir.filePath(QStringLiteral("out.pdf"));

    const bool ok = CheckInTurn(
        "subscriber overview, printout of 10,000 subscribers to PDF, against a plain QPainter loop",
        TimeInTurn(
            [&](std::string& error) {
                return Seconds([&] {
                    QPrinter printer(QPrinter::HighResolution);
                    ToPdf(printer, file);
                    QtPageDrawer drawer(printer);
                    if (!RunPrintJob(drawer, overview.Job(),
                                     [&](PageDrawer& d) { overview.Print(d, request); }) ||
                        !drawer.Finish())
                        error = "not printed";
                });
            },
            [&](std::string& error) {
                return Seconds([&] {
                    QPrinter printer(QPrinter::HighResolution);
                    ToPdf(printer, file);
                    QPainter painter;
                    if (!painter.begin(&printer)) {
                        error = "no painter";
                        return;
                    }
                    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
                    const int cu = paint.width() / 135, lu = paint.height() / 94;
                    int page = 1;
                    PageFont current{0, false, false};
                    qreal ascent = 0;
                    for (const RecordingPageDrawer::Step& s : recorded.Steps()) {
                        if (s.page != page) {
                            printer.newPage();
                            page = s.page;
                        }
                        if (!(s.font == current)) {
                            QFont f(QStringLiteral("Times New Roman"));
                            f.setPointSize(s.font.pointSize);
                            f.setBold(s.font.bold);
                            f.setItalic(s.font.italic);
                            painter.setFont(f);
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
    return ok ? 0 : 1;
}
