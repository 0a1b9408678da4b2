// The device's side of TLS for tests: a blocking OpenSSL server on a
// socket, presenting a chosen certificate and asking for the host's.
#pragma once

#include <functional>
#include <string>

#include "base/stream.h"
#include "lockdown/ossl.h"

namespace testing_lockdown {

struct ServerOptions {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  int version = 0;  // pin to one version (TLS1_VERSION …); 0 for any
  bool refuseClient = false;  // refuse every client certificate, as a device that no longer trusts the host
};

// A server context that accepts TLS 1.0 and up (or the pinned version)
// and requests a client certificate without judging it (or refusing it).
lockdown::ossl::SslCtx ServerContext(const ServerOptions& options);

// TLS over a socket the caller keeps open; reads and writes block.
class ServerTLSStream : public base::Stream {
 public:
  ServerTLSStream(int fd, SSL_CTX* ctx);
  // Runs the server handshake; returns OpenSSL's reasons on failure.
  base::Status Accept();
  // The certificate the client presented, or null.
  X509* PeerCertificate() const;
  // The negotiated protocol version (TLS1_VERSION …).
  int Version() const { return SSL_version(m_ssl.get()); }

  base::Result<size_t> Read(std::span<uint8_t> buf) override;
  base::Status Write(std::span<const uint8_t> data) override;
  void Close() override;
  void SetDeadline(base::Deadline) override {}

 private:
  int m_fd;
  lockdown::ossl::Ssl m_ssl;
};

}  // namespace testing_lockdown
