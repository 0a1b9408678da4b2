// TLS over another base::Stream (a custom BIO, so it works over any stream,
// sockets and socketpairs alike). The phone's side is the server: it shows
// the device certificate of the pair record, signs with the phone's own key,
// asks for the host's certificate and accepts it only when the pair record's
// root issued it. The client side exists for tests that play the host.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <openssl/ssl.h>

#include "base/stream.h"
#include "crypto.h"

namespace devicesim {

class TlsStream : public base::Stream {
 public:
  ~TlsStream() override;

  // Runs the server handshake over inner (which must outlive the result).
  // The peer must present a certificate issued by root.
  static base::Result<std::unique_ptr<TlsStream>> Accept(base::Stream& inner, X509* deviceCert, EVP_PKEY* deviceKey,
                                                         X509* root, std::chrono::milliseconds timeout);

  // Runs the client handshake, presenting this certificate and key (PEM),
  // offering TLS 1.0 up to maxVersion (0: the newest), no server name. The
  // server's certificate is not checked here: tests compare
  // PeerCertificatePem() themselves.
  static base::Result<std::unique_ptr<TlsStream>> Connect(base::Stream& inner, const plistx::Data& certPem,
                                                          const plistx::Data& keyPem,
                                                          std::chrono::milliseconds timeout, int maxVersion = 0);

  base::Result<size_t> Read(std::span<uint8_t> buf) override;
  base::Status Write(std::span<const uint8_t> data) override;
  // Closes the stream underneath, which also ends a read blocked elsewhere.
  void Close() override;
  void SetDeadline(base::Deadline deadline) override;

  // Ends TLS in both directions (sends close_notify, then waits up to the
  // time-out for the peer's) and leaves the stream underneath open, so that
  // the conversation can go on in plain text, as after StopSession. False
  // when the peer did not answer with its close_notify.
  bool Shutdown(std::chrono::milliseconds timeout);

  std::string PeerCertificatePem() const;
  std::string Version() const { return SSL_get_version(m_ssl); }

 private:
  TlsStream(SSL_CTX* ctx, base::Stream& inner);
  base::Status handshake(bool server, std::chrono::milliseconds timeout);
  base::Error sslFailure(int ret, const std::string& operation);

  SSL_CTX* m_ctx;
  SSL* m_ssl;
  base::Stream& m_inner;
  std::optional<base::Error> m_innerError;  // what the stream underneath reported last
};

}  // namespace devicesim
