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

void listDir(AFC& afc, const std::string& dir, AnalyticsScan& scan, std::vector<cand>& found,
             std::optional<base::Error>& brokenBy) {
  auto names = afc.ReadDir(dir);
  if (!names.ok()) return noteBreak(afc, names.error(), brokenBy);
  std::sort(names->begin(), names->end());
  scan.Total[dir] = static_cast<int64_t>(names->size());
  scan.Listing[dir].assign(names->begin(), names->begin() + std::min(names->size(), kListingKept));
  for (const std::string& name : *names) {
    if (!isAnalyticsLog(name)) continue;
    const std::string path = joinPath(dir, name);
    auto info = afc.Stat(path);
    if (!info.ok()) {
      noteBreak(afc, info.error(), brokenBy);
      continue;
    }
    if (!info->IsDir) found.push_back(cand{path, logDate(name, info->ModTime), info->Size});
  }
}

std::vector<cand> listAll(AFC& afc, AnalyticsScan& scan, std::optional<base::Error>& brokenBy) {
  std::vector<cand> found;
  for (const char* dir : kReportDirs) listDir(afc, dir, scan, found, brokenBy);
  return found;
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
