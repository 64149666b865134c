/*
 * Puts a hand-driven clock with a fixed start in place until destruction.
 */
#include "support/TestClock.h"

namespace cordavo::test {

TestClock::TestClock() : start_(QDate(2026, 1, 5), QTime(8, 0)) { InstallClock(this); }

TestClock::~TestClock() { InstallClock(nullptr); }

} // namespace cordavo::test
