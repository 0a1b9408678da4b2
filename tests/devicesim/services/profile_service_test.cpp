/*
 * Checks the profile service's GetProfileList and GetCloudConfiguration answers through
 * ServiceHarness. The first test covers the ordered identifiers and a per-identifier metadata
 * dictionary. The second covers empty defaults when the profile holds nothing, an enrolled cloud
 * configuration, and an Error status for an unknown request type.
 */
#include <gtest/gtest.h>

#include "service_harness.h"
#include "services/service_names.h"

namespace devicesim {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::ServiceHarness;

TEST(ProfileServiceTest, ListsProfilesWithTheirMetadata) {
  Dictionary mdm{{"Identifier", "com.northwind.mdm"},
                 {"PayloadDisplayName", "Northwind Device Management"},
                 {"PayloadOrganization", "Northwind Retail"},
                 {"IsMDMProfile", true},
                 {"PayloadRemovalDisallowed", true}};
  Dictionary wifi{{"Identifier", "com.northwind.wifi"}, {"PayloadDisplayName", "Store Wi-Fi"}};
  // OrderedIdentifiers must follow the order of this array.
  ServiceHarness mc(kProfileService, {{"Profiles", Array{mdm, wifi}}});
  auto list = mc.Call({{"RequestType", "GetProfileList"}});
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*list, "Status")), "Acknowledged");
  EXPECT_EQ(*plistx::Get(*list, "OrderedIdentifiers"), plistx::Value(Array{"com.northwind.mdm", "com.northwind.wifi"}));
  const auto* meta = plistx::Path(*list, {"ProfileMetadata", "com.northwind.mdm"});
  ASSERT_NE(plistx::Dict(meta), nullptr);
  EXPECT_TRUE(plistx::Bool(plistx::Get(*plistx::Dict(meta), "IsMDMProfile")));
  EXPECT_EQ(plistx::String(plistx::Get(*plistx::Dict(meta), "PayloadOrganization")), "Northwind Retail");
  // Identifier is the metadata's key, so it is left out of the metadata itself.
  EXPECT_EQ(plistx::Get(*plistx::Dict(meta), "Identifier"), nullptr);
}

TEST(ProfileServiceTest, CloudConfigurationMayBeEmpty) {
  // An empty profile must still give an empty dictionary and an empty list, not missing keys.
  ServiceHarness bare(kProfileService, {});
  auto none = bare.Call({{"RequestType", "GetCloudConfiguration"}});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*plistx::Get(*none, "CloudConfiguration"), plistx::Value(Dictionary{}));
  auto list = bare.Call({{"RequestType", "GetProfileList"}});
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(*plistx::Get(*list, "OrderedIdentifiers"), plistx::Value(Array{}));

  ServiceHarness enrolled(
      kProfileService, {{"CloudConfiguration", Dictionary{{"OrganizationName", "Northwind"}, {"IsSupervised", true}}}});
  auto cloud = enrolled.Call({{"RequestType", "GetCloudConfiguration"}});
  ASSERT_TRUE(cloud.ok());
  EXPECT_EQ(plistx::String(plistx::Path(*cloud, {"CloudConfiguration", "OrganizationName"})), "Northwind");
  auto unknown = enrolled.Call({{"RequestType", "InstallProfile2"}});
  ASSERT_TRUE(unknown.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*unknown, "Status")), "Error");
}

}  // namespace
}  // namespace devicesim
