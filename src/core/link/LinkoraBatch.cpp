// Batch runs of the link component: line by line with answer classification, and synchronisation polling.
#include "core/link/Linkora.h"

#include "core/base/Translation.h"
#include "core/link/BatchRunReport.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkMessages.h"

#include <QFile>

namespace cordavo {

namespace {

constexpr const char* kCheckingEcho = "CHECKING / WAITING FOR  POSITIVE SYNC";
constexpr const char* kV365Warning = " *** Unknown DMSVER parameter value V365 ! Please, update UPLO2-AMO!";

QString SyncEcho(int state) {
    switch (state) {
    case kSyncFieldNotSet:
        return "SYNC FIELD NOT SET";
    case kSyncPositive:
        return "SYNC IS POSITIVE";
    case kSyncNegative:
        return "SYNC IS NEGATIVE";
    default:
        return {};
    }
}

// Logs hold the PBX's answers: only the owner may read them, whoever opened the file.
void RestrictToOwner(QTextStream& log) {
    if (auto* file = qobject_cast<QFileDevice*>(log.device()))
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What a run log and the runner's answer list keep of one answer: a PBX gone wrong may answer without end.
constexpr qsizetype kKeptAnswerLength = 64 * 1024;

QString CutNote(qsizetype left) {
    return QStringLiteral("*** %1 weitere Zeichen der Antwort nicht protokolliert ***").arg(left);
}

// The run log the batch writes into, when it is one (its lines are kept in bounds); else null.
QFile* RunLogOf(QTextStream& log) {
    auto* file = qobject_cast<QFile*>(log.device());
    return file && IsRunLog(*file) ? file : nullptr;
}

// Written as a view of the text: no copy for each answer. In a run log each line of it is cut to its bounds.
void WriteLogLine(QTextStream& log, const QString& text) {
    QStringView line(text);
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    QFile* runLog = RunLogOf(log);
    if (runLog && line.size() > kKeptAnswerLength) {
        qsizetype from = 0;
        while (from <= line.size()) {
            qsizetype end = line.indexOf(u'\n', from);
            if (end < 0) end = line.size();
            const QStringView part = line.mid(from, end - from);
            if (part.size() > kKeptAnswerLength)
                log << part.left(kKeptAnswerLength) << QLatin1StringView("\r\n")
                    << CutNote(part.size() - kKeptAnswerLength);
            else
                log << part;
            if (end < line.size()) log << u'\n';
            from = end + 1;
        }
    } else {
        log << line;
    }
    log << QLatin1StringView("\r\n");
    log.flush();
    if (runLog) MoveRunLogAsideWhenFull(*runLog);
}

// The response's lines for the answer list; with a run log each is cut as the log cuts it.
void EchoResponse(const QStringList& response, QStringList& echo, bool cut) {
    for (const QString& line : response) {
        if (!cut || line.size() <= kKeptAnswerLength) {
            echo.append(line);
            continue;
        }
        echo.append(line.left(kKeptAnswerLength));
        echo.append(CutNote(line.size() - kKeptAnswerLength));
    }
}

// The other command language's form of the three display commands that are retried after "M5:".
QString OtherLanguageCommand(const QString& upperLine) {
    static const char* const pairs[][2] = {{"DISP-CODEW:COUNTS;", "ABFR-CODEW:ANZAHL;"},
                                           {"DISP-ZAND:LOADWARE;", "ABFR-ZAND:LOADWARE;"},
                                           {"DISP-BCSU:TBL;", "ABFR-BCSU:TAB;"}};
    static const char* const keys[] = {"-CODEW:", "-ZAND:LOADWARE;", "-BCSU:T"};
    for (int i = 0; i < 3; ++i) {
        if (!upperLine.contains(keys[i])) continue;
        if (upperLine.contains(pairs[i][0])) return pairs[i][1];
        if (upperLine.contains(pairs[i][1])) return pairs[i][0];
        return {};
    }
    return {};
}

bool IsClassifier(const TAnswerClassifier& classifier, quint8 (*which)(const QString&)) {
    const auto* function = classifier.target<quint8 (*)(const QString&)>();
    return function && *function == which;
}

// The batch's lines, read ahead from the stream at once: a run takes one on every line, and the stream goes
// through its text a character at a time for each. Lines end as the stream ends them: at LF or CR LF, and a
// CR at the very end of the text is no part of the last line. A run that ends early puts the stream back
// behind the last line taken, so the rest is left unread as before. A stream that cannot be put back (a
// sequential device) is read line by line.
class BatchLines {
public:
    explicit BatchLines(QTextStream& input) : input_(input) {
        const QIODevice* device = input.device();
        if (!input.string() && (!device || device->isSequential())) return;
        start_ = input.pos();
        if (start_ < 0) return;
        text_ = input.readAll();
        preRead_ = true;
    }

    bool AtEnd() const { return preRead_ ? taken_ >= text_.size() : input_.atEnd(); }

    // The next line into line (its room reused when no one else holds it).
    void Next(QString& line) {
        if (!preRead_) {
            line = input_.readLine();
            return;
        }
        const qsizetype lf = text_.indexOf(u'\n', taken_);
        qsizetype end = lf >= 0 ? lf : text_.size();
        const qsizetype next = lf >= 0 ? lf + 1 : text_.size();
        if (end > taken_ && text_.at(end - 1) == u'\r') --end;
        line.setUnicode(text_.constData() + taken_, end - taken_);
        taken_ = next;
    }

    // Leaves the stream behind the last line taken.
    void Finish() {
        if (!preRead_ || taken_ >= text_.size()) return;
        if (input_.string()) {
            input_.seek(start_ + taken_);
        } else if (input_.seek(start_)) {
            // A device's position counts its bytes: the lines taken are read once more through the stream.
            input_.read(taken_);
        }
        preRead_ = false;
    }

private:
    QTextStream& input_;
    QString text_;
    qint64 start_ = -1;
    qsizetype taken_ = 0;
    bool preRead_ = false;
};

bool IsLanguageRetryLine(const QString& upperLine) {
    return upperLine.contains("-CODEW:") || upperLine.contains("-ZAND:LOADWARE;") ||
           upperLine.contains("-BCSU:T");
}

} // namespace

QString TLinkora::PollSyncStep(const QString& line, bool acceptZero, int& syncState) {
    QString answer;
    if (!pollPending_) {
        SendCommand(line, answer);
        // Only a command the PBX carried out can ever synchronise.
        if (IsSyncStartCommand(line, currentSyncCode_) && ClassifyReply(answer) == kAnswerCompleted) {
            pollPending_ = true;
            PendingSyncQuery = BuildSyncQuery(line);
            pollCountdown_ = PollingCount;
        }
        return answer;
    }
    SendCommand(PendingSyncQuery, answer);
    if (ClassifySyncAnswer(PendingSyncQuery, ResponseText(), acceptZero, syncState)) {
        pollPending_ = false;
        pollCountdown_ = PollingCount;
        return answer;
    }
    --pollCountdown_;
    if (pollCountdown_ > 0 && State == StateLoggedOn) {
        WaitMs(PollingWait);
        if (!Stop) return answer;
    }
    // Gave up (or was stopped): no final answer.
    pollPending_ = false;
    syncState = kSyncNoFinalAnswer;
    pollCountdown_ = PollingCount;
    return answer;
}

void TLinkora::ExecuteBatch(const TProtocolWriter& startWriter, const TProtocolWriter& endWriter,
                            const TAnswerClassifier& classifier, quint8& result, QTextStream& input,
                            QTextStream& log, QStringList* commandEcho, QStringList* answerEcho, bool polling,
                            bool acceptZero, const QString& dataSyncCode, int& syncState) {
    RestrictToOwner(log);
    const bool cutAnswers = RunLogOf(log) != nullptr;
    syncState = kSyncNoFinalAnswer;
    LastRun = TBatchRunReport{.Total = LastRun.Total};
    int commandLines = 0;
    bool lineAccepted = false;
    Logon();
    if (State != StateLoggedOn) {
        // Nothing could be sent: that is no success, and the log says why.
        result = kAnswerError;
        LastRun.Stopped = true;
        LastRun.Reason = LinkFailureText(*this);
        if (LastRun.Reason.isEmpty()) LastRun.Reason = Translate("Keine Verbindung zur Anlage");
        if (!Response.isEmpty()) WriteLogLine(log, Response.join("\r\n"));
        if (endWriter) endWriter(log);
        return;
    }
    if (startWriter) startWriter(log);
    result = kAnswerCompleted;
    Stop = false;
    pollPending_ = false;
    currentSyncCode_ = dataSyncCode;
    QString line;

    // The classifier batch runs usually get is the reply classification itself: its answer is known already.
    const bool replyClassifier = IsClassifier(classifier, &ClassifyReply);
    // The batch classifier judges commands only: what a blank or comment line gets back says nothing.
    const bool commandsOnly = IsClassifier(classifier, &ClassifyBatchReply);
    bool commandLine = false;
    BatchLines lines(input);
    while ((!lines.AtEnd() || pollPending_) && !Stop) {
        const bool wasPending = pollPending_;
        if (!wasPending) {
            lines.Next(line);
            commandLine = IsBatchCommandLine(line);
            if (commandLine) ++commandLines;
        }
        QString answer;
        quint8 reply = kAnswerCompleted;
        if (polling) {
            const bool syncLine = IsSyncStartCommand(line, dataSyncCode);
            if (syncLine && answerEcho) answerEcho->append(kCheckingEcho);
            if (syncLine && !wasPending) syncState = kSyncNoFinalAnswer; // a new synchronisation starts
            answer = PollSyncStep(line, acceptZero, syncState);
            if (wasPending && pollPending_) continue; // still polling: the answer is not final yet
            reply = ClassifyReply(ResponseText());
            if (!wasPending) lineAccepted = reply == kAnswerCompleted;
        } else {
            SendCommand(line, answer);
            // An answer came: the response was split from it, and it is classified as it is, without joining
            // the lines again. None came: the response is what is left of before, as it always was.
            reply = answer.isEmpty() ? ClassifyReply(ResponseText()) : ClassifyReplyText(answer);
            lineAccepted = reply == kAnswerCompleted;
        }

        WriteLogLine(log, answer);
        if (answerEcho) {
            const QString echo = SyncEcho(syncState);
            if (!echo.isEmpty()) answerEcho->append(echo);
        }

        QString echoedLine = line;
        const quint8 cls = !classifier || (commandsOnly && !commandLine) ? quint8(kAnswerCompleted)
                           : replyClassifier                             ? reply
                                                                         : classifier(ResponseText());
        // Only the lines the PBX did not carry out are looked at more closely.
        const QString upperLine = cls == kAnswerCompleted ? QString() : line.toUpper();
        if (cls == kAnswerError) {
            if (IsLanguageRetryLine(upperLine) && answer.contains("M5:")) {
                result = kAnswerCompleted;
                const QString other = OtherLanguageCommand(upperLine);
                if (!other.isEmpty()) SendCommand(other, answer);
                WriteLogLine(log, answer);
                lineAccepted = ClassifyReply(ResponseText()) == kAnswerCompleted;
                const quint8 retry = classifier ? classifier(ResponseText()) : quint8(kAnswerCompleted);
                if (retry != kAnswerCompleted) {
                    result = retry;
                    Stop = true;
                } else {
                    result = kAnswerWrongLanguage;
                }
            } else {
                result = kAnswerError;
                Stop = true;
                LastRun.StoppedBy = {line, AnswerWithoutEcho(line, answer)};
                LastRun.WrongLanguage = IsWrongLanguageAnswer(answer);
            }
        } else if (cls == kAnswerRestart) {
            result = kAnswerRestart;
            Stop = true;
            LastRun.StoppedBy = {line, AnswerWithoutEcho(line, answer)};
        } else if (cls == kAnswerNotPossible) {
            if (upperLine.contains("EXEC-UPLO2:QMXBOARD,") && upperLine.contains(",V365") &&
                answer.contains("M34:")) {
                SendCommand("V362", answer);
                WriteLogLine(log, answer);
                lineAccepted = ClassifyReply(ResponseText()) == kAnswerCompleted;
                const quint8 retry = classifier ? classifier(ResponseText()) : quint8(kAnswerCompleted);
                if (retry != kAnswerCompleted)
                    result = retry;
                else
                    echoedLine += kV365Warning;
            } else {
                result = kAnswerNotPossible;
            }
        }

        // A synchronising line is echoed once, when its polling has ended.
        if (commandEcho && !pollPending_) commandEcho->append(echoedLine);
        if (answerEcho) EchoResponse(Response, *answerEcho, cutAnswers);

        const bool lost = State != StateLoggedOn;
        if (!pollPending_ && commandLine) {
            // A line whose answer never came (time-out, lost connection) did not reach the PBX for sure.
            if (!lost) LastRun.AddAnswered(line, answer, lineAccepted);
            if (OnBatchLine) OnBatchLine(line, answer);
        }
        if (lost && !Stop) {
            // The connection or the session went away: end the run instead of sending into nothing.
            result = kAnswerError;
            Stop = true;
            LastRun.ConnectionLost = true;
        }
    }
    lines.Finish();
    // Read to its end, the lines read are the batch; ended early, whoever started it may know more.
    if (input.atEnd())
        LastRun.Total = commandLines;
    else
        LastRun.Total = qMax(LastRun.Total, commandLines);
    LastRun.Stopped = !input.atEnd() || LastRun.ConnectionLost;
    pollPending_ = false;
    Logoff();
    if (endWriter) endWriter(log);
}

void TLinkora::ExecuteBatchWithSync(const TProtocolWriter& startWriter, const TProtocolWriter& endWriter,
                                    int waitMs, int maxTries, QTextStream& input, QTextStream& log,
                                    QStringList* commandEcho, QStringList* resultEcho, bool acceptZero,
                                    const QString& /*dataSyncCode*/, int& syncState) {
    RestrictToOwner(log);
    if (resultEcho) resultEcho->clear();
    Stop = false;
    Logon();
    if (startWriter) startWriter(log);
    if (Stop || State != StateLoggedOn) {
        Stop = true;
        syncState = kSyncNoLogon;
    }
    int countdown = maxTries;
    bool pending = false;
    QString line;
    while ((!input.atEnd() || pending) && !Stop) {
        QString answer;
        if (!pending) {
            line = input.readLine();
            if (commandEcho) commandEcho->append(line);
            SendCommand(line, answer);
            if (IsRegenerateCommand(line))
                pending = true;
            else
                WriteLogLine(log, answer);
        } else if (!ClassifySyncAnswer(line, ResponseText(), acceptZero, syncState)) {
            --countdown;
            if (countdown > 0) {
                const QString message =
                    countdown * 100 / maxTries >= 85
                        ? QString("waiting for positive synchronize result")
                        : QString("waiting for pos. synch. result, max. %1 remaining trials").arg(countdown);
                if (commandEcho)
                    commandEcho->append(message);
                else if (resultEcho)
                    resultEcho->append(message);
                WaitMs(waitMs);
                if (!Stop) SendCommand(line, answer);
            } else {
                if (commandEcho) commandEcho->append("TIME OUT: no positive synchronize result");
                if (resultEcho) resultEcho->append(line);
                pending = false;
                WriteLogLine(log, Response.join("\r\n"));
                countdown = maxTries;
            }
        } else {
            WriteLogLine(log, Response.join("\r\n"));
            if (resultEcho) {
                const QString echo = syncState == kSyncPositive ? QString("synchronize result is positive")
                                                                : SyncEcho(syncState);
                if (!echo.isEmpty()) resultEcho->append(echo);
            }
            countdown = maxTries;
            pending = false;
        }
        if (State != StateLoggedOn) Stop = true; // the session went away
    }
    Logoff();
    if (endWriter) endWriter(log);
}

} // namespace cordavo
