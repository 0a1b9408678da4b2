/*
 * Gives each simulator test its own setup. SetUp makes a fresh directory under /tmp, starts the
 * simulator on a Unix socket inside it, and points USBMUXD_SOCKET_ADDRESS and XDG_DATA_HOME there;
 * TearDown stops the simulator and deletes the directory. The profile helpers report load or
 * attach failures through gtest and return an empty profile or DeviceID 0, so the test can carry
 * on.
 */
#include "sim_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace devicesim::test {

Profile ShippedProfile(const std::string& name) {
  auto profile = LoadProfile(ShippedProfilesDir() + "/" + name);
  EXPECT_TRUE(profile.ok()) << name << ": " << profile.error().Text();
  return profile.ok() ? std::move(*profile) : Profile{};
}

void SimTest::SetUp() {
  char tmpl[] = "/tmp/devicesim-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  m_dir = tmpl;
  auto started = m_sim.Start("unix:" + m_dir + "/usbmuxd.sock");
  ASSERT_TRUE(started.ok()) << started.error().Text();
  setenv("USBMUXD_SOCKET_ADDRESS", m_sim.Address().c_str(), 1);
  setenv("XDG_DATA_HOME", m_dir.c_str(), 1);  // the host identity stays out of the user's home
}

void SimTest::TearDown() {
  m_sim.Stop();
  std::filesystem::remove_all(m_dir);
}

uint32_t SimTest::Attach(const std::string& name) { return Attach(ShippedProfile(name)); }

uint32_t SimTest::Attach(Profile profile) {
  auto id = m_sim.Attach(std::move(profile));
  EXPECT_TRUE(id.ok()) << id.error().Text();
  return id.ok() ? *id : 0;
}

}  // namespace devicesim::test

namespace devicesim::test {

plistx::Dictionary& Sub(plistx::Dictionary& parent, const std::string& key) {
  plistx::Value& slot = parent[key];
  // operator[] creates a missing slot, and any value that is not a dictionary, including that new
  // one, is replaced by an empty dictionary.
  if (!slot.IsDict()) slot = plistx::Dictionary{};
  return *slot.AsDict();
}

Profile Variant(const std::string& name, const std::string& udid, const std::string& connectionType) {
  Profile profile = ShippedProfile(name);
  Sub(Sub(profile.dict, "Lockdown"), "Root")["UniqueDeviceID"] = udid;
  profile.dict["ConnectionType"] = connectionType;
  return profile;
}

}  // namespace devicesim::test
