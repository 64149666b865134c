#pragma once
#include "core/app/LaunchRun.h"

namespace cordavo {

class TFormMain;

// The unattended run's hooks that the main window itself serves (placement, hiding, closing). The node
// database, the generation and the editors are plugged in by their owners as they exist.
LaunchRunHooks MainWindowLaunchHooks(TFormMain* form);
// Installs the run as the main window's handler of its first-show message.
void InstallLaunchRun(TFormMain* form);

} // namespace cordavo
