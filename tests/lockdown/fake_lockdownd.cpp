/*
 * Runs a scripted lockdownd on a background thread, at one end of a Unix socketpair; the test
 * talks to it through the other end. The serve loop reads one framed plist request and records it.
 * It hands the request to the responder and writes back the reply. It stops on the first read or
 * write failure, or when the responder returns nothing. A reply carrying a true EnableSessionSSL
 * makes the loop wrap the same descriptor in ServerTLSStream, once, when a context was given. The
 * serving thread alone writes the recorded requests, TLS error and client certificate, and
 * Finish's join is what makes them settled for the test to read.
 */
#include "fake_lockdownd.h"

#include <sys/socket.h>

#include "plistx/framed.h"
#include "tls_server.h"

namespace testing_lockdown {

FakeLockdownd::FakeLockdownd(Responder respond, SSL_CTX* tls) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
  m_server = std::make_unique<base::SocketStream>(fds[0]);
  m_client = std::make_unique<base::SocketStream>(fds[1]);
  // The thread takes its own reference, so the caller may destroy its SslCtx as soon as the
  // constructor returns; the lambda drops that reference after serve ends.
  if (tls) SSL_CTX_up_ref(tls);
  m_thread = std::thread([this, respond = std::move(respond), tls] {
    serve(respond, tls);
    if (tls) SSL_CTX_free(tls);
  });
}

FakeLockdownd::~FakeLockdownd() {
  // The server end is closed before joining, so that serve, which only leaves its loop when a read
  // or write fails, has a reason to stop.
  m_server->Close();
  if (m_thread.joinable()) m_thread.join();
}

// Moves the pointer out, so a second call returns null.
std::unique_ptr<base::Stream> FakeLockdownd::ClientEnd() { return std::move(m_client); }

std::vector<plistx::Dictionary> FakeLockdownd::Finish() {
  if (m_thread.joinable()) m_thread.join();
  return m_requests;
}

void FakeLockdownd::serve(Responder respond, SSL_CTX* tls) {
  std::unique_ptr<ServerTLSStream> secure;
  for (;;) {
    // After the switch, every later request and reply goes through TLS over the same descriptor.
    base::Stream& stream = secure ? static_cast<base::Stream&>(*secure) : *m_server;
    auto request = plistx::ReadFramed(stream);
    if (!request.ok()) return;
    m_requests.push_back(*request);
    std::optional<plistx::Dictionary> reply = respond(*request);
    if (!reply || !plistx::WriteFramed(stream, plistx::Value(*reply)).ok()) return;
    // The reply that turns TLS on has already gone out in plaintext above; !secure keeps the
    // switch to at most once per connection.
    if (tls && !secure && plistx::Bool(plistx::Get(*reply, "EnableSessionSSL"))) {
      secure = std::make_unique<ServerTLSStream>(m_server->fd(), tls);
      if (base::Status accepted = secure->Accept(); !accepted.ok()) {
        m_tlsError = accepted.error().Text();
        return;
      }
      if (X509* presented = secure->PeerCertificate()) {
        // SSL_get0_peer_certificate lends its pointer without a reference, so one is taken before
        // m_clientCert owns it.
        X509_up_ref(presented);
        m_clientCert.reset(presented);
      }
    }
  }
}

// Example: with a table holding "GetValue" → {Value: 1}, a request {Request: "GetValue"} gets back
// {Value: 1, Request: "GetValue"}. An unknown name, or a request with no Request string (looked up
// as ""), gets {Request: name}.
Responder ByRequest(std::map<std::string, plistx::Dictionary> replies) {
  return [replies = std::move(replies)](const plistx::Dictionary& request) -> std::optional<plistx::Dictionary> {
    const std::string op = plistx::String(plistx::Get(request, "Request")).value_or("");
    auto found = replies.find(op);
    plistx::Dictionary reply = found == replies.end() ? plistx::Dictionary{} : found->second;
    reply.emplace("Request", op);
    return reply;
  };
}

}  // namespace testing_lockdown
