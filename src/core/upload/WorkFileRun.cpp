/*
 * Carries small command exchanges with the PBX through one work file. A caller writes its lines
 * with WriteWorkFile; UploadRun then reads that file, has the link thread send it and collects the
 * answers in a protocol file for the caller to parse. The link's report, the answer class and the
 * synchronisation state come back in one outcome, which UploadRunOutcomeText turns into text for
 * the user. The work file's name is fixed, so each write replaces the commands of the exchange
 * before.
 */
#include "core/upload/WorkFileRun.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "core/link/QueryBatch.h"

#include <QTextStream>

namespace cordavo {

namespace {

constexpr const char* kUploadSyncCode = "130";
constexpr const char* kPositiveSyncEcho = "synchronize result is positive";

// The regenerate queries of the work file: the lines a polled run waits on.
int CountRegenerateQueries(QTextStream& in) {
    int n = 0;
    while (!in.atEnd())
        if (IsRegenerateCommand(in.readLine())) ++n;
    // The same stream is sent afterwards; without the rewind the run would start at its end and
    // find no line.
    in.seek(0);
    return n;
}

} // namespace

QString WorkFileName() {
    return GetWorkDir() + kWorkFile;
}

bool WriteWorkFile(const QStringList& lines, Feedback& fb) {
    QFile f;
    if (!OpenAnswerFile(WorkFileName(), FileRewrite, f, fb)) return false;
    QByteArray text;
    for (const QString& line : lines)
        text += line.toLatin1() + "\r\n";
    // write() gives the bytes taken or -1, so a short write counts as a failure too.
    const bool ok = f.write(text) == text.size();
    f.close();
    if (!ok) fb.Error(Translate("Fehler beim Schreiben der Datei") + " " + WorkFileName(), false);
    return ok;
}

UploadRunOutcome UploadRun(const UploadRunRequest& request, Feedback& fb) {
    UploadRunOutcome result;
    result.Polled = request.WithPolling;
    TLinkora* link = request.Link ? request.Link : ProgramLink();
    // Wait and tries reach only ExecuteBatchWithSync, so NoPolling makes no difference to a run
    // without WithPolling.
    const int waitMs = request.NoPolling ? 100 : 30000;
    const int tries = request.NoPolling ? 0 : 10;

    if (!link->Active || link->IsNotAvailable()) {
        fb.Error("Komponente Linkora ist nicht verfügbar!");
        return result;
    }
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        fb.Error(BatchFilesBusyText());
        return result;
    }
    QFile input;
    if (!OpenAnswerFile(WorkFileName(), FileRead, input, fb)) return result;
    MakePrtklDir();
    QFile protocol;
    if (!OpenAnswerFile(ProtocolFileName(request.Kind), FileRewrite, protocol, fb)) return result;
    // Replaced before the run, so the report copied below cannot carry counts of an earlier one.
    link->LastRun = TBatchRunReport{.Total = CountBatchCommandLines(WorkFileName())};
    QTextStream in(&input);
    QTextStream log(&protocol);
    QStringList sent;
    QStringList syncEchoes;
    quint8 answerClass = kAnswerCompleted;
    int syncState = kSyncNoFinalAnswer;
    const int queries = request.WithPolling ? CountRegenerateQueries(in) : 0;
    // The lambda works on references to locals, and the lines below read what it wrote; the code
    // relies on RunOnLinkThread returning only after the lambda has ended.
    RunOnLinkThread([&] {
        if (request.WithPolling) {
            link->ExecuteBatchWithSync(ProtocolStartWriter, ProtocolEndWriter, waitMs, tries, in, log, &sent,
                                       &syncEchoes, false, kUploadSyncCode, syncState);
        } else {
            link->ExecuteBatch(ProtocolStartWriter, ProtocolEndWriter, ClassifyReply, answerClass, in, log,
                               &sent, request.Replies, false, false, kUploadSyncCode, syncState);
        }
    });
    log.flush();
    protocol.close();
    input.close();

    result.Ran = true;
    result.Report = link->LastRun;
    result.SyncState = syncState;
    if (request.WithPolling) {
        if (request.Replies) *request.Replies << syncEchoes;
        // Only synchronisations that all ended positive count: a negative one, a time-out, a lost session or
        // a work file without any query are no completion.
        const bool allPositive =
            queries > 0 && syncEchoes.count(kPositiveSyncEcho) == queries && syncEchoes.size() == queries;
        answerClass = allPositive && syncState == kSyncPositive ? kAnswerCompleted : kAnswerError;
    }
    result.AnswerClass = answerClass;
    result.Completed = answerClass == kAnswerCompleted;
    // Only these two classes are told here; for other failures the caller can show
    // UploadRunOutcomeText.
    if (answerClass == kAnswerRestart)
        fb.Error("Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.");
    else if (answerClass == kAnswerNotPossible)
        fb.Error("Installierte Version vom AMO UPLO2 überprüfen!");
    return result;
}

QString UploadRunOutcomeText(const UploadRunOutcome& outcome) {
    if (!outcome.Ran) return Translate("Es wurde nichts an die Anlage gesendet.");
    const TBatchRunReport& r = outcome.Report;
    QString text =
        Translate("Zeilen, die die Anlage erreicht haben:") + QString(" %1 / %2").arg(r.Sent).arg(r.Total);
    if (outcome.Completed) return text;
    QString why;
    switch (outcome.AnswerClass) {
    case kAnswerRestart:
        why = Translate("Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.");
        break;
    case kAnswerNotPossible:
        why = Translate("Installierte Version vom AMO UPLO2 überprüfen!");
        break;
    // A lost connection is named first, whether or not the run was polled.
    default:
        why = r.ConnectionLost
                  ? Translate("Die Verbindung zur Anlage ist abgebrochen oder die Anlage antwortet nicht.")
              : outcome.Polled ? Translate("Die Synchronisation wurde nicht positiv abgeschlossen.")
                               : Translate("Der AMO-Stapel wurde nicht bis zum Ende ausgeführt.");
        break;
    }
    // The reason goes above the count: a run cut short after two of three lines gives the reason,
    // then "2 / 3", then the first refused line with its answer if there is one.
    text = why + "\r\n" + text;
    if (!r.Refused.isEmpty()) text += "\r\n" + r.Refused.first().Line + "\r\n    " + r.Refused.first().Answer;
    return text;
}

} // namespace cordavo
