// The security step graded over raw-data fixtures: activation, Activation
// Lock, supervision, management, jailbreak and the system flags.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "inspect/checks/analysis.h"

namespace inspect {
namespace {

using plistx::Dictionary;

// The text's bytes, with no terminating zero. Cases that need a trailing zero build it into a
// std::string with an explicit length.
plistx::Data bytes(std::string_view text) { return plistx::Data(text.begin(), text.end()); }

// A phone read in full and showing nothing: profiles and apps listed, the
// afc2 probe ran, no cloud configuration sent.
RawData cleanPhone() {
  RawData raw;
  raw.Root = Dictionary{{"ActivationState", "Activated"}, {"BrickState", false}};
  // IsAssociated false makes Activation Lock pass. setNVRAM removes this domain so that NVRAM is
  // read instead.
  raw.Domains["com.apple.fmip"] = Dictionary{{"IsAssociated", false}};
  raw.Domains["com.apple.mobile.chaperone"] = Dictionary{{"DeviceIsChaperoned", false}};
  // An empty MCInfo means profiles were read, none are installed, and there is neither a cloud
  // configuration nor a cloud error. cloud and cloudFails need it to be set.
  raw.MC = services::MCInfo{};
  // One ordinary app and AFC2 false: both jailbreak sources were read and show nothing.
  raw.Apps = {{"com.apple.mobilesafari", "Safari", "18.3", "System", 0}};
  raw.AFC2 = false;
  return raw;
}

// Runs only the security step. The checks come back in the order the step adds them.
std::vector<Check> securityChecks(const RawData& raw, std::string_view lang = "en") {
  analysis a = newAnalysis(raw, Time{}, lang);
  a.security();
  return a.r.Checks;
}

// Returns the first check with the title, or null; the pointer is valid only while checks lives.
const Check* find(const std::vector<Check>& checks, std::string_view title) {
  for (const Check& c : checks) {
    if (c.Title == title) return &c;
  }
  return nullptr;
}

// Builds a profile from the four fields the checks read.
services::Profile profile(std::string id, std::string name, std::string org, bool mdm) {
  services::Profile p;
  p.Identifier = std::move(id);
  p.DisplayName = std::move(name);
  p.Organization = std::move(org);
  p.IsMDM = mdm;
  return p;
}

// One graded outcome: the fixture's change to a clean phone, and the check
// it must produce (absent: no check with that title).
struct Case {
  // Shown with the title in each failure's trace.
  const char* name;
  // Applied to a fresh clean phone before grading.
  std::function<void(RawData&)> change;
  const char* title;
  // False means the step must add no check with this title; the fields below are then unused.
  bool present = true;
  Status status = Status::Unknown;
  // Value and detail are compared exactly, so an empty string here means the check's text must be
  // empty.
  std::string value;
  std::string detail;
};

const std::string kOnDetail =
    "Before the sale the seller must sign out of their Apple Account and turn off Find My, or the phone cannot be "
    "activated after an erase";
// The detail of an MDM profile finding. When the cloud configuration is unread, kCloudUnreadNote
// follows after ". ".
const std::string kMDMProfileDetail =
    "An MDM profile is installed: the device is managed remotely, and its manager can see and restrict it";
const std::string kEnrolledDetail =
    "An organization enrolled the device through Apple Business Manager: after an erase, activation forces it into "
    "their management";
const std::string kCloudUnreadNote =
    "The cloud configuration could not be read to look for an enrollment by an organization";

// Drops the fmip domain so that Activation Lock falls back to the NVRAM values.
void setNVRAM(RawData& raw, Dictionary nvram) {
  raw.Domains.erase("com.apple.fmip");
  raw.Root["NonVolatileRAM"] = std::move(nvram);
}

// Both helpers dereference raw.MC, so they must not follow r.MC.reset() in a case.
void cloud(RawData& raw, Dictionary config) { raw.MC->Cloud = std::move(config); }
void cloudFails(RawData& raw) { raw.MC->CloudErr = base::Error("GetCloudConfiguration: EOF"); }

std::vector<Case> cases() {
  // The cases are grouped by check. Within each group, the order only affects the sequence of
  // trace output.
  return {
      // Activation.
      {"activation not read", [](RawData& r) { r.Root.erase("ActivationState"); }, "Activation", true, Status::Unknown},
      {"activated", [](RawData&) {}, "Activation", true, Status::Pass, "Activated"},
      {"unactivated", [](RawData& r) { r.Root["ActivationState"] = "Unactivated"; }, "Activation", true, Status::Info,
       "Not activated", "Not activated yet (new, or just erased)"},
      {"factory activated", [](RawData& r) { r.Root["ActivationState"] = "FactoryActivated"; }, "Activation", true,
       Status::Warn, "Factory activated", "FactoryActivated: a factory or test activation, not a user's"},
      {"activated in lower case is unusual", [](RawData& r) { r.Root["ActivationState"] = "activated"; }, "Activation",
       true, Status::Warn, "activated", "An unusual activation state"},

      // Activation Lock.
      {"fmip on", [](RawData& r) { r.Domains["com.apple.fmip"]["IsAssociated"] = true; }, "Activation Lock", true,
       Status::Warn, "On", kOnDetail},
      {"fmip off", [](RawData&) {}, "Activation Lock", true, Status::Pass, "Off", ""},
      {"nothing reported", [](RawData& r) { r.Domains.erase("com.apple.fmip"); }, "Activation Lock", true,
       Status::Unknown, "", "The device does not report it; check in Settings > [your name] > Find My"},
      {"NVRAM yes in lower case",
       [](RawData& r) {
         // Lower-case yes counts as on. The empty boot-args beside it adds no Boot arguments
         // check.
         setNVRAM(r, {{"fm-activation-locked", bytes("yes")}, {"boot-args", bytes("")}});
       },
       "Activation Lock", true, Status::Warn, "On", "NVRAM fm-activation-locked = yes. " + kOnDetail},
      {"NVRAM YES with a trailing zero byte and the account",
       [](RawData& r) {
         // The trailing zero byte is dropped before the value is compared and shown, and the
         // masked account is added to the detail.
         setNVRAM(r, {{"fm-activation-locked", bytes(std::string("YES\0", 4))},
                      {"fm-account-masked", bytes("j*****@icloud.com")}});
       },
       "Activation Lock", true, Status::Warn, "On",
       "NVRAM fm-activation-locked = YES, account j*****@icloud.com. " + kOnDetail},
      {"NVRAM NO",
       [](RawData& r) {
         setNVRAM(r, {{"fm-activation-locked", bytes("NO")}});
       },
       "Activation Lock", true, Status::Pass, "Off", "NVRAM fm-activation-locked = NO"},
      {"IsAssociated of the wrong kind falls through to NVRAM",
       [](RawData& r) {
         setNVRAM(r, {{"fm-activation-locked", bytes("YES")}});
         // A string IsAssociated is of the wrong kind, so it is passed over and NVRAM decides.
         r.Domains["com.apple.fmip"] = Dictionary{{"IsAssociated", "true"}};
       },
       "Activation Lock", true, Status::Warn, "On", "NVRAM fm-activation-locked = YES. " + kOnDetail},
      {"blank NVRAM value is not reported",
       [](RawData& r) {
         // A value of spaces only counts as not reported.
         setNVRAM(r, {{"fm-activation-locked", bytes("  ")}});
       },
       "Activation Lock", true, Status::Unknown, "",
       "The device does not report it; check in Settings > [your name] > Find My"},

      // Supervision.
      {"chaperoned", [](RawData& r) { r.Domains["com.apple.mobile.chaperone"]["DeviceIsChaperoned"] = true; },
       "Supervision", true, Status::Warn, "Supervised", "The device is supervised, as company and school devices are"},
      {"not chaperoned", [](RawData&) {}, "Supervision", true, Status::Pass, "Not supervised", ""},
      {"cloud says supervised over a false chaperone",
       [](RawData& r) {
         // A cloud IsSupervised of true makes the phone supervised, even with a false chaperone
         // flag.
         cloud(r, {{"IsSupervised", true}});
       },
       "Supervision", true, Status::Warn, "Supervised", "The device is supervised, as company and school devices are"},
      {"cloud false never clears a true chaperone",
       [](RawData& r) {
         r.Domains["com.apple.mobile.chaperone"]["DeviceIsChaperoned"] = true;
         // A true chaperone flag stays supervised, even though the cloud says false.
         cloud(r, {{"IsSupervised", false}});
       },
       "Supervision", true, Status::Warn, "Supervised", "The device is supervised, as company and school devices are"},
      {"cloud false stands in for an unread chaperone",
       [](RawData& r) {
         r.Domains.erase("com.apple.mobile.chaperone");
         // With the chaperone domain missing, the cloud's false is used in its place and the check
         // passes.
         cloud(r, {{"IsSupervised", false}});
       },
       "Supervision", true, Status::Pass, "Not supervised", ""},
      {"neither read, no cloud configuration sent", [](RawData& r) { r.Domains.erase("com.apple.mobile.chaperone"); },
       "Supervision", true, Status::Unknown, "", ""},
      {"not chaperoned, cloud configuration unread", cloudFails, "Supervision", true, Status::Unknown, "",
       "The device reports no supervision, but the cloud configuration, which can show one, could not be read"},
      {"chaperoned, cloud configuration unread",
       [](RawData& r) {
         r.Domains["com.apple.mobile.chaperone"]["DeviceIsChaperoned"] = true;
         // A true chaperone flag is enough on its own, even with the cloud configuration unread.
         cloudFails(r);
       },
       "Supervision", true, Status::Warn, "Supervised", "The device is supervised, as company and school devices are"},
      {"neither read, cloud configuration unread",
       [](RawData& r) {
         r.Domains.erase("com.apple.mobile.chaperone");
         cloudFails(r);
       },
       "Supervision", true, Status::Unknown, "",
       "The device does not report it, and the cloud configuration could not be read"},
      {"neither read, profiles unread",
       [](RawData& r) {
         r.Domains.erase("com.apple.mobile.chaperone");
         // With no profile info at all, the cloud configuration is unread too, giving the same
         // detail as a cloud error.
         r.MC.reset();
       },
       "Supervision", true, Status::Unknown, "",
       "The device does not report it, and the cloud configuration could not be read"},

      // Remote management.
      {"profiles unread", [](RawData& r) { r.MC.reset(); }, "Remote management (MDM)", true, Status::Unknown, "",
       "The configuration profiles could not be read"},
      {"nothing found", [](RawData&) {}, "Remote management (MDM)", true, Status::Pass, "None found", ""},
      {"enrolled with an organisation",
       [](RawData& r) {
         // A non-empty organization name marks an enrolment, and the name is appended after a
         // middle dot.
         cloud(r, {{"OrganizationName", "Northwind Retail"}, {"IsSupervised", true}});
       },
       "Remote management (MDM)", true, Status::Fail, "In Automated Device Enrollment (DEP / ABM) · Northwind Retail",
       kEnrolledDetail},
      {"enrolled by IsMandatory alone",
       [](RawData& r) {
         // IsMandatory true alone marks an enrolment, with no organization after the value.
         cloud(r, {{"IsMandatory", true}});
       },
       "Remote management (MDM)", true, Status::Fail, "In Automated Device Enrollment (DEP / ABM)", kEnrolledDetail},
      {"enrolled by a configuration URL",
       [](RawData& r) {
         cloud(r, {{"ConfigurationURL", "https://mdm.example.com/enroll"}});
       },
       "Remote management (MDM)", true, Status::Fail, "In Automated Device Enrollment (DEP / ABM)", kEnrolledDetail},
      {"enrolled by IsMDMUnremovable",
       [](RawData& r) {
         cloud(r, {{"IsMDMUnremovable", true}});
       },
       "Remote management (MDM)", true, Status::Fail, "In Automated Device Enrollment (DEP / ABM)", kEnrolledDetail},
      {"a cloud configuration that enrols nobody",
       [](RawData& r) {
         // None of these marks an enrolment: IsMandatory false, an empty name, and an integer
         // IsMDMUnremovable where a true boolean would count. CloudConfigurationUIComplete alone
         // does not count either.
         cloud(r, {{"IsMandatory", false},
                   {"OrganizationName", ""},
                   {"IsMDMUnremovable", int64_t{1}},
                   {"CloudConfigurationUIComplete", true}});
       },
       "Remote management (MDM)", true, Status::Pass, "None found", ""},
      {"MDM profile without enrolment",
       [](RawData& r) {
         // The MDM profile is found behind a non-MDM one, and its name and organization are joined
         // with a middle dot.
         r.MC->Profiles = {profile("com.corp.wifi", "Office Wi-Fi", "", false),
                           profile("com.corp.mdm", "Corp Management", "Corp", true)};
       },
       "Remote management (MDM)", true, Status::Warn, "Management profile installed: Corp Management · Corp",
       kMDMProfileDetail},
      {"MDM profile with the cloud configuration unread",
       [](RawData& r) {
         r.MC->Profiles = {profile("com.corp.mdm", "Corp Management", "", true)};
         // The MDM finding stands, with the unread-cloud note appended. With no organization, only
         // the name shows.
         cloudFails(r);
       },
       "Remote management (MDM)", true, Status::Warn, "Management profile installed: Corp Management",
       kMDMProfileDetail + ". " + kCloudUnreadNote},
      // An erased phone enrolled only through the cloud configuration, which
      // could not be read: never "None found".
      {"no MDM profile, cloud configuration unread",
       [](RawData& r) {
         // The phone is not activated, as an erased one is. The unread cloud configuration turns
         // "None found" into an incomplete check.
         r.Root["ActivationState"] = "Unactivated";
         cloudFails(r);
       },
       "Remote management (MDM)", true, Status::Unknown, "None found (check incomplete)",
       "No management profile is installed, but the cloud configuration could not be read to look for an enrollment "
       "by an organization"},

      // Configuration profiles.
      {"no profiles", [](RawData&) {}, "Configuration profiles", true, Status::Pass, "None", ""},
      {"two profiles, one without a name",
       [](RawData& r) {
         // A profile without a display name is listed by its identifier; the count uses the plural
         // form.
         r.MC->Profiles = {profile("com.corp.mdm", "Corp Management", "Corp", true),
                           profile("com.corp.vpn", "", "", false)};
       },
       "Configuration profiles", true, Status::Info, "2 profiles", "Corp Management, com.corp.vpn"},
      {"one profile", [](RawData& r) { r.MC->Profiles = {profile("com.corp.wifi", "Office Wi-Fi", "", false)}; },
       "Configuration profiles", true, Status::Info, "1 profile", "Office Wi-Fi"},
      {"no profiles check when unread", [](RawData& r) { r.MC.reset(); }, "Configuration profiles", false},

      // Jailbreak: the table of evidence.
      {"nothing found", [](RawData&) {}, "Jailbreak", true, Status::Pass, "None found",
       "No jailbreak apps and no afc2 service (a jailbreak that leaves no trace cannot be ruled out)"},
      {"afc2 present", [](RawData& r) { r.AFC2 = true; }, "Jailbreak", true, Status::Fail, "Signs of a jailbreak",
       "The afc2 service is present (only a jailbreak registers it)"},
      {"afc2 and an app",
       [](RawData& r) {
         // The afc2 text and the tool list are joined with ". ".
         r.AFC2 = true;
         r.Apps.push_back({"com.saurik.Cydia", "Cydia", "1.1.36", "System", 0});
       },
       "Jailbreak", true, Status::Fail, "Signs of a jailbreak",
       "The afc2 service is present (only a jailbreak registers it). Installed: Cydia"},
      {"app list failed, afc2 not probed",
       [](RawData& r) {
         // With neither source read, the check is Unknown with an empty value.
         r.Apps.clear();
         r.AppsErr = base::Error("EOF");
         r.AFC2.reset();
       },
       "Jailbreak", true, Status::Unknown, "", "Could not read the app list or check the afc2 service"},
      {"app list failed, afc2 absent",
       [](RawData& r) {
         r.Apps.clear();
         r.AppsErr = base::Error("EOF");
       },
       "Jailbreak", true, Status::Unknown, "None found (check incomplete)",
       "No afc2 service, but the app list could not be read to look for jailbreak apps"},
      {"app list read, afc2 not probed", [](RawData& r) { r.AFC2.reset(); }, "Jailbreak", true, Status::Unknown,
       "None found (check incomplete)", "No jailbreak apps in the app list, but the afc2 service could not be checked"},
      {"a tool in a list cut short still counts",
       [](RawData& r) {
         // A tool found in a partial list is evidence on its own: the check fails even with the
         // list cut and afc2 not probed.
         r.Apps.push_back({"com.opa334.TrollStore", "TrollStore", "2.0.12", "User", 0});
         r.AppsErr = base::Error("EOF");
         r.AFC2.reset();
       },
       "Jailbreak", true, Status::Fail, "Signs of a jailbreak", "Installed: TrollStore"},
      {"bundle identifiers match with their letter case",
       [](RawData& r) {
         // Matching uses the exact bundle id, so the lower-case cydia does not match and the phone
         // passes.
         r.Apps.push_back({"com.saurik.cydia", "Cydia", "1.1.36", "System", 0});
       },
       "Jailbreak", true, Status::Pass, "None found",
       "No jailbreak apps and no afc2 service (a jailbreak that leaves no trace cannot be ruled out)"},

      // System flags: each only when its condition holds.
      {"Developer Mode on",
       [](RawData& r) {
         // A true DeveloperModeStatus adds an informational check; false adds none.
         r.Domains["com.apple.security.mac.amfi"] = Dictionary{{"DeveloperModeStatus", true}};
       },
       "Developer Mode", true, Status::Info, "On", "Settings > Privacy & Security > Developer Mode is on"},
      {"Developer Mode off",
       [](RawData& r) {
         r.Domains["com.apple.security.mac.amfi"] = Dictionary{{"DeveloperModeStatus", false}};
       },
       "Developer Mode", false},
      // Every phone that is not activated reports BrickState (an erased phone
      // for sale too): only beside "Activated" is it a warning.
      {"BrickState true on an activated phone", [](RawData& r) { r.Root["BrickState"] = true; }, "Lock state", true,
       Status::Warn, "Locked",
       "BrickState = true although the device reports itself activated: a phone in normal use does not report both"},
      {"BrickState true on an erased phone",
       [](RawData& r) {
         // BrickState beside any state other than Activated is only informational.
         r.Root["BrickState"] = true;
         r.Root["ActivationState"] = "Unactivated";
       },
       "Lock state", true, Status::Info, "Locked until activated",
       "BrickState = true, as on every iPhone that is not activated yet (new or erased); activation ends it"},
      {"BrickState true, activation not read",
       [](RawData& r) {
         r.Root["BrickState"] = true;
         // With the activation state unread, BrickState is read as on a phone that is not
         // activated.
         r.Root.erase("ActivationState");
       },
       "Lock state", true, Status::Info, "Locked until activated",
       "BrickState = true, as on every iPhone that is not activated yet (new or erased); activation ends it"},
      {"BrickState false", [](RawData&) {}, "Lock state", false},
      {"boot-args set",
       [](RawData& r) {
         // The trailing zero byte is stripped from the shown value.
         setNVRAM(r, {{"boot-args", bytes(std::string("-v serial=3\0", 12))}});
       },
       "Boot arguments", true, Status::Warn, "-v serial=3",
       "boot-args are set in NVRAM, which are empty on retail units: the device may have been jailbroken, "
       "downgraded or debugged"},
      {"boot-args only spaces",
       [](RawData& r) {
         // Boot arguments of spaces alone, like an empty value, add no check.
         setNVRAM(r, {{"boot-args", bytes("   ")}});
       },
       "Boot arguments", false},
      {"boot-args empty",
       [](RawData& r) {
         setNVRAM(r, {{"boot-args", bytes("")}});
       },
       "Boot arguments", false},
  };
}

// For every case a fresh clean phone gets the change, then the named check is looked up. An absent
// case must produce no such check. A present one must match status, value and detail exactly, and
// sit in the Security category with a check-prefixed title key.
TEST(SecurityTest, GradesEachCheckAsItsRulesSay) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(std::string(c.title) + ": " + c.name);
    RawData raw = cleanPhone();
    c.change(raw);
    const std::vector<Check> checks = securityChecks(raw);
    const Check* check = find(checks, c.title);
    if (!c.present) {
      EXPECT_EQ(check, nullptr);
      continue;
    }
    ASSERT_NE(check, nullptr);
    // Compared as strings so that a failure prints the status names.
    EXPECT_EQ(StatusString(check->Status), StatusString(c.status));
    EXPECT_EQ(check->Value, c.value);
    EXPECT_EQ(check->Detail, c.detail);
    EXPECT_EQ(check->Category, "Security");
    EXPECT_EQ(check->CategoryKey, "categorySecurity");
    EXPECT_TRUE(check->TitleKey.starts_with("check")) << check->TitleKey;
  }
}

