/*
 * Runs one lockdownd conversation per accepted stream. Run reads framed requests from whichever
 * stream is current, plain or TLS, and serve applies the profile's faults around answer, which
 * builds the reply. Each reply carries an After flag that says whether to switch to or from TLS
 * once it has been written. The session ID and host ID set by StartSession decide how much
 * GetValue reveals and whether StartService is allowed, and the host ID also picks the
 * certificates for TLS.
 */
#include "lockdownd.h"

#include <vector>

#include "fault_match.h"
#include "lockdown_pair.h"
#include "lockdown_values.h"
#include "pair_record_maker.h"
#include "plistx/codec.h"
#include "plistx/framed.h"
#include "tls_stream.h"

namespace devicesim {

namespace {

// Bounds both the TLS handshake when a session starts and the TLS shutdown when it stops.
constexpr auto kHandshakeTimeout = std::chrono::seconds(15);

// A missing key or a non-string value gives an empty string, which callers treat as absent; for
// example, a request with no name falls through to InvalidRequest.
std::string stringOf(const plistx::Dictionary& d, std::string_view key) {
  return plistx::String(plistx::Get(d, key)).value_or("");
}

class LockdownConnection {
 public:
  LockdownConnection(DeviceState& device, base::Stream& plain, const DaemonHooks& hooks)
      : m_device(device), m_plain(plain), m_hooks(hooks) {}

  void Run() {
    for (;;) {
      // Each pass reads through the current stream, so after StartSession the next request arrives
      // through TLS; a failed read, such as the host closing, or serve returning false ends the
      // loop.
      auto request = plistx::ReadFramed(current());
      if (!request.ok() || !serve(*request)) return;
    }
  }

 private:
  // What to do once a reply is on its way.
  enum class After { kNothing, kStartTls, kStopTls };

  // m_tls wraps m_plain, so while a session runs, all traffic must go through the TLS stream
  // rather than the plain one.
  base::Stream& current() { return m_tls ? static_cast<base::Stream&>(*m_tls) : m_plain; }

  // Answers one request; false when the conversation is over.
  bool serve(const plistx::Dictionary& request) {
    // Faults are copied for each request, so a change takes effect from the next request on;
    // detach and stop act before any answer, so the host sees the connection end with no reply.
    const Faults faults = m_device.CurrentFaults();
    if (FaultMatches(faults.detachOn, request)) {
      m_hooks.unplug(m_device);
      return false;
    }
    if (FaultMatches(faults.stopDaemonOn, request)) {
      m_hooks.stop();
      return false;
    }
    // A held request waits for the gate before the delay, so the delay is counted from when the
    // gate opens.
    if (FaultMatches(faults.holdOn, request) && !m_hooks.hold(m_device)) return false;
    if (faults.delayMillis > 0 && !m_device.SleepFor(std::chrono::milliseconds(faults.delayMillis))) return false;
    // Fire is reached only for a matching request, so only matching requests use up its count; a
    // hanging phone never replies and leaves only when its reads fail.
    if (FaultMatches(faults.hangOn, request) && m_device.Fire("hang", faults.hangTimes)) {
      waitForHostToGiveUp();
      return false;
    }
    After after = After::kNothing;
    plistx::Dictionary reply = answer(request, after);
    // The reply keeps its body but names another request: a GetValue reply claims to be QueryType,
    // and any other reply claims to be GetValue.
    if (FaultMatches(faults.wrongReplyOn, request) && m_device.Fire("wrongReply", faults.wrongReplyTimes)) {
      reply["Request"] = stringOf(request, "Request") == "GetValue" ? "QueryType" : "GetValue";
    }
    if (FaultMatches(faults.closeMidFrameOn, request) && m_device.Fire("closeMidFrame", faults.closeMidFrameTimes)) {
      writeHalfAndClose(reply);
      return false;
    }
    // The reply goes out on the stream that carried the request, and only then does finish switch,
    // so StartSession's answer is plain text and StopSession's is inside TLS.
    if (!plistx::WriteFramed(current(), plistx::Value(reply)).ok()) return false;
    return finish(after);
  }

  // A phone that never answers still takes the host's bytes until the host
  // gives up and closes, or the phone goes away.
  void waitForHostToGiveUp() {
    uint8_t sink[4096];
    while (current().Read(sink).ok()) {
    }
  }

  void writeHalfAndClose(const plistx::Dictionary& reply) {
    auto xml = plistx::EncodeXML(plistx::Value(reply));
    if (xml.ok()) {
      // The big-endian length prefix announces the whole XML, but only the first half follows: for
      // a 300-byte encoding the header says 300 and 150 bytes are written before the close.
      const uint32_t n = static_cast<uint32_t>(xml->size());
      std::vector<uint8_t> frame = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
      frame.insert(frame.end(), xml->begin(), xml->begin() + n / 2);
      base::IgnoreErrorBecause(current().Write(frame), "the connection is cut off right after");
    }
    current().Close();
  }

  bool finish(After after) {
    if (after == After::kStartTls) return startTls();
    if (after == After::kStopTls && m_tls) {
      // Plain text may follow only once the host has closed its side too;
      // a host that just hangs up ends the conversation.
      const bool closed = m_tls->Shutdown(kHandshakeTimeout);
      // The TLS object is dropped whether or not the shutdown succeeded, so any later request is
      // read from the plain stream.
      m_tls.reset();
      return closed;
    }
    return true;
  }

