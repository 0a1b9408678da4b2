/*
 * Runs TLS over a base::Stream through a custom BIO whose read and write call the inner stream.
 * The BIO stores any inner error in m_innerError, so sslFailure can report that error instead of
 * an OpenSSL one. Accept is the device side: it presents the device certificate, allows TLS 1.0 to
 * 1.2, and requires a client certificate issued by the pair record's root. Connect is the host
 * side: it accepts any server certificate, with an optional version cap. Each stream owns its SSL
 * and SSL_CTX, and the handshake and Shutdown run under a timeout on the inner stream.
 */
#include "tls_stream.h"

#include <openssl/err.h>

namespace devicesim {

namespace {

// The suites the phones accept up to TLS 1.2. SECLEVEL 0 lets a host that
// insists on TLS 1.0 with SHA-1 signatures through, as a phone would.
constexpr const char* kCipherList =
    "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA:"
    "AES128-GCM-SHA256:AES256-GCM-SHA384:AES128-SHA:AES256-SHA:@SECLEVEL=0";

// Points into the owning TlsStream. It is allocated in the constructor and deleted by bioDestroy
// when the SSL frees its BIO.
struct BioState {
  base::Stream* stream;
  std::optional<base::Error>* error;
};

// Reports all of len as written on success. On failure it stores the stream's error and returns 0,
// which OpenSSL sees as a failed write.
int bioWrite(BIO* bio, const char* data, size_t len, size_t* written) {
  auto* state = static_cast<BioState*>(BIO_get_data(bio));
  auto status = state->stream->Write({reinterpret_cast<const uint8_t*>(data), len});
  if (!status.ok()) {
    *state->error = status.error();
    return 0;
  }
  *written = len;
  return 1;
}

// On failure the inner error is stored for sslFailure, and 0 tells OpenSSL the read failed.
int bioRead(BIO* bio, char* data, size_t len, size_t* readBytes) {
  auto* state = static_cast<BioState*>(BIO_get_data(bio));
  auto n = state->stream->Read({reinterpret_cast<uint8_t*>(data), len});
  if (!n.ok()) {
    *state->error = n.error();
    return 0;
  }
  *readBytes = *n;
  return 1;
}

// Only flush is acknowledged; every other control answers 0.
long bioCtrl(BIO* bio, int cmd, long num, void* ptr) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int bioDestroy(BIO* bio) {
  delete static_cast<BioState*>(BIO_get_data(bio));
  BIO_set_data(bio, nullptr);
  return 1;
}

// Built once on first use and shared by every TlsStream.
BIO_METHOD* streamMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "base::Stream");
    BIO_meth_set_write_ex(m, bioWrite);
    BIO_meth_set_read_ex(m, bioRead);
    BIO_meth_set_ctrl(m, bioCtrl);
    BIO_meth_set_destroy(m, bioDestroy);
    return m;
  }();
  return method;
}

// Accepts the host only when the pair record's root signed its certificate.
int verifyAgainstRoot(X509_STORE_CTX* ctx, void* root) {
  X509* leaf = X509_STORE_CTX_get0_cert(ctx);
  // Accepts only when IssuedBy holds for the leaf and root. Otherwise the handshake fails with a
  // signature-failure verify error.
  if (leaf != nullptr && IssuedBy(leaf, static_cast<X509*>(root))) return 1;
  X509_STORE_CTX_set_error(ctx, X509_V_ERR_CERT_SIGNATURE_FAILURE);
  return 0;
}

// Client side: the server's certificate is never rejected.
int acceptAny(X509_STORE_CTX*, void*) { return 1; }

SSL_CTX* newContext(const SSL_METHOD* method) {
  SSL_CTX* ctx = SSL_CTX_new(method);
  // Both sides allow TLS 1.0 at the bottom.
  SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
  SSL_CTX_set_cipher_list(ctx, kCipherList);
  return ctx;
}

}  // namespace

TlsStream::TlsStream(SSL_CTX* ctx, base::Stream& inner) : m_ctx(ctx), m_ssl(SSL_new(ctx)), m_inner(inner) {
  BIO* bio = BIO_new(streamMethod());
  BIO_set_data(bio, new BioState{&m_inner, &m_innerError});
  BIO_set_init(bio, 1);
  // One BIO serves both directions; the SSL takes it over, so it is freed with the SSL.
  SSL_set_bio(m_ssl, bio, bio);
}

TlsStream::~TlsStream() {
  // Freeing the SSL frees the BIO and, through bioDestroy, its BioState; the context is released
  // after the SSL that uses it.
  SSL_free(m_ssl);
  SSL_CTX_free(m_ctx);
}

