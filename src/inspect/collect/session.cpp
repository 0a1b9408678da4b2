/*
 * Keeps one lockdown client across pieces of work and replaces it through the opener when it
 * reports itself broken.
 */
#include "inspect/collect/session.h"

#include "inspect/collect/step.h"
#include "base/time_budget.h"

namespace inspect {

bool isTimeout(const base::Error& err) { return base::IsTimeout(err); }

base::Result<lockdown::Client*> session::client() {
  if (m_client && !m_client->Broken()) return m_client.get();
  close();
  // A session built without an opener fails here with a Reconnect StepError instead of calling an
  // empty function.
  auto opened = m_opener ? m_opener() : base::Result<std::unique_ptr<lockdown::Client>>(base::Error("no opener"));
  if (!opened.ok()) return MakeStepError(Step::Reconnect, {}, opened.error());
  m_client = std::move(opened).value();
  if (!m_client) return MakeStepError(Step::Reconnect, {}, base::Error("the opener gave no client"));
  return m_client.get();
}

base::Status session::run(const Work& work) {
  // Once the step's time budget is spent, nothing more is asked, nor is a
  // new session opened for it (step_budget.h).
  if (base::BudgetSpent()) return base::Error::Timeout("time budget spent");
  lockdown::Client* c = TRY(client());
  base::Status first = work(*c);
  if (first.ok() || !c->Broken() || isTimeout(first.error())) return first;
  auto fresh = client();
  // When reopening fails, the caller gets the work's own failure, not the Reconnect error.
  if (!fresh.ok()) return first;
  return work(**fresh);
}

void session::close() {
  if (!m_client) return;
  base::IgnoreErrorBecause(m_client->Close(), "a session being left has nothing more to say");
  m_client.reset();
}

}  // namespace inspect
