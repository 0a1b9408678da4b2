/*
 * Gives each progress step a fixed time budget. Through stepBudget's lifetime, a spent budget
 * becomes one StepError in place of the time-outs it caused.
 */
#include "inspect/collect/step_budget.h"

#include <algorithm>

namespace inspect {

std::chrono::seconds StepBudget(Step step) {
  using std::chrono::seconds;
  switch (step) {
    // The disk-usage domains alone may take 90 s to answer.
    case Step::DeviceInfo: return seconds(150);
    case Step::Diagnostics: return seconds(150);
    case Step::Analytics: return seconds(120);
    // The app listing has 60 s to arrive whole.
    case Step::Apps: return seconds(90);
    case Step::Jailbreak: return seconds(30);
    case Step::Profiles: return seconds(60);
    // The error-label steps, and any other value, fall back to 60 s.
    default: return seconds(60);
  }
}

base::Error MakeBudgetError(std::chrono::seconds budget) {
  return base::Error::WithPayload("stopped after " + std::to_string(budget.count()) + " s, its time budget",
                                  TimeBudgetSpent{budget.count()});
}

stepBudget::stepBudget(RawData& raw, Step step, base::Clock::time_point start)
    : m_raw(raw),
      m_step(step),
      m_length(StepBudget(step)),
      m_errorsBefore(raw.Errors.size()),
      m_budget(std::chrono::duration_cast<std::chrono::milliseconds>(start + m_length - base::Clock::now())) {}

stepBudget::~stepBudget() {
  if (!m_budget.Spent()) return;
  auto& errors = m_raw.Errors;
  // The min keeps the iterator in range if Errors shrank below the count taken at construction.
  // Only time-outs added since then are removed; earlier entries and errors of other kinds stay.
  const auto fromStep = errors.begin() + static_cast<std::ptrdiff_t>(std::min(m_errorsBefore, errors.size()));
  errors.erase(std::remove_if(fromStep, errors.end(), [](const base::Error& e) { return base::IsTimeout(e); }),
               errors.end());
  errors.push_back(MakeStepError(m_step, {}, MakeBudgetError(m_length)));
}

}  // namespace inspect
