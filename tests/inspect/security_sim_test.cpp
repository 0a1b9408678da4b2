// The security checks of whole collections from the simulated phones: what
// a buyer of each phone reads under Security, and how unread sources show.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "inspect/checks/analysis.h"
#include "inspect/collect/collect.h"
#include "sim_phone.h"

namespace inspect {
namespace {

using testing::ShippedPhone;

// The fixed text the Activation Lock check appends after its NVRAM evidence when the lock is on.
const std::string kOnDetail =
    "Before the sale the seller must sign out of their Apple Account and turn off Find My, or the phone cannot be "
    "activated after an erase";

// The expected grade of one check; an empty value or detail is not
// compared.
struct Expect {
  // The status is always compared, unlike the two texts below.
  Status status;
  std::string value;
  std::string detail;
};

// Runs a full collection against a simulated phone, then grades only the security step.
class SecuritySimTest : public testing::SimPhoneTest {
 protected:
  // Returns an empty RawData when the phone cannot be attached (DeviceID 0) or when the collection
  // fails. A failed collection also fails the test through EXPECT_TRUE.
  RawData collect(devicesim::Profile phone) {
    usbmux::Device dev = AttachPaired(std::move(phone));
    if (dev.DeviceID == 0) return {};
    auto raw = Collect(Counting(dev));
    EXPECT_TRUE(raw.ok()) << raw.error().Text();
    return raw.ok() ? std::move(*raw) : RawData{};
  }

  // The security checks by title, in lang.
  static std::map<std::string, Check> checks(const RawData& raw, std::string_view lang = "en") {
    // Only the security step runs, with a default Time. The map keyed by title loses the checks'
    // order, and emplace keeps the first of two checks with the same title.
    analysis a = newAnalysis(raw, Time{}, lang);
    a.security();
    std::map<std::string, Check> byTitle;
    for (Check& c : a.r.Checks) byTitle.emplace(c.Title, std::move(c));
    return byTitle;
  }

