// TLS towards a paired device: a base::Stream that runs OpenSSL over another
// stream through a BIO of its own, so that deadlines and errors (time-outs
// included) of the stream below reach the caller unchanged.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "base/result.h"
#include "base/stream.h"
#include "lockdown/errors.h"
#include "lockdown/ossl.h"
#include "usbmux/pair_record.h"

namespace lockdown {

struct DevicePin;  // the device key a session must present

// How long a TLS handshake may take.
inline constexpr std::chrono::seconds kHandshakeTimeout{15};

// Runs a TLS client handshake over stream with the pair record's host
// certificate and returns the encrypted stream, which owns stream.
// TLS 1.0 up to the newest version is offered, with a fixed list of eight
// RSA suites for TLS 1.2 and below, and no server name. The device is
// trusted only when the public key of the certificate it presents equals
// the one in the record's DeviceCertificate; a record without one fails,
// since a device that cannot be checked is not trusted.
// Fails with "host certificate: <cause>", "device certificate: <cause>" or
// "tls handshake: <cause>" (time-outs and stream errors kept as causes;
// ErrHostCertificateRefused when the device refused our certificate).
// On failure stream is closed and gone.
base::Result<std::unique_ptr<base::Stream>> ClientTLS(std::unique_ptr<base::Stream> stream,
                                                      const usbmux::PairRecord& record);

class TLSStream : public base::Stream {
 public:
  explicit TLSStream(std::unique_ptr<base::Stream> inner);
  ~TLSStream() override;

  // Returns the count of plaintext bytes read, at least one; ErrEOF when the
  // device ended TLS; ErrHostCertificateRefused when it refused our
  // certificate; the error of the stream below when that failed.
  base::Result<size_t> Read(std::span<uint8_t> buf) override;
  // Encrypts and writes all of data; fails as Read does.
  base::Status Write(std::span<const uint8_t> data) override;
  // Closes the stream below; safe from another thread to end a blocked Read.
  void Close() override;
  void SetDeadline(base::Deadline deadline) override;

  // The negotiated protocol version (TLS1_VERSION … TLS1_3_VERSION).
  int Version() const { return SSL_version(m_ssl.get()); }

 private:
  friend struct TLSBio;
  friend base::Result<std::unique_ptr<base::Stream>> ClientTLS(std::unique_ptr<base::Stream>,
                                                               const usbmux::PairRecord&);

  // Sets up the client certificate and the device check from record.
  // Fails when a certificate or key does not load.
  base::Status configure(const usbmux::PairRecord& record);
  // Runs the handshake within kHandshakeTimeout; returns its error.
  base::Status handshake();

  // Makes the SSL object: client certificate, versions, suites, the device
  // check, and the BIO over m_inner. Returns OpenSSL's reasons on failure.
  base::Status makeSession(X509* hostCert, EVP_PKEY* hostKey);
  // The error of a failed SSL call: the stream's own error when the stream
  // below failed, ErrEOF when TLS was ended, else OpenSSL's reasons.
  base::Error failure(const char* operation, int rc);

  std::unique_ptr<base::Stream> m_inner;
  std::unique_ptr<DevicePin> m_pin;
  ossl::Ssl m_ssl;  // after m_pin and m_inner: freed before what it points to
  // The last error of the stream below, so that callers see it rather than
  // OpenSSL's summary of it.
  std::optional<base::Error> m_ioError;
  // The last alert the device sent (its description code), 0 for none.
  int m_peerAlert = 0;
};

// True when stream is TLS that negotiated TLS 1.3, where the device judges
// the client certificate only after the handshake has ended for the client.
bool IsTLS13(const base::Stream& stream);

}  // namespace lockdown
