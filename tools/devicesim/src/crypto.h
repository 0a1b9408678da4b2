// The few OpenSSL operations the simulated phone needs: its RSA key, PEM in
// the forms lockdown uses, and the certificate checks of pairing and TLS.
#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "base/result.h"
#include "plistx/value.h"

namespace devicesim {

struct PKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The text of OpenSSL's most recent error, for messages; clears the queue.
std::string OpenSSLErrorText();

// A new RSA key of that many bits.
base::Result<PKeyPtr> GenerateRsaKey(int bits);

// The public key as PEM: PKCS #1 ("RSA PUBLIC KEY", what phones send) or
// SubjectPublicKeyInfo ("PUBLIC KEY").
enum class PublicKeyForm { kPkcs1, kSubjectPublicKeyInfo };
base::Result<std::string> PublicKeyPem(EVP_PKEY* key, PublicKeyForm form);

// The private key as PKCS #1 PEM ("RSA PRIVATE KEY").
base::Result<std::string> PrivateKeyPem(EVP_PKEY* key);

// Parses a PEM RSA public key, PKCS #1 or SubjectPublicKeyInfo.
base::Result<PKeyPtr> ParsePublicKeyPem(const plistx::Data& pem);

// Parses a PEM private key (PKCS #1 or PKCS #8).
base::Result<PKeyPtr> ParsePrivateKeyPem(const plistx::Data& pem);

// Parses the first certificate of a PEM text.
base::Result<X509Ptr> ParseCertificatePem(const plistx::Data& pem);
base::Result<std::string> CertificatePem(X509* cert);

// Whether cert's signature verifies with issuer's public key.
bool IssuedBy(X509* cert, X509* issuer);

// Whether cert carries exactly this public key.
bool CertificateHasKey(X509* cert, EVP_PKEY* key);

plistx::Data ToData(const std::string& text);

}  // namespace devicesim
