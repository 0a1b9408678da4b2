// ClientTLS against an OpenSSL server on a socketpair: the versions and
// suites it offers, the certificate it presents, and the device check.
#include "lockdown/tls_stream.h"

#include <gtest/gtest.h>
#include <openssl/tls1.h>
#include <sys/socket.h>

#include <cstring>
#include <thread>

#include "base/socket_stream.h"
#include "spy_stream.h"
#include "test_identity.h"
#include "tls_server.h"

namespace {

using namespace testing_lockdown;

// Covers the characters only, without the terminating NUL, so "ping" is 4 bytes.
std::span<const uint8_t> bytes(const char* s) { return {reinterpret_cast<const uint8_t*>(s), std::strlen(s)}; }

// One TLS conversation: the server answers "ping" with "pong" and keeps
// what it saw of the handshake.
struct Conversation {
  explicit Conversation(SSL_CTX* ctx) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    serverEnd = std::make_unique<base::SocketStream>(fds[0]);
    clientEnd = std::make_unique<base::SocketStream>(fds[1]);
    // The server handshake runs on its own thread because both sides block and the client's
    // ClientTLS runs on the test thread.
    server = std::thread([this, ctx] { serve(ctx); });
  }
  ~Conversation() {
    // Closing the server end first keeps the join from waiting on a client that never finished.
    serverEnd->Close();
    finish();
  }
  // Waits for the server to be done with the conversation.
  void finish() {
    if (server.joinable()) server.join();
  }

  void serve(SSL_CTX* ctx) {
    // The server end keeps ownership of the descriptor; ServerTLSStream only borrows it.
    ServerTLSStream tls(serverEnd->fd(), ctx);
    if (base::Status accepted = tls.Accept(); !accepted.ok()) {
      serverError = accepted.error().Text();
      return;
    }
    version = tls.Version();
    // The peer certificate belongs to the SSL object that dies when tls goes out of scope, so a
    // copy is kept.
    if (X509* peer = tls.PeerCertificate()) clientCert.reset(X509_dup(peer));
    uint8_t ping[4];
    // Reads exactly the 4 bytes of "ping" before answering; a client that sends less leaves the
    // server waiting until the socket closes.
    if (base::ReadFull(tls, ping).ok()) base::IgnoreErrorBecause(tls.Write(bytes("pong")), "the client checks");
  }

  std::unique_ptr<base::SocketStream> serverEnd;
  std::unique_ptr<base::Stream> clientEnd;
  std::thread server;
  std::string serverError;
  int version = 0;
  lockdown::ossl::X509Ptr clientCert;
};

// Sends "ping" and expects "pong" over the client's TLS stream.
void expectEcho(base::Stream& tls) {
  ASSERT_TRUE(tls.Write(bytes("ping")).ok());
  uint8_t pong[4];
  ASSERT_TRUE(base::ReadFull(tls, pong).ok());
  EXPECT_EQ(std::string(pong, pong + 4), "pong");
}

lockdown::ossl::SslCtx deviceServer(const TestIdentity& id, int version = 0) {
  // The server presents the identity's device certificate and key, so ClientTLS sees the device it
  // expects, or a stranger.
  return ServerContext({id.deviceCert.get(), id.deviceKey.get(), version});
}

TEST(ClientTLS, SpeaksEveryVersionFromTLS10AndPresentsTheHostCertificate) {
  // Each pass pins the server to one version, so success means the client offered that version.
  for (int version : {TLS1_VERSION, TLS1_1_VERSION, TLS1_2_VERSION, TLS1_3_VERSION}) {
    auto ctx = deviceServer(Identity(), version);
    Conversation talk(ctx.get());
    auto tls = lockdown::ClientTLS(std::move(talk.clientEnd), Identity().record);
    ASSERT_TRUE(tls.ok()) << std::hex << version << ": " << tls.error().Text();
    expectEcho(**tls);
    (*tls)->Close();
    // The join makes version and clientCert, written by the server thread, safe to read below.
    talk.finish();
    EXPECT_EQ(talk.version, version);
    auto host = lockdown::ossl::ReadCertificatePEM(Identity().record.HostCertificate);
    ASSERT_TRUE(talk.clientCert);
    EXPECT_EQ(X509_cmp(talk.clientCert.get(), host->get()), 0);
  }
}

// What the client's hello said.
struct Hello {
  std::vector<uint16_t> legacySuites;  // everything but the TLS 1.3 suites and SCSVs
  // Starts true, so the check that it is false also fails if the callback never ran.
  bool serverName = true;
  std::vector<uint16_t> versions;      // supported_versions
};

int recordHello(SSL* ssl, int*, void* arg) {
  auto* hello = static_cast<Hello*>(arg);
  const unsigned char* data = nullptr;
  const size_t size = SSL_client_hello_get0_ciphers(ssl, &data);
  // Suites are 2-byte big-endian values; the i + 1 < size guard drops a trailing odd byte.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint16_t suite = uint16_t(data[i] << 8 | data[i + 1]);
    if ((suite >> 8) != 0x13 && suite != 0x00FF) hello->legacySuites.push_back(suite);
  }
  size_t extSize = 0;
  hello->serverName = SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_server_name, &data, &extSize) == 1;
  if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_versions, &data, &extSize) == 1) {
    // Starts at 1 to skip the list's one-byte length. Example: bytes 08 03 04 03 03 03 02 03 01
    // yield 0x0304, 0x0303, 0x0302, 0x0301.
    for (size_t i = 1; i + 1 < extSize; i += 2) hello->versions.push_back(uint16_t(data[i] << 8 | data[i + 1]));
  }
  return SSL_CLIENT_HELLO_SUCCESS;
}

