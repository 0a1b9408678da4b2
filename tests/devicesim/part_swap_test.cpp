// A repair between two attachments: the same phone comes back with other
// parts, as in a return after a sale.
#include <gtest/gtest.h>

#include "device/device.h"
#include "lockdown/client.h"
#include "lockdown/pairing.h"
#include "part_swap.h"
#include "services/diagnostics.h"
#include "sim_fixture.h"
#include "usbmux/usbmux.h"

namespace devicesim::test {
namespace {

using plistx::Array;
using plistx::Dictionary;

// Builds one registry entry in the shape FitParts matches on: a Name and its Properties
// dictionary.
Dictionary entry(const char* name, Dictionary properties) {
  return {{"Name", name}, {"Properties", std::move(properties)}};
}

TEST(FitPartsTest, AKitChangesOnlyWhatItNames) {
  // The kit's battery gives only Serial and CycleCount, so Temperature must survive from this
  // entry. The "product" entry, which the kit does not name, must come through whole.
  const Dictionary battery = entry("AppleSmartBattery", {{"Serial", "OLD"}, {"CycleCount", int64_t{86}},
                                                         {"Temperature", int64_t{3115}}});
  const Dictionary kit{
      {"IORegistry", Dictionary{{"Entries", Array{entry("AppleSmartBattery", {{"Serial", "NEW"}, {"CycleCount", int64_t{3}}})}}}},
      {"CrashReports", Dictionary{{"Files", Array{Dictionary{{"Path", "/new.ips"}}}}}}};
  const Dictionary profile{
      {"IORegistry", Dictionary{{"Entries", Array{battery, entry("product", {{"Serial", "PANEL"}})}}}},
      {"CrashReports", Dictionary{{"Files", Array{Dictionary{{"Path", "/old.ips"}}}}}},
      {"Lockdown", Dictionary{{"Root", Dictionary{{"SerialNumber", "K7QH3V9D2M"}}}}},
      {"Swaps", Dictionary{{"battery", kit}}}};

  // FitParts looks the named kits up in the profile's Swaps dictionary and returns a new profile.
  auto fitted = FitParts(profile, {"battery"});
  ASSERT_TRUE(fitted.ok()) << fitted.error().Text();
  const Array& entries = *plistx::Path(*fitted, {"IORegistry", "Entries"})->AsArray();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(plistx::String(plistx::Path(entries[0], {"Properties", "Serial"})), "NEW");
  EXPECT_EQ(plistx::Int(plistx::Path(entries[0], {"Properties", "CycleCount"})), 3);
  EXPECT_EQ(plistx::Int(plistx::Path(entries[0], {"Properties", "Temperature"})), 3115);
  EXPECT_EQ(plistx::String(plistx::Path(entries[1], {"Properties", "Serial"})), "PANEL");
  // Crash report files are appended, one old plus one new, rather than replaced.
  EXPECT_EQ(plistx::Path(*fitted, {"CrashReports", "Files"})->AsArray()->size(), 2u);  // a file is added
  // Lockdown, which the kit does not mention, comes through equal.
  EXPECT_EQ(*plistx::Get(*fitted, "Lockdown"), *plistx::Get(profile, "Lockdown"));

  // One unknown kit name fails the whole call, and the error text quotes that name.
  auto unknown = FitParts(profile, {"battery", "camera"});
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().Text().find("\"camera\""), std::string::npos) << unknown.error().Text();
}

// What a host reads of a phone's identity and of the parts a kit changes.
struct Reading {
  // Each field stays empty or zero when read returns early after a failure.
  std::string udid, serial, batterySerial, panel, coverGlass;
  int64_t ecid = 0, cycles = 0, gaugeCycles = 0, touchID = 0;
};

class PartSwapTest : public SimTest {
 protected:
  usbmux::Device find(uint32_t id) {
    // A listing error is treated as an empty list, which ends in a recorded failure and a default
    // Device.
    for (const usbmux::Device& dev : usbmux::ListDevices().ValueOrBecauseErrorIsIgnored({})) {
      if (dev.DeviceID == id) return dev;
    }
    ADD_FAILURE() << "device " << id << " not listed";
    return {};
  }

