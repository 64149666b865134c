/*
 * Builds the parameter text for the other program, starts that program without waiting, and turns
 * a failed start into a readable message. The numbers follow the ShellExecute convention, where a
 * value above 32 means success, so the result of StartSiblingBuild can go straight to
 * ShellStartErrorText when it is 32 or less.
 */
#include "core/app/SiblingProgram.h"

#include "platform/os/Process.h"

#include <QDir>
#include <QFileInfo>

namespace cordavo {

// "/TLN" with language index 1 becomes "/TLN /NOINFO /ENG". An empty command line leaves a leading
// blank, which the split in StartSiblingBuild drops.
QString SiblingParameterText(const QString& commandLineText, int languageIndex) {
    return commandLineText +
           (languageIndex != 0 ? QStringLiteral(" /NOINFO /ENG") : QStringLiteral(" /NOINFO"));
}

// Covers more codes than the enum names. A code without a case, such as 7, gives "Error in
// ShellExecute: RetVal := 7".
QString ShellStartErrorText(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE transactions "
                              "were being processed.");
    case 31:
        return QStringLiteral("There is no application associated with the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Error in ShellExecute: RetVal := ") + QString::number(code);
    }
}

int StartSiblingBuild(const QString& programFile, const QString& parameterText) {
    const QFileInfo file(programFile);
    if (!file.exists()) return file.dir().exists() ? ShellFileNotFound : ShellPathNotFound;
    if (!file.isFile() || !file.isExecutable()) return ShellAccessDenied;
    // Quotes have no meaning here: a parameter that contains a blank arrives as two arguments.
    const QStringList arguments = parameterText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // 33 is the first value above the failure range. StartProgram's result is only tested for
    // success, so every failure past the checks above is reported as code 11, whatever its cause.
    return StartProgram(file.absoluteFilePath(), arguments) ? 33 : ShellBadFormat;
}

} // namespace cordavo
