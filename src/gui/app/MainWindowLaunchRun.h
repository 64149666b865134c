#pragma once
#include "core/app/LaunchRun.h"

namespace cordavo {

class TFormMain;

// The unattended run's hooks of the main window: placement, hiding, closing, the node database and the
// single-node generation. The network generation and the editors are plugged in as they exist.
LaunchRunHooks MainWindowLaunchHooks(TFormMain* form);
// Installs the run as the main window's handler of its first-show message. startMessages: what the program
// said before the run; outcome receives the run's result (both may be null).
void InstallLaunchRun(TFormMain* form, const QStringList* startMessages = nullptr,
                      LaunchRunResult* outcome = nullptr);

} // namespace cordavo
