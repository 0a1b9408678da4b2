/*
 * Wraps another base::Stream in an OpenSSL client session whose custom BIO reads and writes the
 * inner stream directly. ClientTLS calls configure, which loads the host certificate and key and
 * pins the device key from the pair record. configure then calls makeSession to build the context
 * and SSL object, and ClientTLS finally calls handshake. Read, Write and handshake clear OpenSSL's
 * error queue and the saved stream error before each SSL call. failure() can then report, in this
 * order, a certificate-refusal alert, a clean TLS end, the inner stream's own error, or OpenSSL's
 * reasons. The SSL object and its BIO hold raw pointers to this object and to m_pin.
 */
#include "lockdown/tls_stream.h"

#include <openssl/err.h>

#include <mutex>

namespace lockdown {

// The key the device must present, and whether it presented another.
struct DevicePin {
  // mismatch is set by verifyDevice and read by handshake to give a clearer error than OpenSSL's.
  ossl::Pkey key;
  bool mismatch = false;
};

namespace {

// The suites the device speaks for TLS 1.2 and below, in order of
// preference. Level 0 lets TLS 1.0 and SHA-1 signatures through, which
// older devices still use.
constexpr const char* kLegacySuites =
    "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA:"
    "AES128-GCM-SHA256:AES256-GCM-SHA384:AES128-SHA:AES256-SHA:@SECLEVEL=0";

// The device's certificate is issued by the pairing host, not by an
// authority, so no chain or name is checked: its public key must be the
// one the pair record holds.
int verifyDevice(X509_STORE_CTX* store, void* arg) {
  // arg is the m_pin pointer registered in makeSession.
  auto* pin = static_cast<DevicePin*>(arg);
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  EVP_PKEY* presented = leaf ? X509_get0_pubkey(leaf) : nullptr;
  // Only a result of 1 means equal keys; any other result, or a leaf with no key, fails the
  // handshake as a mismatch.
  if (presented && EVP_PKEY_eq(presented, pin->key.get()) == 1) return 1;
  pin->mismatch = true;
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

// Alerts by which a device says it does not accept the certificate shown.
bool refusesCertificate(int alert) {
  switch (alert) {
    case SSL_AD_BAD_CERTIFICATE:
    case SSL_AD_UNSUPPORTED_CERTIFICATE:
    case SSL_AD_CERTIFICATE_REVOKED:
    case SSL_AD_CERTIFICATE_EXPIRED:
    case SSL_AD_CERTIFICATE_UNKNOWN:
    case SSL_AD_UNKNOWN_CA:
    case SSL_AD_ACCESS_DENIED:
    case SSL_AD_CERTIFICATE_REQUIRED:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The BIO through which OpenSSL reads and writes the stream below.
struct TLSBio {
  static TLSStream* owner(BIO* bio) { return static_cast<TLSStream*>(BIO_get_data(bio)); }

  static int read(BIO* bio, char* out, size_t size, size_t* done) {
    // Retry flags are cleared because the inner stream blocks instead of asking OpenSSL to retry.
    // A failure returns 0 and keeps the stream's error for failure() to report.
    TLSStream* self = owner(bio);
    BIO_clear_retry_flags(bio);
    auto n = self->m_inner->Read(std::span(reinterpret_cast<uint8_t*>(out), size));
    if (!n.ok()) {
      self->m_ioError = n.error();
      *done = 0;
      return 0;
    }
    *done = *n;
    return 1;
  }

  static int write(BIO* bio, const char* in, size_t size, size_t* done) {
    TLSStream* self = owner(bio);
    BIO_clear_retry_flags(bio);
    auto written = self->m_inner->Write(std::span(reinterpret_cast<const uint8_t*>(in), size));
    if (!written.ok()) {
      self->m_ioError = written.error();
      *done = 0;
      return 0;
    }
    *done = size;
    return 1;
  }

  // Only flush is answered as handled; every other control returns 0.
  static long ctrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

  // Notes each alert the device sends, so that a refusal of our
  // certificate can be told from other failures.
  static void info(const SSL* ssl, int where, int ret) {
    // For alerts, OpenSSL puts the description in the low byte of ret and the level in the high
    // byte.
    if ((where & SSL_CB_READ_ALERT) == 0) return;
    if (auto* self = static_cast<TLSStream*>(SSL_get_app_data(ssl))) self->m_peerAlert = ret & 0xff;
  }

  static int create(BIO* bio) {
    // Marks the BIO ready for use; its data pointer is set later, in makeSession.
    BIO_set_init(bio, 1);
    return 1;
  }

  static const BIO_METHOD* method() {
    static BIO_METHOD* m = [] {
      // Built once, the first time any stream needs it, and shared by every stream after that.
      BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tarnwick stream");
      BIO_meth_set_read_ex(made, read);
      BIO_meth_set_write_ex(made, write);
      BIO_meth_set_ctrl(made, ctrl);
      BIO_meth_set_create(made, create);
      return made;
    }();
    return m;
  }
};

TLSStream::TLSStream(std::unique_ptr<base::Stream> inner) : m_inner(std::move(inner)) {}

TLSStream::~TLSStream() = default;

base::Status TLSStream::configure(const usbmux::PairRecord& record) {
  auto hostCert = ossl::ReadCertificatePEM(record.HostCertificate);
  if (!hostCert.ok()) return base::Wrap(hostCert.error(), "host certificate");
  auto hostKey = ossl::ReadPrivateKeyPEM(record.HostPrivateKey);
  if (!hostKey.ok()) return base::Wrap(hostKey.error(), "host certificate");
  // An empty certificate is rejected before parsing, so that the error names the cause rather than
  // a PEM failure.
  if (record.DeviceCertificate.empty()) {
    return base::Error("device certificate: the pair record holds none, so the device cannot be verified");
  }
  auto deviceCert = ossl::ReadCertificatePEM(record.DeviceCertificate);
  if (!deviceCert.ok()) return base::Wrap(deviceCert.error(), "device certificate");

  // The pin must exist before makeSession, which hands its address to the verify callback.
  m_pin = std::make_unique<DevicePin>();
  // X509_get_pubkey returns a new reference, which key now owns.
  m_pin->key.reset(X509_get_pubkey(deviceCert->get()));
  if (!m_pin->key) return ossl::LastError("device certificate: no public key");
  return makeSession(hostCert->get(), hostKey->get());
}

base::Status TLSStream::makeSession(X509* hostCert, EVP_PKEY* hostKey) {
  ERR_clear_error();
  ossl::SslCtx ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return ossl::LastError("tls context");
  if (SSL_CTX_use_certificate(ctx.get(), hostCert) != 1 || SSL_CTX_use_PrivateKey(ctx.get(), hostKey) != 1 ||
      SSL_CTX_check_private_key(ctx.get()) != 1) {
    return base::Wrap(ossl::LastError("key does not fit"), "host certificate");
  }
  // Version 0 as the maximum means the newest the library knows; TLS 1.3
  // keeps its own default suites.
  if (SSL_CTX_set_min_proto_version(ctx.get(), TLS1_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(ctx.get(), 0) != 1 ||
      SSL_CTX_set_cipher_list(ctx.get(), kLegacySuites) != 1) {
    return ossl::LastError("tls context");
  }
  // The custom callback replaces chain verification entirely; SSL_VERIFY_PEER makes a failed check
  // end the handshake.
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(ctx.get(), verifyDevice, m_pin.get());

  m_ssl.reset(SSL_new(ctx.get()));
  BIO* bio = BIO_new(TLSBio::method());
  if (!m_ssl || !bio) {
    // Covers either allocation failing; BIO_free does nothing with null.
    BIO_free(bio);
    return ossl::LastError("tls session");
  }
  BIO_set_data(bio, this);
  // One BIO serves both directions, and the SSL object takes ownership of it.
  SSL_set_bio(m_ssl.get(), bio, bio);
  // Lets the info callback, which gets only the SSL pointer, find this stream.
  SSL_set_app_data(m_ssl.get(), this);
  SSL_set_info_callback(m_ssl.get(), TLSBio::info);
  SSL_set_connect_state(m_ssl.get());
  return base::Ok();
}

base::Status TLSStream::handshake() {
  base::DeadlineGuard deadline(*m_inner, kHandshakeTimeout);
  ERR_clear_error();
  m_ioError.reset();
  const int rc = SSL_connect(m_ssl.get());
  if (rc == 1) return base::Ok();
  // Checked before failure(), so that a pin mismatch is not reported as a generic verify error.
  if (m_pin->mismatch) {
    ERR_clear_error();
    return base::Error("tls handshake: the device's key does not match the pair record's DeviceCertificate");
  }
  return base::Wrap(failure("failed", rc), "tls handshake");
}

base::Error TLSStream::failure(const char* operation, int rc) {
  // A refusal alert wins over everything else. For example, a bad_certificate alert followed by
  // the device closing is reported as ErrHostCertificateRefused, not as an EOF or a stream error.
  if (refusesCertificate(m_peerAlert)) {
    ERR_clear_error();
    return base::Error::WithCauses(
        ErrHostCertificateRefused.Text() + " (alert: " + SSL_alert_desc_string_long(m_peerAlert) + ")",
        {ErrHostCertificateRefused});
  }
  const int code = SSL_get_error(m_ssl.get(), rc);
  // The device sent close_notify, meaning TLS ended cleanly.
  if (code == SSL_ERROR_ZERO_RETURN) {
    ERR_clear_error();
    return base::ErrEOF;
  }
  // The inner stream's error, such as a time-out, is returned as it was, instead of OpenSSL's
  // summary of it.
  if (m_ioError) {
    ERR_clear_error();
    return *m_ioError;
  }
  return ossl::LastError(operation);
}

base::Result<size_t> TLSStream::Read(std::span<uint8_t> buf) {
  // An empty buffer returns 0 at once, without calling into OpenSSL.
  if (buf.empty()) return size_t{0};
  ERR_clear_error();
  m_ioError.reset();
  size_t n = 0;
  const int rc = SSL_read_ex(m_ssl.get(), buf.data(), buf.size(), &n);
  if (rc == 1) return n;
  return failure("tls read", rc);
}

base::Status TLSStream::Write(std::span<const uint8_t> data) {
  if (data.empty()) return base::Ok();
  ERR_clear_error();
  m_ioError.reset();
  size_t n = 0;
  const int rc = SSL_write_ex(m_ssl.get(), data.data(), data.size(), &n);
  if (rc == 1) return base::Ok();
  return failure("tls write", rc);
}

// Only the inner stream is closed; the SSL object lives until the stream is destroyed.
void TLSStream::Close() { m_inner->Close(); }

void TLSStream::SetDeadline(base::Deadline deadline) { m_inner->SetDeadline(deadline); }

bool IsTLS13(const base::Stream& stream) {
  const auto* tls = dynamic_cast<const TLSStream*>(&stream);
  // Any stream that is not a TLSStream yields false.
  return tls != nullptr && tls->Version() == TLS1_3_VERSION;
}

base::Result<std::unique_ptr<base::Stream>> ClientTLS(std::unique_ptr<base::Stream> stream,
                                                      const usbmux::PairRecord& record) {
  auto tls = std::make_unique<TLSStream>(std::move(stream));
  // The handshake runs only after a successful configure. On either failure the inner stream is
  // closed before tls is destroyed.
  base::Status ready = tls->configure(record);
  if (ready.ok()) ready = tls->handshake();
  if (!ready.ok()) {
    tls->Close();
    return ready.error();
  }
  return std::unique_ptr<base::Stream>(std::move(tls));
}

}  // namespace lockdown
