/*
 * Client side of the usbmuxd protocol. It finds and dials the daemon's address, frames plist
 * requests behind a 16-byte header and reads the replies. On top of that sit the requests for
 * device lists, the BUID, pair records and device ports. A Conn numbers its requests with a tag. A
 * successful Connect hands the Conn's stream to the caller. The program name and bundle ID sent
 * with each request are process-wide and guarded by a mutex.
 */
#include "usbmux/usbmux.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/socket_stream.h"
#include "plistx/codec.h"

namespace usbmux {

const base::Error ErrUsbmuxdUnreachable = base::Error::Sentinel("usbmuxd is not reachable");
const base::Error ErrNoPairRecord = base::Error::Sentinel("usbmux: no pair record for device");

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kRequestTimeout = std::chrono::seconds(15);
// The header holds the total length, the protocol version, the message type and the tag, each a
// 32-bit little-endian value.
constexpr uint32_t kHeaderSize = 16;
// Upper bound on a frame's announced length, header included; a larger value is rejected before
// any payload buffer is allocated.
constexpr uint32_t kMaxMessage = 64u * 1024 * 1024;
// How far the payload buffer may grow ahead of the bytes received.
constexpr size_t kReadChunk = 1 << 20;
constexpr uint32_t kProtocolVersion = 1;
constexpr uint32_t kPlistMessage = 8;

// Guards g_progName and g_bundleID, which any thread may set while request reads them.
std::mutex g_identityMutex;
std::string g_progName = "usbmux";
std::string g_bundleID;

void putLE32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getLE32(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

std::string messageType(const plistx::Dictionary& reply) {
  return plistx::String(plistx::Get(reply, "MessageType")).value_or("");
}

// The daemon wants the port in network byte order read as a host number.
int64_t swappedPort(uint16_t port) { return static_cast<uint16_t>((port >> 8) | (port << 8)); }

}  // namespace

void SetProgName(std::string name) {
  std::lock_guard lock(g_identityMutex);
  g_progName = std::move(name);
}

void SetBundleID(std::string id) {
  std::lock_guard lock(g_identityMutex);
  g_bundleID = std::move(id);
}

std::string ProgName() {
  std::lock_guard lock(g_identityMutex);
  return g_progName;
}

std::string BundleID() {
  std::lock_guard lock(g_identityMutex);
  return g_bundleID;
}

std::string ResultMeaning(int64_t code) {
  switch (code) {
    case 1: return "bad command";
    case 2: return "device not connected";
    case 3: return "connection refused by device";
    case 6: return "bad protocol version";
    default: return "unknown error";
  }
}

base::Error MakeResultError(std::string op, int64_t code) {
  // Example: op "Connect" with code 3 gives "usbmux Connect: connection refused by device (3)";
  // the payload keeps op and code, so callers can test the code without parsing the text.
  std::string text = fmt::format("usbmux {}: {} ({})", op, ResultMeaning(code), code);
  return base::Error::WithPayload(std::move(text), ResultError{std::move(op), code});
}

base::Status checkResult(const std::string& op, const plistx::Dictionary& reply) {
  // Only a Result message can report failure; any other reply type, and a Result whose Number
  // reads as 0, counts as success.
  if (messageType(reply) != "Result") return base::Ok();
  const int64_t code = plistx::Int(plistx::Get(reply, "Number"));
  if (code == 0) return base::Ok();
  return MakeResultError(op, code);
}

DaemonAddress Address() {
  const char* env = std::getenv("USBMUXD_SOCKET_ADDRESS");
  const std::string value = env ? env : "";
  // When the variable is unset or empty, the default Unix socket path is used.
  if (value.empty()) return {"unix", "/var/run/usbmuxd"};
  if (auto scheme = value.find("://"); scheme != std::string::npos) {
    std::string network = value.substr(0, scheme);
    for (char& ch : network) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return {network, value.substr(scheme + 3)};
  }
  // "unix:/path" names a Unix socket, although it holds a colon: no TCP
  // host is called "unix", and the simulator and its users write it so.
  if (value.size() > 5 && strncasecmp(value.c_str(), "unix:", 5) == 0) return {"unix", value.substr(5)};
  if (value.find(':') != std::string::npos) return {"tcp", value};
  return {"unix", value};
}

bool LeavesThisComputer(const DaemonAddress& where) {
  if (where.network != "tcp") return false;
  // rfind strips the port, so "[::1]:27015" gives "[::1]" and then the brackets come off; without
  // a colon, rfind yields npos and the whole string is kept.
  std::string host = where.address.substr(0, where.address.rfind(':'));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // An empty host is dialled as 127.0.0.1.
  if (host.empty() || strcasecmp(host.c_str(), "localhost") == 0) return false;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) != 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return !IN6_IS_ADDR_LOOPBACK(&v6);
  // A host name other than localhost is not resolved here, so it counts as leaving this computer.
  return true;
}

