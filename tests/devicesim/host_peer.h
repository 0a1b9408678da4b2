// Plays the host against the simulated phone with the least code that shows
// the phone's side: framed lockdown requests over the project's usbmux
// client, pairing material from the simulator's own pair-record maker, and
// TLS from its TLS stream.
#pragma once

#include <memory>
#include <string>

#include "base/stream.h"
#include "plistx/value.h"
#include "tls_stream.h"

namespace devicesim::test {

class HostPeer {
 public:
  // Connects to lockdownd (port 62078) of the device.
  static base::Result<std::unique_ptr<HostPeer>> Open(int64_t deviceID);

  // Sends one request and reads one reply, with a 5-second deadline.
  base::Result<plistx::Dictionary> Call(plistx::Dictionary request);
  // The reply's Error code, "" when there is none; ADD_FAILURE on transport errors.
  std::string ErrorOf(plistx::Dictionary request);

  // GetValue DevicePublicKey, a fresh pair record for it, and a Pair request
  // offering it. The record comes back (with the escrow bag) whatever the
  // phone answered; the answer's Error is in `error`.
  base::Result<plistx::Dictionary> Pair(const std::string& buid, std::string& error);
  // Pairs again with the same record (the user's answer to the same host).
  std::string PairAgain(plistx::Dictionary& record);

  // StartSession with the record, then TLS as the phone asks.
  base::Status StartSession(const plistx::Dictionary& record);
  // TLS over the stream with this host certificate and key.
  base::Status StartTls(const plistx::Data& certPem, const plistx::Data& keyPem);

  base::Stream& stream() { return m_tls ? static_cast<base::Stream&>(*m_tls) : *m_plain; }
  TlsStream* tls() { return m_tls.get(); }
  std::string sessionID() const { return m_sessionID; }
  void DropTls() { m_tls.reset(); }

 private:
  explicit HostPeer(std::unique_ptr<base::Stream> plain) : m_plain(std::move(plain)) {}
  std::unique_ptr<base::Stream> m_plain;
  std::unique_ptr<TlsStream> m_tls;
  std::string m_sessionID;
};

// The record's Pair request: the three certificates, HostID and SystemBUID.
plistx::Dictionary PairRequest(const plistx::Dictionary& record);

const plistx::Data& DataOf(const plistx::Dictionary& d, const std::string& key);

// Opens a started service through usbmux, with TLS when asked.
struct ServiceConn {
  std::unique_ptr<base::Stream> plain;
  std::unique_ptr<TlsStream> tls;
  base::Stream& stream() { return tls ? static_cast<base::Stream&>(*tls) : *plain; }
};
base::Result<ServiceConn> DialService(int64_t deviceID, const plistx::Dictionary& startReply,
                                      const plistx::Dictionary& record);

}  // namespace devicesim::test
