#pragma once
#include "core/base/ProgramContext.h"

#include <QString>
#include <QStringList>

namespace cordavo {

// arguments: the parameters without the program name; all of them joined without separator, upper-cased.
QString GetUpperCommandLine(const QStringList& arguments);
// Builds the command-line text and the switches of Program(); creates the working directory when missing.
// olderBuild: the older generation's build, which starts as the newer one does with /V30.
void ParseSwitches(const QStringList& arguments, bool olderBuild = false);

// The answer to --help (or -h, /?): the switches and the unattended run's usage; program is the name it
// was started by. True when the arguments ask for it.
bool IsHelpRequest(const QStringList& arguments);
QString CommandLineHelp(const QString& program);

} // namespace cordavo
