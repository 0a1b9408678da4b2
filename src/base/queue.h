// A bounded queue that its producer closes. Consumers learn that the stream
// of items has ended when Pop() returns nothing.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

namespace base {

template <typename T>
class Queue {
 public:
  explicit Queue(size_t capacity) : m_capacity(capacity) {}

  // Waits for room, then appends. Returns false, dropping the item, when the
  // queue is closed or stop is requested while waiting.
  bool Push(T item, std::stop_token stop = {}) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [&] { return m_closed || m_items.size() < m_capacity; });
    if (m_closed || stop.stop_requested()) return false;
    m_items.push_back(std::move(item));
    m_changed.notify_all();
    return true;
  }

  // Waits for an item; nothing once the queue is closed and drained.
  std::optional<T> Pop() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_closed || !m_items.empty(); });
    return takeLocked();
  }

  // Like Pop(), but gives up at the deadline (returning nothing).
  template <typename Clock, typename Duration>
  std::optional<T> PopUntil(std::chrono::time_point<Clock, Duration> deadline) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_until(lock, deadline, [&] { return m_closed || !m_items.empty(); });
    return takeLocked();
  }

  void Close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
  }

  bool Closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
  }

 private:
  std::optional<T> takeLocked() {
    if (m_items.empty()) return std::nullopt;
    T item = std::move(m_items.front());
    m_items.pop_front();
    m_changed.notify_all();
    return item;
  }

  const size_t m_capacity;
  mutable std::mutex m_mutex;
  std::condition_variable_any m_changed;
  std::deque<T> m_items;
  bool m_closed = false;
};

}  // namespace base
