/*
 * Checks the installation proxy's Browse command, which answers with several messages: pages of
 * apps, each with CurrentIndex and Total, then a final Complete. apps() builds the profile with a
 * list of apps and a page size. browse() builds the request with a type filter and the attributes
 * to return. readAll() collects every message up to Complete. The tests also cover type filtering,
 * an unknown command, and a connection cut after the first page.
 */
#include <gtest/gtest.h>

#include "service_harness.h"
#include "services/service_names.h"

namespace devicesim {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::ServiceHarness;

Dictionary apps(int count, int pageSize) {
  Array list;
  for (int i = 0; i < count; ++i) {
    // i % 3 == 0 marks System, so with 7 apps, 0, 3 and 6 are System and the other four are User.
    list.push_back(Dictionary{{"CFBundleIdentifier", "com.example.app" + std::to_string(i)},
                              {"CFBundleName", "App " + std::to_string(i)},
                              {"ApplicationType", i % 3 == 0 ? "System" : "User"},
                              {"StaticDiskUsage", int64_t(1000 * i)},
                              {"Entitlements", Dictionary{{"get-task-allow", false}}}});
  }
  return {{"Apps", list}, {"AppsPageSize", int64_t(pageSize)}};
}

Dictionary browse(std::string type, Array attributes) {
  return {{"Command", "Browse"},
          {"ClientOptions", Dictionary{{"ApplicationType", type}, {"ReturnAttributes", attributes}}}};
}

// Every message up to and including "Complete".
std::vector<Dictionary> readAll(ServiceHarness& proxy) {
  // Stops at Complete. On a read error it records a test failure and returns what was read so far,
  // so size checks then fail instead of looping.
  std::vector<Dictionary> out;
  for (;;) {
    auto message = proxy.Receive();
    if (!message.ok()) {
      ADD_FAILURE() << message.error().Text();
      return out;
    }
    out.push_back(*message);
    if (plistx::String(plistx::Get(*message, "Status")) == "Complete") return out;
  }
}

TEST(InstallationProxyTest, BrowseAnswersInPagesThenComplete) {
  ServiceHarness proxy(kInstallationProxy, apps(7, 3));
  ASSERT_TRUE(plistx::WriteFramed(proxy.client(), browse("Any", {"CFBundleIdentifier", "ApplicationType"})).ok());
  auto messages = readAll(proxy);
  // 7 apps in pages of 3 give pages of 3, 3 and 1, plus Complete.
  ASSERT_EQ(messages.size(), 4u);
  std::vector<std::string> ids;
  for (size_t page = 0; page < 3; ++page) {
    EXPECT_EQ(plistx::String(plistx::Get(messages[page], "Status")), "BrowsingApplications");
    // CurrentIndex is the offset of the page's first app: 0, 3, 6.
    EXPECT_EQ(plistx::Int(plistx::Get(messages[page], "CurrentIndex")), int64_t(page * 3));
    EXPECT_EQ(plistx::Int(plistx::Get(messages[page], "Total")), 7);
    for (const auto& app : *plistx::Get(messages[page], "CurrentList")->AsArray()) {
      // Each app carries only the two asked attributes, even though the profile has five.
      EXPECT_EQ(plistx::Dict(app)->size(), 2u) << "only the asked attributes";
      ids.push_back(*plistx::String(plistx::Get(*plistx::Dict(app), "CFBundleIdentifier")));
    }
  }
  EXPECT_EQ(ids.size(), 7u);
  EXPECT_EQ(ids.front(), "com.example.app0");
  EXPECT_EQ(ids.back(), "com.example.app6");
}

TEST(InstallationProxyTest, BrowseKeepsToTheAskedType) {
  ServiceHarness proxy(kInstallationProxy, apps(7, 10));
  ASSERT_TRUE(plistx::WriteFramed(proxy.client(), browse("User", {"CFBundleIdentifier"})).ok());
  auto messages = readAll(proxy);
  // Page size 10 fits all four User apps in one page, plus Complete.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(plistx::Int(plistx::Get(messages[0], "Total")), 4);
  // After Complete the same connection must still answer requests; an unknown command gets an
  // Error string.
  auto unknown = proxy.Call({{"Command", "Uninstall2"}});
  ASSERT_TRUE(unknown.ok());
  EXPECT_TRUE(plistx::String(plistx::Get(*unknown, "Error")).has_value());
}

TEST(InstallationProxyTest, FaultsStrikeAfterTheFirstPage) {
  Faults faults;
  faults.closeMidFrameOn = "Browse";
  ServiceHarness proxy(kInstallationProxy, apps(7, 3), faults);
  ASSERT_TRUE(plistx::WriteFramed(proxy.client(), browse("Any", {"CFBundleIdentifier"})).ok());
  auto first = proxy.Receive();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(plistx::Get(*first, "CurrentList")->AsArray()->size(), 3u);
  // The fault cuts the connection after the first full page, so the next read fails.
  EXPECT_FALSE(proxy.Receive().ok());
}

}  // namespace
}  // namespace devicesim
