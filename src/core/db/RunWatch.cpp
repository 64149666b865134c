/*
 * Routes a run's boxes and progress to whichever callbacks are set. Each forwarder tests its
 * callback first, so a run with none set passes quietly and leaves only its kept boxes.
 */
#include "core/db/RunWatch.h"

namespace cordavo {

void RunWatch::ShowThrough(const std::function<UserInterface&()>& ui) {
    OnBox = [ui](const MessageRequest& box) { ui().ShowMessage(box); };
    OnBeginProgress = [ui](const QString& caption, const QString& text, int maximum) {
        ui().BeginProgress(caption, text, maximum);
    };
    OnProgress = [ui](int value, const QString& text) { ui().UpdateProgress(value, text); };
    OnEndProgress = [ui] { ui().EndProgress(); };
}

// Replaces a box callback set earlier; the progress callbacks stay as they are.
void RunWatch::TellBoxes() {
    OnBox = [this](const MessageRequest& box) { fb.Tell(box.kind, box.text, false); };
}

void RunWatch::Box(MessageKind kind, const QString& caption, const QString& text) {
    MessageRequest box;
    box.kind = kind;
    box.caption = caption;
    box.text = text;
    // Kept before the callback runs, so the box is in the list even when showing it raises.
    boxes_.append(box);
    if (OnBox) OnBox(box);
}

void RunWatch::BeginProgress(const QString& caption, const QString& text, int maximum) const {
    if (OnBeginProgress) OnBeginProgress(caption, text, maximum);
}

void RunWatch::Progress(int value, const QString& text) const {
    if (OnProgress) OnProgress(value, text);
}

void RunWatch::EndProgress() const {
    if (OnEndProgress) OnEndProgress();
}

} // namespace cordavo
