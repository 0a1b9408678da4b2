/*
 * Generates and validates the host's pairing identity with OpenSSL: two RSA keys, a self-signed
 * root, a host certificate the root issues, and a UUID host identifier, all kept as PEM bytes.
 * MakeHostIdentity makes both keys, builds the certificates through makeCertificate and serialises
 * them. CheckHostIdentity parses the stored parts back, matching each certificate to its key and
 * issuer and requiring validity beyond kIdentityRenewBefore. makeDeviceCertificate reuses the
 * stored root key and the root's own validity window to issue a leaf for a device key. OpenSSL's
 * error queue is cleared after reads so that failures carry this file's wording.
 */
#include "lockdown/host_identity.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "lockdown/ossl.h"
#include "lockdown/pair_certs.h"
#include "lockdown/rsa_key.h"

namespace lockdown {

namespace {

constexpr int kKeyBits = 2048;

struct Validity {
  time_t start;
  time_t end;
};

// From an hour ago, so that a device clock a little behind still accepts
// the certificates, to ten calendar years later.
Validity validityFromNow() {
  const time_t start = std::time(nullptr) - 3600;
  std::tm later{};
  gmtime_r(&start, &later);
  // Adding ten to the UTC year and converting back with timegm keeps the same date and time; a
  // start on Feb 29 normalises to Mar 1, since a leap year plus ten is never a leap year.
  later.tm_year += 10;
  return {start, timegm(&later)};
}

base::Result<time_t> secondsOf(const ASN1_TIME* t) {
  std::tm parts{};
  // A null or unparsable time fails with the fixed text "certificate time"; timegm reads the
  // broken-down parts as UTC.
  if (t == nullptr || ASN1_TIME_to_tm(t, &parts) != 1) return base::Error("certificate time");
  return timegm(&parts);
}

base::Result<Validity> validityOf(X509* cert) {
  return Validity{TRY(secondsOf(X509_get0_notBefore(cert))), TRY(secondsOf(X509_get0_notAfter(cert)))};
}

base::Result<std::vector<uint8_t>> firstPEMBlock(std::span<const uint8_t> pem) {
  ossl::Bio bio = ossl::MemoryReader(pem);
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long size = 0;
  // PEM_read_bio allocates name, header and data itself; the DER is copied out first, and all
  // three are freed whether or not a block was found.
  const bool found = bio && PEM_read_bio(bio.get(), &name, &header, &data, &size) == 1;
  std::vector<uint8_t> der;
  if (found) der.assign(data, data + size);
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(data);
  // Empties the queue on both outcomes, since the error returned here uses its own text.
  ERR_clear_error();
  if (!found) return base::Error("DevicePublicKey is not PEM");
  return der;
}

base::Result<ossl::Pkey> newKey() {
  ossl::Pkey key(EVP_RSA_gen(kKeyBits));
  // A null key means generation failed; the queue's reasons are then folded into the error.
  if (!key) return ossl::LastError("generate RSA key");
  return key;
}

// Two new keys, made side by side where a second thread can be had: the
// first pairing on a computer waits for them, and on two cores that halves
// the wait.
std::pair<base::Result<ossl::Pkey>, base::Result<ossl::Pkey>> twoNewKeys() {
  std::optional<base::Result<ossl::Pkey>> first;
  std::optional<std::thread> maker;
  try {
    maker.emplace([&first] { first = newKey(); });
  } catch (const std::system_error&) {
    // When no thread can be started, std::thread throws system_error and the first key is made
    // here instead, one key after the other.
    first = newKey();
  }
  // The second key is made on this thread while the helper makes the first.
  base::Result<ossl::Pkey> second = newKey();
  // Joining before reading first is required: the helper writes it by reference.
  if (maker) maker->join();
  // first always holds a result here, set either by the helper before join returned or by the
  // catch branch.
  return {std::move(*first), std::move(second)};
}

base::Status addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Sets cert as the context's subject, with no issuer, request or CRL, for the conf-string form
  // of the extension.
  X509V3_set_ctx(&ctx, nullptr, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  const bool added = ext && X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so the local extension is freed in both outcomes.
  X509_EXTENSION_free(ext);
  if (!added) return ossl::LastError("extension");
  return base::Ok();
}

base::Status addSubjectKeyID(X509* cert, EVP_PKEY* key) {
  const std::array<uint8_t, 20> id = ski(key);
  ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
  // ski(key) gives a 20-byte identifier; it is encoded into a non-critical extension (flag 0).
  const bool added = octets && ASN1_OCTET_STRING_set(octets, id.data(), id.size()) == 1 &&
                     X509_add1_ext_i2d(cert, NID_subject_key_identifier, octets, 0, X509V3_ADD_DEFAULT) == 1;
  ASN1_OCTET_STRING_free(octets);
  if (!added) return ossl::LastError("subject key identifier");
  return base::Ok();
}

enum class Authority { Root, Leaf };

// A certificate for key, signed by signer, with empty subject and issuer
// names and serial 0. Only the root is an authority; the others may sign
// and encipher keys.
base::Result<ossl::X509Ptr> makeCertificate(EVP_PKEY* key, EVP_PKEY* signer, Authority kind, const Validity& valid) {
  // Clears stale entries so that LastError reports only this certificate's failures.
  ERR_clear_error();
  ossl::X509Ptr cert(X509_new());
  // Version 3 is needed for the extensions added below.
  if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1 ||
      ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0) != 1 ||
      !ASN1_TIME_set(X509_getm_notBefore(cert.get()), valid.start) ||
      !ASN1_TIME_set(X509_getm_notAfter(cert.get()), valid.end) || X509_set_pubkey(cert.get(), key) != 1) {
    return ossl::LastError("certificate");
  }
  // Root: CA:TRUE alone, with no key usage. Leaf: CA:FALSE plus digitalSignature and
  // keyEncipherment, all critical.
  if (kind == Authority::Root) {
    TRY(addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE"));
  } else {
    TRY(addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE"));
    TRY(addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment"));
  }
  // Added after the other extensions and before signing, so that the signature covers it.
  TRY(addSubjectKeyID(cert.get(), key));
  // For the root, key and signer are the same, making it self-signed; X509_sign returns the
  // signature's size, so only zero or less is a failure.
  if (X509_sign(cert.get(), signer, EVP_sha256()) <= 0) return ossl::LastError("sign");
  return cert;
}

base::Result<plistx::Data> certificatePEM(X509* cert) {
  ossl::Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) return ossl::LastError("PEM certificate");
  return ossl::MemoryContents(bio.get());
}

// The "RSA PRIVATE KEY" block with PKCS #1 inside, as the pair record
// format wants.
base::Result<plistx::Data> privateKeyPEM(EVP_PKEY* key) {
  ossl::Bio bio(BIO_new(BIO_s_mem()));
  // With no cipher and no passphrase the key is written unencrypted.
  if (!bio || PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return ossl::LastError("PEM private key");
  }
  return ossl::MemoryContents(bio.get());
}

bool isHostID(const std::string& id) {
  // Accepts exactly 36 characters: dashes at positions 8, 13, 18 and 23, and digits or upper-case
  // A to F elsewhere, so a lower-case UUID is refused.
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// A certificate and its private key, read back and checked against each
// other and against the root that must have issued the certificate.
// The texts say which check failed, never what the parts hold.
const char* pairProblem(const plistx::Data& certPEM, const plistx::Data& keyPEM, EVP_PKEY* issuer, time_t now) {
  auto cert = ossl::ReadCertificatePEM(certPEM);
  if (!cert.ok()) return "no certificate";
  auto key = ossl::ReadPrivateKeyPEM(keyPEM);
  if (!key.ok()) return "no private key";
  if (EVP_PKEY_get_base_id(key->get()) != EVP_PKEY_RSA) return "the key is not RSA";
  if (X509_check_private_key(cert->get(), key->get()) != 1) return "the certificate holds another key";
  // With no issuer the certificate must verify under its own key, which is how the root is checked
  // as self-signed.
  if (X509_verify(cert->get(), issuer != nullptr ? issuer : key->get()) != 1) return "not issued by the root";
  auto valid = validityOf(cert->get());
  // Fails when the certificate starts after now or ends within kIdentityRenewBefore of now; one
  // ending 200 days from now fails against the 365-day margin.
  if (!valid.ok() || valid->start > now || valid->end < now + kIdentityRenewBefore) return "not valid long enough";
  return nullptr;
}

base::Status checkPair(const char* name, const plistx::Data& certPEM, const plistx::Data& keyPEM,
                       EVP_PKEY* issuer, time_t now) {
  const char* problem = pairProblem(certPEM, keyPEM, issuer, now);
  ERR_clear_error();  // OpenSSL's reasons are replaced by the problem's name
  if (problem != nullptr) return base::Error(std::string(name) + ": " + problem);
  return base::Ok();
}

base::Result<ossl::Pkey> rootKeyOf(const HostIdentity& identity) {
  auto key = ossl::ReadPrivateKeyPEM(identity.RootPrivateKey);
  // Parse reasons are dropped in favour of a fixed text that reveals nothing of the key.
  ERR_clear_error();
  if (!key.ok()) return base::Error("root: no private key");
  return std::move(*key);
}

}  // namespace

base::Result<ossl::Pkey> readDevicePublicKey(std::span<const uint8_t> devicePublicKeyPEM) {
  // Only the first PEM block is used; its DER goes to parseRSAPublicKey.
  const std::vector<uint8_t> der = TRY(firstPEMBlock(devicePublicKeyPEM));
  return parseRSAPublicKey(der);
}

base::Result<HostIdentity> MakeHostIdentity() {
  auto [madeRoot, madeHost] = twoNewKeys();
  // Both keys are made before either result is checked; a failure of either stops before any
  // certificate is built.
  const ossl::Pkey rootKey = TRY(std::move(madeRoot));
  const ossl::Pkey hostKey = TRY(std::move(madeHost));
  const Validity valid = validityFromNow();
  // One validity window serves both certificates, and the root signs both.
  auto root = makeCertificate(rootKey.get(), rootKey.get(), Authority::Root, valid);
  if (!root.ok()) return base::Wrap(root.error(), "root cert");
  auto host = makeCertificate(hostKey.get(), rootKey.get(), Authority::Leaf, valid);
  if (!host.ok()) return base::Wrap(host.error(), "host cert");

  HostIdentity identity;
  identity.HostID = TRY(newUUID());
  identity.RootCertificate = TRY(certificatePEM(root->get()));
  identity.RootPrivateKey = TRY(privateKeyPEM(rootKey.get()));
  identity.HostCertificate = TRY(certificatePEM(host->get()));
  identity.HostPrivateKey = TRY(privateKeyPEM(hostKey.get()));
  return identity;
}

base::Status CheckHostIdentity(const HostIdentity& identity, time_t now) {
  if (!isHostID(identity.HostID)) return base::Error("host identifier: not a UUID");
  TRY(checkPair("root", identity.RootCertificate, identity.RootPrivateKey, nullptr, now));
  // checkPair does not hand back what it parsed, so the root key is read again to act as the host
  // certificate's issuer.
  const ossl::Pkey rootKey = TRY(rootKeyOf(identity));
  TRY(checkPair("host", identity.HostCertificate, identity.HostPrivateKey, rootKey.get(), now));
  return base::Ok();
}

base::Result<plistx::Data> makeDeviceCertificate(const HostIdentity& identity, const ossl::Pkey& deviceKey) {
  auto made = [&]() -> base::Result<plistx::Data> {
    const ossl::Pkey rootKey = TRY(rootKeyOf(identity));
    ossl::X509Ptr root = TRY(ossl::ReadCertificatePEM(identity.RootCertificate));
    // The device certificate takes the root's window, not one from now, so it ends when the root
    // does.
    const Validity valid = TRY(validityOf(root.get()));
    ossl::X509Ptr device = TRY(makeCertificate(deviceKey.get(), rootKey.get(), Authority::Leaf, valid));
    return certificatePEM(device.get());
  }();
  // Every failure inside the lambda is wrapped once as "device cert: <cause>".
  if (!made.ok()) return base::Wrap(made.error(), "device cert");
  return made;
}

base::Result<plistx::Data> makeDeviceCertificate(const HostIdentity& identity,
                                                 std::span<const uint8_t> devicePublicKeyPEM) {
  const ossl::Pkey deviceKey = TRY(readDevicePublicKey(devicePublicKeyPEM));
  return makeDeviceCertificate(identity, deviceKey);
}

}  // namespace lockdown
