// The request/reply rules of the lockdown client against a fake lockdownd
// on a socketpair: what is sent, how replies and device errors are read,
// and when the client breaks for good.
#include "lockdown/client.h"

#include <gtest/gtest.h>

#include "fake_lockdownd.h"
#include "spy_stream.h"
#include "test_identity.h"
#include "tls_server.h"

namespace {

using namespace testing_lockdown;
using plistx::Dictionary;
using plistx::Value;

const usbmux::Device kDevice{7, "00008110-000A1B2C3D4E5F60", "USB"};

// A client on a fake lockdownd, its stream watched by a spy.
struct Harness {
  explicit Harness(Responder respond, SSL_CTX* tls = nullptr) : fake(std::move(respond), tls) {
    client = std::make_unique<lockdown::Client>(std::make_unique<SpyStream>(fake.ClientEnd(), spy), kDevice);
  }
  // Closes the client and returns what the fake received.
  std::vector<Dictionary> finish() {
    base::IgnoreErrorBecause(client->Close(), "tests read the requests");
    return fake.Finish();
  }

  std::shared_ptr<SpyLog> spy = std::make_shared<SpyLog>();
  FakeLockdownd fake;
  std::unique_ptr<lockdown::Client> client;
};

std::string text(const Dictionary& d, const char* key) { return plistx::String(plistx::Get(d, key)).value_or(""); }

TEST(LockdownValues, RequestCarriesOnlyTheKeysAsked) {
  usbmux::SetProgName("tarnwick");
  struct Case {
    std::string domain, key;
  };
  for (const Case& c : {Case{"", ""}, Case{"", "ProductType"}, Case{"com.apple.mobile.battery", ""},
                        Case{"com.apple.disk_usage", "TotalDiskCapacity"}}) {
    Harness h(ByRequest({{"GetValue", Dict({{"Value", "x"}})}}));
    ASSERT_TRUE(h.client->GetValue(c.domain, c.key).ok());
    auto requests = h.finish();
    ASSERT_EQ(requests.size(), 1u);
    const Dictionary& sent = requests[0];
    EXPECT_EQ(text(sent, "Request"), "GetValue");
    EXPECT_EQ(text(sent, "Label"), "tarnwick");
    EXPECT_EQ(sent.contains("Domain"), !c.domain.empty());
    EXPECT_EQ(sent.contains("Key"), !c.key.empty());
    EXPECT_EQ(text(sent, "Domain"), c.domain);
    EXPECT_EQ(text(sent, "Key"), c.key);
  }
}

TEST(LockdownValues, ValueMissingOnlyWithoutValue) {
  struct Case {
    const char* name;
    Dictionary reply;
    std::optional<Value> want;  // nothing: ErrValueMissing
  };
  const Case cases[] = {
      {"text", Dict({{"Value", "iPhone15,2"}}), Value("iPhone15,2")},
      {"empty text", Dict({{"Value", ""}}), Value("")},
      {"empty dictionary", Dict({{"Value", Dictionary{}}}), Value(Dictionary{})},
      {"no Value", Dictionary{}, std::nullopt},
      {"MissingValue", Dict({{"Error", "MissingValue"}}), std::nullopt},
  };
  for (const Case& c : cases) {
    Harness h(ByRequest({{"GetValue", c.reply}}));
    auto value = h.client->GetValue("", "ProductType");
    if (c.want) {
      ASSERT_TRUE(value.ok()) << c.name << ": " << value.error().Text();
      EXPECT_EQ(*value, *c.want) << c.name;
    } else {
      ASSERT_FALSE(value.ok()) << c.name;
      EXPECT_TRUE(base::Is(value.error(), lockdown::ErrValueMissing)) << c.name;
    }
    EXPECT_FALSE(h.client->Broken()) << c.name;
  }
}

TEST(LockdownValues, DeviceErrorIsTypedAndLeavesTheClientUsable) {
  Harness h(ByRequest({{"GetValue", Dict({{"Error", "GetProhibited"}})}, {"QueryType", Dict({{"Type", "x"}})}}));
  auto value = h.client->GetValue("com.apple.mobile.wireless_lockdown", "");
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.error().Text(), "lockdown GetValue: GetProhibited");
  const lockdown::Error* reply = base::As<lockdown::Error>(value.error());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Request, "GetValue");
  EXPECT_EQ(reply->Code, "GetProhibited");
  EXPECT_FALSE(h.client->Broken());
  auto type = h.client->QueryType();
  ASSERT_TRUE(type.ok());
  EXPECT_EQ(*type, "x");
}

