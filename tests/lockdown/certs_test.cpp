// The pairing material read back with OpenSSL, the forms of device keys
// that are accepted, and host identifiers.
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <functional>
#include <regex>
#include <set>

#include "lockdown/host_identity.h"
#include "lockdown/pair_certs.h"
#include "lockdown/rsa_key.h"
#include "test_identity.h"

namespace {

using namespace testing_lockdown;
using lockdown::ossl::Pkey;
using lockdown::ossl::X509Ptr;

X509Ptr cert(const plistx::Data& pem) { return std::move(lockdown::ossl::ReadCertificatePEM(pem)).value(); }
Pkey privateKey(const plistx::Data& pem) { return std::move(lockdown::ossl::ReadPrivateKeyPEM(pem)).value(); }

std::vector<uint8_t> pkcs1(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int size = i2d_PublicKey(key, &der);
  std::vector<uint8_t> out(der, der + size);
  OPENSSL_free(der);
  return out;
}

std::vector<uint8_t> sha1(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> digest(SHA_DIGEST_LENGTH);
  SHA1(data.data(), data.size(), digest.data());
  return digest;
}

bool startsWith(const plistx::Data& pem, std::string_view header) {
  return std::string_view(reinterpret_cast<const char*>(pem.data()), pem.size()).starts_with(header);
}

TEST(PairCerts, CertificatesReadBackAsMade) {
  const lockdown::pairCerts& certs = Identity().certs;
  X509Ptr root = cert(certs.root), host = cert(certs.host), device = cert(certs.device);
  Pkey rootKey = privateKey(certs.rootKey), hostKey = privateKey(certs.hostKey);
  const time_t now = std::time(nullptr);

  struct Case {
    const char* name;
    X509* cert;
    EVP_PKEY* key;  // the key it must hold
    bool ca;
  };
  for (const Case& c : {Case{"root", root.get(), rootKey.get(), true}, Case{"host", host.get(), hostKey.get(), false},
                        Case{"device", device.get(), Identity().deviceKey.get(), false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(X509_get_version(c.cert), X509_VERSION_3);
    EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(c.cert)), 0);
    EXPECT_EQ(X509_NAME_entry_count(X509_get_subject_name(c.cert)), 0);
    EXPECT_EQ(X509_NAME_entry_count(X509_get_issuer_name(c.cert)), 0);
    EXPECT_EQ(X509_get_signature_nid(c.cert), NID_sha256WithRSAEncryption);
    EXPECT_EQ(X509_verify(c.cert, X509_get0_pubkey(root.get())), 1) << "signed by the root key";
    EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(c.cert), c.key), 1);
    EXPECT_EQ(EVP_PKEY_get_bits(X509_get0_pubkey(c.cert)), 2048);

    // From an hour ago to ten calendar years after that.
    int days = 0, seconds = 0;
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(c.cert), X509_get0_notAfter(c.cert)), 1);
    EXPECT_TRUE(days == 3652 || days == 3653) << days;
    EXPECT_EQ(seconds, 0);
    EXPECT_LE(X509_cmp_time(X509_get0_notBefore(c.cert), std::vector<time_t>{now - 3600 + 60}.data()), 0);
    EXPECT_GE(X509_cmp_time(X509_get0_notBefore(c.cert), std::vector<time_t>{now - 3600 - 60}.data()), 0);

    int critical = -1;
    auto* constraints = static_cast<BASIC_CONSTRAINTS*>(
        X509_get_ext_d2i(c.cert, NID_basic_constraints, &critical, nullptr));
    ASSERT_NE(constraints, nullptr) << "basic constraints present";
    EXPECT_EQ(constraints->ca != 0, c.ca);
    EXPECT_EQ(constraints->pathlen, nullptr);
    BASIC_CONSTRAINTS_free(constraints);

    const bool hasUsage = X509_get_extension_flags(c.cert) & EXFLAG_KUSAGE;
    EXPECT_EQ(hasUsage, !c.ca);
    if (!c.ca) {
      EXPECT_EQ(X509_get_key_usage(c.cert), uint32_t(KU_DIGITAL_SIGNATURE | KU_KEY_ENCIPHERMENT));
    }

    const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(c.cert);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(id->data, id->data + id->length), sha1(pkcs1(c.key)));
  }
  EXPECT_TRUE(startsWith(certs.root, "-----BEGIN CERTIFICATE-----\n"));
  EXPECT_TRUE(startsWith(certs.rootKey, "-----BEGIN RSA PRIVATE KEY-----\n"));
  EXPECT_TRUE(startsWith(certs.hostKey, "-----BEGIN RSA PRIVATE KEY-----\n"));
}