// Every check of the step comes out, somewhere in the table above, with
// every status its rules give it.
TEST(SecurityTest, EveryTitleWithEachOfItsStatuses) {
  // The statuses each check can take. Configuration profiles has no Unknown because unread
  // profiles drop that check.
  const std::map<std::string, std::set<Status>> expected = {
      {"Activation", {Status::Unknown, Status::Pass, Status::Info, Status::Warn}},
      {"Activation Lock", {Status::Unknown, Status::Pass, Status::Warn}},
      {"Supervision", {Status::Unknown, Status::Pass, Status::Warn}},
      {"Remote management (MDM)", {Status::Unknown, Status::Pass, Status::Warn, Status::Fail}},
      {"Configuration profiles", {Status::Pass, Status::Info}},
      {"Jailbreak", {Status::Unknown, Status::Pass, Status::Fail}},
      {"Developer Mode", {Status::Info}},
      {"Lock state", {Status::Warn, Status::Info}},
      {"Boot arguments", {Status::Warn}},
  };
  // Every check of every case is gathered, not only the one each case names. The exact match fails
  // both when a case is lost and when the step gives a status not listed here.
  std::map<std::string, std::set<Status>> seen;
  for (const Case& c : cases()) {
    RawData raw = cleanPhone();
    c.change(raw);
    for (const Check& check : securityChecks(raw)) seen[check.Title].insert(check.Status);
  }
  EXPECT_EQ(seen, expected);
}

