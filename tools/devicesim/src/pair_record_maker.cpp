/*
 * Generates the keys and X.509 certificates of a host pair record with OpenSSL: a self-signed
 * root, plus host and device certificates issued and signed by that root. makeCertificate fills
 * every certificate the same way and attaches extensions through addExtension, after the public
 * key is set, because the subject key identifier is a hash of that key. MakePairRecord stores
 * certificates and private keys as PEM data. Any failing step returns its error and no record.
 */
#include "pair_record_maker.h"

#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>

#include "crypto.h"

namespace devicesim {

namespace {

constexpr long kOneHour = 3600;
constexpr int kValidYears = 10;

// The context names both issuer and subject so that extensions derived from either can be
// computed; X509_add_ext keeps its own copy, so the built extension is freed here in every case.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// Root, host and device certificates share these settings: serial 0, empty
// names, valid from an hour ago for ten years, SHA-256 with RSA.
base::Result<X509Ptr> makeCertificate(EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* signingKey, bool ca) {
  X509Ptr cert(X509_new());
  // Version value 2 means an X.509 v3 certificate, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0);
  // From an hour ago to ten calendar years later (timegm moves 29 February on).
  const time_t start = time(nullptr) - kOneHour;
  struct tm tm;
  gmtime_r(&start, &tm);
  tm.tm_year += kValidYears;
  ASN1_TIME_set(X509_getm_notBefore(cert.get()), start);
  ASN1_TIME_set(X509_getm_notAfter(cert.get()), timegm(&tm));
  X509_set_pubkey(cert.get(), subjectKey);
  // With no issuer, the certificate signs itself and takes its own subject name as issuer; the
  // signing key must then be the subject's key, as MakePairRecord passes it for the root.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  const bool extOk = ca ? addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE")
                        : addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
                              addExtension(cert.get(), signer, NID_key_usage,
                                           "critical,digitalSignature,keyEncipherment");
  if (!extOk || !addExtension(cert.get(), signer, NID_subject_key_identifier, "hash")) {
    return base::Error("certificate extensions: " + OpenSSLErrorText());
  }
  if (X509_sign(cert.get(), signingKey, EVP_sha256()) == 0) {
    return base::Error("sign certificate: " + OpenSSLErrorText());
  }
  return cert;
}

base::Result<plistx::Data> certData(X509* cert) { return ToData(TRY(CertificatePem(cert))); }

}  // namespace

std::string NewUUID() {
  uint8_t b[16];
  RAND_bytes(b, sizeof b);
  // Sets the version nibble to 4 and the top two variant bits to 10; for example, a random 0xAB in
  // b[6] becomes 0x4B.
  b[6] = (b[6] & 0x0F) | 0x40;
  b[8] = (b[8] & 0x3F) | 0x80;
  char out[37];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

base::Result<plistx::Dictionary> MakePairRecord(EVP_PKEY* devicePublicKey, const std::string& systemBUID,
                                                const plistx::Data& escrowBag, const std::string& wifiAddress) {
  PKeyPtr rootKey = TRY(GenerateRsaKey(2048));
  PKeyPtr hostKey = TRY(GenerateRsaKey(2048));
  X509Ptr root = TRY(makeCertificate(rootKey.get(), nullptr, rootKey.get(), true));
  X509Ptr host = TRY(makeCertificate(hostKey.get(), root.get(), rootKey.get(), false));
  // The device certificate holds the phone's own public key; no private key for it is created
  // here.
  X509Ptr device = TRY(makeCertificate(devicePublicKey, root.get(), rootKey.get(), false));
  plistx::Dictionary record;
  record["HostID"] = NewUUID();
  record["SystemBUID"] = systemBUID;
  record["HostCertificate"] = TRY(certData(host.get()));
  record["HostPrivateKey"] = ToData(TRY(PrivateKeyPem(hostKey.get())));
  record["DeviceCertificate"] = TRY(certData(device.get()));
  record["RootCertificate"] = TRY(certData(root.get()));
  record["RootPrivateKey"] = ToData(TRY(PrivateKeyPem(rootKey.get())));
  record["EscrowBag"] = escrowBag;
  record["WiFiMACAddress"] = wifiAddress;
  return record;
}

}  // namespace devicesim
