// The lockdown client a collection works over. Each piece of work runs on
// the held client; a client that broke is closed and replaced by a fresh one
// from the opener before the next piece starts. A failure that broke the
// client without a time-out (an out-of-step reply, a dropped connection) is
// tried once more on a new client at once; a time-out is not, since the
// device may be slow rather than confused, and the next piece of work opens
// the new client instead.
#pragma once

#include <functional>
#include <memory>

#include "base/result.h"
#include "inspect/collect/collect.h"
#include "lockdown/client.h"

namespace inspect {

// True when err wraps a time-out: a deadline of a request expired.
bool isTimeout(const base::Error& err);

class session {
 public:
  explicit session(Opener opener) : m_opener(std::move(opener)) {}
  ~session() { close(); }
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  using Work = std::function<base::Status(lockdown::Client&)>;

  // Returns the held client when it is usable; otherwise closes a broken one
  // and opens a new one. A failed opener gives a StepError for
  // Step::Reconnect.
  base::Result<lockdown::Client*> client();

  // Runs one piece of work on the client (see the file comment for the one
  // retry). Returns the work's error, or the client's when none could be had.
  base::Status run(const Work& work);

  // Closes the held client, ending its session. Idempotent.
  void close();

 private:
  Opener m_opener;
  std::unique_ptr<lockdown::Client> m_client;
};

}  // namespace inspect
