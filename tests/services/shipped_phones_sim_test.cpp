// The service clients on the simulator's shipped phones, as an inspection
// meets them.
#include <gtest/gtest.h>

#include "services/analytics.h"
#include "services/apps.h"
#include "services/mc.h"
#include "sim_session.h"

namespace services {
namespace {

class ShippedPhonesSimTest : public testing::SimSessionTest {};

devicesim::Profile shipped(const std::string& name) {
  auto profile = devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/" + name);
  EXPECT_TRUE(profile.ok()) << name << ": " << profile.error().Text();
  return profile.ok() ? std::move(*profile) : devicesim::Profile{};
}

TEST_F(ShippedPhonesSimTest, AnalyticsSearch) {
  struct Case {
    const char* phone;
    bool moverFails;
    std::string file;  // empty: the search fails with `sentinel`
    int64_t cycles;
    size_t read;
    const base::Error* sentinel;
  };
  const std::vector<Case> cases = {
      // The newest log appears only once the mover has run.
      {"clean-iphone15", false, "/Analytics-2025-03-04-081533.ips.ca.synced", 86, 1, nullptr},
      {"clean-iphone15", true, "/Analytics-2025-03-03-081204.ips.ca.synced", 85, 1, nullptr},
      // Two newer logs without battery values come first.
      {"repaired-iphone8", false, "/Analytics-2025-01-27-082311.ips.ca.synced", 612, 3, nullptr},
      // Sixteen logs without values: fifteen are read, the retired one with
      // values is older than all of them.
      {"wifi-iphone", false, "", 0, 15, &ErrNoBatteryRecords},
      {"demo-unit", false, "", 0, 0, &ErrNoAnalyticsLogs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + (c.moverFails ? " without mover" : ""));
    devicesim::Profile phone = shipped(c.phone);
    phone.faults.moverFails = c.moverFails;
    auto client = Session(std::move(phone));
    ASSERT_TRUE(client);
    AnalyticsScan scan;
    auto found = ReadAnalyticsBattery(*client, scan);
    EXPECT_EQ(scan.Read.size(), c.read);
    EXPECT_EQ(scan.MoveErr.empty(), !c.moverFails) << scan.MoveErr;
    if (c.file.empty()) {
      ASSERT_FALSE(found.ok());
      EXPECT_TRUE(base::Is(found.error(), *c.sentinel)) << found.error().Text();
    } else {
      ASSERT_TRUE(found.ok()) << found.error().Text();
      EXPECT_EQ(found->File, c.file);
      EXPECT_EQ(found->Values.at("CycleCount"), c.cycles);
    }
    base::IgnoreErrorBecause(client->Close(), "the phone is unplugged next");
    m_sim.Detach(m_udid);
  }
}

TEST_F(ShippedPhonesSimTest, ManagedDemoUnitAppsAndProfiles) {
  auto client = Session(shipped("demo-unit"));
  ASSERT_TRUE(client);
  std::vector<App> apps;
  base::Status listed = ListApps(*client, apps);  // four apps per answer
  ASSERT_TRUE(listed.ok()) << listed.error().Text();
  EXPECT_EQ(apps.size(), 11u);
  auto info = ReadMC(*client);
  ASSERT_TRUE(info.ok()) << info.error().Text();
  ASSERT_EQ(info->Profiles.size(), 2u);
  EXPECT_EQ(info->Profiles[0].Identifier, "com.northwindretail.mdm");
  EXPECT_TRUE(info->Profiles[0].IsMDM);
  EXPECT_EQ(info->Profiles[1].Identifier, "com.northwindretail.wifi");
  EXPECT_TRUE(info->Cloud.has_value());
}

}  // namespace
}  // namespace services
