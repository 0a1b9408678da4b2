#include "inspect/collect/lanes.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/time_budget.h"
#include "inspect/collect/session.h"

namespace inspect {

namespace {

// What the lanes share: the jobs not yet taken, each job's part of the
// record, and which jobs have finished.
class board {
 public:
  board(const std::vector<laneJob>& jobs, std::vector<size_t> order)
      : m_jobs(jobs), m_order(std::move(order)), m_parts(jobs.size()), m_done(jobs.size(), false) {}

  // Runs jobs over s until none is left. A job that throws (out of
  // memory) counts as finished; the first exception is kept for the
  // calling thread.
  void work(session& s) {
    while (auto index = take()) {
      try {
        m_jobs[*index].read(m_parts[*index], s);
      } catch (...) {
        keep(std::current_exception());
      }
      finish(*index);
    }
  }

  // Throws what the first job that threw threw, if any.
  void rethrow() {
    std::lock_guard lock(m_mutex);
    if (m_thrown) std::rethrow_exception(m_thrown);
  }

  // Waits until job index has finished.
  void await(size_t index) {
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_done[index]; });
  }

  // True while some job has not been taken yet.
  bool waiting() {
    std::lock_guard lock(m_mutex);
    return m_next < m_order.size();
  }

  RawData& part(size_t index) { return m_parts[index]; }

 private:
  std::optional<size_t> take() {
    std::lock_guard lock(m_mutex);
    if (m_next == m_order.size()) return std::nullopt;
    return m_order[m_next++];
  }

  void keep(std::exception_ptr thrown) {
    std::lock_guard lock(m_mutex);
    if (!m_thrown) m_thrown = std::move(thrown);
  }

  void finish(size_t index) {
    std::lock_guard lock(m_mutex);
    m_done[index] = true;
    m_finished.notify_all();
  }

  const std::vector<laneJob>& m_jobs;
  const std::vector<size_t> m_order;
  std::vector<RawData> m_parts;  // each written by the lane running its job, read once it is done
  std::mutex m_mutex;
  std::condition_variable m_finished;
  std::vector<bool> m_done;  // guarded by m_mutex
  size_t m_next = 0;         // guarded by m_mutex
  std::exception_ptr m_thrown;  // guarded by m_mutex
};

// A lane of its own session. It takes no job before its session is open,
// and none at all when the phone refuses the session.
void extraLane(board& b, const Opener& opener) {
  if (!b.waiting()) return;
  session s(opener);
  if (!s.client().ok()) return;
  b.work(s);
}

// Starts f on a new thread, within the time budget the calling thread
// works in (budgets belong to a thread); none when the system has no
// thread to give.
std::optional<std::thread> startThread(std::function<void()> f) {
  try {
    return std::thread([end = base::BudgetEnd(), f = std::move(f)] {
      std::optional<base::TimeBudget> inherited;
      if (end) inherited.emplace(std::chrono::duration_cast<std::chrono::milliseconds>(*end - base::Clock::now()));
      f();
    });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace

namespace {

// One session: each read in list order, straight into the record.
void oneByOne(RawData& raw, session& s, const std::vector<laneJob>& jobs, const Progress& progress, Step told) {
  for (const laneJob& job : jobs) {
    if (job.step != told && progress) progress(job.step);
    told = job.step;
    job.read(raw, s);
  }
}

}  // namespace

void runLanes(RawData& raw, session& first, const Opener& opener, const laneJobs& work, int sessions,
              const Progress& progress, Step told) {
  const std::vector<laneJob>& jobs = work.jobs;
  if (sessions <= 1) return oneByOne(raw, first, jobs, progress, told);
  board b(jobs, work.startOrder);

  // The first lane starts at once, on the session that is open already;
  // the others join it once their sessions are open.
  std::vector<std::thread> lanes;
  std::optional<std::thread> firstLane = startThread([&] { b.work(first); });
  for (int i = 1; i < sessions; ++i) {
    if (auto lane = startThread([&] { extraLane(b, opener); })) lanes.push_back(std::move(*lane));
  }
  if (firstLane) {
    lanes.push_back(std::move(*firstLane));
  } else {
    b.work(first);  // without a thread of its own, the first lane runs here
  }

  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].step != told && progress) progress(jobs[i].step);
    told = jobs[i].step;
    b.await(i);
  }
  for (std::thread& lane : lanes) lane.join();
  b.rethrow();
  for (size_t i = 0; i < jobs.size(); ++i) raw.absorb(std::move(b.part(i)));
}

}  // namespace inspect
