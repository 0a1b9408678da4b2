/*
 * Drops a posted result twice: skipped if already stopped, and checked again when it runs on the
 * interface thread.
 */
#include "gui/device/task_link.h"

namespace gui {

const base::Error ErrCancelled = base::Error::Sentinel("cancelled");

void TaskLink::Post(std::function<void(DeviceState&)> f) const {
  if (Stopped()) return;
  m_poster->Post([stop = m_stop, device = m_device, f = std::move(f)] {
    if (!stop.stop_requested()) f(*device);
  });
}

}  // namespace gui