TEST(ClientTLS, OffersTheEightSuitesInOrderAndNoServerName) {
  auto ctx = deviceServer(Identity());
  Hello hello;
  // The callback writes through a pointer to hello, which must outlive every handshake on this
  // context.
  SSL_CTX_set_client_hello_cb(ctx.get(), recordHello, &hello);
  {
    Conversation talk(ctx.get());
    auto tls = lockdown::ClientTLS(std::move(talk.clientEnd), Identity().record);
    ASSERT_TRUE(tls.ok()) << tls.error().Text();
  }
  // The inner block has ended, and Conversation's destructor joined the server thread, so hello is
  // complete.
  EXPECT_EQ(hello.legacySuites,
            (std::vector<uint16_t>{0xC02F, 0xC030, 0xC013, 0xC014, 0x009C, 0x009D, 0x002F, 0x0035}));
  EXPECT_FALSE(hello.serverName);
  EXPECT_EQ(hello.versions, (std::vector<uint16_t>{0x0304, 0x0303, 0x0302, 0x0301}));
}

TEST(ClientTLS, RefusesADeviceWithAnotherKey) {
  // The server presents Stranger's certificate while the client holds Identity's record, so the
  // key check must fail.
  auto ctx = deviceServer(Stranger());
  Conversation talk(ctx.get());
  auto tls = lockdown::ClientTLS(std::move(talk.clientEnd), Identity().record);
  ASSERT_FALSE(tls.ok());
  EXPECT_EQ(tls.error().Text(),
            "tls handshake: the device's key does not match the pair record's DeviceCertificate");
}

TEST(ClientTLS, RefusesRecordsItCannotUse) {
  const TestIdentity& id = Identity();
  struct Case {
    const char* name;
    std::function<void(usbmux::PairRecord&)> spoil;
    std::string wantPrefix;
  };
  const Case cases[] = {
      {"no device certificate", [](auto& r) { r.DeviceCertificate.clear(); },
       "device certificate: the pair record holds none, so the device cannot be verified"},
      {"device certificate not PEM", [](auto& r) { r.DeviceCertificate = {'x'}; }, "device certificate: "},
      {"host key not PEM", [](auto& r) { r.HostPrivateKey = {'x'}; }, "host certificate: "},
      {"host key of another host", [](auto& r) { r.HostPrivateKey = Stranger().certs.hostKey; },
       "host certificate: key does not fit"},
  };
  for (const Case& c : cases) {
    usbmux::PairRecord record = id.record;
    // Each case spoils a fresh copy, so the cases do not affect one another.
    c.spoil(record);
    auto spy = std::make_shared<SpyLog>();
    auto ctx = deviceServer(id);
    Conversation talk(ctx.get());
    auto tls = lockdown::ClientTLS(std::make_unique<SpyStream>(std::move(talk.clientEnd), spy), record);
    ASSERT_FALSE(tls.ok()) << c.name;
    EXPECT_TRUE(tls.error().Text().starts_with(c.wantPrefix)) << c.name << ": " << tls.error().Text();
    // Zero writes shows that the record is checked before any handshake byte reaches the socket.
    EXPECT_EQ(spy->writes, 0) << c.name << ": nothing may be sent";
  }
}

TEST(ClientTLS, HandshakeHasItsOwnDeadlineAndKeepsTheTimeOut) {
  auto spy = std::make_shared<SpyLog>();
  // Every read fails with a timeout, so the handshake cannot finish and the error must keep its
  // timeout kind.
  spy->failReads = base::TimeoutError("read");
  auto ctx = deviceServer(Identity());
  Conversation talk(ctx.get());
  const auto before = base::Clock::now();
  auto tls = lockdown::ClientTLS(std::make_unique<SpyStream>(std::move(talk.clientEnd), spy), Identity().record);
  ASSERT_FALSE(tls.ok());
  EXPECT_TRUE(base::IsTimeout(tls.error()));
  EXPECT_TRUE(tls.error().Text().starts_with("tls handshake: ")) << tls.error().Text();
  ASSERT_FALSE(spy->deadlines.empty());
  ASSERT_TRUE(spy->deadlines.front().has_value());
  // The first deadline must lie between before and now, each plus kHandshakeTimeout; this brackets
  // when ClientTLS set it.
  EXPECT_GE(*spy->deadlines.front(), before + lockdown::kHandshakeTimeout);
  EXPECT_LE(*spy->deadlines.front(), base::Clock::now() + lockdown::kHandshakeTimeout);
}

TEST(ClientTLS, DeviceEndingTheStreamReadsAsEndOfFile) {
  auto ctx = deviceServer(Identity());
  Conversation talk(ctx.get());
  auto tls = lockdown::ClientTLS(std::move(talk.clientEnd), Identity().record);
  ASSERT_TRUE(tls.ok()) << tls.error().Text();
  ASSERT_TRUE((*tls)->Write(bytes("ping")).ok());
  uint8_t buf[8];
  ASSERT_TRUE(base::ReadFull(**tls, std::span(buf, 4)).ok());
  // The server thread has already answered and returned, so closing its end leaves the client's
  // next read with nothing but end of stream.
  talk.serverEnd->Close();
  auto more = (*tls)->Read(buf);
  ASSERT_FALSE(more.ok());
  EXPECT_TRUE(base::Is(more.error(), base::ErrEOF)) << more.error().Text();
}

}  // namespace
