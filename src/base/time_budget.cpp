/*
 * Keeps the thread's innermost budget end in a thread-local. A TimeBudget installs the earlier of
 * its own end and the outer one, and restores the outer end when destroyed, so budgets must nest.
 */
#include "base/time_budget.h"

#include <algorithm>

namespace base {
namespace {

thread_local std::optional<Clock::time_point> t_budgetEnd;

}  // namespace

TimeBudget::TimeBudget(std::chrono::milliseconds length)
    : m_length(length), m_end(Clock::now() + length), m_outer(t_budgetEnd) {
  if (m_outer) m_end = std::min(m_end, *m_outer);
  t_budgetEnd = m_end;
}

TimeBudget::~TimeBudget() { t_budgetEnd = m_outer; }

std::optional<Clock::time_point> BudgetEnd() { return t_budgetEnd; }

bool BudgetSpent() { return t_budgetEnd && Clock::now() >= *t_budgetEnd; }

}  // namespace base
