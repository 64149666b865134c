#pragma once
#include "core/link/Linkora.h"
#include "simulator/PbxSimulator.h"
#include "support/TestClock.h"

#include <QString>
#include <QStringList>

namespace cordavo::test {

// Puts sim (account admin / pw-4711 added here) behind our link server as its connection "PBX", the host
// file written in folder. Starts sim; false when it cannot listen.
bool ServeAsLinkHost(PbxSimulator& sim, const QString& folder);

// The program's link, inactive, with no session held, no stop pending and no PBX user: as a run finds it.
TLinkora* IdleProgramLink();

// The PBX simulator behind our link server, reached through the link component as a batch run does: the
// road a generated batch takes on the shipped templates.
class SimulatedPbx {
public:
    // folder: where the host file is written.
    explicit SimulatedPbx(const QString& folder);
    // Runs the batch with the strict classifier; empty when every line was sent and completed, else what
    // stopped the run.
    QStringList Send(const QStringList& batch);

    TestClock clock; // the log-on pauses take no real time
    PbxSimulator sim;
    TLinkora link;
};

} // namespace cordavo::test
