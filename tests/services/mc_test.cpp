/*
 * Tests readMC against a fake service peer that answers a profile-list request and then a
 * cloud-configuration request. A fixed profile list checks the order of profiles: ordered
 * identifiers first, then entries found only in the metadata. Table cases check how each kind of
 * cloud answer becomes a configuration or a kept error. A peer that hangs up at once checks the
 * path where the whole read fails.
 */
#include "services/mc.h"

#include <gtest/gtest.h>

#include "fake_service_peer.h"

namespace services {
namespace {

using plistx::Array;
using plistx::Dictionary;
using testing::FakeServicePeer;

// The first identifier repeats and an integer sits among the strings; the test expects both to be
// skipped, so three listed strings plus the metadata-only entry give four profiles.
const Dictionary kProfileList{
    {"Status", "Acknowledged"},
    {"OrderedIdentifiers", Array{"com.corp.mdm", "com.corp.wifi", "com.corp.mdm", int64_t{7}, "com.unknown"}},
    {"ProfileMetadata",
     Dictionary{{"com.corp.wifi", Dictionary{{"PayloadDisplayName", "Office Wi-Fi"}}},
                {"com.corp.mdm", Dictionary{{"PayloadDisplayName", "Management"},
                                            {"PayloadOrganization", "Corp"},
                                            {"IsMDMProfile", true},
                                            {"PayloadRemovalDisallowed", int64_t{1}}}},
                {"com.aaa.vpn", Dictionary{{"PayloadDisplayName", "VPN"}, {"PayloadRemovalDisallowed", true}}}}},
};

// Answers GetProfileList with the fixed list and any other request with the given cloud
// configuration; a None value makes the peer hang up instead, so that request fails with EOF.
FakeServicePeer::Answer profileService(const Dictionary& request, const plistx::Value& cloud) {
  const std::string type = plistx::String(plistx::Get(request, "RequestType")).value_or("");
  if (type == "GetProfileList") return {{kProfileList}};
  if (cloud.IsNone()) return {{}, true};
  return {{{{"Status", "Acknowledged"}, {"CloudConfiguration", cloud}}}};
}

TEST(ReadMCTest, ProfilesFollowTheOrderedIdentifiersThenTheMetadata) {
  FakeServicePeer peer([](const Dictionary& r) { return profileService(r, Dictionary{}); });
  auto stream = peer.Start();
  auto info = readMC(*stream);
  ASSERT_TRUE(info.ok()) << info.error().Text();
  ASSERT_EQ(info->Profiles.size(), 4u);
  const Profile& mdm = info->Profiles[0];
  EXPECT_EQ(mdm.Identifier, "com.corp.mdm");
  EXPECT_EQ(mdm.DisplayName, "Management");
  EXPECT_EQ(mdm.Organization, "Corp");
  EXPECT_TRUE(mdm.IsMDM);
  EXPECT_FALSE(mdm.RemovalDisallowed);  // only the boolean true counts
  EXPECT_EQ(info->Profiles[1].DisplayName, "Office Wi-Fi");
  EXPECT_EQ(info->Profiles[2].Identifier, "com.unknown");  // listed without metadata
  EXPECT_EQ(info->Profiles[2].DisplayName, "");
  EXPECT_EQ(info->Profiles[3].Identifier, "com.aaa.vpn");  // metadata only: after the ordered ones
  EXPECT_TRUE(info->Profiles[3].RemovalDisallowed);
  // RawProfiles keeps the answer exactly as received, duplicate and integer included.
  EXPECT_EQ(info->RawProfiles, kProfileList);
  EXPECT_FALSE(info->Cloud.has_value());  // an empty cloud configuration is none
  EXPECT_FALSE(info->CloudErr.has_value());
  // Closing the client end makes the peer's next read fail, which lets Finish join its thread.
  stream->Close();
  const auto requests = peer.Finish();
  // Exactly two requests, in this order, each holding only a RequestType.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], (Dictionary{{"RequestType", "GetProfileList"}}));
  EXPECT_EQ(requests[1], (Dictionary{{"RequestType", "GetCloudConfiguration"}}));
}

// Only an answer that holds no configuration, or an empty one, means "none
// sent"; a failed request, an error answer or a value of the wrong kind is
// kept as an error, so that the analysis can tell "not enrolled" from "not
// read".
TEST(ReadMCTest, CloudConfiguration) {
  const Dictionary enrolled{{"IsSupervised", true}, {"OrganizationName", "Corp"}};
  struct Case {
    const char* name;
    std::optional<Dictionary> answer;  // none: the device hangs up instead of answering
    std::optional<Dictionary> expected;
    const char* err;  // CloudErr's text, or null
  };
  for (const Case& c : std::initializer_list<Case>{
           {"configured", Dictionary{{"Status", "Acknowledged"}, {"CloudConfiguration", enrolled}}, enrolled, nullptr},
           {"empty", Dictionary{{"Status", "Acknowledged"}, {"CloudConfiguration", Dictionary{}}}, std::nullopt, nullptr},
           {"none sent", Dictionary{{"Status", "Acknowledged"}}, std::nullopt, nullptr},
           {"not a dictionary", Dictionary{{"Status", "Acknowledged"}, {"CloudConfiguration", "x"}}, std::nullopt,
            "GetCloudConfiguration: CloudConfiguration is not a dictionary"},
           {"error answer", Dictionary{{"Status", "Error"}, {"ErrorChain", Array{}}}, std::nullopt,
            "GetCloudConfiguration: status Error"},
           {"request fails", std::nullopt, std::nullopt, "GetCloudConfiguration: EOF"}}) {
    SCOPED_TRACE(c.name);
    // Capturing c by reference holds because each iteration's peer is destroyed, closing and
    // joining its thread, before c moves on.
    FakeServicePeer peer([&](const Dictionary& r) -> FakeServicePeer::Answer {
      if (plistx::String(plistx::Get(r, "RequestType")) == "GetProfileList") return {{kProfileList}};
      if (!c.answer) return {{}, true};
      return {{*c.answer}};
    });
    auto stream = peer.Start();
    auto info = readMC(*stream);
    // The profile list is always answered here, so readMC succeeds and only Cloud and CloudErr
    // differ from case to case.
    ASSERT_TRUE(info.ok()) << info.error().Text();
    EXPECT_EQ(info->Cloud, c.expected);
    // An absent CloudErr compares as empty text, matching a null err.
    EXPECT_EQ(info->CloudErr ? info->CloudErr->Text() : "", c.err ? c.err : "");
    EXPECT_EQ(info->Profiles.size(), 4u);
    stream->Close();
  }
}

TEST(ReadMCTest, UnreadableProfileListFails) {
  // Hanging up on the first request leaves the profile list unread, and that fails readMC as a
  // whole with the stream's EOF, unlike a failed cloud request.
  FakeServicePeer peer([](const Dictionary&) { return FakeServicePeer::Answer{{}, true}; });
  auto stream = peer.Start();
  auto info = readMC(*stream);
  ASSERT_FALSE(info.ok());
  EXPECT_EQ(info.error().Text(), "EOF");
}

}  // namespace
}  // namespace services
