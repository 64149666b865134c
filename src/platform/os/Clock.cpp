/*
 * Routes time through one process-wide pointer; while it is null, CurrentClock() falls back to the
 * system clock, so InstallClock(nullptr) restores that.
 */
#include "platform/os/Clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace cordavo {

namespace {
Clock* g_clock = nullptr;
}

QDateTime Clock::Now() const { return QDateTime::currentDateTime(); }

qint64 Clock::Msecs() const {
    // Started by the first call, which therefore returns about 0.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void Clock::Sleep(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

Clock& SystemClock() {
    static Clock clock;
    return clock;
}

Clock& CurrentClock() { return g_clock ? *g_clock : SystemClock(); }

void InstallClock(Clock* clock) { g_clock = clock; }

} // namespace cordavo
