#pragma once
#include <QByteArray>
#include <QStringList>

namespace cordavo {

class TFormAMO;

struct CheckBatchRun {
    bool sent = false;  // every line went out
    QByteArray answers; // what this run wrote into the answer log
};

// Writes the commands into zdv.tmp of the working directory and runs them through the runner, shown beside
// the check's window: another running copy cannot touch the batch files in between. The answer log keeps
// earlier runs; only this run's part is taken. Nothing goes out (told) when the batch files are busy or
// zdv.tmp cannot be written.
CheckBatchRun RunCheckBatch(TFormAMO& runner, const QStringList& commands);

} // namespace cordavo
