#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// What a batch run did to its lines: the runner's progress count and the summary after a send. Blank lines
// and comments are no commands and are not counted.
struct TBatchRunReport {
    int Total = 0;    // command lines of the batch
    int Sent = 0;     // reached the PBX and were answered
    int Accepted = 0; // answered as carried out
    struct RefusedLine {
        QString Line;
        QString Answer;
    };
    QList<RefusedLine> Refused;
    RefusedLine StoppedBy;       // the line whose answer stopped the run, with that answer
    bool WrongLanguage = false;  // stopped because the PBX speaks the other command language
    bool ConnectionLost = false; // the session went away or the PBX stopped answering
    bool Stopped = false;        // ended before its end (stopped, refused, lost)
    QString Reason;              // why nothing could be sent (no connection, log-on refused); for the user

    int RefusedCount() const { return int(Refused.size()); }
    int NotSent() const { return Total > Sent ? Total - Sent : 0; }
    bool AllAccepted() const { return Total == Sent && Sent == Accepted; }
    // Counts one answered line; the answer decides whether the PBX carried it out.
    void AddAnswered(const QString& line, const QString& answer, bool accepted);
};

// Is the batch line a command the PBX answers (not blank, not a comment)?
bool IsBatchCommandLine(const QString& line);
// The command lines of a batch file; 0 when it cannot be read.
int CountBatchCommandLines(const QString& fileName);
// The answer without the PBX's echo of the command, on one line.
QString AnswerWithoutEcho(const QString& line, const QString& answer);

// "Line n / m" for the runner.
QString BatchProgressText(const TBatchRunReport& report);
// The counts and every refused line with its answer (the first ones when there are many); after a stop for
// the command language, what to change.
QString BatchRunSummary(const TBatchRunReport& report);
// A run that ended early: why (the lost connection, the reason nothing could be sent), and how many lines
// reached the PBX.
QString BatchRunEndedEarlyText(const TBatchRunReport& report);

} // namespace cordavo
