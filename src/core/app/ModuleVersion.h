#pragma once
#include <QString>
#include <optional>

namespace cordavo {

// Every program file of the system carries its file version as one text "CordavoFileVersion=<a.b.c.d>" (see
// ProgramMain). ReadModuleVersion finds it: nullopt when the file is missing or carries none.
std::optional<QString> ReadModuleVersion(const QString& path);

// The about box's line for one program file of programFolder: the name with "V" and its version, where every
// leading "x." is dropped while ".0." remains, or the name with missingWord when the file has no version.
QString ModuleVersionLine(const QString& programFolder, const QString& fileName, const QString& missingWord);

} // namespace cordavo
