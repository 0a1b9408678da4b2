// The phone's TLS: which certificate it shows, whom it lets in, which
// versions it speaks.
#include <gtest/gtest.h>

#include "crypto.h"
#include "host_peer.h"
#include "pair_record_maker.h"
#include "sim_fixture.h"

namespace devicesim::test {
namespace {

// Before each test, the clean-iphone15 profile is attached, a HostPeer is opened to it, and a
// fresh pair record is made with the simulator's BUID; Pair must leave its error text empty.
class TlsTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    m_id = Attach("clean-iphone15");
    auto peer = HostPeer::Open(m_id);
    ASSERT_TRUE(peer.ok());
    m_peer = std::move(*peer);
    std::string error;
    auto record = m_peer->Pair(m_sim.BUID(), error);
    ASSERT_TRUE(record.ok());
    ASSERT_EQ(error, "");
    m_record = std::move(*record);
  }
  // StartSession with the record, leaving TLS to the test.
  void AskForSession() {
    // Sends StartSession by hand with the record's HostID and the system BUID, and requires the
    // phone to ask for SSL; no handshake is done here.
    auto reply = m_peer->Call({{"Request", "StartSession"},
                               {"ProtocolVersion", "2"},
                               {"HostID", *plistx::Get(m_record, "HostID")},
                               {"SystemBUID", m_sim.BUID()}});
    ASSERT_TRUE(reply.ok());
    ASSERT_TRUE(plistx::Bool(plistx::Get(*reply, "EnableSessionSSL")));
  }

  uint32_t m_id = 0;
  std::unique_ptr<HostPeer> m_peer;
  plistx::Dictionary m_record;
};

TEST_F(TlsTest, ShowsThePairRecordsDeviceCertificateAndSpeaksTls12) {
  AskForSession();
  ASSERT_TRUE(m_peer->StartTls(DataOf(m_record, "HostCertificate"), DataOf(m_record, "HostPrivateKey")).ok());
  const plistx::Data& expected = DataOf(m_record, "DeviceCertificate");
  // The phone must present exactly the DeviceCertificate PEM stored in the pair record, and the
  // handshake must settle on TLS 1.2.
  EXPECT_EQ(m_peer->tls()->PeerCertificatePem(), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(m_peer->tls()->Version(), "TLSv1.2");
  // A request over the encrypted stream shows that the session still works after the handshake.
  auto reply = m_peer->Call({{"Request", "GetValue"}, {"Key", "SerialNumber"}});
  ASSERT_TRUE(reply.ok()) << reply.error().Text();
  EXPECT_TRUE(reply->contains("Value"));
}

TEST_F(TlsTest, AcceptsAHostThatSpeaksOnlyTls10) {
  AskForSession();
  // TLS1_VERSION is OpenSSL's constant for TLS 1.0; the phone must still complete the handshake
  // and report TLSv1.
  auto tls = TlsStream::Connect(m_peer->stream(), DataOf(m_record, "HostCertificate"),
                                DataOf(m_record, "HostPrivateKey"), std::chrono::seconds(5), TLS1_VERSION);
  ASSERT_TRUE(tls.ok()) << tls.error().Text();
  EXPECT_EQ((*tls)->Version(), "TLSv1");
}

TEST_F(TlsTest, RefusesAHostCertificateFromAnotherRoot) {
  auto otherKey = GenerateRsaKey(2048);
  ASSERT_TRUE(otherKey.ok());
  // A record made on a freshly generated key, so its host certificate does not come from the
  // paired record's root.
  auto stranger = MakePairRecord(otherKey->get(), m_sim.BUID(), {}, "");
  ASSERT_TRUE(stranger.ok());
  AskForSession();
  // The HostID is a trusted one, but the certificate shown is not from its root.
  auto tls = TlsStream::Connect(m_peer->stream(), DataOf(*stranger, "HostCertificate"),
                                DataOf(*stranger, "HostPrivateKey"), std::chrono::seconds(5));
  ASSERT_FALSE(tls.ok());
}

TEST_F(TlsTest, ServiceTlsUsesTheSessionsHost) {
  ASSERT_TRUE(m_peer->StartSession(m_record).ok());
  // Each call asks for a new MCInstall service start; on failure it returns an empty dictionary,
  // so DialService still runs and fails visibly.
  auto start = [&] {
    auto reply = m_peer->Call({{"Request", "StartService"}, {"Service", "com.apple.mobile.MCInstall"}});
    EXPECT_TRUE(reply.ok());
    return reply.ok() ? *reply : plistx::Dictionary{};
  };
  auto good = DialService(m_id, start(), m_record);
  ASSERT_TRUE(good.ok()) << good.error().Text();
  ASSERT_NE(good->tls, nullptr);

  auto otherKey = GenerateRsaKey(2048);
  ASSERT_TRUE(otherKey.ok());
  auto stranger = MakePairRecord(otherKey->get(), m_sim.BUID(), {}, "");
  ASSERT_TRUE(stranger.ok());
  // A service started in the same session refuses a host certificate that is not the session's.
  EXPECT_FALSE(DialService(m_id, start(), *stranger).ok());
}

}  // namespace
}  // namespace devicesim::test
