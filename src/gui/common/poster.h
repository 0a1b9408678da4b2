// The one road from background threads to the interface thread: a function
// posted here runs later on the thread of its target object, as a queued
// call, never on the thread that posts it. Once the target is gone (or is
// being destroyed) posting does nothing, so a late task cannot reach freed
// window state.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace gui {

class Poster {
 public:
  // target must call Detach() before it is destroyed.
  explicit Poster(QObject* target) : m_target(target) {}

  // Queues f to run on the target's thread. Returns false, dropping f, once
  // the target was detached. Safe from any thread.
  bool Post(std::function<void()> f);

  // Makes every later Post a no-op. Called on the target's thread.
  void Detach();

 private:
  std::mutex m_mutex;  // held while posting, so Detach waits for a post under way
  QObject* m_target;
};

using PosterRef = std::shared_ptr<Poster>;

}  // namespace gui
