/*
 * Tests the usbmux client against the fake daemon and a scripted stream. The checks cover how the
 * daemon address comes from the environment and is judged local or remote, and how device lists
 * are ordered and filtered. They also cover how Connect encodes the port and reports result codes,
 * how pair records are read, and how message lengths are bounded. Finally, they check how Listen
 * turns daemon messages into events until it is stopped or the daemon drops the connection.
 */
#include "usbmux/usbmux.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_daemon.h"

namespace {

using testing_usbmux::Bytes;
using testing_usbmux::FakeDaemon;
using testing_usbmux::Frame;
using testing_usbmux::Result;

// A null udidKey leaves every identifier out, giving an entry with no name.
plistx::Dictionary deviceEntry(int64_t id, const char* udidKey, const char* udid, const char* type) {
  plistx::Dictionary props{{"ConnectionType", type}};
  if (udidKey) props[udidKey] = udid;
  return {{"DeviceID", id}, {"MessageType", "Attached"}, {"Properties", props}};
}

TEST(Address, ReadsTheEnvironmentVariable) {
  // Unset and empty both give the default path. The tcp scheme matches in any case, a bare
  // host:port means tcp, a bare path means unix, and unix: works with or without slashes.
  const struct {
    const char* env;
    std::string network, address;
  } cases[] = {
      {nullptr, "unix", "/var/run/usbmuxd"},
      {"", "unix", "/var/run/usbmuxd"},
      {"TCP://127.0.0.1:27015", "tcp", "127.0.0.1:27015"},
      {"unix:///tmp/mux.sock", "unix", "/tmp/mux.sock"},
      {"localhost:27015", "tcp", "localhost:27015"},
      {"/tmp/mux.sock", "unix", "/tmp/mux.sock"},
      {"unix:/tmp/mux.sock", "unix", "/tmp/mux.sock"},
  };
  for (const auto& c : cases) {
    if (c.env) ::setenv("USBMUXD_SOCKET_ADDRESS", c.env, 1);
    else ::unsetenv("USBMUXD_SOCKET_ADDRESS");
    // Address must read the variable on every call for each case to take effect.
    usbmux::DaemonAddress got = usbmux::Address();
    EXPECT_EQ(got.network, c.network) << (c.env ? c.env : "(unset)");
    EXPECT_EQ(got.address, c.address) << (c.env ? c.env : "(unset)");
  }
  ::unsetenv("USBMUXD_SOCKET_ADDRESS");
}

TEST(Address, LeavesThisComputerOnlyOverTCPBeyondLoopback) {
  const struct {
    const char* network;
    const char* address;
    bool leaves;
  } cases[] = {
      {"unix", "/var/run/usbmuxd", false}, {"tcp", "127.0.0.1:27015", false}, {"tcp", "127.8.9.1:27015", false},
      {"tcp", "localhost:27015", false},   {"tcp", "[::1]:27015", false},     {"tcp", ":27015", false},
      {"tcp", "192.168.1.20:27015", true}, {"tcp", "[fe80::1]:27015", true},  {"tcp", "mux.example:27015", true},
      {"tcp", "128.0.0.1:27015", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(usbmux::LeavesThisComputer({c.network, c.address}), c.leaves) << c.address;
  }
}

TEST(ListDevices, PutsUSBFirstFallsBackToSerialAndDropsNamelessEntries) {
  // Expected: USB entries before the network one; the serial number replaces a missing UDID; the
  // ID 12 inside Properties is reported over the top-level 0; the nameless entry and the
  // non-dictionary are dropped.
  FakeDaemon daemon([](const plistx::Dictionary&) {
    plistx::Array list{
        plistx::Value(deviceEntry(7, "UDID", "wifi-1", "Network")),
        plistx::Value(deviceEntry(3, "UDID", "usb-1", "USB")),
        plistx::Value(deviceEntry(0, "SerialNumber", "serial-only", "USB")),
        plistx::Value(deviceEntry(9, nullptr, "", "USB")),
        plistx::Value("not a dictionary"),
    };
    // The third entry carries its ID inside Properties only.
    list[2].AsDict()->at("Properties").AsDict()->emplace("DeviceID", int64_t{12});
    return std::vector<Bytes>{Frame({{"DeviceList", list}})};
  });
  auto devices = usbmux::ListDevices();
  ASSERT_TRUE(devices.ok()) << devices.error().Text();
  const std::vector<usbmux::Device> want{{3, "usb-1", "USB"}, {12, "serial-only", "USB"}, {7, "wifi-1", "Network"}};
  EXPECT_EQ(*devices, want);

  const plistx::Dictionary sent = daemon.Requests().at(0);
  EXPECT_EQ(plistx::String(plistx::Get(sent, "MessageType")), "ListDevices");
  EXPECT_EQ(plistx::String(plistx::Get(sent, "ClientVersionString")), usbmux::ProgName() + "-1.0");
  EXPECT_EQ(plistx::Int(plistx::Get(sent, "kLibUSBMuxVersion")), 3);
  EXPECT_EQ(plistx::Get(sent, "BundleID"), nullptr) << "an empty bundle identifier is not sent";
}

TEST(Connect, SwapsThePortAndReportsResultCodes) {
  int64_t answer = 0;
  FakeDaemon daemon([&](const plistx::Dictionary&) { return std::vector<Bytes>{Frame(Result(answer))}; });
  auto ok = usbmux::ConnectPort(5, 62078);
  ASSERT_TRUE(ok.ok()) << ok.error().Text();
  // The port goes out byte-swapped: 62078 is 0xF27E, swapped to 0x7EF2, which is 32498.
  EXPECT_EQ(plistx::Int(plistx::Get(daemon.Requests().at(0), "PortNumber")), 32498);

  // Each nonzero code becomes a ResultError keeping the operation and the code; known codes are
  // named, and any other is called unknown.
  const struct {
    int64_t code;
    std::string text;
  } cases[] = {
      {2, "usbmux Connect: device not connected (2)"},
      {3, "usbmux Connect: connection refused by device (3)"},
      {42, "usbmux Connect: unknown error (42)"},
  };
  for (const auto& c : cases) {
    // The handler captures answer by reference, so this changes the next reply.
    answer = c.code;
    auto refused = usbmux::ConnectPort(5, 62078);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().Text(), c.text);
    const auto* result = base::As<usbmux::ResultError>(refused.error());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, c.code);
    EXPECT_EQ(result->Op, "Connect");
  }
}