TEST(LockdownValues, GetDomainWantsADictionary) {
  Harness h(ByRequest({{"GetValue", Dict({{"Value", "flat"}})}}));
  auto domain = h.client->GetDomain("com.apple.mobile.battery");
  ASSERT_FALSE(domain.ok());
  EXPECT_EQ(domain.error().Text(), "lockdown: domain \"com.apple.mobile.battery\" is not a dictionary");
}

TEST(LockdownBroken, EchoOfAnotherDomainOrKeyBreaksTheClient) {
  struct Case {
    Dictionary reply;
    std::string want;  // empty: the reply passes
  };
  const Case cases[] = {
      {Dict({{"Key", "DeviceName"}, {"Value", "x"}}), R"(asked Key "ProductType", got "DeviceName")"},
      {Dict({{"Domain", "com.apple.disk_usage"}, {"Value", "x"}}),
       R"(asked Domain "com.apple.mobile.battery", got "com.apple.disk_usage")"},
      {Dict({{"Key", int64_t{5}}, {"Domain", "com.apple.mobile.battery"}, {"Value", "x"}}), ""},
  };
  for (const Case& c : cases) {
    Harness h(ByRequest({{"GetValue", c.reply}}));
    auto value = h.client->GetValue("com.apple.mobile.battery", "ProductType");
    if (c.want.empty()) {
      EXPECT_TRUE(value.ok());
      continue;
    }
    ASSERT_FALSE(value.ok());
    EXPECT_TRUE(base::Is(value.error(), lockdown::ErrBroken));
    EXPECT_EQ(value.error().Text(), "lockdown: connection unusable after an earlier error: " + c.want);
    EXPECT_TRUE(h.client->Broken());
  }
}

TEST(LockdownBroken, ReplyToAnotherRequestBreaksForGood) {
  Harness h([](const Dictionary& request) -> std::optional<Dictionary> {
    if (text(request, "Request") == "StartSession") return Dict({{"Request", "StartSession"}, {"SessionID", "S1"}});
    return Dict({{"Request", "GetValue"}, {"Value", "stale"}});
  });
  ASSERT_TRUE(h.client->StartSession(Identity().record).ok());
  auto started = h.client->StartService("com.apple.mobile.diagnostics_relay");
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().Text(),
            "lockdown: connection unusable after an earlier error: sent StartService, got reply to GetValue");
  EXPECT_TRUE(h.client->Broken());

  const int writes = h.spy->writes;
  auto next = h.client->GetValue("", "DeviceName");
  ASSERT_FALSE(next.ok());
  EXPECT_TRUE(next.error().SameAs(lockdown::ErrBroken));
  EXPECT_EQ(h.spy->writes, writes) << "a broken client must not touch the stream";

  auto requests = h.finish();  // Close must not send StopSession now
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(text(requests[1], "Request"), "StartService");
}

TEST(LockdownBroken, TimeOutBreaksTheClient) {
  Harness h(ByRequest({}));
  h.spy->failReads = base::TimeoutError("read");
  auto value = h.client->GetValue("", "DeviceName");
  ASSERT_FALSE(value.ok());
  EXPECT_TRUE(base::IsTimeout(value.error()));
  EXPECT_TRUE(h.client->Broken());
  EXPECT_TRUE(base::Is(h.client->QueryType().error(), lockdown::ErrBroken));
}

