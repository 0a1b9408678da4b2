// One host connection to the simulated usbmuxd: requests until the host
// goes away, or until the connection becomes an event stream (Listen) or a
// stream to the phone (Connect).
#include "daemon.h"
#include "device_record.h"
#include "service_connection.h"

namespace devicesim {

namespace {

// usbmuxd's result codes.
constexpr int64_t kResultOK = 0;
constexpr int64_t kResultBadCommand = 1;
constexpr int64_t kResultBadDevice = 2;
constexpr int64_t kResultConnectionRefused = 3;
constexpr int64_t kResultBadVersion = 6;
// Bounds the Listen reply and the initial Attached events, which are written while the daemon lock
// is held.
constexpr auto kEventWriteTimeout = std::chrono::seconds(5);

std::string stringOf(const plistx::Dictionary& d, std::string_view key) {
  // A missing or non-string value reads as an empty string.
  return plistx::String(plistx::Get(d, key)).value_or("");
}

// The port travels in network byte order read as a host-order number.
uint16_t portOf(const plistx::Dictionary& request) {
  const auto raw = static_cast<uint16_t>(plistx::Int(plistx::Get(request, "PortNumber")));
  // Swaps the two bytes: a PortNumber of 32498 (0x7EF2) gives port 0xF27E, which is 62078.
  return static_cast<uint16_t>((raw >> 8) | (raw << 8));
}

}  // namespace

class Daemon::Client {
 public:
  // Holds references only; the worker thread's shared pointer keeps the stream alive for as long
  // as Run executes.
  Client(Daemon& daemon, base::Stream& stream) : m_daemon(daemon), m_stream(stream) {}

  void Run() {
    for (;;) {
      auto message = ReadUsbmuxMessage(m_stream);
      // A read error or a closed stream ends this connection.
      if (!message.ok()) return;
      // Each reply carries the tag of the request it answers; events are written with tag 0.
      m_tag = message->tag;
      if (!serve(*message)) return;
    }
  }

 private:
  // Answers one message; false when this connection's usbmuxd part is over.
  bool serve(const UsbmuxMessage& message) {
    // The version is checked first, so a wrong version gets BadVersion even when the body cannot
    // be read.
    if (message.version != kUsbmuxVersion) return reply(UsbmuxResult(kResultBadVersion));
    if (message.type != kUsbmuxPlistType || !message.decoded) return reply(UsbmuxResult(kResultBadCommand));
    const plistx::Dictionary& request = message.body;
    const std::string type = stringOf(request, "MessageType");
    if (type == "ListDevices") return reply(listDevices());
    if (type == "Listen") return listen();
    if (type == "ReadBUID") return reply({{"BUID", m_daemon.m_buid}});
    if (type == "ReadPairRecord") return reply(readPairRecord(request));
    if (type == "SavePairRecord") return reply(savePairRecord(request));
    if (type == "DeletePairRecord") return reply(deletePairRecord(request));
    if (type == "Connect") return connect(request);
    return reply(UsbmuxResult(kResultBadCommand));
  }

  // A failed write makes serve return false, which ends the connection.
  bool reply(const plistx::Dictionary& body) { return WriteUsbmuxMessage(m_stream, m_tag, body).ok(); }

  plistx::Dictionary listDevices() {
    plistx::Array list;
    std::lock_guard lock(m_daemon.m_mutex);
    for (const auto& device : m_daemon.m_devices) list.push_back(DeviceRecord(*device));
    return {{"DeviceList", std::move(list)}};
  }

  // Answers, sends an "Attached" event per phone already there, then keeps
  // the connection as an event stream until the host closes it.
  bool listen() {
    auto subscriber = std::make_shared<Subscriber>();
    subscriber->stream = &m_stream;
    {
      // The daemon's lock is held while writing, so a host that does not
      // read must not stall it for long.
      std::lock_guard lock(m_daemon.m_mutex);
      base::DeadlineGuard deadline(m_stream, kEventWriteTimeout);
      if (!reply(UsbmuxResult(kResultOK))) return false;
      // These records are written under the same lock that Attach and unplug broadcast under, so
      // each phone reaches this host exactly once, either here or as a later event.
      for (const auto& device : m_daemon.m_devices) {
        if (!WriteUsbmuxMessage(m_stream, 0, DeviceRecord(*device)).ok()) return false;
      }
      m_daemon.m_subscribers.push_back(subscriber);
    }
    // Host bytes are discarded; the reads only wait for the close, including the Close that
    // broadcastLocked does after a failed event.
    uint8_t sink[256];
    while (m_stream.Read(sink).ok()) {
    }
    std::lock_guard lock(m_daemon.m_mutex);
    m_daemon.m_subscribers.remove(subscriber);
    // A Listen connection takes no further requests, so Run stops here.
    return false;
  }