TEST(SecurityTest, ChecksComeInTheirFixedOrder) {
  RawData raw = cleanPhone();
  // All three optional checks are switched on so that the full order shows. NonVolatileRAM is set
  // without dropping fmip, so Activation Lock still reads the fmip domain.
  raw.Root["BrickState"] = true;
  raw.Root["NonVolatileRAM"] = Dictionary{{"boot-args", bytes("-v")}};
  raw.Domains["com.apple.security.mac.amfi"] = Dictionary{{"DeveloperModeStatus", true}};
  std::vector<std::string> titles;
  for (const Check& c : securityChecks(raw)) titles.push_back(c.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Activation", "Activation Lock", "Supervision", "Remote management (MDM)",
                                              "Configuration profiles", "Jailbreak", "Developer Mode", "Lock state",
                                              "Boot arguments"}));
}

TEST(SecurityTest, ReportListsTheProfilesInTheirOrder) {
  RawData raw = cleanPhone();
  raw.MC->Profiles = {profile("com.corp.wifi", "Office Wi-Fi", "Corp", false),
                      profile("com.corp.mdm", "Corp Management", "Corp", true)};
  // a.r.Profiles keeps the input order and each profile's IsMDM flag.
  analysis a = newAnalysis(raw, Time{}, "en");
  a.security();
  EXPECT_EQ(a.r.Profiles, (std::vector<ProfileEntry>{{"com.corp.wifi", "Office Wi-Fi", "Corp", false},
                                                     {"com.corp.mdm", "Corp Management", "Corp", true}}));
}

