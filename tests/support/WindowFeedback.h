#pragma once
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/db/DbAdmin.h"
#include "core/db/NodeSession.h"

namespace cordavo::test {

// A Feedback as a window makes it: every notice shown and every question asked at once through the message
// box. Stands for the Feedback& a routine takes, for the length of the call.
struct Shown {
    Feedback fb = UserFeedback();
    operator Feedback&() { return fb; }
};

// The administration dialog's commands: shown at once, on the node the program has open.
struct AdminDialog {
    Feedback fb = UserFeedback();
    AdminContext ctx() { return {Program(), fb, CurrentNode()}; }
};

} // namespace cordavo::test