  plistx::Dictionary readPairRecord(const plistx::Dictionary& request) {
    auto data = m_daemon.PairRecordData(stringOf(request, "PairRecordID"));
    // An unknown or missing PairRecordID gives BadDevice.
    if (!data) return UsbmuxResult(kResultBadDevice);
    return {{"PairRecordData", std::move(*data)}};
  }

  plistx::Dictionary savePairRecord(const plistx::Dictionary& request) {
    const std::string udid = stringOf(request, "PairRecordID");
    const auto* data = plistx::Get(request, "PairRecordData");
    // An empty ID or a PairRecordData that is not data is refused; an existing record for the UDID
    // is overwritten.
    if (udid.empty() || data == nullptr || data->AsData() == nullptr) return UsbmuxResult(kResultBadCommand);
    std::lock_guard lock(m_daemon.m_mutex);
    m_daemon.m_pairRecords[udid] = *data->AsData();
    return UsbmuxResult(kResultOK);
  }

  plistx::Dictionary deletePairRecord(const plistx::Dictionary& request) {
    std::lock_guard lock(m_daemon.m_mutex);
    const bool erased = m_daemon.m_pairRecords.erase(stringOf(request, "PairRecordID")) > 0;
    return UsbmuxResult(erased ? kResultOK : kResultBadDevice);
  }

  // On success the connection carries the phone's bytes from here on.
  bool connect(const plistx::Dictionary& request) {
    const auto id = static_cast<uint32_t>(plistx::Int(plistx::Get(request, "DeviceID")));
    // A phone detached since the host listed it is no longer found and gives BadDevice.
    auto device = m_daemon.findByID(id);
    if (!device) return reply(UsbmuxResult(kResultBadDevice));
    const Faults faults = device->CurrentFaults();
    // When SleepFor returns false, the connect is answered with BadDevice instead of going on.
    if (faults.delayMillis > 0 && !device->SleepFor(std::chrono::milliseconds(faults.delayMillis))) {
      return reply(UsbmuxResult(kResultBadDevice));
    }
    // A nonzero refusal code queued for the connect itself, under the empty service name, is sent
    // back as the result.
    if (int64_t code = device->TakeRefusal("")) return reply(UsbmuxResult(code));
    const uint16_t port = portOf(request);
    if (port == kLockdownPort) {
      // LockdownSeat and StreamRegistration live only for this call, so both are released when
      // lockdownd returns.
      LockdownSeat seat(*device);
      if (!seat.ok()) return reply(UsbmuxResult(kResultConnectionRefused));
      StreamRegistration registration(*device, m_stream);
      if (!registration.ok()) return reply(UsbmuxResult(kResultBadDevice));  // unplugged meanwhile
      // After OK the stream carries lockdownd's traffic, and returning false keeps Run from
      // reading usbmux frames from it.
      if (reply(UsbmuxResult(kResultOK))) RunLockdownd(*device, m_stream, m_daemon.m_hooks);
      return false;
    }
    // Only ports that TakeServicePort recognises are served; any other port is refused.
    auto service = device->TakeServicePort(port);
    if (!service) return reply(UsbmuxResult(kResultConnectionRefused));
    // A second refusal check, this one for the named service.
    if (int64_t code = device->TakeRefusal(service->service)) return reply(UsbmuxResult(code));
    StreamRegistration registration(*device, m_stream);
    if (!registration.ok()) return reply(UsbmuxResult(kResultBadDevice));
    if (reply(UsbmuxResult(kResultOK))) RunService(*device, m_stream, *service, m_daemon.m_services);
    return false;
  }

  Daemon& m_daemon;
  base::Stream& m_stream;
  uint32_t m_tag = 0;
};

void Daemon::startWorker(std::unique_ptr<base::SocketStream> stream) {
  // Finished workers are reaped on each new connection, so the list grows only with connections
  // still running.
  reapWorkers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<base::SocketStream> shared(std::move(stream));
  // Once stopping has begun, no thread is started for the new stream.
  if (!trackStream(shared.get())) return;
  std::thread thread([this, shared, done] {
    Client(*this, *shared).Run();
    untrackStream(shared.get());
    // The stream is untracked before it is closed, so RequestStop never reaches it after this
    // thread lets it go.
    shared->Close();
    *done = true;
  });
  std::lock_guard lock(m_mutex);
  m_workers.push_back({std::move(thread), done});
}

}  // namespace devicesim