  // The title lists must match exactly, so a missing or extra check fails. Both lists come from
  // maps and are in key order. Statuses are compared as strings so that a failure reads clearly.
  static void expect(const std::map<std::string, Check>& got, const std::map<std::string, Expect>& want) {
    std::vector<std::string> titles, wanted;
    for (const auto& [title, c] : got) titles.push_back(title);
    for (const auto& [title, e] : want) wanted.push_back(title);
    EXPECT_EQ(titles, wanted);
    for (const auto& [title, e] : want) {
      SCOPED_TRACE(title);
      auto it = got.find(title);
      // A missing title has already failed the list comparison above.
      if (it == got.end()) continue;
      EXPECT_EQ(StatusString(it->second.Status), StatusString(e.status));
      if (!e.value.empty()) EXPECT_EQ(it->second.Value, e.value);
      if (!e.detail.empty()) EXPECT_EQ(it->second.Detail, e.detail);
    }
  }
};

// The masked account read from NVRAM goes into the detail, ahead of the fixed text.
TEST_F(SecuritySimTest, CleanPhoneWithFindMyOnInNVRAM) {
  // IsAssociated is told only when asked by name, so NVRAM answers.
  expect(checks(collect(ShippedPhone("clean-iphone15"))),
         {{"Activation", {Status::Pass, "Activated"}},
          {"Activation Lock",
           {Status::Warn, "On", "NVRAM fm-activation-locked = YES, account a***@icloud.com. " + kOnDetail}},
          {"Supervision", {Status::Pass, "Not supervised"}},
          {"Remote management (MDM)", {Status::Pass, "None found"}},
          {"Configuration profiles", {Status::Pass, "None"}},
          {"Jailbreak", {Status::Pass, "None found"}}});
}

// The demo unit shows every kind of finding at once: an enrolment with its organization, two
// profiles, afc2 with four tools, Developer Mode and boot arguments.
TEST_F(SecuritySimTest, DemoUnitIsEnrolledSupervisedAndJailbroken) {
  const RawData raw = collect(ShippedPhone("demo-unit"));
  expect(checks(raw),
         {{"Activation", {Status::Pass}},
          {"Activation Lock", {Status::Pass, "Off"}},
          {"Supervision", {Status::Warn, "Supervised"}},
          {"Remote management (MDM)",
           {Status::Fail, "In Automated Device Enrollment (DEP / ABM) · Northwind Retail Displays"}},
          {"Configuration profiles", {Status::Info, "2 profiles", "Demo Fleet Management, Store Wi-Fi"}},
          {"Jailbreak",
           {Status::Fail, "Signs of a jailbreak",
            "The afc2 service is present (only a jailbreak registers it). Installed: Cydia, Sileo, Zebra, Filza"}},
          {"Developer Mode", {Status::Info, "On"}},
          {"Boot arguments", {Status::Warn, "-v serial=3 cs_enforcement_disable=1 amfi_get_out_of_my_way=1"}}});
}

// The erased phone has no profiles, yet its cloud configuration reports enrolment and supervision.
// Activation Lock is Unknown, and the lock state is only informational because the phone is not
// activated.
TEST_F(SecuritySimTest, ErasedPhoneEnrolledOnlyThroughTheCloudConfiguration) {
  expect(checks(collect(ShippedPhone("erased-iphone14"))),
         {{"Activation", {Status::Info, "Not activated"}},
          {"Activation Lock", {Status::Unknown}},
          {"Supervision", {Status::Warn, "Supervised"}},
          {"Remote management (MDM)",
           {Status::Fail, "In Automated Device Enrollment (DEP / ABM) · Fabrikam Logistics GmbH"}},
          {"Configuration profiles", {Status::Pass, "None"}},
          {"Jailbreak", {Status::Pass}},
          {"Lock state", {Status::Info, "Locked until activated"}}});
}

// The same phone when its cloud configuration cannot be read: never "None
// found" nor "Not supervised".
TEST_F(SecuritySimTest, ErasedPhoneWithItsCloudConfigurationCutOff) {
  devicesim::Profile phone = ShippedPhone("erased-iphone14");
  // The simulator closes the connection in the middle of its reply to GetCloudConfiguration. The
  // profile info is still present, with CloudErr set.
  phone.faults.closeMidFrameOn = "GetCloudConfiguration";
  const RawData raw = collect(std::move(phone));
  ASSERT_TRUE(raw.MC.has_value());
  EXPECT_TRUE(raw.MC->CloudErr.has_value());
  const auto got = checks(raw);
  // Asserted first, so a missing MDM check stops the test here.
  ASSERT_TRUE(got.contains("Remote management (MDM)"));
  expect(got, {{"Activation", {Status::Info}},
               {"Activation Lock", {Status::Unknown}},
               {"Supervision",
                {Status::Unknown, "",
                 "The device reports no supervision, but the cloud configuration, which can show one, could not be "
                 "read"}},
               {"Remote management (MDM)",
                {Status::Unknown, "None found (check incomplete)",
                 "No management profile is installed, but the cloud configuration could not be read to look for an "
                 "enrollment by an organization"}},
               {"Configuration profiles", {Status::Pass, "None"}},
               {"Jailbreak", {Status::Pass}},
               {"Lock state", {Status::Info}}});
  // expect skips an empty value, so the empty Supervision value is checked on its own.
  EXPECT_EQ(got.at("Supervision").Value, "");
}

TEST_F(SecuritySimTest, JailbrokenPhoneWithDeveloperModeAndAManagementProfile) {
  const RawData raw = collect(ShippedPhone("jailbroken-iphone13"));
  expect(checks(raw),
         {{"Activation", {Status::Pass}},
          {"Activation Lock",
           {Status::Warn, "On", "NVRAM fm-activation-locked = yes, account m****@icloud.com. " + kOnDetail}},
          {"Supervision", {Status::Pass, "Not supervised"}},
          {"Remote management (MDM)",
           {Status::Warn, "Management profile installed: Contoso Device Management · Contoso Ltd."}},
          {"Configuration profiles", {Status::Info, "2 profiles", "Contoso Device Management, Contoso Wi-Fi"}},
          {"Jailbreak", {Status::Fail, "Signs of a jailbreak", "Installed: Dopamine, Sileo, TrollStore, Filza"}},
          {"Developer Mode", {Status::Info, "On", "Settings > Privacy & Security > Developer Mode is on"}}});

  // A separate analysis runs only the jailbreak step, to read the app list the report keeps.
  // AppCount counts all 19 apps, while Apps holds only the four flagged tools, with Filza last.
  analysis a = newAnalysis(raw, Time{}, "en");
  a.jailbreak();
  EXPECT_EQ(a.r.AppCount, 19);
  ASSERT_EQ(a.r.Apps.size(), 4u);
  EXPECT_EQ(a.r.Apps[3], (AppEntry{"com.tigisoftware.Filza", "Filza", "4.0.1", "User",
                                   "Jailbreak / system modification tool: Filza"}));
}

// A cut-off app list and an afc2 probe that could not run leave the
// jailbreak check incomplete rather than passed.
TEST_F(SecuritySimTest, JailbreakCheckIncomplete) {
  // Cutting the connection on the Browse request leaves the app list unread and sets AppsErr. The
  // afc2 probe still ran and found nothing, as the detail shows.
  devicesim::Profile noList = ShippedPhone("repaired-iphone8");
  noList.faults.closeMidFrameOn = "Browse";
  RawData raw = collect(std::move(noList));
  EXPECT_TRUE(raw.AppsErr.has_value());
  Check jailbreak = checks(raw).at("Jailbreak");
  EXPECT_EQ(jailbreak.Status, Status::Unknown);
  EXPECT_EQ(jailbreak.Value, "None found (check incomplete)");
  EXPECT_EQ(jailbreak.Detail, "No afc2 service, but the app list could not be read to look for jailbreak apps");
}

TEST_F(SecuritySimTest, Afc2ProbeCutOff) {
  devicesim::Profile phone = ShippedPhone("repaired-iphone8");
  // A cut while starting the afc2 service leaves AFC2 without a value. The app list was read and
  // held no tools.
  phone.faults.closeMidFrameOn = "StartService:com.apple.afc2";
  RawData raw = collect(std::move(phone));
  EXPECT_FALSE(raw.AFC2.has_value());
  Check jailbreak = checks(raw).at("Jailbreak");
  EXPECT_EQ(jailbreak.Status, Status::Unknown);
  EXPECT_EQ(jailbreak.Value, "None found (check incomplete)");
  EXPECT_EQ(jailbreak.Detail, "No jailbreak apps in the app list, but the afc2 service could not be checked");
}

}  // namespace
}  // namespace inspect
