#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// Program files of the two builds, in the running program's folder.
inline constexpr const char* kOlderBuildProgram = "cordavo3";
inline constexpr const char* kNewerBuildProgram = "cordavo7";

// The parameters the other build is started with: the running copy's parameters joined by blanks (each
// switch stays an argument of its own), then " /NOINFO", with an English interface " /NOINFO /ENG".
QString SiblingParameterText(const QString& commandLineText, int languageIndex);

// The result codes of a program start that failed (0 to 32), as the shell reports them.
enum ShellStartError : int {
    ShellOutOfResources = 0,
    ShellFileNotFound = 2,
    ShellPathNotFound = 3,
    ShellAccessDenied = 5,
    ShellBadFormat = 11,
};
// Text of a failed start's result code; any code without its own text names the code.
QString ShellStartErrorText(int code);

// Starts programFile with the blank-separated words of parameterText (no shell) and does not wait. Returns
// a value above 32 when it started, else the code of the failure.
int StartSiblingBuild(const QString& programFile, const QString& parameterText);

} // namespace cordavo
