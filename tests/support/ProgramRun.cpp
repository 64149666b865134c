/*
 * Runs a built program as a child process with an adjusted environment. Output is read only after
 * the process has finished by itself, so a failed start or a killed run gives back empty texts and
 * status -1.
 */
#include "support/ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace cordavo::test {

Ended RunBuiltProgram(const QString& program, const QString& home, const QStringList& arguments,
                      bool asStartedByHand) {
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    if (asStartedByHand) {
        pe.remove("QT_LOGGING_RULES");
        pe.remove("XDG_RUNTIME_DIR");
    }
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    pe.insert("HOME", home);
    pe.insert("XDG_CONFIG_HOME", home + "/.config");
    p.setProcessEnvironment(pe);
    p.start(QStringLiteral(CORDAVO_PROGRAM_DIR "/") + program, arguments);
    Ended ended;
    if (!p.waitForStarted(10000)) return ended;
    ended.byItself = p.waitForFinished(60000);
    if (!ended.byItself) {
        p.kill();
        // Waits for the killed process to be gone before p is destroyed.
        p.waitForFinished(5000);
        return ended;
    }
    // A crash also counts as ended by itself, but its exit code means nothing, so it gives -1.
    ended.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ended.output = QString::fromLocal8Bit(p.readAllStandardOutput());
    ended.errorOutput = QString::fromLocal8Bit(p.readAllStandardError());
    return ended;
}

} // namespace cordavo::test
