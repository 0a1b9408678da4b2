// The project's own device link (usbmux, lockdown, device) against the
// simulated phones: what passes here must pass against a real iPhone.
#include <gtest/gtest.h>

#include "device/device.h"
#include "lockdown/basic.h"
#include "lockdown/client.h"
#include "lockdown/pairing.h"
#include "sim_fixture.h"
#include "usbmux/usbmux.h"

namespace devicesim::test {
namespace {

class ProjectClientTest : public SimTest {
 protected:
  // Matches the id from Attach against DeviceID in the usbmux listing. On a listing error the loop
  // sees an empty vector and ends with a recorded failure and a default Device.
  usbmux::Device AttachDevice(Profile profile) {
    const uint32_t id = Attach(std::move(profile));
    auto devices = usbmux::ListDevices();
    EXPECT_TRUE(devices.ok());
    for (const auto& device : devices.ok() ? *devices : std::vector<usbmux::Device>{}) {
      if (device.DeviceID == id) return device;
    }
    ADD_FAILURE() << "attached phone not listed";
    return {};
  }
  // Pairs until the phone answers something other than "pending".
  base::Status PairPatiently(const usbmux::Device& dev, int maxTries) {
    // One Pairing object is reused across all tries.
    lockdown::Pairing pairing;
    base::Status status = device::Pair(dev, pairing);
    // i starts at 1 because the first try is already made. The loop repeats only while the error
    // is ErrPairingPending, so maxTries 1 means a single attempt, and other errors return at once.
    for (int i = 1; i < maxTries && !status.ok() && base::Is(status.error(), lockdown::ErrPairingPending); ++i) {
      status = device::Pair(dev, pairing);
    }
    return status;
  }
};

TEST_F(ProjectClientTest, PairsOpensAndReadsTheCleanPhone) {
  const usbmux::Device dev = AttachDevice(ShippedProfile("clean-iphone15"));
  // ReadBasic works before pairing, using the identity keys lockdownd tells without a session.
  auto basic = lockdown::ReadBasic(dev);
  ASSERT_TRUE(basic.ok());
  EXPECT_EQ(basic->ProductType, "iPhone15,4");
  EXPECT_EQ(basic->DeviceName, "Anna’s iPhone");

  auto untrusted = device::Open(dev);
  ASSERT_FALSE(untrusted.ok());
  // Open refuses an unpaired phone with ErrNotTrusted instead of starting a session.
  EXPECT_TRUE(base::Is(untrusted.error(), device::ErrNotTrusted)) << untrusted.error().Text();

  ASSERT_TRUE(PairPatiently(dev, 1).ok());
  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  auto root = (*client)->GetDomain("");
  ASSERT_TRUE(root.ok()) << root.error().Text();
  EXPECT_EQ(plistx::String(plistx::Get(*root, "SerialNumber")), "K7QH3V9D2M");
  auto disk = (*client)->GetDomain("com.apple.disk_usage");
  ASSERT_TRUE(disk.ok());
  EXPECT_EQ(plistx::Int(plistx::Get(*disk, "TotalDiskCapacity")), 128000000000);
  auto fmip = (*client)->GetValue("com.apple.fmip", "IsAssociated");
  ASSERT_TRUE(fmip.ok());
  EXPECT_TRUE(plistx::Bool(*fmip));
  // The phone's MissingValue reply surfaces as ErrValueMissing.
  EXPECT_TRUE(base::Is((*client)->GetDomain("com.apple.mobile.no_such_domain").error(), lockdown::ErrValueMissing));

  auto afc2 = (*client)->StartService("com.apple.afc2");
  ASSERT_FALSE(afc2.ok());
  // The phone's InvalidService reply surfaces as ErrServiceNotAllowed.
  EXPECT_TRUE(base::Is(afc2.error(), lockdown::ErrServiceNotAllowed));
  auto profiles = (*client)->OpenService("com.apple.mobile.MCInstall");  // over TLS
  EXPECT_TRUE(profiles.ok()) << profiles.error().Text();
  EXPECT_TRUE((*client)->Close().ok());
}

TEST_F(ProjectClientTest, PairingWaitsForTheUserOrTheUnlock) {
  const usbmux::Device pending = AttachDevice(ShippedProfile("untrusted-iphone13"));
  lockdown::Pairing pairing;
  // The untrusted phone answers pending twice and accepts the third Pair, after which Open
  // succeeds.
  EXPECT_TRUE(base::Is(device::Pair(pending, pairing).error(), lockdown::ErrPairingPending));
  EXPECT_TRUE(base::Is(device::Pair(pending, pairing).error(), lockdown::ErrPairingPending));
  ASSERT_TRUE(device::Pair(pending, pairing).ok());
  EXPECT_TRUE(device::Open(pending).ok());

  const usbmux::Device locked = AttachDevice(ShippedProfile("locked-iphone"));
  // The locked profile has Times 0, so even a single try ends in ErrDeviceLocked.
  EXPECT_TRUE(base::Is(PairPatiently(locked, 1).error(), lockdown::ErrDeviceLocked));

  Profile denying = Variant("clean-iphone15", "00008030-001A2B3C4D5E6F70");
  Sub(denying.dict, "Pairing") = {{"State", "Denied"}};
  // The Denied state surfaces as ErrUserDenied.
  EXPECT_TRUE(base::Is(PairPatiently(AttachDevice(std::move(denying)), 1).error(), lockdown::ErrUserDenied));
}

TEST_F(ProjectClientTest, WifiPhoneOpensWithTheRecordItWasPairedWith) {
  const usbmux::Device dev = AttachDevice(ShippedProfile("wifi-iphone"));
  EXPECT_EQ(dev.ConnectionType, "Network");
  // No Pair call is made: Open succeeds with the record the profile came paired with.
  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  auto wifi = (*client)->GetValue("com.apple.mobile.wireless_lockdown", "EnableWifiConnections");
  ASSERT_TRUE(wifi.ok());
  EXPECT_TRUE(plistx::Bool(*wifi));
  EXPECT_TRUE((*client)->Close().ok());
}

TEST_F(ProjectClientTest, EscrowLockedPhoneStartsServicesWithTheEscrowBag) {
  Profile profile = ShippedProfile("clean-iphone15");
  profile.dict["EscrowLocked"] = true;
  const usbmux::Device dev = AttachDevice(std::move(profile));
  ASSERT_TRUE(PairPatiently(dev, 1).ok());
  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok());
  // The device client supplies the escrow bag itself, so StartService succeeds where a request
  // without it gets EscrowLocked.
  auto started = (*client)->StartService("com.apple.mobile.installation_proxy");
  EXPECT_TRUE(started.ok()) << started.error().Text();
}

TEST_F(ProjectClientTest, ForgottenHostMustPairAgain) {
  const usbmux::Device dev = AttachDevice(ShippedProfile("repaired-iphone8"));
  ASSERT_TRUE(PairPatiently(dev, 1).ok());
  // A record usbmuxd holds for a host the phone never trusted.
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());
  auto record = (*conn)->ReadPairRecord(dev.UDID);
  ASSERT_TRUE(record.ok());
  // Replaces the HostID in usbmuxd's saved record with one the phone never trusted. Open then
  // fails with ErrNotTrusted, as it does for an unpaired phone.
  record->HostID = "11111111-2222-4333-8444-555555555555";
  ASSERT_TRUE((*conn)->SavePairRecord(dev.UDID, dev.DeviceID, *record).ok());
  auto client = device::Open(dev);
  ASSERT_FALSE(client.ok());
  EXPECT_TRUE(base::Is(client.error(), device::ErrNotTrusted)) << client.error().Text();
}

}  // namespace
}  // namespace devicesim::test
