#pragma once
#include <QString>

namespace cordavo {

// The per-user working directory and its derived folders. Paths carry a trailing '/'.
extern QString WorkDirCache; // as last determined
extern QString WorkDir;      // WorkDirCache with a trailing '/'; file names are built as WorkDir + name
extern QString ProfileDir;   // expansion of "%USERPROFILE%/", taken once
extern QString BatchDir;     // default batch folder (SavePath/Stapel of ZDV.INI), re-read on every call
extern QString TraceLogFile; // start-up trace log, assigned by the main window with /TRACE

inline constexpr const char* kSettingsKey = "SOFTWARE\\Velmora\\Cordavo\\Settings";
inline constexpr const char* kWorkDirValue = "UserPath_AppData";

// The working directory; fills WorkDirCache, WorkDir, ProfileDir and BatchDir.
QString GetWorkingDir();
// Makes sure the working directory exists; there is no engine session that needs a private folder.
void SetupPrivateDir();
// The folder of the program file with a trailing '/'.
QString GetProgramDir();
// Stores the UI language (0 German, 1 English) in ZDV.INI of the working directory.
void SetIniLanguage(int language);
// Makes file the trace log, emptied and owner-only, with firstLine; false on an I/O error.
bool StartTraceLog(const QString& file, const QString& firstLine);
// Appends a line to TraceLogFile (created owner-only); false on an I/O error.
bool TraceLine(const QString& text);

// Forgets the cached working directory so the next GetWorkingDir determines it again.
void ResetWorkingDirCache();

} // namespace cordavo