TEST(PairCerts, AcceptsTheDeviceKeyAsSubjectPublicKeyInfo) {
  auto certs = lockdown::makePairCerts(PublicKeyPEM(Identity().deviceKey.get(), false));
  ASSERT_TRUE(certs.ok()) << certs.error().Text();
  EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(cert(certs->device).get()), Identity().deviceKey.get()), 1);
}

std::vector<uint8_t> spki(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int size = i2d_PUBKEY(key, &der);
  std::vector<uint8_t> out(der, der + size);
  OPENSSL_free(der);
  return out;
}

TEST(PairCerts, RefusesWhatIsNoRSAKey) {
  Pkey ec(EVP_EC_gen("P-256"));
  struct Case {
    const char* name;
    plistx::Data pem;
    std::string want;
  };
  const std::string notPEM = "-----BEGIN RSA PUBLIC KEY-----\nno block end";
  const Case cases[] = {
      {"not PEM", plistx::Data(notPEM.begin(), notPEM.end()), "DevicePublicKey is not PEM"},
      {"empty", {}, "DevicePublicKey is not PEM"},
      {"garbage DER", PEMBlock("RSA PUBLIC KEY", {0x30, 0x03, 0x02, 0x01}), "parse DevicePublicKey: "},
      {"EC key", PEMBlock("PUBLIC KEY", spki(ec.get())), "DevicePublicKey is not RSA"},
  };
  for (const Case& c : cases) {
    auto certs = lockdown::makePairCerts(c.pem);
    ASSERT_FALSE(certs.ok()) << c.name;
    EXPECT_TRUE(certs.error().Text().starts_with(c.want)) << c.name << ": " << certs.error().Text();
  }
}

// A host identity read back from storage is used only when it is whole,
// its parts belong together and it stays valid for a while yet; the error
// names the part, never what it holds.
TEST(HostIdentity, CheckFindsEachDamage) {
  const lockdown::pairCerts& mine = Identity().certs;
  const lockdown::pairCerts& theirs = Stranger().certs;
  const lockdown::HostIdentity good{"8F2C4A1E-3B5D-4C6E-9F70-1A2B3C4D5E6F", mine.root, mine.rootKey, mine.host,
                                    mine.hostKey};
  const time_t now = std::time(nullptr);
  ASSERT_TRUE(lockdown::CheckHostIdentity(good, now).ok());

  struct Case {
    const char* name;
    std::function<void(lockdown::HostIdentity&)> damage;
    time_t at;
    std::string want;
  };
  const Case cases[] = {
      {"identifier in lower case", [](auto& id) { id.HostID = "8f2c4a1e-3b5d-4c6e-9f70-1a2b3c4d5e6f"; }, now,
       "host identifier: not a UUID"},
      {"no root key", [](auto& id) { id.RootPrivateKey.clear(); }, now, "root: no private key"},
      {"cut certificate", [](auto& id) { id.HostCertificate.resize(id.HostCertificate.size() / 2); }, now,
       "host: no certificate"},
      {"host key of another identity", [&](auto& id) { id.HostPrivateKey = theirs.hostKey; }, now,
       "host: the certificate holds another key"},
      {"host certificate from another root", [&](auto& id) {
         id.HostCertificate = theirs.host;
         id.HostPrivateKey = theirs.hostKey;
       }, now, "host: not issued by the root"},
      {"less than a year left", [](auto&) {}, now + 9 * 365 * 24 * 3600 + 200 * 24 * 3600,
       "root: not valid long enough"},
  };
  for (const Case& c : cases) {
    lockdown::HostIdentity identity = good;
    c.damage(identity);
    base::Status checked = lockdown::CheckHostIdentity(identity, c.at);
    ASSERT_FALSE(checked.ok()) << c.name;
    EXPECT_EQ(checked.error().Text(), c.want) << c.name;
  }
}

