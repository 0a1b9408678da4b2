// Key material for tests: a simulated device key and the pairing material
// made for it, generated once per test program because RSA keys are slow
// to make.
#pragma once

#include <string>

#include "lockdown/ossl.h"
#include "lockdown/pair_certs.h"
#include "usbmux/pair_record.h"

namespace testing_lockdown {

struct TestIdentity {
  lockdown::ossl::Pkey deviceKey;      // the device's own key pair
  lockdown::pairCerts certs;           // made by makePairCerts for it
  lockdown::ossl::X509Ptr deviceCert;  // certs.device, parsed
  usbmux::PairRecord record;           // a record holding all of it
};

// The shared identity of the test program.
const TestIdentity& Identity();

// A second device key with a self-made certificate: "another device".
const TestIdentity& Stranger();

// A new RSA key of the given size.
lockdown::ossl::Pkey NewKey(int bits = 2048);

// The public half of key as PEM: "RSA PUBLIC KEY" (PKCS #1) or "PUBLIC KEY"
// (SubjectPublicKeyInfo).
plistx::Data PublicKeyPEM(EVP_PKEY* key, bool pkcs1);

// Wraps DER bytes in a PEM block with this label.
plistx::Data PEMBlock(const char* label, const std::vector<uint8_t>& der);

}  // namespace testing_lockdown