// The tool table, written out again so that a slip in the code's copy shows.
TEST(JailbreakTest, EveryKnownToolIsFound) {
  // Each bundle id with the tool name the report must give for it; two ids map to Sileo.
  const std::vector<std::pair<std::string, std::string>> tools = {
      {"com.saurik.Cydia", "Cydia"},           {"org.coolstar.SileoStore", "Sileo"},
      {"org.coolstar.sileo", "Sileo"},         {"xyz.willy.Zebra", "Zebra"},
      {"me.apptapp.installer", "Installer"},   {"com.opa334.TrollStore", "TrollStore"},
      {"com.opa334.Dopamine", "Dopamine"},     {"com.tigisoftware.Filza", "Filza"},
      {"science.xnu.undecimus", "unc0ver"},    {"com.electrateam.chimera", "Chimera"},
      {"org.coolstar.electra1141", "Electra"}, {"org.coolstar.odyssey", "Odyssey"},
      {"kjc.loader", "checkra1n Loader"},      {"com.samiiau.loader", "palera1n Loader"},
  };
  for (const auto& [id, tool] : tools) {
    SCOPED_TRACE(id);
    RawData raw = cleanPhone();
    // The app's own name is not used: the detail and the note name the tool from the table.
    raw.Apps.push_back({id, "App name", "1.0", "User", 0});
    analysis a = newAnalysis(raw, Time{}, "en");
    a.jailbreak();
    // Only the jailbreak step runs, so its check is the only one.
    ASSERT_EQ(a.r.Checks.size(), 1u);
    EXPECT_EQ(a.r.Checks[0].Status, Status::Fail);
    EXPECT_EQ(a.r.Checks[0].Detail, "Installed: " + tool);
    EXPECT_EQ(
        a.r.Apps,
        (std::vector<AppEntry>{{id, "App name", "1.0", "User", "Jailbreak / system modification tool: " + tool}}));
    // AppCount counts every app, Safari from the clean phone plus the tool, while Apps lists only
    // the tool.
    EXPECT_EQ(a.r.AppCount, 2);
  }
}

