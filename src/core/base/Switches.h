#pragma once
#include "core/base/ProgramContext.h"

#include <QString>
#include <QStringList>

namespace cordavo {

// arguments: the parameters without the program name; all of them joined without separator, upper-cased.
QString GetUpperCommandLine(const QStringList& arguments);
// True when one of the arguments is the switch sw ("/SILENTMODE"), in any case.
bool IsSwitchArgument(const QStringList& arguments, const char* sw);
// Builds the command-line text and the switches of Program() for its build profile; creates the working
// directory when missing. A switch counts when it is one of the arguments, in any case: text inside another
// argument (a launch file under a folder named V30) never does.
void ParseSwitches(const QStringList& arguments);

// The answer to --help (or -h, /?): the switches and the unattended run's usage; program is the name it
// was started by. True when the arguments ask for it.
bool IsHelpRequest(const QStringList& arguments);
QString CommandLineHelp(const QString& program);

} // namespace cordavo
