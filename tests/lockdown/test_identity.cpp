/*
 * Builds RSA key material and PEM encodings for the lockdown tests. makeIdentity makes a device
 * key, passes its PKCS #1 public PEM to makePairCerts, and fills a pair record from the result.
 * Identity and Stranger each cache a separate function-local static, so each key set is generated
 * once, on first use.
 */
#include "test_identity.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace testing_lockdown {

using lockdown::ossl::Bio;
using lockdown::ossl::Pkey;

Pkey NewKey(int bits) { return Pkey(EVP_RSA_gen(bits)); }

plistx::Data PEMBlock(const char* label, const std::vector<uint8_t>& der) {
  Bio bio(BIO_new(BIO_s_mem()));
  // The empty header argument writes a bare PEM block with no header lines.
  PEM_write_bio(bio.get(), label, "", der.data(), static_cast<long>(der.size()));
  return lockdown::ossl::MemoryContents(bio.get());
}

plistx::Data PublicKeyPEM(EVP_PKEY* key, bool pkcs1) {
  unsigned char* der = nullptr;
  // Both i2d calls allocate der themselves and return its length; it is copied and then freed.
  const int size = pkcs1 ? i2d_PublicKey(key, &der) : i2d_PUBKEY(key, &der);
  std::vector<uint8_t> bytes(der, der + size);
  OPENSSL_free(der);
  return PEMBlock(pkcs1 ? "RSA PUBLIC KEY" : "PUBLIC KEY", bytes);
}

namespace {

TestIdentity makeIdentity() {
  TestIdentity id;
  id.deviceKey = NewKey();
  // The device's public key is handed over in PKCS #1 form.
  auto certs = lockdown::makePairCerts(PublicKeyPEM(id.deviceKey.get(), true));
  EXPECT_TRUE(certs.ok()) << certs.error().Text();
  id.certs = *certs;
  // value() throws if the certificate that makePairCerts just made does not parse.
  id.deviceCert = std::move(lockdown::ossl::ReadCertificatePEM(id.certs.device)).value();
  id.record.HostID = "6D1C3A57-4B0E-4F7A-9C21-2A6B1F0E9D33";
  id.record.SystemBUID = "0F6E4B4A-1C1D-4D7E-8A8B-5B2C3D4E5F60";
  id.record.HostCertificate = id.certs.host;
  id.record.HostPrivateKey = id.certs.hostKey;
  id.record.DeviceCertificate = id.certs.device;
  id.record.RootCertificate = id.certs.root;
  id.record.RootPrivateKey = id.certs.rootKey;
  return id;
}

}  // namespace

const TestIdentity& Identity() {
  static const TestIdentity id = makeIdentity();
  return id;
}

const TestIdentity& Stranger() {
  // A separate static from Identity's, so Stranger gets a second, unrelated key pair and
  // certificates.
  static const TestIdentity id = makeIdentity();
  return id;
}

}  // namespace testing_lockdown
