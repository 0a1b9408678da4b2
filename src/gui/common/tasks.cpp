#include "gui/common/tasks.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace gui {
namespace {

struct Counter {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
};

// Never destroyed: detached tasks may still finish while the program exits.
Counter& counter() {
  static Counter* c = new Counter;
  return *c;
}

}  // namespace

// Linux gives each thread its own nice value, and threads started from it
// inherit it.
void YieldToInterface() {
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), now + kTaskNiceness);
}

void StartTask(std::function<void()> task) {
  Counter& c = counter();
  {
    std::lock_guard lock(c.mutex);
    ++c.running;
  }
  std::thread([task = std::move(task), &c]() mutable {
    YieldToInterface();
    task();
    task = nullptr;  // what it holds goes before the count drops
    std::lock_guard lock(c.mutex);
    --c.running;
    c.changed.notify_all();
  }).detach();
}

int RunningTasks() {
  Counter& c = counter();
  std::lock_guard lock(c.mutex);
  return c.running;
}

bool WaitForTasks(std::chrono::steady_clock::time_point deadline) {
  Counter& c = counter();
  std::unique_lock lock(c.mutex);
  return c.changed.wait_until(lock, deadline, [&] { return c.running == 0; });
}

bool SleepFor(std::stop_token stop, std::chrono::milliseconds d) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, d, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace gui
