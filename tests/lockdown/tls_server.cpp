/*
 * Provides the device's side of TLS for tests: an OpenSSL server context built from ServerOptions,
 * and a blocking stream over a socket descriptor. A test builds a context, creates ServerTLSStream
 * on its end of a socket, and calls Accept before any Read or Write. The stream shares the
 * descriptor with its caller, so Close only shuts the socket down.
 */
#include "tls_server.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <sys/socket.h>

#include <csignal>

namespace testing_lockdown {

lockdown::ossl::SslCtx ServerContext(const ServerOptions& options) {
  // OpenSSL writes to the socket with write(): a client that hung up must
  // not kill the test program.
  std::signal(SIGPIPE, SIG_IGN);
  lockdown::ossl::SslCtx ctx(SSL_CTX_new(TLS_server_method()));
  SSL_CTX_use_certificate(ctx.get(), options.cert);
  SSL_CTX_use_PrivateKey(ctx.get(), options.key);
  // Security level 0 lets OpenSSL offer the old suites and TLS 1.0 that the tests expect the
  // client to handle.
  SSL_CTX_set_cipher_list(ctx.get(), "ALL:@SECLEVEL=0");
  SSL_CTX_set_min_proto_version(ctx.get(), options.version ? options.version : TLS1_VERSION);
  // With version 0, the minimum falls back to TLS 1.0 and a maximum of 0 leaves the top open. With
  // TLS1_2_VERSION, minimum and maximum are equal, so only TLS 1.2 can be negotiated.
  SSL_CTX_set_max_proto_version(ctx.get(), options.version);
  if (options.refuseClient) {
    // The callback fails every check with "untrusted", and FAIL_IF_NO_PEER_CERT also fails a
    // client that sends no certificate, so no handshake completes.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, [](int, X509_STORE_CTX* store) {
      X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_UNTRUSTED);
      return 0;
    });
  } else {
    // Asks for a client certificate but accepts whatever comes, so a test can inspect it
    // afterwards.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
  }
  return ctx;
}

ServerTLSStream::ServerTLSStream(int fd, SSL_CTX* ctx) : m_fd(fd), m_ssl(SSL_new(ctx)) {
  // O_NONBLOCK is cleared so SSL_accept, SSL_read_ex and SSL_write_ex wait rather than return
  // want-read or want-write.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) & ~O_NONBLOCK);
  SSL_set_fd(m_ssl.get(), fd);
}

base::Status ServerTLSStream::Accept() {
  // The error queue is emptied first so that LastError reports only this handshake's reasons.
  ERR_clear_error();
  if (SSL_accept(m_ssl.get()) == 1) return base::Ok();
  return lockdown::ossl::LastError("server handshake");
}

X509* ServerTLSStream::PeerCertificate() const { return SSL_get0_peer_certificate(m_ssl.get()); }

base::Result<size_t> ServerTLSStream::Read(std::span<uint8_t> buf) {
  size_t n = 0;
  if (SSL_read_ex(m_ssl.get(), buf.data(), buf.size(), &n) == 1) return n;
  // Any read failure is reported as end of file, and the queue is cleared so it does not leak into
  // a later call.
  ERR_clear_error();
  return base::ErrEOF;
}

base::Status ServerTLSStream::Write(std::span<const uint8_t> data) {
  size_t n = 0;
  if (SSL_write_ex(m_ssl.get(), data.data(), data.size(), &n) == 1) return base::Ok();
  return lockdown::ossl::LastError("server write");
}

// shutdown rather than close: the descriptor belongs to the caller, and shutting it down still
// wakes a peer waiting on a read.
void ServerTLSStream::Close() { ::shutdown(m_fd, SHUT_RDWR); }

}  // namespace testing_lockdown
