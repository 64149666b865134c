#pragma once
#include "core/db/DiskInterface.h"

namespace cordavo::test {

// The backup and reassembly shown through the installed user interface, as a window shows them: the step as
// its progress (an answer "stop" cancels), a medium asked for in a box with OK and Cancel. Installs itself as
// the display of every backup and reassembly for its lifetime.
class UiSaveStateScope {
public:
    UiSaveStateScope();
    ~UiSaveStateScope();
    UiSaveStateScope(const UiSaveStateScope&) = delete;
    UiSaveStateScope& operator=(const UiSaveStateScope&) = delete;
};

} // namespace cordavo::test
