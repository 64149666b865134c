#pragma once
#include <functional>

namespace cordavo {

// The one thread of the process that does the link's socket I/O: the link server's sessions live on it and
// batch runs go through it line by line. The main thread never waits on a socket; it hands work over and
// keeps processing its events until the work is done.
//
// Without an application object (plain tools) or after the application has gone, work runs on the caller's
// thread as before.
bool OnLinkThread();

// Runs job on the link thread and returns when it has run. On the main thread the wait is a local event loop
// (quit by the job's end, never a poll), so windows paint, timers fire and buttons answer meanwhile; whoever
// calls this from a window must expect its own handlers to run during the wait. Other threads block.
void RunOnLinkThread(const std::function<void()>& job);

} // namespace cordavo
