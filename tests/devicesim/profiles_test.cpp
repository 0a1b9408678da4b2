// The shipped phones: each loads, tells its story, and looks like a real
// iPhone to someone who knows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

#include "device_spec.h"
#include "host_peer.h"
#include "sim_fixture.h"
#include "usbmux/usbmux.h"

namespace devicesim::test {
namespace {

// The list is in sorted order, and the first test compares the loaded names to it exactly.
// LoadProfiles must therefore return this order, and a new profile file needs its name added in
// place.
const std::vector<std::string> kShipped = {"aftermarket-battery-iphone8", "clean-iphone15", "demo-unit",
                                           "donor-battery-iphone8", "dropped-iphonexs",
                                           "engraved-iphonese2-nobaseband", "erased-iphone14", "erased-iphonexs",
                                           "genuine-iphone13-ios173", "genuine-iphone15-ios18", "jailbroken-iphone13",
                                           "lockdown-battery-iphone8", "locked-iphone", "log-battery-iphone8",
                                           "new-battery-iphone13", "refurbished-iphone11pro-beta",
                                           "repaired-iphone11pro", "repaired-iphone8",
                                           "replacement-iphonexr-rewritten", "stuck-iphone8plus",
                                           "untrusted-iphone13", "wifi-iphone", "worn-battery-iphone8"};

std::vector<Profile> loadShipped() {
  auto profiles = LoadProfiles(ShippedProfilesDir());
  EXPECT_TRUE(profiles.ok()) << profiles.error().Text();
  // A load failure is recorded and yields no profiles, so loops over the result run zero times.
  return profiles.ok() ? std::move(*profiles) : std::vector<Profile>{};
}

// Returns the Lockdown sub-dictionary named by part. When it is missing or not a dictionary, it
// returns a static empty one, so the returned reference stays valid and callers need no null
// checks.
const plistx::Dictionary& lockdown(const Profile& p, std::string_view part) {
  static const plistx::Dictionary kEmpty;
  const auto* d = plistx::Dict(plistx::Path(p.dict, {"Lockdown", part}));
  return d ? *d : kEmpty;
}

std::string text(const plistx::Dictionary& d, std::string_view key) {
  // Missing or non-string values read as "".
  return plistx::String(plistx::Get(d, key)).value_or("");
}

// A root value, whether the phone tells it in the whole domain or by name.
const plistx::Value* rootValue(const Profile& p, std::string_view key) {
  // Root wins when a key is in both parts.
  if (const auto* v = plistx::Get(lockdown(p, "Root"), key)) return v;
  return plistx::Get(lockdown(p, "RootByKeyOnly"), key);
}

// Walks the digits from the right, doubling every second one and subtracting 9 from a doubled
// value over 9. The total must be a multiple of 10. For "59": 9 gives 9, then 5 doubles to 10 and
// becomes 1, so the sum is 10 and the string is valid. Callers pass strings already matched as
// digits.
bool luhn(const std::string& digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[digits.size() - 1 - i] - '0';
    if (i % 2 == 1 && (d *= 2) > 9) d -= 9;
    sum += d;
  }
  return sum % 10 == 0;
}

// regex_match requires the whole string to match, so the patterns carry no anchors. The regex is
// compiled on every call.
bool matches(const std::string& s, const char* pattern) { return std::regex_match(s, std::regex(pattern)); }

TEST(ProfilesTest, ShipsEachPhoneWithADistinctUDID) {
  std::vector<std::string> names;
  std::set<std::string> udids;
  for (const Profile& p : loadShipped()) {
    names.push_back(p.name);
    auto spec = ReadDeviceSpec(p.dict);
    ASSERT_TRUE(spec.ok()) << p.name << ": " << spec.error().Text();
    udids.insert(spec->udid);
  }
  EXPECT_EQ(names, kShipped);
  // A duplicate UDID would shrink the set below the number of shipped names.
  EXPECT_EQ(udids.size(), kShipped.size());
}

TEST(ProfilesTest, IdentitiesHaveRealFormats) {
  for (const Profile& p : loadShipped()) {
    // Every failure inside this iteration is tagged with the profile's name.
    SCOPED_TRACE(p.name);
    const plistx::Dictionary& root = lockdown(p, "Root");
    // A missing key reads as "" and fails its pattern.
    EXPECT_TRUE(matches(text(root, "ProductType"), R"(iPhone\d+,\d)"));
    EXPECT_TRUE(matches(text(root, "ProductVersion"), R"(1[6-8]\.\d+(\.\d+)?)"));
    EXPECT_TRUE(matches(text(root, "BuildVersion"), R"(2[0-2][A-H]\d{2,4}[a-z]?)"));
    EXPECT_TRUE(matches(text(root, "HardwareModel"), R"([DN]\d{2,3}g?AP)"));
    EXPECT_TRUE(matches(text(root, "HardwarePlatform"), R"(t8\d{3})"));
    EXPECT_TRUE(matches(text(root, "ModelNumber"), R"([MFNP3][A-Z0-9]{4})"));
    EXPECT_TRUE(matches(text(root, "RegionInfo"), R"([A-Z]{1,2}/A)"));
    EXPECT_TRUE(matches(text(root, "RegulatoryModelNumber"), R"(A\d{4})"));
    EXPECT_TRUE(matches(text(root, "SerialNumber"), R"([A-Z0-9]{10}|[A-Z0-9]{12})"));
    EXPECT_TRUE(matches(text(root, "MLBSerialNumber"), R"([A-Z0-9]{17})"));
    EXPECT_TRUE(matches(text(root, "FirmwareVersion"), R"(iBoot-\d+(\.\d+)+)"));
    EXPECT_FALSE(text(root, "DeviceName").empty());

    // The UDID is made from the chip: chip ID and ECID from A12 on, a SHA-1 before.
    const int64_t chip = plistx::Int(plistx::Get(root, "ChipID"));
    const int64_t ecid = plistx::Int(plistx::Get(root, "UniqueChipID"));
    char modern[32];
    // Upper-case hex, with the chip padded to 8 digits and the ECID to 16. For example, chip
    // 0x8030 and ECID 0x1A print as "00008030-000000000000001A".
    std::snprintf(modern, sizeof modern, "%08llX-%016llX", (long long)chip, (long long)ecid);
    const bool a12OrLater = chip >= 0x8020;
    if (a12OrLater) {
      EXPECT_EQ(text(root, "UniqueDeviceID"), modern);
    } else {
      EXPECT_TRUE(matches(text(root, "UniqueDeviceID"), "[0-9a-f]{40}"));
    }
    EXPECT_EQ(text(root, "CPUArchitecture"), a12OrLater ? "arm64e" : "arm64");

    // Addresses: lower-case colon form, one vendor prefix.
    const std::string wifi = text(root, "WiFiAddress");
    // The first 8 characters, three octets with their colons, are the prefix all three addresses
    // must share. WiFiAddress is in the loop too and matches itself.
    for (const char* key : {"WiFiAddress", "BluetoothAddress", "EthernetAddress"}) {
      const std::string address = text(root, key);
      EXPECT_TRUE(matches(address, "([0-9a-f]{2}:){5}[0-9a-f]{2}")) << key;
      EXPECT_EQ(address.substr(0, 8), wifi.substr(0, 8)) << key;
    }

    // IMEIs: 15 digits with a Luhn check digit; MEID is the IMEI without it. A phone
    // whose baseband is dead tells neither its IMEI nor the baseband's serial.
    if (rootValue(p, "BasebandVersion") == nullptr) {
      EXPECT_EQ(rootValue(p, "InternationalMobileEquipmentIdentity"), nullptr);
      EXPECT_EQ(rootValue(p, "BasebandSerialNumber"), nullptr);
    } else {
      const std::string imei = text(root, "InternationalMobileEquipmentIdentity");
      EXPECT_TRUE(matches(imei, R"(\d{15})"));
      // Luhn must hold for every phone with a baseband except the one profile named here, for
      // which it must fail.
      EXPECT_EQ(luhn(imei), p.name != "replacement-iphonexr-rewritten");  // an IMEI typed over by hand
      // The MEID is the first 14 of the 15 IMEI digits.
      EXPECT_EQ(text(root, "MobileEquipmentIdentifier"), imei.substr(0, 14));
      const std::string imei2 = text(root, "InternationalMobileEquipmentIdentity2");
      EXPECT_EQ(imei2.empty(), !a12OrLater);  // dual SIM from the XS on
      if (!imei2.empty()) {
        EXPECT_TRUE(luhn(imei2));
        // The two IMEIs share their first 8 digits.
        EXPECT_EQ(imei2.substr(0, 8), imei.substr(0, 8));
      }
      const auto* baseband = plistx::Get(root, "BasebandSerialNumber");
      ASSERT_TRUE(baseband && baseband->AsData());
      // The baseband serial is 12 bytes for chip IDs from 0x8030 upward and 4 bytes below.
      EXPECT_EQ(baseband->AsData()->size(), chip >= 0x8030 ? 12u : 4u);
    }

    // NVRAM variables are ASCII data; ProductionSOC is a boolean somewhere.
    const auto* nvram = plistx::Dict(rootValue(p, "NonVolatileRAM"));
    ASSERT_NE(nvram, nullptr);
    for (const auto& [name, value] : *nvram) EXPECT_TRUE(value.IsData()) << name;
    ASSERT_NE(rootValue(p, "ProductionSOC"), nullptr);
    EXPECT_TRUE(rootValue(p, "ProductionSOC")->IsBool());

    // Storage in decimal gigabytes, split into system and data.
    const auto* disk = plistx::Dict(plistx::Path(p.dict, {"Lockdown", "Domains", "com.apple.disk_usage"}));
    ASSERT_NE(disk, nullptr);
    const int64_t total = plistx::Int(plistx::Get(*disk, "TotalDiskCapacity"));
    // The total must be whole decimal gigabytes: 128000000000 leaves remainder 0, while 128 times
    // 2 to the 30th would not.
    EXPECT_EQ(total % 1000000000, 0);
    // System plus data may fall short of the total but must not exceed it.
    EXPECT_LE(plistx::Int(plistx::Get(*disk, "TotalSystemCapacity")) + plistx::Int(plistx::Get(*disk, "TotalDataCapacity")),
              total);
    EXPECT_LT(plistx::Int(plistx::Get(*disk, "AmountDataAvailable")), plistx::Int(plistx::Get(*disk, "TotalDataCapacity")));
  }
}

TEST(ProfilesTest, EachPhoneTellsItsStory) {
  std::map<std::string, Profile> byName;
  for (Profile& p : loadShipped()) byName[p.name] = std::move(p);
  // spec parses a named profile's device spec, and root reads a root value from either part.
  auto spec = [&](const std::string& name) { return *ReadDeviceSpec(byName[name].dict); };
  auto root = [&](const std::string& name, std::string_view key) { return rootValue(byName[name], key); };

  EXPECT_EQ(spec("clean-iphone15").pairing, PairingState::kTrusted);
  EXPECT_FALSE(spec("clean-iphone15").services.contains("com.apple.afc2"));
  EXPECT_EQ(plistx::String(root("clean-iphone15", "ProductType")), "iPhone15,4");

  EXPECT_EQ(plistx::String(root("repaired-iphone8", "ProductType")), "iPhone10,1");

  EXPECT_EQ(plistx::String(root("demo-unit", "ProductType")), "iPhone12,1");
  // The demo unit's model number must begin with "3".
  EXPECT_EQ(plistx::String(root("demo-unit", "ModelNumber")).value_or("").substr(0, 1), "3");
  EXPECT_TRUE(spec("demo-unit").services.contains("com.apple.afc2"));
  EXPECT_FALSE(plistx::Bool(root("demo-unit", "ProductionSOC")));
  const auto* bootArgs = plistx::Path(*root("demo-unit", "NonVolatileRAM"), {"boot-args"});
  EXPECT_FALSE(plistx::String(bootArgs).value_or("").empty());

  EXPECT_EQ(plistx::String(root("erased-iphone14", "ActivationState")), "Unactivated");
  EXPECT_TRUE(plistx::Bool(root("erased-iphone14", "BrickState")));
  // The erased phone has no fmip domain but does carry an organization name in its cloud
  // configuration.
  EXPECT_EQ(plistx::Path(byName["erased-iphone14"].dict, {"Lockdown", "Domains", "com.apple.fmip"}), nullptr);
  EXPECT_FALSE(plistx::String(plistx::Path(byName["erased-iphone14"].dict, {"CloudConfiguration", "OrganizationName"}))
                   .value_or("")
                   .empty());

  EXPECT_EQ(plistx::String(plistx::Path(*root("jailbroken-iphone13", "NonVolatileRAM"), {"fm-activation-locked"})),
            "yes");
  EXPECT_FALSE(spec("jailbroken-iphone13").services.contains("com.apple.afc2"));

  EXPECT_EQ(plistx::String(root("repaired-iphone11pro", "SIMStatus")), "kCTSIMSupportSIMStatusPINLocked");
  EXPECT_EQ(root("stuck-iphone8plus", "BasebandVersion"), nullptr);
  const auto* setupDone =
      plistx::Path(byName["stuck-iphone8plus"].dict, {"Lockdown", "Domains", "com.apple.PurpleBuddy", "SetupDone"});
  // SetupDone must be present and a boolean false, not merely missing.
  EXPECT_TRUE(setupDone && setupDone->IsBool() && !plistx::Bool(setupDone));
  EXPECT_TRUE(plistx::Bool(plistx::Get(byName["dropped-iphonexs"].dict, "MobileGestaltDeprecated")));

  EXPECT_EQ(plistx::String(root("untrusted-iphone13", "ProductType")), "iPhone14,5");
  EXPECT_EQ(spec("untrusted-iphone13").pairing, PairingState::kPending);
  // Pending with 2 is the case where two pairing attempts are answered pending before acceptance.
  EXPECT_EQ(spec("untrusted-iphone13").pairingTimes, 2);

  EXPECT_EQ(plistx::String(root("locked-iphone", "ProductType")), "iPhone14,2");
  EXPECT_EQ(spec("locked-iphone").pairing, PairingState::kLocked);
  EXPECT_EQ(spec("locked-iphone").pairingTimes, 0);
  EXPECT_TRUE(plistx::Bool(root("locked-iphone", "PasswordProtected")));

  EXPECT_EQ(plistx::String(root("wifi-iphone", "ProductType")), "iPhone13,2");
  EXPECT_EQ(spec("wifi-iphone").connectionType, "Network");
  EXPECT_TRUE(spec("wifi-iphone").alreadyPaired);
}

class ShippedPhonesTest : public SimTest {};

TEST_F(ShippedPhonesTest, AllAttachAndTellTheirBasicsWithoutASession) {
  // All shipped phones are attached at once under one simulator.
  for (Profile& p : loadShipped()) Attach(std::move(p));
  auto devices = usbmux::ListDevices();
  ASSERT_TRUE(devices.ok()) << devices.error().Text();
  ASSERT_EQ(devices->size(), kShipped.size());
  // Only the last entry is checked: the listing puts USB phones first and the single network phone
  // last.
  EXPECT_EQ(devices->back().ConnectionType, "Network");  // USB before Wi-Fi
  for (const usbmux::Device& device : *devices) {
    // Each phone is opened with no pairing and no session.
    auto peer = HostPeer::Open(device.DeviceID);
    ASSERT_TRUE(peer.ok()) << device.UDID;
    for (const char* key : {"DeviceName", "ProductType", "ProductVersion", "DeviceClass"}) {
      auto reply = (*peer)->Call({{"Request", "GetValue"}, {"Key", key}});
      ASSERT_TRUE(reply.ok());
      // String returns an optional, so this checks that each Value is a string.
      EXPECT_TRUE(plistx::String(plistx::Get(*reply, "Value"))) << device.UDID << " " << key;
    }
  }
}

TEST_F(ShippedPhonesTest, WifiPhoneOpensASessionWithTheRecordInUsbmuxd) {
  Profile wifi = ShippedProfile("wifi-iphone");
  const uint32_t id = Attach(std::move(wifi));
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());
  // The Wi-Fi profile arrives already paired. Its record is read from usbmuxd by UDID and
  // converted for StartSession, with no Pair request sent.
  auto record = (*conn)->ReadPairRecord("00008101-000766416887D5E7");
  ASSERT_TRUE(record.ok()) << record.error().Text();
  auto peer = HostPeer::Open(id);
  ASSERT_TRUE(peer.ok());
  auto started = (*peer)->StartSession(usbmux::ToDictionary(*record));
  ASSERT_TRUE(started.ok()) << started.error().Text();
  // Inside the session, the wireless_lockdown domain answers by name.
  auto enabled = (*peer)->Call(
      {{"Request", "GetValue"}, {"Domain", "com.apple.mobile.wireless_lockdown"}, {"Key", "EnableWifiConnections"}});
  ASSERT_TRUE(enabled.ok());
  EXPECT_TRUE(plistx::Bool(plistx::Get(*enabled, "Value")));
}

}  // namespace
}  // namespace devicesim::test
