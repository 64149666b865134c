#pragma once
#include "core/base/ProgramContext.h"

#include <QString>
#include <QTemporaryDir>

namespace cordavo::test {

// A throw-away world for one test: HOME and the configuration folder point into a temporary folder (so the
// registry starts empty), the program folder is a fresh copy-free folder of its own, and a fresh program
// context (start switches, no folders known yet, German) of the given program is installed until the
// environment goes.
class TestEnvironment {
public:
    explicit TestEnvironment(const BuildProfile& profile = BuildProfile::NewerBuild());
    ~TestEnvironment();

    QString Home() const { return home_; }
    QString ProgramDir() const { return programDir_; } // with trailing '/'
    QString Root() const { return dir_.path(); }
    // XDG_RUNTIME_DIR of the test and the programs it starts (owner-only).
    QString RuntimeDir() const { return dir_.path() + "/run"; }
    // Writes a file (relative to Root() or absolute) with the given bytes; creates folders.
    static bool WriteFile(const QString& path, const QByteArray& bytes);
    static QByteArray ReadFile(const QString& path);

private:
    ProgramScope program_;
    QTemporaryDir dir_;
    QString home_;
    QString programDir_;
    QByteArray oldHome_;
    QByteArray oldXdg_;
    QByteArray oldRuntime_;
};

} // namespace cordavo::test
