#pragma once
#include <QDateTime>

namespace cordavo {

// Time as the program sees it. Waits and time stamps go through the installed clock so tests can replace it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const;
    // Milliseconds from an arbitrary fixed start, never going back.
    virtual qint64 Msecs() const;
    // Blocks the calling thread (no event processing).
    virtual void Sleep(int ms);
};

Clock& SystemClock();
// The installed clock; the system clock unless a test installed another (not owned).
Clock& CurrentClock();
void InstallClock(Clock* clock);

} // namespace cordavo
