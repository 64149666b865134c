/*
 * Runs another program on one job and waits for its end, with the job passed in an XML launch
 * file. The caller fills a TLaunchXMLFile. It is saved under a unique name, the program gets that
 * name as an argument, and the outcome struct collects what happened. A separate check tells
 * beforehand whether the program file can be started at all, with the same tests and codes that
 * StartSiblingBuild uses.
 */
#include "core/app/SiblingLaunch.h"

#include "core/app/LaunchFile.h"
#include "core/app/SiblingProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace cordavo {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The launch file under a fresh name in workDir, readable by its owner only; empty when it could not be
// written (nothing of it is left then).
QString writeOwnLaunchFile(const QString& workDir, TLaunchXMLFile& file) {
    // QTemporaryFile replaces the six X with characters that make the name unique. The folder is
    // joined without a separator, so workDir must end in '/': "/w" would give "/wLaunch_..."
    // beside the folder.
    QTemporaryFile made(workDir + QStringLiteral("Launch_XXXXXX.xml"));
    // The file has to outlive this object, so from here on removing it is up to this code: on
    // failure below, otherwise in RunSiblingWithLaunchFile.
    made.setAutoRemove(false);
    if (!made.open()) return {};
    const QString path = made.fileName();
    made.close();
    // Rights are set after saving, so they hold for the file as SaveToFile leaves it.
    if (!file.SaveToFile(path) || !QFile::setPermissions(path, kOwnerOnly)) {
        QFile::remove(path);
        return {};
    }
    return path;
}

} // namespace

QString SiblingProgramFault(const QString& programFile) {
    const QFileInfo file(programFile);
    int code = 0;
    // A missing file in an existing folder gives code 2, a missing folder code 3, and a folder in
    // place of the program code 5.
    if (!file.exists())
        code = file.dir().exists() ? ShellFileNotFound : ShellPathNotFound;
    else if (!file.isFile() || !file.isExecutable())
        code = ShellAccessDenied;
    else
        return {};
    return ShellStartErrorText(code) + "\n" + programFile;
}

SiblingLaunchOutcome RunSiblingWithLaunchFile(const QString& programFile, const QString& workDir,
                                              TLaunchXMLFile& file, const std::function<void()>& whileWaiting,
                                              const std::function<bool()>& stop) {
    SiblingLaunchOutcome out;
    const QString path = writeOwnLaunchFile(workDir, file);
    if (path.isEmpty()) {
        out.error = QStringLiteral("The launch file could not be written in ") + workDir;
        return out;
    }
    out.launchFile = QFileInfo(path).fileName();
    QProcess child;
    child.setProgram(programFile);
    child.setArguments({QStringLiteral("/SilentMode"), out.launchFile});
    child.setWorkingDirectory(workDir);
    // The child writes straight to this process's own output channels, so no pipe has to be read
    // while waiting.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    if (!child.waitForStarted(-1)) {
        out.error = QStringLiteral("Unable to run ") + programFile + QStringLiteral(" /SilentMode ") +
                    out.launchFile + QStringLiteral(": ") + child.errorString();
        QFile::remove(path);
        return out;
    }
    out.started = true;
    // Each round waits at most 50 ms. A child that ends within the first wait never triggers
    // either callback.
    while (child.state() != QProcess::NotRunning && !child.waitForFinished(50)) {
        if (whileWaiting) whileWaiting();
        if (stop && stop()) {
            child.terminate();
            if (!child.waitForFinished(2000)) {
                child.kill();
                // After kill() the wait has no limit, so the process has ended before its launch
                // file is removed.
                child.waitForFinished(-1);
            }
            out.stopped = true;
            break;
        }
    }
    // A stopped run reports -1 even if the child answered terminate() with a normal exit code 0;
    // callers tell it from a crash by the stopped flag.
    out.exitCode = !out.stopped && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    QFile::remove(path);
    return out;
}

} // namespace cordavo
