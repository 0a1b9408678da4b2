/*
 * Runs each test against a device simulator on a Unix socket in a fresh temporary directory, with
 * the environment pointed at that socket and directory. AttachPaired attaches a profile, finds it
 * in usbmuxd's device list and pairs with it unless a pair record is already stored, retrying
 * while the phone reports a pending trust dialog or a lock. Both openers capture the device and
 * the shared counter by value, so every copy, on any thread, increments the same count.
 * ShortLongWaits builds the lockdown session itself, over a stream that shortens long deadlines.
 */
#include "sim_phone.h"

#include <cstdlib>
#include <filesystem>

#include "base/stream.h"
#include "device/device.h"
#include "lockdown/errors.h"
#include "lockdown/pairing.h"

namespace inspect::testing {

namespace {

// Cuts deadlines that lie further ahead than a limit.
class ShortWaitStream : public base::Stream {
 public:
  ShortWaitStream(std::unique_ptr<base::Stream> inner, std::chrono::milliseconds longest,
                  std::chrono::milliseconds cut)
      : m_inner(std::move(inner)), m_longest(longest), m_cut(cut) {}
  base::Result<size_t> Read(std::span<uint8_t> buf) override { return m_inner->Read(buf); }
  base::Status Write(std::span<const uint8_t> data) override { return m_inner->Write(data); }
  void Close() override { m_inner->Close(); }
  void SetDeadline(base::Deadline deadline) override {
    // A deadline more than m_longest ahead is replaced by one m_cut from now, while an absent or
    // nearer deadline passes through unchanged; with longest 5 s and cut 100 ms, a 60 s wait
    // becomes 100 ms and a 2 s wait stays 2 s.
    if (deadline && *deadline > base::Clock::now() + m_longest) deadline = base::Clock::now() + m_cut;
    m_inner->SetDeadline(deadline);
  }

 private:
  std::unique_ptr<base::Stream> m_inner;
  std::chrono::milliseconds m_longest, m_cut;
};

base::Result<usbmux::PairRecord> storedRecord(const std::string& udid) {
  std::unique_ptr<usbmux::Conn> conn = TRY(usbmux::Dial());
  auto record = conn->ReadPairRecord(udid);
  // The connection is closed whatever the read returned, and a close error is dropped because the
  // record or its error is already in hand.
  base::IgnoreErrorBecause(conn->Close(), "the record is read");
  return record;
}

}  // namespace

devicesim::Profile ShippedPhone(const std::string& name) {
  auto profile = devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/" + name);
  EXPECT_TRUE(profile.ok()) << name << ": " << (profile.ok() ? "" : profile.error().Text());
  // On failure an empty profile is returned so the caller can continue; the expectation above has
  // already marked the test failed.
  return profile.ok() ? std::move(*profile) : devicesim::Profile{};
}

plistx::Dictionary& Sub(plistx::Dictionary& parent, const std::string& key) {
  plistx::Value& slot = parent[key];
  // operator[] creates a missing slot, and a slot holding anything other than a dictionary is
  // overwritten, so its old value is lost.
  if (!slot.IsDict()) slot = plistx::Dictionary{};
  return *slot.AsDict();
}

void SimPhoneTest::SetUp() {
  char tmpl[] = "/tmp/inspect-sim-XXXXXX";
  // mkdtemp rewrites the X's in place, which is why the template is a writable array and not a
  // string literal.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  m_dir = tmpl;
  auto started = m_sim.Start("unix:" + m_dir + "/usbmuxd.sock");
  ASSERT_TRUE(started.ok()) << started.error().Text();
  // Set after Start so that Address is known; overwrite 1 replaces any value inherited from the
  // environment.
  setenv("USBMUXD_SOCKET_ADDRESS", m_sim.Address().c_str(), 1);
  setenv("XDG_DATA_HOME", m_dir.c_str(), 1);  // the host identity stays out of the user's home
}

void SimPhoneTest::TearDown() {
  m_sim.Stop();
  std::filesystem::remove_all(m_dir);
}

usbmux::Device SimPhoneTest::AttachPaired(devicesim::Profile profile) {
  auto id = m_sim.Attach(std::move(profile));
  EXPECT_TRUE(id.ok()) << id.error().Text();
  if (!id.ok()) return {};
  auto devices = usbmux::ListDevices();
  EXPECT_TRUE(devices.ok()) << devices.error().Text();
  if (!devices.ok()) return {};
  for (const usbmux::Device& dev : *devices) {
    if (dev.DeviceID != static_cast<int64_t>(*id)) continue;
    // A stored record means this phone is already paired, so it is not paired a second time.
    if (storedRecord(dev.UDID).ok()) return dev;
    lockdown::Pairing pairing;
    // The user answers the trust dialog after a few requests, as the
    // front ends wait for them.
    for (int attempt = 0; attempt < 5; ++attempt) {
      // Only pending-trust and locked errors lead to another attempt; after five such failures the
      // test fails.
      base::Status paired = device::Pair(dev, pairing);
      if (paired.ok()) return dev;
      const bool waiting =
          base::Is(paired.error(), lockdown::ErrPairingPending) || base::Is(paired.error(), lockdown::ErrDeviceLocked);
      if (!waiting) {
        ADD_FAILURE() << "pair: " << paired.error().Text();
        return {};
      }
    }
    ADD_FAILURE() << "the phone never trusted this computer";
    return {};
  }
  ADD_FAILURE() << "device " << *id << " is not listed";
  return {};
}

Opener SimPhoneTest::Counting(const usbmux::Device& dev) {
  // m_opened is copied as a shared_ptr, so the opener shares the fixture's counter.
  return [dev, opened = m_opened]() {
    ++*opened;
    return device::Open(dev);
  };
}

Opener SimPhoneTest::ShortLongWaits(const usbmux::Device& dev, std::chrono::milliseconds longest,
                                    std::chrono::milliseconds cut) {
  return [dev, longest, cut, opened = m_opened]() -> base::Result<std::unique_ptr<lockdown::Client>> {
    ++*opened;
    // The pair record must already be stored (AttachPaired runs first); otherwise the opener
    // returns this error.
    usbmux::PairRecord record = TRY(storedRecord(dev.UDID));
    std::unique_ptr<base::Stream> stream = TRY(usbmux::ConnectPort(dev.DeviceID, lockdown::kPort));
    auto client =
        std::make_unique<lockdown::Client>(std::make_unique<ShortWaitStream>(std::move(stream), longest, cut), dev);
    // The session runs over the wrapped stream, so its requests also get shortened deadlines.
    TRY(client->StartSession(record));
    return client;
  };
}

}  // namespace inspect::testing