  // Opens a trusted client and reads the root domain for identity. It then asks the diagnostics
  // relay's IORegistry for the battery, the product node and the multitouch device, and reads
  // gauge cycles from the relay's full report under GasGauge.
  Reading read(const usbmux::Device& dev) {
    Reading r;
    auto client = device::Open(dev);
    EXPECT_TRUE(client.ok()) << client.error().Text();
    if (!client.ok()) return r;
    auto root = (*client)->GetDomain("");
    auto relay = services::OpenDiagnostics(**client);
    EXPECT_TRUE(root.ok() && relay.ok());
    // Returns the partly filled Reading, and the test then fails on its comparisons.
    if (!root.ok() || !relay.ok()) return r;
    r.udid = plistx::String(plistx::Get(*root, "UniqueDeviceID")).value_or("");
    r.serial = plistx::String(plistx::Get(*root, "SerialNumber")).value_or("");
    r.ecid = plistx::Int(plistx::Get(*root, "UniqueChipID"));
    const Dictionary battery = (*relay)->IORegistry("", "AppleSmartBattery", "").ValueOrBecauseErrorIsIgnored({});
    r.batterySerial = plistx::String(plistx::Get(battery, "Serial")).value_or("");
    r.cycles = plistx::Int(plistx::Get(battery, "CycleCount"));
    r.gaugeCycles = plistx::Int(plistx::Path((*relay)->All().ValueOrBecauseErrorIsIgnored({}), {"GasGauge", "CycleCount"}));
    const Dictionary product = (*relay)->IORegistry("IODeviceTree", "product", "").ValueOrBecauseErrorIsIgnored({});
    r.panel = plistx::String(plistx::Get(product, "raw-panel-serial-number")).value_or("");
    r.coverGlass = plistx::String(plistx::Get(product, "coverglass-serial-number")).value_or("");
    const Dictionary touch = (*relay)->IORegistry("", "", "AppleMultitouchDevice").ValueOrBecauseErrorIsIgnored({});
    r.touchID = plistx::Int(plistx::Get(touch, "Multitouch ID"));
    (*relay)->Close();
    return r;
  }
};

TEST_F(PartSwapTest, TheSamePhoneComesBackWithAnotherBatteryAndDisplay) {
  const uint32_t first = Attach("clean-iphone15");
  lockdown::Pairing pairing;
  // Pairs once. The swap below must not need pairing again.
  ASSERT_TRUE(device::Pair(find(first), pairing).ok());
  const Reading before = read(find(first));
  EXPECT_EQ(before.batterySerial, "F8Y33516A7N0000RRD");

  // SwapParts takes the UDID and the kit names, reattaches the phone and returns the new
  // attachment id.
  auto second = m_sim.SwapParts(before.udid, {"battery", "display"});
  ASSERT_TRUE(second.ok()) << second.error().Text();
  EXPECT_NE(*second, first);  // plugged in again
  // Only this one UDID is listed afterwards, so the old attachment is gone rather than duplicated.
  EXPECT_EQ(m_sim.Attached(), std::vector<std::string>{before.udid});
  // Still trusted: no pairing between the two attachments.
  const Reading after = read(find(*second));
  EXPECT_EQ(after.udid, before.udid);
  EXPECT_EQ(after.ecid, before.ecid);
  EXPECT_EQ(after.serial, before.serial);
  EXPECT_EQ(after.batterySerial, "F8Y50231B2K0000RRM");
  // Identity fields match, while part serials, panel, cover glass and touch ID change. The new
  // battery has fewer cycles, and the gas gauge agrees with the registry.
  EXPECT_LT(after.cycles, before.cycles);
  EXPECT_EQ(after.gaugeCycles, after.cycles);
  EXPECT_NE(after.panel, before.panel);
  EXPECT_NE(after.coverGlass, before.coverGlass);
  EXPECT_NE(after.touchID, before.touchID);

  // A kit the profile does not have, or a phone that is not there, changes nothing.
  EXPECT_FALSE(m_sim.SwapParts(before.udid, {"battery", "camera"}).ok());
  EXPECT_FALSE(m_sim.SwapParts("00008120-0000000000000000", {"battery"}).ok());
  // After both failed swaps the phone is still listed under the second id with the same UDID.
  EXPECT_EQ(find(*second).UDID, before.udid);
}

}  // namespace
}  // namespace devicesim::test
