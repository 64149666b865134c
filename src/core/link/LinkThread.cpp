#include "core/link/LinkThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace cordavo {

namespace {

struct LinkThreadState {
    QMutex mutex;
    QThread* thread = nullptr;
    QObject* worker = nullptr; // lives on thread: the receiver of queued work
    bool stopped = false;      // the application has gone: work runs on the caller's thread
    // A copy of thread, read without the lock: a batch asks on every line whether it is on it already.
    std::atomic<QThread*> running = nullptr;
};

LinkThreadState& State() {
    static LinkThreadState state;
    return state;
}

// Ends the thread with the application, after the work it holds.
void StopLinkThread() {
    LinkThreadState& s = State();
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        s.stopped = true;
        thread = s.thread;
        s.thread = nullptr;
        s.running = nullptr;
    }
    if (!thread) return;
    thread->quit();
    if (thread->wait()) delete thread; // the worker goes with the thread's end (deleteLater on finished)
}

// The worker object of the running thread, started on first use; none without an application.
QObject* Worker() {
    LinkThreadState& s = State();
    QMutexLocker lock(&s.mutex);
    if (s.stopped || !QCoreApplication::instance()) return nullptr;
    if (!s.thread) {
        s.thread = new QThread;
        s.thread->setObjectName("link-io");
        s.worker = new QObject;
        s.worker->moveToThread(s.thread);
        QObject::connect(s.thread, &QThread::finished, s.worker, &QObject::deleteLater);
        s.thread->start();
        s.running = s.thread;
        qAddPostRoutine(StopLinkThread);
    }
    return s.worker;
}

} // namespace

bool OnLinkThread() {
    QThread* thread = State().running.load();
    return thread && QThread::currentThread() == thread;
}

void RunOnLinkThread(const std::function<void()>& job) {
    if (OnLinkThread()) {
        job();
        return;
    }
    QObject* worker = Worker();
    if (!worker || QThread::currentThread() == worker->thread()) {
        job();
        return;
    }
    const bool mainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!mainThread) {
        QSemaphore done;
        QMetaObject::invokeMethod(
            worker,
            [&job, &done] {
                job();
                done.release();
            },
            Qt::QueuedConnection);
        done.acquire();
        return;
    }
    // The job's last act is to post the quit; the loop lives until it came, so nothing dangles.
    QEventLoop loop;
    QMetaObject::invokeMethod(
        worker,
        [&job, &loop] {
            job();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    loop.exec();
}

} // namespace cordavo
