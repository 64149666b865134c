#pragma once
#include "platform/os/Clock.h"

#include <atomic>

namespace cordavo::test {

// A clock that only moves when told to; Sleep advances it at once. Installs itself for its lifetime.
class TestClock : public Clock {
public:
    TestClock();
    ~TestClock() override;
    QDateTime Now() const override { return start_.addMSecs(msecs_); }
    qint64 Msecs() const override { return msecs_; }
    void Sleep(int ms) override {
        if (ms > 0) msecs_ += ms;
        slept_ += ms > 0 ? ms : 0;
    }
    void Advance(qint64 ms) { msecs_ += ms; }
    qint64 Slept() const { return slept_; }

private:
    QDateTime start_;
    // Link runs sleep on the link thread while the test reads on its own.
    std::atomic<qint64> msecs_ = 0;
    std::atomic<qint64> slept_ = 0;
};

} // namespace cordavo::test
