// Battery values from the device's analytics logs: trigger the crash-report
// mover, then search the logs through AFC over the crash-report copy
// service.
#pragma once

#include <chrono>

#include "base/result.h"
#include "lockdown/client.h"
#include "services/analytics_search.h"

namespace services {

inline constexpr const char* kCrashReportMoverService = "com.apple.crashreportmover";
inline constexpr const char* kCrashReportCopyService = "com.apple.crashreportcopymobile";
inline constexpr std::chrono::seconds kMoverTimeout{60};

// Asks the mover to move new reports where the copy service sees them: it
// answers "ping" when done. Fails with the lockdown error when it cannot be
// opened, "crashreportmover: unexpected reply %q" for other bytes, or
// "crashreportmover: %w" when the reply does not come (a time-out is one).
base::Status moveCrashReports(lockdown::Client& client);

// Returns the battery values of the newest analytics log that has them,
// filling scan in every case (a failed move is only noted in MoveErr).
// Fails with ErrNoAnalyticsLogs, ErrNoBatteryRecords, the AFC failure that
// broke the connection half way, or, when the copy service cannot be
// opened, its error (as "%w; %w" after the mover's error when both failed).
base::Result<AnalyticsBattery> ReadAnalyticsBattery(lockdown::Client& client, AnalyticsScan& scan);

}  // namespace services
