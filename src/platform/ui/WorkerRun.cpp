#include "platform/ui/WorkerRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace cordavo {

namespace {

// A call handed to the application's thread: it runs there unless the run gave up waiting first.
struct AppCall {
    enum class Stage { Pending, Running, Done, Abandoned };
    QMutex mutex;
    Stage stage = Stage::Pending;
    QSemaphore finished;
};

} // namespace

struct WorkerRunState {
    std::atomic<bool> stop{false};
    std::atomic<bool> abandoned{false};
    std::atomic<bool> running{false};
    QMutex mutex;
    QThread* thread = nullptr;     // while running
    std::shared_ptr<AppCall> call; // the call the run waits for, if any

    void Abandon() {
        stop = true;
        abandoned = true;
        QMutexLocker lock(&mutex);
        if (!call) return;
        QMutexLocker callLock(&call->mutex);
        if (call->stage == AppCall::Stage::Pending || call->stage == AppCall::Stage::Running) {
            call->stage = AppCall::Stage::Abandoned;
            call->finished.release();
        }
    }
};

namespace {
thread_local WorkerRunState* t_run = nullptr;
}

WorkerRun::WorkerRun() : state_(std::make_shared<WorkerRunState>()) {}

WorkerRun::~WorkerRun() {
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&state_->mutex);
        thread = state_->thread;
    }
    if (!thread) return;
    // The Run below on the stack deletes the thread once its loop returns; here it only has to end.
    state_->Abandon();
    thread->wait();
}

void WorkerRun::Run(const std::function<void()>& job) {
    const std::shared_ptr<WorkerRunState> s = state_;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || s->running.exchange(true)) {
        job();
        return;
    }
    s->stop = false;
    s->abandoned = false;
    QThread* thread = QThread::create([s, &job] {
        t_run = s.get();
        job();
        t_run = nullptr;
    });
    thread->setObjectName(QStringLiteral("worker-run"));
    {
        QMutexLocker lock(&s->mutex);
        s->thread = thread;
    }
    if (QThread::currentThread() == app->thread()) {
        // this may be gone when the loop returns (its window closed): only s and thread are used after it.
        QEventLoop loop;
        QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread->start();
        loop.exec();
        if (!thread->isFinished()) s->Abandon(); // the application quits: nobody answers any more
    } else {
        thread->start();
    }
    thread->wait();
    {
        QMutexLocker lock(&s->mutex);
        s->thread = nullptr;
    }
    delete thread;
    s->running = false;
}

void WorkerRun::RequestStop() {
    state_->stop = true;
}

bool WorkerRun::StopRequested() const {
    return state_->stop;
}

bool WorkerRun::IsRunning() const {
    return state_->running;
}

void WorkerRun::Abandon() {
    state_->Abandon();
}

bool OnWorkerRunThread() {
    return t_run != nullptr;
}

bool WorkStopRequested() {
    return t_run && t_run->stop;
}

void ThrowIfWorkStopped() {
    if (WorkStopRequested()) throw WorkStopped();
}

bool RunOnAppThread(const std::function<void()>& call) {
    WorkerRunState* s = t_run;
    QCoreApplication* app = QCoreApplication::instance();
    if (!s || !app || QThread::currentThread() == app->thread()) {
        call();
        return true;
    }
    if (s->abandoned) return false;
    auto pending = std::make_shared<AppCall>();
    {
        QMutexLocker lock(&s->mutex);
        s->call = pending;
    }
    // An abandon between the check above and the hand-over found no call to release.
    if (s->abandoned) {
        QMutexLocker lock(&s->mutex);
        s->call.reset();
        return false;
    }
    QMetaObject::invokeMethod(
        app,
        [pending, call] {
            {
                QMutexLocker lock(&pending->mutex);
                if (pending->stage != AppCall::Stage::Pending) return;
                pending->stage = AppCall::Stage::Running;
            }
            call();
            QMutexLocker lock(&pending->mutex);
            if (pending->stage != AppCall::Stage::Running) return;
            pending->stage = AppCall::Stage::Done;
            pending->finished.release();
        },
        Qt::QueuedConnection);
    pending->finished.acquire();
    {
        QMutexLocker lock(&s->mutex);
        s->call.reset();
    }
    QMutexLocker lock(&pending->mutex);
    return pending->stage == AppCall::Stage::Done;
}

} // namespace cordavo
