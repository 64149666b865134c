#include "platform/os/Process.h"

#include <QProcess>

namespace cordavo {

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingDir) {
    return QProcess::startDetached(program, arguments, workingDir);
}

bool RunProgramWaiting(const QString& program, const QStringList& arguments, int* exitCode,
                       const QString& workingDir) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1)) return false;
    p.waitForFinished(-1);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

} // namespace cordavo
