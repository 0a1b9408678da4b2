/*
 * Tests searchAnalytics, which lists the AFC root and its "Analytics" and "Retired" directories,
 * picks the analytics logs, and orders them newest first by the date in the name, else by
 * modification time. It then reads them in that order until one yields battery values.
 * AnalyticsScan records, per directory, the sorted listing and the entry total, plus the paths of
 * the logs it read. The search asks about at most 200 logs and reads at most 15. It skips logs
 * that are too big or unreadable, and passes on errors that break the connection rather than
 * claiming there are no logs or no values.
 */
#include "services/analytics_search.h"

#include <gtest/gtest.h>

#include <ctime>

#include "local_time.h"

#include "fake_afc_device.h"

namespace services {
namespace {

using std::chrono::system_clock;
using testing::AFCAnswer;
using testing::AFCStatusAnswer;
using testing::FakeAFCDevice;

constexpr auto local = testing::LocalTime;

// Gives the fake's modification-time field its nanoseconds since the epoch.
int64_t nanos(system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// kWithValues holds two entries the filter keeps, while kWithoutValues holds only ScreenOn, which
// the filter drops.
const std::string kWithValues = "{\"last_value_CycleCount\": 312, \"last_value_MaximumCapacityPercent\": 87}";
const std::string kWithoutValues = "{\"last_value_ScreenOn\": 3}";

// Analytics-Daily.plist holds values but is not a log, so it is never read. The 05-03 log has no
// values. The undated Retired log goes by its modification time of 05-02 12:00, so it comes
// second, and the 05-01 log is the first with values.
TEST(SearchAnalyticsTest, NewestLogWithValuesWinsAndUndatedLogsGoByModificationTime) {
  FakeAFCDevice device;
  device.AddDir("/", {"Retired", "Analytics", "Analytics-Daily.plist", "Analytics-old"});
  device.AddDir("/Analytics", {"Analytics-2024-05-03-093015.ips", "Analytics-2024-05-01-093015.ips.ca.synced"});
  device.AddDir("/Analytics-old", {});
  device.AddDir("/Retired", {"log-aggregated.ips"});
  device.AddFile("/Analytics-Daily.plist", {kWithValues, 0, -1});
  device.AddFile("/Analytics/Analytics-2024-05-03-093015.ips", {kWithoutValues, 0, -1});
  device.AddFile("/Analytics/Analytics-2024-05-01-093015.ips.ca.synced", {kWithValues, 0, -1});
  device.AddFile("/Retired/log-aggregated.ips", {kWithoutValues, nanos(local(2024, 5, 2, 12, 0, 0)), -1});
  AFC afc(device.Start());
  AnalyticsScan scan;
  auto found = searchAnalytics(afc, scan);
  ASSERT_TRUE(found.ok()) << found.error().Text();
  EXPECT_EQ(found->File, "/Analytics/Analytics-2024-05-01-093015.ips.ca.synced");
  EXPECT_EQ(found->Date, local(2024, 5, 1, 9, 30, 15));
  EXPECT_EQ(found->Values, (BatteryValues{{"CycleCount", 312}, {"MaximumCapacityPercent", 87}}));
  EXPECT_EQ(scan.Read, (std::vector<std::string>{"/Analytics/Analytics-2024-05-03-093015.ips",
                                                 "/Retired/log-aggregated.ips",
                                                 "/Analytics/Analytics-2024-05-01-093015.ips.ca.synced"}));
  // The device listed "Retired" first; the recorded listing is sorted by name.
  EXPECT_EQ(scan.Listing["/"],
            (std::vector<std::string>{"Analytics", "Analytics-Daily.plist", "Analytics-old", "Retired"}));
  EXPECT_EQ(scan.Total["/Retired"], 1);
}

// The 2024-06-01 log reports a size of kMaxLogBytes + 1, so it is never opened and does not count.
// The 15 read run from 05-16 down to 05-02, which leaves 05-01 unread, and every log read lacks
// values.
TEST(SearchAnalyticsTest, ReadsFifteenLogsAtMostAndSkipsOversizedOnes) {
  FakeAFCDevice device;
  std::vector<std::string> names;
  for (int day = 1; day <= 16; ++day) {
    char name[64];
    std::snprintf(name, sizeof name, "Analytics-2024-05-%02d-093015.ips", day);
    names.push_back(name);
    device.AddFile(std::string("/Analytics/") + name, {kWithoutValues, 0, -1});
  }
  // The newest log is too big to read and does not count.
  names.push_back("Analytics-2024-06-01-000000.ips");
  device.AddFile("/Analytics/Analytics-2024-06-01-000000.ips", {kWithValues, 0, kMaxLogBytes + 1});
  device.AddDir("/Analytics", names);
  AFC afc(device.Start());
  AnalyticsScan scan;
  auto found = searchAnalytics(afc, scan);
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(base::Is(found.error(), ErrNoBatteryRecords));
  ASSERT_EQ(scan.Read.size(), 15u);
  EXPECT_EQ(scan.Read.front(), "/Analytics/Analytics-2024-05-16-093015.ips");
  EXPECT_EQ(scan.Read.back(), "/Analytics/Analytics-2024-05-02-093015.ips");
  afc.Close();
  device.Finish();
  EXPECT_EQ(device.Count(kAFCOpFileOpen), 15);
}

// A phone that lists a thousand logs is asked about the newest 200 only,
// by the dates in their names; the one log without a date comes last.
TEST(SearchAnalyticsTest, AsksAboutTwoHundredLogsAtMost) {
  // Names run from year 1100 to 2099. Only the 200 newest are asked about, so the 2099 log wins,
  // the 1900 log with values is never reached, and the total still counts all 1001 names.
  FakeAFCDevice device;
  std::vector<std::string> names{"Analytics-undated.ips"};
  for (int i = 0; i < 1000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Analytics-%04d-05-01-093015.ips", 1100 + i);
    names.push_back(name);
  }
  device.AddDir("/Analytics", names);
  device.AddFile("/Analytics/Analytics-2099-05-01-093015.ips", {kWithValues, 0, -1});
  device.AddFile("/Analytics/Analytics-1900-05-01-093015.ips", {kWithValues, 0, -1});
  AFC afc(device.Start());
  AnalyticsScan scan;
  auto found = searchAnalytics(afc, scan);
  ASSERT_TRUE(found.ok()) << found.error().Text();
  EXPECT_EQ(found->File, "/Analytics/Analytics-2099-05-01-093015.ips");
  afc.Close();
  device.Finish();
  EXPECT_EQ(device.Count(kAFCOpGetFileInfo), 200);
  EXPECT_EQ(scan.Total["/Analytics"], 1001);
}

TEST(SearchAnalyticsTest, NoLogsKeepsTheListing) {
  FakeAFCDevice device;
  std::vector<std::string> names;
  // Names are added from crash-1249 down to crash-1000. After sorting, the kept listing is the
  // first 200, crash-1000 to crash-1199, while the total stays 250.
  for (int i = 249; i >= 0; --i) names.push_back("crash-" + std::to_string(1000 + i) + ".ips");
  device.AddDir("/", names);
  device.AddDir("/Analytics", {});
  AFC afc(device.Start());
  AnalyticsScan scan;
  auto found = searchAnalytics(afc, scan);
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(base::Is(found.error(), ErrNoAnalyticsLogs));
  EXPECT_EQ(scan.Total["/"], 250);
  ASSERT_EQ(scan.Listing["/"].size(), 200u);
  EXPECT_EQ(scan.Listing["/"].front(), "crash-1000.ips");
  EXPECT_EQ(scan.Listing["/"].back(), "crash-1199.ips");
  EXPECT_EQ(scan.Total["/Analytics"], 0);
  EXPECT_EQ(scan.Listing.count("/Retired"), 0u);  // missing on the device
  EXPECT_EQ(scan.Total.count("/Retired"), 0u);
  EXPECT_TRUE(scan.Read.empty());
}

TEST(SearchAnalyticsTest, UnreadableLogIsPassedOver) {
  FakeAFCDevice device;
  device.AddDir("/", {"Analytics-2024-05-02-000000.ips", "Analytics-2024-05-01-000000.ips"});
  device.AddFile("/Analytics-2024-05-02-000000.ips", {kWithValues, 0, -1});
  device.AddFile("/Analytics-2024-05-01-000000.ips", {kWithValues, 0, -1});
  device.SetOverride([](const FakeAFCDevice::Request& r) -> std::optional<std::vector<uint8_t>> {
    // Opening the newer log fails with a status, which skips it without breaking the client. It
    // still appears in Read, and the older log is the one that wins.
    if (r.operation == kAFCOpFileOpen && r.path == "/Analytics-2024-05-02-000000.ips") {
      return AFCStatusAnswer(r.number, 10);  // permission denied
    }
    return std::nullopt;
  });
  AFC afc(device.Start());
  AnalyticsScan scan;
  auto found = searchAnalytics(afc, scan);
  ASSERT_TRUE(found.ok()) << found.error().Text();
  EXPECT_EQ(found->File, "/Analytics-2024-05-01-000000.ips");
  EXPECT_EQ(scan.Read.size(), 2u);
}

// A connection that breaks half way has not shown all logs: the search says
// why it broke instead of claiming the device holds no logs or no values.
TEST(SearchAnalyticsTest, BrokenConnectionIsNotReportedAsMissingLogs) {
  // In the "listing" case, the readdir answer carries the wrong packet number. In the "reading"
  // case, the read answer is a data packet whose magic is corrupted.
  struct Case {
    const char* name;
    uint64_t operation;
    std::string text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"listing", kAFCOpReadDir, "afc readdir /: afc: reply to packet 2, expected 1"},
           {"reading", kAFCOpFileRead, "afc read /Analytics-2024-05-02-000000.ips: afc: bad magic"},
       }) {
    SCOPED_TRACE(c.name);
    FakeAFCDevice device;
    device.AddDir("/", {"Analytics-2024-05-02-000000.ips"});
    device.AddFile("/Analytics-2024-05-02-000000.ips", {kWithValues, 0, -1});
    device.SetOverride([&c](const FakeAFCDevice::Request& r) -> std::optional<std::vector<uint8_t>> {
      if (r.operation != c.operation) return std::nullopt;
      // Off-by-one number for the listing case; the reading case replaces it with a corrupted data
      // answer on the next two lines.
      auto reply = AFCStatusAnswer(r.number + 1, 0);
      if (c.operation == kAFCOpFileRead) reply = AFCAnswer(r.number, 6, {}, "XXXX");
      if (c.operation == kAFCOpFileRead) reply[0] = 'X';
      return reply;
    });
    AFC afc(device.Start());
    AnalyticsScan scan;
    auto found = searchAnalytics(afc, scan);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().Text(), c.text);
    EXPECT_FALSE(base::Is(found.error(), ErrNoAnalyticsLogs));
    EXPECT_FALSE(base::Is(found.error(), ErrNoBatteryRecords));
  }
}

}  // namespace
}  // namespace services