TEST(PairRecords, IncompleteOrMissingRecordsAreNoRecord) {
  usbmux::PairRecord full;
  full.HostID = "5A3C1F4E-2B7D-4E8A-9C6F-0D1E2F3A4B5C";
  full.SystemBUID = "BUID";
  full.HostCertificate = {'c'};
  full.HostPrivateKey = {'k'};
  usbmux::PairRecord noKey = full;
  noKey.HostPrivateKey.clear();

  std::optional<usbmux::PairRecord> stored;
  FakeDaemon daemon([&](const plistx::Dictionary&) -> std::vector<Bytes> {
    // With nothing stored the daemon answers with code 2, which ReadPairRecord must turn into
    // ErrNoPairRecord.
    if (!stored) return {Frame(Result(2))};
    auto xml = plistx::EncodeXML(plistx::Value(usbmux::ToDictionary(*stored)));
    return {Frame({{"PairRecordData", plistx::Data(xml->begin(), xml->end())}})};
  });
  auto conn = usbmux::Dial();
  ASSERT_TRUE(conn.ok());

  auto missing = (*conn)->ReadPairRecord("udid");
  EXPECT_TRUE(base::Is(missing.error(), usbmux::ErrNoPairRecord));
  stored = noKey;
  auto incomplete = (*conn)->ReadPairRecord("udid");
  // A record without its private key is refused like a missing one.
  EXPECT_TRUE(base::Is(incomplete.error(), usbmux::ErrNoPairRecord));
  stored = full;
  auto found = (*conn)->ReadPairRecord("udid");
  ASSERT_TRUE(found.ok()) << found.error().Text();
  EXPECT_EQ(*found, full);
}

TEST(Messages, LengthsOutsideTheLimitsAreRefused) {
  // 15 is one byte short of the header and the other is one byte over 64 MiB; each case gets its
  // own daemon and socket.
  for (uint32_t bad : {15u, 64u * 1024 * 1024 + 1}) {
    FakeDaemon daemon([&](const plistx::Dictionary&) { return std::vector<Bytes>{Frame(Result(0), bad)}; });
    auto r = usbmux::ListDevices();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().Text(), "usbmux: invalid message length " + std::to_string(bad));
  }
}

