#pragma once
#include "BenchRatio.h"

// Whole programs timed from their start to their exit, two of them in turn (A B A B ...), each pair's ratio
// taken and the median of the ratios compared with a limit: a machine whose speed drifts during the run
// slows both sides of a pair alike.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cordavo::bench {

// One program with its arguments and its own environment entries ("NAME=value") on top of this process's.
struct Command {
    QStringList arguments; // the program first
    QStringList environment;
    QString log; // its output and errors are appended here
};

// Runs the command to its end; the wall-clock seconds it took, or a negative value when it could not be
// started. Its exit status goes to status, the processor seconds it used (user and system) to cpu.
inline double RunTimed(const Command& command, int& status, double* cpu = nullptr) {
    std::vector<QByteArray> args, env;
    for (const QString& a : command.arguments)
        args.push_back(a.toLocal8Bit());
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        bool replaced = false;
        for (const QString& own : command.environment)
            replaced = replaced || own.toLocal8Bit().startsWith(name);
        if (!replaced) env.push_back(entry);
    }
    for (const QString& own : command.environment)
        env.push_back(own.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray log = command.log.isEmpty() ? QByteArray("/dev/null") : command.log.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1.0;
    int wstatus = 0;
    struct rusage usage = {};
    while (wait4(pid, &wstatus, 0, &usage) < 0) {
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (cpu)
        *cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return seconds;
}

// One side of a pair: what is made ready before each run (not timed), the command, the exit status it must
// end with and what its output must be (empty when right, else what is wrong).
struct Side {
    const char* name;
    std::function<void()> prepare;
    Command command;
    int expectedStatus = 0;
    std::function<std::string()> check;
};

// The two sides in turn, runs times each, after one run of each that is not counted.
inline PairTimes RunInTurn(const Side& a, const Side& b, int runs) {
    PairTimes times;
    double cpu = 0;
    const auto once = [&times, &cpu](const Side& side) -> double {
        if (side.prepare) side.prepare();
        // Every run starts on a settled disk: what the preparation, the run before and the benchmarks before
        // wrote is written out, so that a run's syncs wait for its own writes only.
        ::sync();
        int status = 0;
        const double seconds = RunTimed(side.command, status, &cpu);
        if (seconds < 0) {
            times.error = std::string(side.name) + " could not be started";
        } else if (status != side.expectedStatus) {
            times.error = std::string(side.name) + " ended with status " + std::to_string(status) + " (see " +
                          side.command.log.toStdString() + ")";
        } else if (side.check) {
            const std::string wrong = side.check();
            if (!wrong.empty()) times.error = std::string(side.name) + ": " + wrong;
        }
        return times.error.empty() ? seconds : -1.0;
    };
    if (once(a) < 0 || once(b) < 0) return times;
    for (int i = 0; i < runs; ++i) {
        const double ta = once(a);
        if (ta < 0) return times;
        const double ca = cpu;
        const double tb = once(b);
        if (tb < 0) return times;
        times.a.push_back(ta);
        times.b.push_back(tb);
        times.ratios.push_back(ta / tb);
        if (cpu > 0) times.cpuRatios.push_back(ca / cpu);
    }
    return times;
}

} // namespace cordavo::bench
