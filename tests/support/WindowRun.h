#pragma once
#include "core/base/MessageBox.h"
#include "core/db/RunWatch.h"

namespace cordavo::test {

// A conversion or load watched as a window watches it: the user's feedback, and the boxes and progress
// through the installed user interface, so the test reads them from its scripted one.
struct WindowRun {
    Feedback fb = UserFeedback();
    RunWatch watch{fb};

    WindowRun() { watch.ShowThrough(Ui); }
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;
};

} // namespace cordavo::test
