#pragma once
#include <QString>

namespace cordavo {

// The application's help file. The GUI thread changes it with the UI language while the cleanup worker reads
// it, so it is only handed over whole, under a lock.
void SetApplicationHelpFile(const QString& fileName);
QString ApplicationHelpFile();

// Worker that keeps deleting the help system's index file ZDV.GID beside the help file, every 500 ms, until
// stopped. Start and stop belong to the main window.
void StartHelpGidCleanup();
void StopHelpGidCleanup();
bool HelpGidCleanupRunning();

} // namespace cordavo
