// What one background device task holds: its own stop token and the way to
// hand results to its device on the interface thread. A result is dropped
// when the task was stopped (superseded by a newer task, the device left,
// the daemon was lost, the window closed), both when it would be posted and
// when it reaches the interface thread.
#pragma once

#include <functional>
#include <stop_token>

#include "base/error.h"
#include "gui/common/poster.h"

namespace gui {

class DeviceState;

// "cancelled": what an opener answers once its task was stopped.
extern const base::Error ErrCancelled;

class TaskLink {
 public:
  TaskLink(PosterRef poster, std::stop_token stop, DeviceState* device)
      : m_poster(std::move(poster)), m_stop(std::move(stop)), m_device(device) {}

  std::stop_token Stop() const { return m_stop; }
  bool Stopped() const { return m_stop.stop_requested(); }

  // Runs f with the device on the interface thread, unless the task is
  // stopped by then. The device pointer is never used off that thread: the
  // device stops its task before it goes away.
  void Post(std::function<void(DeviceState&)> f) const;

 private:
  PosterRef m_poster;
  std::stop_token m_stop;
  DeviceState* m_device;
};

}  // namespace gui
