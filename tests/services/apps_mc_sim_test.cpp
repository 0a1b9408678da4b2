// The installation proxy and profile service clients against the simulated
// phone.
#include <gtest/gtest.h>

#include "services/apps.h"
#include "services/mc.h"
#include "sim_session.h"

namespace services {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::CleanPhone;

// Fixture with no members of its own; Session comes from SimSessionTest.
class AppsMCSimTest : public testing::SimSessionTest {};

// The static size is an integer and the dynamic size a real; AppsArriveInSeveralPages expects
// their sum as DiskUsage, so both kinds must be counted.
Dictionary app(const std::string& id, const std::string& displayName, const std::string& type) {
  return {{"CFBundleIdentifier", id},       {"CFBundleDisplayName", displayName},
          {"CFBundleName", id + ".name"},   {"CFBundleShortVersionString", "2.1"},
          {"ApplicationType", type},        {"StaticDiskUsage", int64_t{84213760}},
          {"DynamicDiskUsage", 1204224.0},  {"SignerIdentity", "Apple iPhone OS Application Signing"}};
}

// App 1 gets an empty display name and odd-numbered apps are System apps; AppsPageSize 2 has the
// simulator send five apps in pages of 2, 2 and 1.
devicesim::Profile phoneWithApps(int count) {
  devicesim::Profile phone = CleanPhone();
  Array apps;
  for (int i = 0; i < count; ++i) {
    apps.push_back(app("com.example.app" + std::to_string(i), i == 1 ? "" : "App " + std::to_string(i),
                       i % 2 ? "System" : "User"));
  }
  phone.dict["Apps"] = std::move(apps);
  phone.dict["AppsPageSize"] = int64_t{2};
  return phone;
}

TEST_F(AppsMCSimTest, AppsArriveInSeveralPages) {
  auto client = Session(phoneWithApps(5));
  ASSERT_TRUE(client);
  std::vector<App> apps;
  base::Status listed = ListApps(*client, apps);
  ASSERT_TRUE(listed.ok()) << listed.error().Text();
  ASSERT_EQ(apps.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(apps[i].BundleID, "com.example.app" + std::to_string(i));
  EXPECT_EQ(apps[0].Name, "App 0");
  // The empty display name falls back to CFBundleName.
  EXPECT_EQ(apps[1].Name, "com.example.app1.name");
  EXPECT_EQ(apps[1].Type, "System");
  EXPECT_EQ(apps[0].Version, "2.1");
  // 84213760 static plus 1204224 dynamic gives 85417984.
  EXPECT_EQ(apps[0].DiskUsage, 84213760 + 1204224);
}

TEST_F(AppsMCSimTest, CutOffListingKeepsTheFirstPage) {
  devicesim::Profile phone = phoneWithApps(5);
  // The simulator closes the connection in the middle of a Browse answer frame.
  phone.faults.closeMidFrameOn = "Browse";
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  std::vector<App> apps;
  base::Status listed = ListApps(*client, apps);
  ASSERT_FALSE(listed.ok());
  // The expected count shows that the cut comes after the first page of two, and those apps stay
  // in the vector beside the error.
  EXPECT_EQ(apps.size(), 2u);
}

TEST_F(AppsMCSimTest, ProfilesInOrderAndCloudConfiguration) {
  devicesim::Profile phone = CleanPhone();
  const Dictionary mdm{{"Identifier", "com.corp.mdm"},
                       {"PayloadDisplayName", "Corp Management"},
                       {"PayloadOrganization", "Corp"},
                       {"IsMDMProfile", true},
                       {"PayloadRemovalDisallowed", true}};
  // Listed twice: the identifier appears twice in the device's order.
  phone.dict["Profiles"] = Array{mdm, Dictionary{{"Identifier", "com.aaa.wifi"}, {"PayloadDisplayName", "Office Wi-Fi"}}, mdm};
  // A non-empty cloud configuration, so Cloud must be set.
  phone.dict["CloudConfiguration"] = Dictionary{{"IsSupervised", true}, {"OrganizationName", "Corp"}};
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  auto info = ReadMC(*client);
  ASSERT_TRUE(info.ok()) << info.error().Text();
  // The duplicate mdm entry collapses into one profile, kept at its first position.
  ASSERT_EQ(info->Profiles.size(), 2u);
  EXPECT_EQ(info->Profiles[0].Identifier, "com.corp.mdm");  // the device's order, not the name's
  EXPECT_TRUE(info->Profiles[0].IsMDM);
  EXPECT_EQ(info->Profiles[0].Organization, "Corp");
  EXPECT_EQ(info->Profiles[1].Identifier, "com.aaa.wifi");
  EXPECT_EQ(info->Profiles[1].DisplayName, "Office Wi-Fi");
  EXPECT_FALSE(info->Profiles[1].RemovalDisallowed);
  ASSERT_TRUE(info->Cloud.has_value());
  EXPECT_EQ(plistx::String(plistx::Get(*info->Cloud, "OrganizationName")), "Corp");
  // RawProfiles keeps the device's whole answer, including the ProfileManifest key.
  EXPECT_TRUE(info->RawProfiles.count("ProfileManifest"));
}

TEST_F(AppsMCSimTest, EmptyCloudConfigurationIsUnset) {
  auto client = Session(CleanPhone());
  ASSERT_TRUE(client);
  auto info = ReadMC(*client);
  ASSERT_TRUE(info.ok()) << info.error().Text();
  EXPECT_TRUE(info->Profiles.empty());
  EXPECT_FALSE(info->Cloud.has_value());
  // CleanPhone sends no cloud configuration; with no failure, CloudErr stays unset too, so "none
  // sent" is told apart from a failed read.
  EXPECT_FALSE(info->CloudErr.has_value());
}

// A cloud configuration cut off mid-answer is not "none sent": the profiles
// stay, and the failure is kept beside them.
TEST_F(AppsMCSimTest, CutOffCloudConfigurationIsKeptAsAnError) {
  devicesim::Profile phone = CleanPhone();
  phone.dict["Profiles"] = Array{Dictionary{{"Identifier", "com.aaa.wifi"}, {"PayloadDisplayName", "Office Wi-Fi"}}};
  phone.dict["CloudConfiguration"] = Dictionary{{"IsMandatory", true}, {"OrganizationName", "Corp"}};
  // The cut hits only the GetCloudConfiguration answer, after the profiles have arrived.
  phone.faults.closeMidFrameOn = "GetCloudConfiguration";
  auto client = Session(std::move(phone));
  ASSERT_TRUE(client);
  auto info = ReadMC(*client);
  ASSERT_TRUE(info.ok()) << info.error().Text();
  ASSERT_EQ(info->Profiles.size(), 1u);
  EXPECT_FALSE(info->Cloud.has_value());
  ASSERT_TRUE(info->CloudErr.has_value());
  // The error is prefixed with the name of the request that failed.
  EXPECT_TRUE(info->CloudErr->Text().starts_with("GetCloudConfiguration: ")) << info->CloudErr->Text();
}

}  // namespace
}  // namespace services