TEST(JailbreakTest, AToolUnderTwoIdentifiersIsCountedTwice) {
  RawData raw = cleanPhone();
  // Two ids of one tool, with a non-tool app between them.
  raw.Apps.push_back({"org.coolstar.SileoStore", "Sileo", "2.5.1", "User", 0});
  raw.Apps.push_back({"com.apple.camera", "Camera", "18.3", "System", 0});
  raw.Apps.push_back({"org.coolstar.sileo", "Sileo", "2.3", "User", 0});
  analysis a = newAnalysis(raw, Time{}, "en");
  a.jailbreak();
  ASSERT_EQ(a.r.Checks.size(), 1u);
  EXPECT_EQ(a.r.Checks[0].Status, Status::Fail);
  // Each matching app adds its tool name, so Sileo appears twice.
  EXPECT_EQ(a.r.Checks[0].Detail, "Installed: Sileo, Sileo");
  ASSERT_EQ(a.r.Apps.size(), 2u);
  EXPECT_EQ(a.r.Apps[0].BundleID, "org.coolstar.SileoStore");
  // Apps keeps list order and leaves out the camera, while AppCount counts all four apps.
  EXPECT_EQ(a.r.Apps[1].BundleID, "org.coolstar.sileo");
  EXPECT_EQ(a.r.AppCount, 4);
}