TEST(LockdownDeadlines, EachRequestWaitsItsOwnTime) {
  struct Case {
    const char* name;
    std::function<void(lockdown::Client&)> call;
    int seconds;
  };
  const Case cases[] = {
      {"disk usage", [](auto& c) { (void)c.GetValue("com.apple.disk_usage", ""); }, 90},
      {"factory disk usage", [](auto& c) { (void)c.GetValue("com.apple.disk_usage.factory", "x"); }, 90},
      {"battery", [](auto& c) { (void)c.GetValue("com.apple.mobile.battery", ""); }, 20},
      {"query type", [](auto& c) { (void)c.QueryType(); }, 20},
      {"start service", [](auto& c) { (void)c.StartService("com.apple.afc"); }, 20},
  };
  for (const Case& c : cases) {
    Harness h(ByRequest({}));
    const auto before = base::Clock::now();
    c.call(*h.client);
    const auto after = base::Clock::now();
    ASSERT_GE(h.spy->deadlines.size(), 2u) << c.name;
    ASSERT_TRUE(h.spy->deadlines.front().has_value()) << c.name;
    EXPECT_GE(*h.spy->deadlines.front(), before + std::chrono::seconds(c.seconds)) << c.name;
    EXPECT_LE(*h.spy->deadlines.front(), after + std::chrono::seconds(c.seconds)) << c.name;
    EXPECT_FALSE(h.spy->deadlines.back().has_value()) << c.name << ": the deadline must be cleared";
  }
}

TEST(LockdownSession, StartSessionSendsTheRecordAndCloseStopsIt) {
  Harness h(ByRequest({{"StartSession", Dict({{"SessionID", "S-42"}})}}));
  ASSERT_TRUE(h.client->StartSession(Identity().record).ok());
  auto requests = h.finish();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(text(requests[0], "Request"), "StartSession");
  EXPECT_EQ(text(requests[0], "ProtocolVersion"), "2");
  EXPECT_EQ(text(requests[0], "HostID"), Identity().record.HostID);
  EXPECT_EQ(text(requests[0], "SystemBUID"), Identity().record.SystemBUID);
  EXPECT_FALSE(requests[0].contains("HostPrivateKey"));
  EXPECT_EQ(text(requests[1], "Request"), "StopSession");
  EXPECT_EQ(text(requests[1], "SessionID"), "S-42");
}

TEST(LockdownSession, CloseWithoutSessionSendsNothing) {
  Harness h(ByRequest({}));
  EXPECT_TRUE(h.finish().empty());
}

TEST(LockdownSession, RejectedRecordIsItsOwnError) {
  for (const char* code : {"InvalidHostID", "InvalidPairRecord", "SessionInactive"}) {
    Harness h(ByRequest({{"StartSession", Dict({{"Error", code}})}}));
    base::Status session = h.client->StartSession(Identity().record);
    ASSERT_FALSE(session.ok());
    const bool rejected = std::string(code) != "SessionInactive";
    EXPECT_EQ(base::Is(session.error(), lockdown::ErrPairRecordRejected), rejected) << code;
    if (!rejected) {
      EXPECT_EQ(session.error().Text(), "lockdown StartSession: SessionInactive");
    }
    EXPECT_EQ(h.finish().size(), 1u) << code << ": no StopSession without a session";
  }
}

// A fake that speaks TLS after StartSession, presenting identity's device
// certificate.
lockdown::ossl::SslCtx deviceTLS(const TestIdentity& identity) {
  return ServerContext({identity.deviceCert.get(), identity.deviceKey.get()});
}

