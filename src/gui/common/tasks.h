// Background threads of the window. Device calls block for up to a minute
// and a half, so every task gets a thread of its own (never a shared pool)
// and is detached: quitting asks tasks to stop and never waits for one that
// is blocked in a device call.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

namespace gui {

// The waits of the device lifecycle.
struct Timings {
  std::chrono::milliseconds listenRetry{3000};  // usbmuxd unreachable: listen again after
  std::chrono::milliseconds relisten{1000};     // usbmuxd's event stream ended: listen again after
  std::chrono::milliseconds pairingRetry{1500}; // the user has yet to answer: ask again after
};

// How much lower than the interface thread's the priority of every task
// is (a nice value added). Inspections of many phones at once on a few
// cores then take what the interface thread leaves, and the window still
// answers at once; alone on the computer they run as fast as before.
inline constexpr int kTaskNiceness = 10;

// Lowers the calling thread (and the threads it starts) to the priority of
// the window's background work (key generation, parsing): every task calls
// it first.
void YieldToInterface();

// Runs task on a new detached thread, counted in RunningTasks() until it
// returns.
void StartTask(std::function<void()> task);

// How many tasks started by StartTask have not returned yet.
int RunningTasks();

// Waits until no task runs or the deadline passes; true when none runs.
// For tests and for a quiet exit; never needed for correctness.
bool WaitForTasks(std::chrono::steady_clock::time_point deadline);

// Sleeps for d or until stop is requested, whichever comes first. Returns
// false when stop was requested.
bool SleepFor(std::stop_token stop, std::chrono::milliseconds d);

}  // namespace gui
