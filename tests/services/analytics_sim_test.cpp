// The AFC client and the analytics search against the simulated phone's
// crash-report services.
#include <gtest/gtest.h>

#include <cstdio>

#include "services/afc.h"
#include "services/analytics.h"
#include "sim_session.h"

namespace services {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::CleanPhone;
using testing::CountingStream;
using testing::Sub;

// Fixture with no members of its own; Session, m_sim and m_udid come from SimSessionTest.
class AnalyticsSimTest : public testing::SimSessionTest {};

// Builds one simulated crash-report file entry whose Analytics section always holds an entry count
// and, only when battery is non-empty, a Battery dictionary; passing {} gives a log that the
// search must read but cannot use.
Dictionary analyticsLog(const std::string& path, Dictionary battery, int64_t entries = 200) {
  Dictionary log{{"Entries", entries}, {"OSVersion", "iPhone OS 18.3.1 (22D72)"}};
  if (!battery.empty()) log["Battery"] = std::move(battery);
  return {{"Path", path}, {"Analytics", std::move(log)}};
}

// Starts from CleanPhone and replaces the CrashReports Files and Directories lists, so each test
// sees only the files it passes; Sub returns a reference into phone.dict, which is why the
// assignments land in the returned profile.
devicesim::Profile phoneWithReports(Array files, Array directories = {}) {
  devicesim::Profile phone = CleanPhone();
  Dictionary& reports = Sub(phone.dict, "CrashReports");
  reports["Files"] = std::move(files);
  reports["Directories"] = std::move(directories);
  return phone;
}

// Zero-padded month and day make the names sort by day as plain strings: day 16 gives "16", which
// sorts after day 2's "02", whereas an unpadded "2" would sort after "16".
std::string dayLog(const char* dir, int month, int day) {
  char name[96];
  std::snprintf(name, sizeof name, "%s/Analytics-2024-%02d-%02d-093015.ips.ca.synced", dir, month, day);
  return name;
}

// Battery values that the search must hand back unchanged; the tests compare against 312 and 87.
const Dictionary kBattery{{"CycleCount", int64_t{312}}, {"MaximumCapacityPercent", int64_t{87}}};

TEST_F(AnalyticsSimTest, AFCListsReadsAndSurvivesStatusErrors) {
  // The 2 MiB file has only a Size and no Text, so the simulator serves that many bytes for it.
  auto client = Session(phoneWithReports({Dictionary{{"Path", "/big.bin"}, {"Size", int64_t{2 * 1024 * 1024}}},
                                          Dictionary{{"Path", "/Analytics/a.ips"}, {"Text", "x"}}}));
  ASSERT_TRUE(client);
  auto stream = client->OpenService(kCrashReportCopyService);
  ASSERT_TRUE(stream.ok()) << stream.error().Text();
  // CountingStream counts writes on the wrapped stream; the counter is a shared_ptr so it stays
  // readable after the stream is moved into AFC.
  auto counting = std::make_unique<CountingStream>(std::move(*stream));
  std::shared_ptr<int> writes = counting->Writes();
  AFC afc(std::move(counting));

  auto names = afc.ReadDir("/");
  ASSERT_TRUE(names.ok()) << names.error().Text();
  EXPECT_EQ(*names, (std::vector<std::string>{"big.bin", "Analytics"}));

  // A missing path is answered with an AFC status, not a broken exchange: the error carries the
  // code, and Broken stays false so the same client is used below.
  auto missing = afc.Stat("/nothing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(), "afc stat /nothing: afc status 8");
  EXPECT_FALSE(afc.Broken());

  // The count is taken here so that only the packets written by ReadFile are measured.
  const int before = *writes;
  // The 32 MiB limit is above the file's size, so the whole 2 MiB must come back.
  auto big = afc.ReadFile("/big.bin", 32 * 1024 * 1024);
  ASSERT_TRUE(big.ok()) << big.error().Text();
  EXPECT_EQ(big->size(), 2u * 1024 * 1024);
  EXPECT_EQ(*writes - before, 5);  // open, three reads (the last one empty), close
  afc.Close();
}

TEST_F(AnalyticsSimTest, PacketNumberOffByOneBreaksTheAFCClient) {
  devicesim::Profile phone = phoneWithReports({Dictionary{{"Path", "/Analytics/a.ips"}, {"Text", "x"}}});
  // One GetFileInfo reply from the simulator carries a wrong packet number.
  phone.faults.wrongReplyOn = "GetFileInfo";
  phone.faults.wrongReplyTimes = 1;
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  auto stream = client->OpenService(kCrashReportCopyService);
  ASSERT_TRUE(stream.ok()) << stream.error().Text();
  AFC afc(std::move(*stream));
  // ReadDir uses the first packet number, so the Stat request is packet 2 and the faulty reply
  // claims 3.
  ASSERT_TRUE(afc.ReadDir("/Analytics").ok());
  auto info = afc.Stat("/Analytics/a.ips");
  ASSERT_FALSE(info.ok());
  EXPECT_EQ(info.error().Text(), "afc stat /Analytics/a.ips: afc: reply to packet 3, expected 2");
  // Unlike the status error in the test above, a reply to the wrong packet leaves the client
  // broken, and every later request fails with ErrServiceBroken.
  auto next = afc.ReadDir("/");
  ASSERT_FALSE(next.ok());
  EXPECT_TRUE(base::Is(next.error(), ErrServiceBroken));
}

TEST_F(AnalyticsSimTest, FindsTheNewestLogWithBatteryValues) {
  // Newest /Analytics log without battery values, an older one with them, a /Retired log with a
  // partial battery, and a text file that is not a dated log.
  auto client = Session(phoneWithReports({
      analyticsLog(dayLog("/Analytics", 5, 3), {}),
      analyticsLog(dayLog("/Analytics", 5, 2), kBattery, 5000),
      analyticsLog(dayLog("/Retired", 4, 1), Dictionary{{"CycleCount", int64_t{300}}}),
      Dictionary{{"Path", "/Analytics/Analytics-Daily.plist"}, {"Text", "last_value_CycleCount: 1"}},
  }));
  ASSERT_TRUE(client);
  AnalyticsScan scan;
  auto found = ReadAnalyticsBattery(*client, scan);
  ASSERT_TRUE(found.ok()) << found.error().Text();
  // The day-3 log is read first but has no Battery section, so the search goes on to day 2 and
  // stops there; the /Retired log is never read.
  EXPECT_EQ(found->File, dayLog("/Analytics", 5, 2));
  EXPECT_EQ(found->Values.at("CycleCount"), 312);
  EXPECT_EQ(found->Values.at("MaximumCapacityPercent"), 87);
  EXPECT_EQ(scan.MoveErr, "");
  EXPECT_EQ(scan.Read, (std::vector<std::string>{dayLog("/Analytics", 5, 3), dayLog("/Analytics", 5, 2)}));
  EXPECT_EQ(scan.Total["/"], 2);  // Analytics, Retired: no "." or ".."
  EXPECT_EQ(scan.Listing["/"], (std::vector<std::string>{"Analytics", "Retired"}));
  // Three entries in /Analytics: the two logs and Analytics-Daily.plist, which is counted but not
  // read.
  EXPECT_EQ(scan.Total["/Analytics"], 3);
}

TEST_F(AnalyticsSimTest, SixteenLogsWithoutValues) {
  Array files;
  // Sixteen logs, none with battery values, so the search cannot succeed.
  for (int day = 1; day <= 16; ++day) files.push_back(analyticsLog(dayLog("/Analytics", 5, day), {}, 20));
  auto client = Session(phoneWithReports(std::move(files)));
  ASSERT_TRUE(client);
  AnalyticsScan scan;
  auto found = ReadAnalyticsBattery(*client, scan);
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(base::Is(found.error(), ErrNoBatteryRecords)) << found.error().Text();
  // The search reads fifteen logs at most, newest first: day 16 down to day 2, so day 1 is never
  // opened.
  ASSERT_EQ(scan.Read.size(), 15u);
  EXPECT_EQ(scan.Read.front(), dayLog("/Analytics", 5, 16));
  EXPECT_EQ(scan.Read.back(), dayLog("/Analytics", 5, 2));
}

TEST_F(AnalyticsSimTest, NoLogs) {
  auto client = Session(phoneWithReports({Dictionary{{"Path", "/JetsamEvent-2024-05-01-093015.ips"}, {"Text", "{}"}}},
                                         {"/Retired"}));
  ASSERT_TRUE(client);
  AnalyticsScan scan;
  auto found = ReadAnalyticsBattery(*client, scan);
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(base::Is(found.error(), ErrNoAnalyticsLogs)) << found.error().Text();
  // The root holds the Jetsam file and the Retired directory; /Retired is listed but empty.
  EXPECT_EQ(scan.Total["/"], 2);
  EXPECT_EQ(scan.Total["/Retired"], 0);
  EXPECT_EQ(scan.Listing.count("/Analytics"), 0u);  // not on this device
}

// Logs the mover has not moved yet stay invisible when it fails, but the
// search goes on with what the copy service shows.
TEST_F(AnalyticsSimTest, FailingMoverIsNotedAndTheSearchGoesOn) {
  Dictionary pending = analyticsLog(dayLog("/Analytics", 6, 1), kBattery);
  // A pending log stays invisible to the copy service until the mover has run successfully.
  pending["Pending"] = true;
  devicesim::Profile phone = phoneWithReports({pending, analyticsLog(dayLog("/Analytics", 5, 1), kBattery)});
  phone.faults.moverFails = true;
  auto client = Session(phone);
  ASSERT_TRUE(client);
  AnalyticsScan scan;
  auto found = ReadAnalyticsBattery(*client, scan);
  ASSERT_TRUE(found.ok()) << found.error().Text();
  EXPECT_EQ(found->File, dayLog("/Analytics", 5, 1));
  // The mover's failure is recorded in MoveErr while the result still comes from the log the copy
  // service can see.
  EXPECT_EQ(scan.MoveErr, "crashreportmover: EOF");

  // With the mover working, the moved log is found.
  ASSERT_TRUE(m_sim.SetFaults(m_udid, devicesim::Faults{}).ok());
  // The same scan is reused; MoveErr being empty afterwards shows that each search overwrites it.
  auto moved = ReadAnalyticsBattery(*client, scan);
  ASSERT_TRUE(moved.ok()) << moved.error().Text();
  EXPECT_EQ(moved->File, dayLog("/Analytics", 6, 1));
  EXPECT_EQ(scan.MoveErr, "");
}

TEST_F(AnalyticsSimTest, CopyServiceMissingAfterMoverFailure) {
  devicesim::Profile phone = CleanPhone();
  // Without the copy service and with a failing mover, no step of the search can reach the logs.
  Sub(phone.dict, "Services").erase(kCrashReportCopyService);
  phone.faults.moverFails = true;
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  AnalyticsScan scan;
  auto found = ReadAnalyticsBattery(*client, scan);
  ASSERT_FALSE(found.ok());
  // Both failures are joined with "; ", and base::Is still finds ErrServiceNotAllowed in the
  // joined error.
  EXPECT_EQ(found.error().Text(),
            "crashreportmover: EOF; lockdown: service not allowed: com.apple.crashreportcopymobile (InvalidService)");
  EXPECT_TRUE(base::Is(found.error(), lockdown::ErrServiceNotAllowed));
  EXPECT_EQ(scan.MoveErr, "crashreportmover: EOF");
}

}  // namespace
}  // namespace services
