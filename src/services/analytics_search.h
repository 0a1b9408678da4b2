// The search for battery values in the analytics logs that the crash-report
// copy service shows through AFC: list the report directories, pick the
// newest logs, read them until one holds battery values.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "services/afc.h"
#include "services/analytics_parse.h"

namespace services {

// The battery values found in one log.
struct AnalyticsBattery {
  std::string File;                            // path of the log on the device
  std::chrono::system_clock::time_point Date;  // from its name, else its modification time
  BatteryValues Values;                        // value name (after last_value_) to number
};

// What the search saw, so that a report can explain an empty result.
struct AnalyticsScan {
  std::string MoveErr;                                   // the mover's error text; empty when it worked
  std::map<std::string, std::vector<std::string>> Listing;  // directory to its first 200 sorted names
  std::map<std::string, int64_t> Total;                  // directory to its full number of entries
  std::vector<std::string> Read;                         // logs read, in reading order
};

inline constexpr size_t kListingKept = 200;
inline constexpr int64_t kMaxLogBytes = 32ll * 1024 * 1024;
inline constexpr int kMaxLogsRead = 15;
// The most logs asked about (their size and date): a phone keeps one or
// two a day, and only the newest fifteen are read.
inline constexpr size_t kMaxLogsAsked = 200;

// Lists "/", "/Analytics" and "/Retired" (filling Listing and Total; a
// directory that cannot be listed is skipped), asks about the newest 200
// logs by the dates in their names (then those without one), then reads the
// newest logs (at most 15, none above 32 MiB) and returns the
// values of the first that holds "MaximumCapacityPercent" or "CycleCount".
// Fails with ErrNoAnalyticsLogs when there is no log, ErrNoBatteryRecords
// when none holds values; but when the AFC connection broke on the way, the
// failure that broke it is returned instead, since the logs were never fully
// seen. Read is filled in every case.
base::Result<AnalyticsBattery> searchAnalytics(AFC& afc, AnalyticsScan& scan);

}  // namespace services
