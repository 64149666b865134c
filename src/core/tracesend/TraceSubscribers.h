#pragma once
#include <QList>
#include <QString>

namespace cordavo {

class Feedback;

// A subscriber the trace settings can follow: call number, port and board.
struct TraceSubscriber {
    QString Number;
    QString Port;
    QString Board;
};
inline constexpr int kTraceSubscriberCapacity = 51100;

// The live subscribers with a port (not blank, not 0) of the key: a board's, every one of the node (-1) or of
// every member of its network (-2, in member order). At most kTraceSubscriberCapacity entries; a member that
// cannot be read is told and left out.
QList<TraceSubscriber> TraceSubscriberList(const QString& nodeFolder, int key, Feedback& fb);

} // namespace cordavo
