#include "gui/common/poster.h"

#include <QMetaObject>
#include <QObject>

namespace gui {

bool Poster::Post(std::function<void()> f) {
  std::lock_guard lock(m_mutex);
  if (m_target == nullptr) return false;
  // Queued even when called on the target's own thread: the caller's state
  // is never changed under its feet. Qt drops the call if the target is
  // destroyed before it runs.
  QMetaObject::invokeMethod(m_target, std::move(f), Qt::QueuedConnection);
  return true;
}

void Poster::Detach() {
  std::lock_guard lock(m_mutex);
  m_target = nullptr;
}

}  // namespace gui
