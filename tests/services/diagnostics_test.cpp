/*
 * Unit tests for DiagnosticsClient against FakeServicePeer, with relay() playing the device's
 * diagnostics relay by switching on the Request key. A flag shared with the peer's callback makes
 * the next IORegistry answer a failure. The tests check the request dictionaries that are sent,
 * status errors and malformed answers that leave the client usable, Query returning answers
 * unchecked, and an unreadable frame that breaks the client so that Close sends no Goodbye.
 */
#include "services/diagnostics.h"

#include <gtest/gtest.h>

#include <atomic>

#include "fake_service_peer.h"

namespace services {
namespace {

using plistx::Dictionary;
using testing::FakeServicePeer;

// Returns an empty string when Request is missing or is not a string.
std::string requestOf(const Dictionary& request) {
  const plistx::Value* value = plistx::Get(request, "Request");
  return value && value->AsString() ? *value->AsString() : "";
}

// A relay with one battery entry; its next IORegistry answer can be made a
// failure.
FakeServicePeer::Answer relay(const Dictionary& request, std::atomic<bool>& failNext) {
  const std::string op = requestOf(request);
  if (op == "IORegistry") {
    // exchange clears the flag as it reads it, so only one answer fails per setting.
    const std::string status = failNext.exchange(false) ? "Failure" : "Success";
    Dictionary battery{{"CycleCount", int64_t{425}}, {"Serial", "F5D1234ABCDEFGHJ"}};
    // The IORegistry properties come back nested under Diagnostics and IORegistry.
    return {{{{"Status", status}, {"Diagnostics", Dictionary{{"IORegistry", battery}}}}}};
  }
  if (op == "MobileGestalt") {
    // The gestalt dictionary carries its own Status key, which the client must drop from the
    // values it returns.
    Dictionary gestalt{{"Status", "Success"}, {"SerialNumber", "F17X8FUXKPGD"}};
    return {{{{"Status", "Success"}, {"Diagnostics", Dictionary{{"MobileGestalt", gestalt}}}}}};
  }
  if (op == "All") return {{{{"Status", "Success"}, {"Diagnostics", Dictionary{{"GasGauge", Dictionary{}}}}}}};
  if (op == "Goodbye") return {{{{"Status", "Success"}}}};
  // Any other request gets an UnknownRequest status, which Query hands back as it is.
  return {{{{"Status", "UnknownRequest"}}}};
}

TEST(DiagnosticsClientTest, QueriesAndStatusErrors) {
  std::atomic<bool> failNext = false;
  FakeServicePeer peer([&](const Dictionary& r) { return relay(r, failNext); });
  DiagnosticsClient client(peer.Start());

  auto byName = client.IORegistry("", "AppleSmartBattery", "");
  ASSERT_TRUE(byName.ok()) << byName.error().Text();
  EXPECT_EQ(plistx::Int(plistx::Get(*byName, "CycleCount")), 425);

  failNext = true;
  // The device's Failure status becomes an error, but the connection stays usable.
  auto failed = client.IORegistry("IODeviceTree", "", "IOPMPowerSource");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(), "diagnostics IORegistry: status \"Failure\"");
  EXPECT_FALSE(client.Broken());

  auto byClass = client.IORegistry("", "", "IOPMPowerSource");
  ASSERT_TRUE(byClass.ok()) << byClass.error().Text();

  auto all = client.All();
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->count("GasGauge"), 1u);

  // Query returns the raw answer without checking its Status.
  auto raw = client.Query({{"Request", "Strange"}});
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(*raw, (Dictionary{{"Status", "UnknownRequest"}}));

  client.Close();
  const std::vector<Dictionary> requests = peer.Finish();
  // Six requests: three IORegistry, All, the unknown one, and the Goodbye sent by Close.
  ASSERT_EQ(requests.size(), 6u);
  // Empty plane and class arguments are left out of the request.
  EXPECT_EQ(requests[0], (Dictionary{{"Request", "IORegistry"}, {"EntryName", "AppleSmartBattery"}}));
  EXPECT_EQ(requests[1], (Dictionary{{"Request", "IORegistry"}, {"CurrentPlane", "IODeviceTree"},
                                     {"EntryClass", "IOPMPowerSource"}}));
  EXPECT_EQ(requests[5], (Dictionary{{"Request", "Goodbye"}}));
}

