/*
 * Provides the fixture behind the simulator tests. SetUp starts the simulator on a socket in a
 * fresh temporary directory and points USBMUXD_SOCKET_ADDRESS and XDG_DATA_HOME there. TearDown
 * stops it and removes the directory. Session attaches a profile, finds it through usbmux, pairs,
 * and starts a lockdown session.
 */
#include "sim_session.h"

#include <cstdlib>
#include <filesystem>

#include "lockdown/pairing.h"
#include "usbmux/usbmux.h"

namespace services::testing {

devicesim::Profile CleanPhone() {
  auto profile = devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/clean-iphone15");
  EXPECT_TRUE(profile.ok()) << profile.error().Text();
  return profile.ok() ? std::move(*profile) : devicesim::Profile{};
}

// A missing or non-dictionary value under key is replaced by an empty dictionary, so writes
// through the returned reference land in a dictionary.
plistx::Dictionary& Sub(plistx::Dictionary& parent, const std::string& key) {
  plistx::Value& slot = parent[key];
  if (!slot.IsDict()) slot = plistx::Dictionary{};
  return *slot.AsDict();
}

void SimSessionTest::SetUp() {
  char tmpl[] = "/tmp/services-sim-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  m_dir = tmpl;
  auto started = m_sim.Start("unix:" + m_dir + "/usbmuxd.sock");
  ASSERT_TRUE(started.ok()) << started.error().Text();
  setenv("USBMUXD_SOCKET_ADDRESS", m_sim.Address().c_str(), 1);
  setenv("XDG_DATA_HOME", m_dir.c_str(), 1);  // the host identity stays out of the user's home
}

void SimSessionTest::TearDown() {
  m_sim.Stop();
  std::filesystem::remove_all(m_dir);
}

std::unique_ptr<lockdown::Client> SimSessionTest::Session(devicesim::Profile profile) {
  // The UDID is read before the profile is moved into the simulator, so that tests can detach the
  // phone later; it is empty when the path is missing.
  m_udid = plistx::String(plistx::Path(profile.dict, {"Lockdown", "Root", "UniqueDeviceID"})).value_or("");
  auto id = m_sim.Attach(std::move(profile));
  EXPECT_TRUE(id.ok()) << id.error().Text();
  if (!id.ok()) return nullptr;
  auto devices = usbmux::ListDevices();
  EXPECT_TRUE(devices.ok()) << devices.error().Text();
  if (!devices.ok()) return nullptr;
  // Only the device whose ID matches the one Attach returned is used; other listed devices are
  // skipped.
  for (const usbmux::Device& dev : *devices) {
    if (dev.DeviceID != *id) continue;
    auto client = lockdown::Connect(dev);
    EXPECT_TRUE(client.ok()) << client.error().Text();
    if (!client.ok()) return nullptr;
    lockdown::Pairing pairing;
    auto record = (*client)->Pair(pairing);
    EXPECT_TRUE(record.ok()) << record.error().Text();
    if (!record.ok()) return nullptr;
    base::Status session = (*client)->StartSession(*record);
    EXPECT_TRUE(session.ok()) << session.error().Text();
    if (!session.ok()) return nullptr;
    return std::move(*client);
  }
  ADD_FAILURE() << "device " << *id << " is not listed";
  return nullptr;
}

}  // namespace services::testing
