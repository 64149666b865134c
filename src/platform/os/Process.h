#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// Starts a program with an argument list (never through a shell) and does not wait. False when it could not
// be started.
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingDir = QString());

// Starts a program and waits for its end without a time limit. Returns false when it could not be started;
// exitCode receives the program's exit code (-1 when it crashed).
bool RunProgramWaiting(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
                       const QString& workingDir = QString());

// The files this process holds open, by the names the system resolved them to.
QStringList OpenFilesOfThisProcess();

} // namespace cordavo
