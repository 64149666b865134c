/*
 * Asks where to print, runs the print dialog and draws laid-out pages on a QPrinter. Begin opens
 * the painter, or a new page if a PDF is still open, and computes the units by which Text and Line
 * turn columns and lines into pixels. End closes the painter for a real printer but leaves a PDF
 * open for the next job, and Finish closes what is still open. Start failures are kept in error_,
 * whereas NewPage throws.
 */
#include "gui/base/PagePrinter.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "platform/ui/UserInterface.h"

#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace cordavo {

namespace {

// Set by tests only; the program always shows Qt's dialog.
PrintDialogAnswer& DialogAnswer() {
    static PrintDialogAnswer answer;
    return answer;
}

} // namespace

PrintTarget AskPrintTarget(const QString& fileButton) {
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.caption = Translate("Drucken");
    request.text = Translate("Wohin soll gedruckt werden?");
    request.customButtons = {Translate("Drucker ..."), fileButton, Translate("Abbrechen")};
    // Answers count from 1 in the order of customButtons; whatever is neither 1 nor 2 cancels.
    switch (Ui().ShowMessage(request)) {
    case 1:
        return PrintTarget::Printer;
    case 2:
        return PrintTarget::File;
    default:
        return PrintTarget::Cancel;
    }
}

void SetPrintDialogAnswer(PrintDialogAnswer answer) {
    DialogAnswer() = std::move(answer);
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent, bool allowSelection) {
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        ShowMsg(Translate("Es ist kein Drucker installiert. Es kann nur in eine PDF-Datei gedruckt werden."),
                MessageKind::Warning, BtnOk, false);
    // Clears a range left on the printer from earlier use before the dialog or the set answer can
    // choose one.
    printer.setPrintRange(QPrinter::AllPages);
    if (DialogAnswer()) return DialogAnswer()(printer, allowSelection);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, allowSelection);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

QtPageDrawer::QtPageDrawer(QPrinter& printer) : printer_(printer) {}

QtPageDrawer::~QtPageDrawer() {
    // The result is lost here, so a caller that must report a failure calls Finish itself.
    Finish();
}

bool QtPageDrawer::sharedFile() const {
    return printer_.outputFormat() == QPrinter::PdfFormat;
}

bool QtPageDrawer::Begin(const PrintJob& job) {
    error_.clear();
    // Must come before newPage or begin, so that the coming page takes the orientation and the
    // paint area below is measured with it.
    if (job.orientation != PageOrientation::AsPrinter)
        printer_.setPageOrientation(job.orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
    if (painter_.isActive()) {
        // The next job of a print into one file starts on a page of its own.
        if (!printer_.newPage()) {
            error_ = Translate("Fehler beim Drucken.");
            return false;
        }
    } else {
        printer_.setDocName(job.title);
        if (!painter_.begin(&printer_)) {
            error_ = Translate("Der Druck konnte nicht gestartet werden.");
            return false;
        }
    }
    const QRect paint = printer_.pageLayout().paintRectPixels(printer_.resolution());
    // Whole-number division: 4850 pixels over 100 columns give 48 each, and the remaining 50 stay
    // unused at the right. A count of zero is treated as 1.
    charUnit_ = paint.width() / std::max(1, job.grid.columns);
    lineUnit_ = paint.height() / std::max(1, job.grid.lines);
    // A newly begun painter does not have the cached font set, so the next Text call has to set it
    // again.
    current_ = nullptr;
    page_ = 1;
    return true;
}

bool QtPageDrawer::NewPage() {
    if (!painter_.isActive() || !printer_.newPage()) throw CommandError(Translate("Fehler beim Drucken."));
    ++page_;
    return true;
}

const QtPageDrawer::CachedFont& QtPageDrawer::fontFor(const PageFont& font) {
    for (const CachedFont& f : fonts_)
        if (f.key == font) return f;
    CachedFont f;
    f.key = font;
    f.font = QFont(QStringLiteral("Times New Roman"));
    f.font.setPointSize(font.pointSize);
    f.font.setBold(font.bold);
    f.font.setItalic(font.italic);
    // Measured for the printer, so the ascent is in the same pixels as the units, not in those of
    // the screen.
    f.ascent = QFontMetricsF(f.font, &printer_).ascent();
    fonts_.push_back(f);
    current_ = nullptr; // the vector may have moved
    return fonts_.back();
}

void QtPageDrawer::Text(double column, double line, const QString& text, const PageFont& font) {
    if (!painter_.isActive()) return;
    if (!current_ || !(current_->key == font)) {
        current_ = &fontFor(font);
        painter_.setFont(current_->font);
    }
    painter_.drawText(QPointF(column * charUnit_, line * lineUnit_ + current_->ascent), text);
}

void QtPageDrawer::Line(double column1, double line1, double column2, double line2, int penWidth) {
    if (!painter_.isActive()) return;
    painter_.setPen(QPen(Qt::black, penWidth));
    painter_.drawLine(QPointF(column1 * charUnit_, line1 * lineUnit_),
                      QPointF(column2 * charUnit_, line2 * lineUnit_));
}

bool QtPageDrawer::End() {
    // With no open painter, the answer depends on whether an earlier step left an error.
    if (!painter_.isActive()) return error_.isEmpty();
    if (sharedFile()) return true; // the file ends with the print (Finish)
    if (!painter_.end()) {
        error_ = Translate("Fehler beim Drucken.");
        return false;
    }
    return true;
}

void QtPageDrawer::Abort() {
    if (!painter_.isActive()) return;
    // The printer is told to abort while the painter is still open; ending the painter first would
    // complete the job normally.
    printer_.abort();
    painter_.end();
}

bool QtPageDrawer::Finish() {
    // After a job on a real printer End has already closed the painter, so this only reports the
    // stored error.
    if (!painter_.isActive()) return error_.isEmpty();
    if (!painter_.end()) {
        error_ = Translate("Fehler beim Drucken.");
        return false;
    }
    return true;
}

} // namespace cordavo
