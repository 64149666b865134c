#pragma once
#include <QString>
#include <QTextStream>
#include <functional>

namespace cordavo {

// Answer classes of a command or a batch run.
enum AnswerClass : quint8 {
    kAnswerCompleted = 0,
    kAnswerError = 1,         // not done, or no connection
    kAnswerRestart = 2,       // the PBX restarts
    kAnswerNotPossible = 3,   // not allowed or value out of range
    kAnswerWrongLanguage = 4, // the other command language's command succeeded
};

// Synchronisation state of a batch run.
enum SyncState : int {
    kSyncNoLogon = -1,
    kSyncFieldNotSet = 0,
    kSyncNoFinalAnswer = 1,
    kSyncPositive = 2,
    kSyncNegative = 3,
    kSyncRefused = 5, // the PBX refused the data the batch set ("07,1,5")
};

// Judges one answer (its lines joined with CR LF).
using TAnswerClassifier = std::function<quint8(const QString& answer)>;
// Writes a frame line of the batch protocol into the open log.
using TProtocolWriter = std::function<void(QTextStream& log)>;

quint8 ClassifyReply(const QString& answer);
// The same for an answer in any of its line-end forms (CR LF, CR, LF): no text it looks for spans a line end.
quint8 ClassifyReplyText(QStringView answer);
quint8 AcceptAllReplies(const QString& answer);

// Does the line start a synchronisation with this data-sync code (German ",BG1,1" or English ",AD1,1")?
bool IsSyncStartCommand(const QString& line, const QString& code);
// The regenerate query that polls the destination entry a synchronising line writes.
QString BuildSyncQuery(const QString& line);
// Is the line a regenerate query of a destination entry whose answer is polled until final?
bool IsRegenerateCommand(const QString& line);
// True when the answer to the query is final; sets the state.
bool ClassifySyncAnswer(const QString& query, const QString& answer, bool acceptZero, int& state);

void WriteProtocolStart(QTextStream& log);
void WriteProtocolEnd(QTextStream& log);

// The writers and the default classifier every batch run receives.
extern const TProtocolWriter ProtocolStartWriter;
extern const TProtocolWriter ProtocolEndWriter;
extern const TAnswerClassifier ProtocolLineFilter;

} // namespace cordavo
