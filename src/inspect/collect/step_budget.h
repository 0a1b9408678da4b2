// The time each step of a collection may take. Every request to a phone has
// its own deadline, but a slow or hostile phone that answers just before
// each one could stretch an inspection to tens of minutes. Each step runs
// within a budget instead (base::TimeBudget): once it is spent, requests end
// at once, and the record says which step stopped and after how long, in
// place of the time-outs that followed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "base/time_budget.h"
#include "inspect/collect/raw_data.h"
#include "inspect/collect/step.h"

namespace inspect {

// The payload of the error that says a step's budget was spent.
struct TimeBudgetSpent {
  int64_t Seconds = 0;
};

// The budget of a progress step: a few times what a slow real phone needs.
std::chrono::seconds StepBudget(Step step);

// "stopped after %d s, its time budget", with a TimeBudgetSpent payload.
base::Error MakeBudgetError(std::chrono::seconds budget);

// One step of a collection within its budget, from construction to
// destruction. When the budget ran out, the time-outs recorded in
// raw.Errors meanwhile are replaced by one StepError for the step that
// carries MakeBudgetError.
class stepBudget {
 public:
  // The budget runs from start: the reads of one step that run as several
  // jobs, side by side, share the step's one budget.
  stepBudget(RawData& raw, Step step, base::Clock::time_point start = base::Clock::now());
  ~stepBudget();
  stepBudget(const stepBudget&) = delete;
  stepBudget& operator=(const stepBudget&) = delete;

 private:
  RawData& m_raw;
  Step m_step;
  std::chrono::seconds m_length;
  size_t m_errorsBefore;
  base::TimeBudget m_budget;
};

// Runs work() as step within its budget and returns what it returns.
template <typename Work>
auto WithinBudget(RawData& raw, Step step, Work&& work) {
  stepBudget budget(raw, step);
  return work();
}

// Runs work() as part of step, within the step's budget begun at start.
template <typename Work>
auto WithinBudgetFrom(base::Clock::time_point start, RawData& raw, Step step, Work&& work) {
  stepBudget budget(raw, step, start);
  return work();
}

}  // namespace inspect
