// Owning handles for OpenSSL objects and the conversion of OpenSSL's
// per-thread error queue into an Error.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <span>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace lockdown::ossl {

template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const { Free(p); }
};

using Bio = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using SslCtx = std::unique_ptr<SSL_CTX, Deleter<SSL_CTX_free>>;
using Ssl = std::unique_ptr<SSL, Deleter<SSL_free>>;

// Returns an error reading "<what>: <OpenSSL's reasons>" and empties the
// thread's error queue; "<what>" alone when the queue was empty.
base::Error LastError(std::string_view what);

// Returns a read-only memory BIO over bytes (not copied: bytes must outlive
// it).
Bio MemoryReader(std::span<const uint8_t> bytes);

// Returns the bytes written to a memory BIO.
std::vector<uint8_t> MemoryContents(BIO* bio);

// Returns the first certificate in PEM bytes; fails when there is none.
base::Result<X509Ptr> ReadCertificatePEM(std::span<const uint8_t> pem);

// Returns the first private key in PEM bytes; fails when there is none.
base::Result<Pkey> ReadPrivateKeyPEM(std::span<const uint8_t> pem);

}  // namespace lockdown::ossl
