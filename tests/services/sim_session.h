// A simulated phone with a lockdown session, for tests of the service
// clients against the device simulator: the simulator listens on a fresh
// Unix socket that USBMUXD_SOCKET_ADDRESS points at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/stream.h"
#include "lockdown/client.h"
#include "profile.h"
#include "simulator.h"

namespace services::testing {

// The clean iPhone 15 as shipped, the base every scenario edits.
devicesim::Profile CleanPhone();

// The dictionary under key, made when missing.
plistx::Dictionary& Sub(plistx::Dictionary& parent, const std::string& key);

class SimSessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Attaches the phone, pairs with it and returns a client in session.
  std::unique_ptr<lockdown::Client> Session(devicesim::Profile profile);

  devicesim::Simulator m_sim;
  std::string m_dir;
  std::string m_udid;
};

// A stream that counts the writes passing through it: every AFC request is
// one write.
class CountingStream : public base::Stream {
 public:
  explicit CountingStream(std::unique_ptr<base::Stream> inner) : m_inner(std::move(inner)) {}
  base::Result<size_t> Read(std::span<uint8_t> buf) override { return m_inner->Read(buf); }
  base::Status Write(std::span<const uint8_t> data) override {
    ++*m_writes;
    return m_inner->Write(data);
  }
  void Close() override { m_inner->Close(); }
  void SetDeadline(base::Deadline deadline) override { m_inner->SetDeadline(deadline); }
  // Shared so that the count outlives the stream's owner.
  std::shared_ptr<int> Writes() const { return m_writes; }

 private:
  std::unique_ptr<base::Stream> m_inner;
  std::shared_ptr<int> m_writes = std::make_shared<int>(0);
};

}  // namespace services::testing
