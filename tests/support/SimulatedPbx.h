#pragma once
#include "core/link/Linkora.h"
#include "simulator/PbxSimulator.h"
#include "support/TestClock.h"

#include <QString>
#include <QStringList>

namespace cordavo::test {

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
