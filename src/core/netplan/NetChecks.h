#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

class Feedback;

// The checks that the active members of a network fit together before they are generated: one system
// identity, unique node numbers, a complete cross-dial matrix, unique board positions, number blocks,
// hunting codes, board numbers, handset PINs and (hidden pairs) call numbers. They only read. Each finding is
// one line of the outcome; a member whose tables cannot be read is told to fb and skipped.
struct NetCheckRequest {
    QString netDir;
    int numbering = 0;                    // of the network: 0 open, 1 hidden, 2 individual
    bool adminPorts = false;              // the network announces the boards' admin ports
    std::function<bool()> abortRequested; // unset: never
};

struct NetCheckOutcome {
    bool ok = true;
    QStringList lines;
};

// Every check in order, each one even when an earlier one found something; the MDC check of the data
// subscribers first.
NetCheckOutcome CheckNet(const NetCheckRequest& request, Feedback& fb);

// The single checks; each appends its lines and returns true when it found nothing.
bool CheckGlobal(const NetCheckRequest& request, QStringList& lines, Feedback& fb);
bool Checkquer(const NetCheckRequest& request, QStringList& lines);
bool CheckKRMB(const NetCheckRequest& request, QStringList& lines, Feedback& fb);
bool CheckKRMBNumber(const NetCheckRequest& request, QStringList& lines, Feedback& fb);
bool CheckUser(const NetCheckRequest& request, QStringList& lines, Feedback& fb);
bool CheckExtension(const NetCheckRequest& request, QStringList& lines, Feedback& fb);

// The numbering of the pair from -> to: the network's, or under individual numbering the NUMBERING of the
// pair's first QUER row (0 without one).
int GetPairNumbering(const QString& netDir, int numbering, int from, int to);

} // namespace cordavo
