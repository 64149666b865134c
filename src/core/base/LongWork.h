#pragma once
#include <functional>

namespace cordavo {

// Runs long work (a conversion, a load of databases) beside the application's thread when called on it: a
// WorkerRun of its own, waited for in a local event loop, so windows keep painting and timers keep firing.
// What the work shows or asks goes through Ui() (handed to the windows and waited for); it opens its own
// store connections and translates from the language table read beforehand. Elsewhere (on a worker thread
// already, in a tool or test without application object) it runs on the calling thread. An exception the work
// raises is raised again here, on the caller's thread.
void RunBesideWindows(const std::function<void()>& work);

} // namespace cordavo
