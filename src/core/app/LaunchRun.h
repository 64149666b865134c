#pragma once
#include "core/app/NetUpload.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

class TLaunchXMLFile;

// What an unattended run needs from the main window and the parts that do the work. A hook left empty
// means that part is not available in this program; the run records so instead of doing it.
struct LaunchRunHooks {
    // Main window placement: top and left from MAINFORMPOSITION, or hidden for the whole run.
    std::function<void(int top, int left)> PlaceMainWindow;
    std::function<void()> HideMainWindow;
    // Makes the named node database current (reports its own failures); true when one is current afterwards.
    std::function<bool(const QString& databaseName)> OpenNodeDatabase;
    // Single-node generation: first (true) or delta (false); v3ToV7 asks for the loadware change batch. True
    // when the batch was written and handed on.
    std::function<bool(bool first, bool v3ToV7)> Generate;
    // Network generation of one node of the network: first (true) or delta (false) into fileName, with the
    // create and remove dial-plan lines of hidden pairs when wabeCommands; true when it was done.
    std::function<bool(const QString& netName, const QString& databaseName, bool first,
                       const QString& fileName, bool wabeCommands)>
        GenerateNetwork;
    // Opens one of the editors by its launch-file name ("CORDLESS_ENVIRONMENT", "MODULES", ...); false for a
    // name this program does not know.
    std::function<bool(const QString& dialogName)> OpenDialog;
    // Reads back every member of the network in netDir that is due now, unattended (UPLOAD). Left empty in
    // a program that does not know the command.
    std::function<NetUploadRunOutcome(const QString& netDir)> UploadNetwork;
    // Closes the main window; the shutdown follows and the process ends.
    std::function<void()> CloseMainWindow;
};

// How an unattended run ended; the process ends with this status.
enum class LaunchExit : int {
    Done = 0,                // the command of the launch file was done
    CommandFailed = 1,       // the command is unknown, not available here, or failed
    NoLaunchFile = 2,        // none named, not a plain name, missing or unreadable
    MalformedLaunchFile = 3, // not the XML of a launch file
    NoDatabase = 4,          // the node database could not be opened
    NodeHeldElsewhere = 5,   // another running copy holds the node
};

// Outcome of one unattended run, for the trace, the exit status and the tests.
struct LaunchRunResult {
    bool ran = false;    // the silent switch was set and the run took place
    bool loaded = false; // the launch file was read
    QString command; // what was done: "GENERATE First", "OPEN_DIALOG MODULES", "UPLOAD Ring", "" when nothing
    QStringList messages; // every message of the run (nobody answers them)
    LaunchExit exit = LaunchExit::CommandFailed;
    QString failure; // one line (English, for scripts) saying why the run did not do what was asked
};

// The unattended run of a program started with /SILENTMODE <file>: reads the launch file from the working
// directory (a plain file name only), makes the node database current, runs the one command and closes the
// main window in every case. Every message of the run is answered by rule and goes to the run's list and the
// trace log; a node another running copy holds is not worked on. arguments: the command-line parameters
// without the program name; startMessages: what the program said before the run (kept first in the list).
LaunchRunResult RunLaunchFile(const QStringList& arguments, const LaunchRunHooks& hooks,
                              const QStringList& startMessages = {});

// The line for standard error and the exit status of a finished silent run (an empty line for success).
QString LaunchExitLine(const LaunchRunResult& result);

// Why a run may not write its target (FileName of the launch file, resolved to the file it names): one line
// (English), or empty when it may. Refused: a folder (unless folderAllowed: the folder the batch goes into),
// anything inside the database store, and a file the program holds open (the launch file, the settings file,
// the log and work files, any open descriptor).
QString LaunchTargetRefusal(const QString& target, const QString& launchFile, bool folderAllowed = false);

// True for a launch-file name that names a file in the working directory itself.
bool IsPlainLaunchFileName(const QString& name);

} // namespace cordavo
