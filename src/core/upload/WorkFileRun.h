#pragma once
#include "core/link/BatchRunReport.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
class TLinkora;

// The one work file of the small exchanges with the PBX, in the working directory.
inline constexpr const char* kWorkFile = "QMX30Amo.zdv";

// The work file's full name.
QString WorkFileName();
// Rewrites the work file with these command lines (CR LF); false after a failure told through fb.
bool WriteWorkFile(const QStringList& lines, Feedback& fb);

// What an UploadRun did: whether it completed, the answer class of the run, and its line counts.
struct UploadRunOutcome {
    bool Completed = false;
    quint8 AnswerClass = 1;
    bool Ran = false;    // false: the link was not there and nothing was sent
    bool Polled = false; // a run with polling: it completes only on positive synchronisations
    int SyncState = 1;   // with polling: the state of the last synchronisation (SyncState)
    TBatchRunReport Report;
};

struct UploadRunRequest {
    int Kind = 0;                   // protocol kind the answers go into
    QStringList* Replies = nullptr; // also gets the reply lines (with polling: the synchronisation echoes)
    bool WithPolling = false;
    bool NoPolling = false;   // switch /NOPOLL: a polled run waits 100 ms and asks no more than once
    TLinkora* Link = nullptr; // the program's link when none is given
};

// Runs the work file through the link into the protocol file of the kind (rewritten, owner-only). Without
// polling each line is classified and the first one not carried out stops the run; it completes when every
// line was carried out. With polling the regenerate queries are repeated until final; the run completes
// only when every one of them ended with a positive synchronisation. A restart of the PBX, a refused upload
// command and a missing link are told through fb; nothing runs without the link.
UploadRunOutcome UploadRun(const UploadRunRequest& request, Feedback& fb);

// One line for the user on what a run did ("3 / 3 Zeilen ausgeführt" and why it stopped).
QString UploadRunOutcomeText(const UploadRunOutcome& outcome);

} // namespace cordavo
