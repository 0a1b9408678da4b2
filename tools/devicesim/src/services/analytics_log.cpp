/*
 * Builds an analytics log deterministically from its settings. A generator seeded from the file
 * name drives the incident ID and every filler record, and the date parsed from the name anchors
 * all timestamps. GenerateAnalyticsLog writes the header lines, half the filler records, the
 * battery record if any, the other half, then pads to the exact size. CachedAnalyticsLog keeps
 * each result in a process-wide map, so repeated requests share one buffer.
 */
#include "services/analytics_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>

namespace devicesim {

namespace {

// Event records that carry values of no interest for the battery. Their
// names must stay clear of the words a battery value is recognised by.
struct FillerEvent {
  const char* name;
  const char* keys[2];
};

constexpr FillerEvent kFillers[] = {
    {"com.apple.springboard.applaunch", {"AppLaunchCount", "ForegroundSeconds"}},
    {"com.apple.wifi.daily", {"WifiAssocCount", "WifiRssiMedian"}},
    {"com.apple.display.brightness", {"BrightnessLevel", "ScreenOnSeconds"}},
    {"com.apple.audio.route", {"RouteChanges", "SpeakerSeconds"}},
    {"com.apple.cellular.signal", {"SignalBars", "CallSeconds"}},
    {"com.apple.location.usage", {"GpsFixes", "LocationRequests"}},
};

constexpr char kBatteryEvent[] = "com.apple.power.battery.daily";
constexpr char kDefaultOS[] = "iPhone OS 17.5.1 (21F90)";
// These are the bytes a padding record adds besides its spaces, 16 in all.
constexpr size_t kPaddingOverhead = sizeof("{\"_padding\":\"\"}\n") - 1;

// A small deterministic generator (xorshift64*), seeded from the name.
class Random {
 public:
  explicit Random(const std::string& seed) {
    // Each seed byte is mixed in by an xor, then a multiply, so equal names give equal sequences.
    for (unsigned char c : seed) m_state = (m_state ^ c) * 1099511628211ull;
  }
  uint64_t Next() {
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 2685821657736338717ull;
  }
  int64_t Below(int64_t n) { return int64_t(Next() % uint64_t(n)); }

