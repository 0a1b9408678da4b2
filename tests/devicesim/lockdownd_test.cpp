// The simulated lockdownd: values with and without a session, pairing,
// sessions and service start.
#include <gtest/gtest.h>

#include "crypto.h"
#include "host_peer.h"
#include "pair_record_maker.h"
#include "sim_fixture.h"

namespace devicesim::test {
namespace {

// Fixture on SimTest whose fields carry one attached phone, its host connection and its pair
// record from helper to helper. PairWith must run before StartSession, and StartSession must run
// before any request that needs the secure channel.
class LockdowndTest : public SimTest {
 protected:
  // Attaches the profile, connects and pairs; the phone must accept.
  void PairWith(Profile profile) {
    // Attach takes ownership of the profile. The id it returns is what Open dials.
    m_id = Attach(std::move(profile));
    m_peer = Open();
    std::string error;
    // Pair reports two kinds of failure: a failed result for transport or protocol trouble, and a
    // non-empty error string for the phone's own answer, such as a pending dialog. A trusting
    // phone gives neither.
    auto record = m_peer->Pair(m_sim.BUID(), error);
    // ASSERT inside a void helper returns only from the helper. gtest still marks the test as
    // failed.
    ASSERT_TRUE(record.ok()) << record.error().Text();
    ASSERT_EQ(error, "");
    // The record is kept for StartSession, for the escrow bag and for dialing started services in
    // later tests.
    m_record = std::move(*record);
  }
  void StartSession() {
    // Uses the stored record. After success the peer's tls() is non-null, as the session test
    // checks.
    auto started = m_peer->StartSession(m_record);
    ASSERT_TRUE(started.ok()) << started.error().Text();
  }
  // On failure this records a non-fatal failure and returns null instead of stopping the test.
  std::unique_ptr<HostPeer> Open() {
    auto peer = HostPeer::Open(m_id);
    EXPECT_TRUE(peer.ok()) << peer.error().Text();
    return peer.ok() ? std::move(*peer) : nullptr;
  }
  // An empty domain or key is left out of the request rather than sent as an empty string.
  // Get("com.apple.disk_usage", "") sends only Request and Domain, and the reply's Value is then
  // the whole domain dictionary.
  plistx::Dictionary Get(const std::string& domain, const std::string& key) {
    plistx::Dictionary request{{"Request", "GetValue"}};
    if (!domain.empty()) request["Domain"] = domain;
    if (!key.empty()) request["Key"] = key;
    auto reply = m_peer->Call(request);
    EXPECT_TRUE(reply.ok()) << reply.error().Text();
    // A failed call yields an empty dictionary, so errorOf gives "" for it and contains("Value")
    // is false.
    return reply.ok() ? *reply : plistx::Dictionary{};
  }
  // The caller's extra keys, such as EscrowBag, ride along. Request and Service are written last,
  // so they overwrite any keys of the same name in extra.
  plistx::Dictionary StartService(const std::string& name, plistx::Dictionary extra = {}) {
    extra["Request"] = "StartService";
    extra["Service"] = name;
    auto reply = m_peer->Call(extra);
    EXPECT_TRUE(reply.ok()) << reply.error().Text();
    return reply.ok() ? *reply : plistx::Dictionary{};
  }