base::Result<std::unique_ptr<Conn>> Dial() {
  const DaemonAddress where = Address();
  auto stream = base::Dial(where.network, where.address, kConnectTimeout);
  if (!stream.ok()) {
    // The address travels as the payload, so that the user can be told
    // where the daemon was looked for.
    return base::Error::WithPayload(fmt::format("{} ({} {}): {}", ErrUsbmuxdUnreachable.Text(), where.network,
                                                where.address, stream.error().Text()),
                                    where, {ErrUsbmuxdUnreachable, stream.error()});
  }
  return std::make_unique<Conn>(std::move(stream).value());
}

base::Status Conn::Close() {
  // Returns Ok whatever the stream's Close does.
  m_c->Close();
  return base::Ok();
}

base::Result<plistx::Dictionary> Conn::request(plistx::Dictionary message) {
  // One deadline covers both writing the request and reading its reply.
  base::DeadlineGuard deadline(*m_c, kRequestTimeout);
  // The identity is copied under the lock once, so a single request never mixes names set at the
  // same time by another thread.
  const std::string progName = ProgName();
  const std::string bundleID = BundleID();
  message["ClientVersionString"] = progName + "-1.0";
  message["ProgName"] = progName;
  if (!bundleID.empty()) message["BundleID"] = bundleID;
  message["kLibUSBMuxVersion"] = int64_t{3};

  std::string payload = TRY(plistx::EncodeXML(plistx::Value(std::move(message))));
  // The tag is incremented before use, so the first request on a Conn carries 1.
  ++m_tag;
  std::vector<uint8_t> frame(kHeaderSize + payload.size());
  // The length field counts header plus payload: a 300-byte payload gives 316.
  putLE32(&frame[0], static_cast<uint32_t>(frame.size()));
  putLE32(&frame[4], kProtocolVersion);
  putLE32(&frame[8], kPlistMessage);
  putLE32(&frame[12], m_tag);
  std::copy(payload.begin(), payload.end(), frame.begin() + kHeaderSize);
  TRY(m_c->Write(frame));
  return readMessage();
}

base::Result<plistx::Dictionary> Conn::readMessage() {
  uint8_t header[kHeaderSize];
  TRY(base::ReadFull(*m_c, header));
  const uint32_t length = getLE32(header);
  // Any length below 16 cannot hold even the header.
  if (length < kHeaderSize || length > kMaxMessage) {
    return base::Error(fmt::format("usbmux: invalid message length {}", length));
  }
  // The buffer grows as the bytes arrive, so that a daemon announcing a
  // large message and sending little cannot make us hold memory for all of it.
  const size_t want = length - kHeaderSize;
  std::vector<uint8_t> payload;
  while (payload.size() < want) {
    const size_t have = payload.size();
    // Example: a length of 3 MiB plus 16 gives want of 3 MiB, read in three 1 MiB steps; a daemon
    // that stops after the first step leaves only 1 MiB allocated.
    payload.resize(have + std::min<size_t>(want - have, kReadChunk));
    TRY(base::ReadFull(*m_c, std::span(payload).subspan(have)));
  }
  return plistx::Decode(payload);
}

Device parseDevice(const plistx::Dictionary& entry) {
  Device device;
  device.DeviceID = plistx::Int(plistx::Get(entry, "DeviceID"));
  const plistx::Dictionary* props = plistx::Dict(plistx::Get(entry, "Properties"));
  if (!props) return device;
  const plistx::Value* udid = plistx::Get(*props, "UDID");
  // An empty UDID falls back to SerialNumber. When both are absent or empty, UDID stays empty, and
  // ListDevices then drops the entry.
  if (udid && udid->AsString() && !udid->AsString()->empty()) {
    device.UDID = *udid->AsString();
  } else if (const plistx::Value* serial = plistx::Get(*props, "SerialNumber"); serial && serial->AsString()) {
    device.UDID = *serial->AsString();
  }
  if (const plistx::Value* type = plistx::Get(*props, "ConnectionType"); type && type->AsString()) {
    device.ConnectionType = *type->AsString();
  }
  // The top-level DeviceID wins; the one under Properties is used only when the top-level value
  // reads as 0.
  if (device.DeviceID == 0) device.DeviceID = plistx::Int(plistx::Get(*props, "DeviceID"));
  return device;
}

