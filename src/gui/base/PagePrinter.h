#pragma once
#include "core/views/PageLayout.h"

#include <QFont>
#include <QPainter>
#include <QString>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace cordavo {

// Printing for the views: where a print goes, Qt's print dialog, and the drawer that puts a core page layout
// (core/views/PageLayout.h) on a QPrinter.
//
//   switch (AskPrintTarget(Translate("Listendatei ..."))) {
//   case PrintTarget::Cancel: return;
//   case PrintTarget::File: ...write the list file...; return;
//   case PrintTarget::Printer: break;
//   }
//   QPrinter printer(QPrinter::HighResolution);
//   if (!RunPrintDialog(printer, this, true)) return;
//   QtPageDrawer drawer(printer);
//   CommandResult done = RunPrintJob(drawer, job, layout);   // more jobs of the same print may follow
//   if (!drawer.Finish() && done) done = CommandResult::Failure(drawer.ErrorText());

// The old print dialog's print-to-file box as a choice asked through the user interface: the printer (then
// Qt's print dialog), the view's list or text file, or cancel (nothing happens).
enum class PrintTarget { Printer, File, Cancel };
PrintTarget AskPrintTarget(const QString& fileButton);

// Qt's print dialog on printer (real printers or a PDF file); allowSelection offers the range "selection".
// Warns first when no printer is installed (a PDF file can still be chosen). False when cancelled.
bool RunPrintDialog(QPrinter& printer, QWidget* parent, bool allowSelection);
// Tests answer the print dialog in place of a person: answer sets the printer up (a PDF file, a range) and
// says whether the dialog was confirmed. An empty answer brings back Qt's dialog.
using PrintDialogAnswer = std::function<bool(QPrinter& printer, bool allowSelection)>;
void SetPrintDialogAnswer(PrintDialogAnswer answer);

// Draws page layouts on a printer in Times New Roman: one column is the page's paint width in printer pixels
// divided by the job's columns, one line its height divided by the job's lines, taken after the job's
// orientation is set. The jobs of one print go to a printer one by one; printed to a PDF file they go into
// the one file, each starting on a new page. Finish (or the destructor) ends the print.
class QtPageDrawer : public PageDrawer {
public:
    explicit QtPageDrawer(QPrinter& printer);
    ~QtPageDrawer() override;

    bool Begin(const PrintJob& job) override;
    bool NewPage() override;
    void Text(double column, double line, const QString& text, const PageFont& font) override;
    void Line(double column1, double line1, double column2, double line2, int penWidth = 0) override;
    bool End() override;
    void Abort() override;
    QString ErrorText() const override { return error_; }
    // Ends the print; false when the printer failed.
    bool Finish();

    int CharUnit() const { return charUnit_; }
    int LineUnit() const { return lineUnit_; }

private:
    struct CachedFont {
        PageFont key;
        QFont font;
        qreal ascent = 0;
    };
    const CachedFont& fontFor(const PageFont& font);
    bool sharedFile() const;

    QPrinter& printer_;
    QPainter painter_;
    std::vector<CachedFont> fonts_;
    const CachedFont* current_ = nullptr;
    int charUnit_ = 0;
    int lineUnit_ = 0;
    QString error_;
};

} // namespace cordavo