TEST(DiagnosticsClientTest, MobileGestaltDropsItsStatus) {
  std::atomic<bool> failNext = false;
  FakeServicePeer peer([&](const Dictionary& r) { return relay(r, failNext); });
  DiagnosticsClient client(peer.Start());
  auto values = client.MobileGestalt({"SerialNumber", "RegionInfo"});
  ASSERT_TRUE(values.ok()) << values.error().Text();
  // The gestalt Status key is removed; RegionInfo is absent because the relay did not send it.
  EXPECT_EQ(*values, (Dictionary{{"SerialNumber", "F17X8FUXKPGD"}}));
  client.Close();
  EXPECT_EQ(peer.Finish()[0], (Dictionary{{"Request", "MobileGestalt"},
                                          {"MobileGestaltKeys", plistx::Array{"SerialNumber", "RegionInfo"}}}));
}

TEST(DiagnosticsClientTest, MalformedAnswers) {
  struct Case {
    const char* name;
    Dictionary answer;
    std::string text;  // empty: ErrGestaltDisabled
  };
  const std::vector<Case> cases = {
      {"no Diagnostics", {{"Status", "Success"}}, "diagnostics: response without Diagnostics"},
      {"Diagnostics not a dictionary", {{"Status", "Success"}, {"Diagnostics", "x"}},
       "diagnostics: response without Diagnostics"},
      {"no MobileGestalt", {{"Status", "Success"}, {"Diagnostics", Dictionary{}}},
       "diagnostics: no MobileGestalt in response"},
      {"no status", {{"Diagnostics", Dictionary{}}}, "diagnostics MobileGestalt: status \"\""},
      {"deprecated",
       {{"Status", "Success"},
        {"Diagnostics", Dictionary{{"MobileGestalt", Dictionary{{"Status", "MobileGestaltDeprecated"}}}}}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServicePeer peer([&](const Dictionary&) { return FakeServicePeer::Answer{{c.answer}}; });
    DiagnosticsClient client(peer.Start());
    auto values = client.MobileGestalt({"SerialNumber"});
    ASSERT_FALSE(values.ok());
    if (c.text.empty()) {
      EXPECT_TRUE(base::Is(values.error(), ErrGestaltDisabled));
    } else {
      EXPECT_EQ(values.error().Text(), c.text);
    }
    // None of these malformed answers breaks the connection.
    EXPECT_FALSE(client.Broken());
  }
  // The answer with an empty Diagnostics dictionary, reused to show that IORegistry reports its
  // own missing section.
  FakeServicePeer peer([&](const Dictionary&) { return FakeServicePeer::Answer{{cases[2].answer}}; });
  DiagnosticsClient client(peer.Start());
  auto registry = client.IORegistry("", "AppleSmartBattery", "");
  ASSERT_FALSE(registry.ok());
  EXPECT_EQ(registry.error().Text(), "diagnostics: no IORegistry in response");
}

TEST(DiagnosticsClientTest, UnreadableAnswerBreaksTheClient) {
  // A frame of five bytes that are no property list.
  FakeServicePeer peer([](const Dictionary&) { return FakeServicePeer::Answer{{}, false, {0, 0, 0, 5, 'x', 'x', 'x', 'x', 'x'}}; });
  DiagnosticsClient client(peer.Start());
  auto first = client.All();
  ASSERT_FALSE(first.ok());
  // An answer that cannot be read breaks the client, unlike a status error.
  EXPECT_TRUE(client.Broken());
  auto second = client.Query({{"Request", "All"}});
  ASSERT_FALSE(second.ok());
  EXPECT_TRUE(base::Is(second.error(), ErrServiceBroken));
  client.Close();  // no goodbye on a broken connection
  // The peer saw only the All request: neither the second query nor a Goodbye was sent.
  EXPECT_EQ(peer.Finish().size(), 1u);
}

}  // namespace
}  // namespace services
