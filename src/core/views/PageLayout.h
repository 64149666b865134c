#pragma once
#include "core/base/CommandResult.h"

#include <QList>
#include <QString>

#include <functional>

namespace cordavo {

// Printed pages are laid out on a grid of page units: one column is the page width in printer pixels divided
// by PageGrid::columns, one line the page height divided by PageGrid::lines (whole pixels, the remainder
// dropped). A layout routine in core draws texts and lines at positions in these units through a PageDrawer;
// the windows' drawer puts them on a printer with QPainter, the recording one keeps them for tests.
//
//   PrintJob job{Translate("ZDV Teilnehmerübersicht"), {135, 94}, PageOrientation::AsPrinter};
//   CommandResult done = RunPrintJob(drawer, job, [&](PageDrawer& d) {
//       d.Text(8, 8, title, PageFont::Title());   // page 1 is open once the job has begun
//       d.NewPage();
//       ...
//   });
//
// Fonts are Times New Roman; a layout chooses size and style only.

struct PageGrid {
    int columns = 135;
    int lines = 94;
};

enum class PageOrientation {
    AsPrinter, // as the printer stands when the job starts
    Portrait,
    Landscape, // set each time before the job starts; the units follow the turned page
};

struct PageFont {
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const PageFont&) const = default;
    // The usual roles of a report page.
    static PageFont Title() { return {14, true, true}; }  // the page's title line
    static PageFont Header() { return {8, true, false}; } // header texts and column captions
    static PageFont Body() { return {8, false, false}; }  // the rows
};

struct PrintJob {
    QString title; // the job's name in the printer queue
    PageGrid grid;
    PageOrientation orientation = PageOrientation::AsPrinter;
};

// Where a layout draws. Positions are in page units (fractions allowed); a text's top left corner stands at
// the position. Begin opens page 1; NewPage ends the current page and opens the next.
class PageDrawer {
public:
    virtual ~PageDrawer() = default;
    // False when the job cannot start (ErrorText says why).
    virtual bool Begin(const PrintJob& job) = 0;
    virtual bool NewPage() = 0;
    virtual void Text(double column, double line, const QString& text, const PageFont& font) = 0;
    // A line from (column1, line1) to (column2, line2), penWidth in printer pixels (0: the thinnest).
    virtual void Line(double column1, double line1, double column2, double line2, int penWidth = 0) = 0;
    // Ends the job; false when the printer failed.
    virtual bool End() = 0;
    // Ends a job that cannot go on, discarding what is possible.
    virtual void Abort() = 0;
    virtual QString ErrorText() const { return QString(); }
    // The current page, from 1 (0 before Begin).
    int Page() const { return page_; }

protected:
    int page_ = 0;
};

// Begins the job, runs layout and ends the job. When the drawer refuses to begin, the layout raises, or a
// page or the end fails, the job is aborted (or ended) and the result carries the reason: a failed print
// never leaves a job open.
CommandResult RunPrintJob(PageDrawer& drawer, const PrintJob& job,
                          const std::function<void(PageDrawer&)>& layout);

// Keeps every step, for tests and for the windows' preview of what a layout does.
class RecordingPageDrawer : public PageDrawer {
public:
    struct Step {
        enum class Kind { Text, Line };
        Kind kind = Kind::Text;
        int page = 0;
        double column = 0, line = 0;   // text position, or the line's start
        double column2 = 0, line2 = 0; // the line's end
        QString text;
        PageFont font;
        int penWidth = 0;
    };

    bool Begin(const PrintJob& job) override;
    bool NewPage() override;
    void Text(double column, double line, const QString& text, const PageFont& font) override;
    void Line(double column1, double line1, double column2, double line2, int penWidth = 0) override;
    bool End() override;
    void Abort() override;

    const QList<Step>& Steps() const { return steps_; }
    const QList<PrintJob>& Jobs() const { return jobs_; }
    int Pages() const { return pages_; }
    bool Ended() const { return ended_; }
    bool Aborted() const { return aborted_; }
    // The texts of one page in drawing order; with line >= 0 only those on that line.
    QStringList TextsOn(int page, double line = -1) const;
    // The first text step with exactly this text (nullptr when there is none).
    const Step* Find(const QString& text, int page = 0) const;
    // Makes NewPage fail from page n on (0: never), as a printer that runs out of paper.
    void FailAtPage(int n) { failAt_ = n; }

private:
    QList<Step> steps_;
    QList<PrintJob> jobs_;
    int pages_ = 0;
    int failAt_ = 0;
    bool ended_ = false;
    bool aborted_ = false;
};

// The node name a page header shows: the first line of User.dat in the node folder; "????" when the file
// cannot be read, empty for an empty file.
QString PrintNodeName(const QString& nodeFolder);

} // namespace cordavo