TEST(LockdownSession, SessionSwitchesToTLSWhenAsked) {
  auto tls = deviceTLS(Identity());
  Harness h(ByRequest({{"StartSession", Dict({{"SessionID", "S-1"}, {"EnableSessionSSL", true}})},
                       {"GetValue", Dict({{"Value", "Anna’s iPhone"}})}}),
            tls.get());
  ASSERT_TRUE(h.client->StartSession(Identity().record).ok());
  auto name = h.client->GetValue("", "DeviceName");
  ASSERT_TRUE(name.ok()) << name.error().Text();
  EXPECT_EQ(*name, Value("Anna’s iPhone"));

  auto requests = h.finish();
  EXPECT_EQ(h.fake.TLSError(), "");
  // The fake speaks TLS 1.3, under which a QueryType confirms at once that
  // the device took our certificate.
  ASSERT_EQ(requests.size(), 4u) << "QueryType, GetValue and StopSession travel over TLS";
  EXPECT_EQ(text(requests[1], "Request"), "QueryType");
  EXPECT_EQ(text(requests[3], "Request"), "StopSession");
  auto host = lockdown::ossl::ReadCertificatePEM(Identity().record.HostCertificate);
  ASSERT_NE(h.fake.ClientCertificate(), nullptr);
  EXPECT_EQ(X509_cmp(h.fake.ClientCertificate(), host->get()), 0);
}

TEST(LockdownSession, RefusedHostCertificateIsARejectedRecordWhicheverTLSVersion) {
  // Up to TLS 1.2 the refusal ends the handshake; under TLS 1.3 it arrives
  // after the handshake, as an alert on the first read.
  for (int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
    SCOPED_TRACE(version);
    auto tls = ServerContext(
        {Identity().deviceCert.get(), Identity().deviceKey.get(), version, /*refuseClient=*/true});
    Harness h(ByRequest({{"StartSession", Dict({{"SessionID", "S-1"}, {"EnableSessionSSL", true}})}}), tls.get());
    base::Status session = h.client->StartSession(Identity().record);
    ASSERT_FALSE(session.ok());
    EXPECT_TRUE(base::Is(session.error(), lockdown::ErrPairRecordRejected)) << session.error().Text();
    EXPECT_TRUE(base::Is(session.error(), lockdown::ErrHostCertificateRefused)) << session.error().Text();
    EXPECT_TRUE(h.client->Broken());
    h.finish();  // the fake's side ends on its own thread
    EXPECT_NE(h.fake.TLSError(), "");
  }
}

TEST(LockdownSession, DeviceWithAnotherKeyFailsTheSession) {
  auto tls = deviceTLS(Stranger());
  Harness h(ByRequest({{"StartSession", Dict({{"SessionID", "S-1"}, {"EnableSessionSSL", true}})}}), tls.get());
  base::Status session = h.client->StartSession(Identity().record);
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().Text(),
            "lockdown session TLS: tls handshake: the device's key does not match the pair record's "
            "DeviceCertificate");
  EXPECT_TRUE(h.client->Broken());
  EXPECT_EQ(h.finish().size(), 1u) << "no StopSession after a failed handshake";
}

TEST(LockdownSession, RecordWithoutDeviceCertificateIsNotTrusted) {
  auto tls = deviceTLS(Identity());
  Harness h(ByRequest({{"StartSession", Dict({{"SessionID", "S-1"}, {"EnableSessionSSL", true}})}}), tls.get());
  usbmux::PairRecord record = Identity().record;
  record.DeviceCertificate.clear();
  base::Status session = h.client->StartSession(record);
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().Text(),
            "lockdown session TLS: device certificate: the pair record holds none, so the device cannot be "
            "verified");
  EXPECT_EQ(h.spy->writes, 1) << "no handshake is even started";
  EXPECT_TRUE(h.client->Broken());
}

