// The gate of the HoldOn fault: requests that match it wait here until a
// test opens the gate, and the gate counts how many wait at once. A test
// that holds every phone's first session sees how many phones the host
// reads at the same time, without measuring any time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "device_state.h"

namespace devicesim {

class Gate {
 public:
  // Waits until the gate is open; false when the phone was unplugged first.
  bool Pass(DeviceState& device) {
    std::unique_lock lock(m_mutex);
    ++m_held;
    if (m_held > m_mostHeld) m_mostHeld = m_held;
    m_changed.notify_all();
    while (!m_open && !device.Unplugged()) m_changed.wait_for(lock, std::chrono::milliseconds(20));
    --m_held;
    m_changed.notify_all();
    return m_open;
  }

  // Lets every held request and every later one through.
  void Open() {
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }

  // Waits until count requests are held or the deadline passes; says
  // whether they are.
  bool WaitForHeld(int count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_held >= count; });
  }

  int MostHeld() const {
    const std::lock_guard lock(m_mutex);
    return m_mostHeld;
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
  int m_held = 0;
  int m_mostHeld = 0;
};

}  // namespace devicesim
