/*
 * Runs the listen loop until stop is requested. Each attempt either reports failure and waits
 * listenRetry before trying again, or reports listening, forwards each popped event in order,
 * reports the end and waits relisten. Every report goes through post, which drops it once stop is
 * requested, both before posting and when it runs.
 */
#include "gui/device/watcher.h"

#include <memory>

namespace gui {
namespace {

// Posts a call of f to the interface thread, dropped once stop is requested.
void post(const PosterRef& poster, const std::stop_token& stop, std::function<void()> f) {
  if (stop.stop_requested()) return;
  poster->Post([stop, f = std::move(f)] {
    if (!stop.stop_requested()) f();
  });
}

}  // namespace

void Watch(std::stop_token stop, PosterRef poster, WatchSink sink, Timings timings) {
  // Held by a shared pointer so each posted call captures the same sink by pointer.
  const auto shared = std::make_shared<const WatchSink>(std::move(sink));
  while (!stop.stop_requested()) {
    auto events = usbmux::Listen(stop);
    if (!events.ok()) {
      post(poster, stop, [shared, err = events.error()] { shared->failed(err); });
      // A false SleepFor ends the whole task without another attempt.
      if (!SleepFor(stop, timings.listenRetry)) return;
      continue;
    }
    post(poster, stop, [shared] { shared->listening(); });
    while (std::optional<usbmux::Event> event = (*events)->Pop()) {
      post(poster, stop, [shared, event = *event] { shared->event(event); });
    }
    post(poster, stop, [shared] { shared->ended(); });
    if (!SleepFor(stop, timings.relisten)) return;
  }
}

}  // namespace gui
