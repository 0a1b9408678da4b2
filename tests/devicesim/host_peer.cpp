/*
 * Drives the lockdown side of a simulated phone from a test. Open connects to device port 62078
 * over usbmux, and Call frames one request and reads one reply under a 5 s deadline. Pair,
 * PairAgain and StartSession build on Call, and StartSession switches the peer to TLS on the same
 * stream, so every later Call goes through m_tls. DialService opens a started service's port the
 * same way and adds TLS when the start reply asks for it.
 */
#include "host_peer.h"

#include <gtest/gtest.h>

#include "crypto.h"
#include "pair_record_maker.h"
#include "plistx/framed.h"
#include "usbmux/usbmux.h"

namespace devicesim::test {

namespace {
constexpr auto kTimeout = std::chrono::seconds(5);
}  // namespace

// Missing keys and non-data values give a shared static empty value, so the returned reference
// stays valid.
const plistx::Data& DataOf(const plistx::Dictionary& d, const std::string& key) {
  static const plistx::Data kEmpty;
  const auto* v = plistx::Get(d, key);
  return v && v->AsData() ? *v->AsData() : kEmpty;
}

plistx::Dictionary PairRequest(const plistx::Dictionary& record) {
  plistx::Dictionary offered;
  for (const char* key : {"DeviceCertificate", "HostCertificate", "RootCertificate", "HostID", "SystemBUID"}) {
    // Dereferences without a check, so the record must hold all five keys.
    offered[key] = *plistx::Get(record, key);
  }
  return {{"Request", "Pair"},
          {"ProtocolVersion", "2"},
          {"PairRecord", offered},
          {"PairingOptions", plistx::Dictionary{{"ExtendedPairingErrors", true}}}};
}

base::Result<std::unique_ptr<HostPeer>> HostPeer::Open(int64_t deviceID) {
  auto stream = TRY(usbmux::ConnectPort(deviceID, 62078));
  return std::unique_ptr<HostPeer>(new HostPeer(std::move(stream)));
}

base::Result<plistx::Dictionary> HostPeer::Call(plistx::Dictionary request) {
  request["Label"] = "devicesim-test";
  // The guard's 5 s deadline covers both the write and the read, so a silent phone turns into an
  // error.
  base::DeadlineGuard deadline(stream(), kTimeout);
  TRY(plistx::WriteFramed(stream(), plistx::Value(request)));
  return plistx::ReadFramed(stream());
}

std::string HostPeer::ErrorOf(plistx::Dictionary request) {
  auto reply = Call(std::move(request));
  if (!reply.ok()) {
    ADD_FAILURE() << reply.error().Text();
    return "transport error";
  }
  return plistx::String(plistx::Get(*reply, "Error")).value_or("");
}

base::Result<plistx::Dictionary> HostPeer::Pair(const std::string& buid, std::string& error) {
  // The phone's public key PEM comes from GetValue; a reply without Value passes an empty PEM to
  // ParsePublicKeyPem.
  auto reply = TRY(Call({{"Request", "GetValue"}, {"Key", "DevicePublicKey"}}));
  const plistx::Data& pem = DataOf(reply, "Value");
  auto key = TRY(ParsePublicKeyPem(pem));
  plistx::Dictionary record = TRY(MakePairRecord(key.get(), buid, {}, ""));
  error = PairAgain(record);
  return record;
}

std::string HostPeer::PairAgain(plistx::Dictionary& record) {
  auto reply = Call(PairRequest(record));
  if (!reply.ok()) return "transport: " + reply.error().Text();
  // Copies the phone's escrow bag into the caller's record only when the reply carries it as data.
  if (auto bag = plistx::Get(*reply, "EscrowBag"); bag && bag->AsData()) {
    record["EscrowBag"] = *bag->AsData();
  }
  return plistx::String(plistx::Get(*reply, "Error")).value_or("");
}

base::Status HostPeer::StartSession(const plistx::Dictionary& record) {
  auto reply = TRY(Call({{"Request", "StartSession"},
                         {"ProtocolVersion", "2"},
                         {"HostID", *plistx::Get(record, "HostID")},
                         {"SystemBUID", *plistx::Get(record, "SystemBUID")}}));
  // A missing or empty Error string counts as success.
  if (auto code = plistx::String(plistx::Get(reply, "Error")); code && !code->empty()) {
    return base::Error("StartSession: " + *code);
  }
  m_sessionID = plistx::String(plistx::Get(reply, "SessionID")).value_or("");
  // The session ID is kept even when the phone does not ask for session SSL and this call fails.
  if (!plistx::Bool(plistx::Get(reply, "EnableSessionSSL"))) return base::Error("no EnableSessionSSL");
  return StartTls(DataOf(record, "HostCertificate"), DataOf(record, "HostPrivateKey"));
}

base::Status HostPeer::StartTls(const plistx::Data& certPem, const plistx::Data& keyPem) {
  m_tls = TRY(TlsStream::Connect(*m_plain, certPem, keyPem, kTimeout));
  return base::Ok();
}

base::Result<ServiceConn> DialService(int64_t deviceID, const plistx::Dictionary& startReply,
                                      const plistx::Dictionary& record) {
  ServiceConn conn;
  // The start reply's Port is narrowed to 16 bits for ConnectPort.
  const auto port = static_cast<uint16_t>(plistx::Int(plistx::Get(startReply, "Port")));
  conn.plain = TRY(usbmux::ConnectPort(deviceID, port));
  if (plistx::Bool(plistx::Get(startReply, "EnableServiceSSL"))) {
    conn.tls = TRY(TlsStream::Connect(*conn.plain, DataOf(record, "HostCertificate"),
                                      DataOf(record, "HostPrivateKey"), kTimeout));
  }
  return conn;
}

}  // namespace devicesim::test
