// The shipped phones' service data: it must load, build and say what each
// phone's story needs the inspection to find.
#include <gtest/gtest.h>

#include <regex>

#include "profile.h"
#include "services/afc_files.h"
#include "services/analytics_log.h"
#include "services/ioregistry.h"
#include "services/syscfg_block.h"
#include "syscfg/syscfg.h"

namespace devicesim {
namespace {

using plistx::Dictionary;

Dictionary load(const std::string& name) {
  // A load failure is recorded, and an empty dictionary returns so callers can stop on
  // ASSERT_FALSE(empty()).
  auto profile = LoadProfile(ShippedProfilesDir() + "/" + name);
  EXPECT_TRUE(profile.ok()) << name << ": " << (profile.ok() ? "" : profile.error().Text());
  return profile.ok() ? profile->dict : Dictionary{};
}

// Missing or non-string values read as "".
std::string text(const plistx::Value* v) { return plistx::String(v).value_or(""); }

std::string lockdown(const Dictionary& profile, std::string_view key) {
  return text(plistx::Path(profile, {"Lockdown", "Root", key}));
}

// Dereferences the profile's IORegistry dictionary, so it must exist in every profile this is
// called with.
std::optional<Dictionary> ioreg(const Dictionary& profile, IORegistryQuery query) {
  return LookUpIORegistry(*plistx::Dict(plistx::Get(profile, "IORegistry")), query);
}

syscfg::Entries sysCfg(const Dictionary& profile) {
  // The block is built from the SysCfg dictionary and parsed back. A failure at either step is
  // recorded, and an empty entry set is returned.
  auto block = BuildSysCfgBlock(*plistx::Dict(plistx::Get(profile, "SysCfg")));
  EXPECT_TRUE(block.ok());
  auto entries = syscfg::Parse(block.ok() ? *block : plistx::Data{});
  EXPECT_TRUE(entries.ok());
  return entries.ok() ? *entries : syscfg::Entries{};
}

// A missing tag or a non-text entry gives "", so comparisons fail visibly instead of throwing.
std::string factoryText(const syscfg::Entries& entries, const std::string& tag) {
  auto found = entries.find(tag);
  return found == entries.end() ? "" : syscfg::Text(found->second).value_or("");
}

struct Log {
  std::string path;
  std::map<std::string, int64_t> values;
};

// The analytics logs after the mover ran, newest first.
std::vector<Log> analyticsLogs(const Dictionary& profile) {
  // true builds the tree as it looks after the mover, with pending reports visible.
  auto tree = AFCFileTree::Build(*plistx::Dict(plistx::Get(profile, "CrashReports")), true);
  EXPECT_TRUE(tree.ok());
  // Stricter than a log reader's scan: the name must be quoted and followed directly by ':' and
  // the number.
  static const std::regex entry(R"re("last_value_([A-Za-z0-9_]+)":(-?\d+))re");
  std::vector<Log> logs;
  for (const std::string dir : {"/", "/Retired"}) {
    const AFCNode* node = tree->Find(dir);
    if (!node) continue;
    for (const auto& name : node->children) {
      // Only names containing Analytics or log-aggregated count as analytics logs.
      if (name.find("Analytics") == std::string::npos && name.find("log-aggregated") == std::string::npos) continue;
      const AFCNode* file = tree->Find(dir + "/" + name);
      std::string bytes(file->bytes->begin(), file->bytes->end());
      Log log{dir + "/" + name, {}};
      for (std::sregex_iterator it(bytes.begin(), bytes.end(), entry), end; it != end; ++it) {
        log.values[(*it)[1]] = std::stoll((*it)[2]);
      }
      logs.push_back(log);
    }
  }
  auto date = [](const Log& l) { return DateInLogName(l.path).value_or(0); };
  // Newest first by the date in the name; names without a date count as 0 and sort last.
  std::sort(logs.begin(), logs.end(), [&](const Log& a, const Log& b) { return date(a) > date(b); });
  return logs;
}

TEST(ShippedProfilesTest, EveryPhoneServesABatteryAndItsParts) {
  // Each shipped phone is checked the same way, and SCOPED_TRACE names the failing one.
  for (const char* name :
       {"clean-iphone15", "repaired-iphone8", "demo-unit", "untrusted-iphone13", "locked-iphone", "wifi-iphone"}) {
    SCOPED_TRACE(name);
    Dictionary profile = load(name);
    ASSERT_FALSE(profile.empty());
    auto battery = ioreg(profile, {"", "", "IOPMPowerSource"});
    // Some phones expose the battery only by name, not by superclass.
    if (!battery) battery = ioreg(profile, {"", "AppleSmartBattery", ""});
    ASSERT_TRUE(battery);
    EXPECT_NE(plistx::Dict(plistx::Get(*battery, "BatteryData")), nullptr);
    EXPECT_GT(plistx::Int(plistx::Get(*battery, "DesignCapacity")), 1000);
    // The registry capacity must match what the battery domain reports.
    EXPECT_EQ(plistx::Int(plistx::Get(*battery, "CurrentCapacity")),
              plistx::Int(plistx::Path(profile,
                                       {"Lockdown", "Domains", "com.apple.mobile.battery", "BatteryCurrentCapacity"})));
    EXPECT_NE(plistx::Path(profile, {"DiagnosticsAll", "GasGauge", "CycleCount"}), nullptr);
    auto platform = ioreg(profile, {"", "", "IOPlatformExpertDevice"});
    ASSERT_TRUE(platform);
    EXPECT_EQ(text(plistx::Get(*platform, "mlb-serial-number")), lockdown(profile, "MLBSerialNumber"));
    EXPECT_TRUE(ioreg(profile, {"", "product", ""}));
    EXPECT_TRUE(ioreg(profile, {"", "", "AppleMultitouchDevice"}));
    // Fails only when there are no logs and the phone is not demo-unit, which alone may have none.
    EXPECT_FALSE(analyticsLogs(profile).empty() && std::string(name) != "demo-unit");
    const auto* apps = plistx::Get(profile, "Apps");
    ASSERT_TRUE(apps && apps->AsArray());
    EXPECT_GT(apps->AsArray()->size(), 6u);
  }
}

TEST(ShippedProfilesTest, CleanPhoneRefusesGestaltAndFindsItsBatteryByName) {
  Dictionary profile = load("clean-iphone15");
  EXPECT_TRUE(plistx::Bool(plistx::Get(profile, "MobileGestaltDeprecated")));
  // This phone's battery must not match the superclass query, only the name.
  EXPECT_FALSE(ioreg(profile, {"", "", "IOPMPowerSource"}));
  EXPECT_TRUE(ioreg(profile, {"", "AppleSmartBattery", ""}));
  EXPECT_EQ(*plistx::Get(profile, "CloudConfiguration"), plistx::Value(Dictionary{}));
  auto logs = analyticsLogs(profile);
  ASSERT_FALSE(logs.empty());
  // The newest log holds the cycle count this phone's story needs.
  EXPECT_EQ(logs.front().values.at("CycleCount"), 86);
}

TEST(ShippedProfilesTest, RepairedPhoneShowsItsNewBatteryAndDisplay) {
  Dictionary profile = load("repaired-iphone8");
  auto entries = sysCfg(profile);
  EXPECT_EQ(factoryText(entries, "SrNm"), lockdown(profile, "SerialNumber"));
  // Model and region are compared as one concatenation.
  EXPECT_EQ(factoryText(entries, "Mod#") + factoryText(entries, "Regn"),
            lockdown(profile, "ModelNumber") + lockdown(profile, "RegionInfo"));
  auto battery = ioreg(profile, {"", "", "IOPMPowerSource"});
  ASSERT_TRUE(battery);
  std::string serial = text(plistx::Get(*battery, "Serial"));
  EXPECT_NE(factoryText(entries, "Batt"), serial);
  // The character at index 3 of the battery serial must be "3".
  EXPECT_EQ(serial.substr(3, 1), "3") << "made in 2023, after the phone";
  auto display = ioreg(profile, {"", "", "AppleCLCD"});
  ASSERT_TRUE(display);
  std::string panel = text(plistx::Get(*display, "Panel_ID"));
  // Only the first 17 characters of the panel id are compared.
  EXPECT_NE(factoryText(entries, "LCM#").substr(0, 17), panel.substr(0, 17));
  EXPECT_EQ(entries.at("NSrN").size(), 20u);

  auto logs = analyticsLogs(profile);
  // The first log, newest first, that holds a CycleCount.
  auto withValues =
      std::find_if(logs.begin(), logs.end(), [](const Log& l) { return l.values.contains("CycleCount"); });
  ASSERT_NE(withValues, logs.end());
  EXPECT_NE(withValues, logs.begin()) << "newer logs without values come first";
  // The older log's count must exceed the current battery's.
  EXPECT_GT(withValues->values.at("CycleCount"), plistx::Int(plistx::Get(*battery, "CycleCount")));
  auto tree = AFCFileTree::Build(*plistx::Dict(plistx::Get(profile, "CrashReports")), false);
  ASSERT_TRUE(tree.ok());
  // Without the move, the newest log must still be 2 << 20 = 2097152 bytes.
  EXPECT_EQ(tree->Find(logs.front().path)->bytes->size(), 2u << 20);
}

TEST(ShippedProfilesTest, DemoUnitDisagreesAndIsManagedAndJailbroken) {
  Dictionary profile = load("demo-unit");
  auto entries = sysCfg(profile);
  EXPECT_EQ(factoryText(entries, "Mod#").substr(0, 1), "3");
  EXPECT_NE(factoryText(entries, "SrNm"), lockdown(profile, "SerialNumber"));
  EXPECT_NE(text(plistx::Path(profile, {"MobileGestalt", "SerialNumber"})), lockdown(profile, "SerialNumber"));
  std::set<std::string> ids;
  for (const auto& app : *plistx::Get(profile, "Apps")->AsArray()) {
    ids.insert(text(plistx::Get(*plistx::Dict(app), "CFBundleIdentifier")));
  }
  for (const char* tool : {"com.saurik.Cydia", "org.coolstar.SileoStore", "xyz.willy.Zebra"})
    EXPECT_TRUE(ids.contains(tool));
  bool mdm = false;
  // True when any profile is marked as an MDM profile.
  for (const auto& p : *plistx::Get(profile, "Profiles")->AsArray())
    mdm |= plistx::Bool(plistx::Get(*plistx::Dict(p), "IsMDMProfile"));
  EXPECT_TRUE(mdm);
  EXPECT_FALSE(text(plistx::Path(profile, {"CloudConfiguration", "OrganizationName"})).empty());
  EXPECT_TRUE(analyticsLogs(profile).empty());
  EXPECT_NE(plistx::Path(profile, {"Services", "com.apple.afc2"}), nullptr);
  // The second file tree must also build.
  ASSERT_TRUE(AFCFileTree::Build(*plistx::Dict(plistx::Get(profile, "AFC2")), true).ok());
}

TEST(ShippedProfilesTest, WifiPhoneHasSixteenNewestLogsWithoutBatteryValues) {
  auto logs = analyticsLogs(load("wifi-iphone"));
  // 16 newer logs without values, then one with them.
  ASSERT_EQ(logs.size(), 17u);
  for (size_t i = 0; i < 16; ++i) EXPECT_FALSE(logs[i].values.contains("CycleCount")) << logs[i].path;
  EXPECT_TRUE(logs[16].values.contains("CycleCount"));
}

}  // namespace
}  // namespace devicesim
