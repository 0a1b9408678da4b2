/*
 * Tests the two name helpers: isAnalyticsLog decides from a file name alone whether it is an
 * analytics log, and logDate takes the date-time written in a name, or the fallback when there is
 * none or it is not a real date.
 */
#include "services/analytics_log.h"

#include <gtest/gtest.h>

#include <ctime>

#include "local_time.h"

namespace services {
namespace {

using std::chrono::system_clock;

constexpr auto local = testing::LocalTime;

TEST(AnalyticsLogTest, RecognisesLogNames) {
  struct Case {
    const char* name;
    bool log;
  };
  // "LOG-AGGREGATED-x" counts, so the prefix match ignores case. ".ips" after ".plist" still
  // counts, while names ending in ".plist" in any case do not.
  for (const Case& c : std::initializer_list<Case>{
           {"Analytics-2024-05-01-093015.ips.ca.synced", true},
           {"log-aggregated-2021-03-02-101010.ips", true},
           {"LOG-AGGREGATED-x", true},
           {"Analytics-Daily.plist", false},
           {"analytics.PLIST", false},
           {"Analytics.plist.ips", true},
           {"JetsamEvent-2024-05-01-093015.ips", false},
           {"", false},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isAnalyticsLog(c.name), c.log);
  }
}

TEST(AnalyticsLogTest, DatesFromTheNameElseTheFallback) {
  const system_clock::time_point fallback = local(2020, 1, 2, 3, 4, 5);
  EXPECT_EQ(logDate("Analytics-2024-05-01-093015.ips.ca.synced", fallback), local(2024, 5, 1, 9, 30, 15));
  // Of two date-times in a name, the first one is used.
  EXPECT_EQ(logDate("x-2024-02-29-235959-2023-01-01-000000", fallback), local(2024, 2, 29, 23, 59, 59));
  // A four-digit time, month 13, February 29 of 2023, hour 24, second 60 and day 0 each give the
  // fallback.
  for (const char* name : {"Analytics-Daily.ips", "Analytics-2024-05-01-0930.ips", "Analytics-2024-13-01-093015",
                           "Analytics-2023-02-29-093015", "Analytics-2024-05-01-240000", "Analytics-2024-05-01-095960",
                           "Analytics-2024-05-00-093015"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(logDate(name, fallback), fallback);
  }
}

}  // namespace
}  // namespace services
