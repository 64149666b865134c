#pragma once
#include "core/generate/GenerationRequest.h"

#include <QString>

namespace cordavo {

class ProgramContext;

// One network member of the running build's generation, written into the network's batch folder: its first
// batch, its node and hunt table alone, or its delta batch. The member's database is held with its lock for
// the run; the run is all or nothing (the single-node generation's driver writes it), so a failed member
// keeps its records and no batch of it is left.
struct NetMemberOutcome {
    bool ok = false;
    QString file;  // the batch written (its unique name)
    QString error; // why the member failed, for its result line
};

// run names the member, the network folder and what to write; run.file is set here from targetDir (an empty
// targetDir keeps the file the caller chose). The run
// tells and asks through request (left as it is: nobody, every question by its default).
NetMemberOutcome GenerateNetMember(ProgramContext& program, NetMemberRun& run, const QString& targetDir,
                                   GenerationRequest& request);

// The generation of one member a launch file names (the other build handing it over): the network by its
// name, the member by its NodeName, its batch into folder (empty: the batch folder; nobody is asked in an
// unattended run). The network's node table is rebuilt first; a delta is that of the marked-member button.
NetMemberOutcome SilentGenerateNetMember(ProgramContext& program, const QString& netName,
                                         const QString& nodeName, bool first, const QString& folder,
                                         bool wabeCommands, GenerationRequest& request);

} // namespace cordavo
