// The certificates and keys a pairing gives the device and keeps in the
// pair record: a root authority of this host, the host's certificate and a
// certificate for the device's own key, both issued by the root.
#pragma once

#include <span>
#include <string>

#include "base/result.h"
#include "lockdown/host_identity.h"
#include "lockdown/ossl.h"
#include "plistx/value.h"

namespace lockdown {

// Five PEM byte strings. rootKey and hostKey are secrets: they go into the
// pair record and nowhere else.
struct pairCerts {
  plistx::Data root;
  plistx::Data rootKey;
  plistx::Data host;
  plistx::Data hostKey;
  plistx::Data device;
};

// A whole new set for the device key in devicePublicKeyPEM: a new host
// identity (MakeHostIdentity) and the device's certificate from it. Fails
// with "DevicePublicKey is not PEM" or the parseRSAPublicKey errors before
// any key is made, or with the errors of MakeHostIdentity and
// makeDeviceCertificate.
base::Result<pairCerts> makePairCerts(std::span<const uint8_t> devicePublicKeyPEM);

// The RSA key in the first PEM block of devicePublicKeyPEM. Fails with
// "DevicePublicKey is not PEM" or the parseRSAPublicKey errors.
base::Result<ossl::Pkey> readDevicePublicKey(std::span<const uint8_t> devicePublicKeyPEM);

// makeDeviceCertificate for a key already read.
base::Result<plistx::Data> makeDeviceCertificate(const HostIdentity& identity, const ossl::Pkey& deviceKey);

// Returns a new host identifier: a random version-4 UUID in upper case.
// Fails only when the system's random source does.
base::Result<std::string> newUUID();

}  // namespace lockdown
