#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

// Handing a network member of the other cordless generation to the other build: a launch file in the
// working directory names the member and what to write, the other build runs it unattended and ends, and its
// exit status and the batch it wrote decide whether the member counts as generated.
struct NetHandOverRequest {
    QString programFile;  // the other build
    QString workDir;      // shared with the other build; Launch.xml goes here (with trailing '/')
    QString netName;      // the open network
    QString nodeName;     // the member
    QString mainPosition; // "top x left" of the calling main window
    bool first = true;    // first generation, else delta
    bool wabeCommands = true;
    // The folder of a whole-network run (trailing '/'); empty for marked members: the other build asks for
    // the file then, starting in savedFolder.
    QString targetDir;
    QString savedFolder;
    // Asked while the other build runs: true ends it, and the member counts as not generated.
    std::function<bool()> stop;
};

struct NetHandOverOutcome {
    bool ok = false;
    QString file;         // the batch the other build wrote (or was to write)
    QString error;        // why the member failed, for its result line
    bool stopped = false; // the run was stopped while the other build worked
};

// "First_"/"Delta_" + the member's name, cleaned for a file name, + ".amo" in folder, made unique there: the
// name the next batch of the member gets.
QString NextMemberBatchName(const QString& folder, bool first, const QString& nodeName);
// The same with its own prefix ("NodeTable_" for the node table alone).
QString NextMemberBatchName(const QString& folder, const QString& prefix, const QString& nodeName);
// The launch file of a hand-over, as the other build reads it; false when it could not be written.
bool WriteHandOverLaunchFile(const NetHandOverRequest& request, const QString& fileName);
// Writes a launch file of its own name into the working directory (owner-only; two launching copies never
// share one), starts the other build with "/SilentMode <that name>", waits for it and removes the file. The
// member is generated only when the build ended with 0 and its batch is there; otherwise outcome.error says
// why.
NetHandOverOutcome HandOverMember(const NetHandOverRequest& request);

} // namespace cordavo
