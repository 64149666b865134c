#pragma once
#include <QString>
#include <functional>

namespace cordavo {

class TLaunchXMLFile;

// Handing work to the other build through a launch file of this run's own: two copies that hand over at the
// same time never read each other's file. The file lies in the working directory that both builds share
// (the other build reads the bare name its command line gives), only its owner may read it, and it is
// removed once the other build has ended.

// Empty when programFile can be started; else why not (the text of the start error and the file).
QString SiblingProgramFault(const QString& programFile);

struct SiblingLaunchOutcome {
    bool started = false; // the other build ran (whatever it ended with)
    int exitCode = -1;    // its exit code; -1 when it crashed or did not start
    QString launchFile;   // the bare name it was given after "/SilentMode"
    QString error;        // why it did not start (the launch file not written, the program not started)
    bool stopped = false; // stop() asked for the end while it ran: it was ended
};

// Writes file under a name of its own in workDir (with its trailing '/'), starts programFile with the
// argument list "/SilentMode" and that name, in workDir, and waits for its end; whileWaiting (when set) runs
// between short waits, so that a window stays painted; stop (when set) is asked then too, and when it says
// true the other build is asked to end, killed after two seconds, and the run ends as stopped. The launch
// file is gone afterwards in every case.
SiblingLaunchOutcome RunSiblingWithLaunchFile(const QString& programFile, const QString& workDir,
                                              TLaunchXMLFile& file,
                                              const std::function<void()>& whileWaiting = {},
                                              const std::function<bool()>& stop = {});

} // namespace cordavo
