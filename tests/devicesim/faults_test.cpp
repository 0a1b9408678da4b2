// Faults on demand: slow, silent, confused and vanishing phones.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "host_peer.h"
#include "sim_fixture.h"
#include "usbmux/usbmux.h"

namespace devicesim::test {
namespace {

// SetFaults addresses the attached clean-iphone15 by this UDID.
constexpr const char* kUDID = "00008120-001F5DACDCC99396";

class FaultsTest : public SimTest {
 protected:
  // Attaches the clean phone with the faults set by `set`, pairs and starts
  // a session.
  void Start(const std::function<void(Faults&)>& set) {
    // Faults go into the profile before Attach, so they are in force from the first connection on.
    Profile profile = ShippedProfile("clean-iphone15");
    set(profile.faults);
    m_id = Attach(std::move(profile));
    Reconnect();
    std::string error;
    // Pair's error text is ignored here; only the transport result is asserted.
    auto record = m_peer->Pair(m_sim.BUID(), error);
    ASSERT_TRUE(record.ok());
    m_record = std::move(*record);
    ASSERT_TRUE(m_peer->StartSession(m_record).ok());
  }
  void Reconnect() {
    auto peer = HostPeer::Open(m_id);
    ASSERT_TRUE(peer.ok()) << peer.error().Text();
    m_peer = std::move(*peer);
  }
  base::Result<plistx::Dictionary> GetDomain(const std::string& domain) {
    return m_peer->Call({{"Request", "GetValue"}, {"Domain", domain}});
  }