base::Result<std::vector<Device>> Conn::ListDevices() {
  plistx::Dictionary reply = TRY(request({{"MessageType", "ListDevices"}}));
  TRY(checkResult("ListDevices", reply));
  std::vector<Device> usb, others;
  if (const plistx::Value* list = plistx::Get(reply, "DeviceList"); list && list->AsArray()) {
    for (const plistx::Value& entry : *list->AsArray()) {
      const plistx::Dictionary* dict = entry.AsDict();
      if (!dict) continue;
      Device device = parseDevice(*dict);
      if (device.UDID.empty()) continue;
      (device.ConnectionType == "USB" ? usb : others).push_back(std::move(device));
    }
  }
  // USB devices come first, then all others, each group in the order the daemon listed them.
  usb.insert(usb.end(), others.begin(), others.end());
  return usb;
}

base::Result<std::string> Conn::ReadBUID() {
  plistx::Dictionary reply = TRY(request({{"MessageType", "ReadBUID"}}));
  TRY(checkResult("ReadBUID", reply));
  const plistx::Value* buid = plistx::Get(reply, "BUID");
  if (!buid || !buid->AsString() || buid->AsString()->empty()) return base::Error("usbmux: empty BUID");
  return *buid->AsString();
}

base::Result<PairRecord> Conn::ReadPairRecord(const std::string& udid) {
  plistx::Dictionary reply = TRY(request({{"MessageType", "ReadPairRecord"}, {"PairRecordID", udid}}));
  const plistx::Value* data = plistx::Get(reply, "PairRecordData");
  // No checkResult here: an error reply carries no PairRecordData and so also yields
  // ErrNoPairRecord, as does a decoded record lacking HostID, HostCertificate or HostPrivateKey.
  if (!data || !data->AsData()) return ErrNoPairRecord;
  auto decoded = plistx::Decode(*data->AsData());
  if (!decoded.ok()) return base::Wrap(decoded.error(), "decode pair record");
  PairRecord record = FromDictionary(*decoded);
  if (!record.Complete()) return ErrNoPairRecord;
  return record;
}

base::Status Conn::SavePairRecord(const std::string& udid, int64_t deviceID, const PairRecord& record) {
  // The record travels as XML plist bytes inside the PairRecordData field of the request.
  std::string encoded = TRY(plistx::EncodeXML(plistx::Value(ToDictionary(record))));
  plistx::Dictionary reply = TRY(request({{"MessageType", "SavePairRecord"},
                                          {"PairRecordID", udid},
                                          {"PairRecordData", plistx::Data(encoded.begin(), encoded.end())},
                                          {"DeviceID", deviceID}}));
  return checkResult("SavePairRecord", reply);
}

base::Status Conn::DeletePairRecord(const std::string& udid) {
  plistx::Dictionary reply = TRY(request({{"MessageType", "DeletePairRecord"}, {"PairRecordID", udid}}));
  return checkResult("DeletePairRecord", reply);
}

base::Result<std::unique_ptr<base::Stream>> Conn::Connect(int64_t deviceID, uint16_t port) {
  plistx::Dictionary reply = TRY(request({{"MessageType", "Connect"},
                                          {"DeviceID", deviceID},
                                          {"PortNumber", swappedPort(port)}}));
  TRY(checkResult("Connect", reply));
  // After success the daemon connection carries the device port's traffic, so the stream is moved
  // out to the caller and this Conn holds none for later requests.
  return std::move(m_c);
}

base::Result<std::vector<Device>> ListDevices() {
  std::unique_ptr<Conn> conn = TRY(Dial());
  auto devices = conn->ListDevices();
  // The listing, or its error, is returned whatever Close reports.
  base::IgnoreErrorBecause(conn->Close(), "the listing is already read");
  return devices;
}

base::Result<std::unique_ptr<base::Stream>> ConnectPort(int64_t deviceID, uint16_t port) {
  std::unique_ptr<Conn> conn = TRY(Dial());
  auto stream = conn->Connect(deviceID, port);
  // On success the Conn is not closed, since its stream now belongs to the caller.
  if (!stream.ok()) base::IgnoreErrorBecause(conn->Close(), "Connect failed; its error is what matters");
  return stream;
}

}  // namespace usbmux
