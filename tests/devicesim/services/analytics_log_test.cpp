/*
 * Checks GenerateAnalyticsLog and DateInLogName. Each log is read back through batteryValues, a
 * regex scan of the kind a log reader would run. The checks cover the header line, the line count,
 * the exact size, that the output repeats for the same settings, and dates parsed from file names,
 * including names with no date or an invalid month.
 */
#include "services/analytics_log.h"

#include <gtest/gtest.h>

#include <regex>

namespace devicesim {
namespace {

// What a reader of these logs looks for: a value entry, and among them the
// ones whose names speak of the battery.
std::map<std::string, int64_t> batteryValues(const std::vector<uint8_t>& log) {
  // Matches last_value_NAME with optional quotes, ':' or '=' and optional spaces, then a signed
  // integer. For example "last_value_CycleCount":612 yields the pair CycleCount, 612.
  static const std::regex entry(R"re("?last_value_([A-Za-z0-9_]+)"?\s*[:=]\s*"?(-?\d+))re");
  // Case-insensitive word filter on the name alone; "soc" must end at a word boundary and "ra"
  // must be followed by a digit.
  static const std::regex battery(
      R"(capacity|cycle|battery|charge|fcc|qmax|health|auth|genuine|temperature|soc\b|ra\d)", std::regex::icase);
  std::string text(log.begin(), log.end());
  std::map<std::string, int64_t> out;
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
    std::string name = (*it)[1];
    // A later entry with the same name overwrites an earlier one.
    if (std::regex_search(name, battery)) out[name] = std::stoll((*it)[2]);
  }
  return out;
}

TEST(AnalyticsLogTest, HoldsTheBatteryValuesAmongOtherRecords) {
  AnalyticsLogSettings settings;
  settings.name = "Analytics-2024-05-01-093015.ips.ca.synced";
  settings.entries = 200;
  settings.battery = {{"CycleCount", 612}, {"MaximumCapacityPercent", 81}, {"BatteryHealthMetric", 212}};
  auto log = GenerateAnalyticsLog(settings);
  // Every battery value must be found, and no other entry name may pass the battery filter.
  EXPECT_EQ(batteryValues(log), settings.battery);
  std::string text(log.begin(), log.end());
  // rfind(..., 0) == 0 is a starts-with test on the first record's header.
  EXPECT_EQ(text.rfind("{\"bug_type\":\"211\",\"timestamp\":\"2024-05-01 09:30:15.00 +0000\"", 0), 0u);
  // 200 entries give at least 202 newlines, so lines beyond one per entry are required.
  EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 202);

  settings.battery.clear();
  // With no battery values, none of the other records may look like one.
  EXPECT_TRUE(batteryValues(GenerateAnalyticsLog(settings)).empty());
}

TEST(AnalyticsLogTest, ComesOutAtExactlyTheAskedSize) {
  // 2 << 20 is 2097152; 4097 is just over a power of two.
  for (uint64_t size : {uint64_t(900), uint64_t(4097), uint64_t(65536), uint64_t(2 << 20)}) {
    AnalyticsLogSettings settings;
    settings.name = "log-aggregated-2021-11-30-235959.ips";
    settings.size = size;
    settings.battery = {{"CycleCount", 7}};
    auto log = GenerateAnalyticsLog(settings);
    EXPECT_EQ(log.size(), size);
    // Exact size must still end on a whole line.
    EXPECT_EQ(log.back(), '\n');
    EXPECT_EQ(log, GenerateAnalyticsLog(settings)) << "the same settings give the same bytes";
    EXPECT_EQ(batteryValues(log).at("CycleCount"), 7);
  }
}

TEST(AnalyticsLogTest, ReadsTheDateInAName) {
  EXPECT_EQ(DateInLogName("Analytics-2024-05-01-093015.ips.ca.synced"), 1714555815);
  EXPECT_EQ(DateInLogName("log-aggregated-2021-11-30-235959.ips"), 1638316799);
  EXPECT_EQ(DateInLogName("Analytics-Daily.plist"), std::nullopt);
  // Month 13 makes the name undated, not wrapped.
  EXPECT_EQ(DateInLogName("Analytics-2024-13-01-093015.ips"), std::nullopt);
}

}  // namespace
}  // namespace devicesim
