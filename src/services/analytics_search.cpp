#include "services/analytics_search.h"

#include <algorithm>
#include <array>
#include <optional>

#include "services/analytics_log.h"

namespace services {

namespace {

// A log worth reading.
struct cand {
  std::string path;
  std::chrono::system_clock::time_point date;
  int64_t size = 0;
};

constexpr std::array<const char*, 3> kReportDirs = {"/", "/Analytics", "/Retired"};

std::string joinPath(std::string dir, const std::string& name) {
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/" + name;
}

// Remembers the failure that broke the AFC client: later requests only say
// ErrServiceBroken, this one says why.
void noteBreak(const AFC& afc, const base::Error& err, std::optional<base::Error>& brokenBy) {
  if (afc.Broken() && !brokenBy) brokenBy = err;
}

// A log's name before it is asked about: the date in its name, or
// kUndated.
struct named {
  std::string path;
  std::string name;
  std::chrono::system_clock::time_point date;
};

constexpr auto kUndated = std::chrono::system_clock::time_point::min();

void listDir(AFC& afc, const std::string& dir, AnalyticsScan& scan, std::vector<named>& logs,
             std::optional<base::Error>& brokenBy) {
  auto names = afc.ReadDir(dir);
  if (!names.ok()) return noteBreak(afc, names.error(), brokenBy);
  std::sort(names->begin(), names->end());
  scan.Total[dir] = static_cast<int64_t>(names->size());
  scan.Listing[dir].assign(names->begin(), names->begin() + std::min(names->size(), kListingKept));
  for (const std::string& name : *names) {
    if (isAnalyticsLog(name)) logs.push_back(named{joinPath(dir, name), name, logDate(name, kUndated)});
  }
}

// Asks about the newest kMaxLogsAsked logs by the dates in their names,
// then those without a date, so that a phone that lists a million logs
// cannot make the search ask a million questions.
std::vector<cand> statNewest(AFC& afc, std::vector<named> logs, std::optional<base::Error>& brokenBy) {
  std::stable_sort(logs.begin(), logs.end(), [](const named& a, const named& b) { return a.date > b.date; });
  if (logs.size() > kMaxLogsAsked) logs.resize(kMaxLogsAsked);
  std::vector<cand> found;
  for (const named& log : logs) {
    auto info = afc.Stat(log.path);
    if (!info.ok()) {
      noteBreak(afc, info.error(), brokenBy);
      continue;
    }
    if (!info->IsDir) found.push_back(cand{log.path, logDate(log.name, info->ModTime), info->Size});
  }
  return found;
}

std::vector<cand> listAll(AFC& afc, AnalyticsScan& scan, std::optional<base::Error>& brokenBy) {
  std::vector<named> logs;
  for (const char* dir : kReportDirs) listDir(afc, dir, scan, logs, brokenBy);
  return statNewest(afc, std::move(logs), brokenBy);
}

bool holdsBattery(const BatteryValues& values) {
  return values.count("MaximumCapacityPercent") > 0 || values.count("CycleCount") > 0;
}

}  // namespace

base::Result<AnalyticsBattery> searchAnalytics(AFC& afc, AnalyticsScan& scan) {
  std::optional<base::Error> brokenBy;
  std::vector<cand> logs = listAll(afc, scan, brokenBy);
  if (logs.empty()) return brokenBy.value_or(ErrNoAnalyticsLogs);
  std::sort(logs.begin(), logs.end(), [](const cand& a, const cand& b) { return a.date > b.date; });
  int read = 0;
  for (const cand& log : logs) {
    if (read == kMaxLogsRead) break;
    if (log.size > kMaxLogBytes) continue;
    scan.Read.push_back(log.path);
    ++read;
    auto bytes = afc.ReadFile(log.path, kMaxLogBytes);
    if (!bytes.ok()) {
      noteBreak(afc, bytes.error(), brokenBy);
      continue;
    }
    BatteryValues values = ParseAnalyticsBattery(*bytes);
    if (holdsBattery(values)) return AnalyticsBattery{log.path, log.date, std::move(values)};
  }
  return brokenBy.value_or(ErrNoBatteryRecords);
}

}  // namespace services
