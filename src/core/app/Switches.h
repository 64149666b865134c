#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// How the program was started: one 32-bit set of flags, built once from the command line and ZdvLang.txt.
// Bits 20, 21 and 23 are run-time state set and cleared directly by the parts that own them.
extern quint32 SwitchSet;
// All parameters (without the program name) joined without separator, upper-cased.
extern QString CommandLineText;

bool IsSwitchSet(int bit);
void AddSwitch(int bit);
void RemoveSwitch(int bit);

// arguments: the parameters without the program name.
void GetUpperCommandLine(const QStringList& arguments, QString& text);
// Builds CommandLineText and SwitchSet; creates the working directory when missing. olderBuild: the older
// generation's build, which starts as the newer one does with /V30.
void ParseSwitches(const QStringList& arguments, bool olderBuild = false);

// The answer to --help (or -h, /?): the switches and the unattended run's usage; program is the name it
// was started by. True when the arguments ask for it.
bool IsHelpRequest(const QStringList& arguments);
QString CommandLineHelp(const QString& program);

// Caption of the start-up message boxes that appear before translation is available.
inline constexpr const char* kStartupCaption = "Cordavo 7.0.50";

} // namespace cordavo
