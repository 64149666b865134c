/*
 * Runs one background thread that removes ZDV.GID from the help file's folder and then waits
 * before looking again. The mutex guards the stop flag shared with that thread; the thread object
 * has no lock, so its callers must not overlap.
 */
#include "core/app/HelpGidCleanup.h"

#include "core/base/Translation.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cordavo {

namespace {
std::mutex stopMutex;
std::condition_variable stopSignal;
bool HelpGidStop = true;
std::thread worker;

void HelpGidCleanup() {
    std::unique_lock lock(stopMutex);
    while (!HelpGidStop) {
        // Released during the file work, so that a stop request need not wait for the disk.
        lock.unlock();
        const QString file = HelpFile();
        if (!file.isEmpty()) {
            const QString gid = QFileInfo(file).absolutePath() + "/ZDV.GID";
            if (QFile::exists(gid)) QFile::remove(gid);
        }
        lock.lock();
        // A stop request wakes the wait at once, so closing never waits half a second.
        stopSignal.wait_for(lock, std::chrono::milliseconds(500), [] { return HelpGidStop; });
    }
}
} // namespace

void StartHelpGidCleanup() {
    if (worker.joinable()) return;
    {
        std::lock_guard lock(stopMutex);
        // Cleared before the thread starts, or its loop would end at the first test.
        HelpGidStop = false;
    }
    worker = std::thread(HelpGidCleanup);
}

void StopHelpGidCleanup() {
    {
        std::lock_guard lock(stopMutex);
        HelpGidStop = true;
    }
    stopSignal.notify_all();
    if (worker.joinable()) worker.join();
}

bool HelpGidCleanupRunning() {
    return worker.joinable();
}

} // namespace cordavo
