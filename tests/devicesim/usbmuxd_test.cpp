// The simulated usbmuxd as the project's usbmux client sees it.
#include <gtest/gtest.h>

#include "plistx/codec.h"
#include "sim_fixture.h"
#include "usbmux/usbmux.h"

namespace devicesim::test {
namespace {

// UDID of the shipped clean-iphone15 profile; Variant copies get other UDIDs.
constexpr const char* kCleanUDID = "00008120-001F5DACDCC99396";

class UsbmuxdTest : public SimTest {};

// Code of the usbmux result reply carried by the error, or -1 when the error is not one, so an
// unexpected kind of failure never matches 2 or 3.
int64_t resultCode(const base::Error& err) {
  const auto* result = base::As<usbmux::ResultError>(err);
  return result ? result->Code : -1;
}

TEST_F(UsbmuxdTest, ListsDevicesWithTheirConnectionTypes) {
  const uint32_t wifi = Attach(Variant("clean-iphone15", "00008101-000766416887D5E7", "Network"));
  const uint32_t usb = Attach("clean-iphone15");
  auto devices = usbmux::ListDevices();
  ASSERT_TRUE(devices.ok()) << devices.error().Text();
  ASSERT_EQ(devices->size(), 2u);
  // The USB phone is listed first even though the Network copy was attached first.
  EXPECT_EQ((*devices)[0], (usbmux::Device{usb, kCleanUDID, "USB"}));
  EXPECT_EQ((*devices)[1], (usbmux::Device{wifi, "00008101-000766416887D5E7", "Network"}));
}

TEST_F(UsbmuxdTest, RefusesASecondPhoneWithTheSameUDID) {
  Attach("clean-iphone15");
  // Called on the simulator directly, so the refusal is checked here instead of failing inside the
  // fixture's Attach.
  EXPECT_FALSE(m_sim.Attach(ShippedProfile("clean-iphone15")).ok());
}

TEST_F(UsbmuxdTest, ListenReportsPhonesPresentThenAttachAndDetach) {
  const uint32_t first = Attach("clean-iphone15");
  std::stop_source stop;
  auto events = usbmux::Listen(stop.get_token());
  ASSERT_TRUE(events.ok()) << events.error().Text();
  // Waits up to five seconds for the next event; an empty result means none came.
  auto next = [&] { return (*events)->PopUntil(std::chrono::steady_clock::now() + std::chrono::seconds(5)); };

  // A phone attached before Listen is still reported, as an attach event.
  auto present = next();
  ASSERT_TRUE(present);
  EXPECT_TRUE(present->Attached);
  EXPECT_EQ(present->device, (usbmux::Device{first, kCleanUDID, "USB"}));

  const uint32_t second = Attach(Variant("clean-iphone15", "00008110-000A7E03A894A44B"));
  auto attached = next();
  ASSERT_TRUE(attached);
  EXPECT_TRUE(attached->Attached);
  EXPECT_EQ(attached->device.DeviceID, second);

  // Detach takes the UDID, and its event carries the DeviceID the phone had.
  ASSERT_TRUE(m_sim.Detach(kCleanUDID));
  auto detached = next();
  ASSERT_TRUE(detached);
  EXPECT_FALSE(detached->Attached);
  EXPECT_EQ(detached->device.DeviceID, first);
  stop.request_stop();
}

TEST_F(UsbmuxdTest, ReattachedPhoneGetsANewDeviceID) {
  const uint32_t first = Attach("clean-iphone15");
  ASSERT_TRUE(m_sim.Detach(kCleanUDID));
  // A detached UDID cannot be detached again, and reattaching gives a larger DeviceID than before.
  EXPECT_FALSE(m_sim.Detach(kCleanUDID));
  EXPECT_GT(Attach("clean-iphone15"), first);
}

TEST_F(UsbmuxdTest, ReadBUIDAnswersTheSystemBUID) {
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());
  auto buid = (*conn)->ReadBUID();
  ASSERT_TRUE(buid.ok()) << buid.error().Text();
  EXPECT_EQ(*buid, m_sim.BUID());
}

TEST_F(UsbmuxdTest, KeepsPairRecordsPerUDID) {
  const uint32_t id = Attach("clean-iphone15");
  usbmux::PairRecord record;
  record.HostID = "6C1A4D1E-7B7A-4E1B-9F0E-3D2C1B0A9F8E";
  record.SystemBUID = m_sim.BUID();
  record.HostCertificate = {'c', 'e', 'r', 't'};
  record.HostPrivateKey = {'k', 'e', 'y'};
  record.EscrowBag = {1, 2, 3};
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE((*conn)->SavePairRecord(kCleanUDID, id, record).ok());

  auto read = (*conn)->ReadPairRecord(kCleanUDID);
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(*read, record);
  // Records are kept per UDID, so another UDID has none.
  EXPECT_TRUE(base::Is((*conn)->ReadPairRecord("another-udid").error(), usbmux::ErrNoPairRecord));

  ASSERT_TRUE((*conn)->DeletePairRecord(kCleanUDID).ok());
  EXPECT_TRUE(base::Is((*conn)->ReadPairRecord(kCleanUDID).error(), usbmux::ErrNoPairRecord));
  // Deleting a record that is already gone answers result code 2.
  EXPECT_EQ(resultCode((*conn)->DeletePairRecord(kCleanUDID).error()), 2);
}

TEST_F(UsbmuxdTest, ConnectAnswersDeviceNotConnectedAndConnectionRefused) {
  const uint32_t id = Attach("clean-iphone15");
  // A DeviceID with no phone answers code 2; an attached phone with nothing on the port answers 3,
  // while the lockdown port 62078 connects.
  auto unknown = usbmux::ConnectPort(id + 100, 62078);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(resultCode(unknown.error()), 2);
  // No service was started on that port.
  auto closedPort = usbmux::ConnectPort(id, 49999);
  ASSERT_FALSE(closedPort.ok());
  EXPECT_EQ(resultCode(closedPort.error()), 3);
  EXPECT_TRUE(usbmux::ConnectPort(id, 62078).ok());
}

TEST_F(UsbmuxdTest, AlreadyPairedPhoneComesWithARecordInUsbmuxd) {
  Profile profile = ShippedProfile("clean-iphone15");
  // With Pairing/AlreadyPaired set, attaching stores a pair record under the simulator's BUID,
  // complete with device certificate, escrow bag and WiFi MAC address.
  Sub(profile.dict, "Pairing")["AlreadyPaired"] = true;
  Attach(std::move(profile));
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());
  auto record = (*conn)->ReadPairRecord(kCleanUDID);
  ASSERT_TRUE(record.ok()) << record.error().Text();
  EXPECT_EQ(record->SystemBUID, m_sim.BUID());
  EXPECT_FALSE(record->DeviceCertificate.empty());
  EXPECT_FALSE(record->EscrowBag.empty());
  EXPECT_EQ(record->WiFiMACAddress, "f0:c3:71:5d:40:48");
}

TEST_F(UsbmuxdTest, StoppedDaemonIsUnreachableAndEndsTheEventStream) {
  Attach("clean-iphone15");
  std::stop_source stop;
  auto events = usbmux::Listen(stop.get_token());
  ASSERT_TRUE(events.ok());
  // Pop takes the event of the phone already present, so the next wait sees only what Stop causes.
  ASSERT_TRUE((*events)->Pop());  // the phone already attached
  m_sim.Stop();
  // After Stop, the stream gives no event within five seconds and reports itself closed, and
  // ListDevices then fails as unreachable.
  EXPECT_FALSE((*events)->PopUntil(std::chrono::steady_clock::now() + std::chrono::seconds(5)));
  EXPECT_TRUE((*events)->Closed());
  auto devices = usbmux::ListDevices();
  ASSERT_FALSE(devices.ok());
  EXPECT_TRUE(base::Is(devices.error(), usbmux::ErrUsbmuxdUnreachable)) << devices.error().Text();
}

}  // namespace
}  // namespace devicesim::test
