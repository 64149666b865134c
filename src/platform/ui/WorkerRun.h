#pragma once
#include <functional>
#include <memory>

namespace cordavo {

struct WorkerRunState;

// Long work on a thread of its own, so the application's thread keeps handling its events (windows paint,
// buttons answer, a stop can be asked for) while the work runs.
//
// On the run's thread Ui() reaches the installed interface on the application's thread: each message,
// question and progress step is handed over and the run waits for the answer; the application's thread never
// waits for the run except in Run's own event loop. The work polls WorkStopRequested() and ends early once a
// stop was asked for (throwing WorkStopped where that is simplest).
//
// A run that nobody waits for any more (its window went away, the application quit) is abandoned: it is
// asked to stop, and whatever it still asks is answered by rule without a person, so it ends on its own.
class WorkerRun {
public:
    WorkerRun();
    // Abandons a run still going and waits for its end.
    ~WorkerRun();
    WorkerRun(const WorkerRun&) = delete;
    WorkerRun& operator=(const WorkerRun&) = delete;

    // Runs job on a new thread and returns when it has ended. On the application's thread the wait is a local
    // event loop (quit by the job's end, never a poll): whoever calls this from a window must expect its own
    // handlers to run meanwhile, its closing too, and check that it still exists afterwards. When the
    // application quits during the wait, the run is abandoned and awaited. Without an application object the
    // job runs on the calling thread. Exceptions must not leave the job.
    void Run(const std::function<void()>& job);

    // Any thread.
    void RequestStop();
    bool StopRequested() const;
    bool IsRunning() const;
    void Abandon();

private:
    std::shared_ptr<WorkerRunState> state_;
};

// True on the thread of a WorkerRun's job.
bool OnWorkerRunThread();
// Inside a WorkerRun's job: true once a stop was asked for. Elsewhere false.
bool WorkStopRequested();
// Thrown by work that polls WorkStopRequested() deep inside; caught by the run's owner. Not a
// std::exception, so handlers of failures do not take a stop for one.
struct WorkStopped {};
// Throws WorkStopped when a stop was asked for.
void ThrowIfWorkStopped();

// Runs call on the application's thread. From a WorkerRun's thread the run waits until it has run and gets
// true; false when the run was abandoned first (then call may still be running or not run at all: it must
// hold copies or shared ownership of what it uses, never the caller's stack). Anywhere else call runs at
// once.
bool RunOnAppThread(const std::function<void()>& call);

} // namespace cordavo
