#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

class Feedback;
class NodeSession;
class RecordSet;

// Switching data subscribers (MDC) on for a node: a one-way step. The GLOBAL switch, the boards' change flags
// and the lines appended to the node's mdc.amo (taken over by the next generation) are written as one unit.

struct MdcSwitchOutcome {
    bool switchedOn = false;
    int cordlessVersion = 0; // QMX_VERS and BRQ_CONFIG as read, for the menu
    int boardConfig = 0;
};

// Checks the preconditions, asks through fb (nobody there to ask: switched on, as the box's first button
// says), switches on and tells what follows. Nothing is written on a read-only node, when a precondition
// fails or the answer is not OK. Raises StoreError when GLOBAL or KRMB cannot be read.
MdcSwitchOutcome SwitchMdcOn(NodeSession& session, Feedback& fb);

// The MDC check of every node of a network that is not removed (network node table netNodes, node folders
// dataFolder + "USER<NodeCount>.DB"), logging to log. True when no node has data subscribers switched on, or
// every checked node passes. A node folder or table that cannot be opened raises StoreError.
bool MdcNetCheck(const QString& dataFolder, const std::function<void(const QString&)>& log,
                 RecordSet& netNodes);

} // namespace cordavo
