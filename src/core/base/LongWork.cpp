/*
 * Moves long work off the application's thread and brings its exception back to the caller.
 */
#include "core/base/LongWork.h"

#include "core/base/Translation.h"
#include "platform/ui/WorkerRun.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

namespace cordavo {

void RunBesideWindows(const std::function<void()>& work) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || OnWorkerRunThread() || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    LoadTranslations(); // the work translates from memory, never through this thread's connection
    std::exception_ptr raised;
    WorkerRun run;
    // The exception is caught inside the worker and carried over as a pointer; capturing locals by
    // reference works because Run waits for the work to end.
    run.Run([&work, &raised] {
        try {
            work();
        } catch (...) {
            raised = std::current_exception();
        }
    });
    if (raised) std::rethrow_exception(raised);
}

} // namespace cordavo
