#pragma once
#include "core/base/MessageBox.h"
#include "core/db/RunWatch.h"

namespace cordavo {

// A conversion or a load of databases run by a window: the user's feedback, and the run's boxes and progress
// shown as they come (handed to the windows' thread when the run goes beside the windows).
struct ShownRun {
    Feedback fb = UserFeedback();
    RunWatch watch{fb};

    ShownRun() { watch.ShowThrough(Ui); }
    ShownRun(const ShownRun&) = delete;
    ShownRun& operator=(const ShownRun&) = delete;
};

} // namespace cordavo