  uint32_t m_id = 0;
  std::unique_ptr<HostPeer> m_peer;
  plistx::Dictionary m_record;
};

// An empty result means there is no string Error key, which is how these tests spell success.
std::string errorOf(const plistx::Dictionary& reply) {
  return plistx::String(plistx::Get(reply, "Error")).value_or("");
}

// QueryType needs no pairing. A fresh connection answers it and echoes the Request name.
TEST_F(LockdowndTest, QueryTypeNamesLockdown) {
  m_id = Attach("clean-iphone15");
  m_peer = Open();
  auto reply = m_peer->Call({{"Request", "QueryType"}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(plistx::String(plistx::Get(*reply, "Type")), "com.apple.mobile.lockdown");
  EXPECT_EQ(plistx::String(plistx::Get(*reply, "Request")), "QueryType");
}

// Identity keys answer before any session. Private keys and whole non-root domains fail with
// MissingValue.
TEST_F(LockdowndTest, WithoutASessionTellsOnlyIdentity) {
  m_id = Attach("clean-iphone15");
  m_peer = Open();
  struct Case {
    std::string domain, key;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{{"", "ProductType", ""},
                                         {"", "ProductVersion", ""},
                                         {"", "DeviceClass", ""},
                                         {"", "DeviceName", ""},
                                         {"", "UniqueDeviceID", ""},
                                         {"", "WiFiAddress", ""},
                                         {"", "SerialNumber", "MissingValue"},
                                         {"", "InternationalMobileEquipmentIdentity", "MissingValue"},
                                         {"", "NonVolatileRAM", "MissingValue"},
                                         {"com.apple.disk_usage", "", "MissingValue"}}) {
    plistx::Dictionary reply = Get(c.domain, c.key);
    EXPECT_EQ(errorOf(reply), c.error) << c.domain << " " << c.key;
    // A reply carries Value exactly when no error is expected, so a refusal never comes with a
    // value.
    EXPECT_EQ(reply.contains("Value"), c.error.empty()) << c.key;
  }
  // Asking with neither domain nor key returns the whole root domain. Without a session it is
  // filtered like single keys, so SerialNumber is absent.
  plistx::Dictionary root = Get("", "");
  const auto* values = plistx::Dict(plistx::Get(root, "Value"));
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(plistx::String(plistx::Get(*values, "ProductType")), "iPhone15,4");
  EXPECT_FALSE(values->contains("SerialNumber"));
  // DevicePublicKey is data holding PEM text. rfind from position 0 can only match at the start,
  // so 0u means the bytes begin with the header.
  const plistx::Data& key = DataOf(*values, "DevicePublicKey");
  EXPECT_EQ(std::string(key.begin(), key.end()).rfind("-----BEGIN RSA PUBLIC KEY-----", 0), 0u);
}

TEST_F(LockdowndTest, SessionAfterPairingAnswersDomainsOverTLS) {
  PairWith(ShippedProfile("clean-iphone15"));
  // The record from a successful pairing includes a non-empty escrow bag.
  EXPECT_FALSE(DataOf(m_record, "EscrowBag").empty());
  StartSession();
  ASSERT_NE(m_peer->tls(), nullptr);

  plistx::Dictionary serial = Get("", "SerialNumber");
  EXPECT_EQ(plistx::String(plistx::Get(serial, "Value")), "K7QH3V9D2M");
  // A single-key reply echoes the key it answers, and a domain reply echoes its domain.
  EXPECT_EQ(plistx::String(plistx::Get(serial, "Key")), "SerialNumber");

  plistx::Dictionary disk = Get("com.apple.disk_usage", "");
  EXPECT_EQ(plistx::String(plistx::Get(disk, "Domain")), "com.apple.disk_usage");
  EXPECT_EQ(plistx::Int(plistx::Path(disk, {"Value", "TotalDiskCapacity"})), 128000000000);
  EXPECT_EQ(plistx::Int(plistx::Get(Get("com.apple.mobile.battery", "BatteryCurrentCapacity"), "Value")), 87);
  // Unknown domains and unknown keys give the same MissingValue as values withheld before a
  // session.
  EXPECT_EQ(errorOf(Get("com.apple.no_such_domain", "")), "MissingValue");
  EXPECT_EQ(errorOf(Get("", "NoSuchKey")), "MissingValue");
}

TEST_F(LockdowndTest, SomeValuesAreToldOnlyWhenAskedByName) {
  PairWith(ShippedProfile("clean-iphone15"));
  StartSession();
  // Find My: the domain as a whole is empty, the key answers.
  const plistx::Dictionary whole = Get("com.apple.fmip", "");
  // The whole-domain request still succeeds; its Value is an empty dictionary rather than an
  // error.
  const auto* fmip = plistx::Dict(plistx::Get(whole, "Value"));
  ASSERT_NE(fmip, nullptr);
  EXPECT_TRUE(fmip->empty());
  EXPECT_TRUE(plistx::Bool(plistx::Get(Get("com.apple.fmip", "IsAssociated"), "Value")));
  // NonVolatileRAM: not in the root domain, but there by name.
  EXPECT_FALSE(plistx::Dict(plistx::Get(Get("", ""), "Value"))->contains("NonVolatileRAM"));
  EXPECT_NE(plistx::Dict(plistx::Get(Get("", "NonVolatileRAM"), "Value")), nullptr);
}

// A HostID the phone holds no pair record for is refused with InvalidHostID, even when SystemBUID
// is the simulator's own.
TEST_F(LockdowndTest, StartSessionRejectsAnUnknownHost) {
  m_id = Attach("clean-iphone15");
  m_peer = Open();
  EXPECT_EQ(m_peer->ErrorOf({{"Request", "StartSession"},
                             {"ProtocolVersion", "2"},
                             {"HostID", "0D3F2A52-5E2B-4A7B-8C07-2B1D6E7F8A9B"},
                             {"SystemBUID", m_sim.BUID()}}),
            "InvalidHostID");
}

TEST_F(LockdowndTest, TrustSurvivesReattaching) {
  PairWith(ShippedProfile("clean-iphone15"));
  // The phone is detached by its UDID string. Attach then hands out a new id, yet the earlier
  // pairing still lets StartSession succeed.
  ASSERT_TRUE(m_sim.Detach("00008120-001F5DACDCC99396"));
  m_id = Attach("clean-iphone15");
  m_peer = Open();
  StartSession();
}

TEST_F(LockdowndTest, PairingAnswersFollowThePairingState) {
  struct Case {
    std::string state;
    int times;
    std::vector<std::string> answers;
  };
  // Each case lists the answers to the first Pair and to each PairAgain, where "" is acceptance.
  // For Pending with Times 2, two PairingDialogResponsePending answers come before "", so Times
  // counts refusals before the phone gives in. Locked with 0 never gives in, and Locked with 1
  // accepts the second try.
  const std::vector<Case> cases = {
      {"Trusted", 0, {""}},
      {"Pending", 2, {"PairingDialogResponsePending", "PairingDialogResponsePending", ""}},
      {"Locked", 0, {"PasswordProtected", "PasswordProtected", "PasswordProtected"}},
      {"Locked", 1, {"PasswordProtected", ""}},
      {"Denied", 0, {"UserDeniedPairing", "UserDeniedPairing"}},
  };
  for (const Case& c : cases) {
    Profile profile = ShippedProfile("clean-iphone15");
    Sub(profile.dict, "Pairing") = {{"State", c.state}, {"Times", int64_t{c.times}}};
    m_id = Attach(std::move(profile));
    m_peer = Open();
    std::string first;
    auto record = m_peer->Pair(m_sim.BUID(), first);
    ASSERT_TRUE(record.ok());
    std::vector<std::string> answers{first};
    while (answers.size() < c.answers.size()) answers.push_back(m_peer->PairAgain(*record));
    EXPECT_EQ(answers, c.answers) << c.state << " " << c.times;
    // Only an accepted host may start a session.
    EXPECT_EQ(m_peer->StartSession(*record).ok(), c.answers.back().empty()) << c.state;
    // Detaching at the end of each round frees the UDID for the next case's Attach.
    ASSERT_TRUE(m_sim.Detach("00008120-001F5DACDCC99396"));
  }
}

TEST_F(LockdowndTest, PairRefusesMalformedRequests) {
  m_id = Attach("clean-iphone15");
  m_peer = Open();
  std::string error;
  auto good = m_peer->Pair(m_sim.BUID(), error);
  ASSERT_TRUE(good.ok());
  // Another host's material made for another key.
  auto otherKey = GenerateRsaKey(2048);
  ASSERT_TRUE(otherKey.ok());
  auto other = MakePairRecord(otherKey->get(), m_sim.BUID(), {}, "");
  ASSERT_TRUE(other.ok());

  // with replaces or adds one PairRecord entry, and without removes one. Both start from a fresh
  // PairRequest(*good), so no damage carries over between cases.
  auto with = [&](const std::string& key, plistx::Value value) {
    plistx::Dictionary request = PairRequest(*good);
    Sub(request, "PairRecord")[key] = std::move(value);
    return request;
  };
  auto without = [&](const std::string& key) {
    plistx::Dictionary request = PairRequest(*good);
    Sub(request, "PairRecord").erase(key);
    return request;
  };
  struct Case {
    std::string name;
    plistx::Dictionary request;
  };
  const std::vector<Case> cases = {
      {"device certificate for another key", with("DeviceCertificate", *plistx::Get(*other, "DeviceCertificate"))},
      {"host certificate from another root", with("HostCertificate", *plistx::Get(*other, "HostCertificate"))},
      {"root that did not issue the others", with("RootCertificate", *plistx::Get(*other, "RootCertificate"))},
      {"certificate that is not PEM", with("HostCertificate", plistx::Data{'x'})},
      {"certificate as a string", with("HostCertificate", "-----BEGIN CERTIFICATE-----")},
      {"no HostID", without("HostID")},
      {"no SystemBUID", without("SystemBUID")},
      {"no device certificate", without("DeviceCertificate")},
      {"private key sent along", with("HostPrivateKey", *plistx::Get(*good, "HostPrivateKey"))},
      {"no PairRecord", plistx::Dictionary{{"Request", "Pair"}, {"ProtocolVersion", "2"}}},
  };
  // Every single damage, including a host private key sent inside the request, must give
  // InvalidPairRecord.
  for (const Case& c : cases) EXPECT_EQ(m_peer->ErrorOf(c.request), "InvalidPairRecord") << c.name;
}

TEST_F(LockdowndTest, StartServiceOpensAPortPerServiceOrRefuses) {
  PairWith(ShippedProfile("clean-iphone15"));
  auto before = m_peer->Call({{"Request", "StartService"}, {"Service", "com.apple.mobile.installation_proxy"}});
  ASSERT_TRUE(before.ok());
  // Being paired is not enough: without a session StartService is refused with SessionInactive.
  EXPECT_EQ(errorOf(*before), "SessionInactive");
  StartSession();

  // com.apple.afc2 is not among this profile's services, as the profiles test also checks, so it
  // is refused with InvalidService.
  EXPECT_EQ(errorOf(StartService("com.apple.afc2")), "InvalidService");
  plistx::Dictionary proxy = StartService("com.apple.mobile.installation_proxy");
  EXPECT_EQ(errorOf(proxy), "");
  EXPECT_EQ(plistx::String(plistx::Get(proxy, "Service")), "com.apple.mobile.installation_proxy");
  const int64_t port = plistx::Int(plistx::Get(proxy, "Port"));
  // The port must fall in the unprivileged range, 1024 to 65535.
  EXPECT_GE(port, 1024);
  EXPECT_LE(port, 65535);
  EXPECT_FALSE(plistx::Bool(plistx::Get(proxy, "EnableServiceSSL")));
  // installation_proxy runs in plain text while MCInstall asks for SSL, so EnableServiceSSL is
  // decided per service.
  EXPECT_TRUE(plistx::Bool(plistx::Get(StartService("com.apple.mobile.MCInstall"), "EnableServiceSSL")));

  // A started port takes one connection.
  EXPECT_TRUE(DialService(m_id, proxy, m_record).ok());
  // The second dial with the same reply fails because the first dial used up the port.
  EXPECT_FALSE(DialService(m_id, proxy, m_record).ok());
}

TEST_F(LockdowndTest, EscrowLockedPhoneWantsTheEscrowBag) {
  Profile profile = ShippedProfile("clean-iphone15");
  profile.dict["EscrowLocked"] = true;
  PairWith(std::move(profile));
  StartSession();
  // With EscrowLocked set, a missing bag and the foreign bytes {1, 2} both fail. Only the bag from
  // the pair record starts the service.
  EXPECT_EQ(errorOf(StartService("com.apple.mobile.installation_proxy")), "EscrowLocked");
  EXPECT_EQ(errorOf(StartService("com.apple.mobile.installation_proxy", {{"EscrowBag", plistx::Data{1, 2}}})),
            "EscrowLocked");
  EXPECT_EQ(errorOf(StartService("com.apple.mobile.installation_proxy",
                                 {{"EscrowBag", *plistx::Get(m_record, "EscrowBag")}})),
            "");
}

TEST_F(LockdowndTest, StopSessionReturnsToPlainText) {
  PairWith(ShippedProfile("clean-iphone15"));
  StartSession();
  // A wrong SessionID is refused and leaves the session running, so the right ID can still stop it
  // afterwards.
  EXPECT_EQ(m_peer->ErrorOf({{"Request", "StopSession"}, {"SessionID", "not-the-session"}}), "InvalidSessionID");
  EXPECT_EQ(m_peer->ErrorOf({{"Request", "StopSession"}, {"SessionID", m_peer->sessionID()}}), "");
  // After the reply, the host closes TLS, allowing up to five seconds for the shutdown. DropTls
  // then makes later requests go out unencrypted.
  ASSERT_TRUE(m_peer->tls()->Shutdown(std::chrono::seconds(5)));
  m_peer->DropTls();
  // Plain text again, and without a session the phone is as reserved as before.
  EXPECT_EQ(errorOf(Get("", "SerialNumber")), "MissingValue");
  EXPECT_EQ(errorOf(Get("", "ProductType")), "");
}

}  // namespace
}  // namespace devicesim::test