// Every text of the step exists in every catalogue language: the same
// grades, translated titles, and no message key (what a missing message
// formats as) or unfilled placeholder in the report.
TEST(SecurityTest, TextsInEveryLanguage) {
  // A lowerCamelCase word such as checkJailbreak, which is what an unresolved message key looks
  // like. regex_match needs the whole text to be one such word.
  const std::regex key("[a-z]+[A-Z][A-Za-z0-9]*");
  for (const Case& c : cases()) {
    RawData raw = cleanPhone();
    c.change(raw);
    // The English run is the reference for each other language.
    const std::vector<Check> english = securityChecks(raw, "en");
    for (const char* lang : {"de", "zh-Hans"}) {
      SCOPED_TRACE(std::string(lang) + ": " + c.name);
      const std::vector<Check> checks = securityChecks(raw, lang);
      // Every language gives the same number of checks, compared position by position below.
      ASSERT_EQ(checks.size(), english.size());
      for (size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].Status, english[i].Status);
        // The category must differ from the English one, which shows that it was translated.
        EXPECT_NE(checks[i].Category, english[i].Category);
        for (const std::string& text : {checks[i].Category, checks[i].Title, checks[i].Value, checks[i].Detail}) {
          // A left brace means a placeholder was left unfilled.
          EXPECT_EQ(text.find('{'), std::string::npos) << text;
          EXPECT_FALSE(std::regex_match(text, key)) << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace inspect