 private:
  uint64_t m_state = 14695981039346656037ull;
};

std::string utcText(int64_t unixSeconds, const char* format) {
  std::time_t t = unixSeconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::string incidentID(Random& random) {
  char buf[40];
  // The shifts keep the top 32, 16, 16, 16 and 48 bits, which are exactly the 8, 4, 4, 4 and 12
  // hex digits of the groups.
  std::snprintf(buf, sizeof buf, "%08llX-%04llX-%04llX-%04llX-%012llX", (unsigned long long)(random.Next() >> 32),
                (unsigned long long)(random.Next() >> 48), (unsigned long long)(random.Next() >> 48),
                (unsigned long long)(random.Next() >> 48), (unsigned long long)(random.Next() >> 16));
  return buf;
}

std::string headerLine(const AnalyticsLogSettings& s, int64_t date, Random& random) {
  std::string os = s.osVersion.empty() ? kDefaultOS : s.osVersion;
  // Two lines come out: the report header, then a metadata marker whose start time is one day
  // before the date.
  return "{\"bug_type\":\"211\",\"timestamp\":\"" + utcText(date, "%Y-%m-%d %H:%M:%S.00 +0000") +
         "\",\"os_version\":\"" + os + "\",\"roots_installed\":0,\"incident_id\":\"" + incidentID(random) + "\"}\n" +
         "{\"_marker\":\"<metadata>\",\"startTimestamp\":\"" + utcText(date - 86400, "%Y-%m-%dT%H:%M:%SZ") + "\"}\n";
}

std::string fillerRecord(Random& random, int64_t date) {
  const FillerEvent& e = kFillers[random.Below(std::size(kFillers))];
  // Event times fall within the day before the date, in milliseconds.
  int64_t when = (date - random.Below(86400)) * 1000;
  return "{\"message\":{\"last_value_" + std::string(e.keys[0]) + "\":" + std::to_string(random.Below(5000)) +
         ",\"last_value_" + e.keys[1] + "\":" + std::to_string(random.Below(90000)) + "},\"name\":\"" + e.name +
         "\",\"eventTime\":" + std::to_string(when) + ",\"eventType\":\"aggregate\"}\n";
}

std::string batteryRecord(const AnalyticsLogSettings& s, int64_t date) {
  std::string message;
  // Values come out in the map's key order, separated by commas, and the record is timed one hour
  // before the date.
  for (const auto& [name, value] : s.battery) {
    if (!message.empty()) message += ",";
    message += "\"last_value_" + name + "\":" + std::to_string(value);
  }
  return "{\"message\":{" + message + "},\"name\":\"" + kBatteryEvent +
         "\",\"eventTime\":" + std::to_string((date - 3600) * 1000) + ",\"eventType\":\"aggregate\"}\n";
}

// Brings the log to exactly `size` bytes with further records and one
// padding record.
void padTo(std::string& out, uint64_t size, Random& random, int64_t date) {
  // Fillers are added while more than kRoom bytes remain, so at most 512 bytes are left for the
  // final step.
  constexpr size_t kRoom = 512;  // more than any filler record plus the padding overhead
  while (out.size() + kRoom < size) out += fillerRecord(random, date);
  if (out.size() >= size) return;
  size_t left = size - out.size();
  // This is the case with too little room for a padding record. For example, 10 bytes left become
  // 9 spaces and a newline; at least 1 byte is left here.
  if (left < kPaddingOverhead) {
    out.append(left - 1, ' ');
    out += '\n';
    return;
  }
  // The spaces fill the remainder exactly, so 20 bytes left give a padding record with 4 spaces.
  out += "{\"_padding\":\"" + std::string(left - kPaddingOverhead, ' ') + "\"}\n";
}

}  // namespace

std::optional<int64_t> DateInLogName(const std::string& name) {
  // Looks for dddd-dd-dd-dddddd.
  constexpr std::string_view kShape = "dddd-dd-dd-dddddd";
  // The first run that fits the shape decides. An impossible date there gives nothing, even if a
  // later run would be valid.
  for (size_t at = 0; at + kShape.size() <= name.size(); ++at) {
    bool fits = true;
    for (size_t i = 0; i < kShape.size() && fits; ++i) {
      char c = name[at + i];
      fits = kShape[i] == 'd' ? (c >= '0' && c <= '9') : c == '-';
    }
    if (!fits) continue;
    auto num = [&](size_t from, size_t len) { return std::stoi(name.substr(at + from, len)); };
    using namespace std::chrono;
    year_month_day ymd{year(num(0, 4)), month(unsigned(num(5, 2))), day(unsigned(num(8, 2)))};
    if (!ymd.ok()) return std::nullopt;
    int64_t days = sys_days(ymd).time_since_epoch().count();
    // The six digits after the date add the time of day: 093015 gives 9*3600 + 30*60 + 15 = 34215
    // seconds.
    return days * 86400 + num(11, 2) * 3600 + num(13, 2) * 60 + num(15, 2);
  }
  return std::nullopt;
}

std::vector<uint8_t> GenerateAnalyticsLog(const AnalyticsLogSettings& s) {
  Random random(s.name);
  int64_t date = DateInLogName(s.name).value_or(1704067200);  // else 2024-01-01
  std::string out = headerLine(s, date, random);
  // With 5 entries, 2 fillers come before the battery record and 3 come after it.
  int half = s.entries / 2;
  for (int i = 0; i < half; ++i) out += fillerRecord(random, date);
  if (!s.battery.empty()) out += batteryRecord(s, date);
  for (int i = half; i < s.entries; ++i) out += fillerRecord(random, date);
  padTo(out, s.size, random, date);
  return std::vector<uint8_t>(out.begin(), out.end());
}

std::shared_ptr<const std::vector<uint8_t>> CachedAnalyticsLog(const AnalyticsLogSettings& s) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> cache;
  // Zero bytes separate the fields so that adjacent fields do not run together in the key.
  std::string key = s.name + '\0' + std::to_string(s.size) + '\0' + std::to_string(s.entries) + '\0' + s.osVersion;
  for (const auto& [name, value] : s.battery) key += '\0' + name + '=' + std::to_string(value);
  std::lock_guard lock(mutex);
  auto& slot = cache[key];
  // Generation runs under the lock, so concurrent callers wait instead of generating the same log
  // twice. No entry is ever removed.
  if (!slot) slot = std::make_shared<const std::vector<uint8_t>>(GenerateAnalyticsLog(s));
  return slot;
}

}  // namespace devicesim
