/*
 * Sends one framed request and reads one framed answer; a failed write returns at once, so no read
 * is tried.
 */
#include "services/service_call.h"

#include "plistx/framed.h"

namespace services {

base::Result<plistx::Dictionary> callTimeout(base::Stream& stream, const plistx::Dictionary& request,
                                             std::chrono::milliseconds timeout) {
  base::DeadlineGuard deadline(stream, timeout);
  TRY(plistx::WriteFramed(stream, plistx::Value(request)));
  return plistx::ReadFramed(stream);
}

}  // namespace services
