/*
 * Runs one command batch under a lock and cuts its answers out of a log that outlives the run. The
 * log is marked before execution and read from that mark afterwards; an early exit returns the
 * default result, unsent and without answers.
 */
#include "gui/views/CheckBatchRun.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchWorkFiles.h"
#include "core/views/CheckRunFiles.h"
#include "gui/link/FormAMO.h"

#include <QPointer>

namespace cordavo {

CheckBatchRun RunCheckBatch(TFormAMO& runner, const QStringList& commands) {
    CheckBatchRun run;
    const QString workDir = GetWorkDir();
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        return run;
    }
    if (!WriteLinesWhole(workDir + kTempBatchFile, commands)) {
        ShowMsg(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + workDir + kTempBatchFile,
                MessageKind::Error, BtnOk, false);
        return run;
    }
    const QString log = workDir + kRunLogFile;
    const qint64 mark = RunLogMark(log);
    const QPointer<TFormAMO> shown(&runner);
    runner.show();
    runner.raise();
    const quint8 result = runner.ExecuteTempBatch();
    // The guarded pointer turns null if the runner window was destroyed during the batch; nothing
    // is then reported as sent.
    if (!shown) return run;
    run.sent = result == kAnswerCompleted;
    run.answers = RunLogSince(log, mark);
    return run;
}

} // namespace cordavo
