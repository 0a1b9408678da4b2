/*
 * Wraps the OpenSSL calls the simulated phone needs: RSA key generation, PEM encoding through
 * OSSL_ENCODER into memory BIOs, PEM parsing through OSSL_DECODER or the PEM_read functions, and
 * two certificate checks. Each failure becomes a base::Error whose text comes from
 * OpenSSLErrorText, which also clears the error queue so a later message does not report a stale
 * error. BIOs are owned by BioPtr and freed on every return path, and keys and certificates go out
 * in PKeyPtr and X509Ptr.
 */
#include "crypto.h"

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace devicesim {

namespace {

// Deleter that lets BioPtr free the BIO on every early return of the encoders and parsers.
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// The memory BIO's bytes are not NUL-terminated, so the string is built from the length
// BIO_get_mem_data returns.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(len));
}

base::Error sslError(const std::string& what) { return base::Error(what + ": " + OpenSSLErrorText()); }

// Encodes with OpenSSL's "type-specific" structure, which for RSA is PKCS #1.
base::Result<std::string> encodeKey(EVP_PKEY* key, int selection, const char* structure, const char* what) {
  // A null context means OpenSSL has no PEM encoder for this key, selection and structure.
  OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", structure, nullptr);
  if (ctx == nullptr) return sslError(what);
  BioPtr bio(BIO_new(BIO_s_mem()));
  const int ok = OSSL_ENCODER_to_bio(ctx, bio.get());
  // The context is freed before the result is checked, so it is released on both paths.
  OSSL_ENCODER_CTX_free(ctx);
  if (ok != 1) return sslError(what);
  return bioText(bio.get());
}

// BIO_new_mem_buf reads the caller's bytes without copying them, so pem must outlive the returned
// BIO; the size is narrowed to the int that call takes.
BioPtr readBio(const plistx::Data& pem) {
  return BioPtr(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

}  // namespace

std::string OpenSSLErrorText() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  // An empty queue yields a fixed text instead of an empty message.
  if (code == 0) return "unknown OpenSSL error";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

base::Result<PKeyPtr> GenerateRsaKey(int bits) {
  PKeyPtr key(EVP_RSA_gen(static_cast<unsigned>(bits)));
  if (!key) return sslError("generate RSA key");
  return key;
}

base::Result<std::string> PublicKeyPem(EVP_PKEY* key, PublicKeyForm form) {
  // kPkcs1 maps to "type-specific", which gives PKCS #1 for an RSA key; the other form maps to
  // SubjectPublicKeyInfo.
  const char* structure = form == PublicKeyForm::kPkcs1 ? "type-specific" : "SubjectPublicKeyInfo";
  return encodeKey(key, EVP_PKEY_PUBLIC_KEY, structure, "encode public key");
}

base::Result<std::string> PrivateKeyPem(EVP_PKEY* key) {
  return encodeKey(key, EVP_PKEY_KEYPAIR, "type-specific", "encode private key");
}

base::Result<PKeyPtr> ParsePublicKeyPem(const plistx::Data& pem) {
  EVP_PKEY* key = nullptr;
  // The decoder accepts only PEM RSA public keys; on success it writes the key into key.
  OSSL_DECODER_CTX* ctx =
      OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
  if (ctx == nullptr) return sslError("parse public key");
  const unsigned char* data = pem.data();
  size_t len = pem.size();
  const int ok = OSSL_DECODER_from_data(ctx, &data, &len);
  OSSL_DECODER_CTX_free(ctx);
  // A success code alone is not taken as proof, so key is also checked for null.
  if (ok != 1 || key == nullptr) return sslError("parse public key");
  return PKeyPtr(key);
}

base::Result<PKeyPtr> ParsePrivateKeyPem(const plistx::Data& pem) {
  BioPtr bio = readBio(pem);
  PKeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) return sslError("parse private key");
  return key;
}

base::Result<X509Ptr> ParseCertificatePem(const plistx::Data& pem) {
  BioPtr bio = readBio(pem);
  X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!cert) return sslError("parse certificate");
  return cert;
}

base::Result<std::string> CertificatePem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (PEM_write_bio_X509(bio.get(), cert) != 1) return sslError("encode certificate");
  return bioText(bio.get());
}

bool IssuedBy(X509* cert, X509* issuer) {
  EVP_PKEY* issuerKey = X509_get0_pubkey(issuer);
  const bool ok = issuerKey != nullptr && X509_verify(cert, issuerKey) == 1;
  // A failed X509_verify leaves entries in the queue; clearing them keeps a later OpenSSLErrorText
  // from reporting this check.
  ERR_clear_error();
  return ok;
}

bool CertificateHasKey(X509* cert, EVP_PKEY* key) {
  EVP_PKEY* certKey = X509_get0_pubkey(cert);
  // Both keys are borrowed, so nothing is freed; the result is true only when EVP_PKEY_eq returns
  // 1.
  return certKey != nullptr && EVP_PKEY_eq(certKey, key) == 1;
}

plistx::Data ToData(const std::string& text) { return plistx::Data(text.begin(), text.end()); }

}  // namespace devicesim
