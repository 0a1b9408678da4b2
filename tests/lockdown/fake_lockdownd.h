// A lockdownd stand-in on one end of a socketpair. Each request goes to
// the test's responder, whose reply is sent back; a reply that sets
// EnableSessionSSL switches the conversation to TLS when the fake was given
// a server context. The fake records what it received.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/socket_stream.h"
#include "lockdown/ossl.h"
#include "plistx/value.h"

namespace testing_lockdown {

// Returns the reply to a request, or nothing to hang up.
using Responder = std::function<std::optional<plistx::Dictionary>(const plistx::Dictionary& request)>;

class FakeLockdownd {
 public:
  explicit FakeLockdownd(Responder respond, SSL_CTX* tls = nullptr);
  // Hangs up and waits for the serving thread.
  ~FakeLockdownd();

  // The client's end of the connection (once).
  std::unique_ptr<base::Stream> ClientEnd();

  // Waits until the client has gone (or the responder hung up), then
  // returns every request received.
  std::vector<plistx::Dictionary> Finish();

  // Why the switch to TLS failed, empty when it did not.
  std::string TLSError() const { return m_tlsError; }
  // The certificate the client presented in the TLS handshake, or null.
  X509* ClientCertificate() const { return m_clientCert.get(); }

 private:
  void serve(Responder respond, SSL_CTX* tls);

  std::unique_ptr<base::SocketStream> m_server;
  std::unique_ptr<base::Stream> m_client;
  std::vector<plistx::Dictionary> m_requests;
  std::string m_tlsError;
  lockdown::ossl::X509Ptr m_clientCert;
  std::thread m_thread;
};

// A responder answering each operation from a table: the reply for a
// request is the entry under its Request name, with Request added.
Responder ByRequest(std::map<std::string, plistx::Dictionary> replies);

// A plist dictionary of the given entries (shorthand for tests).
inline plistx::Dictionary Dict(std::initializer_list<std::pair<const std::string, plistx::Value>> entries) {
  return plistx::Dictionary(entries.begin(), entries.end());
}

}  // namespace testing_lockdown
