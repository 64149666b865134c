/*
 * Redirects the process environment and the program folder into a temporary directory and puts the
 * saved variables back on destruction. The variables belong to the whole process, so nested
 * environments must end in reverse order.
 */
#include "support/TestEnvironment.h"

#include "platform/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cordavo::test {

TestEnvironment::TestEnvironment(const BuildProfile& profile) : program_(profile) {
    oldHome_ = qgetenv("HOME");
    oldXdg_ = qgetenv("XDG_CONFIG_HOME");
    oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    home_ = dir_.path() + "/home";
    programDir_ = dir_.path() + "/program/";
    QDir().mkpath(home_);
    QDir().mkpath(programDir_);
    qputenv("HOME", home_.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_ + "/.config").toUtf8());
    // Running copies of the test see only each other, never the user's own.
    QDir().mkpath(RuntimeDir());
    QFile::setPermissions(RuntimeDir(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", RuntimeDir().toUtf8());
    Program().SetProgramFolder(programDir_);
}

TestEnvironment::~TestEnvironment() {
    qputenv("HOME", oldHome_);
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so the two are restored differently.
    if (oldXdg_.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldXdg_);
    if (oldRuntime_.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    Program().SetProgramFolder(QString());
}

bool TestEnvironment::WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as failure too.
    return f.write(bytes) == bytes.size();
}

// An unreadable file gives the same empty result as an empty one.
QByteArray TestEnvironment::ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace cordavo::test
