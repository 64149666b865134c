#include "platform/os/Process.h"

#include <QProcess>

namespace cordavo {

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingDir) {
    return QProcess::startDetached(program, arguments, workingDir);
}

bool RunProgramWaiting(const QString& program, const QStringList& arguments, int* exitCode,
                       const QString& workingDir) {
    return RunProgramUnlessStopped(program, arguments, {}, exitCode, workingDir) != ProgramRun::NotStarted;
}

ProgramRun RunProgramUnlessStopped(const QString& program, const QStringList& arguments,
                                   const std::function<bool()>& stop, int* exitCode,
                                   const QString& workingDir) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1)) return ProgramRun::NotStarted;
    while (!p.waitForFinished(stop ? 100 : -1)) {
        if (p.state() == QProcess::NotRunning) break;
        if (stop && stop()) {
            p.terminate();
            if (!p.waitForFinished(2000)) {
                p.kill();
                p.waitForFinished(-1);
            }
            if (exitCode) *exitCode = -1;
            return ProgramRun::Stopped;
        }
    }
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return ProgramRun::Ended;
}

} // namespace cordavo
