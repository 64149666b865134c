#pragma once
#include <QString>

namespace cordavo {

// Worker that keeps deleting the help system's index file ZDV.GID beside the help file (HelpFile, which the
// language switch changes), every 500 ms, until stopped. Start and stop belong to the main window.
void StartHelpGidCleanup();
void StopHelpGidCleanup();
bool HelpGidCleanupRunning();

} // namespace cordavo
