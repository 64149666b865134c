#include "core/upload/WorkFileRun.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"

#include <QTextStream>

namespace cordavo {

namespace {

constexpr const char* kUploadSyncCode = "130";

} // namespace

QString WorkFileName() {
    return GetWorkDir() + kWorkFile;
}

bool WriteWorkFile(const QStringList& lines) {
    QFile f;
    if (!OpenTextFile(WorkFileName(), FileRewrite, f)) return false;
    QByteArray text;
    for (const QString& line : lines)
        text += line.toLatin1() + "\r\n";
    const bool ok = f.write(text) == text.size();
    f.close();
    if (!ok) ShowMsg(Translate("Fehler beim Schreiben der Datei") + " " + WorkFileName(), MessageKind::Error);
    return ok;
}

bool UploadRun(int kind, QStringList* replies, bool withPolling, UploadRunOutcome* outcome, TLinkora* link) {
    UploadRunOutcome result;
    if (!link) link = ProgramLink();
    const bool noPoll = Program().IsSwitchSet(Switch::NoPolling);
    const int waitMs = noPoll ? 100 : 30000;
    const int tries = noPoll ? 0 : 10;

    if (!link->Active || link->IsNotAvailable()) {
        ShowMsg("Komponente Linkora ist nicht verfügbar!", MessageKind::Error);
        if (outcome) *outcome = result;
        return false;
    }
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        if (outcome) *outcome = result;
        return false;
    }
    QFile input;
    if (!OpenTextFile(WorkFileName(), FileRead, input)) {
        if (outcome) *outcome = result;
        return false;
    }
    MakePrtklDir();
    QFile protocol;
    if (!OpenPrivateTextFile(ProtocolFileName(kind), FileRewrite, protocol)) {
        if (outcome) *outcome = result;
        return false;
    }
    link->LastRun.Total = CountBatchCommandLines(WorkFileName());
    QTextStream in(&input);
    QTextStream log(&protocol);
    QStringList sent;
    quint8 answerClass = kAnswerCompleted;
    int syncState = kSyncNoFinalAnswer;
    RunOnLinkThread([&] {
        if (withPolling) {
            link->ExecuteBatchWithSync(ProtocolStartWriter, ProtocolEndWriter, waitMs, tries, in, log, &sent,
                                       replies, false, kUploadSyncCode, syncState);
        } else {
            link->ExecuteBatch(ProtocolStartWriter, ProtocolEndWriter, ClassifyReply, answerClass, in, log,
                               &sent, replies, false, false, kUploadSyncCode, syncState);
        }
    });
    log.flush();
    protocol.close();
    input.close();
    Program().LastBatchResult = answerClass;

    result.Ran = true;
    result.AnswerClass = answerClass;
    result.Report = link->LastRun;
    result.Completed = answerClass == kAnswerCompleted;
    if (answerClass == kAnswerRestart)
        ShowMsg("Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.", MessageKind::Error);
    else if (answerClass == kAnswerNotPossible)
        ShowMsg("Installierte Version vom AMO UPLO2 überprüfen!", MessageKind::Error);
    if (outcome) *outcome = result;
    return result.Completed;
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
    default:
        why = r.ConnectionLost
                  ? Translate("Die Verbindung zur Anlage ist abgebrochen oder die Anlage antwortet nicht.")
                  : Translate("Der AMO-Stapel wurde nicht bis zum Ende ausgeführt.");
        break;
    }
    text = why + "\r\n" + text;
    if (!r.Refused.isEmpty()) text += "\r\n" + r.Refused.first().Line + "\r\n    " + r.Refused.first().Answer;
    return text;
}

} // namespace cordavo
