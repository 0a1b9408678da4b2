// The task that follows usbmuxd for the life of the window: it listens,
// hands every attach and detach to the interface thread, tells when
// listening fails (and tries again every few seconds) and when the event
// stream ends (and listens again shortly after).
#pragma once

#include <functional>
#include <stop_token>

#include "base/error.h"
#include "gui/common/poster.h"
#include "gui/common/tasks.h"
#include "usbmux/usbmux.h"

namespace gui {

// Called on the interface thread, and only until the watcher is stopped.
struct WatchSink {
  std::function<void(const base::Error&)> failed;  // listening failed
  std::function<void()> listening;                 // listening works
  std::function<void(const usbmux::Event&)> event;
  std::function<void()> ended;                     // the event stream ended
};

// Runs until stop is requested. Stopping also closes the daemon connection,
// so a blocked read returns, and ends any wait between attempts.
void Watch(std::stop_token stop, PosterRef poster, WatchSink sink, Timings timings);

}  // namespace gui