  bool startTls() {
    // Certificates come from the pair record of the host that started the session; if that host
    // has been unpaired since, the connection ends.
    auto identity = m_device.IdentityFor(m_hostID);
    if (!identity) return false;
    auto tls = TlsStream::Accept(m_plain, identity->deviceCert.get(), m_device.Key(), identity->root.get(),
                                 kHandshakeTimeout);
    if (!tls.ok()) return false;
    m_tls = std::move(*tls);
    return true;
  }

  plistx::Dictionary answer(const plistx::Dictionary& request, After& after) {
    const std::string name = stringOf(request, "Request");
    // Every reply echoes the request's name, and a failure adds an Error string next to any fields
    // the handler has already set.
    plistx::Dictionary reply{{"Request", name}};
    std::string error;
    if (name == "QueryType") {
      reply["Type"] = "com.apple.mobile.lockdown";
    } else if (name == "GetValue") {
      error = getValue(request, reply);
    } else if (name == "Pair") {
      error = pair(request, reply);
    } else if (name == "ValidatePair") {
      if (!m_device.IdentityFor(stringOf(request, "HostID"))) error = "InvalidHostID";
    } else if (name == "Unpair") {
      if (!HandleUnpair(m_device, request)) error = "InvalidHostID";
    } else if (name == "StartSession") {
      error = startSession(request, reply, after);
    } else if (name == "StopSession") {
      error = stopSession(request, after);
    } else if (name == "StartService") {
      error = startService(request, reply);
    } else if (name == "Goodbye") {
      reply["Result"] = "Success";
    } else {
      error = "InvalidRequest";
    }
    if (!error.empty()) reply["Error"] = error;
    return reply;
  }

  std::string getValue(const plistx::Dictionary& request, plistx::Dictionary& reply) {
    const std::string domain = stringOf(request, "Domain");
    const std::string key = stringOf(request, "Key");
    if (!domain.empty()) reply["Domain"] = domain;
    if (!key.empty()) reply["Key"] = key;
    // An empty session ID means no session, which limits the answer to what LookupValue gives
    // without one; Domain and Key are echoed only when the host sent them.
    ValueAnswer found = LookupValue(m_device, !m_sessionID.empty(), domain, key);
    if (found.value) reply["Value"] = std::move(*found.value);
    return found.error;
  }

  std::string pair(const plistx::Dictionary& request, plistx::Dictionary& reply) {
    PairAnswer answer = HandlePair(m_device, request);
    if (answer.error.empty()) reply["EscrowBag"] = answer.escrowBag;
    return answer.error;
  }

  std::string startSession(const plistx::Dictionary& request, plistx::Dictionary& reply, After& after) {
    // A second StartSession gets SessionActive and leaves the running session and its TLS as they
    // are.
    if (!m_sessionID.empty()) return "SessionActive";
    const std::string hostID = stringOf(request, "HostID");
    if (!m_device.IdentityFor(hostID)) return "InvalidHostID";
    m_hostID = hostID;
    m_sessionID = NewUUID();
    reply["SessionID"] = m_sessionID;
    // TLS is always requested, so every successful StartSession is followed by a handshake once
    // this reply has been written.
    reply["EnableSessionSSL"] = true;
    after = After::kStartTls;
    return "";
  }

  std::string stopSession(const plistx::Dictionary& request, After& after) {
    if (m_sessionID.empty()) return "SessionInactive";
    // The host must name the current session; on either error the session and TLS stay up.
    if (stringOf(request, "SessionID") != m_sessionID) return "InvalidSessionID";
    m_sessionID.clear();
    m_hostID.clear();
    after = After::kStopTls;
    return "";
  }

  std::string startService(const plistx::Dictionary& request, plistx::Dictionary& reply) {
    if (m_sessionID.empty()) return "SessionInactive";
    const std::string service = stringOf(request, "Service");
    const auto& offered = m_device.Spec().services;
    auto it = offered.find(service);
    if (it == offered.end()) return "InvalidService";
    // The bag is checked only on a locked phone; the port keeps the host ID so that the service
    // connection can find the same pair record for its own TLS.
    if (m_device.Spec().escrowLocked && !escrowBagMatches(request)) return "EscrowLocked";
    const uint16_t port = m_device.OpenServicePort({service, it->second, m_hostID});
    reply["Service"] = service;
    reply["Port"] = int64_t{port};
    if (it->second) reply["EnableServiceSSL"] = true;
    return "";
  }

  bool escrowBagMatches(const plistx::Dictionary& request) const {
    const auto* bag = plistx::Get(request, "EscrowBag");
    // A missing bag, or one that is not data, never matches.
    return bag && bag->AsData() && *bag->AsData() == m_device.EscrowBag();
  }

  DeviceState& m_device;
  base::Stream& m_plain;
  const DaemonHooks& m_hooks;
  std::unique_ptr<TlsStream> m_tls;
  std::string m_sessionID;
  std::string m_hostID;
};

}  // namespace

void RunLockdownd(DeviceState& device, base::Stream& stream, const DaemonHooks& hooks) {
  // Blocks for the whole conversation; the connection object lives only for this call.
  LockdownConnection(device, stream, hooks).Run();
}

}  // namespace devicesim
