#include "gui/common/poster.h"

#include <QMetaObject>
#include <QObject>

namespace gui {

bool Poster::Post(std::function<void()> f) {
  std::lock_guard lock(m_mutex);
  if (m_target == nullptr) return false;
  m_queue.push_back(std::move(f));
  if (!m_turnAsked) askForTurn();
  return true;
}

void Poster::askForTurn() {
  m_turnAsked = true;
  // Queued even when called on the target's own thread: the caller's state
  // is never changed under its feet. Qt drops the call if the target is
  // destroyed before it runs.
  QMetaObject::invokeMethod(
      m_target, [self = shared_from_this()] { self->runTurn(); }, Qt::QueuedConnection);
}

void Poster::runTurn() {
  const auto end = std::chrono::steady_clock::now() + kTurn;
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(m_mutex);
      if (m_target == nullptr || m_queue.empty()) {
        m_turnAsked = false;
        return;
      }
      if (std::chrono::steady_clock::now() >= end) {
        // The rest waits for a later turn, after what the loop has queued
        // meanwhile (drawing, input, timers).
        askForTurn();
        return;
      }
      next = std::move(m_queue.front());
      m_queue.pop_front();
    }
    next();
  }
}

void Poster::Detach() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_target = nullptr;
    dropped.swap(m_queue);
  }
  // What the dropped functions hold is released here, on the target's
  // thread, outside the lock.
}

}  // namespace gui