// DER of a sequence of integers (a modulus from key, then the others).
std::vector<uint8_t> integerSequence(EVP_PKEY* key, std::vector<const char*> moreHex) {
  BIGNUM* n = nullptr;
  EVP_PKEY_get_bn_param(key, "n", &n);
  STACK_OF(ASN1_TYPE)* seq = sk_ASN1_TYPE_new_null();
  auto push = [&](BIGNUM* value) {
    ASN1_TYPE* item = ASN1_TYPE_new();
    ASN1_TYPE_set(item, V_ASN1_INTEGER, BN_to_ASN1_INTEGER(value, nullptr));
    sk_ASN1_TYPE_push(seq, item);
    BN_free(value);
  };
  push(n);
  for (const char* hex : moreHex) {
    BIGNUM* value = nullptr;
    BN_hex2bn(&value, hex);
    push(value);
  }
  unsigned char* der = nullptr;
  const int size = i2d_ASN1_SEQUENCE_ANY(seq, &der);
  std::vector<uint8_t> out(der, der + size);
  OPENSSL_free(der);
  sk_ASN1_TYPE_pop_free(seq, ASN1_TYPE_free);
  return out;
}

TEST(ParseRSAPublicKey, AcceptsEveryFormItKnows) {
  EVP_PKEY* device = Identity().deviceKey.get();
  std::vector<uint8_t> trailing = pkcs1(device);
  trailing.push_back(0x00);
  struct Case {
    const char* name;
    std::vector<uint8_t> der;
    uint64_t exponent;
  };
  const Case cases[] = {
      {"PKCS #1", pkcs1(device), 65537},
      {"SubjectPublicKeyInfo", spki(device), 65537},
      {"bare sequence, exponent past 64 bits", integerSequence(device, {"10000000000010001"}), 65537},
      {"bare sequence, exponent past 2^31", integerSequence(device, {"80000001"}), 0x80000001},
      {"bare sequence with a third integer", integerSequence(device, {"10001", "7"}), 65537},
      {"PKCS #1 with trailing bytes", trailing, 65537},
  };
  for (const Case& c : cases) {
    auto key = lockdown::parseRSAPublicKey(c.der);
    ASSERT_TRUE(key.ok()) << c.name << ": " << key.error().Text();
    BIGNUM *n = nullptr, *e = nullptr, *want = nullptr;
    EVP_PKEY_get_bn_param(key->get(), "n", &n);
    EVP_PKEY_get_bn_param(key->get(), "e", &e);
    EVP_PKEY_get_bn_param(device, "n", &want);
    EXPECT_EQ(BN_cmp(n, want), 0) << c.name;
    EXPECT_EQ(BN_get_word(e), c.exponent) << c.name;
    BN_free(n);
    BN_free(e);
    BN_free(want);
  }
}

TEST(NewUUID, IsARandomVersion4IdentifierInUpperCase) {
  const std::regex shape("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 256; ++i) {
    auto id = lockdown::newUUID();
    ASSERT_TRUE(id.ok());
    EXPECT_TRUE(std::regex_match(*id, shape)) << *id;
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 256u);
}

}  // namespace