base::Result<std::unique_ptr<TlsStream>> TlsStream::Accept(base::Stream& inner, X509* deviceCert, EVP_PKEY* deviceKey,
                                                           X509* root, std::chrono::milliseconds timeout) {
  SSL_CTX* ctx = newContext(TLS_server_method());
  // Phones speak TLS up to 1.2 on lockdown and its services.
  SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_use_certificate(ctx, deviceCert);
  SSL_CTX_use_PrivateKey(ctx, deviceKey);
  // A client that sends no certificate fails the handshake.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  SSL_CTX_set_cert_verify_callback(ctx, verifyAgainstRoot, root);
  // The stream takes ownership of ctx, so a failed handshake frees both through the unique_ptr.
  std::unique_ptr<TlsStream> tls(new TlsStream(ctx, inner));
  TRY(tls->handshake(true, timeout));
  return tls;
}

base::Result<std::unique_ptr<TlsStream>> TlsStream::Connect(base::Stream& inner, const plistx::Data& certPem,
                                                            const plistx::Data& keyPem,
                                                            std::chrono::milliseconds timeout, int maxVersion) {
  X509Ptr cert = TRY(ParseCertificatePem(certPem));
  PKeyPtr key = TRY(ParsePrivateKeyPem(keyPem));
  SSL_CTX* ctx = newContext(TLS_client_method());
  // 0 leaves OpenSSL's default upper version.
  if (maxVersion != 0) SSL_CTX_set_max_proto_version(ctx, maxVersion);
  SSL_CTX_use_certificate(ctx, cert.get());
  SSL_CTX_use_PrivateKey(ctx, key.get());
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(ctx, acceptAny, nullptr);
  std::unique_ptr<TlsStream> tls(new TlsStream(ctx, inner));
  TRY(tls->handshake(false, timeout));
  return tls;
}

base::Status TlsStream::handshake(bool server, std::chrono::milliseconds timeout) {
  base::DeadlineGuard deadline(m_inner, timeout);
  const int ret = server ? SSL_accept(m_ssl) : SSL_connect(m_ssl);
  if (ret != 1) return sslFailure(ret, "tls handshake");
  return base::Ok();
}

base::Error TlsStream::sslFailure(int ret, const std::string& operation) {
  const int code = SSL_get_error(m_ssl, ret);
  // When the inner stream failed, its error is reported wrapped with the operation, and OpenSSL's
  // queue is cleared so stale entries do not leak into later calls.
  if (m_innerError && (code == SSL_ERROR_SYSCALL || code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE)) {
    ERR_clear_error();
    return base::Wrap(*m_innerError, operation);
  }
  // A close_notify from the peer, or a bare socket end with nothing queued, reads as a plain end
  // of stream.
  if (code == SSL_ERROR_ZERO_RETURN || (code == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)) {
    ERR_clear_error();
    return base::ErrEOF;
  }
  return base::Error(operation + ": " + OpenSSLErrorText());
}

base::Result<size_t> TlsStream::Read(std::span<uint8_t> buf) {
  if (buf.empty()) return size_t{0};
  size_t n = 0;
  // Cleared so that an inner error left from an earlier call is not blamed for this one.
  m_innerError.reset();
  const int ret = SSL_read_ex(m_ssl, buf.data(), buf.size(), &n);
  if (ret != 1) {
    base::Error err = sslFailure(ret, "tls read");
    // An end of the inner stream is returned as the bare ErrEOF rather than wrapped.
    if (m_innerError && base::Is(*m_innerError, base::ErrEOF)) return base::ErrEOF;
    return err;
  }
  return n;
}

base::Status TlsStream::Write(std::span<const uint8_t> data) {
  if (data.empty()) return base::Ok();
  size_t n = 0;
  m_innerError.reset();
  const int ret = SSL_write_ex(m_ssl, data.data(), data.size(), &n);
  if (ret != 1) return sslFailure(ret, "tls write");
  return base::Ok();
}

// Closes only the inner stream without sending close_notify; Shutdown does that.
void TlsStream::Close() { m_inner.Close(); }

void TlsStream::SetDeadline(base::Deadline deadline) { m_inner.SetDeadline(deadline); }

bool TlsStream::Shutdown(std::chrono::milliseconds timeout) {
  base::DeadlineGuard deadline(m_inner, timeout);
  int ret = SSL_shutdown(m_ssl);
  // A first call returning 0 has sent close_notify but not yet seen the peer's, so the second call
  // waits for it. True only after a full two-way shutdown.
  if (ret == 0) ret = SSL_shutdown(m_ssl);
  ERR_clear_error();
  return ret == 1;
}

std::string TlsStream::PeerCertificatePem() const {
  X509* peer = SSL_get0_peer_certificate(m_ssl);
  if (peer == nullptr) return "";
  // Empty when the certificate cannot be written as PEM.
  return CertificatePem(peer).ValueOrBecauseErrorIsIgnored("");
}

}  // namespace devicesim
