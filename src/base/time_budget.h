// Time budgets for stretches of work. A request has its own deadline, but a
// stretch of many requests (every IORegistry query of a phone, every log on
// it) can add up to many minutes when the other side answers just before
// each deadline. While a TimeBudget lives, every deadline its thread sets
// through After (and so through DeadlineGuard) falls at the budget's end at
// the latest: no request started within the budget outlasts it.
#pragma once

#include <chrono>
#include <optional>

namespace base {

using Clock = std::chrono::steady_clock;

class TimeBudget {
 public:
  // Starts a budget of length from now on this thread. Budgets nest; the
  // earlier end wins.
  explicit TimeBudget(std::chrono::milliseconds length);
  ~TimeBudget();
  TimeBudget(const TimeBudget&) = delete;
  TimeBudget& operator=(const TimeBudget&) = delete;

  // True once the budget's end has passed.
  bool Spent() const { return Clock::now() >= m_end; }
  std::chrono::milliseconds Length() const { return m_length; }

 private:
  std::chrono::milliseconds m_length;
  Clock::time_point m_end;
  std::optional<Clock::time_point> m_outer;
};

// The end of the innermost budget of this thread; none outside budgets.
std::optional<Clock::time_point> BudgetEnd();

// True when this thread works within a budget whose end has passed.
bool BudgetSpent();

}  // namespace base
