#pragma once
#include "core/base/ProgramContext.h"

#include <QString>

namespace cordavo {

// The per-user working directory and its derived folders, kept in Program(). Paths carry a trailing '/'.

inline constexpr const char* kSettingsKey = "SOFTWARE\\Velmora\\Cordavo\\Settings";
inline constexpr const char* kWorkDirValue = "UserPath_AppData";

// The working directory; determines it when it is not known yet (then fills WorkDirCache, WorkDir and
// ProfileDir of Program()).
QString GetWorkingDir();
// The working directory with a trailing '/' (empty when none can be had), as file names are built on it.
QString GetWorkDir();
// Makes sure the working directory exists; there is no engine session that needs a private folder.
void SetupPrivateDir();
// The folder of the program file with a trailing '/'.
QString GetProgramDir();
// The build profile of the running program: with the program folder, what its shipped files are.
const BuildProfile& GetProgramProfile();
// Stores the UI language (0 German, 1 English) in ZDV.INI of the working directory.
void SetIniLanguage(int language);
// Makes file the trace log, emptied and owner-only, with firstLine; false on an I/O error.
bool StartTraceLog(const QString& file, const QString& firstLine);
// Appends a line to the context's trace log (created owner-only); false on an I/O error.
bool TraceLine(const QString& text);

// Forgets the cached working directory so the next GetWorkingDir determines it again.
void ResetWorkingDirCache();
// ReadIni's last step: forgets the cached working directory and determines it again.
void ReloadWorkingDir();

// Caption of the start-up message boxes that appear before translation is available.
inline constexpr const char* kStartupCaption = "Cordavo 7.0.50";
// A start-up message (the working directory made or not found) in a plain box under that caption.
void ShowStartupMessage(const QString& text);

} // namespace cordavo
