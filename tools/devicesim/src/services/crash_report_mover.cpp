/*
 * Sets the runtime flag that AFC sessions started afterwards read to bring the pending reports
 * into view, then writes "ping". With moverFails it returns after the delay and does neither.
 */
#include "services/crash_report_mover.h"

#include "services/afc_service.h"
#include "services/reply_faults.h"

namespace devicesim {

void ServeCrashReportMover(base::Stream& stream, ServiceContext& context) {
  DelayReply(context);
  if (context.faults.moverFails) return;
  {
    std::lock_guard lock(context.stateMutex);
    context.runtime[kCrashReportsMovedKey] = true;
  }
  static constexpr uint8_t kPing[] = {'p', 'i', 'n', 'g'};
  base::IgnoreErrorBecause(stream.Write(kPing), "a client that left does not care");
}

}  // namespace devicesim
