// The client of lockdownd, the device's gatekeeper on port 62078: values of
// its domains, sessions (over TLS when the device asks), and the start of
// on-device services. Every request has a deadline. A client whose requests
// and replies may have fallen out of step is broken for good: every later
// request fails at once with ErrBroken, and callers open a fresh client.
// A Client is used by one task at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/stream.h"
#include "lockdown/errors.h"
#include "plistx/value.h"
#include "usbmux/pair_record.h"
#include "usbmux/usbmux.h"

namespace lockdown {

class Pairing;

// lockdownd's port on the device.
inline constexpr uint16_t kPort = 62078;
// The deadline of a request, and of GetValue on the disk-usage domains,
// which the device computes slowly.
inline constexpr std::chrono::seconds kCallTimeout{20};
inline constexpr std::chrono::seconds kDiskUsageTimeout{90};

// A service that lockdownd started: its name, port and whether it wants TLS.
struct StartedService {
  std::string Name;
  uint16_t Port = 0;
  bool TLS = false;
};

class Client {
 public:
  // Takes a stream already connected to lockdownd on dev.
  Client(std::unique_ptr<base::Stream> conn, usbmux::Device dev);
  // Releases the stream without a StopSession; call Close() to end a
  // session properly.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // True once a failed or out-of-step exchange has made the client unusable.
  bool Broken() const { return m_broken; }
  // The device this client talks to.
  const usbmux::Device& Device() const { return m_dev; }

  // Returns the device's Type (empty when absent or not text).
  base::Result<std::string> QueryType();

  // Returns the value of key in domain (the root domain when domain is
  // empty; the whole domain when key is empty). ErrValueMissing when the
  // device has no such value; ErrBroken when the reply echoes another
  // domain or key.
  base::Result<plistx::Value> GetValue(const std::string& domain, const std::string& key);

  // Returns a whole domain (the root domain when empty); fails with
  // "lockdown: domain %q is not a dictionary" when it is something else.
  base::Result<plistx::Dictionary> GetDomain(const std::string& domain);

  // Starts a session with record and switches to TLS when the device asks.
  // ErrPairRecordRejected when the device no longer knows the host (also
  // when it refuses our certificate in TLS, whichever version: under TLS 1.3
  // a QueryType after the handshake brings such a refusal to light);
  // "lockdown session TLS: <cause>" when the handshake fails (the client is
  // then broken).
  base::Status StartSession(const usbmux::PairRecord& record);

  // Asks lockdownd to start a service, retrying once with the session's
  // escrow bag when the device is escrow-locked. Fails with
  // ErrServiceNotAllowed ("…: <name> (<code>)"), ErrBroken when the reply
  // names another service, or "lockdown: service %s returned no port".
  base::Result<StartedService> StartService(const std::string& name);

  // Returns a new stream to a started service's port, over TLS when tls is
  // set. Fails with the usbmuxd error, "service %s TLS: <cause>", or
  // "lockdown: service needs TLS but there is no pair record" when no
  // session was started.
  base::Result<std::unique_ptr<base::Stream>> DialService(const std::string& name, uint16_t port, bool tls);

  // StartService, then DialService; returns the service stream.
  base::Result<std::unique_ptr<base::Stream>> OpenService(const std::string& name);

  // Sends StopSession when a session is open and the client is not broken
  // (ignoring its outcome), then closes the stream. Returns the close error.
  base::Status Close();

  // Pairs this host with the device (see pairing.h for Pairing). Returns
  // the saved record; ErrPairingPending, ErrDeviceLocked or ErrUserDenied
  // when the user has not (yet) agreed on the device.
  base::Result<usbmux::PairRecord> Pair(Pairing& pairing);

 private:
  // Sends one request and returns its reply. Fails with ErrBroken without
  // sending when the client is broken, with the stream's error (marking it
  // broken), with ErrBroken when the reply answers another request, and
  // with a lockdown Error for a device error reply (the client stays
  // usable).
  base::Result<plistx::Dictionary> callTimeout(plistx::Dictionary request, std::chrono::milliseconds timeout);
  base::Result<plistx::Dictionary> call(plistx::Dictionary request) {
    return callTimeout(std::move(request), kCallTimeout);
  }
  // Returns a broken-for-good error "ErrBroken: <detail>" and marks the
  // client broken.
  base::Error breakWith(const std::string& detail);
  // Fails with ErrBroken when the reply's key holds text other than asked.
  base::Status checkEcho(const plistx::Dictionary& reply, const char* key, const std::string& asked);
  base::Result<plistx::Dictionary> requestService(const std::string& name);

  std::unique_ptr<base::Stream> m_conn;
  usbmux::Device m_dev;
  std::string m_sessionID;
  std::optional<usbmux::PairRecord> m_rec;
  bool m_broken = false;
};

// Connects to lockdownd on dev through usbmuxd and checks that it answers
// QueryType. Returns the usbmuxd or lockdown error; the stream is closed
// then.
base::Result<std::unique_ptr<Client>> Connect(const usbmux::Device& dev);

}  // namespace lockdown
