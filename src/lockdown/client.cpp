/*
 * Implements the lockdownd client: each request is one framed plist dictionary answered by one
 * framed reply, which callTimeout checks for a matching Request name and an Error code. A
 * transport failure or an out-of-step reply sets m_broken, after which callTimeout fails at once
 * with ErrBroken. StartSession may swap the connection for a TLS stream and keeps the pair record
 * that StartService and DialService need later.
 */
#include "lockdown/client.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "lockdown/tls_stream.h"
#include "plistx/framed.h"

namespace lockdown {

namespace {

std::string text(const plistx::Dictionary& dict, std::string_view key) {
  const plistx::Value* v = plistx::Get(dict, key);
  // A missing key and a non-string value both read as empty, which callers treat as absent.
  return v && v->AsString() ? *v->AsString() : std::string();
}

bool isDiskUsage(const std::string& domain) { return domain.starts_with("com.apple.disk_usage"); }

// A failed switch to TLS; a device that refused our certificate no longer
// knows this host, just as when it refuses the pair record outright.
base::Error sessionTLSError(const base::Error& cause) {
  base::Error err = base::Wrap(cause, "lockdown session TLS");
  // A refused certificate carries both ErrPairRecordRejected and the TLS cause, so base::Is
  // matches either one.
  if (!base::Is(cause, ErrHostCertificateRefused)) return err;
  return base::Error::WithCauses(err.Text(), {ErrPairRecordRejected, cause});
}

}  // namespace

Client::Client(std::unique_ptr<base::Stream> conn, usbmux::Device dev)
    : m_conn(std::move(conn)), m_dev(std::move(dev)) {}

Client::~Client() = default;

base::Error Client::breakWith(const std::string& detail) {
  // After this, every later callTimeout returns ErrBroken without touching the stream.
  m_broken = true;
  return base::Error::WithCauses(ErrBroken.Text() + ": " + detail, {ErrBroken});
}

base::Result<plistx::Dictionary> Client::callTimeout(plistx::Dictionary request,
                                                     std::chrono::milliseconds timeout) {
  if (m_broken) return ErrBroken;
  if (!m_conn) return base::ErrClosed;
  const std::string op = text(request, "Request");
  // Every request carries the program name as its Label.
  request["Label"] = usbmux::ProgName();

  // The deadline bounds both the write and the read of this one exchange.
  base::DeadlineGuard deadline(*m_conn, timeout);
  if (base::Status sent = plistx::WriteFramed(*m_conn, plistx::Value(std::move(request))); !sent.ok()) {
    // After a failed write or read, the position in the framed stream is unknown, so the
    // connection cannot be reused.
    m_broken = true;
    return sent.error();
  }
  auto reply = plistx::ReadFramed(*m_conn);
  if (!reply.ok()) {
    m_broken = true;
    return reply.error();
  }
  const plistx::Value* answered = plistx::Get(*reply, "Request");
  // A reply naming another request means requests and replies are out of step; a reply without a
  // Request name is accepted.
  if (!op.empty() && answered && answered->AsString() && *answered->AsString() != op) {
    return breakWith(fmt::format("sent {}, got reply to {}", op, *answered->AsString()));
  }
  // A device Error code fails only this call, tagged with the operation, and leaves the connection
  // usable.
  if (std::string code = text(*reply, "Error"); !code.empty()) return MakeError(op, std::move(code));
  return reply;
}

base::Result<std::string> Client::QueryType() {
  plistx::Dictionary reply = TRY(call({{"Request", "QueryType"}}));
  return text(reply, "Type");
}

base::Status Client::checkEcho(const plistx::Dictionary& reply, const char* key, const std::string& asked) {
  if (asked.empty()) return base::Ok();
  const plistx::Value* echoed = plistx::Get(reply, key);
  // A missing or non-string echo is tolerated; only a different value breaks the client.
  if (!echoed || !echoed->AsString() || *echoed->AsString() == asked) return base::Ok();
  return breakWith(fmt::format("asked {} {}, got {}", key, base::Quote(asked), base::Quote(*echoed->AsString())));
}

base::Result<plistx::Value> Client::GetValue(const std::string& domain, const std::string& key) {
  plistx::Dictionary request{{"Request", "GetValue"}};
  if (!domain.empty()) request["Domain"] = domain;
  if (!key.empty()) request["Key"] = key;
  auto reply = callTimeout(std::move(request), isDiskUsage(domain) ? kDiskUsageTimeout : kCallTimeout);
  if (!reply.ok()) {
    // The device's MissingValue and a reply without a Value both give ErrValueMissing.
    if (ErrorCode(reply.error()) == "MissingValue") return ErrValueMissing;
    return reply.error();
  }
  TRY(checkEcho(*reply, "Key", key));
  TRY(checkEcho(*reply, "Domain", domain));
  auto value = reply->find("Value");
  if (value == reply->end()) return ErrValueMissing;
  return std::move(value->second);
}

base::Result<plistx::Dictionary> Client::GetDomain(const std::string& domain) {
  // An empty key asks for the whole domain.
  plistx::Value value = TRY(GetValue(domain, ""));
  if (plistx::Dictionary* dict = value.AsDict()) return std::move(*dict);
  return base::Error(fmt::format("lockdown: domain {} is not a dictionary", base::Quote(domain)));
}

base::Status Client::StartSession(const usbmux::PairRecord& record) {
  auto reply = call({{"Request", "StartSession"},
                     {"ProtocolVersion", "2"},
                     {"HostID", record.HostID},
                     {"SystemBUID", record.SystemBUID}});
  if (!reply.ok()) {
    const std::string code = ErrorCode(reply.error());
    if (code == "InvalidHostID" || code == "InvalidPairRecord") return ErrPairRecordRejected;
    return reply.error();
  }
  if (const plistx::Value* id = plistx::Get(*reply, "SessionID"); id && id->AsString()) m_sessionID = *id->AsString();
  // The record is kept even without session TLS, because escrow retries and service TLS use it.
  m_rec = record;
  if (!plistx::Bool(plistx::Get(*reply, "EnableSessionSSL"))) return base::Ok();

  // From here on the device speaks TLS only: a failed handshake leaves
  // nothing to talk to.
  auto tls = ClientTLS(std::move(m_conn), record);
  if (!tls.ok()) {
    m_broken = true;
    return sessionTLSError(tls.error());
  }
  m_conn = std::move(tls).value();
  // Under TLS 1.3 the device judges our certificate after the handshake has
  // ended for us, and a refusal arrives only as an alert on the next read.
  // A harmless request now makes such a refusal fail the session here.
  if (IsTLS13(*m_conn)) {
    auto probe = call({{"Request", "QueryType"}});
    // Only a failure that broke the client counts as a refusal; a device Error reply to the probe
    // leaves the session standing.
    if (!probe.ok() && m_broken) return sessionTLSError(probe.error());
  }
  return base::Ok();
}

base::Result<plistx::Dictionary> Client::requestService(const std::string& name) {
  auto reply = call({{"Request", "StartService"}, {"Service", name}});
  // Only an EscrowLocked refusal is retried, and only with an escrow bag from the pair record;
  // otherwise the first reply stands.
  if (reply.ok() || ErrorCode(reply.error()) != "EscrowLocked") return reply;
  if (!m_rec || m_rec->EscrowBag.empty()) return reply;
  return call({{"Request", "StartService"}, {"Service", name}, {"EscrowBag", m_rec->EscrowBag}});
}

base::Result<StartedService> Client::StartService(const std::string& name) {
  auto reply = requestService(name);
  if (!reply.ok()) {
    const std::string code = ErrorCode(reply.error());
    if (code == "InvalidService" || code == "ServiceProhibited") {
      return base::Error::WithCauses(fmt::format("{}: {} ({})", ErrServiceNotAllowed.Text(), name, code),
                                     {ErrServiceNotAllowed, reply.error()});
    }
    return reply.error();
  }
  if (const plistx::Value* started = plistx::Get(*reply, "Service");
      started && started->AsString() && *started->AsString() != name) {
    // A different service name in the reply means replies are out of step.
    return breakWith(fmt::format("started {}, got reply for {}", name, *started->AsString()));
  }
  const int64_t port = plistx::Int(plistx::Get(*reply, "Port"));
  // Anything outside 1 to 65535 is rejected before the narrowing cast to uint16_t.
  if (port < 1 || port > 65535) return base::Error(fmt::format("lockdown: service {} returned no port", name));
  return StartedService{name, static_cast<uint16_t>(port), plistx::Bool(plistx::Get(*reply, "EnableServiceSSL"))};
}

base::Result<std::unique_ptr<base::Stream>> Client::DialService(const std::string& name, uint16_t port, bool tls) {
  std::unique_ptr<base::Stream> stream = TRY(usbmux::ConnectPort(m_dev.DeviceID, port));
  if (!tls) return stream;
  if (!m_rec) {
    // The plain stream is closed here because the caller never receives it.
    stream->Close();
    return base::Error("lockdown: service needs TLS but there is no pair record");
  }
  auto secured = ClientTLS(std::move(stream), *m_rec);
  if (!secured.ok()) return base::Wrap(secured.error(), fmt::format("service {} TLS", name));
  return secured;
}

base::Result<std::unique_ptr<base::Stream>> Client::OpenService(const std::string& name) {
  StartedService service = TRY(StartService(name));
  return DialService(service.Name, service.Port, service.TLS);
}

base::Status Client::Close() {
  // StopSession is sent only when a session is open on a connection that is not broken.
  if (!m_sessionID.empty() && !m_broken) {
    base::IgnoreErrorBecause(call({{"Request", "StopSession"}, {"SessionID", m_sessionID}}),
                             "the stream is closed next either way");
  }
  // Close can run twice: the second call finds no session and no stream.
  m_sessionID.clear();
  if (m_conn) m_conn->Close();
  m_conn.reset();
  return base::Ok();
}

base::Result<std::unique_ptr<Client>> Connect(const usbmux::Device& dev) {
  std::unique_ptr<base::Stream> stream = TRY(usbmux::ConnectPort(dev.DeviceID, kPort));
  auto client = std::make_unique<Client>(std::move(stream), dev);
  // QueryType checks that the port answers as lockdownd before the client is handed out.
  if (auto type = client->QueryType(); !type.ok()) {
    base::IgnoreErrorBecause(client->Close(), "the QueryType error is what matters");
    return type.error();
  }
  return client;
}

}  // namespace lockdown
