/*
 * Unit tests for browseApps and appFrom against FakeServicePeer, a peer that answers each request
 * with scripted frames and records the requests it got. The tests cover paging until a Complete
 * status, how entries of the wrong kind are mapped or skipped, holding disk sizes at the int64
 * limits, and keeping the apps that arrived before a failure in the output vector.
 */
#include "services/apps.h"

#include <gtest/gtest.h>

#include <limits>

#include "fake_service_peer.h"

namespace services {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::FakeServicePeer;

// displayName and size are plist values, so callers can pass the wrong kind of value to test how
// appFrom maps it.
Dictionary app(const char* id, plistx::Value displayName, const char* name, plistx::Value size) {
  return {{"CFBundleIdentifier", id}, {"CFBundleDisplayName", std::move(displayName)}, {"CFBundleName", name},
          {"CFBundleShortVersionString", "1.2"}, {"ApplicationType", "User"}, {"StaticDiskUsage", std::move(size)},
          {"DynamicDiskUsage", int64_t{24}}};
}

TEST(BrowseAppsTest, PagesArriveInOrderUntilComplete) {
  FakeServicePeer peer([](const Dictionary&) {
    // Two BrowsingApplications pages, then Complete, then a second Complete that carries d.late;
    // three apps are expected, so reading must end at the first Complete.
    return FakeServicePeer::Answer{{
        {{"Status", "BrowsingApplications"}, {"CurrentList", Array{app("a.one", "One", "OneName", int64_t{1000})}}},
        {{"Status", "BrowsingApplications"},
         {"CurrentList", Array{app("b.two", "", "TwoName", 1024.0), "not a dictionary",
                               app("c.three", int64_t{5}, "Three", "big")}}},
        {{"Status", "Complete"}},
        {{"Status", "Complete"}, {"CurrentList", Array{app("d.late", "Late", "", int64_t{0})}}},
    }};
  });
  auto stream = peer.Start();
  std::vector<App> apps;
  base::Status listed = browseApps(*stream, apps);
  ASSERT_TRUE(listed.ok()) << listed.error().Text();
  ASSERT_EQ(apps.size(), 3u);
  EXPECT_EQ(apps[0].BundleID, "a.one");
  EXPECT_EQ(apps[0].Name, "One");
  EXPECT_EQ(apps[0].Version, "1.2");
  EXPECT_EQ(apps[0].Type, "User");
  // 1000 static plus 24 dynamic gives 1024.
  EXPECT_EQ(apps[0].DiskUsage, 1024);
  EXPECT_EQ(apps[1].Name, "TwoName");  // empty display name
  // The "not a dictionary" entry in this page is skipped without failing the listing.
  EXPECT_EQ(apps[1].DiskUsage, 1048);  // 1024.0 + 24
  EXPECT_EQ(apps[2].Name, "Three");    // display name of the wrong kind
  // The string size "big" counts as zero, leaving only the dynamic 24.
  EXPECT_EQ(apps[2].DiskUsage, 24);
  stream->Close();
  // Finish gives the requests the peer recorded; a single Browse request must cover all pages.
  const auto requests = peer.Finish();
  ASSERT_EQ(requests.size(), 1u);
  const Dictionary* options = plistx::Dict(plistx::Get(requests[0], "ClientOptions"));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(plistx::String(plistx::Get(requests[0], "Command")), "Browse");
  EXPECT_EQ(plistx::String(plistx::Get(*options, "ApplicationType")), "Any");
  const plistx::Value* attributes = plistx::Get(*options, "ReturnAttributes");
  ASSERT_TRUE(attributes && attributes->AsArray());
  // Seven return attributes are asked for.
  EXPECT_EQ(attributes->AsArray()->size(), 7u);
}

TEST(AppFromTest, SizesThatOverflowAreHeldAtTheLimits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  // kMax plus 24 would overflow, so the sum is held at kMax instead of wrapping.
  EXPECT_EQ(appFrom(app("big", "", "", kMax)).DiskUsage, kMax) << "2^63-1 plus a dynamic size of 24";
  Dictionary negative = app("neg", "", "", kMin);
  negative["DynamicDiskUsage"] = int64_t{-1};
  // kMin plus -1 is likewise held at kMin.
  EXPECT_EQ(appFrom(negative).DiskUsage, kMin);
}

TEST(BrowseAppsTest, FailuresKeepTheAppsReceived) {
  const Dictionary page{{"Status", "BrowsingApplications"}, {"CurrentList", Array{app("a.one", "One", "", int64_t{1})}}};
  struct Case {
    const char* name;
    FakeServicePeer::Answer answer;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"error answer", {{page, {{"Error", "InstallationLookupFailed"}}}}, "installation_proxy: InstallationLookupFailed"},
      {"device goes away", {{page}, true}, "EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // c is captured by reference; it outlives the peer, which lives only for this loop pass.
    FakeServicePeer peer([&](const Dictionary&) { return c.answer; });
    auto stream = peer.Start();
    std::vector<App> apps;
    base::Status listed = browseApps(*stream, apps);
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error().Text(), c.text);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].BundleID, "a.one");
    stream->Close();
  }
}

}  // namespace
}  // namespace services