TEST(LockdownServices, StartServiceReadsPortAndTLS) {
  const std::string name = "com.apple.mobile.diagnostics_relay";
  const std::string broken = "lockdown: connection unusable after an earlier error: ";
  struct Case {
    const char* label;
    Dictionary reply;
    uint16_t port;      // 0: an error is wanted
    bool tls;
    std::string error;  // the wanted error text
  };
  const Case cases[] = {
      {"TLS service", Dict({{"Service", name}, {"Port", int64_t{49152}}, {"EnableServiceSSL", true}}), 49152, true, ""},
      {"real port", Dict({{"Port", 49152.0}}), 49152, false, ""},
      {"highest port", Dict({{"Port", uint64_t{65535}}}), 65535, false, ""},
      {"port 0", Dict({{"Port", int64_t{0}}}), 0, false, "lockdown: service " + name + " returned no port"},
      {"port 70000", Dict({{"Port", int64_t{70000}}}), 0, false, "lockdown: service " + name + " returned no port"},
      {"no port", Dictionary{}, 0, false, "lockdown: service " + name + " returned no port"},
      {"invalid", Dict({{"Error", "InvalidService"}}), 0, false,
       "lockdown: service not allowed: " + name + " (InvalidService)"},
      {"prohibited", Dict({{"Error", "ServiceProhibited"}}), 0, false,
       "lockdown: service not allowed: " + name + " (ServiceProhibited)"},
      {"other error", Dict({{"Error", "NoRunningSession"}}), 0, false, "lockdown StartService: NoRunningSession"},
      {"other service", Dict({{"Service", "com.apple.afc"}, {"Port", int64_t{1}}}), 0, false,
       broken + "started " + name + ", got reply for com.apple.afc"},
  };
  for (const Case& c : cases) {
    Harness h(ByRequest({{"StartService", c.reply}}));
    auto started = h.client->StartService(name);
    if (c.port) {
      ASSERT_TRUE(started.ok()) << c.label << ": " << started.error().Text();
      EXPECT_EQ(started->Name, name);
      EXPECT_EQ(started->Port, c.port) << c.label;
      EXPECT_EQ(started->TLS, c.tls) << c.label;
      continue;
    }
    ASSERT_FALSE(started.ok()) << c.label;
    EXPECT_EQ(started.error().Text(), c.error) << c.label;
    const bool notAllowed = c.error.starts_with("lockdown: service not allowed");
    EXPECT_EQ(base::Is(started.error(), lockdown::ErrServiceNotAllowed), notAllowed) << c.label;
    EXPECT_EQ(h.client->Broken(), c.error.starts_with(broken)) << c.label;
  }
}

// lockdownd answering StartService with EscrowLocked until it sees a bag.
Responder escrowLocked(bool acceptBag) {
  return [acceptBag](const Dictionary& request) -> std::optional<Dictionary> {
    const std::string op = text(request, "Request");
    if (op == "StartSession") return Dict({{"Request", op}, {"SessionID", "S"}});
    if (op != "StartService") return Dict({{"Request", op}});
    if (acceptBag && request.contains("EscrowBag")) return Dict({{"Request", op}, {"Port", int64_t{5000}}});
    return Dict({{"Request", op}, {"Error", "EscrowLocked"}});
  };
}

TEST(LockdownServices, EscrowLockedRetriesOnceWithTheBag) {
  const plistx::Data bag{0xEB, 0x01, 0x02};
  for (bool accepted : {true, false}) {
    Harness h(escrowLocked(accepted));
    usbmux::PairRecord record = Identity().record;
    record.EscrowBag = bag;
    ASSERT_TRUE(h.client->StartSession(record).ok());
    auto started = h.client->StartService("com.apple.mobile.MCInstall");
    if (accepted) {
      ASSERT_TRUE(started.ok()) << started.error().Text();
      EXPECT_EQ(started->Port, 5000);
    } else {
      EXPECT_EQ(started.error().Text(), "lockdown StartService: EscrowLocked");
    }
    auto requests = h.finish();
    ASSERT_EQ(requests.size(), 4u) << "session, two starts, stop";
    EXPECT_FALSE(requests[1].contains("EscrowBag"));
    const plistx::Value* sent = plistx::Get(requests[2], "EscrowBag");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(*sent, Value(bag));
  }
}

TEST(LockdownServices, EscrowLockedWithoutBagIsReturnedAsIs) {
  Harness h(escrowLocked(true));
  ASSERT_TRUE(h.client->StartSession(Identity().record).ok());  // its record has no bag
  auto started = h.client->StartService("com.apple.mobile.MCInstall");
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().Text(), "lockdown StartService: EscrowLocked");
  EXPECT_EQ(lockdown::ErrorCode(started.error()), "EscrowLocked");
  EXPECT_EQ(h.finish().size(), 3u) << "session, one start, stop";
}

}  // namespace