  uint32_t m_id = 0;
  std::unique_ptr<HostPeer> m_peer;
  plistx::Dictionary m_record;
};

// Gives -1 for errors that carry no usbmux result code, so an expected code never matches them by
// accident.
int64_t resultCode(const base::Error& err) {
  const auto* result = base::As<usbmux::ResultError>(err);
  return result ? result->Code : -1;
}

TEST_F(FaultsTest, HangLeavesOneRequestUnansweredThenAnswersAgain) {
  Start([](Faults& f) {
    f.hangOn = "GetValue:com.apple.disk_usage";
    f.hangTimes = 1;
  });
  EXPECT_TRUE(GetDomain("com.apple.mobile.battery").ok());
  auto hung = GetDomain("com.apple.disk_usage");  // the peer gives up after 5 s
  ASSERT_FALSE(hung.ok());
  EXPECT_TRUE(base::IsTimeout(hung.error())) << hung.error().Text();
  // The hung connection is abandoned, and a fresh one needs its own session, started with the
  // saved pair record.
  Reconnect();
  ASSERT_TRUE(m_peer->StartSession(m_record).ok());
  EXPECT_TRUE(GetDomain("com.apple.disk_usage").ok());
}

TEST_F(FaultsTest, WrongReplyAnswersAnotherRequest) {
  Start([](Faults& f) {
    f.wrongReplyOn = "StartService";
    f.wrongReplyTimes = 1;
  });
  auto reply = m_peer->Call({{"Request", "StartService"}, {"Service", "com.apple.mobile.installation_proxy"}});
  ASSERT_TRUE(reply.ok());
  // The first StartService gets a reply meant for GetValue; wrongReplyTimes = 1 limits this to one
  // reply, so the second call is answered properly.
  EXPECT_EQ(plistx::String(plistx::Get(*reply, "Request")), "GetValue");
  reply = m_peer->Call({{"Request", "StartService"}, {"Service", "com.apple.mobile.installation_proxy"}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*reply, "Request")), "StartService");
}

TEST_F(FaultsTest, CloseMidFrameCutsTheReplyOff) {
  Start([](Faults& f) { f.closeMidFrameOn = "GetValue:com.apple.disk_usage"; });
  auto reply = GetDomain("com.apple.disk_usage");
  ASSERT_FALSE(reply.ok());
  // A cut-off reply must fail on the broken frame rather than by running into the peer's 5 s
  // timeout.
  EXPECT_FALSE(base::IsTimeout(reply.error())) << reply.error().Text();
}

TEST_F(FaultsTest, DelayHoldsEveryReply) {
  Start([](Faults&) {});
  Faults slow;
  slow.delayMillis = 300;
  // The faults of an attached phone can be replaced; this set holds only the delay.
  ASSERT_TRUE(m_sim.SetFaults(kUDID, slow).ok());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(GetDomain("com.apple.disk_usage").ok());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(FaultsTest, RefusesConnectionsAsOftenAsAsked) {
  Profile profile = ShippedProfile("clean-iphone15");
  profile.faults.refuseConnects = 2;
  m_id = Attach(std::move(profile));
  // Two refusals and then a success match refuseConnects = 2.
  EXPECT_EQ(resultCode(usbmux::ConnectPort(m_id, 62078).error()), 3);
  EXPECT_EQ(resultCode(usbmux::ConnectPort(m_id, 62078).error()), 3);
  EXPECT_TRUE(usbmux::ConnectPort(m_id, 62078).ok());
}

TEST_F(FaultsTest, RefusesALockdownConnectionBeyondTheLimitWhileTheOthersLast) {
  Profile profile = ShippedProfile("clean-iphone15");
  profile.faults.lockdownConnections = 1;
  m_id = Attach(std::move(profile));
  auto first = usbmux::ConnectPort(m_id, 62078);
  ASSERT_TRUE(first.ok()) << first.error().Text();
  EXPECT_EQ(resultCode(usbmux::ConnectPort(m_id, 62078).error()), 3);
  (*first)->Close();
  // The phone notices the closed connection a moment later.
  bool accepted = false;
  // Retries up to 100 times at 10 ms, about 1 s, for the phone to notice the closed connection.
  for (int i = 0; i < 100 && !accepted; ++i) {
    accepted = usbmux::ConnectPort(m_id, 62078).ok();
    if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(accepted);
}

TEST_F(FaultsTest, RefusesOneServiceItsConnections) {
  Start([](Faults& f) { f.refuseServiceConnects["com.apple.mobile.diagnostics_relay"] = 1; });
  auto start = [&] {
    auto reply = m_peer->Call({{"Request", "StartService"}, {"Service", "com.apple.mobile.diagnostics_relay"}});
    EXPECT_TRUE(reply.ok());
    return reply.ok() ? *reply : plistx::Dictionary{};
  };
  // Each start() sends a fresh StartService, so the first dial uses up the one refusal and the
  // second goes through.
  auto refused = DialService(m_id, start(), m_record);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(resultCode(refused.error()), 3);
  EXPECT_TRUE(DialService(m_id, start(), m_record).ok());
}

TEST_F(FaultsTest, DetachOnARequestUnplugsThePhone) {
  Start([](Faults& f) { f.detachOn = "StartService:com.apple.mobile.installation_proxy"; });
  std::stop_source stop;
  auto events = usbmux::Listen(stop.get_token());
  ASSERT_TRUE(events.ok());
  // The first event is the phone's attach, which must be consumed before the detach can be seen.
  ASSERT_TRUE((*events)->Pop());  // attached
  auto reply = m_peer->Call({{"Request", "StartService"}, {"Service", "com.apple.mobile.installation_proxy"}});
  EXPECT_FALSE(reply.ok());
  auto detached = (*events)->PopUntil(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  ASSERT_TRUE(detached);
  EXPECT_FALSE(detached->Attached);
  EXPECT_TRUE(m_sim.Attached().empty());
  stop.request_stop();
}

TEST_F(FaultsTest, StopDaemonOnARequestTakesUsbmuxdAway) {
  Start([](Faults& f) { f.stopDaemonOn = "GetValue:com.apple.mobile.battery"; });
  EXPECT_FALSE(GetDomain("com.apple.mobile.battery").ok());
  m_sim.WaitUntilStopped();
  // The socket goes away as soon as the daemon's accept loop has ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  base::Result<std::vector<usbmux::Device>> devices = usbmux::ListDevices();
  // Keeps polling until ListDevices fails as unreachable or 5 s pass; any other result, including
  // success, keeps the loop going.
  while (!(!devices.ok() && base::Is(devices.error(), usbmux::ErrUsbmuxdUnreachable)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    devices = usbmux::ListDevices();
  }
  ASSERT_FALSE(devices.ok());
  EXPECT_TRUE(base::Is(devices.error(), usbmux::ErrUsbmuxdUnreachable)) << devices.error().Text();
}

}  // namespace
}  // namespace devicesim::test
