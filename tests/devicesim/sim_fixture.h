// A simulator on a fresh Unix socket, with USBMUXD_SOCKET_ADDRESS pointing
// at it, for tests that talk to it through the project's usbmux client.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "profile.h"
#include "simulator.h"

namespace devicesim::test {

// Loads a shipped profile; fails the test when it does not load.
Profile ShippedProfile(const std::string& name);

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Attaches a shipped profile (or a changed copy) and returns its DeviceID.
  uint32_t Attach(const std::string& name);
  uint32_t Attach(Profile profile);

  Simulator m_sim;
  std::string m_dir;
};

}  // namespace devicesim::test

namespace devicesim::test {

// The dictionary under key, made when missing (for changing test profiles).
plistx::Dictionary& Sub(plistx::Dictionary& parent, const std::string& key);
// A copy of a shipped profile under another UDID and connection type.
Profile Variant(const std::string& name, const std::string& udid, const std::string& connectionType = "USB");

}  // namespace devicesim::test
