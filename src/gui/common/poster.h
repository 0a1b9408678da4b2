// The one road from background threads to the interface thread: a function
// posted here runs later on the thread of its target object, never on the
// thread that posts it. Once the target is gone (or is being destroyed)
// posting does nothing, so a late task cannot reach freed window state.
//
// Posted functions run in the order posted, a few milliseconds' worth per
// turn of the event loop: twenty phones announced or finished at once then
// take several turns, and the window draws and answers between them.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace gui {

class Poster : public std::enable_shared_from_this<Poster> {
 public:
  // How long one turn may spend on posted functions before the rest wait
  // for the next turn (one function always runs, however long it takes).
  static constexpr std::chrono::milliseconds kTurn{8};

  // target must call Detach() before it is destroyed. Made with
  // std::make_shared: a turn holds the poster while it runs.
  explicit Poster(QObject* target) : m_target(target) {}

  // Queues f to run on the target's thread. Returns false, dropping f, once
  // the target was detached. Safe from any thread.
  bool Post(std::function<void()> f);

  // Makes every later Post a no-op and drops what has not run yet. Called
  // on the target's thread.
  void Detach();

 private:
  // Runs queued functions for up to kTurn, then asks for another turn if
  // any are left. On the target's thread.
  void runTurn();
  // Queues a call of runTurn on the target. m_mutex held.
  void askForTurn();

  std::mutex m_mutex;  // held while posting, so Detach waits for a post under way
  QObject* m_target;
  std::deque<std::function<void()>> m_queue;
  bool m_turnAsked = false;
};

using PosterRef = std::shared_ptr<Poster>;

}  // namespace gui
