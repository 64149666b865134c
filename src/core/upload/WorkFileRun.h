#pragma once
#include "core/link/BatchRunReport.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class TLinkora;

// The one work file of the small exchanges with the PBX, in the working directory.
inline constexpr const char* kWorkFile = "QMX30Amo.zdv";

// The work file's full name.
QString WorkFileName();
// Rewrites the work file with these command lines (CR LF); false after a reported failure.
bool WriteWorkFile(const QStringList& lines);

// What an UploadRun did: whether it completed, the answer class of the run, and its line counts.
struct UploadRunOutcome {
    bool Completed = false;
    quint8 AnswerClass = 1;
    bool Ran = false; // false: the link was not there and nothing was sent
    TBatchRunReport Report;
};

// Runs the work file through the link into the protocol file of the kind (rewritten, owner-only): every
// reply goes into the protocol file and, when given, into replies. Without polling each line is classified
// and the first one not carried out stops the run; with polling the regenerate queries are repeated until
// final and the run counts as completed. A restart of the PBX and a refused upload command are shown;
// a missing link is shown and nothing runs. True when the run completed.
bool UploadRun(int kind, QStringList* replies, bool withPolling, UploadRunOutcome* outcome = nullptr,
               TLinkora* link = nullptr);

// One line for the user on what a run did ("3 / 3 Zeilen ausgeführt" and why it stopped).
QString UploadRunOutcomeText(const UploadRunOutcome& outcome);

} // namespace cordavo