// Hands out fixed bytes, then EOF, noting the largest buffer it was asked
// to fill.
class ScriptedStream : public base::Stream {
 public:
  ScriptedStream(Bytes bytes, std::shared_ptr<size_t> largest) : m_bytes(std::move(bytes)), m_largest(largest) {}
  base::Result<size_t> Read(std::span<uint8_t> buf) override {
    *m_largest = std::max(*m_largest, buf.size());
    // Once every byte is handed out, each further read reports EOF.
    if (m_at == m_bytes.size()) return base::ErrEOF;
    const size_t n = std::min(buf.size(), m_bytes.size() - m_at);
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), n, buf.begin());
    m_at += n;
    return n;
  }
  base::Status Write(std::span<const uint8_t>) override { return base::Ok(); }
  void Close() override {}
  void SetDeadline(base::Deadline) override {}

 private:
  Bytes m_bytes;
  size_t m_at = 0;
  std::shared_ptr<size_t> m_largest;
};

TEST(Messages, AnnouncedLengthIsNotHeldBeforeTheBytesArrive) {
  // A header announcing the largest allowed message, then a few bytes.
  Bytes bytes = Frame(Result(0), 64u * 1024 * 1024);
  auto largest = std::make_shared<size_t>(0);
  usbmux::Conn conn(std::make_unique<ScriptedStream>(bytes, largest));
  auto message = conn.readMessage();
  ASSERT_FALSE(message.ok());
  EXPECT_TRUE(base::Is(message.error(), base::ErrUnexpectedEOF)) << message.error().Text();
  // The client must read in pieces of at most 1 MiB rather than allocate the announced length up
  // front.
  EXPECT_LE(*largest, size_t{1} << 20);
}

TEST(Dial, UnreachableDaemonKeepsSentinelAndCause) {
  ::setenv("USBMUXD_SOCKET_ADDRESS", "tcp://127.0.0.1:1", 1);
  auto r = usbmux::ListDevices();
  ::unsetenv("USBMUXD_SOCKET_ADDRESS");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::Is(r.error(), usbmux::ErrUsbmuxdUnreachable));
  // The sentinel's text, the network and the address come first; the underlying cause follows the
  // colon.
  EXPECT_EQ(r.error().Text().rfind("usbmuxd is not reachable (tcp 127.0.0.1:1): ", 0), 0u) << r.error().Text();
}

TEST(Listen, TurnsMessagesIntoEventsAndClosesWhenStopped) {
  FakeDaemon daemon([](const plistx::Dictionary&) {
    // The Result and three messages are sent at once in answer to the Listen request; Paired
    // yields no event, so the second event is the detach.
    return std::vector<Bytes>{
        Frame(Result(0)),
        Frame(deviceEntry(4, "UDID", "usb-4", "USB")),
        Frame({{"MessageType", "Paired"}, {"DeviceID", int64_t{4}}}),
        Frame({{"MessageType", "Detached"}, {"DeviceID", int64_t{4}}}),
    };
  });
  std::stop_source stop;
  auto events = usbmux::Listen(stop.get_token());
  ASSERT_TRUE(events.ok()) << events.error().Text();
  auto first = (*events)->Pop();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->Attached);
  EXPECT_EQ(first->device, (usbmux::Device{4, "usb-4", "USB"}));
  auto second = (*events)->Pop();
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(second->Attached);
  EXPECT_EQ(second->device.DeviceID, 4);
  // Nothing more arrives; stopping closes the queue although the read blocks.
  stop.request_stop();
  EXPECT_EQ((*events)->Pop(), std::nullopt);
}

TEST(Listen, QueueClosesWhenTheDaemonGoesAway) {
  FakeDaemon daemon([](const plistx::Dictionary&) { return std::vector<Bytes>{Frame(Result(0))}; });
  std::stop_source stop;
  auto events = usbmux::Listen(stop.get_token());
  ASSERT_TRUE(events.ok());
  // Closing the daemon's side makes the listener's read fail, and the queue closes with no stop
  // request.
  daemon.DropConnections();
  EXPECT_EQ((*events)->Pop(), std::nullopt);
}

}  // namespace
