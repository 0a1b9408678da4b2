// Simulated phones for the collection's tests: a simulator on a fresh Unix
// socket (USBMUXD_SOCKET_ADDRESS points at it), phones attached and paired
// the way the front ends pair them, and openers that count their calls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "inspect/collect/collect.h"
#include "profile.h"
#include "simulator.h"
#include "usbmux/usbmux.h"

namespace inspect::testing {

// A shipped profile; fails the test when it does not load.
devicesim::Profile ShippedPhone(const std::string& name);

// The dictionary under key, made when missing (for changing test profiles).
plistx::Dictionary& Sub(plistx::Dictionary& parent, const std::string& key);

class SimPhoneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Attaches the phone and pairs with it (waiting out a trust dialog that
  // the phone keeps up for a few requests). Returns the usbmuxd device, or
  // one with DeviceID 0 after a test failure.
  usbmux::Device AttachPaired(devicesim::Profile profile);

  // device::Open on dev, counting its calls in m_opened.
  Opener Counting(const usbmux::Device& dev);

  // As Counting, but every lockdown deadline further away than longest is
  // cut to cut: the disk-usage domains' long wait becomes a short one,
  // while ordinary requests keep theirs.
  Opener ShortLongWaits(const usbmux::Device& dev, std::chrono::milliseconds longest,
                        std::chrono::milliseconds cut);

  devicesim::Simulator m_sim;
  std::string m_dir;
  // Openers are called from several threads when a collection overlaps.
  std::shared_ptr<std::atomic<int>> m_opened = std::make_shared<std::atomic<int>>(0);
};

}  // namespace inspect::testing
