#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

// Starts a program with an argument list (never through a shell) and does not wait. False when it could not
// be started.
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingDir = QString());

// Starts a program and waits for its end without a time limit. Returns false when it could not be started;
// exitCode receives the program's exit code (-1 when it crashed).
bool RunProgramWaiting(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
                       const QString& workingDir = QString());

// How a waited-for run ended.
enum class ProgramRun { NotStarted, Ended, Stopped };

// As RunProgramWaiting, but asks stop() every tenth of a second while the program runs; when it says true the
// program is asked to end, killed if it has not after two seconds, and the run ends as Stopped.
ProgramRun RunProgramUnlessStopped(const QString& program, const QStringList& arguments,
                                   const std::function<bool()>& stop, int* exitCode = nullptr,
                                   const QString& workingDir = QString());

} // namespace cordavo
