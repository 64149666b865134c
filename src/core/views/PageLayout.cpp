/*
 * Carries a print job from its start to its end around a layout callback, and offers a drawer that
 * keeps the drawing in memory as steps. RunPrintJob calls Begin, the layout and End in that order
 * and turns a failure at any of them into a result. The recording drawer stamps each step with the
 * current page, which TextsOn and Find search by later. Its steps and jobs pile up over all jobs
 * run on it.
 */
#include "core/views/PageLayout.h"

#include "core/base/Translation.h"
#include "platform/files/Paths.h"
#include "platform/files/TextFile.h"

namespace cordavo {

CommandResult RunPrintJob(PageDrawer& drawer, const PrintJob& job,
                          const std::function<void(PageDrawer&)>& layout) {
    // Nothing has started yet, so there is no Abort. The drawer's own reason goes before the
    // general text.
    if (!drawer.Begin(job)) {
        const QString why = drawer.ErrorText();
        return CommandResult::Failure(why.isEmpty() ? Translate("Der Druck konnte nicht gestartet werden.")
                                                    : why);
    }
    const CommandResult laid = Attempt([&] { layout(drawer); });
    // Abort comes before the return so that the job does not stay open; the layout's reason is
    // what the caller gets.
    if (!laid) {
        drawer.Abort();
        return laid;
    }
    if (!drawer.End()) {
        const QString why = drawer.ErrorText();
        return CommandResult::Failure(why.isEmpty() ? Translate("Fehler beim Drucken.") : why);
    }
    return {};
}

bool RecordingPageDrawer::Begin(const PrintJob& job) {
    jobs_ << job;
    // page_ restarts with each job while pages_ adds up: two jobs of one page leave page_ 1 and
    // pages_ 2.
    page_ = 1;
    ++pages_;
    ended_ = aborted_ = false;
    return true;
}

bool RecordingPageDrawer::NewPage() {
    // With failAt_ 3 the step from page 1 to 2 passes and the one from 2 to 3 throws, before
    // either counter moves.
    if (failAt_ > 0 && page_ + 1 >= failAt_) throw CommandError(Translate("Fehler beim Drucken."));
    ++page_;
    ++pages_;
    return true;
}

void RecordingPageDrawer::Text(double column, double line, const QString& text, const PageFont& font) {
    Step s;
    s.kind = Step::Kind::Text;
    s.page = page_;
    s.column = column;
    s.line = line;
    s.text = text;
    s.font = font;
    steps_ << s;
}

void RecordingPageDrawer::Line(double column1, double line1, double column2, double line2, int penWidth) {
    Step s;
    s.kind = Step::Kind::Line;
    s.page = page_;
    s.column = column1;
    s.line = line1;
    s.column2 = column2;
    s.line2 = line2;
    s.penWidth = penWidth;
    steps_ << s;
}

bool RecordingPageDrawer::End() {
    ended_ = true;
    return true;
}

void RecordingPageDrawer::Abort() {
    aborted_ = true;
}

QStringList RecordingPageDrawer::TextsOn(int page, double line) const {
    QStringList texts;
    // The line is compared exactly: 16 does not find a text drawn at 16.5.
    for (const Step& s : steps_)
        if (s.kind == Step::Kind::Text && s.page == page && (line < 0 || s.line == line)) texts << s.text;
    return texts;
}

const RecordingPageDrawer::Step* RecordingPageDrawer::Find(const QString& text, int page) const {
    for (const Step& s : steps_)
        if (s.kind == Step::Kind::Text && s.text == text && (page == 0 || s.page == page)) return &s;
    return nullptr;
}

QString PrintNodeName(const QString& nodeFolder) {
    QStringList lines;
    if (!ReadTextLines(ResolvePath(JoinPath(nodeFolder, QStringLiteral("User.dat"))), lines))
        return QStringLiteral("????");
    return lines.isEmpty() ? QString() : lines.first();
}

} // namespace cordavo
