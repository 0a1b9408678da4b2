// The client of usbmuxd, the USB multiplexing daemon: it lists attached
// devices, follows attach and detach events, reads the host's system
// identifier, reads and saves pair records, and turns a daemon connection
// into a byte stream to a TCP port on a device.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "base/queue.h"
#include "base/result.h"
#include "base/stream.h"
#include "plistx/value.h"
#include "usbmux/pair_record.h"

namespace usbmux {

// "usbmuxd is not reachable": dialling the daemon failed.
extern const base::Error ErrUsbmuxdUnreachable;
// "usbmux: no pair record for device": missing, refused or incomplete.
extern const base::Error ErrNoPairRecord;

// Program identity sent with every request; set once at start-up.
// ProgName defaults to "usbmux", BundleID to empty (not sent).
void SetProgName(std::string name);
void SetBundleID(std::string id);
std::string ProgName();
std::string BundleID();

// A device as the daemon lists it.
struct Device {
  int64_t DeviceID = 0;
  std::string UDID;
  std::string ConnectionType;  // "USB" for a cable, "Network" over Wi-Fi
  bool operator==(const Device&) const = default;
};

// An attach (Attached = true) or detach event. A detach carries only the
// DeviceID.
struct Event {
  bool Attached = false;
  Device device;
};

// A non-zero result from the daemon; its text is "usbmux %s: %s (%d)".
struct ResultError {
  std::string Op;
  int64_t Code = 0;
};

// The meaning of a daemon result code ("device not connected" for 2, …).
std::string ResultMeaning(int64_t code);
base::Error MakeResultError(std::string op, int64_t code);

// Fails with a ResultError when the reply is a Result with a non-zero code;
// any other reply passes.
base::Status checkResult(const std::string& op, const plistx::Dictionary& reply);

// Where usbmuxd listens: the network ("unix" or "tcp") and the address, from
// USBMUXD_SOCKET_ADDRESS or the default Unix socket /var/run/usbmuxd.
struct DaemonAddress {
  std::string network;
  std::string address;
};
DaemonAddress Address();

// True when the address is reached over TCP on another computer than this
// one (anything but localhost and the loopback addresses 127.0.0.0/8 and
// ::1). Pair records, private keys included, then travel unencrypted.
bool LeavesThisComputer(const DaemonAddress& where);

// One connection to the daemon.
class Conn {
 public:
  explicit Conn(std::unique_ptr<base::Stream> stream) : m_c(std::move(stream)) {}

  base::Status Close();

  base::Result<std::vector<Device>> ListDevices();
  base::Result<std::string> ReadBUID();
  base::Result<PairRecord> ReadPairRecord(const std::string& udid);
  base::Status SavePairRecord(const std::string& udid, int64_t deviceID, const PairRecord& record);
  base::Status DeletePairRecord(const std::string& udid);

  // Turns this connection into a byte stream to port on the device. On
  // success the connection is spent: the stream is returned and this Conn
  // must not be used again.
  base::Result<std::unique_ptr<base::Stream>> Connect(int64_t deviceID, uint16_t port);

  // Sends a request (the common keys added) and reads one reply.
  base::Result<plistx::Dictionary> request(plistx::Dictionary message);
  // Reads one message without a deadline (the event stream).
  base::Result<plistx::Dictionary> readMessage();
  base::Stream& stream() { return *m_c; }

 private:
  std::unique_ptr<base::Stream> m_c;
  uint32_t m_tag = 0;
};

// Opens a connection to the daemon (5-second connect time-out).
base::Result<std::unique_ptr<Conn>> Dial();

// Dial, ListDevices, close.
base::Result<std::vector<Device>> ListDevices();

// Dial, then Connect; the daemon connection is closed when Connect fails.
base::Result<std::unique_ptr<base::Stream>> ConnectPort(int64_t deviceID, uint16_t port);

// Follows attach and detach events until stop is requested or the daemon
// connection breaks; then the queue is closed. No error is delivered after
// the start.
base::Result<std::shared_ptr<base::Queue<Event>>> Listen(std::stop_token stop);

// Reads a device record from a ListDevices entry or an Attached message.
Device parseDevice(const plistx::Dictionary& entry);

}  // namespace usbmux
