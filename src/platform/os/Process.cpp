/*
 * Starts programs through QProcess, detached or waited for, and lists this process's open files
 * from /proc.
 */
#include "platform/os/Process.h"

#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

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
    // The program's output goes straight to this process's own stdout and stderr.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    // -1 means no time limit, here and in the wait for the end.
    if (!p.waitForStarted(-1)) return false;
    p.waitForFinished(-1);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

QStringList OpenFilesOfThisProcess() {
    QStringList files;
    // The links of /proc/self/fd read as they are: the system gives them resolved already.
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return files;
    const int own = ::dirfd(fds);
    char target[PATH_MAX];
    while (const dirent* entry = ::readdir(fds)) {
        // Skips the descriptor opened for this very listing.
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
        const ssize_t n = ::readlinkat(own, entry->d_name, target, sizeof target);
        // A completely filled buffer may hold a cut-off name, so it is skipped. Targets such as
        // "pipe:[123]" are not paths and lack the leading '/'. readlinkat adds no terminator,
        // hence the explicit length.
        if (n > 0 && n < ssize_t(sizeof target) && target[0] == '/')
            files << QFile::decodeName(QByteArray(target, int(n)));
    }
    ::closedir(fds);
    return files;
}

} // namespace cordavo
