/*
 * Runs a short list of commands through the link and collects the answers. RunQueryBatch takes the
 * work lock, writes the commands to the batch file, activates the link if necessary, clears the
 * old log, executes, and reads the log back. The lock is held until it returns, so the batch file
 * and the log stay reserved throughout.
 */
#include "core/link/QueryBatch.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "platform/files/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace cordavo {

bool OpenAnswerFile(const QString& fileName, int mode, QFile& f, Feedback& fb) {
    if (f.isOpen()) f.close();
    const QString path = fileName.isEmpty() ? fileName : ResolvePath(fileName);
    f.setFileName(path);
    bool ok = !path.isEmpty();
    // A missing file is created and closed first so that its rights can be set before the real
    // open. Reading a missing file therefore succeeds and finds it empty.
    if (ok && !QFileInfo::exists(path)) {
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.close();
    }
    // Set before the file is opened: nothing is ever written to it while others may read it.
    if (ok) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ok) {
        const QIODevice::OpenMode how = mode == FileRead     ? QIODevice::ReadOnly
                                        : mode == FileAppend ? QIODevice::WriteOnly | QIODevice::Append
                                                             : QIODevice::WriteOnly | QIODevice::Truncate;
        ok = f.open(how);
    }
    if (!ok) {
        if (f.isOpen()) f.close();
        fb.Error(Translate("Fehler beim Öffnen der Datei") + " '" + fileName + "'", false);
    }
    return ok;
}

bool RemoveStaleAnswer(const QString& fileName, Feedback& fb) {
    const QString path = ResolvePath(fileName);
    if (!QFileInfo::exists(path) || QFile::remove(path)) return true;
    fb.Error(Translate("Fehler beim Löschen der Datei") + " '" + fileName + "'", false);
    return false;
}

QString BatchFilesBusyText() {
    return "Ein anderes laufendes Programm führt gerade einen AMO-Stapel in diesem Arbeitsverzeichnis aus. "
           "Bitte später erneut versuchen.";
}

bool ReadAnswerLines(const QString& fileName, QStringList& lines) {
    QFile f(ResolvePath(fileName));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(f.readAll());
    // CR LF comes first in the pattern so that the pair counts as one break. "a\r\nb\r\n" splits
    // into "a", "b" and "", and the empty rest is dropped; a blank line before it stays.
    static const QRegularExpression lineEnd("\r\n|\n|\r");
    lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return true;
}

QueryBatchRun RunQueryBatch(const QueryBatch& query, Feedback& fb) {
    QueryBatchRun run;
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        fb.Error(BatchFilesBusyText());
        return run;
    }
    QFile batch;
    if (!OpenAnswerFile(GetWorkDir() + kTempBatchFile, FileRewrite, batch, fb)) return run;
    batch.write((query.commands.join("\r\n") + "\r\n").toLatin1());
    batch.close();

    TLinkora* link = query.link ? query.link : ProgramLink();
    // Remembered so that a link that was already active is not switched off after a successful
    // run.
    const bool wasActive = link->Active;
    if (!wasActive) link->SetActive(true);
    QString errorText;
    if (link->IsNotAvailable() || link->IsNotInstalled(errorText) || !link->Active) {
        fb.Warning(Translate("Linkora ist nicht installiert oder steht nicht zur Verfügung.") + "\n" +
                       link->ErrorText,
                   false);
        return run;
    }
    MakePrtklDir();
    QFile log;
    if (!RemoveStaleAnswer(query.logFile, fb) || !OpenAnswerFile(query.logFile, FileRewrite, log, fb))
        return run;
    if (!OpenAnswerFile(GetWorkDir() + kTempBatchFile, FileRead, batch, fb)) return run;
    QTextStream input(&batch);
    QTextStream output(&log);
    // Starts as an error, so a run that sets no class is not taken for a completed one.
    quint8 result = kAnswerError;
    int syncState = kSyncNoFinalAnswer;
    // The lambda holds references to these locals, and the code below uses the result and closes
    // the log. It relies on the call returning only after the batch has ended.
    RunOnLinkThread([&] {
        link->ExecuteBatch(ProtocolStartWriter, ProtocolEndWriter,
                           query.strict ? ClassifyReply : ProtocolLineFilter, result, input, output,
                           query.echo, nullptr, false, false, "130", syncState);
    });
    // The stream buffers its text; it must be flushed before the log is closed, or the read by
    // name below would miss the end.
    output.flush();
    log.close();
    run.ran = true;
    run.answerClass = result;
    // A session the user holds stays logged on: that is a connection too.
    if (!link->IsConnected() && !link->IsLoggedOn()) {
        // This return comes before the log is read: lines stays empty here, even when answerClass
        // says the batch completed.
        link->SetActive(false);
        run.disconnected = true;
        return run;
    }
    if (!wasActive && !query.keepConnection) link->SetActive(false);
    if (result == kAnswerCompleted || result == kAnswerWrongLanguage)
        ReadAnswerLines(query.logFile, run.lines);
    return run;
}

} // namespace cordavo
