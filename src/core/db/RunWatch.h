#pragma once
#include "core/base/Feedback.h"
#include "platform/ui/UserInterface.h"

#include <QList>
#include <QString>

#include <functional>

namespace cordavo {

// Whoever runs a conversion or a load of databases watches it through this: what the run says and asks goes
// to the Feedback handed in, its reports in a box with a caption of their own and its progress to the
// callbacks. A window shows them as they come (ShowThrough(Ui)); an unattended run or a test sets none and
// finds the boxes in Boxes(). The run may call it from a worker thread (RunBesideWindows).
class RunWatch {
public:
    explicit RunWatch(Feedback& feedback) : fb(feedback) {}

    Feedback& fb;

    // A report in a box with its own caption (kind Plain: a box without icon). Unset: only kept.
    std::function<void(const MessageRequest& box)> OnBox;
    // The progress window of the run. Unset: no progress is shown.
    std::function<void(const QString& caption, const QString& text, int maximum)> OnBeginProgress;
    std::function<void(int value, const QString& text)> OnProgress; // empty text: the label stays
    std::function<void()> OnEndProgress;

    // Boxes and progress go to the interface ui() returns when they come: a window hands in the accessor
    // of the installed interface, which from a worker thread reaches the windows' thread.
    void ShowThrough(const std::function<UserInterface&()>& ui);
    // A run nobody shows: its boxes go on to fb as notices, so an unattended caller still reads them.
    void TellBoxes();

    void Box(MessageKind kind, const QString& caption, const QString& text);
    const QList<MessageRequest>& Boxes() const { return boxes_; }

    void BeginProgress(const QString& caption, const QString& text, int maximum) const;
    void Progress(int value, const QString& text = QString()) const;
    void EndProgress() const;

private:
    QList<MessageRequest> boxes_;
};

} // namespace cordavo
