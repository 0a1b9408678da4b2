// Generates the bytes of an analytics log (".ips") from a few settings, so
// that a profile can describe a multi-megabyte log in a few lines. The log
// is JSON lines as the system writes them: a header line, then one record
// per event, with values under "last_value_" names.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devicesim {

struct AnalyticsLogSettings {
  std::string name;                        // the file name; dates and seed come from it
  uint64_t size = 0;                       // exact size in bytes; 0: as long as the records make it
  int entries = 0;                         // event records besides the battery record
  std::map<std::string, int64_t> battery;  // battery values, written as last_value_<name>; none: no battery record
  std::string osVersion;                   // e.g. "iPhone OS 16.7.8 (20H343)"
};

// The same settings always give the same bytes. When the header and the
// records already pass `size`, the log is that much longer.
std::vector<uint8_t> GenerateAnalyticsLog(const AnalyticsLogSettings& settings);

// GenerateAnalyticsLog, computed once per distinct settings and shared.
std::shared_ptr<const std::vector<uint8_t>> CachedAnalyticsLog(const AnalyticsLogSettings& settings);

// The date and time in a log's name ("…-2024-05-01-093015…") as seconds
// since the Unix epoch, read as UTC; nothing when the name holds none.
std::optional<int64_t> DateInLogName(const std::string& name);

}  // namespace devicesim
